// Circular arcs given by a start point, a point they pass through and an end point: the circle
// through the three, the arc as at most three cubic Bezier pieces, and the circle's rectangle.
#pragma once

#include <cstdint>

#include "geometry/point_array.h"
#include "geometry/point_rect.h"

namespace crv {

// Replaces the array's contents with the arc from `a` through `b` to `d` (or, with `other_arc`,
// the arc from d to a that misses b); `pie` adds a line to the centre and `close` one back to the
// first point. Without a circle (b equal to a or d, or the three collinear) the array holds the
// line from a to d. False only when the array cannot grow.
bool ArcThroughPoints(PointArray& out, const LongPoint& a, const LongPoint& d, const LongPoint& b,
                      bool close, bool other_arc, bool pie);

// The rectangle of the whole circle through the three points, or their bounds without a circle.
LongRect CircleThroughPointsRect(const LongPoint& a, const LongPoint& b, const LongPoint& d);

}  // namespace crv
