// The records in which the engine passes positions and extents: 32-bit points and rectangles in
// world units (1/25400 inch) or device pixels, their double twins, and the few operations that
// everything else uses on them.
#pragma once

#include <cstdint>
#include <limits>

#include "base/arithmetic.h"

namespace crv {

struct LongPoint {
  int32_t x = 0;
  int32_t y = 0;

  friend constexpr bool operator==(const LongPoint&, const LongPoint&) = default;
};

// Bounds are inclusive: a rectangle is non-empty when left <= right and top <= bottom.
struct LongRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  friend constexpr bool operator==(const LongRect&, const LongRect&) = default;
};

struct DoublePoint {
  double x = 0;
  double y = 0;

  friend constexpr bool operator==(const DoublePoint&, const DoublePoint&) = default;
  friend constexpr DoublePoint operator+(DoublePoint p, DoublePoint q) {
    return {p.x + q.x, p.y + q.y};
  }
  friend constexpr DoublePoint operator*(DoublePoint p, double s) { return {p.x * s, p.y * s}; }
  friend constexpr DoublePoint operator/(DoublePoint p, double s) { return {p.x / s, p.y / s}; }
};

struct DoubleRect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;

  friend constexpr bool operator==(const DoubleRect&, const DoubleRect&) = default;
};

// The start of every bounds accumulation: its union with any rectangle is that rectangle. Right
// and bottom are -2147483647, not the most negative value, as stored drawings have it.
inline constexpr LongRect kEmptyLongRect{0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF};

// What a failed double intersection stores: the largest finite double on the left and top, the
// smallest positive normal double (not the most negative one) on the right and bottom.
inline constexpr DoubleRect kEmptyDoubleRect{
    std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
    std::numeric_limits<double>::min(), std::numeric_limits<double>::min()};

// `out` may be `a` or `b`. Union stores its result in either case and answers whether it is
// non-empty; intersection stores the empty rectangle and answers false when the two do not
// overlap (touching counts as overlapping).
bool UnionLongRect(const LongRect& a, const LongRect& b, LongRect& out);
bool IntersectLongRect(const LongRect& a, const LongRect& b, LongRect& out);
bool UnionDoubleRect(const DoubleRect& a, const DoubleRect& b, DoubleRect& out);
bool IntersectDoubleRect(const DoubleRect& a, const DoubleRect& b, DoubleRect& out);

// Alignment codes of `GetRectAnchor`: bits 4-7 of the low byte choose x, bits 0-3 choose y; 0 is
// the low edge, 2 the high edge, anything else the middle. The high byte is ignored.
inline constexpr uint16_t kAnchorTopLeft = 0x00;
inline constexpr uint16_t kAnchorCentre = 0x11;
inline constexpr uint16_t kAnchorBottomRight = 0x22;

// The mid values are the 32-bit sum halved, truncating toward zero.
LongPoint GetRectAnchor(const LongRect& r, uint16_t alignment);
// The anchor `kAnchorCentre`.
constexpr LongPoint CentreOfRect(const LongRect& r) {
  return {Midway(r.left, r.right), Midway(r.top, r.bottom)};
}
// The point halfway from `a` to `b`, each coordinate as `Midway`.
constexpr LongPoint Halfway(const LongPoint& a, const LongPoint& b) {
  return {Midway(a.x, b.x), Midway(a.y, b.y)};
}

inline DoublePoint AddDoublePoints(DoublePoint p, DoublePoint q) { return p + q; }
inline DoublePoint ScaleDoublePoint(DoublePoint p, double s) { return p * s; }
inline DoublePoint DivideDoublePoint(DoublePoint p, double s) { return p / s; }

// Exact.
inline DoublePoint PointToDoublePoint(LongPoint p) { return {double(p.x), double(p.y)}; }

// Truncates each coordinate toward zero, as callers rely on; values beyond the 32-bit range
// saturate and NaN gives 0.
LongPoint DoublePointToPoint(DoublePoint p);

// Sets `r` to `kEmptyLongRect`.
inline void SetEmptyBounds(LongRect& r) { r = kEmptyLongRect; }

}  // namespace crv
