#include "geometry/simplify.h"

#include <gtest/gtest.h>

#include <vector>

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
