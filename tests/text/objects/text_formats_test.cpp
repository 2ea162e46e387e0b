/*
 * Writes paragraph and character formats to a stream and reads them back, comparing both the bytes
 * and the fields. Expected bytes are put together by ParagraphFields and TabGroup, while
 * WrittenItems collects what a writer produces. ReadParagraph and ReadChar go the other way: they
 * wrap bytes in a file, consume the opening tag and then call the reader, which starts after that
 * tag. Hand-made groups with wrong counts, short items or no closing tag show what the readers
 * tolerate and what makes them fail. The remaining tests cover comparing and copying formats in
 * memory.
 */
#include "text/objects/text_formats.h"

#include <gtest/gtest.h>

#include "model/attribute_block.h"
#include "model/objects/group.h"
#include "model/riff/riff_stream.h"
#include "support/model/riff_builder.h"
#include "support/model/stream_fixtures.h"

namespace crv {
namespace {

// Item 130 as its fields say, for the expected bytes.
Bytes ParagraphFields(uint16_t placement, int32_t kind, int16_t alignment, uint16_t tabs) {
  // Four halves and eight words make 40 bytes, so the item takes 48 with its 8-byte header.
  return Item(130, Concat({Half(placement), Word(0), Word(static_cast<uint32_t>(kind)), Word(0),
                           Word(0), Word(0), Word(0), Word(0), Word(0),
                           Half(static_cast<uint16_t>(alignment)), Half(0), Half(tabs)}));
}

// The bytes 01 and 02 are fixed, so a stop made by TabGroup(10, 46) reads back as {10, 1, 2, 46}.
Bytes TabGroup(int32_t position, uint16_t leader) {
  return Concat(
      {Tag(kTagTabStop),
       Item(131, Concat({Word(static_cast<uint32_t>(position)), FromHex("01 02"), Half(leader)})),
       Tag(kTagTabStopEnd)});
}

// Reads a paragraph format group whose opening tag begins `items`.
ParagraphFormat ReadParagraph(const Bytes& items, bool* read = nullptr) {
  MemoryStreamReader reader(ItemFile(items));
  EXPECT_TRUE(reader.EnterFirstChunk());
  EXPECT_EQ(reader.stream().ReadTag(), kTagParagraphFormat);
  ParagraphFormat format;
  // The format is returned even when reading fails, so that a test can look at what was read up to
  // that point.
  const bool ok = ReadParagraphFormat(reader.stream(), format);
  if (read) *read = ok;
  return format;
}

// Works like ReadParagraph, for the group that opens with the character format tag.
CharFormat ReadChar(const Bytes& items, bool* read = nullptr) {
  MemoryStreamReader reader(ItemFile(items));
  EXPECT_TRUE(reader.EnterFirstChunk());
  EXPECT_EQ(reader.stream().ReadTag(), kTagCharFormat);
  CharFormat format;
  const bool ok = ReadCharFormat(reader.stream(), format);
  if (read) *read = ok;
  return format;
}

TEST(ParagraphFormat, ANewFormatWritesItsDefaultsAndItem139OnlyWithAValue) {
  ParagraphFormat format;
  InitParagraphFormat(format);
  EXPECT_EQ(WrittenItems([&](CRiffStream& s) { EXPECT_TRUE(WriteParagraphFormat(s, format)); }),
            Concat({Tag(0x80000080), ParagraphFields(34, 0, 5, 0), Tag(0x80000081)}));
  // A value other than the default 0 adds item 139 after item 130, inside the same group.
  format.auxValue = 7;
  EXPECT_EQ(
      WrittenItems([&](CRiffStream& s) { EXPECT_TRUE(WriteParagraphFormat(s, format)); }),
      Concat({Tag(0x80000080), ParagraphFields(34, 0, 5, 0), Item(139, Word(7)), Tag(0x80000081)}));
}

TEST(ParagraphFormat, FieldsAndTabStopsComeBackAsWritten) {
  ParagraphFormat format;
  // The negative position shows that the sign survives the stream.
  const TabStop stops[] = {{1000, 1, 2, 46}, {-5, 3, 0, 32}};
  InitParagraphFormatWith(format, 17, 11, 14, 100, 200, 300, 400, 500, 600, 3, 2, nullptr, 9,
                          stops);
  const Bytes written =
      WrittenItems([&](CRiffStream& s) { EXPECT_TRUE(WriteParagraphFormat(s, format)); });
  bool read = false;
  const ParagraphFormat back = ReadParagraph(written, &read);
  EXPECT_TRUE(read);
  // This match covers indents, spacing and alignment only. The tab stops, graphic fields, line
  // count and extra value are therefore checked one by one.
  EXPECT_TRUE(ParagraphFormatMatches(back, format));
  EXPECT_TRUE(TabStopsEqual(back.tabStops, format.tabStops));
  EXPECT_EQ(back.graphicPlacement, 17);
  EXPECT_EQ(back.graphicOffset, 11);
  EXPECT_EQ(back.graphicKind, 14);
  EXPECT_EQ(back.firstLinesCount, 2);
  EXPECT_EQ(back.auxValue, 9);
}

TEST(ParagraphFormat, AGroupGraphicOfKindZeroStandsBeforeItsParagraph) {
  ParagraphFormat format;
  format.graphic = MakeRef<CGroupObject>();
  const Bytes written =
      WrittenItems([&](CRiffStream& s) { EXPECT_TRUE(WriteParagraphFormat(s, format)); });
  // Skips the 4-byte opening tag and takes the 48 bytes of item 130. The format's own kind was
  // left at 0, yet the item says kGraphicBeforeParagraph because a graphic is present.
  EXPECT_EQ(Bytes(written.begin() + 4, written.begin() + 4 + 48),
            ParagraphFields(34, kGraphicBeforeParagraph, 5, 0));
  const ParagraphFormat back = ReadParagraph(written);
  ASSERT_TRUE(back.graphic);
  EXPECT_EQ(back.graphic->kind(), ObjectKind::Group);
  EXPECT_EQ(back.graphicKind, kGraphicBeforeParagraph);
  // A copy holds a graphic of its own.
  const ParagraphFormat copy = back;
  ASSERT_TRUE(copy.graphic);
  // The copy has the graphic too, but as a separate object, so a change to one format's graphic
  // does not reach the other.
  EXPECT_NE(copy.graphic.get(), back.graphic.get());
}

TEST(ParagraphFormat, TabStopGroupsBeyondOrBeforeTheAnnouncedOnesArePassedOver) {
  // The record announces two stops. The group with position 1 comes before the record and does not
  // count, item 77 is stepped over, 10 and 20 are taken, and 30 is one too many.
  const Bytes items = Concat({Tag(0x80000080), TabGroup(1, 1), ParagraphFields(34, 0, 5, 2),
                              TabGroup(10, 46), Item(77, Word(1)), TabGroup(20, 45),
                              TabGroup(30, 44), Tag(0x80000081), Tag(0x80000081)});
  bool read = false;
  const ParagraphFormat format = ReadParagraph(items, &read);
  EXPECT_TRUE(read);
  ASSERT_EQ(format.tabStops.size(), 2u);
  EXPECT_EQ(format.tabStops[0], (TabStop{10, 1, 2, 46}));
  EXPECT_EQ(format.tabStops[1], (TabStop{20, 1, 2, 45}));
}

// A count that no groups follow sizes nothing: the format has the stops the record gives.
TEST(ParagraphFormat, StopsAnnouncedButNotGivenAreNotMade) {
  // 0xFFFF announces 65535 stops while a single group follows, so the result must have one stop
  // and not 65535.
  const Bytes items = Concat(
      {Tag(0x80000080), ParagraphFields(34, 0, 5, 0xFFFF), TabGroup(10, 46), Tag(0x80000081)});
  bool read = false;
  const ParagraphFormat format = ReadParagraph(items, &read);
  EXPECT_TRUE(read);
  ASSERT_EQ(format.tabStops.size(), 1u);
  EXPECT_EQ(format.tabStops[0], (TabStop{10, 1, 2, 46}));
}

TEST(ParagraphFormat, ACutGroupFailsAndKeepsWhatWasRead) {
  // The closing tag is left out. Reading fails, but the alignment of 2 and the stop at 5 are
  // already in the format.
  const Bytes items = Concat({Tag(0x80000080), ParagraphFields(7, 0, 2, 1), TabGroup(5, 46)});
  // Starts as true, so the false expected below must come from the reader.
  bool read = true;
  const ParagraphFormat format = ReadParagraph(items, &read);
  EXPECT_FALSE(read);
  EXPECT_EQ(format.alignment, 2);
  ASSERT_EQ(format.tabStops.size(), 1u);
  EXPECT_EQ(format.tabStops[0].position, 5);
}

TEST(ParagraphFormat, MatchingComparesIndentsSpacingAndAlignmentOnly) {
  ParagraphFormat a;
  ParagraphFormat b;
  b.graphicOffset = 3;
  b.auxValue = 4;
  b.firstLinesCount = 2;
  b.tabStops = {TabStop{}};
  EXPECT_TRUE(ParagraphFormatMatches(a, b));
  // Pointers to members let the loop set one field at a time in a fresh format, proving that each
  // of the six is enough to break the match.
  int32_t ParagraphFormat::*const compared[] = {
      &ParagraphFormat::leftIndent, &ParagraphFormat::rightIndent,
      &ParagraphFormat::lineHeight, &ParagraphFormat::spaceBefore,
      &ParagraphFormat::spaceAfter, &ParagraphFormat::firstLinesIndent};
  for (auto field : compared) {
    ParagraphFormat c;
    c.*field = 1;
    EXPECT_FALSE(ParagraphFormatMatches(a, c));
  }
  // The default alignment is 5, so 0 makes a difference.
  b.alignment = 0;
  EXPECT_FALSE(ParagraphFormatMatches(a, b));
}

TEST(ParagraphFormat, CopyingIntoAFormatKeepsItsStopsWhenTheSourceHasNone) {
  ParagraphFormat destination;
  destination.tabStops = {TabStop{7, 0, 0, 32}};
  ParagraphFormat source;
  source.leftIndent = 12;
  // Into a format that has stops, a source without any copies its other fields and leaves the
  // stops alone. CopyParagraphFormat below replaces them, here with none.
  CopyParagraphFormatInto(source, destination);
  EXPECT_EQ(destination.leftIndent, 12);
  EXPECT_EQ(destination.tabStops.size(), 1u);
  CopyParagraphFormat(source, destination);
  EXPECT_TRUE(destination.tabStops.empty());
}

TEST(CharFormat, FieldsAndFontComeBackAsWritten) {
  FontRecord font;
  font.height = 2400;
  CopyFaceName("Liberation Sans", kFaceNameSize, font.face);
  CharFormat format;
  InitCharFormat(format, kEffectSmallCaps, 1, 2, 300, -40, 4, &font);
  const Bytes written =
      WrittenItems([&](CRiffStream& s) { EXPECT_TRUE(WriteCharFormat(s, format)); });
  // The first 31 bytes are the 4-byte tag, the 8-byte item header and 19 bytes of fields: one
  // byte, four words and a half. The font follows them and is checked by reading back.
  EXPECT_EQ(
      Bytes(written.begin(), written.begin() + 31),
      Concat({Tag(0x80000086), Item(133, Concat({FromHex("04"), Word(1), Word(2), Word(300),
                                                 Word(static_cast<uint32_t>(-40)), Half(4)}))}));
  bool read = false;
  const CharFormat back = ReadChar(written, &read);
  EXPECT_TRUE(read);
  EXPECT_EQ(back.effects, kEffectSmallCaps);
  EXPECT_EQ(back.letterSpacing, -40);
  EXPECT_EQ(back.shiftKind, 4);
  ASSERT_TRUE(back.charFont);
  EXPECT_EQ(*back.charFont, font);

  CharFormat plain;
  ClearCharFormat(plain);
  // Without a font only the closing tag of 4 bytes follows the 31, so the group takes 35.
  EXPECT_EQ(WrittenItems([&](CRiffStream& s) { EXPECT_TRUE(WriteCharFormat(s, plain)); }).size(),
            31u + 4u);
}

// Both fonts are set from the same record and have equal contents, but each format has its own,
// and that alone makes them unequal. A format still equals itself.
TEST(CharFormat, FormatsWithFontsOfTheirOwnNeverCompareEqual) {
  FontRecord font;
  font.height = 100;
  CharFormat a;
  CharFormat b;
  EXPECT_TRUE(CharFormatsEqual(a, b));
  SetCharFormatFont(a, &font);
  SetCharFormatFont(b, &font);
  EXPECT_FALSE(CharFormatsEqual(a, b));
  EXPECT_TRUE(CharFormatsEqual(a, a));
  // Both fonts go first; otherwise they would already make the formats unequal and hide the effect
  // of spaceWidth.
  b.charFont.reset();
  a.charFont.reset();
  b.spaceWidth = 1;
  EXPECT_FALSE(CharFormatsEqual(a, b));
}

TEST(CharFormat, AShortItemLeavesTheFieldsAndACutGroupFails) {
  bool read = false;
  // The item has 4 bytes instead of 19. It is passed over as a whole, not read in part, so effects
  // stays 0 and the group still counts as read.
  const CharFormat shortItem =
      ReadChar(Concat({Tag(0x80000086), Item(133, Word(5)), Tag(0x80000087)}), &read);
  EXPECT_TRUE(read);
  EXPECT_EQ(shortItem.effects, 0);
  (void)ReadChar(Concat({Tag(0x80000086), Item(133, Bytes(19, 1))}), &read);
  // Here the item has its full 19 bytes, and the missing closing tag is what fails.
  EXPECT_FALSE(read);
}

}  // namespace
}  // namespace crv
