#include "render/clip/edge_data.h"

#include <gtest/gtest.h>

namespace crv {
namespace {

using Points = std::vector<LongPoint>;
using Spans = std::vector<std::span<const LongPoint>>;

std::vector<bool> Marks(const Points& outline, ScanAxis axis) {
  const Spans subs{outline};
  const std::optional<EdgeData> edges = BuildPolygonEdges(false, {}, subs, 0, false);
  EXPECT_TRUE(edges);
  return edges ? edges->PassThrough(axis) : std::vector<bool>{};
}

TEST(EdgeData, VerticesAreMarkedWhereTheOutlinePassesThrough) {
  const struct {
    Points outline;
    std::vector<bool> rows;
  } cases[] = {
      // A triangle: the top and bottom are extremes, the middle vertex is passed through.
      {{{0, 0}, {10, 5}, {0, 10}}, {false, true, false}},
      // A square: of each level run all but the last are marked; the last turns back.
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {true, false, true, false}},
      // A step: the level run at y = 5 is passed through, so its last vertex is marked too.
      {{{0, 0}, {5, 0}, {5, 5}, {10, 5}, {10, 10}, {0, 10}},
       {true, false, true, true, true, false}},
      // A level run that wraps from the end to the start counts as one run, whose last vertex
      // is the first point.
      {{{5, 0}, {10, 10}, {0, 10}, {0, 0}}, {false, true, false, true}},
      // One point.
      {{{3, 3}}, {true}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Marks(c.outline, ScanAxis::Rows), c.rows) << c.outline.size();
  // Along columns the triangle's right vertex is an extreme, and its left edge a level run.
  EXPECT_EQ(Marks({{0, 0}, {10, 5}, {0, 10}}, ScanAxis::Columns),
            (std::vector<bool>{false, false, true}));
}

TEST(EdgeData, RequestsArePreparedAlongOneAxis) {
  const Points a{{0, 0}, {30, 20}, {10, 40}}, b{{100, 5}, {90, 1}, {95, 50}};
  const Spans subs{a, b};
  const LongRect tall{0, 0, 10, 100};
  const auto region = BuildPolygonEdges(false, tall, subs, 7, true);
  ASSERT_TRUE(region);
  EXPECT_EQ(region->value, 7);
  EXPECT_EQ(region->subPolygonStarts, (std::vector<uint32_t>{0, 3, 6}));
  EXPECT_EQ(region->byY, (std::vector<uint32_t>{0, 4, 3, 1, 2, 5}));
  EXPECT_EQ(region->byX, (std::vector<uint32_t>{0, 2, 1, 4, 5, 3}));
  EXPECT_EQ(region->SubPolygon(1).size(), 3u);
  // A tall request with vertical scans allowed goes by columns, otherwise by rows.
  const auto columns = BuildPolygonEdges(true, tall, subs, 0, true);
  ASSERT_TRUE(columns);
  EXPECT_TRUE(columns->byY.empty());
  EXPECT_EQ(columns->byX.size(), 6u);
  const auto rows = BuildPolygonEdges(true, tall, subs, 0, false);
  ASSERT_TRUE(rows);
  EXPECT_TRUE(rows->byX.empty());
  EXPECT_EQ(rows->passY.size(), 6u);
  // A polyline has both orders and no marks.
  const auto line = BuildPolylineEdges(a, 0);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->byX.size(), 3u);
  EXPECT_EQ(line->byY.size(), 3u);
  EXPECT_TRUE(line->passY.empty());
}

TEST(EdgeData, OutlinesOfAnySizeAreLaidOut) {
  // Far past the 5340 points that one 64 KB block once held.
  for (const int n : {5340, 5350, 70000}) {
    Points points(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) points[size_t(i)] = {i, i % 7};
    const Spans subs{points};
    const auto region = BuildPolygonEdges(false, {}, subs, 0, false);
    ASSERT_TRUE(region) << n;
    ASSERT_EQ(region->byX.size(), size_t(n));
    EXPECT_EQ(region->byX.back(), uint32_t(n - 1)) << n;
    EXPECT_EQ(region->rowEdges.edges.size(), size_t(n));
  }
  EXPECT_FALSE(BuildPolygonEdges(false, {}, Spans{}, 0, false));
}

TEST(EdgeData, HatchLinesAreCentredAndSpaced) {
  const HatchSteps steps{.horizontal = 8, .vertical = 10, .diagonal = 20};
  const auto horizontal = BuildHatchEdges({0, 0, 50, 100}, HatchType::Horizontal, steps, 0);
  ASSERT_TRUE(horizontal);
  ASSERT_EQ(horizontal->points.size(), 24u);
  EXPECT_EQ(horizontal->points[0], (LongPoint{0, 6}));
  EXPECT_EQ(horizontal->points[1], (LongPoint{50, 6}));
  EXPECT_EQ(horizontal->points[22], (LongPoint{0, 94}));
  // Vertical lines from top to bottom; a grid has both.
  const auto vertical = BuildHatchEdges({0, 0, 50, 100}, HatchType::Vertical, steps, 0);
  ASSERT_TRUE(vertical);
  EXPECT_EQ(vertical->points[0], (LongPoint{10, 0}));
  EXPECT_EQ(vertical->points[1], (LongPoint{10, 100}));
  EXPECT_EQ(BuildHatchEdges({0, 0, 50, 100}, HatchType::Grid, steps, 0)->points.size(), 24u + 8u);
  // Diagonals cross the whole height and start a height to the left.
  const auto rising = BuildHatchEdges({0, 0, 100, 100}, HatchType::Rising, steps, 0);
  ASSERT_TRUE(rising);
  EXPECT_EQ(rising->points[0], (LongPoint{-80, 100}));
  EXPECT_EQ(rising->points[1], (LongPoint{20, 0}));
  const auto falling = BuildHatchEdges({0, 0, 100, 100}, HatchType::Falling, steps, 0);
  EXPECT_EQ(falling->points[1], (LongPoint{20, 100}));
  EXPECT_EQ(BuildHatchEdges({0, 0, 100, 100}, HatchType::DiagonalGrid, steps, 0)->points.size(),
            2 * rising->points.size());
  // No hatch, an unknown one, or more lines than a block holds.
  EXPECT_FALSE(BuildHatchEdges({0, 0, 9, 9}, HatchType::None, steps, 0));
  EXPECT_FALSE(BuildHatchEdges({0, 0, 9, 9}, HatchType(7), steps, 0));
  EXPECT_FALSE(BuildHatchEdges({INT32_MIN, 0, INT32_MAX, 9}, HatchType::Vertical, {}, 0));
}

TEST(EdgeData, HatchStepsComeFromTheDevice) {
  // 2 mm on a 96 dpi screen of 1024 x 768 pixels, 270 x 203 mm.
  const HatchSteps steps = HatchStepsFor({1024, 768, 270, 203});
  EXPECT_EQ(steps.horizontal, 8);
  EXPECT_EQ(steps.vertical, 8);
  EXPECT_EQ(steps.diagonal, 10);
  // No physical size: every pixel.
  const HatchSteps none = HatchStepsFor({1024, 768, 0, 0});
  EXPECT_EQ(none.horizontal, 1);
  EXPECT_EQ(none.diagonal, 1);
}

}  // namespace
}  // namespace crv
