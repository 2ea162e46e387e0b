/*
 * Checks the kernels that turn curves into points through a callback, against reference curves
 * computed in floating point and against small cases worked out by hand. Most tests gather the
 * points with a sink that accepts them all; the last uses one that refuses, to see that a kernel
 * stops and reports it.
 */
#include "geometry/curves/kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "support/geometry/reference_curves.h"

namespace crv {
namespace {

// Takes a callable that is given the sink, so a test can bind a kernel's other arguments in a
// lambda. The kernel's own result is dropped: a run cut short shows only in the points.
std::vector<LongPoint> Collect(auto kernel) {
  std::vector<LongPoint> points;
  kernel([&](int32_t x, int32_t y) {
    points.push_back({x, y});
    return true;
  });
  return points;
}

TEST(FlattenCubic, MatchesTheBernsteinFormWithinHalfAUnit) {
  // A fixed seed repeats the same cubics in each run.
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    // Every third cubic is tiny, so both few and many steps are taken; the growing offset moves
    // the curves away from the origin.
    const int32_t extent = round % 3 == 0 ? 6 : 200000;
    const auto cubic = RandomCubic(random, extent, {round * 1000, -round * 700});
    const auto points =
        Collect([&](PointCallback sink) { return FlattenCubic(sink, cubic.data()); });
    ASSERT_GE(points.size(), 3u);
    ASSERT_LE(points.size(), 33u);
    EXPECT_EQ(points.front(), cubic[0]);
    EXPECT_EQ(points.back(), cubic[3]);
    // Steps are even in the parameter, so point j of n + 1 is compared with the exact curve at j /
    // n.
    const double n = static_cast<double>(points.size() - 1);
    for (size_t j = 0; j < points.size(); ++j) {
      const DoublePoint exact = CubicAt(cubic, j / n);
      EXPECT_LE(std::fabs(points[j].x - exact.x), 0.5) << round << " " << j;
      EXPECT_LE(std::fabs(points[j].y - exact.y), 0.5) << round << " " << j;
    }
    // The parameter counts in 1/1024; steps of 37 land between the flattened points too.
    for (int32_t t = 0; t <= 1024; t += 37) {
      const LongPoint p = BezierPointAt(t, cubic[0], cubic[1], cubic[2], cubic[3]);
      const DoublePoint exact = CubicAt(cubic, t / 1024.0);
      EXPECT_LE(std::fabs(p.x - exact.x), 0.5);
      EXPECT_LE(std::fabs(p.y - exact.y), 0.5);
    }
  }
}

TEST(FlattenCubic, StepsFollowTheControlPolygonExtent) {
  const struct {
    std::vector<LongPoint> cubic;
    std::vector<LongPoint> expected;
  } cases[] = {
      {{{5, 5}, {5, 5}, {5, 5}, {5, 5}}, {{5, 5}, {5, 5}, {5, 5}}},
      {{{0, 0}, {0, 0}, {4, 0}, {4, 0}}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
  };
  for (const auto& [cubic, expected] : cases)
    EXPECT_EQ(
        Collect([&cubic = cubic](PointCallback sink) { return FlattenCubic(sink, cubic.data()); }),
        expected);
  // An extent of 1000 reaches the upper limit of 32 steps, hence 33 points.
  const LongPoint wide[] = {{0, 0}, {300, 0}, {700, 0}, {1000, 0}};
  EXPECT_EQ(Collect([&](PointCallback sink) { return FlattenCubic(sink, wide); }).size(), 33u);
}

TEST(CurveKernels, SampleEachSpanSixtyFourTimes) {
  const LongPoint line[] = {{0, 0}, {1024, 0}, {2048, 0}};
  const auto spline =
      Collect([&](PointCallback sink) { return FlattenQuadraticSpline(sink, line); });
  // The first control point, 64 samples and the last control point. Samples run from the midpoint
  // 512 towards the midpoint 1536 in steps of 16, so the last is 512 + 63 * 16 = 1520.
  ASSERT_EQ(spline.size(), 66u);
  EXPECT_EQ(spline[1], (LongPoint{512, 0}));
  EXPECT_EQ(spline[64], (LongPoint{1520, 0}));
  EXPECT_EQ(spline.back(), (LongPoint{2048, 0}));
  const LongPoint bend[] = {{0, 0}, {500, 800}, {1000, 0}};
  const auto curve =
      Collect([&](PointCallback sink) { return FlattenCurveKernel(sink, bend, false); });
  // Two pieces of 32 steps and the final point, so the middle input point falls on index 32.
  ASSERT_EQ(curve.size(), 65u);
  EXPECT_EQ(curve[0], bend[0]);
  EXPECT_EQ(curve[32], bend[1]);
  EXPECT_EQ(curve[64], bend[2]);
  // The parabola through the three points.
  EXPECT_EQ(CurvePointAt(bend, 256), (LongPoint{250, 600}));
}

TEST(CurveKernels, EndModesChooseTheEndPieces) {
  const LongPoint p[] = {{0, 0}, {100, 300}, {400, 300}, {500, 0}};
  const struct {
    uint16_t mode;
    LongPoint first, last;
    // Mode 1 keeps the first end piece, mode 2 the last and mode 0 neither, which leaves the 32
    // steps between the inner points and one final point.
    size_t count;
  } cases[] = {{1, p[0], p[2], 32 + 32 + 1}, {2, p[1], p[3], 32 + 32 + 1}, {0, p[1], p[2], 33}};
  for (const auto& [mode, first, last, count] : cases) {
    const auto points = Collect(
        [&, mode = mode](PointCallback sink) { return FlattenCurveKernelEnds(sink, p, mode); });
    ASSERT_EQ(points.size(), count) << mode;
    EXPECT_EQ(points.front(), first) << mode;
    EXPECT_EQ(points.back(), last) << mode;
  }
  const auto closed =
      Collect([&](PointCallback sink) { return FlattenCurveKernel(sink, p, true); });
  EXPECT_EQ(closed.front(), p[1]);
  EXPECT_EQ(closed.back(), p[2]);
}

TEST(CurveKernels, ARefusedPointStopsEveryKernel) {
  const LongPoint p[] = {{0, 0}, {100, 300}, {400, 300}, {500, 0}};
  int calls = 0;
  const auto refuse = [&](int32_t, int32_t) {
    ++calls;
    return false;
  };
  EXPECT_FALSE(FlattenCubic(refuse, p));
  EXPECT_FALSE(FlattenQuadraticSpline(refuse, p));
  EXPECT_FALSE(FlattenCurveKernel(refuse, p, false));
  EXPECT_FALSE(FlattenCurveKernelEnds(refuse, p, 2));
  // One call for each of the four kernels: none goes on after its first refused point.
  EXPECT_EQ(calls, 4);
  // An empty list fails before the sink is called, so the count stays at four.
  EXPECT_FALSE(FlattenQuadraticSpline(refuse, {}));
  EXPECT_EQ(calls, 4);
}

}  // namespace
}  // namespace crv
