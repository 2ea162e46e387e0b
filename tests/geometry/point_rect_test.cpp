/*
 * Checks rectangle union and intersection, anchor points and the conversions between integer and
 * double points. Union and intersection return whether a result exists and write the output
 * rectangle in either case, so callers can rely on its contents after a false return. Edges count
 * as part of a rectangle, which makes a single point a valid, non-empty one.
 */
#include "geometry/point_rect.h"

#include <gtest/gtest.h>

namespace crv {
namespace {

TEST(Rects, UnionStartsFromTheEmptyRectangle) {
  LongRect out;
  EXPECT_FALSE(UnionLongRect(kEmptyLongRect, kEmptyLongRect, out));
  EXPECT_EQ(out, kEmptyLongRect);
  // LongRect{} is the point at the origin, not the empty rectangle, so this union succeeds.
  EXPECT_TRUE(UnionLongRect(kEmptyLongRect, LongRect{}, out));
  EXPECT_EQ(out, LongRect{});
  DoubleRect d;
  EXPECT_TRUE(UnionDoubleRect({0, 0, 1, 1}, {2, 2, 3, 3}, d));
  EXPECT_EQ(d, (DoubleRect{0, 0, 3, 3}));
}

TEST(Rects, TouchingRectanglesIntersectInTheirEdge) {
  const struct {
    LongRect a, b, out;
    bool overlap;
  } cases[] = {
      {{0, 0, 10, 10}, {10, 10, 20, 20}, {10, 10, 10, 10}, true},
      {{0, 0, 10, 10}, {11, 0, 20, 10}, kEmptyLongRect, false},
      {{0, 0, 10, 10}, {5, -5, 7, 20}, {5, 0, 7, 10}, true},
  };
  for (const auto& [a, b, expected, overlap] : cases) {
    LongRect out;
    EXPECT_EQ(IntersectLongRect(a, b, out), overlap);
    EXPECT_EQ(out, expected);
    // Into one of its own inputs.
    LongRect in_place = a;
    EXPECT_EQ(IntersectLongRect(in_place, b, in_place), overlap);
    EXPECT_EQ(in_place, expected);
  }
  DoubleRect d;
  EXPECT_FALSE(IntersectDoubleRect({0, 0, 1, 1}, {2, 2, 3, 3}, d));
  // With no overlap the result is inverted: a huge left edge and a right edge barely above zero.
  EXPECT_EQ(d.left, 1.7976931348623157e308);
  EXPECT_EQ(d.right, 2.2250738585072014e-308);
}

// The high four bits of the low byte choose x and the low four choose y: 0x20 is right and top,
// 0x02 left and bottom. Middles truncate toward zero, so -3 and 0 give -1. Bits above the low byte
// are ignored.
TEST(Rects, AnchorsFollowTheLowByteOfTheCode) {
  const LongRect r{-3, 10, 0, 21};
  const struct {
    uint16_t code;
    LongPoint anchor;
  } cases[] = {{0x00, {-3, 10}}, {0x11, {-1, 15}}, {0x0111, {-1, 15}}, {0x22, {0, 21}},
               {0x20, {0, 10}},  {0x02, {-3, 21}}, {0x30, {-1, 10}}};
  for (const auto& [code, anchor] : cases) EXPECT_EQ(GetRectAnchor(r, code), anchor) << code;
  // The edge sums pass the 32-bit range, as in 2000000000 + 2000000002, so the midpoint needs
  // wider arithmetic.
  EXPECT_EQ(GetRectAnchor({2000000000, -2000000001, 2000000002, -2000000000}, 0x11),
            (LongPoint{2000000001, -2000000000}));
}

TEST(Points, DoublesTruncateTowardZeroOnTheWayBack) {
  EXPECT_EQ(DoublePointToPoint({2.9, -2.9}), (LongPoint{2, -2}));
  // Out-of-range doubles stop at the 32-bit limits instead of wrapping.
  EXPECT_EQ(DoublePointToPoint({1e300, -1e300}), (LongPoint{INT32_MAX, INT32_MIN}));
  EXPECT_EQ(PointToDoublePoint({INT32_MIN, 7}), (DoublePoint{-2147483648.0, 7}));
  EXPECT_EQ(AddDoublePoints({1, 2}, {3, 4}), (DoublePoint{4, 6}));
  EXPECT_EQ(DivideDoublePoint(ScaleDoublePoint({1, 2}, 3), 2), (DoublePoint{1.5, 3}));
}

}  // namespace
}  // namespace crv
