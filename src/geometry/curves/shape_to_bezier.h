// Cubic Bezier outlines of the closed-form shapes: arcs, pies and chords, ellipses, rectangles and
// rounded rectangles, and straight segments. Each appends to a Bezier point list (a start point,
// then three points a segment); a segment joins onto the array's last point when there is one.
// Every operation returns false when an append fails, keeping what was appended before.
#pragma once

#include <array>
#include <cstdint>

#include "geometry/point_array.h"
#include "geometry/point_rect.h"

namespace crv {

// A full quarter of an ellipse puts its control points 4·6786/49152 of the radius from its ends.
inline constexpr int32_t kQuarterArcFactor = 6786;

bool AppendBezierSegment(PointArray& out, const LongPoint& p0, const LongPoint& p1,
                         const LongPoint& p2, const LongPoint& p3);
bool LineToBezier(PointArray& out, const LongPoint& from, const LongPoint& to);
// A straight segment from the array's last point; false on an empty array.
bool AppendLineToBezier(PointArray& out, const LongPoint& to);
// A quarter ellipse between two adjacent axis points.
bool QuarterArcToBezier(PointArray& out, int32_t from_x, int32_t from_y, int32_t to_x,
                        int32_t to_y);

// One piece of an ellipse, relative to its centre, between the axis point `start` and the
// parametric angle `angle`: with `backward` clear the axis point lies before the angle, with it
// set after it. The points always begin at the axis point.
std::array<LongPoint, 4> PartialArcToBezier(int16_t angle, const LongPoint& start, int32_t rx,
                                            int32_t ry, bool backward);
// The piece between `axis_point` and the direction of `direction_point` about `centre`; with
// `reverse` it runs from the direction to the axis point.
bool AppendPartialArc(PointArray& out, const LongPoint& centre, int32_t rx, int32_t ry,
                      const LongPoint& axis_point, const LongPoint& direction_point, bool reverse);
// One segment from the direction of `start` to that of `end`, both in `quadrant`.
bool ArcWithinQuadrantToBezier(PointArray& out, uint16_t quadrant, const LongRect& rect,
                               const LongPoint& start, const LongPoint& end);

// The arc of the ellipse in `rect` from the direction of `start` to that of `end`, counter-
// clockwise on the screen unless `clockwise`; `pie` adds a line to the centre and `close` one
// back to the array's first point.
bool ArcToBezier(PointArray& out, const LongRect& rect, const LongPoint& start,
                 const LongPoint& end, bool pie, bool close, bool clockwise);
// Four quarters from the left end of the horizontal axis.
bool EllipseToBezier(PointArray& out, const LongRect& rect);
bool RectToBezier(PointArray& out, const LongRect& rect);
// `corner_width` and `corner_height` are the size of the corner ellipse.
bool RoundRectToBezier(PointArray& out, const LongRect& rect, int32_t corner_width,
                       int32_t corner_height);

// The rectangle with left <= right and top <= bottom.
LongRect NormalizedRect(const LongRect& rect);

}  // namespace crv
