/*
 * Checks how point arrays grow, where their size limit lies, how appended points are merged and
 * how arrays are stored. Capacities are compared exactly, because the slack is part of the
 * expected behaviour. The stream tests fill the target with old points before reading, so that
 * leftovers from a failed read would show.
 */
#include "geometry/point_array.h"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/poly_polygon.h"

namespace crv {
namespace {

// Points with rising x and a y that bends, so neighbours are distinct and the whole isn't one
// straight run.
std::vector<LongPoint> Line(size_t n) {
  std::vector<LongPoint> points(n);
  for (size_t i = 0; i < n; ++i) points[i] = {int32_t(i), int32_t(i * i % 7)};
  return points;
}

// Ten points get 10 + 32 places. The next 32 fill them exactly without growth, and one more needs
// 43 + 32 = 75.
TEST(PointArray, GrowthFollowsTheShortfallPlusThirtyTwo) {
  PointArray a;
  ASSERT_TRUE(AppendPoints(a, Line(10)));
  EXPECT_EQ(a.size(), 10u);
  EXPECT_EQ(a.capacity(), 42u);
  ASSERT_TRUE(AppendPoints(a, Line(32)));
  EXPECT_EQ(a.capacity(), 42u);
  ASSERT_TRUE(AppendPoints(a, Line(1)));
  EXPECT_EQ(a.capacity(), 75u);
}

TEST(PointArray, CapacityStaysBelowTheLimit) {
  // 32,767 points at most; near the limit the growth slack gives way, so that every count up to
  // it can be appended.
  const struct {
    size_t appended;
    bool fits;
    size_t capacity;
  } cases[] = {{32635, true, 32767},
               {32636, true, 32767},
               {32667, true, 32767},
               {32668, false, 100},
               {32000, true, 32132}};
  for (const auto& [appended, fits, capacity] : cases) {
    PointArray a;
    // Growing by hand adds no slack, so the array is exactly full before the append under test. A
    // refused append must leave both size and capacity at 100.
    ASSERT_TRUE(GrowPointArray(a, 100));
    ASSERT_TRUE(AppendPoints(a, Line(100)));
    EXPECT_EQ(AppendPoints(a, Line(appended)), fits) << appended;
    // On top of the first 100 points, 32635 more leave room for all 32 spare places, 32667 fill
    // the limit with none, and 32668 exceed it by one.
    EXPECT_EQ(a.size(), fits ? 100 + appended : 100u) << appended;
    EXPECT_EQ(a.capacity(), capacity) << appended;
  }
  PointArray full(Line(32766));
  EXPECT_TRUE(AppendPointMerged(full, {-5, -5}));
  EXPECT_EQ(full.size(), 32767u);
  EXPECT_FALSE(AppendPointMerged(full, {-9, -7}));
  PointArray c;
  EXPECT_FALSE(GrowPointArray(c, 32768));
  EXPECT_TRUE(GrowPointArray(c, 32767));
  // The argument is an increase and not a total, so even 1 is too much for an array at the limit.
  EXPECT_FALSE(GrowPointArray(c, 1));
  // A constructor can't return a failure, so too many points give an empty array.
  EXPECT_TRUE(PointArray(Line(32768)).empty());
  EXPECT_EQ(PointArray(Line(32767)).capacity(), 32767u);
  // More than 16-bit memory held: 8,190 points and on.
  EXPECT_EQ(PointArray(Line(20000)).size(), 20000u);
}

// The second (0, 0) is a repeat, and (2, 0) replaces (1, 0) because it continues the same line,
// which leaves three points. Appending (2, 2) likewise replaces (2, 1), so the size stays at three
// while the last point moves.
TEST(PointArray, MergedAppendsDropRepeatsAndRuns) {
  PointArray a;
  const LongPoint points[] = {{0, 0}, {0, 0}, {1, 0}, {2, 0}, {2, 1}};
  ASSERT_TRUE(AppendPointsMerged(a, points));
  EXPECT_EQ(a.points().size(), 3u);
  EXPECT_EQ(a.back(), (LongPoint{2, 1}));
  ASSERT_TRUE(AppendPointMerged(a, {2, 2}));
  EXPECT_EQ(a.size(), 3u);
  EXPECT_EQ(a.back(), (LongPoint{2, 2}));
  std::vector<LongPoint> three = {{1, 1}, {2, 2}, {3, 3}};
  ReversePoints(three);
  EXPECT_EQ(three, (std::vector<LongPoint>{{3, 3}, {2, 2}, {1, 1}}));
}

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  return std::vector<uint8_t>(values.begin(), values.end());
}

// The count has two bytes and each point eight, low byte first, so two points take 18 bytes.
TEST(PointArray, StreamFormIsACountAndThePoints) {
  const struct {
    std::vector<LongPoint> points;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {{}, Bytes({0, 0})},
      {{{1, -1}}, Bytes({1, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})},
      {{{0x01020304, 5}, {-2, 0x7FFFFFFF}},
       Bytes({2, 0, 4, 3, 2, 1, 5, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})},
  };
  for (const auto& [points, bytes] : cases) {
    ByteWriter writer;
    ASSERT_TRUE(WritePointArray(writer, points));
    EXPECT_EQ(writer.bytes(), bytes);
    EXPECT_EQ(PointArrayStreamSize(points), bytes.size());
    ByteReader reader(bytes);
    PointArray read(Line(3));
    ASSERT_TRUE(ReadPointArrayWithCapacity(reader, read));
    EXPECT_EQ(std::vector<LongPoint>(read.begin(), read.end()), points);
    // Reading allocates exactly the stored count, without the slack of an append.
    EXPECT_EQ(read.capacity(), points.size());
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      ByteReader torn(std::span<const uint8_t>(bytes).first(cut));
      PointArray damaged(Line(3));
      EXPECT_FALSE(ReadPointArray(torn, damaged)) << cut;
      // The old points are gone after a failure too, wherever the bytes ended.
      EXPECT_TRUE(damaged.empty());
    }
  }
}

TEST(PointArray, StoredCountsBeyondTheLimitAreRefused) {
  // Both counts come with all their points, so 32768 is refused for its size and not for missing
  // bytes.
  for (const uint16_t count : {uint16_t{20000}, uint16_t{32768}}) {
    ByteWriter writer;
    ASSERT_TRUE(writer.WriteFields(count));
    for (int i = 0; i < count; ++i) ASSERT_TRUE(writer.WriteFields(int32_t{i}, int32_t{-i}));
    ByteReader reader(writer.bytes());
    std::vector<LongPoint> points = Line(2);
    EXPECT_EQ(ReadPointArray(reader, points), count <= kMaxPointCount) << count;
    EXPECT_EQ(points.size(), count <= kMaxPointCount ? count : 0u) << count;
  }
  std::vector<LongPoint> points = Line(2);
  // A count that the bytes do not back allocates nothing first.
  const auto huge = Bytes({0xFD, 0x1F});
  // The two bytes give a count of 0x1FFD, or 8189 points, and no coordinates follow.
  ByteReader short_reader(huge);
  EXPECT_FALSE(ReadPointArray(short_reader, points));
}

}  // namespace
}  // namespace crv
