/*
 * Checks the conversion of ellipses, rectangles, round rectangles and elliptical arcs to lists of
 * joined cubics. Some results are compared point by point; the others go through two measures
 * taken on shapes centred on the origin, the largest distance from the circle and the angle swept.
 * Both sample the list through CubicAt, four points at a time in steps of three. The vertical axis
 * points down, so angles are taken with y negated and a counter-clockwise sweep counts as
 * positive.
 */
#include "geometry/curves/shape_to_bezier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "support/geometry/reference_curves.h"

namespace crv {
namespace {

std::vector<LongPoint> PointsOf(const PointArray& a) { return {a.begin(), a.end()}; }

// The largest departure of the Bezier list from the circle of radius r about the origin.
double LargestRadialError(std::span<const LongPoint> p, double r) {
  double worst = 0;
  // The last start is size − 4, so a tail too short for a cubic is not read, and a list under four
  // points gives zero.
  for (size_t i = 0; i + 3 < p.size(); i += 3) {
    for (int j = 0; j <= 64; ++j) {
      const DoublePoint q = CubicAt(p.subspan(i, 4), j / 64.0);
      worst = std::max(worst, std::fabs(std::hypot(q.x, q.y) - r));
    }
  }
  return worst;
}

// The angle, counter-clockwise on the screen, that the Bezier list sweeps about the origin.
double SweptDegrees(std::span<const LongPoint> p) {
  double swept = 0;
  // Reads four points before the loop has tested the size, so callers must pass at least one whole
  // segment.
  DoublePoint last = CubicAt(p.subspan(0, 4), 0);
  for (size_t i = 0; i + 3 < p.size(); i += 3) {
    for (int j = 1; j <= 64; ++j) {
      const DoublePoint q = CubicAt(p.subspan(i, 4), j / 64.0);
      double step = std::atan2(-q.y, q.x) - std::atan2(-last.y, last.x);
      // atan2 jumps by a full turn at the negative x axis. A step from 179 to −179 degrees reads
      // as −358 and is corrected to 2, which lets the sum grow past 180 degrees up to a whole
      // turn.
      if (step > std::numbers::pi) step -= 2 * std::numbers::pi;
      if (step < -std::numbers::pi) step += 2 * std::numbers::pi;
      swept += step;
      last = q;
    }
  }
  return swept * 180 / std::numbers::pi;
}

TEST(ShapeToBezier, EllipseStartsAtTheLeftOfItsAxis) {
  PointArray out;
  ASSERT_TRUE(EllipseToBezier(out, {0, 0, 200, 100}));
  // Four quarters from (0, 50) by way of the bottom. The control distance is 0.5523 of the half
  // axis: 27.6 rounds to 28 and gives 50 + 28 = 78, and 55.2 rounds to 55 and gives 100 − 55 = 45.
  const std::vector<LongPoint> expected = {{0, 50},   {0, 78},   {45, 100}, {100, 100}, {155, 100},
                                           {200, 78}, {200, 50}, {200, 22}, {155, 0},   {100, 0},
                                           {45, 0},   {0, 22},   {0, 50}};
  EXPECT_EQ(PointsOf(out), expected);
}

TEST(ShapeToBezier, CircleOfAnInchStaysWithinThreeHundredthsOfAPercent) {
  constexpr int32_t r = 25400;
  PointArray out;
  ASSERT_TRUE(EllipseToBezier(out, {-r, -r, r, r}));
  // Quarter cubics with the usual 0.5523 factor leave the circle by about 0.027 percent, here 6.9
  // units. The limit is 7.6, so less than one unit remains for rounding.
  EXPECT_LE(LargestRadialError(out.points(), r), 0.0003 * r);
}

TEST(ShapeToBezier, RoundRectWithLargeCornersIsItsEllipse) {
  PointArray round, ellipse;
  ASSERT_TRUE(RoundRectToBezier(round, {0, 0, 100, 100}, 200, 200));
  // Corners larger than the rectangle are cut down to it, which leaves no straight sides: four
  // quarters, starting at the middle of the top edge.
  ASSERT_EQ(round.size(), 13u);
  EXPECT_EQ(round[0], (LongPoint{50, 0}));
  PointArray corners;
  ASSERT_TRUE(RoundRectToBezier(corners, {0, 0, 100, 60}, 20, 20));
  // Four corners and four sides make eight segments. A corner size of 20 is a full width, so the
  // rounding starts 10 units in.
  EXPECT_EQ(corners.size(), 25u);
  EXPECT_EQ(corners.back(), (LongPoint{10, 0}));
  // The array named ellipse holds a plain rectangle here. Its corners are given in reverse and
  // still come out in order: the first control point lies a third of the way down the left edge,
  // 10 / 3 rounded to 3.
  ASSERT_TRUE(RectToBezier(ellipse, {10, 10, 0, 0}));
  EXPECT_EQ(ellipse.size(), 13u);
  EXPECT_EQ(ellipse[1], (LongPoint{0, 3}));
}

TEST(ArcToBezier, QuarterFromAnAxisIsOneSegment) {
  const LongRect square{-100, -100, 100, 100};
  PointArray out;
  ASSERT_TRUE(ArcToBezier(out, square, {100, 0}, {0, -100}, false, false, false));
  EXPECT_EQ(PointsOf(out), (std::vector<LongPoint>{{100, 0}, {100, -55}, {55, -100}, {0, -100}}));
  PointArray clockwise;
  ASSERT_TRUE(ArcToBezier(clockwise, square, {100, 0}, {0, -100}, false, false, true));
  // The other way round takes three quarters, hence 3 · 3 + 1 points and a negative sweep.
  ASSERT_EQ(clockwise.size(), 10u);
  EXPECT_EQ(clockwise.front(), (LongPoint{100, 0}));
  EXPECT_EQ(clockwise.back(), (LongPoint{0, -100}));
  EXPECT_NEAR(SweptDegrees(clockwise.points()), -270, 0.5);
}

TEST(ArcToBezier, PiesAndChordsCloseThroughTheirLines) {
  const LongRect square{-100, -100, 100, 100};
  PointArray pie;
  ASSERT_TRUE(ArcToBezier(pie, square, {100, 0}, {0, -100}, true, true, false));
  // The quarter takes 4 points, the line to the centre 3 and the line back to the start 3.
  ASSERT_EQ(pie.size(), 10u);
  EXPECT_EQ(pie[6], (LongPoint{0, 0}));
  EXPECT_EQ(pie.back(), (LongPoint{100, 0}));
  // Nothing to draw between two points on one axis ray: a pie fails without output, an open arc
  // becomes its two points.
  PointArray nothing;
  EXPECT_FALSE(ArcToBezier(nothing, square, {5, 0}, {10, 0}, true, false, false));
  EXPECT_TRUE(nothing.empty());
  ASSERT_TRUE(ArcToBezier(nothing, square, {5, 0}, {10, 0}, false, false, false));
  // The two points are kept as given, not moved out to the ellipse at radius 100.
  EXPECT_EQ(PointsOf(nothing), (std::vector<LongPoint>{{5, 0}, {10, 0}}));
}

// A direction just short of an axis rounds onto the axis angle; its piece is still measured from
// the axis point it joins.
TEST(ArcToBezier, DirectionsJustShortOfAnAxisKeepTheirPiece) {
  constexpr int32_t r = 25400;
  const LongRect circle{-r, -r, r, r};
  PointArray from_near, to_near;
  // The start lies about 0.01 degrees from the top of the circle. Control points measured from the
  // wrong axis point would show as an x far beyond the radius.
  ASSERT_TRUE(ArcToBezier(from_near, circle, {5, -r}, {-r, 0}, false, false, false));
  for (const LongPoint& p : from_near) EXPECT_LE(std::abs(p.x), r + 1);
  ASSERT_TRUE(ArcToBezier(to_near, circle, {r, 0}, {5, -r}, false, false, false));
  ASSERT_EQ(to_near.size(), 4u);
  // The piece is a quarter, not a chord: its control points leave its ends.
  EXPECT_NE(to_near[1], to_near[0]);
  EXPECT_NE(to_near[2], to_near[3]);
  EXPECT_NEAR(SweptDegrees(to_near.points()), 90, 0.5);
}

TEST(ArcToBezier, ShortPiecesAreStraight) {
  PointArray out;
  ASSERT_TRUE(
      ArcToBezier(out, {-1000, -1000, 1000, 1000}, {1000, 0}, {1000, -87}, false, false, false));
  ASSERT_EQ(out.size(), 4u);
  // Control points that coincide with the ends make the cubic a straight line. The sweep here is
  // just under 5 degrees.
  EXPECT_EQ(out[1], out[0]);
  EXPECT_EQ(out[2], out[3]);
}

// Directions on a circle of an inch, and points 5 units either side of each axis.
std::vector<LongPoint> ArcDirections() {
  constexpr int32_t r = 25400;
  std::vector<LongPoint> directions;
  // Steps of 25 degrees give 15 directions, of which only the first lies on an axis.
  for (int degrees = 0; degrees < 360; degrees += 25) {
    const double a = degrees * std::numbers::pi / 180;
    directions.push_back(
        {int32_t(std::lround(r * std::cos(a))), int32_t(std::lround(-r * std::sin(a)))});
  }
  // Eight more directions sit close to the axes on both sides, where rounding can move an angle
  // onto the axis.
  for (const int32_t off : {-5, 5})
    for (const LongPoint p : {LongPoint{r, off}, {off, -r}, {-r, off}, {off, r}})
      directions.push_back(p);
  return directions;
}

// Gives the counter-clockwise angle from 0 up to 360. On the negative x axis, negating a zero y
// makes atan2 return −180, which the last step turns into 180.
double DegreesOf(const LongPoint& p) {
  const double a = std::atan2(-double(p.y), double(p.x)) * 180 / std::numbers::pi;
  return a < 0 ? a + 360 : a;
}

TEST(ArcToBezier, SweptOverStartAndEndStaysOnTheCircle) {
  constexpr int32_t r = 25400;
  const LongRect circle{-r, -r, r, r};
  const auto directions = ArcDirections();
  for (const LongPoint& s : directions) {
    for (const LongPoint& e : directions) {
      for (const bool clockwise : {false, true}) {
        SCOPED_TRACE(testing::Message() << s.x << "," << s.y << " -> " << e.x << "," << e.y
                                        << (clockwise ? " clockwise" : ""));
        PointArray out;
        ASSERT_TRUE(ArcToBezier(out, circle, s, e, false, false, clockwise));
        ASSERT_EQ(out.size() % 3, 1u);
        EXPECT_LE(LargestRadialError(out.points(), r), 0.015 * r);
        // Distance from the last point to the place on the circle in the direction of e. The limit
        // of 60 units is about 0.14 degrees at this radius.
        const double to_end =
            std::hypot(out.back().x - r * std::cos(DegreesOf(e) * std::numbers::pi / 180),
                       out.back().y + r * std::sin(DegreesOf(e) * std::numbers::pi / 180));
        EXPECT_LE(to_end, 60);
        double expected = DegreesOf(e) - DegreesOf(s);
        // Adding 720 keeps the operand of fmod positive. From 350 to 25 degrees the difference is
        // −325: counter-clockwise gives 395 mod 360 = 35, clockwise gives −(1045 mod 360) = −325.
        expected = clockwise ? -std::fmod(720 - expected, 360) : std::fmod(expected + 720, 360);
        if (s == e) expected = clockwise ? -360 : 360;
        const double swept = SweptDegrees(out.points());
        // Sweeps within a degree of nothing or of a full turn are not compared, since two
        // directions that close can round to one angle and the arc may then be either.
        if (std::fabs(std::fabs(expected) - 360) > 1 && std::fabs(expected) > 1) {
          EXPECT_NEAR(swept, expected, 0.5);
        }
        // Into an array that already holds a point, the arc joins on and keeps its own shape.
        PointArray joined;
        ASSERT_TRUE(AppendPoints(joined, std::vector<LongPoint>{{7, 7}}));
        ASSERT_TRUE(ArcToBezier(joined, circle, s, e, false, false, clockwise));
        // The held point takes the place of the arc's own start, so the size stays the same and
        // only index 0 differs.
        ASSERT_EQ(joined.size(), out.size());
        EXPECT_EQ(joined[0], (LongPoint{7, 7}));
        EXPECT_TRUE(std::equal(joined.begin() + 1, joined.end(), out.begin() + 1));
      }
    }
  }
}

}  // namespace
}  // namespace crv
