// Change masks of formats and the small operations on selections.
#include <gtest/gtest.h>

#include <cstring>

#include "text/objects/format_differences.h"

#include "model/drawing_object.h"

namespace crv {
namespace {

FontRecord Font(const char* face, int32_t height) {
  FontRecord font;
  font.height = height;
  std::strcpy(font.face.data(), face);
  return font;
}

TEST(FormatDifferences, FontsReportEachDifferingField) {
  const FontRecord base = Font("Liberation Sans", 600);
  // Lambdas without captures convert to plain function pointers. Each is applied to a fresh copy
  // of the base, so a mask shows the effect of that row alone.
  const struct {
    void (*change)(FontRecord&);
    uint16_t mask;
  } cases[] = {
      {[](FontRecord& f) { f.style |= kFontUnderline; }, 0x20},
      {[](FontRecord& f) { f.style |= kFontItalic | kFontStrikeOut; }, 0x50},
      {[](FontRecord& f) { f.height = 700; }, 0x01},
      {[](FontRecord& f) { f.width = 3; }, 0x02},
      {[](FontRecord& f) { f.weight = 700; }, 0x04},
      {[](FontRecord& f) { f.escapement = 900; }, 0x08},
      {[](FontRecord& f) { std::strcpy(f.face.data(), "Courier"); }, 0x80},
      {[](FontRecord& f) { f.charSet = 2; }, 0x100},
      {[](FontRecord& f) { f.spare = 9; }, 0},
  };
  for (const auto& [change, expected] : cases) {
    FontRecord other = base;
    change(other);
    uint16_t mask = 0;
    // The result says whether a bit was set. The spare field is the row where the records differ
    // and yet the answer is false with an empty mask.
    EXPECT_EQ(FontDifferences(mask, &base, &other), expected != 0) << expected;
    EXPECT_EQ(mask, expected);
  }
  uint16_t mask = 0;
  // A missing record counts as different in everything: 0x1FF is all nine bits, 0x01 to 0x100.
  EXPECT_TRUE(FontDifferences(mask, &base, nullptr));
  EXPECT_EQ(mask, 0x1FF);
}

TEST(FormatDifferences, ParagraphsReportEachDifferingField) {
  ParagraphFormat base;
  // One stop is needed so that the first two rows have something to alter. Changing its leader and
  // removing it both set the same bit, 0x1000.
  base.tabStops = {{1000, 0, 0, 32}};
  const struct {
    void (*change)(ParagraphFormat&);
    uint16_t mask;
  } cases[] = {
      {[](ParagraphFormat& p) { p.tabStops[0].leader = 46; }, 0x1000},
      {[](ParagraphFormat& p) { p.tabStops.clear(); }, 0x1000},
      {[](ParagraphFormat& p) { p.leftIndent = 5; }, 0x0002},
      {[](ParagraphFormat& p) { p.lineHeight = 5; }, 0x0040},
      {[](ParagraphFormat& p) { p.firstLinesIndent = 5; }, 0x4000},
      {[](ParagraphFormat& p) { p.graphicOffset = 5; }, 0x0100},
      // Placement, offset and kind differ but the graphic is the same (none): no whole bit.
      {[](ParagraphFormat& p) {
         p.graphicPlacement = 1;
         p.graphicOffset = 5;
         p.graphicKind = 15;
       },
       0x0580},
  };
  for (const auto& [change, expected] : cases) {
    ParagraphFormat other = base;
    change(other);
    uint16_t mask = 0;
    EXPECT_EQ(ParagraphDifferences(mask, &base, &other), expected != 0);
    EXPECT_EQ(mask, expected);
  }
  uint16_t mask = 0;
  // A missing format does not set every bit: 0x787F has none of the 0x0580 that the graphic fields
  // set in the last row.
  EXPECT_TRUE(ParagraphDifferences(mask, nullptr, &base));
  EXPECT_EQ(mask, 0x787F);
}

TEST(FormatDifferences, SelectionEndsAreOrderedAndClamped) {
  CaretInfo anchor;
  anchor.paragraphNumber = 2;
  anchor.itemIndex = 1;
  CaretInfo active;
  active.paragraphNumber = 0;
  active.itemIndex = -1;
  // The anchor stands in paragraph 2 and the active end in paragraph 0, so the two change places.
  // The item index of -1 comes out as 0.
  OrderSelectionEnds(anchor, active);
  EXPECT_EQ(anchor.paragraphNumber, 0);
  EXPECT_EQ(anchor.itemIndex, 0);
  EXPECT_EQ(active.paragraphNumber, 2);
  EXPECT_EQ(active.itemIndex, 1);

  // Same paragraph and item: the last word decides, and equal words keep the order.
  anchor = {};
  active = {};
  anchor.afterBreak = 0;
  active.afterBreak = 1;
  // The kind marks the record: finding 7 in the anchor afterwards shows that more than the
  // deciding field was exchanged.
  active.itemKind = 7;
  OrderSelectionEnds(anchor, active);
  EXPECT_EQ(anchor.afterBreak, 1);
  EXPECT_EQ(anchor.itemKind, 7);
}

TEST(FormatDifferences, CaretIsBothEndsAtOneItem) {
  TextPosition position;
  // A fresh position has equal ends and so is a caret; a null position is not.
  EXPECT_TRUE(IsCaret(&position));
  position.active.itemIndex = 3;
  EXPECT_FALSE(IsCaret(&position));
  EXPECT_FALSE(IsCaret(nullptr));
}

TEST(FormatDifferences, CharacterNumbersSkipSpacingItems) {
  TextParagraph paragraph;
  // Leaving out the spacing item, a is character 0, b is 1, c is 2 and the closing zero is 3.
  // Character 2 is therefore item 3, and character 3 is item 4. The first index is 1 after the
  // call, the spacing item in front of b and not b itself at 2.
  paragraph.items = {{'a'}, {CODE_OFFSET}, {'b'}, {'c'}, {0}};
  int32_t first = 1;
  int32_t second = 2;
  EXPECT_EQ(CharNumbersToItemIndices(paragraph, first, second), 3);
  EXPECT_EQ(first, 1);
  second = 3;
  EXPECT_EQ(CharNumbersToItemIndices(paragraph, first, second), 4);
}

TEST(FormatDifferences, TabEntriesMatchWhenOneStopAgrees) {
  const TabStop stops[] = {{100, 1, 0, 32}, {200, 0, 0, 32}};
  const TabStopEntry same[] = {{100, 1, 0, 32}, {999, 0, 0, 46}};
  const TabStopEntry none[] = {{101, 1, 0, 32}, {999, 0, 0, 46}};
  EXPECT_TRUE(TabEntriesMatchStops(same, stops));
  EXPECT_FALSE(TabEntriesMatchStops(none, stops));
  // The single entry left does agree with the first stop, yet the answer is false, because one
  // entry is set against two stops: the counts have to match as well.
  EXPECT_FALSE(TabEntriesMatchStops(std::span(same).first(1), stops));
}

TEST(FormatDifferences, FontCopyKeepsOtherStyleBits) {
  FontRecord destination = Font("Courier", 100);
  // Bit 0x80 belongs to the destination and survives, while its italic is cleared. From the source
  // underline is taken and 0x40 is not.
  destination.style = 0x80 | kFontItalic;
  destination.spare = 7;
  FontRecord source = Font("Liberation Serif", 900);
  source.style = kFontUnderline | 0x40;
  source.kind = 3;
  CopyFontRecordFields(destination, source);
  EXPECT_STREQ(destination.face.data(), "Liberation Serif");
  EXPECT_EQ(destination.height, 900);
  EXPECT_EQ(destination.style, 0x80 | kFontUnderline);
  EXPECT_EQ(destination.kind, 3);
  EXPECT_EQ(destination.spare, 7);
  // Code 6 wraps to 1 and not to 0, so stepping on from 0 does not lead back to it.
  const int16_t codes[][2] = {{1, 2}, {5, 6}, {0, 1}, {6, 1}};
  for (const auto& [code, next] : codes) EXPECT_EQ(NextAlignmentCode(code), next);
}

}  // namespace
}  // namespace crv
