#include "dimension/dimension_geometry.h"

#include <cmath>

#include "base/arithmetic.h"

namespace crv {

LongPoint MovePoint(LongPoint point, int32_t dx, int32_t dy, int32_t distance) {
  if (dy == 0) {
    const int32_t along = dx > 0 ? distance : -distance;
    return {SaturateAdd(point.x, along), point.y};
  }
  // The exact unit vector: the angle table's sine is 0 for directions within 0.05 degree of the
  // x axis, which would lose the move altogether.
  const double length = std::hypot(double(dx), double(dy));
  return {Saturate<int32_t>(point.x + distance * (dx / length)),
          Saturate<int32_t>(point.y + distance * (dy / length))};
}

LongPoint MoveTowards(LongPoint point, LongPoint target, int32_t distance) {
  return MovePoint(point, WrapSub(target.x, point.x), WrapSub(target.y, point.y), distance);
}

LongPoint FootOnParallel(LongPoint point, LongPoint through, LongPoint first, LongPoint second) {
  // The line m x - y = m a.x - a.y, and its perpendicular through the point x + m y = p.x + m p.y,
  // by Cramer's rule.
  const double m = (double(second.y) - first.y) / (double(second.x) - first.x);
  const double c1 = m * through.x - through.y;
  const double c2 = point.x + m * point.y;
  const double determinant = m * m + 1;
  const double x = (c1 * m + c2) / determinant;
  const double y = (c2 * m - c1) / determinant;
  return {Saturate<int32_t>(x), Saturate<int32_t>(y)};
}

bool InMeasuringOrder(DimensionKind kind, LongPoint first, LongPoint second) {
  if (kind == DimensionKind::Vertical)
    return first.y < second.y || (first.y == second.y && first.x <= second.x);
  return first.x < second.x || (first.x == second.x && first.y <= second.y);
}

}  // namespace crv
