// The integer kernels that turn one curve piece into points: a cubic Bezier by exact forward
// differencing, a uniform quadratic B-spline, and the curve through points (overlapping parabolas
// blended span by span). Each hands its points to a sink and stops as soon as the sink refuses one.
#pragma once

#include <cstdint>
#include <span>

#include "geometry/point_callback.h"
#include "geometry/point_rect.h"

namespace crv {

// Curve parameters are in 1/1024 of a segment or span.
inline constexpr int32_t kCurveParameterOne = 1024;
// The points that the curve kernels sample along each piece of a curve through points,
// whatever its size.
inline constexpr size_t kCurvePointsPerPiece = 32;

// The cubic `p[0..3]` in 2 to 32 equal steps, about one per unit of control-polygon extent. True
// when every point was accepted. The first point is exactly p[0] and the last exactly p[3].
bool FlattenCubic(PointCallback sink, const LongPoint* p);

// One coordinate of the cubic at `t` (0..1024 only), rounded half away from zero: a mean of
// the four values, so never beyond the least and greatest of them.
int32_t BezierCoordinateAt(int32_t t, int64_t a, int64_t b, int64_t c, int64_t d);
// The cubic at `t` (0..1024), rounded half away from zero.
LongPoint BezierPointAt(int32_t t, const LongPoint& p0, const LongPoint& p1, const LongPoint& p2,
                        const LongPoint& p3);

// The uniform quadratic B-spline of `points` (at least 2), from the first point to the last. The
// result is the last call's, or false when a point was refused or there are no points.
bool FlattenQuadraticSpline(PointCallback sink, std::span<const LongPoint> points);

// The curve through `points` (at least 3). Open, it runs from the first point to the last; closed,
// from the second to the last but one, the outer points only steering the tangents.
bool FlattenCurveKernel(PointCallback sink, std::span<const LongPoint> points, bool closed);

// As `FlattenCurveKernel`, with the end pieces chosen by `mode`: 1 runs from the first point to
// the last but one, 2 from the second point to the last, any other mode from the second to the
// last but one.
bool FlattenCurveKernelEnds(PointCallback sink, std::span<const LongPoint> points, uint16_t mode);

// The point at `t` of the parabola through p0 (t = 0), p1 (512) and p2 (1024); any `t` is
// extrapolated.
LongPoint CurvePointAt(const LongPoint& p0, const LongPoint& p1, const LongPoint& p2, int32_t t);
inline LongPoint CurvePointAt(const LongPoint* points, int32_t t) {
  return CurvePointAt(points[0], points[1], points[2], t);
}
inline LongPoint CurvePointAt3(int32_t t, const LongPoint& p0, const LongPoint& p1,
                               const LongPoint& p2) {
  return CurvePointAt(p0, p1, p2, t);
}

}  // namespace crv
