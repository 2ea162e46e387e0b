/*
 * Exercises the point routines on small literal lists. The append and prepend routines take a
 * buffer and the count of points already in it and return the new count, so the caller has to
 * carry that count from call to call and trim the buffer itself. Duplicate removal likewise
 * returns a count to resize to.
 */
#include "geometry/point_kernels.h"

#include <gtest/gtest.h>

#include <vector>

namespace crv {
namespace {

std::vector<LongPoint> AppendAll(std::vector<LongPoint> points) {
  // One slot more than the input, so the count stays below the buffer size even when nothing
  // merges.
  std::vector<LongPoint> buffer(points.size() + 1);
  size_t count = 0;
  for (const LongPoint& p : points) count = AppendPointMerged(buffer, count, p);
  buffer.resize(count);
  return buffer;
}

// A middle point goes only when the run continues in the same axial or diagonal direction. {2, 1}
// stays although it is collinear, and turning back from {1, 0} to {0, 0} keeps the turning point.
TEST(PointKernels, MergingKeepsOnlyTheCornersOfAxialAndDiagonalRuns) {
  const struct {
    std::vector<LongPoint> in, out;
  } cases[] = {
      {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{0, 0}, {3, 0}}},
      {{{0, 0}, {1, 1}, {2, 2}, {3, 2}}, {{0, 0}, {2, 2}, {3, 2}}},
      {{{0, 0}, {2, 1}, {4, 2}}, {{0, 0}, {2, 1}, {4, 2}}},
      {{{0, 0}, {1, 0}, {0, 0}}, {{0, 0}, {1, 0}, {0, 0}}},
      {{{0, 0}, {0, 5}, {0, 5}}, {{0, 0}, {0, 5}}},
      {{{0, 0}, {0, -5}, {0, -7}, {-2, -9}, {-4, -11}}, {{0, 0}, {0, -7}, {-4, -11}}},
      {{{5, 5}}, {{5, 5}}},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(AppendAll(in), out);
}

TEST(PointKernels, PrependingGrowsTowardTheStart) {
  std::vector<LongPoint> buffer(4);
  size_t count = 0;
  for (LongPoint p : {LongPoint{0, 0}, LongPoint{1, 0}, LongPoint{2, 0}}) {
    count = PrependPointMerged(buffer, count, p);
  }
  EXPECT_EQ(count, 2u);
  // Points fill from the back: the first sits in the last slot, and {2, 0} has replaced {1, 0} in
  // front of it.
  EXPECT_EQ(buffer[3], (LongPoint{0, 0}));
  EXPECT_EQ(buffer[2], (LongPoint{2, 0}));
  count = PrependPointMerged(buffer, count, {2, 0});
  count = PrependPointMerged(buffer, count, {2, 7});
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(buffer[1], (LongPoint{2, 7}));
}

TEST(PointKernels, RepeatsBoundsScalesAndOffsets) {
  // Only neighbouring repeats go; the last {1, 1} stays because {2, 2} separates it from the
  // others.
  std::vector<LongPoint> points = {{1, 1}, {1, 1}, {2, 2}, {1, 1}};
  points.resize(RemoveDuplicatePoints(points));
  EXPECT_EQ(points, (std::vector<LongPoint>{{1, 1}, {2, 2}, {1, 1}}));
  EXPECT_EQ(PointsBounds({}), kEmptyLongRect);
  const LongPoint one[] = {{4, -3}};
  EXPECT_EQ(PointsBounds(one), (LongRect{4, -3, 4, -3}));
  LongRect r{0, 0, 1, 1};
  ExtendRectByPoints(r, points);
  EXPECT_EQ(r, (LongRect{0, 0, 2, 2}));
  std::vector<LongPoint> moved = {{1, 2}, {INT32_MAX, 0}};
  OffsetPoints(moved, moved, 1, -1);
  EXPECT_EQ(moved, (std::vector<LongPoint>{{2, 1}, {INT32_MIN, -1}}));
  // Products wrap in 32 bits like the offsets above: INT32_MIN times 3 comes back to INT32_MIN.
  ScalePoints(moved, moved, 3, 0x40000000);
  EXPECT_EQ(moved, (std::vector<LongPoint>{{6, 0x40000000}, {INT32_MIN, -0x40000000}}));
}

}  // namespace
}  // namespace crv
