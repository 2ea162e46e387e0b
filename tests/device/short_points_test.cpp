#include "device/short_points.h"

#include <gtest/gtest.h>

#include <vector>

namespace crv {
namespace {

std::vector<std::pair<int, int>> Buffer() {
  std::vector<std::pair<int, int>> out;
  for (const POINT& p : ShortPoints()) out.emplace_back(p.x, p.y);
  return out;
}

using Points = std::vector<std::pair<int, int>>;

TEST(ShortPoints, SegmentsAreClippedIntoTheSafeRange) {
  const struct {
    std::vector<LongPoint> in;
    bool closed;
    Points out;
  } cases[] = {
      {{{-20000, 100}, {100, 100}}, false, {{-8192, 100}, {100, 100}}},
      {{{-20000, 100}, {-20000, 200}}, false, {{-8192, 100}, {-8192, 200}}},
      // Crossing the bottom border halfway along.
      {{{0, 16000}, {0, 17000}, {1000, 17000}}, false, {{0, 16000}, {0, 16384}, {1000, 16384}}},
      {{{0, 0}, {100000, 100000}}, false, {{0, 0}, {16384, 16384}}},
      // Already closed: no closing segment, and the figure ends on its first point.
      {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}, true, {{0, 0}, {10, 0}, {10, 10}, {0, 0}}},
      {{{0, 0}, {10, 0}, {10, 10}}, true, {{0, 0}, {10, 0}, {10, 10}, {0, 0}}},
      {{{5, 5}}, true, {}},
      // Repeats are dropped, on the limits as well as inside them.
      {{{0, 0}, {0, 0}, {16384, 0}, {16384, 0}, {16384, -8192}},
       true,
       {{0, 0}, {16384, 0}, {16384, -8192}, {0, 0}}},
      {{{7, 7}, {7, 7}}, false, {{7, 7}}},
  };
  for (const auto& c : cases) {
    const size_t n = ClipToShortPoints(c.in, c.closed, true);
    EXPECT_EQ(n, c.out.size());
    EXPECT_EQ(Buffer(), c.out);
  }
}

// A line far beyond 16 bits keeps its direction where it is cut.
TEST(ShortPoints, ACutLongLineStaysOnItsLine) {
  const std::vector<LongPoint> line = {{-1'000'000, -500'000}, {1'000'000, 500'000}};
  ASSERT_EQ(ClipToShortPoints(line, false, true), 2u);
  for (const POINT& p : ShortPoints()) {
    EXPECT_NEAR(p.y, p.x / 2.0, 1.0);
    EXPECT_GE(p.x, kShortClipMin);
    EXPECT_LE(p.x, kShortClipMax);
  }
}

TEST(ShortPoints, AppendingKeepsEarlierFigures) {
  const std::vector<LongPoint> a = {{0, 0}, {1, 1}}, b = {{2, 2}, {3, 3}, {4, 4}};
  ClipToShortPoints(a, false, true);
  EXPECT_EQ(ClipToShortPoints(b, false, false), 3u);
  EXPECT_EQ(ShortPoints().size(), 5u);
  // A figure that starts where the last one ended still gets its first point.
  const std::vector<LongPoint> c = {{4, 4}, {5, 5}};
  EXPECT_EQ(ClipToShortPoints(c, false, false), 2u);
  EXPECT_EQ(ShortPoints().size(), 7u);
}

TEST(ShortPoints, BezierTailsArePaddedToWholeSegments) {
  const std::vector<LongPoint> six = {{0, 0}, {3, 3}, {6, 6}, {9, 0}, {12, 6}, {15, 3}};
  EXPECT_EQ(StoreShortBezierPoints(six, false), 7u);
  // P4 + (P3 - P4) / 3 and P4 + (P5 - P4) / 3, truncating.
  EXPECT_EQ(Buffer(), (Points{{0, 0}, {3, 3}, {6, 6}, {9, 0}, {11, 4}, {13, 5}, {15, 3}}));
  const std::vector<LongPoint> five(six.begin(), six.begin() + 5);
  EXPECT_EQ(StoreShortBezierPoints(five, false), 7u);
  EXPECT_EQ(Buffer(), (Points{{0, 0}, {3, 3}, {6, 6}, {9, 0}, {9, 0}, {12, 6}, {12, 6}}));
  const std::vector<LongPoint> far = {{-40000, 0}, {0, 40000}};
  StoreShortBezierPoints(far, false);
  EXPECT_EQ(Buffer().front(), (std::pair{-32767, 0}));
  EXPECT_EQ(StoreShortBezierPoints(std::span(six).first(2), true), 0u);
}

}  // namespace
}  // namespace crv
