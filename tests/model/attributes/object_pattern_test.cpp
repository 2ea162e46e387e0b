/*
 * Exercises CObjectPattern, a fill that repeats a drawing object as tiles, through the pixels it
 * paints and the bytes it stores. PatternScene fills a 400 x 300 rectangle, and the layout tests
 * then probe single pixels: red and blue tell the tile's halves apart, and grey shows where no
 * tile lies. The storage tests write the pattern to a RIFF stream, compare or cut the bytes, and
 * read them back with CreateObjectPattern. The last test joins both paths: a shape holding only
 * stored bytes draws them through the service registry.
 */
#include "model/attributes/object_pattern.h"

#include <gtest/gtest.h>

#include <optional>

#include "model/attribute_block.h"
#include "model/objects/group.h"
#include "model/objects/path_shape.h"
#include "model/primitives/line_primitive.h"
#include "model/primitives/rect_primitive.h"
#include "model/riff/riff_stream.h"
#include "render/attributes/plain_fills.h"
#include "support/model/riff_builder.h"
#include "support/model/scoped_registry.h"
#include "support/model/stream_fixtures.h"
#include "support/render/pixel_device.h"

namespace crv {
namespace {

constexpr ColorRecord kRed = RgbRecord(255, 0, 0);
constexpr ColorRecord kBlue = RgbRecord(0, 0, 255);
constexpr ColorRecord kPaper = RgbRecord(200, 200, 200);
// Pixels read back packed as 0xRRGGBB, so each colour record has a twin here: kPaper's 200 is
// 0xC8, which gives 0xC8C8C8.
constexpr uint32_t kRedPixel = 0xFF0000;
constexpr uint32_t kBluePixel = 0x0000FF;
constexpr uint32_t kPaperPixel = 0xC8C8C8;

RefPtr<CDrawingObject> FilledRect(LongRect rect, const ColorRecord& color) {
  auto shape = MakeRef<CPathShape>(MakeRef<CRectPrimitive>(rect, 0));
  const CSolidFill fill(color);
  const auto record = AttributeRecordOf<CFill>(&fill, kAttributeCodeFill);
  shape->SetFill(&*record, 0);
  return shape;
}

// A 20 x 20 tile: red on the left half, blue on the right, so that a mirrored tile shows.
RefPtr<CDrawingObject> TwoColourTile() {
  auto group = MakeRef<CGroupObject>();
  group->children().AddTail(FilledRect({0, 0, 10, 20}, kRed));
  group->children().AddTail(FilledRect({10, 0, 20, 20}, kBlue));
  return group;
}

// A pattern in the tile's own colours over grey paper.
CObjectPattern Pattern(uint16_t tileMode) {
  CObjectPattern pattern;
  // The only handle to this group is a temporary that ends with the statement, so whatever the
  // pattern needs of the tile it must hold on to inside SetObject.
  pattern.SetObject(TwoColourTile().get());
  pattern.recolourMode = 0;
  pattern.backColor = kPaper;
  pattern.tileMode = tileMode;
  return pattern;
}

// A 400 x 300 figure filled with the pattern, in pixels, under the context's clip when given.
struct PatternScene {
  // Drawing happens in the constructor, so a test may change its pattern afterwards and build a
  // second scene without disturbing this picture. The clip has to be set before the draw to have
  // an effect.
  explicit PatternScene(const CObjectPattern& pattern,
                        const std::optional<LongRect>& clip = std::nullopt)
      : pixels(400, 300) {
    if (clip) pixels.context.SetClipRect(*clip);
    EXPECT_TRUE(pixels.context.SetFill(false, &pattern));
    result = pixels.context.DrawRectangle({0, 0, 400, 300});
  }
  uint32_t At(int x, int y) const { return pixels.device->picture.At(x, y); }
  // Members are built in declaration order, so the defaults are in place before the context is
  // made and outlive it.
  ScopedRealDefaults defaults;
  PixelContext pixels;
  bool result = false;
};

TEST(ObjectPattern, OneTileSitsAtTheAreasCentreMovedByTheOffsetOfTheAreasSize) {
  CObjectPattern pattern = Pattern(kTileOnce);
  // The area's centre is (200, 150), so the 20 x 20 tile covers x 190 to 210 and y 140 to 160.
  // Pixel 195 falls in its red half and 205 in its blue half.
  const PatternScene centred(pattern);
  EXPECT_TRUE(centred.result);
  EXPECT_EQ(centred.At(195, 150), kRedPixel);
  EXPECT_EQ(centred.At(205, 150), kBluePixel);
  EXPECT_EQ(centred.At(20, 20), kPaperPixel);
  EXPECT_EQ(centred.pixels.device->clipsSet, 1);
  EXPECT_EQ(centred.pixels.device->clipDepth, 0);
  centred.pixels.device->Save("model_object_pattern_once");

  // A quarter of the width either way: the two places differ.
  pattern.SetTileOffset(-25, 0);
  // In this mode the offset is a percentage of the area: 25% of 400 is 100 pixels, which moves the
  // tile's centre to x 100 here and to x 300 in the next scene. Its red half then covers 90 to 100
  // or 290 to 300.
  const PatternScene left(pattern);
  pattern.SetTileOffset(25, 0);
  const PatternScene right(pattern);
  EXPECT_EQ(left.At(95, 150), kRedPixel);
  EXPECT_EQ(right.At(295, 150), kRedPixel);
  EXPECT_EQ(left.At(295, 150), kPaperPixel);
}

TEST(ObjectPattern, RowsStepByTileAndSpacingAndEverySecondRowIsShiftedByHalfATile) {
  CObjectPattern pattern = Pattern(kTileRows);
  // Spacing is a percentage of the tile's size, so 100 adds a 20-pixel gap and makes the step 40.
  // A shift of 50 moves the second row 10 pixels left: its first tile covers x -10 to 10, leaving
  // only the blue half visible, and the next starts at x 30.
  pattern.xSpacing = 100;
  pattern.ySpacing = 100;
  pattern.shift = 50;
  const PatternScene scene(pattern);
  EXPECT_TRUE(scene.result);
  // The first row from the area's left edge, every 40 pixels.
  EXPECT_EQ(scene.At(5, 10), kRedPixel);
  EXPECT_EQ(scene.At(15, 10), kBluePixel);
  EXPECT_EQ(scene.At(30, 10), kPaperPixel);
  EXPECT_EQ(scene.At(45, 10), kRedPixel);
  EXPECT_EQ(scene.At(5, 30), kPaperPixel);
  // The second row, half a tile to the left.
  EXPECT_EQ(scene.At(5, 50), kBluePixel);
  EXPECT_EQ(scene.At(15, 50), kPaperPixel);
  EXPECT_EQ(scene.At(35, 50), kRedPixel);
  // The third row lines up with the first again.
  EXPECT_EQ(scene.At(5, 90), kRedPixel);
  scene.pixels.device->Save("model_object_pattern_rows");
}

TEST(ObjectPattern, ColumnsShiftAlongTheirLength) {
  CObjectPattern pattern = Pattern(kTileColumns);
  pattern.xSpacing = 100;
  pattern.ySpacing = 100;
  pattern.shift = 50;
  // The same numbers as for rows, with the axes exchanged. The second column starts at x 40; its
  // tiles cover y -10 to 10 and 30 to 50, so y 15 falls in the gap and y 35 in a tile.
  const PatternScene scene(pattern);
  EXPECT_EQ(scene.At(5, 10), kRedPixel);
  EXPECT_EQ(scene.At(5, 45), kRedPixel);
  // The second column, half a tile higher.
  EXPECT_EQ(scene.At(45, 5), kRedPixel);
  EXPECT_EQ(scene.At(45, 15), kPaperPixel);
  EXPECT_EQ(scene.At(45, 35), kRedPixel);
}

TEST(ObjectPattern, AnOffsetIsTakenModuloATileInRowsAndColumns) {
  const auto picture = [](int16_t offset) {
    CObjectPattern pattern = Pattern(kTileRows);
    pattern.xSpacing = 100;
    pattern.SetTileOffset(offset, 0);
    const PatternScene scene(pattern);
    return scene.pixels.device->picture.pixels;
  };
  // Offsets that differ by 100 must give identical pictures, and -50 and 50 are such a pair. The
  // last check, with 25, proves that the offset has an effect at all; without it, an ignored
  // offset would pass.
  EXPECT_EQ(picture(100), picture(0));
  EXPECT_EQ(picture(-50), picture(50));
  EXPECT_NE(picture(25), picture(0));
}

TEST(ObjectPattern, AlternateTilesMirrorAsACheckerboard) {
  CObjectPattern pattern = Pattern(kTileRows);
  pattern.xSpacing = 100;
  pattern.ySpacing = 100;
  pattern.mirrorMode = kMirrorAlternateTiles;
  pattern.mirrorAxes = kMirrorAcrossX;
  const PatternScene scene(pattern);
  // With a 40-pixel step, a tile is mirrored when its column and row numbers add up to an odd
  // number. Column 1 of row 0 and column 0 of row 1 show blue first, while column 1 of row 1 is
  // back to red.
  EXPECT_EQ(scene.At(5, 10), kRedPixel);
  EXPECT_EQ(scene.At(45, 10), kBluePixel);
  EXPECT_EQ(scene.At(85, 10), kRedPixel);
  EXPECT_EQ(scene.At(5, 50), kBluePixel);
  EXPECT_EQ(scene.At(45, 50), kRedPixel);
  scene.pixels.device->Save("model_object_pattern_checkerboard");

  // Now the row alone decides: both tiles probed in the second row are mirrored, and column 1 of
  // the first row is not.
  pattern.mirrorMode = kMirrorAlternateLines;
  const PatternScene lines(pattern);
  EXPECT_EQ(lines.At(45, 10), kRedPixel);
  EXPECT_EQ(lines.At(5, 50), kBluePixel);
  EXPECT_EQ(lines.At(45, 50), kBluePixel);
}

// A pattern turned as a whole shows the same tiles inside a small clip as without one: the clip
// turns into the pattern's frame about the area's centre, not its own.
TEST(ObjectPattern, AWholePatternTurnedUnderASmallClipLosesNoTiles) {
  const LongRect clips[] = {{0, 0, 99, 99}, {300, 200, 399, 299}, {150, 0, 249, 60}};
  for (const int16_t angle : {900, 450, 3300}) {
    CObjectPattern pattern = Pattern(kTileRows);
    pattern.xSpacing = 50;
    pattern.rotationMode = kTurnPattern;
    pattern.angle = angle;
    const PatternScene whole(pattern);
    if (angle == 450) whole.pixels.device->Save("model_object_pattern_turned_whole");
    for (const LongRect& clip : clips) {
      SCOPED_TRACE(testing::Message()
                   << "angle " << angle << " clip " << clip.left << "," << clip.top);
      const PatternScene clipped(pattern, clip);
      // Clip bounds are inclusive, so {0, 0, 99, 99} covers 100 x 100 pixels and the loops use <=.
      // Mismatches are counted so that a bad clip reports one number instead of a failure for each
      // pixel.
      int differ = 0;
      for (int y = clip.top; y <= clip.bottom; ++y)
        for (int x = clip.left; x <= clip.right; ++x) differ += clipped.At(x, y) != whole.At(x, y);
      EXPECT_EQ(differ, 0);
    }
  }
}

TEST(ObjectPattern, RecolouringPaintsTheTileInTheForegroundColour) {
  CObjectPattern pattern = Pattern(kTileOnce);
  pattern.SetStyle(kRecolourFills);
  pattern.SetForeColor(kBlue);
  const PatternScene scene(pattern);
  // This pixel lies in the tile's red half, so blue here can only come from the foreground colour.
  EXPECT_EQ(scene.At(195, 150), kBluePixel);
}

TEST(ObjectPattern, ALineTileIsLaidOutWithItsMissingSideAsLongAsAnEmptyTileSide) {
  CObjectPattern pattern;
  auto group = MakeRef<CGroupObject>();
  group->children().AddTail(
      MakeRef<CPathShape>(MakeRef<CLinePrimitive>(LongPoint{0, 0}, LongPoint{20, 0})));
  pattern.SetObject(group.get());
  pattern.SetStyle(kRecolourOutlines);
  pattern.tileMode = kTileRows;
  // With the background off, the ink bounds measure the lines alone. Top and bottom are expected
  // at the same height, which means that just one row's line falls inside the 300-pixel area.
  pattern.backColorOn = 0;
  const PatternScene scene(pattern);
  // Rows kEmptyTileSide apart, each line across the middle of its row.
  const LongRect ink = scene.pixels.device->InkBounds();
  EXPECT_NEAR(ink.top, kEmptyTileSide / 2, 1);
  EXPECT_NEAR(ink.bottom, kEmptyTileSide / 2, 1);
}

TEST(ObjectPattern, PatternsThatCouldNeverAdvanceDrawTheirBackgroundOnly) {
  // The step from tile to tile is the scaled width plus the spacing. Scale 0 makes it 0, spacing
  // -100 gives 20 - 20 = 0, and -250 gives 20 - 50 = -30. A loop that advances by such a step
  // would never reach the far edge, yet the draw must still succeed.
  for (const auto& [xScale, spacing] :
       {std::pair<uint16_t, int16_t>{0, 0}, {100, -100}, {100, -250}}) {
    CObjectPattern pattern = Pattern(kTileRows);
    pattern.xScale = xScale;
    pattern.xSpacing = spacing;
    const PatternScene scene(pattern);
    EXPECT_TRUE(scene.result);
    EXPECT_EQ(scene.At(5, 10), kPaperPixel) << xScale << " " << spacing;
    EXPECT_EQ(scene.At(200, 150), kPaperPixel) << xScale << " " << spacing;
  }
  CObjectPattern empty;
  empty.backColor = kPaper;
  const PatternScene scene(empty);
  EXPECT_TRUE(scene.result);
  EXPECT_EQ(scene.At(200, 150), kPaperPixel);
}

TEST(ObjectPattern, TooFineAPatternFailsInsteadOfRunningOn) {
  // A hidden tile costs next to nothing to place, so the count reaches the limit quickly.
  auto tile = FilledRect({0, 0, 1, 1}, kRed);
  ASSERT_TRUE(tile->SetVisible(false));
  CObjectPattern pattern;
  pattern.SetObject(tile.get());
  pattern.tileMode = kTileRows;
  pattern.backColorOn = 0;
  pattern.SetStyle(0);
  ScopedRealDefaults defaults;
  // A tile one unit across can ask for up to 2000 x 2000 = 4,000,000 places in this area. SetFill
  // accepts the pattern all the same; the failure appears only when the figure is drawn.
  PixelContext pixels(2000, 2000);
  EXPECT_TRUE(pixels.context.SetFill(false, &pattern));
  EXPECT_FALSE(pixels.context.DrawRectangle({0, 0, 2000, 2000}));
}

Bytes Colour(uint8_t r, uint8_t g, uint8_t b) {
  return Concat({Bytes{0x00, 0x00}, Half(0), Bytes{r, g, b}});
}

// The fourteen words of item 197. The flags do not simply count what is switched on: 0x0002 goes
// with backColorOn and useBoundsStack both off, and 0x0001 with both on.
Bytes Words(uint16_t flags) {
  return Concat({Half(3), Half(flags), Half(0), Half(150), Half(100), Half(10), Half(uint16_t(-20)),
                 Half(50), Half(0), Half(0), Half(450), Half(0), Half(2), Half(3)});
}

TEST(ObjectPattern, TheRecordRoundTripsAndReadsTheStoredFlagsAndColours) {
  CObjectPattern pattern;
  pattern.tileMode = kTileRows;
  pattern.xScale = 150;
  pattern.xSpacing = 10;
  pattern.ySpacing = -20;
  pattern.shift = 50;
  pattern.angle = 450;
  pattern.rotationMode = kTurnPattern;
  pattern.mirrorMode = kMirrorAlternateTiles;
  pattern.mirrorAxes = 3;
  pattern.backColorOn = 0;
  pattern.useBoundsStack = 0;
  pattern.foreColor = kRed;
  pattern.backColor = kBlue;
  // Set to something other than the value a freshly read pattern has, so that the check after
  // reading can show the rule was not carried over.
  pattern.fillRule = kFillRuleWinding;
  const Bytes items = WrittenItems([&](CRiffStream& s) { EXPECT_TRUE(pattern.Write(s)); });
  // No tile was set, so no object stands between the settings and the colours. The foreground
  // comes before the background, and the two share item id 222, so only their order tells them
  // apart.
  EXPECT_EQ(items, Concat({Tag(0x800000C2), Word(0x00170008), Item(197, Words(0x0002)),
                           Tag(0x800000C4), Item(222, Colour(255, 0, 0)),
                           Item(222, Colour(0, 0, 255)), Tag(0x800000C5), Tag(0x800000C3)}));

  // The first 8 bytes are the opening tag and the service id. CreateObjectPattern expects the
  // stream to stand just after them.
  MemoryStreamReader reader(ItemFile(Bytes(items.begin() + 8, items.end())));
  ASSERT_TRUE(reader.EnterFirstChunk());
  const auto read = CreateObjectPattern(reader.stream());
  ASSERT_TRUE(read);
  // The fill rule is not stored.
  EXPECT_EQ(read->fillRule, kFillRuleAlternate);
  pattern.fillRule = kFillRuleAlternate;
  EXPECT_TRUE(read->IsEqual(pattern));
}

TEST(ObjectPattern, AGroupBecomesTheTileAndAnyOtherObjectIsDropped) {
  // Writes the object straight after the settings, with no colour items, and returns the tile that
  // was read. Reading must succeed in both cases: an unsuitable object leaves the tile null but
  // does not fail the record.
  const auto tileOf = [](const RefPtr<CDrawingObject>& object) {
    const Bytes frame = WrittenItems([&](CRiffStream& s) { EXPECT_TRUE(object->Write(s)); });
    MemoryStreamReader reader(ItemFile(Concat({Item(197, Words(0x0001)), frame, Tag(0x800000C3)})));
    EXPECT_TRUE(reader.EnterFirstChunk());
    auto read = CreateObjectPattern(reader.stream());
    EXPECT_TRUE(read);
    auto* pattern = dynamic_cast<CObjectPattern*>(read.get());
    EXPECT_TRUE(pattern->backColorOn && pattern->useBoundsStack);
    return pattern->tile();
  };
  const RefPtr<CDrawingObject> tile = tileOf(TwoColourTile());
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->kind(), ObjectKind::Group);
  EXPECT_FALSE(tileOf(FilledRect({0, 0, 5, 5}, kRed)));
}

TEST(ObjectPattern, EveryCutOfTheRecordFails) {
  CObjectPattern pattern = Pattern(kTileRows);
  const Bytes items = WrittenItems([&](CRiffStream& s) { EXPECT_TRUE(pattern.Write(s)); });
  const Bytes data(items.begin() + 8, items.end());
  // Steps of 3 drift against the 4-byte tags, so the cuts fall inside items as well as between
  // them. The last cut is at most three bytes short and so lands inside the closing tag.
  for (size_t size = 0; size < data.size(); size += 3) {
    MemoryStreamReader reader(ItemFile(Bytes(data.begin(), data.begin() + size)));
    ASSERT_TRUE(reader.EnterFirstChunk());
    EXPECT_FALSE(CreateObjectPattern(reader.stream())) << size;
  }
}

TEST(ObjectPattern, TilesCompareByTheirChildren) {
  const RefPtr<CDrawingObject> tile = TwoColourTile();
  CObjectPattern a;
  CObjectPattern b;
  EXPECT_TRUE(a.IsEqual(b));
  a.SetObject(tile.get());
  b.SetObject(tile.get());
  // Each clone shares the children of the one tile.
  EXPECT_TRUE(a.IsEqual(b));
  // Starts from the tile's own two children and adds a third, so the two patterns differ only in
  // that extra child.
  auto bigger = MakeRef<CGroupObject>(dynamic_cast<CGroupObject&>(*tile).children());
  bigger->children().AddTail(FilledRect({0, 0, 5, 5}, kRed));
  b.SetObject(bigger.get());
  EXPECT_FALSE(a.IsEqual(b));
  const auto copy = a.Clone();
  EXPECT_TRUE(copy->IsEqual(a));
}

TEST(ObjectPattern, AStoredPatternFillsItsShapeOnceTheClassIsRegistered) {
  CObjectPattern pattern = Pattern(kTileOnce);
  const Bytes items = WrittenItems([&](CRiffStream& s) { EXPECT_TRUE(pattern.Write(s)); });
  const AttributeRecord stored{.service = SVC_OBJECT_PATTERN,
                               .data = Bytes(items.begin() + 8, items.end())};
  // The shape is given just a service id and bytes, so the creator function has to be registered
  // before the shape draws.
  const ScopedRegistry registry;
  RegisterService(SVC_OBJECT_PATTERN, &CreateObjectPattern);
  ScopedRealDefaults defaults;
  PixelContext pixels(400, 300);
  CPathShape shape(MakeRef<CRectPrimitive>(LongRect{0, 0, 400, 300}, 0));
  shape.SetFill(&stored, 0);
  EXPECT_TRUE(shape.Draw(pixels.context, 0, 0));
  EXPECT_EQ(pixels.device->picture.At(195, 150), kRedPixel);
  EXPECT_EQ(pixels.device->picture.At(20, 20), kPaperPixel);
}

}  // namespace
}  // namespace crv
