/*
 * Checks the points, types, counts and closure of primitives, then what they draw. Hand-made
 * frames go through a whole memory transfer in ReadPrimitive, while the other tests construct
 * their primitives in code. Drawing is judged in two ways: a fake device records the elements and
 * paths it is handed, and real pixels are compared with the geometry of a circle. BezierCircle
 * feeds both ways, and the helpers that draw and judge circles must agree on the centres (100,
 * 100) and (300, 100) and the radius 90. Each drawing test sets up its defaults or text engine
 * before its context.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "base/global_block.h"
#include "crvrendr/system.h"
#include "model/memory_transfer.h"
#include "model/objects/path_shape.h"
#include "model/primitives/compound_primitive.h"
#include "model/primitives/ellipse_primitive.h"
#include "model/primitives/poly_primitive.h"
#include "model/primitives/regular_polygon_primitive.h"
#include "render/attributes/plain_fills.h"
#include "support/model/drawing_builder.h"
#include "support/platform/canvas.h"
#include "support/render/fake_attributes.h"
#include "support/render/pixel_device.h"
#include "support/render/text_engine.h"

namespace crv {
namespace {

// The frame is wrapped in a shape, as the transfer holds objects and not bare primitives. The
// returned reference keeps the primitive alive after the list and its shape are gone. If nothing
// was read the result is null, which the caller has to test.
RefPtr<CPathPrimitive> ReadPrimitive(const Bytes& frame) {
  const Bytes image = Kq8File(0, {Chunk("drwl", Blocks(1, ObjectList({Shape(frame)})))});
  const HGLOBAL block = CopyToGlobalBlock(image);
  CObjectList list;
  EXPECT_TRUE(ReadObjectsFromMemory(block, list));
  GlobalFree(block);
  if (list.empty()) return nullptr;
  return dynamic_cast<CPathShape&>(*list[0]).primitive();
}

TEST(Primitives, PointTypesAreMadeAsManyAsThePoints) {
  const std::vector<std::pair<int32_t, int32_t>> five{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
  // All rows have five points. Two types are filled up with three zeros, seven are cut to the
  // first five, and none at all gives five zeros.
  const struct {
    Bytes types;
    std::vector<uint8_t> read;
  } rows[] = {{{0x01, 0x10}, {0x01, 0x10, 0, 0, 0}},
              {{1, 2, 3, 1, 2, 3, 1}, {1, 2, 3, 1, 2}},
              {{}, {0, 0, 0, 0, 0}}};
  for (const auto& [types, read] : rows) {
    const auto poly = DynamicRefCast<CPolyPrimitive>(ReadPrimitive(PolyPrimitive(five, types)));
    ASSERT_TRUE(poly);
    EXPECT_TRUE(std::ranges::equal(poly->types(), read));
  }
}

TEST(Primitives, ABezierRunLackingItsLastPointsIsAPolyline) {
  const LongPoint points[] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 10}, {50, 10}};
  CPolyPrimitive poly(kPatternBezier, points, false);
  // 1, 16, 16, 1, 16, 16 with the point after the last whole triple 0: the second triple is cut.
  EXPECT_TRUE(std::ranges::equal(poly.types(), std::vector<uint8_t>{1, 16, 16, 0, 16, 16}));
  // A Bézier run needs three points for each segment after its start. Six points hold one segment,
  // 0 to 3; points 4 and 5 lack a third, so they are joined by lines up to point 5.
  const auto runs = poly.Runs(true);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].kind, RunKind::Bezier);
  EXPECT_EQ(runs[1].kind, RunKind::Polyline);
  EXPECT_EQ(runs[1].last, 5u);
  CElementList elements;
  EXPECT_TRUE(poly.AppendElements(elements, true, 0));
}

TEST(Primitives, ConstructedPolysCloseAsTheirPointsSay) {
  const LongPoint ring[] = {{0, 0}, {10, 0}, {10, 10}, {0, 0}};
  const LongPoint open[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const CPolyPrimitive closedByPoints(0, ring, false);
  const CPolyPrimitive closedByFlag(1, open, true);
  // The first and last points are equal, which closes the poly although the flag is false. The
  // repeated point is left out of GetPointCount, so four points count as 3.
  EXPECT_TRUE(closedByPoints.IsClosed());
  EXPECT_EQ(closedByPoints.GetPointCount(), 3);
  // Here the ends differ and the flag asks for closure, so a fifth point is added. Its type 0x81
  // is the pattern's 1 together with 0x80.
  ASSERT_EQ(closedByFlag.pointCount(), 5u);
  EXPECT_EQ(closedByFlag.GetPointType(4), 0x81);
  const LongPoint spline[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
  EXPECT_TRUE(std::ranges::equal(CPolyPrimitive(kPatternSpline, spline, false).types(),
                                 std::vector<uint8_t>{0, 32, 32, 32, 0}));
}

TEST(Primitives, ShapesOfTheOtherClassesAnswerTheirCountsAndPoints) {
  const CEllipsePrimitive ellipse(LongRect{10, 20, 31, 60});
  // The start lies at the middle of the top edge: (10 + 31) / 2 is 20.5 and comes out as 20. A
  // full ellipse ends where it starts, so it has one point to give.
  EXPECT_EQ(ellipse.start(), (LongPoint{20, 20}));
  EXPECT_EQ(ellipse.end(), ellipse.start());
  LongPoint out[2];
  EXPECT_EQ(ellipse.GetPoints(out), 1);
  const CRegularPolygonPrimitive star({0, 0}, {0, -100}, 50, 5, 0);
  EXPECT_EQ(star.InnerRadius(), 50);
  EXPECT_EQ(star.GetNodeCount(), 10);
  EXPECT_EQ(star.GetPoints(out), 2);
  // The second point lies on the same ray from the centre as the first, at the inner radius of 50.
  EXPECT_EQ(out[1], (LongPoint{0, -50}));
  EXPECT_TRUE(CCompoundPrimitive(1).IsClosed());
  EXPECT_FALSE(CCompoundPrimitive(0).IsClosed());
}

TEST(Primitives, APolyOfSeveralRunsDrawsAsOnePathWithinItsBounds) {
  // A line, a Bézier triple, a curve through three points, back to the start.
  const LongPoint points[] = {{20, 20},   {100, 20}, {140, 20}, {180, 60}, {180, 100},
                              {140, 150}, {80, 170}, {40, 120}, {20, 20}};
  // Pattern 0 would give a single plain run, so the loop below sets each point's type to break the
  // poly into several.
  CPolyPrimitive poly(0, points, false);
  const uint8_t types[] = {0, 0, 0x10, 0x10, 1, 3, 3, 3, 0x80};
  for (size_t i = 0; i < std::size(types); ++i) poly.SetPointType(i, types[i]);
  ASSERT_GT(poly.Runs(true).size(), 2u);
  const ScopedRealDefaults defaults;
  PixelContext pixels(200, 200);
  const CSolidFill black(RgbRecord(0, 0, 0));
  pixels.context.SetFill(false, &black);
  EXPECT_TRUE(poly.AddToPath(pixels.context, 0));
  pixels.device->Save("poly-runs.png");
  // An empty drawing could pass the bounds checks, so some ink is asked for first. The points span
  // 20 to 180 across, and the bounds leave 10 pixels on either side for the curves.
  EXPECT_GT(pixels.device->InkCount(), 100);
  const LongRect ink = pixels.device->InkBounds();
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 190);
  EXPECT_EQ(pixels.device->strays, 0);
}

// `segments` cubic Béziers along `turns` of the circle of radius `r` about (c, 100), each with the
// handles 4/3 tan(a/4) r long that make it follow its arc; a whole turn ends on its first point.
std::vector<LongPoint> BezierCircle(size_t segments, double r, double c = 100, double turns = 1) {
  // The result has 3 * segments + 1 points. `at` gives the place at angle a, moved `along` on the
  // tangent there; each segment leaves its start forwards and reaches its end from behind, hence
  // the minus. With 4 segments and r = 90 the handle is 49.7, and the first four points are (190,
  // 100), (190, 150), (150, 190) and (100, 190).
  const double step = 2 * std::numbers::pi * turns / double(segments);
  const double handle = 4.0 / 3.0 * std::tan(step / 4) * r;
  const auto at = [&](double a, double along) {
    return LongPoint{int32_t(std::lround(c + r * std::cos(a) - along * std::sin(a))),
                     int32_t(std::lround(100 + r * std::sin(a) + along * std::cos(a)))};
  };
  std::vector<LongPoint> points{at(0, 0)};
  for (size_t i = 0; i < segments; ++i) {
    const double a = step * double(i), b = step * double(i + 1);
    points.insert(points.end(), {at(a, handle), at(b, -handle), at(b, 0)});
  }
  // The poly counts as closed when its ends are equal, so the last point is copied from the first
  // and does not depend on the rounding of a full turn.
  if (turns == 1) points.back() = points.front();
  return points;
}

TEST(Primitives, ALongBezierRunDrawsInCallsOfAtMost28SegmentsInsideOnePath) {
  // 28 segments take 28 * 3 + 1 = 85 points. 100 segments are three such calls and 16 more, 16 * 3
  // + 1 = 49; 29 leave one segment of 4 points; 60 are two full calls and 4 segments, 13 points.
  const struct {
    size_t segments;
    double turns;
    std::vector<size_t> calls;  // the points of each DrawBezier call
  } rows[] = {{100, 1, {85, 85, 85, 49}}, {29, 1, {85, 4}}, {60, 0.75, {85, 85, 13}}};
  for (const auto& [segments, turns, calls] : rows) {
    const std::vector<LongPoint> points = BezierCircle(segments, 90, 100, turns);
    const CPolyPrimitive poly(kPatternBezier, points, false);
    const bool closed = turns == 1;
    ASSERT_EQ(poly.IsClosed(), closed);
    const ScopedFakeDefaults defaults;
    FakeContext fake;
    fake.device->selects = kDeviceDrawsFill | kDeviceDrawsLine;
    ASSERT_TRUE(poly.AddToPath(fake.context, 0)) << segments;
    // Nothing may reach the device directly: separate draws would fill each piece on its own, so
    // all pieces have to meet in one figure of one path.
    EXPECT_TRUE(fake.device->drawn.empty()) << segments;
    ASSERT_EQ(fake.device->paths.size(), 1u) << segments;
    const CPathList& path = fake.device->paths[0];
    // The interior is painted for the whole turns alone; three quarters of a circle stay open.
    EXPECT_EQ(bool(path.modeWord & kPathPaintInterior), closed) << segments;
    ASSERT_EQ(path.figureCount(), 1u) << segments;
    const std::vector<PathEntry>& entries = path.figures[0].entries;
    ASSERT_EQ(entries.size(), calls.size()) << segments;
    // Each call takes up where the last one ended, open, and together they hold every point.
    size_t at = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
      const CGraphicElement& e = entries[i].element;
      EXPECT_EQ(e.kind, GraphicElementKind::Bezier);
      EXPECT_FALSE(e.closed) << segments << " " << i;
      ASSERT_EQ(e.points.size(), calls[i]) << segments << " " << i;
      EXPECT_TRUE(std::ranges::equal(e.points.points(), std::span(points).subspan(at, calls[i])))
          << segments << " " << i;
      // The next call begins with the point this one ended on, so the position moves on by one
      // less than the count. For 100 segments that is 3 * 84 + 48 = 300, the index of the last of
      // 301 points.
      at += calls[i] - 1;
    }
    EXPECT_EQ(at, points.size() - 1) << segments;
  }
  // A run of 28 segments is the whole figure, drawn directly.
  const ScopedFakeDefaults defaults;
  FakeContext fake;
  fake.device->selects = kDeviceDrawsFill | kDeviceDrawsLine;
  ASSERT_TRUE(
      CPolyPrimitive(kPatternBezier, BezierCircle(28, 90), false).AddToPath(fake.context, 0));
  EXPECT_TRUE(fake.device->paths.empty());
  ASSERT_EQ(fake.device->drawn.size(), 1u);
  ASSERT_EQ(fake.device->drawn[0].size(), 1u);
  // Drawn in one call, the element carries the closure itself, unlike the pieces above, which are
  // all open.
  EXPECT_TRUE(fake.device->drawn[0].elements[0].closed);
  EXPECT_EQ(fake.device->drawn[0].elements[0].points.size(), 85u);
}

// Where a circle of radius `r` about (c, 100) drawn filled or outlined is wrong: inside it less two
// pixels (a flattening's chords and the pixel grid) everything is ink when filled and nothing when
// outlined (no chord), beyond it plus two pixels (and within 100 pixels of c) nothing ever is, and
// an outline passes beside every point of it.
struct CircleFaults {
  int64_t wrongInside = 0, wrongOutside = 0, ringMissing = 0;
};
// `inked` is asked about pixels from c - 100 to c + 99 across and 0 to 199 down, so the drawing
// must cover that square. The band within two pixels of the edge is not judged by the first loop.
template <class Inked>
CircleFaults JudgeCircle(const Inked& inked, double c, double r, bool filled) {
  constexpr double slack = 2;
  CircleFaults faults;
  for (int y = 0; y < 200; ++y) {
    for (int x = int(c) - 100; x < int(c) + 100; ++x) {
      const double d = std::hypot(x - c, y - 100);
      const bool ink = inked(x, y);
      // One comparison serves both cases: a filled circle is at fault where ink is missing, an
      // outlined one where there is any.
      if (d < r - slack && ink != filled) ++faults.wrongInside;
      if (d > r + slack && ink) ++faults.wrongOutside;
    }
  }
  for (int degree = 0; !filled && degree < 360; ++degree) {
    const double a = degree * std::numbers::pi / 180;
    const int x = int(std::lround(c + r * std::cos(a))),
              y = int(std::lround(100 + r * std::sin(a)));
    bool found = false;
    // The outline may fall one pixel off the rounded point, so ink in any of the nine pixels
    // around it will do. Filled circles skip this loop and keep ringMissing at 0.
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) found = found || inked(x + dx, y + dy);
    faults.ringMissing += !found;
  }
  return faults;
}

// A filled circle of Bézier segments about (100, 100), then the same outlined about (300, 100),
// one after the other on one context; the fill is taken away again after the first.
void DrawCircles(CRenderContext& context, size_t segments) {
  // The caller must bring a context that draws no line, or the filled circle would get an edge.
  // The black fill is a local set by address, and noFill takes its place before the local goes. A
  // failed ASSERT leaves this function but not the test that called it.
  const CSolidFill black(RgbRecord(0, 0, 0));
  ASSERT_TRUE(context.SetFill(false, &black));
  ASSERT_TRUE(
      CPolyPrimitive(kPatternBezier, BezierCircle(segments, 90), false).AddToPath(context, 0));
  ASSERT_TRUE(context.SetFill(false, Defaults().noFill));
  ASSERT_TRUE(context.SetLineStyle(false, Defaults().blackPen));
  ASSERT_TRUE(
      CPolyPrimitive(kPatternBezier, BezierCircle(segments, 90, 300), false).AddToPath(context, 0));
}

// The centres 100 and 300 and the radius 90 repeat those in DrawCircles and have to change with
// them.
void ExpectWholeCircles(const std::function<bool(int, int)>& inked, const std::string& where) {
  for (const bool filled : {true, false}) {
    const CircleFaults faults = JudgeCircle(inked, filled ? 100 : 300, 90, filled);
    const std::string what = where + (filled ? " filled" : " outlined");
    EXPECT_EQ(faults.wrongInside, 0) << what;
    EXPECT_EQ(faults.wrongOutside, 0) << what;
    EXPECT_EQ(faults.ringMissing, 0) << what;
  }
}

TEST(Primitives, AClosedRunOfManyBezierSegmentsFillsAndOutlinesItsWholeCircle) {
  // 28 is the most segments drawn in one call and 29 the first count that is split, so both sides
  // of the limit are drawn.
  for (const size_t segments : {8, 28, 29, 60, 100}) {
    {
      // Every area and line through the engine's own software paths.
      const ScopedRealDefaults defaults;
      PixelContext pixels(400, 200);
      DrawCircles(pixels.context, segments);
      if (segments == 60) pixels.device->Save("bezier-circles-60");
      ExpectWholeCircles([&](int x, int y) { return pixels.device->Inked(x, y); },
                         std::to_string(segments) + " in software");
    }
    // The GDI device draws the solid pen itself.
    const ScopedTextEngine engine(true);
    Canvas canvas(400, 200);
    CRenderContext context(canvas.dc());
    context.SetDeviceMatrix(kIdentityMatrix);
    context.SetViewMatrix(kIdentityMatrix);
    context.SetDeviceClipRect({0, 0, 399, 199});
    // The first circle is to be filled without an edge; DrawCircles sets the pen itself for the
    // second.
    ASSERT_TRUE(context.SetLineStyle(false, Defaults().noLine));
    DrawCircles(context, segments);
    if (segments == 60) canvas.Save("bezier-circles-60-gdi");
    // Any colour but white counts as ink.
    ExpectWholeCircles([&](int x, int y) { return canvas.At(x, y) != 0xFFFFFF; },
                       std::to_string(segments) + " on GDI");
  }
}

TEST(Primitives, PercentOfRoundsHalfAwayFromZero) {
  // 1 percent of 150 is 1.5 and goes to 2, of -150 to -2, while 1.49 stays 1. In the last row the
  // product with 100 does not fit in 32 bits, so it must be formed in something wider.
  const struct {
    int32_t value, percent, result;
  } rows[] = {{150, 1, 2}, {149, 1, 1}, {-150, 1, -2}, {0, 50, 0}, {2147483647, 100, 2147483647}};
  for (const auto& [value, percent, result] : rows)
    EXPECT_EQ(PercentOf(value, percent), result) << value << " " << percent;
}

}  // namespace
}  // namespace crv
