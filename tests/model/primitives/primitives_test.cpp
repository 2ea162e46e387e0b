#include <gtest/gtest.h>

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
#include "support/render/pixel_device.h"

namespace crv {
namespace {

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
  EXPECT_TRUE(closedByPoints.IsClosed());
  EXPECT_EQ(closedByPoints.GetPointCount(), 3);
  ASSERT_EQ(closedByFlag.pointCount(), 5u);
  EXPECT_EQ(closedByFlag.GetPointType(4), 0x81);
  const LongPoint spline[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
  EXPECT_TRUE(std::ranges::equal(CPolyPrimitive(kPatternSpline, spline, false).types(),
                                 std::vector<uint8_t>{0, 32, 32, 32, 0}));
}

TEST(Primitives, ShapesOfTheOtherClassesAnswerTheirCountsAndPoints) {
  const CEllipsePrimitive ellipse(LongRect{10, 20, 31, 60});
  EXPECT_EQ(ellipse.start(), (LongPoint{20, 20}));
  EXPECT_EQ(ellipse.end(), ellipse.start());
  LongPoint out[2];
  EXPECT_EQ(ellipse.GetPoints(out), 1);
  const CRegularPolygonPrimitive star({0, 0}, {0, -100}, 50, 5, 0);
  EXPECT_EQ(star.InnerRadius(), 50);
  EXPECT_EQ(star.GetNodeCount(), 10);
  EXPECT_EQ(star.GetPoints(out), 2);
  EXPECT_EQ(out[1], (LongPoint{0, -50}));
  EXPECT_TRUE(CCompoundPrimitive(1).IsClosed());
  EXPECT_FALSE(CCompoundPrimitive(0).IsClosed());
}

TEST(Primitives, APolyOfSeveralRunsDrawsAsOnePathWithinItsBounds) {
  // A line, a Bézier triple, a curve through three points, back to the start.
  const LongPoint points[] = {{20, 20},   {100, 20}, {140, 20}, {180, 60}, {180, 100},
                              {140, 150}, {80, 170}, {40, 120}, {20, 20}};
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
  EXPECT_GT(pixels.device->InkCount(), 100);
  const LongRect ink = pixels.device->InkBounds();
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 190);
  EXPECT_EQ(pixels.device->strays, 0);
}

TEST(Primitives, PercentOfRoundsHalfAwayFromZero) {
  const struct {
    int32_t value, percent, result;
  } rows[] = {{150, 1, 2}, {149, 1, 1}, {-150, 1, -2}, {0, 50, 0}, {2147483647, 100, 2147483647}};
  for (const auto& [value, percent, result] : rows)
    EXPECT_EQ(PercentOf(value, percent), result) << value << " " << percent;
}

}  // namespace
}  // namespace crv
