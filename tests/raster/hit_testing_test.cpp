/*
 * Checks which points hit a shape and which rectangles or polygons fill it, mostly on one square
 * ring. Both paths first flatten elements into outlines, then test the point or hand pieces to a
 * callback. Hit testing can rewrite the element it is given, so tests build fresh shapes for it.
 * An element that cannot be flattened gives no hit and makes a fill fail.
 */
#include "raster/hit_testing.h"

#include <gtest/gtest.h>

#include <vector>

#include "raster/shape_filling.h"

namespace crv {
namespace {

// Both squares run the same way round, so a point in the hole has winding number 2: outside under
// the alternate rule, inside under the winding rule.
CElementList Ring() {
  // A square with a square hole, as two closed polygons.
  CElementList list;
  EXPECT_TRUE(AppendElement(
      InitPointElement(GraphicElementKind::Polyline,
                       std::vector<LongPoint>{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true, 0, 0),
      list));
  EXPECT_TRUE(AppendElement(
      InitPointElement(GraphicElementKind::Polyline,
                       std::vector<LongPoint>{{30, 30}, {70, 30}, {70, 70}, {30, 70}}, true, 0, 0),
      list));
  return list;
}

TEST(HitTest, BoxesTouchAtTheirEdges) {
  EXPECT_FALSE(RectMissesBox({0, 0, 10, 10}, {10, 10, 20, 20}));
  EXPECT_TRUE(RectMissesBox({0, 0, 10, 10}, {11, 0, 20, 10}));
  // The two ends of a run may come in either order: 15 to 5 crosses the box, while 15 to 11 stops
  // one short of its edge at 10.
  EXPECT_FALSE(RunMissesBox({0, 0, 10, 10}, 15, 5, 3, RunAxis::Horizontal));
  EXPECT_FALSE(RunMissesBox({0, 0, 10, 10}, 15, 5, 3, RunAxis::Vertical));
  EXPECT_TRUE(RunMissesBox({0, 0, 10, 10}, 15, 11, 3, RunAxis::Horizontal));
}

TEST(HitTest, ModesLookAtBoundsInteriorOrOutline) {
  // Tolerance is inclusive: 105 lies 5 beyond the edge at 100, so 5 hits and 4 does not. The point
  // at 85 is 15 from both the outer edge and the hole's edge at 70. An unknown mode misses even
  // with a tolerance of 100.
  const struct {
    LongPoint point;
    HitTestMode mode;
    uint16_t rule;
    int32_t tolerance;
    bool hit;
  } cases[] = {
      {{105, 50}, HitTestMode::Bounds, 1, 5, true},
      {{105, 50}, HitTestMode::Bounds, 1, 4, false},
      {{50, 50}, HitTestMode::Bounds, 1, 0, true},
      {{50, 50}, HitTestMode::Interior, kAlternateFillRule, 2, false},  // in the hole
      {{50, 50}, HitTestMode::Interior, kWindingFillRule, 2, true},     // both drawn one way
      {{15, 50}, HitTestMode::Interior, kAlternateFillRule, 0, true},
      {{15, 50}, HitTestMode::Outline, kAlternateFillRule, 3, false},
      {{2, 50}, HitTestMode::Outline, kAlternateFillRule, 2, true},  // the closing edge
      {{85, 50}, HitTestMode::Outline, kAlternateFillRule, 15, true},
      {{50, 30}, HitTestMode::Outline, kAlternateFillRule, 0, true},
      {{50, 50}, HitTestMode(7), kAlternateFillRule, 100, false},
  };
  for (const auto& [point, mode, rule, tolerance, hit] : cases) {
    // The list is rebuilt for each case because testing may flatten its elements in place, as the
    // ellipse below shows.
    CElementList list = Ring();
    EXPECT_EQ(HitTestElementList(point, mode, rule, tolerance, list), hit)
        << point.x << "," << point.y << " mode " << int(mode) << " tolerance " << tolerance;
  }
  CGraphicElement ellipse = InitRectElement(GraphicElementKind::Ellipse, {0, 0, 100, 100});
  EXPECT_TRUE(HitTestElement({50, 50}, HitTestMode::Interior, 1, 0, ellipse));
  EXPECT_EQ(ellipse.kind, GraphicElementKind::Polyline);
  CGraphicElement again = InitRectElement(GraphicElementKind::Ellipse, {0, 0, 100, 100});
  // This corner is inside the bounding box but about 64 from the centre, beyond the radius of 50.
  EXPECT_FALSE(HitTestElement({5, 5}, HitTestMode::Interior, 1, 1, again));
  CGraphicElement outline = InitRectElement(GraphicElementKind::Rect, {0, 0, 100, 100});
  EXPECT_TRUE(HitTestElement({100, 40}, HitTestMode::Outline, 1, 0, outline));
}

TEST(HitTest, AnElementThatCannotBeFlattenedIsNoHit) {
  CElementList list;
  CGraphicElement odd = InitRectElement(GraphicElementKind::Rect, {0, 0, 100, 100});
  // No element has this kind. As a plain Rect it would be hit at its centre, so the miss comes
  // from the failed flattening.
  odd.kind = GraphicElementKind(9);
  ASSERT_TRUE(AppendElement(odd, list));
  EXPECT_FALSE(HitTestElementList({50, 50}, HitTestMode::Interior, 1, 0, list));
  EXPECT_FALSE(FillElementListSpans([](const LongRect&) { return true; }, {}, list));
}

TEST(ElementFills, ListsAndElementsFillTheirFlattenedOutlines) {
  std::vector<LongRect> rects;
  // Half-open fills leave out the right and bottom edges, so 100 ends at 99 and the hole from 30
  // to 70 leaves pixels up to 29 and from 70 on. Equal rows arrive joined as one rectangle.
  ASSERT_TRUE(FillElementListSpans(
      [&](const LongRect& r) {
        rects.push_back(r);
        return true;
      },
      {.winding = false, .halfOpen = true}, Ring()));
  // Above the hole, beside it left and right, below it.
  EXPECT_EQ(rects, (std::vector<LongRect>{
                       {0, 0, 99, 29}, {0, 30, 29, 69}, {70, 30, 99, 69}, {0, 70, 99, 99}}));
  int polygons = 0;
  ASSERT_TRUE(FillElementListPainter(
      [&](std::span<const LongPoint> points) {
        ++polygons;
        // Returning false reports a failure, so a polygon of fewer than four points would fail the
        // assertion around the fill.
        return points.size() >= 4;
      },
      {}, Ring()));
  EXPECT_GE(polygons, 1);
  const CGraphicElement square = InitRectElement(GraphicElementKind::Rect, {0, 0, 9, 9});
  std::vector<LongRect> one;
  // The default options include the far edges, so 0 to 9 fills ten pixels each way; half-open
  // would end at 8.
  ASSERT_TRUE(FillElementSpans(
      [&](const LongRect& r) {
        one.push_back(r);
        return true;
      },
      {}, square));
  EXPECT_EQ(one, (std::vector<LongRect>{{0, 0, 9, 9}}));
  EXPECT_TRUE(FillElementAsPolygons([](std::span<const LongPoint>) { return true; }, {}, square));
}

}  // namespace
}  // namespace crv
