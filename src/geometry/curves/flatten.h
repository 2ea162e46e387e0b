// Polygons of the element shapes: each operation appends straight segments to a point array and
// never removes what was there. Two flags travel from the element level: `integer_kernels` picks
// the integer kernels (forward differencing, the spline and curve steppers, and for ellipses the
// Bezier route) over adaptive subdivision, and `keep_points` appends every point as it comes
// instead of through the merging append.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "geometry/point_array.h"
#include "geometry/point_rect.h"

namespace crv {

// Ellipses up to this size are traced by the integer ellipse walk.
inline constexpr int32_t kLargestWalkedEllipse = 256;

// The cubic with the same curve as the quadratic p0, p1, p2 (thirds truncating toward zero).
std::array<LongPoint, 4> QuadraticAsCubic(const LongPoint& p0, const LongPoint& p1,
                                          const LongPoint& p2);

// `segment_points` is the degree of the segments; outside 1..10 it is taken as 3, and 1 makes
// the list a polyline.
bool FlattenBezier(PointArray& out, std::span<const LongPoint> points, uint16_t segment_points,
                   bool integer_kernels, bool keep_points, int32_t tolerance);
bool FlattenArc(PointArray& out, const LongRect& rect, const LongPoint& start, const LongPoint& end,
                bool pie, bool close, bool clockwise);
// `subtype` is the spline's end mode 0-3 (any other as 0).
bool FlattenBSpline(PointArray& out, std::span<const LongPoint> controls, bool integer_kernels,
                    bool keep_points, uint16_t subtype);
bool FlattenEllipse(PointArray& out, const LongRect& rect, bool integer_kernels, bool keep_points);
// Keeps every point; `subtype` is the curve's end mode 0-3 (any other as 0).
bool FlattenCurve(PointArray& out, std::span<const LongPoint> points, uint16_t subtype);
// The five corners in the given order, without normalising.
bool FlattenRect(PointArray& out, const LongRect& rect);
bool FlattenRoundRect(PointArray& out, const LongRect& rect, int32_t corner_width,
                      int32_t corner_height);

}  // namespace crv
