// The small 16-bit ellipse module: an ellipse set up from a 16-bit rectangle, optionally turned
// about a pivot, whose arcs and quarters are emitted at a fixed angle step. Points go to the
// callback with 16-bit coordinates; a refused point stops the emission.
#pragma once

#include <cstdint>

#include "geometry/point_callback.h"
#include "geometry/point_rect.h"
#include "geometry/trig.h"

namespace crv {

// The rectangle's sides are taken by their low 16 bits.
struct Ellipse16 {
  LongPoint centre;
  int32_t rx = 0;
  int32_t ry = 0;
  // 1 for an odd width or height: points right of or below the centre move by it.
  int32_t oddX = 0;
  int32_t oddY = 0;
  AngleTenths rotation = 0;
};

// Steps of the quality levels 1..10, in tenths of a degree; the module runs at level 7.
inline constexpr AngleTenths kEllipse16Steps[] = {90, 45, 30, 25, 20, 15, 10, 9, 6, 5};
inline constexpr int kEllipse16Level = 7;

// With a rotation the centre is turned about the pivot and the odd offsets are cleared.
Ellipse16 EllipseSetup16(const LongRect& rect, LongPoint* semi_axes, AngleTenths rotation,
                         int32_t pivot_x, int32_t pivot_y);
// Sets `ellipse` up from the rectangle, then emits its arc from `start` to `end` in increasing
// angle (a full turn more when `end` <= `start`).
bool EllipseArc16(PointCallback callback, Ellipse16& ellipse, const LongRect& rect,
                  AngleTenths start, AngleTenths end, AngleTenths rotation, int32_t pivot_x,
                  int32_t pivot_y);
// The arc of the ellipse as set up, in decreasing angle from `start` to `end`.
bool EllipseArc16Back(PointCallback callback, const Ellipse16& ellipse, AngleTenths start,
                      AngleTenths end, AngleTenths rotation);
// From 900 to 1800 (to 2700 when turned), without the odd offsets.
bool EllipseQuadrant16(PointCallback callback, const Ellipse16& ellipse, AngleTenths rotation);

}  // namespace crv
