// Traces small ellipses, arcs, pies and rounded-rectangle outlines point by point with an
// incremental midpoint decision, quadrant by quadrant, in the engine's direction of increasing
// angle from the top point. Coordinates are 16-bit: callers move the figure near the origin.
#pragma once

#include <cstdint>

#include "geometry/point_callback.h"
#include "geometry/point_rect.h"
#include "geometry/trig.h"

namespace crv {

// Flags of `EllipseArcPoints`.
inline constexpr uint16_t kEllipseArcMask = 0x07;   // any of these: trace an arc from start to end
inline constexpr uint16_t kEllipsePie = 0x04;       // end with the centre
inline constexpr uint16_t kEllipseWalkFlag = 0x08;  // the flattener's mark; no effect on the walk
inline constexpr uint16_t kEllipseRoundCorners = 0x10;

// Hands every point of the 8-connected outline of the ellipse inscribed in `rect` (whose sides
// are taken by their low 16 bits) to `callback`; in arc mode from the direction of `start` to
// that of `end` (null counts as (0, 0)), both ends exact. In rounded-corner mode `start` also
// moves the right and bottom halves apart. The walk goes on when the callback refuses a point;
// the result is the last call's, false when nothing was emitted.
bool EllipseArcPoints(PointCallback callback, const LongRect& rect, const LongPoint* start,
                      const LongPoint* end, uint16_t flags);

// The point at parametric angle `angle` of the ellipse `width` by `height` (low 16 bits), turned
// by `rotation`, relative to its centre.
LongPoint EllipsePointAt(int32_t width, int32_t height, AngleTenths angle, AngleTenths rotation);

}  // namespace crv
