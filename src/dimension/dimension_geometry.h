// The plane geometry that dimension lines are built from, in world units: moving a point along a
// direction, the foot of a point on a line, and the order of the two measured points.
#pragma once

#include <cstdint>

#include "geometry/point_rect.h"

namespace crv {

enum class DimensionKind : int16_t { Horizontal = 1, Vertical = 2, Aligned = 3 };

// `point` moved by `distance` along (dx, dy). A direction without y moves along x: backwards
// when dx is 0 or less, so that even no direction at all moves the point.
LongPoint MovePoint(LongPoint point, int32_t dx, int32_t dy, int32_t distance);
LongPoint MoveTowards(LongPoint point, LongPoint target, int32_t distance);
// The foot of `point` on the line through `through` along `first`-`second`, the line's slope and
// the perpendicular's solved in doubles and truncated. The line's direction must have an x part.
LongPoint FootOnParallel(LongPoint point, LongPoint through, LongPoint first, LongPoint second);
// True when `first` and `second` are in the order the kind measures them in: by x then y, or for
// vertical dimensions by y then x.
bool InMeasuringOrder(DimensionKind kind, LongPoint first, LongPoint second);

}  // namespace crv
