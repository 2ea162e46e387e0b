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
// 32-bit differences and halves, as stored rectangles have always been measured.
constexpr int32_t RectWidth(const LongRect& r) {
  return static_cast<int32_t>(uint32_t(r.right) - uint32_t(r.left));
}
constexpr int32_t RectHeight(const LongRect& r) {
  return static_cast<int32_t>(uint32_t(r.bottom) - uint32_t(r.top));
}
// Truncated toward zero, the sum taken in 64 bits.
constexpr int32_t RectCenterX(const LongRect& r) { return Midway(r.left, r.right); }
constexpr int32_t RectCenterY(const LongRect& r) { return Midway(r.top, r.bottom); }
// p2 - p1, componentwise, wrapping.
constexpr LongPoint PointDifference(LongPoint p1, LongPoint p2) {
  return {static_cast<int32_t>(uint32_t(p2.x) - uint32_t(p1.x)),
          static_cast<int32_t>(uint32_t(p2.y) - uint32_t(p1.y))};
}
constexpr bool PointsDiffer(const LongPoint& p, const LongPoint& q) {
  return p.x != q.x || p.y != q.y;
}
constexpr void ClearPoint(LongPoint& p) { p = {0, 0}; }
inline void TranslateMatrixD(CMatrix& m, double dx, double dy) {
  m.tx += dx;
  m.ty += dy;
}
void OffsetLongRect(LongRect& r, LongPoint delta);
void NormaliseLongRect(LongRect& r);
// The box of the four corners of `r` under `m`.
LongRect MapRectCorners(const LongRect& r, const CMatrix& m);
// Tenths of a degree to radians, angles above 1800 taken as the negative turn.
double TenthsToRadians(int32_t angle);

}  // namespace crv
