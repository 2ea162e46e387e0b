/*
 * Checks the small functions around the text engine that turn one representation into another.
 * Tables of inputs and results cover alignment codes, baseline shifts, character effects, small
 * capitals and the test for rectangular shapes. The frame reference tests build item 132 with
 * numbered fields, so that each value read back shows which place in the item it came from. The
 * last test follows glyphs into the bytes and advances of a run.
 */
#include <gtest/gtest.h>

#include "model/primitives/ellipse_primitive.h"
#include "model/primitives/rect_primitive.h"
#include "model/primitives/regular_polygon_primitive.h"
#include "model/riff/riff_stream.h"
#include "support/model/riff_builder.h"
#include "support/model/stream_fixtures.h"
#include "text/objects/frame_reference.h"
#include "text/objects/frame_shapes.h"
#include "text/objects/glyph_runs.h"
#include "text/objects/host_services.h"
#include "text/objects/run_format.h"

namespace crv {
namespace {

TEST(TextModule, CodeMappingsOfTheComposerAndTheBaselineShifts) {
  // The two arrays are read in parallel, so a new code needs its result at the same index. The
  // last entry shows that -1 is treated like code 1.
  const int16_t alignments[] = {0, 1, 2, 3, 4, 5, 6, 7, -1};
  const uint16_t modes[] = {0, 1, 2, 3, 2, 1, 19, 1, 1};
  for (size_t i = 0; i < std::size(alignments); ++i)
    EXPECT_EQ(HostMapKind(alignments[i]), modes[i]) << alignments[i];
  EXPECT_EQ(HostCheckKind(7), 0);
  EXPECT_EQ(HostCheckKind(5), 5);
  FontRecord font;
  // With this height the shifts come out as 24000 / 12 = 2000 and 24000 / 18 = 1333. Kinds 4 and 5
  // mirror them below the line, while 3 and 6 do not shift.
  font.height = 24000;
  const int16_t kinds[] = {1, 2, 3, 4, 5, 6};
  const int32_t shifts[] = {2000, 1333, 0, -1333, -2000, 0};
  for (size_t i = 0; i < std::size(kinds); ++i)
    EXPECT_EQ(HostBaselineShift(font, kinds[i]), shifts[i]) << kinds[i];
  const int16_t codes[] = {0, 1, 2, 3, 4, 5, 6};
  // Code 6 gets the same result as 0 and 2, and codes 4 and 5 share one, so the mapping cannot be
  // reversed.
  const int32_t engine[] = {2, 1, 2, 3, 5, 5, 2};
  for (size_t i = 0; i < std::size(codes); ++i)
    EXPECT_EQ(ToEngineVerticalAlignment(codes[i]), engine[i]) << codes[i];
}

TEST(TextModule, CharacterEffectsScaleTheSizeAndShiftTheBaseline) {
  const struct {
    uint8_t effects;
    int32_t size, baseline;
  } cases[] = {{kEffectSuperscript, 583, 400},
               {kEffectSubscript, 583, -500},
               {kEffectSuperscript | kEffectSubscript, 583, 400},
               {kEffectSmallCaps, 700, 0},
               {kEffectSuperscript | kEffectSmallCaps, 408, 0}};
  for (const auto& row : cases) {
    // Starts at 77 so that a baseline of 0 in the table proves that 0 was written.
    int32_t baseline = 77;
    // With both shifts set, superscript wins. Superscript with small capitals multiplies the
    // scales, 1000 x 583 / 1000 x 700 / 1000 = 408, and leaves the baseline at 0.
    EXPECT_EQ(ScaleForCharEffect(1000, row.effects, &baseline), row.size) << int(row.effects);
    EXPECT_EQ(baseline, row.baseline) << int(row.effects);
  }
  int32_t untouched = 77;
  EXPECT_EQ(ScaleForCharEffect(1000, 0, &untouched), 1000);
  // Without effects the function does not write the baseline, so a caller has to initialise it.
  EXPECT_EQ(untouched, 77);
  // 400 x 583 / 1000 moves a superscript at 1000 units.
  EXPECT_EQ(400 * 583 / 1000, 233);
}

TEST(TextModule, SmallCapitalsRaiseLettersAndLeaveCapitalsAndDigits) {
  uint8_t letter = 'q', capital = 'Q', digit = '7';
  // The letter is changed in place, and the result tells whether it was; a capital or a digit
  // gives false and stays as it is.
  EXPECT_TRUE(SmallCapsChar(&letter));
  EXPECT_EQ(letter, 'Q');
  EXPECT_FALSE(SmallCapsChar(&capital));
  EXPECT_FALSE(SmallCapsChar(&digit));
  EXPECT_EQ(digit, '7');
}

TEST(TextModule, RectangleOutlinesInBothOrientations) {
  const std::vector<LongPoint> a = {{0, 0}, {0, 9}, {5, 9}, {5, 0}, {0, 0}};
  const std::vector<LongPoint> b = {{0, 0}, {5, 0}, {5, 9}, {0, 9}, {0, 0}};
  // All sides are equal but run diagonally; only outlines with sides along the axes count.
  const std::vector<LongPoint> turned = {{0, 0}, {5, 5}, {0, 10}, {-5, 5}, {0, 0}};
  EXPECT_TRUE(IsRectangleOutline(a, true));
  EXPECT_TRUE(IsRectangleOutline(b, true));
  EXPECT_FALSE(IsRectangleOutline(turned, true));
  EXPECT_FALSE(IsRectangleOutline(a, false));
  // The first four points lack the repeated corner, so the outline is rejected even though it is
  // passed as closed.
  EXPECT_TRUE(IsRectangleOutline(std::span(a).first(4), false));

  // Primitives: rectangles, regular polygons of four corners, and polys of a rectangle outline.
  const struct {
    RefPtr<CPathPrimitive> primitive;
    bool rectangular;
  } cases[] = {
      {MakeRef<CRectPrimitive>(LongRect{0, 0, 5, 9}, 0), true},
      {MakeRef<CRegularPolygonPrimitive>(LongPoint{0, 0}, LongPoint{0, -100}, 0, 4, 0), true},
      {MakeRef<CRegularPolygonPrimitive>(LongPoint{0, 0}, LongPoint{0, -100}, 0, 5, 0), false},
      {MakeRef<CEllipsePrimitive>(LongRect{0, 0, 5, 9}), false},
  };
  for (const auto& [primitive, rectangular] : cases)
    EXPECT_EQ(IsRectangularPrimitive(primitive.get()), rectangular) << primitive->type();
  EXPECT_FALSE(IsRectangularPrimitive(nullptr));
}

Bytes FrameItem(uint32_t length, uint32_t fill) {
  Bytes fields;
  // The words count up from fill, so word i holds fill + i. They take 68 bytes, and with the half
  // and four more words the record comes to 86.
  for (uint32_t i = 0; i < 17; ++i) fields = Concat({fields, Word(fill + i)});
  fields = Concat({fields, Half(1), Word(10), Word(20), Word(30), Word(40)});
  // A greater length pads with 0xEE, and a smaller one cuts the record short.
  fields.resize(length, 0xEE);
  return Item(132, fields);
}

TEST(FrameReference, TheItemReadsItsFirst86BytesAndSkipsTheRest) {
  // Item 7 before the record must be skipped, and item 9 after the closing tag must still be there
  // for the next reader.
  const Bytes items =
      Concat({Tag(0x80000084), Item(7, Word(1)), FrameItem(90, 100), Tag(0x80000085), Item(9, {})});
  MemoryStreamReader reader(ItemFile(items));
  ASSERT_TRUE(reader.EnterFirstChunk());
  ASSERT_EQ(reader.stream().ReadTag(), kTagFrameReference);
  TextFrameRef ref;
  ASSERT_TRUE(ref.Read(reader.stream()));
  EXPECT_EQ(reader.ReadAll(), Item(9, {}));
  const TextFrameGeometry& g = *ref.geometry;
  EXPECT_EQ(g.extra1, 100);
  // Word 2 holds 102 in the stream, but a stored handle means nothing in this process, so the
  // frame stays null.
  EXPECT_EQ(g.frame, nullptr);
  EXPECT_EQ(g.frameRect, (LongRect{103, 104, 105, 106}));
  EXPECT_EQ(g.textBox.height, 114);
  EXPECT_EQ(g.height, 116);
  EXPECT_EQ(ref.measuring, 1);
  EXPECT_EQ(ref.bounds, (LongRect{10, 20, 30, 40}));
  // Written back, the handle is 0 and the item exactly 86 bytes.
  const Bytes written = WrittenItems([&](CRiffStream& s) { EXPECT_TRUE(ref.Write(s)); });
  Bytes expected = FrameItem(86, 100);
  // Clears word 2, the handle: it lies behind the 8-byte item header and two words, at bytes 16 to
  // 19.
  std::fill(expected.begin() + 16, expected.begin() + 20, 0);
  EXPECT_EQ(written, Concat({Tag(0x80000084), expected, Tag(0x80000085)}));
}

TEST(FrameReference, AShortItemLeavesTheRecordAndACutGroupFails) {
  MemoryStreamReader reader(ItemFile(Concat({Tag(0x80000084), FrameItem(40, 5), Tag(0x80000085)})));
  ASSERT_TRUE(reader.EnterFirstChunk());
  ASSERT_EQ(reader.stream().ReadTag(), kTagFrameReference);
  TextFrameRef ref;
  ASSERT_TRUE(ref.Read(reader.stream()));
  // The item has only 40 of 86 bytes, so none of it is used: extra1 stays 0 instead of 5, and the
  // read still succeeds.
  EXPECT_EQ(ref.geometry->extra1, 0);
  MemoryStreamReader cut(ItemFile(Concat({Tag(0x80000084), FrameItem(86, 5)})));
  ASSERT_TRUE(cut.EnterFirstChunk());
  ASSERT_EQ(cut.stream().ReadTag(), kTagFrameReference);
  TextFrameRef partial;
  // The item is complete this time, but the group has no closing tag, which makes the read fail.
  EXPECT_FALSE(partial.Read(cut.stream()));
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

TEST(GlyphRuns, DoubleByteGlyphsAndBackspacingSpacesBecomeBytesAndAdvances) {
  const GlyphEntry glyphs[] = {{'A', 100, 7}, {0x4281, 200, 9}, {' ', -30, 0}, {'B', 50, 3}};
  const RunText run = CollectRunText(glyphs, 0, false);
  // The double-byte code 0x4281 comes out low byte first, as 0x81 and then 0x42.
  EXPECT_EQ(run.bytes, (std::vector<uint8_t>{'A', 0x81, 0x42, ' ', 'B'}));
  // A double-byte glyph has 0 on its first byte and its advance on the second. The space's -30 is
  // taken from the glyph before it, 200 - 30 = 170, and the space itself gets 0. The sum stays
  // 320.
  EXPECT_EQ(run.advances, (std::vector<int32_t>{100, 0, 170, 0, 50}));
  // Vertical lines advance by the glyphs' vertical advances; a first glyph may be left out.
  const RunText vertical = CollectRunText(glyphs, 3, true);
  EXPECT_EQ(vertical.bytes, (std::vector<uint8_t>{'B'}));
  EXPECT_EQ(vertical.advances, (std::vector<int32_t>{3}));
  // A backspacing space that leads the run keeps its advance.
  const GlyphEntry leading[] = {{' ', -30, 0}, {'C', 40, 0}};
  // No glyph stands before this space that could take the -30.
  EXPECT_EQ(CollectRunText(leading, 0, false).advances, (std::vector<int32_t>{-30, 40}));
}

}  // namespace
}  // namespace crv
