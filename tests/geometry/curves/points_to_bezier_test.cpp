/*
 * Checks that splines, curves through points, high-degree Beziers and three-point arcs come out as
 * lists of joined cubics that follow the shape they stand for. Such a list holds 3k + 1 points for
 * k cubics, because neighbours share an end point, so the tests read segment i as four points from
 * index 3i. CubicAt evaluates those four points, and the result is held against a second way of
 * computing the shape or against coordinates worked out by hand. The random engines have fixed
 * seeds, so a failing round can be run again.
 */
#include "geometry/curves/points_to_bezier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "geometry/curves/degree_reduction.h"
#include "geometry/curves/three_point_arc.h"
#include "support/geometry/reference_curves.h"

namespace crv {
namespace {

std::vector<LongPoint> PointsOf(const PointArray& a) { return {a.begin(), a.end()}; }

TEST(SplineToBezier, InnerSpansFollowDeBoor) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int32_t> coordinate(-20000, 20000);
  for (int round = 0; round < 50; ++round) {
    // Sizes run from 4 to 12. Four controls are the fewest that give the span loop below a turn,
    // since span 1 needs span + 2 < size.
    std::vector<LongPoint> controls(4 + round % 9);
    for (auto& c : controls) c = {coordinate(random), coordinate(random)};
    PointArray out;
    ASSERT_TRUE(SplineToBezier(out, controls));
    ASSERT_EQ(out.size(), 3 * (controls.size() - 1) + 1);
    // Segment k joins J(k) and J(k + 1) for the inner spans k = 1 .. n − 3.
    for (size_t span = 1; span + 2 < controls.size(); ++span) {
      const auto cubic = out.points().subspan(3 * span, 4);
      for (int j = 0; j <= 16; ++j) {
        const DoublePoint got = CubicAt(cubic, j / 16.0);
        const DoublePoint want = UniformSplineAt(controls, span, j / 16.0);
        EXPECT_LE(std::hypot(got.x - want.x, got.y - want.y), 2.0) << round << " " << span;
      }
    }
  }
}

TEST(SplineToBezier, EndModesAndConnectors) {
  const std::vector<LongPoint> c = {{0, 0}, {300, 600}, {900, 0}};
  PointArray both;
  ASSERT_TRUE(SplineToBezier(both, c));
  // Three controls give two segments. The points between are thirds of the control legs, such as
  // (100, 200) and (200, 400) on the first, and the junction is the midpoint of its neighbours:
  // (200 + 500) / 2 = 350. With both ends held, the list starts and stops on the outer controls.
  EXPECT_EQ(PointsOf(both),
            (std::vector<LongPoint>{
                {0, 0}, {100, 200}, {200, 400}, {350, 400}, {500, 400}, {700, 200}, {900, 0}}));
  const std::vector<LongPoint> four = {{0, 0}, {300, 600}, {900, 0}, {1200, 600}};
  PointArray free_ends;
  ASSERT_TRUE(SplineToBezierEnds(free_ends, four, SplineEndMode::BothFree));
  // Free ends leave out the first and last segments, so of the three that four controls would give
  // only the inner one remains.
  EXPECT_EQ(free_ends.size(), 4u);
  PointArray alone;
  ASSERT_TRUE(SplineToBezierEnds(alone, c, SplineEndMode::BothFree));
  // Three controls have no inner span, which leaves the junction alone: a single point and still a
  // success.
  EXPECT_EQ(PointsOf(alone), (std::vector<LongPoint>{{350, 400}}));
  // Into a non-empty array: a straight connector first.
  PointArray joined;
  ASSERT_TRUE(AppendPoints(joined, std::vector<LongPoint>{{-50, -50}}));
  ASSERT_TRUE(SplineToBezierEnds(joined, four, SplineEndMode::BothFree));
  // Index 0 is the point already held. The connector's first control repeats it, its second is the
  // spline's first control point, and it ends at index 3, where the free-ended spline begins.
  EXPECT_EQ(joined[1], (LongPoint{-50, -50}));
  EXPECT_EQ(joined[2], four[0]);
  EXPECT_EQ(joined[3], free_ends[0]);
}

TEST(CurveToBezier, PassesThroughEveryPoint) {
  const std::vector<LongPoint> open = {{0, 0}, {500, 800}, {1000, 0}};
  PointArray out;
  ASSERT_TRUE(CurveToBezier(out, open, false));
  ASSERT_EQ(out.size(), 7u);
  EXPECT_EQ(out[0], open[0]);
  EXPECT_EQ(out[3], open[1]);
  EXPECT_EQ(out[6], open[2]);
  // The parabola through the points: at t = 1/2 of the first span it is the parabola at 256.
  const DoublePoint mid = CubicAt(out.points().subspan(0, 4), 0.5);
  // A quarter of the way along the whole parabola, x is 250 and y is 4 · 800 · 1/4 · 3/4 = 600.
  EXPECT_NEAR(mid.x, 250, 2);
  EXPECT_NEAR(mid.y, 600, 2);
  const std::vector<LongPoint> closed = {{0, 0}, {1000, 0}, {500, 900}, {0, 0}};
  PointArray loop;
  ASSERT_TRUE(CurveToBezier(loop, closed, true));
  // Four segments, one for each listed point: the repeated closing point counts as a point of its
  // own.
  ASSERT_EQ(loop.size(), 13u);
  // Smooth at the closing point: the tangents either side are parallel.
  const LongPoint in = loop[8], out_tangent = loop[1];
  // The closing point is the origin, so these two control points are themselves the tangent
  // vectors there. Their cross product is zero when they are parallel, and the allowance covers
  // rounding of vectors some hundreds of units long.
  EXPECT_NEAR(double(in.x) * out_tangent.y - double(in.y) * out_tangent.x, 0, 2e3);
  PointArray single;
  // One point makes no segment, which counts as success with nothing written.
  EXPECT_TRUE(PolylineToBezier(single, std::vector<LongPoint>{{1, 1}}));
  EXPECT_TRUE(single.empty());
}

TEST(KnotSplineToBezier, ReplacesTheArrayWithItsBezierForm) {
  const std::vector<LongPoint> d = {{0, 0},      {300, 900}, {900, 900},  {1200, 0},
                                    {1800, 600}, {2400, 0},  {3000, 900}, {3600, 0}};
  const std::vector<double> uniform = {0, 1, 2, 3, 4, 5};
  PointArray out;
  // These two points must be gone afterwards: unlike SplineToBezierEnds, the conversion does not
  // join on to what the array holds.
  ASSERT_TRUE(AppendPoints(out, std::vector<LongPoint>{{5, 5}, {6, 6}}));
  ASSERT_TRUE(KnotSplineToBezier(out, d, uniform));
  // Eight controls and six knots make five spans, hence 3 · 5 + 1 points.
  ASSERT_EQ(out.size(), 16u);
  EXPECT_EQ(out[0], d[0]);
  EXPECT_EQ(out[15], d[7]);
  // On uniform knots an inner junction is the uniform B-spline's.
  const DoublePoint junction = UniformSplineAt(d, 3, 0.0);
  // Index 6 ends the second segment, at knot 2, where d[2], d[3] and d[4] weigh 1/6, 4/6 and 1/6:
  // x = (900 + 4800 + 1800) / 6 = 1250 and y = (900 + 0 + 600) / 6 = 250.
  EXPECT_NEAR(out[6].x, junction.x, 1);
  EXPECT_NEAR(out[6].y, junction.y, 1);
  PointArray four;
  // A single knot interval held at both ends is already a Bezier segment, so the controls come
  // back unchanged.
  ASSERT_TRUE(KnotSplineToBezier(four, std::span(d).first(4), std::vector<double>{0, 1}));
  EXPECT_EQ(PointsOf(four), std::vector<LongPoint>(d.begin(), d.begin() + 4));
}

TEST(DegreeReduction, QuarticBecomesFourCubicsAlongIt) {
  const std::vector<LongPoint> quartic = {{0, 0}, {0, 4000}, {3000, 6000}, {8000, 2000}, {9000, 0}};
  PointArray out;
  ASSERT_TRUE(HighDegreeBezierToCubic(out, quartic, 5));
  ASSERT_EQ(out.size(), 13u);
  for (int piece = 0; piece < 4; ++piece) {
    for (int j = 0; j <= 8; ++j) {
      const DoublePoint got = CubicAt(out.points().subspan(3 * piece, 4), j / 8.0);
      // Maps a place on one cubic to the quartic's own parameter, each cubic covering a quarter of
      // it: piece 2 at j = 4 gives (2 + 0.5) / 4 = 0.625.
      const DoublePoint want = BezierPointAtT((piece + j / 8.0) / 4, quartic);
      EXPECT_LE(std::hypot(got.x - want.x, got.y - want.y), 3.0) << piece << " " << j;
    }
  }
  // With no length at all the curve still yields four cubics, each of them resting on the one
  // point.
  const std::vector<LongPoint> still(5, LongPoint{7, -7});
  PointArray flat;
  ASSERT_TRUE(HighDegreeBezierToCubic(flat, still, 5));
  EXPECT_EQ(PointsOf(flat), std::vector<LongPoint>(13, LongPoint{7, -7}));
  PointArray none;
  EXPECT_FALSE(HighDegreeBezierToCubic(none, {}, 5));
}

TEST(DegreeReduction, CubicsComeWithinTheFlatteningToleranceOfEveryDegree) {
  // One unit of tolerance and one for rounding the cubics' points to whole units, judged by
  // de Casteljau's construction against the cubics, both ways.
  std::mt19937 random(12);
  for (const int32_t extent : {2000, 30000}) {
    std::uniform_int_distribution<int32_t> coordinate(-extent, extent);
    for (size_t perSegment = 5; perSegment <= 11; ++perSegment) {
      // Two segments that share a point, so 9 points for a quartic and 21 for degree 10.
      std::vector<LongPoint> curve(2 * perSegment - 1);
      for (LongPoint& p : curve) p = {coordinate(random), coordinate(random)};
      PointArray out;
      ASSERT_TRUE(HighDegreeBezierToCubic(out, curve, perSegment));
      // The number of cubics is not fixed here, so only the 3k + 1 form is checked.
      ASSERT_EQ(out.size() % 3, 1u);
      EXPECT_EQ(out[0], curve.front());
      EXPECT_EQ(out[out.size() - 1], curve.back());
      const CurveDistances d = DistancesToCubics(curve, perSegment, out.points());
      // Both directions are needed: the first finds a part of the curve that the cubics miss, the
      // second finds cubics that stray from the curve.
      EXPECT_LE(d.fromCurve, 2.0) << "degree " << perSegment - 1 << " within " << extent;
      EXPECT_LE(d.fromCubics, 2.0) << "degree " << perSegment - 1 << " within " << extent;
    }
  }
}

TEST(ArcThroughPoints, FollowsTheCircumcircle) {
  std::mt19937 random(9);
  std::uniform_int_distribution<int32_t> coordinate(-30000, 30000);
  for (int round = 0; round < 300; ++round) {
    const LongPoint a{coordinate(random), coordinate(random)},
        b{coordinate(random), coordinate(random)}, d{coordinate(random), coordinate(random)};
    const ReferenceCircle circle = Circumcircle(a, b, d);
    // Nearly collinear points give a huge circle and are passed over. Written as a negation, the
    // test also drops a radius that is not a number.
    if (!(circle.r < 1e6)) continue;
    PointArray out;
    ASSERT_TRUE(ArcThroughPoints(out, a, d, b, false, false, false));
    ASSERT_EQ(out.size() % 3, 1u);
    // The list may run from either end, so the direction is read from the first point and the
    // other end must then come last.
    const bool forward = out.front() == a;
    EXPECT_EQ(out.front(), forward ? a : d);
    EXPECT_EQ(out.back(), forward ? d : a);
    for (size_t i = 0; i + 3 < out.size(); i += 3) {
      for (int j = 0; j <= 16; ++j) {
        const DoublePoint q = CubicAt(out.points().subspan(i, 4), j / 16.0);
        EXPECT_NEAR(std::hypot(q.x - circle.cx, q.y - circle.cy), circle.r, 0.002 * circle.r + 2)
            << round;
      }
    }
    const LongRect box = CircleThroughPointsRect(a, b, d);
    // The vertical axis points down, so the bottom edge lies at the centre plus the radius.
    EXPECT_NEAR(box.left, circle.cx - circle.r, 1.5);
    EXPECT_NEAR(box.bottom, circle.cy + circle.r, 1.5);
  }
}

TEST(ArcThroughPoints, HalfCirclesAndDegenerateArcs) {
  PointArray out;
  ASSERT_TRUE(ArcThroughPoints(out, {100, 0}, {-100, 0}, {0, -100}, false, false, false));
  ASSERT_EQ(out.size(), 7u);
  EXPECT_EQ(out[0], (LongPoint{100, 0}));
  EXPECT_EQ(out[3], (LongPoint{0, -100}));
  EXPECT_EQ(out[6], (LongPoint{-100, 0}));
  // Swapping by this flag starts at the other end and takes the opposite half, through (0, 100).
  ASSERT_TRUE(ArcThroughPoints(out, {100, 0}, {-100, 0}, {0, -100}, false, true, false));
  EXPECT_EQ(out[0], (LongPoint{-100, 0}));
  EXPECT_EQ(out[3], (LongPoint{0, 100}));
  ASSERT_TRUE(ArcThroughPoints(out, {100, 0}, {-100, 0}, {0, -100}, true, false, true));
  // Two quarters take 7 points, the line to the centre adds 3 and the line back to the start adds
  // 3.
  ASSERT_EQ(out.size(), 13u);
  EXPECT_EQ(out[9], (LongPoint{0, 0}));
  EXPECT_EQ(out[12], (LongPoint{100, 0}));
  // The first middle point is collinear with the ends and the second coincides with one. Neither
  // defines a circle, so the two ends come back alone, even with the closing flags set.
  for (const LongPoint b : {LongPoint{0, 0}, LongPoint{100, 0}}) {
    ASSERT_TRUE(ArcThroughPoints(out, {100, 0}, {-100, 0}, b, true, false, true));
    EXPECT_EQ(PointsOf(out), (std::vector<LongPoint>{{100, 0}, {-100, 0}}));
  }
  // Collinear points have no circle either; the rectangle is then the bounds of the points.
  EXPECT_EQ(CircleThroughPointsRect({0, 0}, {5, 5}, {10, 10}), (LongRect{0, 0, 10, 10}));
  // An array that cannot grow reports it.
  PointArray full(std::vector<LongPoint>(kMaxPointCount, LongPoint{}));
  EXPECT_FALSE(ArcThroughPoints(full, {100, 0}, {-100, 0}, {0, -100}, false, false, false));
}

}  // namespace
}  // namespace crv
