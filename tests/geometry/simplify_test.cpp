#include "geometry/simplify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <random>
#include <vector>

#include "base/arithmetic.h"

namespace crv {
namespace {

std::vector<LongPoint> Simplified(std::vector<LongPoint> points, SimplifyMode mode, uint16_t t) {
  points.resize(SimplifyPoints(points, mode, t));
  return points;
}

std::vector<LongPoint> Staircase(int steps) {
  std::vector<LongPoint> points;
  for (int i = 0; i < steps; ++i) {
    points.push_back({i, i});
    points.push_back({i + 1, i});
  }
  points.push_back({steps, steps});
  return points;
}

// The simplification as its rule reads, one step at a time and in 128 bits, for comparison.
struct Offset {
  Int128 x, y;
};
Int128 SignOf(Int128 v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
Int128 CrossOf(Offset a, Offset b) { return a.x * b.y - a.y * b.x; }
bool InWedge(Offset w, Offset left, Offset right) {
  if (CrossOf(left, w) < 0) return false;
  if (CrossOf(w, right) < 0) return false;
  return (left.x + right.x) * w.x + (left.y + right.y) * w.y > 0;
}
std::pair<Offset, Offset> EdgesOf(Offset v, Int128 t) {
  Offset left{v.x + t * SignOf(v.y), v.y - t * SignOf(v.x)};
  Offset right{v.x - t * SignOf(v.y), v.y + t * SignOf(v.x)};
  // Along an axis the edges reach the near corners.
  if ((v.x == 0) != (v.y == 0)) {
    left = {left.x - t * SignOf(v.x), left.y - t * SignOf(v.y)};
    right = {right.x - t * SignOf(v.x), right.y - t * SignOf(v.y)};
  }
  return {left, right};
}
std::vector<LongPoint> SimplifiedByTheRule(std::vector<LongPoint> points, SimplifyMode mode,
                                           int64_t t) {
  if (points.size() <= 2) return points;
  std::vector<LongPoint> walk;
  for (size_t i = 1; i < points.size(); ++i) {
    const LongPoint from = walk.empty() ? points[0] : walk.back(), to = points[i];
    if (to == from) continue;
    const int64_t dx = int64_t{to.x} - from.x, dy = int64_t{to.y} - from.y;
    const int64_t length = std::max(std::abs(dx), std::abs(dy));
    if (mode == SimplifyMode::Steps && length <= 17) {
      for (int64_t k = 1; k < length; ++k)
        walk.push_back({int32_t(from.x + k * SignOf(dx)), int32_t(from.y + k * SignOf(dy))});
    }
    walk.push_back(to);
  }
  std::vector<LongPoint> kept{points[0]};
  const auto doubled = [&](LongPoint p) {
    return Offset{2 * (Int128{p.x} - kept.back().x), 2 * (Int128{p.y} - kept.back().y)};
  };
  for (size_t next = 0; next < walk.size();) {
    size_t end = next++;
    Offset v = doubled(walk[end]);
    auto [left, right] = EdgesOf(v, t);
    Int128 d = v.x * v.x + v.y * v.y;
    while (next < walk.size()) {
      const Offset w = doubled(walk[next]);
      const auto [l, r] = EdgesOf(w, t);
      const Int128 dw = w.x * w.x + w.y * w.y;
      const bool inside = dw >= d && InWedge(w, left, right);
      if (inside) end = next;
      ++next;
      const bool narrowLeft = InWedge(l, left, right), narrowRight = InWedge(r, left, right);
      if (narrowLeft) left = l;
      if (narrowRight) right = r;
      d = dw;
      if (!inside && !narrowLeft && !narrowRight) break;
    }
    next = end + 1;
    kept.push_back(walk[end]);
  }
  // More than the list holds: it stays as it is.
  return kept.size() > points.size() ? points : kept;
}

TEST(Simplify, StraightRunsCollapseToTheirEnds) {
  std::vector<LongPoint> line;
  for (int i = 0; i < 100; ++i) line.push_back({i * 3, i});
  EXPECT_EQ(Simplified(line, SimplifyMode::Points, 1), (std::vector<LongPoint>{{0, 0}, {297, 99}}));
  EXPECT_EQ(Simplified(line, SimplifyMode::Points, 0), (std::vector<LongPoint>{{0, 0}, {297, 99}}));
  EXPECT_EQ(Simplified(Staircase(10), SimplifyMode::Points, 1),
            (std::vector<LongPoint>{{0, 0}, {10, 10}}));
  EXPECT_EQ(Simplified(Staircase(10), SimplifyMode::Points, 0), Staircase(10));
  EXPECT_EQ(Simplified({{0, 0}, {0, 0}, {5, 0}, {5, 0}, {5, 5}}, SimplifyMode::Points, 0),
            (std::vector<LongPoint>{{0, 0}, {5, 0}, {5, 5}}));
  // Corners stay.
  EXPECT_EQ(Simplified({{0, 0}, {50, 0}, {100, 0}, {100, 50}, {100, 100}}, SimplifyMode::Points, 1),
            (std::vector<LongPoint>{{0, 0}, {100, 0}, {100, 100}}));
}

TEST(Simplify, ShortListsComeBackAsTheyAre) {
  for (const auto& points : {std::vector<LongPoint>{}, std::vector<LongPoint>{{1, 1}},
                             std::vector<LongPoint>{{1, 1}, {1, 1}}}) {
    EXPECT_EQ(Simplified(points, SimplifyMode::Steps, 1), points);
  }
}

TEST(Simplify, StepModeFollowsTracedOutlines) {
  // The outline of a 10 x 5 rectangle, as the span chains hand it over.
  const std::vector<LongPoint> outline = {{0, 0}, {0, 1},  {0, 2},  {0, 3},  {0, 4},
                                          {0, 5}, {10, 5}, {10, 4}, {10, 0}, {0, 0}};
  EXPECT_EQ(Simplified(outline, SimplifyMode::Steps, 1),
            (std::vector<LongPoint>{{0, 0}, {0, 5}, {10, 5}, {10, 0}, {0, 0}}));
  // Steps past the ends of a zigzag's segments: more points stand out than the list holds, and
  // it comes back as it was.
  const std::vector<LongPoint> zigzag = {{0, 0}, {3, 1}, {0, 2}};
  EXPECT_EQ(Simplified(zigzag, SimplifyMode::Steps, 0), zigzag);
}

TEST(Simplify, RandomOutlinesKeepThePointsOfTheRule) {
  // Staircases and jagged outlines as traced, with repeats, diagonals, knight's moves and long
  // jumps, near the origin and in the corners of the 32-bit plane (as far in as a step of Steps
  // mode may pass its segment's end).
  std::mt19937 random(128);
  const auto draw = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  constexpr int32_t kLow = INT_MIN + 17, kHigh = INT_MAX - 17;
  const LongPoint origins[] = {{0, 0}, {kHigh, kHigh}, {kLow, kLow}, {kHigh, kLow}, {kLow, kHigh}};
  for (int n = 0; n < 600; ++n) {
    const LongPoint origin = origins[n % 5];
    const int64_t reach = 4000;
    const auto clamp = [&](int64_t v, int32_t o) {
      const int64_t low = std::max<int64_t>(kLow, int64_t{o} - reach);
      const int64_t high = std::min<int64_t>(kHigh, int64_t{o} + reach);
      return int32_t(std::clamp(v, low, high));
    };
    std::vector<LongPoint> points{origin};
    const int slopeX = draw(0, 6), slopeY = draw(0, 3);
    for (int k = draw(0, 300); k > 0; --k) {
      int64_t x = points.back().x, y = points.back().y;
      switch (draw(0, 9)) {
        case 0: break;  // a repeat
        case 1:
          x += draw(-40, 40);
          y += draw(-40, 40);
          break;
        case 2:
          x += draw(-2, 2);
          y += draw(-2, 2);
          break;
        default:
          // A staircase: along one axis, then the other.
          if (k % 2) {
            x += slopeX * (n % 2 ? 1 : -1);
          } else {
            y += slopeY;
          }
      }
      points.push_back({clamp(x, origin.x), clamp(y, origin.y)});
    }
    for (const SimplifyMode mode : {SimplifyMode::Steps, SimplifyMode::Points}) {
      const uint16_t t = uint16_t(n % 4 == 3 ? 5 : n % 3);
      EXPECT_EQ(Simplified(points, mode, t), SimplifiedByTheRule(points, mode, t))
          << "case " << n << " mode " << int(mode) << " tolerance " << t;
    }
  }
}

// Lists whose points lie far apart, up to the whole 32-bit plane between two of them, keep the
// points of the rule: the corridor's arithmetic goes past 64 bits there.
TEST(Simplify, PointsAcrossThePlaneKeepThePointsOfTheRule) {
  std::mt19937 random(2048);
  constexpr int32_t kLow = INT_MIN + 17, kHigh = INT_MAX - 17;
  std::uniform_int_distribution<int32_t> anywhere(kLow, kHigh), nudge(-3, 3);
  for (int n = 0; n < 400; ++n) {
    std::vector<LongPoint> points;
    if (n % 2) {
      // Points anywhere, some of them again a few units on.
      for (int k = 3 + n % 17; k > 0; --k) {
        if (!points.empty() && k % 3 == 0) {
          const LongPoint p = points.back();
          points.push_back({std::clamp(p.x + nudge(random), kLow, kHigh),
                            std::clamp(p.y + nudge(random), kLow, kHigh)});
        } else {
          points.push_back({anywhere(random), anywhere(random)});
        }
      }
    } else {
      // A long straight line from corner to corner, its points a little off it.
      const LongPoint from{anywhere(random), anywhere(random)},
          to{anywhere(random), anywhere(random)};
      for (int k = 0; k <= 12; ++k) {
        const auto along = [&](int32_t a, int32_t b) {
          return int32_t(
              std::clamp<int64_t>(a + (int64_t{b} - a) * k / 12 + nudge(random), kLow, kHigh));
        };
        points.push_back({along(from.x, to.x), along(from.y, to.y)});
      }
    }
    for (const SimplifyMode mode : {SimplifyMode::Steps, SimplifyMode::Points}) {
      const uint16_t t = uint16_t(n % 4 == 3 ? 5 : n % 3);
      EXPECT_EQ(Simplified(points, mode, t), SimplifiedByTheRule(points, mode, t))
          << "case " << n << " mode " << int(mode) << " tolerance " << t;
    }
  }
  // Steps past a segment's end near the 32-bit limits, which wrap to the other end.
  const std::vector<LongPoint> wrapping{
      {INT_MAX - 2, 0}, {INT_MAX, 10}, {INT_MAX - 30, 40}, {INT_MAX - 2, 0}};
  EXPECT_EQ(Simplified(wrapping, SimplifyMode::Steps, 1),
            SimplifiedByTheRule(wrapping, SimplifyMode::Steps, 1));
  // Just within and just beyond the spread that 64 bits hold, at the largest tolerance.
  for (const int32_t s : {(1 << 29) - 37, (1 << 29) - 36, (1 << 29) - 35, 1 << 30}) {
    const std::vector<LongPoint> points{{0, 0}, {s, 1}, {s, s}, {1, s}, {s / 2, s / 2}, {0, 1}};
    for (const SimplifyMode mode : {SimplifyMode::Steps, SimplifyMode::Points}) {
      for (const uint16_t t : {uint16_t{1}, uint16_t{65535}})
        EXPECT_EQ(Simplified(points, mode, t), SimplifiedByTheRule(points, mode, t)) << s;
    }
  }
}

TEST(Simplify, LinesCrossWhereTheyMeet) {
  EXPECT_EQ(IntersectLines({5, -10}, {5, 10}, {-3, 7}, {9, 7}), (LongPoint{5, 7}));
  EXPECT_EQ(IntersectLines({0, 0}, {10, 10}, {0, 10}, {10, 0}), (LongPoint{5, 5}));
  EXPECT_EQ(IntersectLines({0, 0}, {10, 10}, {0, 3}, {1, 3}), (LongPoint{3, 3}));
  EXPECT_EQ(IntersectLines({0, 0}, {10, 10}, {-4, 0}, {-4, 1}), (LongPoint{-4, -4}));
  EXPECT_EQ(IntersectLines({0, 1}, {3, 1}, {0, 0}, {2, 3}), (LongPoint{0, 1}));
  EXPECT_EQ(IntersectLines({0, 0}, {0, 1}, {0, 0}, {3, -2}), (LongPoint{0, 0}));
  EXPECT_EQ(IntersectLines({0, 0}, {3, 7}, {1, 0}, {4, 7}), std::nullopt);
  EXPECT_EQ(IntersectLines({0, 0}, {0, 7}, {1, 0}, {1, 7}), std::nullopt);
  EXPECT_EQ(IntersectLines({0, 2}, {5, 2}, {1, 0}, {4, 0}), std::nullopt);
}

}  // namespace
}  // namespace crv
