/*
 * Checks the flattening of cubic and higher-degree segments to points, and the bounding rectangles
 * of Beziers and of curves through points. Random cubics are compared with the reference helpers:
 * flattened points by their distance to the curve, bounds by dense sampling. Fixed cases then
 * cover extreme tolerances and sizes, a full array, straight and incomplete input, and the
 * quadratic solver, whose roots are counted in 1/1024.
 */
#include "geometry/curves/subdivide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "geometry/curves/bounds.h"
#include "support/geometry/reference_curves.h"

namespace crv {
namespace {

TEST(Subdivision, StaysWithinTwoUnitsOfRandomCubics) {
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    const auto cubic = RandomCubic(random, 2000, {round * 37, -round * 53});
    PointArray out;
    ASSERT_TRUE(FlattenCubicSegment(out, cubic.data(), 1));
    EXPECT_EQ(out.front(), cubic[0]);
    EXPECT_EQ(out[out.size() - 1], cubic[3]);
    // The end point is written twice, so the last chord has no length; the straight case further
    // down shows the same pair.
    EXPECT_EQ(out[out.size() - 2], cubic[3]);
    for (const LongPoint& p : out)
      EXPECT_LE(DistanceToCubic(cubic, {double(p.x), double(p.y)}), 2.0) << round;
    // The chords between the points stay near the curve too.
    for (size_t i = 1; i < out.size(); ++i) {
      const DoublePoint mid{(out[i - 1].x + out[i].x) / 2.0, (out[i - 1].y + out[i].y) / 2.0};
      EXPECT_LE(DistanceToCubic(cubic, mid), 2.0) << round;
    }
  }
}

TEST(Subdivision, EndsOnEveryToleranceAndSize) {
  // Tolerance 0 and the largest 32-bit value are both included, as the splitting must come to an
  // end for either. The last curve has points 4,000,000,000 apart, a difference that a signed
  // 32-bit number cannot hold.
  const struct {
    LongPoint cubic[4];
    uint32_t tolerance;
    bool fits;  // in the largest point array
  } cases[] = {
      {{{0, 0}, {1000, 800}, {-200, 900}, {700, 0}}, 0, true},
      {{{0, 0}, {40000, 0}, {40000, 40000}, {0, 40000}}, 1, true},
      {{{0, 0}, {500, -500}, {500, 500}, {1000, 0}}, 0xFFFFFFFF, true},
      {{{-2000000000, 0}, {2000000000, 2000000000}, {-2000000000, 2000000000}, {2000000000, 0}},
       0,
       false},
  };
  for (const auto& [cubic, tolerance, fits] : cases) {
    // The last case takes nearly all an array holds: behind 300 points it does not fit.
    PointArray out(std::vector<LongPoint>(fits ? 0 : kMaxPointCount - 300, LongPoint{}));
    // The prefill leaves 300 free places in the last case, too few for its points, so the call
    // must report failure. Only a curve that fits has an end to compare.
    EXPECT_EQ(FlattenCubicSegment(out, cubic, tolerance), fits);
    if (fits) {
      EXPECT_EQ(out.back(), cubic[3]);
    }
  }
  PointArray straight;
  const LongPoint line[] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
  ASSERT_TRUE(FlattenCubicSegment(straight, line, 1));
  EXPECT_EQ(std::vector<LongPoint>(straight.begin(), straight.end()),
            (std::vector<LongPoint>{{0, 0}, {30, 0}, {30, 0}}));
}

TEST(Subdivision, HighDegreeSegmentsSplitByTheirLength) {
  // A quartic whose control polygon is 100 long: 8 pieces.
  const LongPoint quartic[] = {{0, 0}, {25, 0}, {50, 0}, {75, 0}, {100, 0}};
  PointArray out;
  ASSERT_TRUE(FlattenHighDegreeSegment(out, quartic, 1));
  // Eight pieces give 9 points: here the end is written once, unlike for cubics.
  EXPECT_EQ(out.size(), 9u);
  EXPECT_EQ(out[4], (LongPoint{50, 0}));
  // Far away, the same points moved.
  LongPoint far[5];
  // Moving the curve must change neither the number of pieces nor the rounding, so each point is
  // expected at exactly the same offset.
  for (int i = 0; i < 5; ++i) far[i] = {quartic[i].x + 1000000, quartic[i].y - 3000000};
  PointArray moved;
  ASSERT_TRUE(FlattenHighDegreeSegment(moved, far, 1));
  ASSERT_EQ(moved.size(), out.size());
  for (size_t i = 0; i < out.size(); ++i)
    EXPECT_EQ(moved[i], (LongPoint{out[i].x + 1000000, out[i].y - 3000000}));
}

TEST(BezierBounds, MatchesDenseSampling) {
  std::mt19937 random(3);
  for (int round = 0; round < 300; ++round) {
    auto p = RandomCubic(random, 2000);
    const auto more = RandomCubic(random, 2000);
    // Leaves out the second cubic's first point, so that it starts from the end of the first: 4 +
    // 3 = 7 points.
    p.insert(p.end(), more.begin() + 1, more.end());
    const LongRect bounds = BezierBounds(p);
    // Starts inside out, so the first sample sets all four sides.
    DoubleRect sampled{1e18, 1e18, -1e18, -1e18};
    for (size_t i = 0; i + 3 < p.size(); i += 3) {
      for (int j = 0; j <= 4000; ++j) {
        const DoublePoint q = CubicAt(std::span(p).subspan(i, 4), j / 4000.0);
        sampled = {std::min(sampled.left, q.x), std::min(sampled.top, q.y),
                   std::max(sampled.right, q.x), std::max(sampled.bottom, q.y)};
      }
    }
    EXPECT_NEAR(bounds.left, sampled.left, 1) << round;
    EXPECT_NEAR(bounds.top, sampled.top, 1) << round;
    EXPECT_NEAR(bounds.right, sampled.right, 1) << round;
    EXPECT_NEAR(bounds.bottom, sampled.bottom, 1) << round;
  }
}

TEST(BezierBounds, FollowsTheExtremesOfCurvesAndParabolas) {
  // Three points do not complete a cubic, and the result is the empty rectangle.
  EXPECT_EQ(BezierBounds(std::vector<LongPoint>{{0, 0}, {0, 100}, {100, 100}}), kEmptyLongRect);
  // The lowest place is at t = 1/2, where the two inner points weigh 3/4 together: 75, not the 100
  // of the control points.
  EXPECT_EQ(BezierBounds(std::vector<LongPoint>{{0, 0}, {0, 100}, {100, 100}, {100, 0}}),
            (LongRect{0, 0, 100, 75}));
  EXPECT_EQ(BezierBounds(std::vector<LongPoint>{{0, 0}, {10, 0}, {20, 0}, {30, 0}}),
            (LongRect{0, 0, 30, 0}));
  // This curve passes through its middle point, so the full 100 is reached.
  EXPECT_EQ(CurveBounds(std::vector<LongPoint>{{0, 0}, {50, 100}, {100, 0}}),
            (LongRect{0, 0, 100, 100}));
  EXPECT_EQ(CurveBounds(std::vector<LongPoint>{{3, 4}, {-1, 9}}), (LongRect{-1, 4, 3, 9}));
  // With no square term this is 2t − 1 = 0. Its one root, 1/2, is 512 of 1024 and is returned
  // twice.
  const QuadraticRoots linear = SolveQuadraticT(0, 2, -1);
  EXPECT_EQ(linear.first, 512);
  EXPECT_EQ(linear.second, 512);
  // A constant has no root, and the first result is then 0.
  EXPECT_EQ(SolveQuadraticT(0, 0, 5).first, 0);
  EXPECT_EQ(SolveQuadraticTInt(0, 2, -1).first, 512);
}

}  // namespace
}  // namespace crv
