// The small rectangle, angle and transform routines that the drawing-object classes share, in
// world units.
#pragma once

#include <cstdint>
#include <span>

#include "geometry/matrix.h"
#include "geometry/point_rect.h"

namespace crv {

// Empty when an edge lies before its opposite; (0, 0, 0, 0) is a point, not empty.
constexpr bool IsEmptyLongRect(const LongRect& r) { return r.right < r.left || r.bottom < r.top; }
// Touching edges count as overlap.
constexpr bool LongRectsOverlap(const LongRect& a, const LongRect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}
void OffsetLongRect(LongRect& r, LongPoint delta);
void NormaliseLongRect(LongRect& r);
// The box of `points`, or the empty rectangle for none.
LongRect BoundsOfPoints(std::span<const LongPoint> points);
// The box of the four corners of `r` under `m`.
LongRect MapRectCorners(const LongRect& r, const CMatrix& m);
// Tenths of a degree to radians, angles above 1800 taken as the negative turn.
double TenthsToRadians(int32_t angle);

}  // namespace crv
