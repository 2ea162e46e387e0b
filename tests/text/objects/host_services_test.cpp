/*
 * Calls host functions of the text engine directly, most of them with a CTextBlock as holder, and
 * checks what they return and leave behind. The holder links the calls: a stream write moves the
 * position where the next write starts, and a key from HostWriteFormat leads HostReadFormat back
 * to the same handle. Further tests check where a CTextFormat gets its measures, tab stops and
 * graphic box, and how a run's format is unified with a paragraph's. Each test that makes a format
 * sets up a registry and an engine scope first.
 */
#include "text/objects/host_services.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "model/attribute_block.h"
#include "model/objects/group.h"
#include "model/objects/path_shape.h"
#include "model/primitives/rect_primitive.h"
#include "model/riff/riff_stream.h"
#include "render/text/font_metrics_cache.h"
#include "support/model/riff_builder.h"
#include "support/model/scoped_registry.h"
#include "support/model/stream_fixtures.h"
#include "support/render/text_engine.h"
#include "support/text/objects/test_texts.h"
#include "text/objects/frame_reference.h"
#include "text/objects/measuring_guard.h"
#include "text/objects/run_format.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"

namespace crv {
namespace {

// Looks for the tag's bytes at every offset, not just at item boundaries, so payload bytes that
// happen to equal the tag would be counted too. The step of one byte after a match keeps the
// search moving.
size_t Count(const Bytes& bytes, uint32_t tag) {
  const Bytes word = Word(tag);
  size_t count = 0;
  for (auto at = bytes.begin();
       (at = std::search(at, bytes.end(), word.begin(), word.end())) != bytes.end(); ++at)
    ++count;
  return count;
}

TEST(HostServices, TheEngineStreamImageGrowsAndAShortImageReadsShort) {
  CTextBlock holder(nullptr, false);
  uint8_t bytes[5] = {1, 2, 3, 4, 5};
  EXPECT_EQ(WriteEngineStream(&holder, 0, bytes, 5), 5);
  // The second write continues where the first one ended and does not overwrite it, which gives 10
  // bytes.
  EXPECT_EQ(WriteEngineStream(&holder, 0, bytes, 5), 5);
  ASSERT_EQ(holder.blob.bytes.size(), 10u);
  // Reads start at the same position that the writes moved, so it has to go back to the beginning.
  holder.blob.position = 0;
  uint8_t read[8] = {};
  EXPECT_EQ(ReadEngineStream(&holder, 0, read, 8), 8);
  // The image is 1 2 3 4 5 1 2 3 4 5, so index 5 holds the first byte of the second write. The
  // first read takes eight bytes and leaves 4 and 5 for the next.
  EXPECT_EQ(read[5], 1);
  // Only what is there: the engine then reports its stream error.
  EXPECT_EQ(ReadEngineStream(&holder, 0, read, 8), 2);
  EXPECT_EQ(read[1], 5);
  EXPECT_EQ(ReadEngineStream(&holder, 0, read, 8), 0);
}

TEST(HostServices, AFormatRunGroupHoldsTheFormatsTheAttributesAndASecondFillOnlyWhenSet) {
  const ScopedRegistry registry;
  ScopedTextEngine engine;
  const FontRecord font = TestFont(1200);
  CTextFormat plain({.font = &font}, nullptr);
  const Bytes group =
      WrittenItems([&](CRiffStream& s) { EXPECT_TRUE(WriteFormatRunGroup(s, 7, plain)); });
  // The group opens with its own tag and then the number passed in, here 7, and it closes with a
  // tag that has no payload after it.
  EXPECT_EQ(Bytes(group.begin(), group.begin() + 8), Concat({Word(0x8000008A), Word(7)}));
  EXPECT_EQ(Bytes(group.end() - 4, group.end()), Word(0x8000008B));
  EXPECT_EQ(Count(group, kTagParagraphFormat), 1u);
  EXPECT_EQ(Count(group, kTagCharFormat), 1u);
  EXPECT_EQ(Count(group, kTagAttributeBlock), 1u);
  EXPECT_EQ(Count(group, kTagObjectFrame), 0u);

  // Passed as the fourth attribute, this record is the only difference from the plain format, so
  // the second attribute block counted below must come from it.
  const AttributeRecord background{.code = 194,
                                   .data = FromHex("02 00 01 00 00 00 00 00 FF 00 00")};
  CTextFormat withBackground({.font = &font, .fourthAttribute = &background}, nullptr);
  const Bytes two =
      WrittenItems([&](CRiffStream& s) { EXPECT_TRUE(WriteFormatRunGroup(s, 8, withBackground)); });
  EXPECT_EQ(Count(two, kTagAttributeBlock), 2u);
}

TEST(HostServices, AFormatKeepsOneKeyAndTheTextFindsItUnderIt) {
  const ScopedRegistry registry;
  ScopedTextEngine engine;
  const FontRecord font = TestFont(1000);
  const ParagraphFormat paragraph;
  const RefPtr<CTextBody> text = TestPointText("ab", 1000);
  CTextBody& body = *text;
  ASSERT_NE(body.holder(), nullptr);
  CTextBlock& holder = *body.holder();
  ASSERT_TRUE(body.settings().formats && !body.settings().formats->empty());
  CTextFormat& first = *body.settings().formats->front();
  auto* second = new CTextFormat({.font = &font, .paragraphFormat = &paragraph}, &body);
  const uint32_t key = HostWriteFormat(holder, kFormatHandleKind, first.handle());
  // HostReadFormat and HostWriteFormat answer 0 for an unknown key or another kind, so a real key
  // has to differ from 0.
  EXPECT_NE(key, 0u);
  // Writing the same handle again must not hand out a new key.
  EXPECT_EQ(HostWriteFormat(holder, kFormatHandleKind, first.handle()), key);
  const uint32_t other = HostWriteFormat(holder, kFormatHandleKind, second->handle());
  EXPECT_NE(other, key);
  EXPECT_EQ(HostWriteFormat(holder, 4, first.handle()), 0u);
  EXPECT_EQ(HostReadFormat(holder, kFormatHandleKind, key), first.handle());
  EXPECT_EQ(HostReadFormat(holder, kFormatHandleKind, other), second->handle());
  EXPECT_EQ(HostReadFormat(holder, kFormatHandleKind, 0xDEAD), 0u);
  // A graphic kind restores the inline-graphic mode.
  second->paragraphFormat->graphicKind = kGraphicInline;
  (void)HostReadFormat(holder, kFormatHandleKind, other);
  EXPECT_EQ(second->graphicMode & kGraphicModeMask, kGraphicModeInline);
}

TEST(HostServices, HyphenationNeedsAHyphenatedTextAndASpeller) {
  const ScopedRegistry registry;
  ScopedTextEngine engine;
  const RefPtr<CTextBody> text = TestPointText("word", 1000);
  CTextBody& body = *text;
  CTextBlock& holder = *body.holder();
  const uint16_t word[] = {'w', 'o', 'r', 'd', 0};
  // One entry for each letter, none for the closing zero of the word.
  int16_t results[4] = {};
  body.settings().hyphenate = 0;
  // With hyphenation off the call still answers 1 and reports no break at all, as four zeros. An
  // answer of 0 is kept for the case below, where hyphenation is on but the holder has been given
  // no speller session.
  EXPECT_EQ(HostHyphenate(holder, word, results), 1);
  EXPECT_EQ(std::count(std::begin(results), std::end(results), 0), 4);
  body.settings().hyphenate = 1;
  EXPECT_EQ(HostHyphenate(holder, word, results), 0);
}

TEST(HostServices, TheFrameDataIsTheFramesFirstRectangle) {
  TextFrameGeometry geometry;
  // The frame handle is the address of the geometry itself, and a zero handle gives zero back
  // instead of an address computed from it.
  EXPECT_EQ(HostFrameData(reinterpret_cast<uintptr_t>(&geometry)),
            reinterpret_cast<uintptr_t>(&geometry.frameRect));
  EXPECT_EQ(HostFrameData(0), 0u);
}

TEST(TextFormat, MeasuresComeFromTheFontWhenTheFormatsLeaveThemZero) {
  const ScopedRegistry registry;
  ScopedTextEngine engine;
  const FontRecord font = TestFont(4233);
  CharFormat character;
  ParagraphFormat paragraph;
  CTextFormat measured({.font = &font, .paragraphFormat = &paragraph, .charFormat = &character},
                       nullptr);
  // The expected values are measured through the same cache functions, so the test depends on no
  // particular font metrics.
  ScopedMeasuringContext measuring;
  EXPECT_EQ(measured.spaceWidth, GetCachedCharWidth(32, font, &measuring.context()).x);
  EXPECT_GT(measured.spaceWidth, 0);
  FontMetrics metrics;
  ASSERT_TRUE(GetCachedFontMetrics(metrics, &font, &measuring.context()));
  // A line height taken from the font is ascent plus descent, with no further leading added.
  EXPECT_EQ(measured.lineHeight, metrics.ascent + metrics.descent);
  // Non-zero values in the records win over the font. The measured format was built before this
  // change, so a second format is needed to see it.
  character.spaceWidth = 77;
  paragraph.lineHeight = 999;
  const TabStop stops[] = {{500, 2, 1, 46}};
  SetParagraphTabStops(paragraph, stops);
  CTextFormat given({.font = &font, .paragraphFormat = &paragraph, .charFormat = &character},
                    nullptr);
  EXPECT_EQ(given.spaceWidth, 77);
  EXPECT_EQ(given.lineHeight, 999);
  ASSERT_EQ(given.tabEntries.size(), 1u);
  EXPECT_EQ(given.tabEntries[0].position, 500);
  EXPECT_EQ(given.tabEntries[0].alignment, 2);
  EXPECT_EQ(given.tabEntries[0].leader, 46);
  EXPECT_EQ(given.graphicMode, 0u);
  // The placement has its default even without a graphic, while the mode stays 0.
  EXPECT_EQ(given.graphicPlacement, kDefaultGraphicPlacement);
}

TEST(TextFormat, AGraphicWithoutPlacementStandsCentredBeforeTheLine) {
  const ScopedRegistry registry;
  ScopedTextEngine engine;
  auto group = MakeRef<CGroupObject>();
  group->AddChild(MakeRef<CPathShape>(MakeRef<CRectPrimitive>(LongRect{0, 0, 400, 200}, 0)));
  ParagraphFormat paragraph;
  paragraph.graphic = group;
  const FontRecord font = TestFont(1000);
  CTextFormat format({.font = &font, .paragraphFormat = &paragraph}, nullptr);
  ASSERT_TRUE(format.graphic);
  EXPECT_EQ(format.graphicMode, kGraphicModeBefore);
  // Cleared on purpose: placing the graphic has to put the default placement back.
  format.graphicPlacement = 0;
  format.PlaceGraphicBeforeLine(nullptr, {1000, 2000, 5000, 3000});
  // Only the width and height are used, so it does not matter that the bounds are taken after the
  // graphic was placed.
  const LongRect drawn = format.graphic->GetDrawnBounds(nullptr);
  const int32_t w = drawn.right - drawn.left, h = drawn.bottom - drawn.top;
  EXPECT_EQ(format.graphicPlacement, kDefaultGraphicPlacement);
  // The graphic ends where the line begins, at 1000, and is centred on the line's middle, (2000 +
  // 3000) / 2 = 2500. With drawn bounds of 400 by 200 the box would start at 600 and 2400. Its
  // right edge is one unit past the line's left edge.
  EXPECT_EQ(format.graphicBox.left, 1000 - w);
  EXPECT_EQ(format.graphicBox.top, 2500 - h / 2);
  EXPECT_EQ(format.graphicBox.right, 1000 + 1);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

TEST(HostServices, AUnifiedRunTakesTheParagraphsFormatInACopy) {
  const ScopedRegistry registry;
  ScopedTextEngine engine;
  const RefPtr<CTextBody> text = TestPointText("ab", 1000);
  CTextBody& body = *text;
  const FontRecord font = TestFont(1000);
  ParagraphFormat indented;
  indented.leftIndent = 500;
  const TabStop stop[] = {{300, 0, 0, 32}};
  SetParagraphTabStops(indented, stop);
  const ParagraphFormat plain;
  // Three formats share one font. The run and same also agree in their paragraph format, so only
  // paragraph, with its indent and tab stop, calls for a change.
  auto* run = new CTextFormat({.font = &font, .paragraphFormat = &plain}, &body);
  auto* paragraph = new CTextFormat({.font = &font, .paragraphFormat = &indented}, &body);
  auto* same = new CTextFormat({.font = &font, .paragraphFormat = &plain}, &body);
  CTextBlock& holder = *body.holder();
  // Equal paragraph formats need no copy, and the run's own handle comes back.
  EXPECT_EQ(holder.UnifyFormat(run->handle(), same->handle()), run->handle());
  const FormatHandle unified = holder.UnifyFormat(run->handle(), paragraph->handle());
  // A new handle means that the run's format was not altered in place, so other text using it
  // keeps its layout.
  ASSERT_NE(unified, run->handle());
  const CTextFormat& copy = *CTextFormat::FromHandle(unified);
  EXPECT_EQ(copy.paragraphFormat->leftIndent, 500);
  ASSERT_EQ(copy.tabEntries.size(), 1u);
  EXPECT_EQ(copy.tabEntries[0].position, 300);
  // The copy belongs to the text's formats.
  const auto& formats = *body.settings().formats;
  EXPECT_NE(std::find_if(formats.begin(), formats.end(),
                         [&](const auto& f) { return f->handle() == unified; }),
            formats.end());
}

}  // namespace
}  // namespace crv
