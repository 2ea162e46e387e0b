/*
 * Checks how ellipses, arcs, polygons, Beziers and curves through points become point lists, and
 * how point lists are fitted with cubics. Simple shapes are compared point by point, and rounded
 * ones by their distance from the ideal curve. Y grows downward, so a counter-clockwise turn from
 * the right goes through negative y. Angles are in tenths of a degree.
 */
#include "geometry/curves/flatten.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/curves/ellipse16.h"
#include "geometry/curves/ellipse_walk.h"
#include "geometry/curves/fit.h"
#include "geometry/curves/regular_polygon.h"
#include "support/geometry/reference_curves.h"

namespace crv {
namespace {

using Points = std::vector<LongPoint>;

Points PointsOf(const PointArray& a) { return {a.begin(), a.end()}; }

// Gathers the points passed to the callback, which returns true each time and so never cuts the
// walk short. The walk's own answer goes to result, apart from the list, so a test can check both.
Points Walk(const LongRect& rect, const LongPoint* start, const LongPoint* end, uint16_t flags,
            bool* result = nullptr) {
  Points points;
  const bool ok = EllipseArcPoints(
      [&](int32_t x, int32_t y) {
        points.push_back({x, y});
        return true;
      },
      rect, start, end, flags);
  if (result) *result = ok;
  return points;
}

TEST(EllipseWalk, TracesTheOutlineFromTheTop) {
  // Starts as true, so the false expected below can only come from the walk.
  bool result = true;
  EXPECT_TRUE(Walk({3, 3, 3, 3}, nullptr, nullptr, 0, &result).empty());
  EXPECT_FALSE(result);
  // With only the height zero there is still an outline: two opposite corners, the second one unit
  // past the rectangle at (9 + 1, 0 + 1).
  EXPECT_EQ(Walk({0, 0, 9, 0}, nullptr, nullptr, 0), (Points{{0, 0}, {10, 1}}));
  const Points small = Walk({0, 0, 3, 3}, nullptr, nullptr, 0);
  ASSERT_GE(small.size(), 5u);
  EXPECT_EQ(small.front(), (LongPoint{2, 0}));
  EXPECT_EQ(small.back(), (LongPoint{2, 0}));
  // The leftmost, lowest and rightmost points. A right and bottom of 3 are reached at 4, as the
  // outline goes one unit past those edges.
  for (const LongPoint p : {LongPoint{0, 2}, LongPoint{2, 4}, LongPoint{4, 2}})
    EXPECT_NE(std::find(small.begin(), small.end(), p), small.end());
  // An odd size moves the right half over by one unit.
  const Points odd = Walk({0, 0, 4, 4}, nullptr, nullptr, 0);
  // Inverted extremes, so the first point replaces both.
  int32_t left = 99, right = -99;
  for (const LongPoint& p : odd) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
  }
  EXPECT_EQ(left, 0);
  EXPECT_EQ(right, 5);
  // The chain moves by grid steps (two where an odd size parts the halves), near the ellipse.
  const Points large = Walk({-100, -60, 100, 60}, nullptr, nullptr, 0);
  for (size_t i = 1; i < large.size(); ++i) {
    EXPECT_LE(std::abs(large[i].x - large[i - 1].x), 2);
    EXPECT_LE(std::abs(large[i].y - large[i - 1].y), 2);
    // From -100 to 100 there are 201 units, both edges counted, so half the width is 100.5;
    // likewise 121 / 2 = 60.5. Dividing by these maps the ellipse to the unit circle, where the
    // distance from the centre must be about 1.
    const double x = large[i].x / 100.5, y = large[i].y / 60.5;
    EXPECT_NEAR(std::hypot(x, y), 1, 0.03);
  }
}

TEST(EllipseWalk, ArcsRunBetweenTheirExactEnds) {
  const LongRect rect{-50, -50, 50, 50};
  // These only give directions from the centre. They lie outside the rectangle, yet the arc begins
  // and ends on the outline, at 51 on the right (50 + 1) and at -50 on top.
  const LongPoint start{100, 0}, end{0, -100};
  const Points arc = Walk(rect, &start, &end, 1);
  ASSERT_GE(arc.size(), 3u);
  EXPECT_EQ(arc.front(), (LongPoint{51, 0}));
  EXPECT_EQ(arc.back(), (LongPoint{0, -50}));
  for (const LongPoint& p : arc) EXPECT_TRUE(p.x >= 0 && p.y <= 0);
  // A pie has the same arc with one more point, next to the centre, so the arc's last point
  // becomes the last but one.
  const Points pie = Walk(rect, &start, &end, kEllipsePie);
  EXPECT_EQ(pie.back(), (LongPoint{1, 1}));
  EXPECT_EQ(pie[pie.size() - 2], arc.back());
  // An end in the start's direction runs once around.
  const Points around = Walk(rect, &start, &start, 1);
  // A full turn is about four quarter arcs; a factor of three leaves room for rounding.
  EXPECT_GT(around.size(), arc.size() * 3);
}

TEST(EllipseWalk, PointAtAngleIsOnTheEllipse) {
  // The first two arguments are the full width and height, so the points lie 100 and 50 from the
  // centre. The third is the angle on the ellipse, the fourth the turn of the ellipse itself.
  EXPECT_EQ(EllipsePointAt(200, 100, 0, 0), (LongPoint{100, 0}));
  EXPECT_EQ(EllipsePointAt(200, 100, 900, 0), (LongPoint{0, -50}));
  EXPECT_EQ(EllipsePointAt(200, 100, 1800, 0), (LongPoint{-100, 0}));
  // Turned by a quarter, the wide axis stands upright.
  EXPECT_EQ(EllipsePointAt(200, 100, 0, 900), (LongPoint{0, -100}));
}

TEST(Ellipse16, ArcsStepByTenthsOfADegree) {
  Points points;
  const auto collect = [&](int32_t x, int32_t y) {
    points.push_back({x, y});
    return true;
  };
  LongPoint axes;
  // Halves are rounded down: 201 / 2 gives 100 and 101 / 2 gives 50, for the axes and for the
  // centre.
  Ellipse16 ellipse = EllipseSetup16({0, 0, 201, 101}, &axes, 0, 0, 0);
  EXPECT_EQ(axes, (LongPoint{100, 50}));
  EXPECT_EQ(ellipse.centre, (LongPoint{100, 50}));
  ASSERT_TRUE(EllipseArc16(collect, ellipse, {0, 0, 201, 101}, 0, 900, 0, 0, 0));
  // One point for each whole degree from 0 to 90, both ends included: 900 / 10 + 1 = 91. The first
  // lies on the rectangle's right edge, 201, not at centre plus axis, which would be 200.
  ASSERT_EQ(points.size(), 91u);
  EXPECT_EQ(points.front(), (LongPoint{201, 50}));
  EXPECT_EQ(points.back(), (LongPoint{100, 0}));
  points.clear();
  // The backward arc starts off the whole degrees, at 90.5, and still ends exactly on the point
  // where the forward arc began.
  ASSERT_TRUE(EllipseArc16Back(collect, ellipse, 905, 0, 0));
  EXPECT_EQ(points.size(), 93u);
  EXPECT_EQ(points.back(), (LongPoint{201, 50}));
  points.clear();
  // Quadrant 0 runs from the top to the left, so it begins where the arc from 0 to 900 ended.
  ASSERT_TRUE(EllipseQuadrant16(collect, ellipse, 0));
  ASSERT_EQ(points.size(), 91u);
  EXPECT_EQ(points.front(), (LongPoint{100, 0}));
  EXPECT_EQ(points.back(), (LongPoint{0, 50}));
  // The turn moves the centre about the origin: (100, 50) turned by 90 degrees becomes (50, -100).
  const Ellipse16 turned = EllipseSetup16({0, 0, 200, 100}, nullptr, 900, 0, 0);
  EXPECT_EQ(turned.centre, (LongPoint{50, -100}));
}

TEST(RegularPolygons, VerticesGoRoundAndClose) {
  PointArray square;
  ASSERT_TRUE(RegularPolygonPoints(square, {0, 0}, {100, 0}, 4, false));
  // Four vertices, then the first again to close the outline.
  EXPECT_EQ(PointsOf(square), (Points{{100, 0}, {0, -100}, {-100, 0}, {0, 100}, {100, 0}}));
  PointArray fitted;
  ASSERT_TRUE(RegularPolygonPoints(fitted, {0, 0}, {100, 0}, 4, true));
  // With the last argument true the given point is no longer a vertex: the first vertex is the
  // corner of a square whose half side is 100.
  EXPECT_EQ(fitted[0], (LongPoint{100, -100}));
  PointArray star;
  ASSERT_TRUE(StarPolygonPoints(star, {0, 0}, {0, -100}, 5, 40));
  // Five outer and five inner vertices in turn, and the first again. The first inner one is 36
  // degrees on from the top at radius 40: (-40 sin 36, -40 cos 36) rounds to (-24, -32).
  ASSERT_EQ(star.size(), 11u);
  EXPECT_EQ(star[0], (LongPoint{0, -100}));
  EXPECT_NEAR(std::hypot(star[1].x, star[1].y), 40, 1);
  EXPECT_EQ(star[1], (LongPoint{-24, -32}));
  PointArray degenerate;
  // A vertex on the centre leaves no radius. The call still succeeds, with one point instead of
  // six equal ones.
  ASSERT_TRUE(RegularPolygonPoints(degenerate, {5, 5}, {5, 5}, 6, false));
  EXPECT_EQ(PointsOf(degenerate), (Points{{5, 5}}));
  // An array already at its limit has no room for another point, so both calls must report
  // failure.
  PointArray full(Points(kMaxPointCount, LongPoint{}));
  ASSERT_EQ(full.size(), kMaxPointCount);
  EXPECT_FALSE(RegularPolygonPoints(full, {0, 0}, {100, 0}, 4, false));
  EXPECT_FALSE(StarPolygonPoints(full, {0, 0}, {100, 0}, 4, 10));
  PointArray two;
  // Two vertices make no polygon: the result is a line from the centre to the given point, not
  // closed.
  ASSERT_TRUE(RegularPolygonPoints(two, {0, 0}, {9, 0}, 2, false));
  EXPECT_EQ(PointsOf(two), (Points{{0, 0}, {9, 0}}));
}

TEST(FlattenBezier, SegmentSizesChooseTheShape) {
  const Points five = {{0, 0}, {0, 100}, {100, 100}, {100, 0}, {200, 0}};
  // Sizes 0 and 11 are taken as 3, so they must give the same points as an explicit 3. Of the five
  // points, four then form a cubic and the fifth is left over.
  for (const uint16_t wrong : {0, 11}) {
    PointArray cubic, plain;
    ASSERT_TRUE(FlattenBezier(cubic, five, wrong, true, true, 1));
    ASSERT_TRUE(FlattenBezier(plain, five, 3, true, true, 1));
    EXPECT_EQ(PointsOf(cubic), PointsOf(plain));
    // One cubic and a trailing line.
    EXPECT_EQ(cubic.back(), (LongPoint{200, 0}));
    // The cubic's own end point stays in the list before the leftover line.
    EXPECT_EQ(cubic[cubic.size() - 2], (LongPoint{100, 0}));
  }
  PointArray polyline;
  ASSERT_TRUE(FlattenBezier(polyline, five, 1, false, true, 1));
  // At size 1 the points are a polyline already and pass through unchanged.
  EXPECT_EQ(PointsOf(polyline), five);
  PointArray collapsed;
  ASSERT_TRUE(FlattenBezier(collapsed, Points(4, LongPoint{3, 3}), 3, true, false, 1));
  // A cubic shrunk to one point still takes the least number of steps, two, which makes three
  // equal points.
  EXPECT_EQ(PointsOf(collapsed), Points(3, LongPoint{3, 3}));
  PointArray nothing;
  // An empty list is a success that adds nothing.
  EXPECT_TRUE(FlattenBezier(nothing, {}, 3, false, false, 1));
  EXPECT_TRUE(nothing.empty());
}

TEST(FlattenShapes, SmallEllipsesAreWalkedAndLargeOnesCurved) {
  PointArray walked, curved;
  // The two widths sit on either side of the switch. At 256 the outline is walked and starts at
  // the top; at 257 it is made of curves and starts at the left. The start point shows which way
  // was taken.
  ASSERT_TRUE(FlattenEllipse(walked, {0, 0, 256, 100}, false, false));
  EXPECT_EQ(walked.front(), (LongPoint{128, 0}));
  ASSERT_TRUE(FlattenEllipse(curved, {0, 0, 257, 100}, false, false));
  EXPECT_EQ(curved.front(), (LongPoint{0, 50}));
  PointArray line;
  ASSERT_TRUE(FlattenEllipse(line, {10, 5, 10, 50}, false, false));
  // Without width the ellipse is a line drawn there and back, so it is still closed.
  EXPECT_EQ(PointsOf(line), (Points{{10, 5}, {10, 50}, {10, 5}}));
  PointArray rect;
  // Left and right, top and bottom are swapped here and are not put in order: the outline starts
  // at the given left and top and visits left and bottom next.
  ASSERT_TRUE(FlattenRect(rect, {10, 10, 0, 0}));
  EXPECT_EQ(PointsOf(rect), (Points{{10, 10}, {10, 0}, {0, 0}, {0, 10}, {10, 10}}));
}

TEST(FlattenShapes, ClockwiseArcsReverseOnlyTheirOwnPoints) {
  const LongRect circle{-1000, -1000, 1000, 1000};
  PointArray counter, clockwise;
  ASSERT_TRUE(FlattenArc(counter, circle, {1000, 0}, {0, -1000}, false, false, false));
  // A point from an earlier shape. Reversing the whole array instead of the arc's share would
  // carry it to the end.
  ASSERT_TRUE(AppendPoints(clockwise, Points{{-5, -5}}));
  ASSERT_TRUE(FlattenArc(clockwise, circle, {1000, 0}, {0, -1000}, false, false, true));
  EXPECT_EQ(clockwise[0], (LongPoint{-5, -5}));
  EXPECT_EQ(clockwise[1], (LongPoint{1000, 0}));
  EXPECT_EQ(clockwise.back(), (LongPoint{0, -1000}));
  // Clockwise between the same points: the other three quarters.
  EXPECT_GT(clockwise.size(), 2 * counter.size());
}

TEST(FlattenShapes, CurvesAndSplinesHandleShortLists) {
  PointArray single;
  ASSERT_TRUE(FlattenBSpline(single, Points{{4, 4}}, true, false, 0));
  // One point is returned as it is, since there is nothing to curve.
  EXPECT_EQ(PointsOf(single), (Points{{4, 4}}));
  PointArray two;
  ASSERT_TRUE(FlattenCurve(two, Points{{0, 0}, {9, 9}}, 7));
  EXPECT_EQ(PointsOf(two), (Points{{0, 0}, {9, 9}}));
  // A closed curve through points returns to its first point.
  PointArray loop;
  const Points closed = {{0, 0}, {1000, 0}, {500, 900}, {0, 0}};
  ASSERT_TRUE(FlattenCurve(loop, closed, 0));
  EXPECT_EQ(loop.front(), closed[0]);
  EXPECT_EQ(loop.back(), closed[0]);
}

// A curve through points on a circle of radius 10^6 stays on the circle. Up to 1,022 pieces
// the kernel samples each 32 times; more would overflow an array at that rate and go through
// the Bezier form, every end mode with them, and the curve still follows the circle.
TEST(FlattenShapes, ACurveOfMorePiecesThanTheKernelCanSampleFollowsItsPoints) {
  // Spaces n points evenly on the circle without repeating the first, so a closed row has to add
  // it.
  const auto ring = [](size_t n) {
    Points points;
    for (size_t i = 0; i < n; ++i) {
      const double a = 2 * std::numbers::pi * double(i) / double(n);
      points.push_back(
          {int32_t(std::lround(1e6 * std::cos(a))), int32_t(std::lround(1e6 * std::sin(a)))});
    }
    return points;
  };
  const struct {
    size_t points;
    bool closed;
    uint16_t subtype;
    bool sampled;  // at the kernel's 32 points a piece
  } rows[] = {{1000, true, 0, true},   {1100, true, 0, false},  {8000, true, 0, false},
              {8000, false, 0, false}, {8000, false, 1, false}, {8000, false, 2, false},
              {8000, false, 3, false}};
  for (const auto& [n, closed, subtype, sampled] : rows) {
    Points points = ring(n);
    // The repeated point closes the ring: n + 1 points, n pieces.
    if (closed) points.push_back(points.front());
    PointArray out;
    ASSERT_TRUE(FlattenCurve(out, points, subtype)) << n << " " << subtype;
    // An open list of n points has n - 3 inner pieces, and each end piece the subtype keeps adds
    // one: of 8000 points, subtype 0 gives 7999, subtypes 1 and 2 give 7998 and subtype 3 gives
    // 7997. The count is checked for sampled rows, where 1000 closed pieces make 32001 points.
    const size_t pieces =
        closed ? n : n - 3 + (subtype == 0 || subtype == 1) + (subtype == 0 || subtype == 2);
    if (sampled) {
      EXPECT_EQ(out.size(), 32 * pieces + 1) << n;
    }
    double worst = 0;
    // Measures the distance from the circle at each output point, so a bad joint anywhere shows,
    // not just at the ends.
    for (const LongPoint& p : out) worst = std::max(worst, std::abs(std::hypot(p.x, p.y) - 1e6));
    EXPECT_LT(worst, 3) << n << " " << subtype;
    // The ends: a closed curve comes back to its first point; context ends are left out.
    const LongPoint start = closed || subtype == 0 || subtype == 1 ? points[0] : points[1];
    const LongPoint end = closed                         ? points[0]
                          : subtype == 0 || subtype == 2 ? points[n - 1]
                                                         : points[n - 2];
    EXPECT_EQ(out.front(), start) << n << " " << subtype;
    EXPECT_EQ(out.back(), end) << n << " " << subtype;
  }
}

TEST(FitCurves, LevelsDecideTheCorners) {
  const Points four = {{0, 0}, {300, 0}, {300, 300}, {0, 300}};
  const auto straight = FitCurvesToPoints(four, 0, 10);
  ASSERT_TRUE(straight);
  // Each side becomes a straight cubic with its control points at the thirds: 0, 100, 200, 300.
  // Three cubics sharing their joints take 3 * 3 + 1 = 10 points.
  EXPECT_EQ(PointsOf(*straight), (Points{{0, 0},
                                         {100, 0},
                                         {200, 0},
                                         {300, 0},
                                         {300, 100},
                                         {300, 200},
                                         {300, 300},
                                         {200, 300},
                                         {100, 300},
                                         {0, 300}}));
  for (const Points& same : {Points{{7, 8}}, Points{{7, 8}, {7, 8}}}) {
    const auto fitted = FitCurvesToPoints(same, 10, 800);
    ASSERT_TRUE(fitted);
    // One point, or the same point twice, still gives a whole cubic, with all four points equal.
    EXPECT_EQ(PointsOf(*fitted), Points(4, LongPoint{7, 8}));
  }
  // The length is refused even though these equal points could collapse into one cubic.
  EXPECT_FALSE(FitCurvesToPoints(Points(8193, LongPoint{1, 1}), 10, 800));
  EXPECT_FALSE(FitCurvesToPoints({}, 10, 800));
  // A square traced with ten points a side keeps its corners as joints at level 10.
  Points square;
  for (int side = 0; side < 4; ++side)
    for (int i = 0; i < 10; ++i) {
      // Runs from 0 to 900, so a side leaves its last corner to the next side and no corner
      // appears twice.
      const int32_t t = i * 100;
      const LongPoint p = side == 0   ? LongPoint{t, 0}
                          : side == 1 ? LongPoint{1000, t}
                          : side == 2 ? LongPoint{1000 - t, 1000}
                                      : LongPoint{0, 1000 - t};
      square.push_back(p);
    }
  square.push_back(square.front());
  const auto corners = FitCurvesToPoints(square, 10, 50);
  ASSERT_TRUE(corners);
  // Four cubics, one to a side: 4 * 3 + 1 = 13. Joints stand at each third index, so 3, 6 and 12
  // must hold corners exactly.
  ASSERT_EQ(corners->size(), 13u);
  EXPECT_EQ((*corners)[3], (LongPoint{1000, 0}));
  EXPECT_EQ((*corners)[6], (LongPoint{1000, 1000}));
  EXPECT_EQ((*corners)[12], (LongPoint{0, 0}));
}

TEST(FitCurves, SmoothCirclesNeedFewSegments) {
  Points circle;
  for (int i = 0; i < 64; ++i) {
    const double a = i * 2 * std::numbers::pi / 64;
    circle.push_back(
        {int32_t(std::lround(10000 * std::cos(a))), int32_t(std::lround(10000 * std::sin(a)))});
  }
  circle.push_back(circle.front());
  const auto fitted = FitCurves(circle, 0, 20, 100);
  ASSERT_TRUE(fitted);
  // At most twelve cubics for 64 chords.
  EXPECT_LE(fitted->size(), 3u * 12 + 1);
  // Neighbouring cubics share a joint, so the start moves by three while four points are read; the
  // condition keeps the fourth inside the list.
  for (size_t i = 0; i + 3 < fitted->size(); i += 3)
    for (int j = 0; j <= 8; ++j) {
      // Nine samples along each cubic test the curve between its joints too; 150 is 1.5 percent of
      // the radius.
      const DoublePoint q = CubicAt(fitted->points().subspan(i, 4), j / 8.0);
      EXPECT_NEAR(std::hypot(q.x, q.y), 10000, 150);
    }
}

}  // namespace
}  // namespace crv
