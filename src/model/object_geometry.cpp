#include "model/object_geometry.h"

#include <algorithm>
#include <array>

#include "base/arithmetic.h"
#include "geometry/point_kernels.h"

namespace crv {

void OffsetLongRect(LongRect& r, LongPoint delta) {
  r.left = WrapAdd(r.left, delta.x);
  r.right = WrapAdd(r.right, delta.x);
  r.top = WrapAdd(r.top, delta.y);
  r.bottom = WrapAdd(r.bottom, delta.y);
}

void NormaliseLongRect(LongRect& r) {
  if (r.right < r.left) std::swap(r.left, r.right);
  if (r.bottom < r.top) std::swap(r.top, r.bottom);
}

LongRect MapRectCorners(const LongRect& r, const CMatrix& m) {
  std::array<LongPoint, 4> corners{
      {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}}};
  TransformPoints(corners, m);
  return PointsBounds(corners);
}

double TenthsToRadians(int32_t angle) {
  if (angle > 1800) angle -= 3600;
  return angle * 0.0017453292520882224;
}

}  // namespace crv
