/*
 * Checks CSymbolLineEnd, which puts arrowheads and other symbols on the ends of a line, by its
 * stored bytes, its pixels and its inset arithmetic. The record tests write Sample, compare the
 * result with SampleWords and read it back through ReadFrom. The drawing tests use SymbolScene,
 * whose horizontal line puts the symbols around (100, 100) and (300, 100). The inset tests call
 * the helper functions directly and need no device.
 */
#include "model/attributes/symbol_line_end.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "model/objects/path_shape.h"
#include "model/primitives/line_primitive.h"
#include "render/attributes/geometric_line.h"
#include "render/attributes/pens.h"
#include "render/context/render_context.h"
#include "support/model/drawing_builder.h"
#include "support/model/riff_builder.h"
#include "support/model/scoped_registry.h"
#include "support/model/stream_fixtures.h"
#include "support/render/fake_attributes.h"
#include "support/render/pixel_device.h"

namespace crv {
namespace {

// The two ends get different settings, so a record that swapped them or wrote one twice would not
// compare equal.
CSymbolLineEnd Sample() {
  CSymbolLineEnd ends(2, 10);
  ends.start.xScale = 150;
  ends.start.yOffset = -20;
  ends.start.rotation = 450;
  ends.start.mirror = kSymbolMirrorAcross;
  ends.end.yScale = 80;
  ends.end.useLineAttributes = 0;
  ends.nominalWidth = 80;
  ends.sizeFactor = -1;
  return ends;
}

// Eight words for the start, eight for the end, then the nominal width and the size factor. Each
// end is stored as style, the two scales, the two offsets, rotation, mirror and the
// line-attributes switch. The size factor is a parameter because what is stored for it depends on
// the file version.
Bytes SampleWords(int16_t sizeFactor) {
  return Concat({Half(2), Half(150), Half(100), Half(0), Half(uint16_t(-20)), Half(450), Half(1),
                 Half(1), Half(10), Half(100), Half(80), Half(0), Half(0), Half(0), Half(0),
                 Half(0), Half(80), Half(uint16_t(sizeFactor))});
}

// The class's data, as the attribute block hands it over: after the tag and the service id.
Bytes ClassData(const Bytes& record) { return Bytes(record.begin() + 8, record.end()); }

// False covers both a chunk that cannot be entered and a record that cannot be read, so the
// truncation test need not tell them apart.
bool ReadFrom(const Bytes& data, CSymbolLineEnd& ends) {
  MemoryStreamReader reader(ItemFile(data));
  return reader.EnterFirstChunk() && ends.Read(reader.stream());
}

TEST(SymbolLineEnd, RecordRoundTripsByteForByte) {
  const Bytes items =
      WrittenItems([](CRiffStream& stream) { EXPECT_TRUE(Sample().Write(stream)); });
  EXPECT_EQ(items, Concat({Tag(0x800000C2), Word(0x00180007), Item(198, SampleWords(-1)),
                           Tag(0x800000C3)}));

  CSymbolLineEnd read;
  ASSERT_TRUE(ReadFrom(ClassData(items), read));
  EXPECT_TRUE(read.IsEqual(Sample()));
  EXPECT_EQ(read.sizeFactor, -1);
  EXPECT_EQ(WrittenItems([&](CRiffStream& stream) { EXPECT_TRUE(read.Write(stream)); }), items);
}

TEST(SymbolLineEnd, EveryTruncationOfTheRecordFails) {
  const Bytes data =
      ClassData(WrittenItems([](CRiffStream& stream) { EXPECT_TRUE(Sample().Write(stream)); }));
  for (size_t size = 0; size < data.size(); ++size) {
    CSymbolLineEnd read;
    EXPECT_FALSE(ReadFrom(Bytes(data.begin(), data.begin() + size), read)) << size;
  }
}

TEST(SymbolLineEnd, ShortSettingsAreSkippedAndLongOnesReadTheirFirstWords) {
  // One word is too few for the settings, so the item is passed over and the style stays at its
  // default 0. With a nineteenth word the first eighteen are used and the rest is ignored. The
  // unrelated item 0x55 that follows must not stop the reading either.
  const struct {
    Bytes item;
    uint16_t startStyle;
  } cases[] = {
      {Item(198, Half(7)), 0},
      {Item(198, Concat({SampleWords(4), Half(0xFFFF)})), 2},
  };
  for (const auto& [item, startStyle] : cases) {
    CSymbolLineEnd read;
    ASSERT_TRUE(ReadFrom(Concat({item, Item(0x55, Half(9)), Tag(0x800000C3)}), read));
    EXPECT_EQ(read.start.style, startStyle);
  }
}

TEST(SymbolLineEnd, AutomaticSizeIsStoredAsFourInVersion0100Files) {
  const Bytes file = WriteMemoryFile(
      kWriteRaw, {[](CRiffStream& stream) { EXPECT_TRUE(Sample().Write(stream)); }}, 0x0100);
  // Sample holds -1 for the automatic size. The file has headers around the record, so the
  // expected item is searched for anywhere in the bytes.
  const Bytes stored = Item(198, SampleWords(4));
  EXPECT_NE(std::search(file.begin(), file.end(), stored.begin(), stored.end()), file.end());
}

// A 20-unit cosmetic line from (100, 100) to (300, 100), symbols 80 units across.
struct SymbolScene {
  explicit SymbolScene(CSymbolLineEnd symbolEnds) : pixels(400, 200), ends(std::move(symbolEnds)) {
    // Static, so that the pen's address is still valid when Draw runs, after this constructor has
    // returned.
    static const CDashedLineStyle pen(kBlackColor);
    EXPECT_TRUE(pixels.context.SetLineStyle(false, &pen));
    EXPECT_TRUE(pixels.context.SetLineEnds(false, &ends));
    pixels.context.renderFlags |= RF_LINE_ENDS;
    ends.nominalWidth = 80;
  }
  void Draw(bool closed = false) {
    // The third point is used only for a closed figure; an open line stops after two.
    const LongPoint line[] = {{100, 100}, {300, 100}, {200, 150}};
    EXPECT_TRUE(pixels.context.DrawPolyline(std::span(line, closed ? 3 : 2), closed));
  }
  ScopedRealDefaults defaults;
  PixelContext pixels;
  CSymbolLineEnd ends;
};

TEST(SymbolLineEnd, SymbolsSitOnTheEndsTurnedWithTheLine) {
  SymbolScene scene(CSymbolLineEnd(2, 10));
  // Drawing symbols changes the context along the way, so the snapshots check that everything they
  // cover is put back.
  const ContextSnapshot before(scene.pixels.context);
  scene.Draw();
  EXPECT_TRUE(ContextSnapshot(scene.pixels.context) == before);
  const PixelDevice& d = *scene.pixels.device;
  // The start arrowhead points out of the line: its tip at (100, 100), its base 80 inward.
  EXPECT_NEAR(d.InkBounds().left, 100, 1);
  // The line itself covers only y 90 to 110, so ink at y 120 must belong to the arrowhead. 70
  // units in from the tip it reaches 35 to either side.
  EXPECT_TRUE(d.Inked(170, 120));
  // The filled square is centred on the end: 40 either way.
  EXPECT_NEAR(d.InkBounds().right, 340, 1);
  EXPECT_TRUE(d.Inked(330, 130));
  EXPECT_NEAR(d.InkBounds().top, 60, 1);
  EXPECT_NEAR(d.InkBounds().bottom, 140, 1);
  scene.pixels.device->Save("model_symbol_line_ends");
}

TEST(SymbolLineEnd, AStoredRecordDrawsOnItsShapeOnceTheClassIsRegistered) {
  const Bytes items =
      WrittenItems([](CRiffStream& stream) { EXPECT_TRUE(CSymbolLineEnd(2, 10).Write(stream)); });
  const AttributeRecord stored{.service = SVC_SYMBOL_LINE_END, .data = ClassData(items)};
  const auto drawArrow = [&] {
    SymbolScene scene(CSymbolLineEnd{});
    // Takes away the scene's own symbols, so an arrowhead can come only from the shape's stored
    // record. Each call builds a new scene, so no ink is left from the call before.
    EXPECT_TRUE(scene.pixels.context.SetLineEnds(false, nullptr));
    CPathShape shape(MakeRef<CLinePrimitive>(LongPoint{100, 100}, LongPoint{300, 100}));
    shape.SetLineEnds(&stored, 0);
    EXPECT_TRUE(shape.Draw(scene.pixels.context, 0, 0));
    return scene.pixels.device->Inked(170, 120);
  };
  const ScopedRegistry registry;
  EXPECT_FALSE(drawArrow());
  RegisterService(SVC_SYMBOL_LINE_END, &CreateSymbolLineEnd);
  EXPECT_TRUE(drawArrow());
}

TEST(SymbolLineEnd, HollowSymbolsAndClosedFiguresAreNotFilled) {
  SymbolScene hollow(CSymbolLineEnd(0, 9));
  hollow.Draw();
  EXPECT_NEAR(hollow.pixels.device->InkBounds().right, 340, 1);
  // A hollow square reaches just as far right as a filled one, but this point inside its outline
  // stays blank.
  EXPECT_FALSE(hollow.pixels.device->Inked(330, 130));

  // A closed figure has no free ends, so the filled squares asked for here must not appear. The
  // probe lies outside the triangle as well.
  SymbolScene closed(CSymbolLineEnd(10, 10));
  closed.Draw(true);
  EXPECT_FALSE(closed.pixels.device->Inked(330, 130));
}

TEST(SymbolLineEnd, ACustomSymbolIsCentredOnTheEndAndTakesTheLinesColour) {
  CSymbolLineEnd stored;
  ASSERT_TRUE(
      ReadFrom(Concat({Tag(0x800000C8), GroupObject({Shape(RectPrimitive({0, 0, 100, 50}))}),
                       Tag(0x800000C9), Tag(0x800000C3)}),
               stored));
  // Tags C8 and C9 enclose the symbol of the end, as C6 and C7 do for the start. The record has no
  // settings item and still reads.
  ASSERT_TRUE(stored.end.symbol);
  SymbolScene scene(CSymbolLineEnd(0, stored.end.symbol.get()));
  scene.Draw();
  const PixelDevice& d = *scene.pixels.device;
  // The 100 x 50 box scaled to 80 x 40 about the end point.
  EXPECT_NEAR(d.InkBounds().right, 340, 1);
  EXPECT_NEAR(d.InkBounds().top, 80, 1);
  EXPECT_NEAR(d.InkBounds().bottom, 120, 1);
  EXPECT_EQ(d.picture.At(330, 110), 0x000000u);
  EXPECT_FALSE(d.Inked(330, 130));
}

TEST(SymbolLineEnd, SymbolOutlinesOfADashedLineAreWhole) {
  SymbolScene scene(CSymbolLineEnd(0, 9));
  const CDashedLineStyle dashed(kBlackColor, 2);
  ASSERT_TRUE(scene.pixels.context.SetLineStyle(false, &dashed));
  scene.Draw();
  const PixelDevice& d = *scene.pixels.device;
  const int right = d.InkBounds().right;
  EXPECT_NEAR(right, 340, 1);
  // Walks down the square's right edge, which runs from y 60 to 140, staying 2 pixels clear of the
  // corners. If the outline took over the line's dashes, their gaps would show up here.
  for (int y = 62; y <= 138; ++y) EXPECT_TRUE(d.Inked(right, y)) << y;
}

TEST(SymbolLineEnd, APenThatFollowsTheTransformsSizesSymbolsByItsWidthOnTheObject) {
  // A 40-unit round pen on an object drawn at half size is 20 units wide on the page: the filled
  // square is 4 widths, 80, across, outlined by the 20-unit pen, and it stands half a width out
  // from the end because the caps are round.
  const struct {
    const char* name;
    AngleTenths angle;
  } cases[] = {{"unturned", 0}, {"turned, which a round pen ignores", 900}};
  for (const auto& c : cases) {
    SymbolScene scene(CSymbolLineEnd(0, 10));
    CGeometricLineStyle pen;
    pen.widths[0] = pen.widths[1] = 40;
    pen.penAngle = c.angle;
    pen.flags = kLineWidthFollowsTransforms;
    ASSERT_TRUE(scene.pixels.context.SetLineStyle(false, &pen));
    // Halves both coordinates and adds 50 to y, so the line runs from (50, 100) to (150, 100) on
    // the page.
    ASSERT_TRUE(scene.pixels.context.PushTransform({.matrix = {0.5, 0, 0, 0.5, 0, 50}}));
    scene.Draw();
    const LongRect ink = scene.pixels.device->InkBounds();
    // The square reaches 40 from its centre and its outline adds 10, hence 100 - 50 and 100 + 50.
    // On the right, 150 + 10 for the cap + 40 + 10 = 210. On the left there is no symbol, only the
    // round cap: 50 - 10 = 40.
    EXPECT_NEAR(ink.top, 50, 1) << c.name;
    EXPECT_NEAR(ink.bottom, 150, 1) << c.name;
    EXPECT_NEAR(ink.right, 210, 1) << c.name;
    EXPECT_NEAR(ink.left, 40, 1) << c.name;
    EXPECT_TRUE(scene.pixels.device->Inked(160, 60)) << c.name;
    if (c.angle == 0) scene.pixels.device->Save("model_symbol_ends_scaled");
  }
}

TEST(SymbolLineEnd, ZeroSizeFactorGivesNoWidthAndFlatArrowsNoInset) {
  CSymbolLineEnd ends(1, 1);
  ends.sizeFactor = 0;
  const CDashedLineStyle pen(kBlackColor);
  EXPECT_EQ(LineWidthForEnds(ends, &pen, nullptr), 0.0);
  // Filled with 7 so that the zeros below prove that both insets were written even though the call
  // returns false.
  int32_t startInset = 7;
  int32_t endInset = 7;
  EXPECT_FALSE(LineEndInsets(&pen, nullptr, startInset, endInset, &ends));
  EXPECT_EQ(startInset, 0);
  EXPECT_EQ(endInset, 0);
}

TEST(SymbolLineEnd, InsetsFollowTheJoinOfAWideLine) {
  const struct {
    uint8_t join;
    uint16_t yScale;
    int32_t inset;
  } cases[] = {{0, 100, 20}, {1, 100, 10}, {3, 100, 0}, {2, 100, 44}, {2, 0, 0}};
  for (const auto& [join, yScale, inset] : cases) {
    CGeometricLineStyle line;
    line.widths[1] = 40;
    line.flags = uint8_t(join << kLineJoinShift);
    CSymbolLineEnd ends(2, 7);
    ends.start.yScale = yScale;
    int32_t startInset = -1;
    int32_t endInset = -1;
    EXPECT_EQ(LineEndInsets(&line, nullptr, startInset, endInset, &ends), inset != 0);
    EXPECT_EQ(startInset, inset) << int(join) << " " << yScale;
    EXPECT_EQ(endInset, 0);
  }
}

TEST(SymbolLineEnd, OnlyAGroupBecomesACustomSymbol) {
  const Bytes rect = Shape(RectPrimitive({0, 0, 100, 50}));
  const struct {
    Bytes object;
    bool kept;
  } cases[] = {{rect, false}, {GroupObject({rect}), true}};
  for (const auto& [object, kept] : cases) {
    CSymbolLineEnd read(3, 3);
    // The plain rectangle is read and dropped without failing the record. No settings item is
    // present, so the style given to the constructor must survive.
    ASSERT_TRUE(
        ReadFrom(Concat({Tag(0x800000C6), object, Tag(0x800000C7), Tag(0x800000C3)}), read));
    EXPECT_EQ(bool(read.start.symbol), kept);
    EXPECT_EQ(read.start.style, 3);
  }
}

TEST(SymbolLineEnd, InsetsMoveEachPointTowardTheOther) {
  LongPoint first{0, 0};
  LongPoint second{1000, 0};
  // The first distance belongs to the first point: 0 + 100 = 100 and 1000 - 50 = 950.
  ApplyLineEndInsets(first, second, 100, 50);
  EXPECT_EQ(first, (LongPoint{100, 0}));
  EXPECT_EQ(second, (LongPoint{950, 0}));
}

}  // namespace
}  // namespace crv
