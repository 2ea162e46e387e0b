/*
 * Checks how an edge is split into runs of grid points that share one minor coordinate. Fixed
 * cases pin down ties and end points, and a plain point-by-point walk serves as the reference for
 * thousands of random edges. The last test covers the walkers over whole point arrays and how a
 * callback stops them.
 */
#include "geometry/line_stepper.h"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/point_array.h"

namespace crv {
namespace {

// A run goes from start to end inclusive along axis, and other is the fixed coordinate across it.
// For an edge that goes backwards, start is greater than end.
struct StepRun {
  int32_t start, end, other;
  RunAxis axis;
  friend bool operator==(const StepRun&, const StepRun&) = default;
};

std::vector<StepRun> Runs(LongPoint from, LongPoint to) {
  std::vector<StepRun> runs;
  // The callback keeps asking for more, so the walk must report completion. EXPECT is used because
  // the fatal ASSERT macros need a function that returns void.
  EXPECT_TRUE(EdgeRuns(
      [&](int32_t start, int32_t end, int32_t other, RunAxis axis) {
        runs.push_back({start, end, other, axis});
        return true;
      },
      from, to));
  return runs;
}

constexpr RunAxis H = RunAxis::Horizontal, V = RunAxis::Vertical;

// The last point isn't guaranteed to be part of a run: (0, 0) to (4, 4) ends with the run at 3,
// and a diagonal counts as vertical. Ties depend on the vertical direction, so the edge to (0, -1)
// reaches -1 while the one to (0, 1) stays at 0.
TEST(LineStepper, EdgesSplitIntoRunsOfOneMinorCoordinate) {
  const struct {
    LongPoint from, to;
    std::vector<StepRun> runs;
  } cases[] = {
      {{0, 0}, {4, 0}, {{0, 4, 0, H}}},
      {{0, 0}, {4, 1}, {{0, 1, 0, H}, {2, 4, 1, H}}},
      {{4, 1}, {0, 0}, {{4, 3, 1, H}, {2, 0, 0, H}}},
      {{0, 0}, {4, 4}, {{0, 0, 0, V}, {1, 1, 1, V}, {2, 2, 2, V}, {3, 3, 3, V}}},
      {{0, 0}, {1, 0}, {{0, 0, 0, H}}},
      {{0, 0}, {0, 0}, {}},
      {{0, 0}, {5, 2}, {{0, 0, 0, H}, {1, 3, 1, H}, {4, 5, 2, H}}},
      {{3, 0}, {3, -3}, {{0, -3, 3, V}}},
      {{0, 0}, {0, -1}, {{0, -1, 0, V}}},
      {{0, 0}, {-1, 0}, {{0, 0, 0, H}}},
      {{0, 0}, {0, 1}, {{0, 0, 0, V}}},
  };
  for (const auto& [from, to, runs] : cases)
    EXPECT_EQ(Runs(from, to), runs) << from.x << "," << from.y;
  // The extremes of the coordinate range do not overflow.
  EXPECT_EQ(Runs({INT32_MIN, 0}, {INT32_MAX, 0}),
            (std::vector<StepRun>{{INT32_MIN, INT32_MAX, 0, H}}));
}

// The walk one point at a time: a point joins the run while the error term stays positive.
std::vector<StepRun> PointByPointRuns(LongPoint from, LongPoint to) {
  // Differences are taken in 64 bits because INT32_MIN to INT32_MAX spans 4294967295.
  const int64_t dx = int64_t{to.x} - from.x, dy = int64_t{to.y} - from.y;
  const bool alongX = std::abs(dy) < std::abs(dx);
  const int64_t d = alongX ? std::abs(dx) : std::abs(dy), m = alongX ? std::abs(dy) : std::abs(dx);
  const int64_t s = (alongX ? dx : dy) < 0 ? -1 : 1, t = (alongX ? dy : dx) < 0 ? -1 : 1;
  int64_t major = alongX ? from.x : from.y, minor = alongX ? from.y : from.x;
  // The error starts at half the length, rounded up for upward edges. From (0, 0) to (4, 1) it
  // starts at 2, drops to 1 and then 0, which ends the first run at x = 1; the second takes x = 2
  // to 4.
  int64_t e = dy >= 0 ? d / 2 : (d + 1) / 2, n = d;
  std::vector<StepRun> runs;
  while (n > 0) {
    int64_t end = major;
    for (;;) {
      // The count is spent before the error is tested, so a run that breaks on the error has also
      // used up a step.
      if (n-- <= 0) break;
      e -= m;
      if (e <= 0) break;
      end += s;
    }
    runs.push_back({int32_t(major), int32_t(end), int32_t(minor), alongX ? H : V});
    e += d;
    minor += t;
    major = end + s;
  }
  return runs;
}

TEST(LineStepper, RunsMatchAWalkOfOnePointAtATime) {
  uint32_t seed = 7;
  const auto next = [&](int32_t range) {
    seed = seed * 1664525u + 1013904223u;
    // The shift leaves 24 bits, so the conversion isn't negative and the remainder is centred: a
    // range of 9 gives -4 to 4. Such small ranges produce many ties and empty edges.
    return int32_t(seed >> 8) % range - range / 2;
  };
  for (int i = 0; i < 3000; ++i) {
    const int32_t range = i % 3 == 0 ? 9 : i % 3 == 1 ? 200 : 5000;
    const LongPoint from{next(range), next(range)}, to{next(range), next(range)};
    EXPECT_EQ(Runs(from, to), PointByPointRuns(from, to))
        << from.x << "," << from.y << " " << to.x << "," << to.y;
  }
}

TEST(LineStepper, PointWalksVisitEachGridPointAndStopWhenAsked) {
  const LongPoint path[] = {{0, 0}, {2, 0}, {2, -2}};
  std::vector<LongPoint> seen;
  EXPECT_TRUE(WalkPointArrayEdges(
      [&](int32_t x, int32_t y) {
        seen.push_back({x, y});
        return true;
      },
      path));
  // Edges are walked separately, so the corner (2, 0) is reported as the end of one and the start
  // of the next.
  EXPECT_EQ(seen, (std::vector<LongPoint>{{0, 0}, {1, 0}, {2, 0}, {2, 0}, {2, -1}, {2, -2}}));
  int calls = 0;
  EXPECT_FALSE(WalkPointArrayEdges([&](int32_t, int32_t) { return ++calls < 2; }, path));
  // The refusal on the second call ends the whole walk, not just the current edge.
  EXPECT_EQ(calls, 2);
  const LongPoint one[] = {{1, 1}};
  // A single point or an empty array has no edges. The callback isn't called, so its false can't
  // turn the result.
  EXPECT_TRUE(WalkPointArrayEdges([](int32_t, int32_t) { return false; }, one));
  EXPECT_TRUE(StepPointArrayEdges([](int32_t, int32_t, int32_t, RunAxis) { return false; }, {}));
}

}  // namespace
}  // namespace crv
