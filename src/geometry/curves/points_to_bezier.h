// Cubic Bezier forms of the point-list shapes: polylines, curves through points and uniform cubic
// B-splines, and a clamped cubic B-spline with its own knots. Unlike the shape conversions, these
// join onto a non-empty array with a straight connector of their own.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "geometry/point_array.h"
#include "geometry/point_rect.h"

namespace crv {

// Where a uniform B-spline starts and ends.
enum class SplineEndMode : uint16_t {
  BothFree = 0,
  StartOnFirst = 1,  // starts at the first control point, ends free
  EndOnLast = 2,     // starts free, ends at the last control point
};

bool PolylineToBezier(PointArray& out, std::span<const LongPoint> points);
// A closed curve is one whose last point equals its first; `close` adds a straight line back to
// the array's first point.
bool CurveToBezier(PointArray& out, std::span<const LongPoint> points, bool close);
// The Bezier form of the pieces that the curve kernel samples over at least 3 points: the piece
// from the first point to the second with `first`, every span between the second and the
// last-but-one, the piece on to the last point with `last`. Joins onto a non-empty array with a
// straight connector.
bool CurvePiecesToBezier(PointArray& out, std::span<const LongPoint> points, bool first, bool last);
// Both ends on the end control points.
bool SplineToBezier(PointArray& out, std::span<const LongPoint> controls);
bool SplineToBezierEnds(PointArray& out, std::span<const LongPoint> controls, SplineEndMode ends);
// Replaces the array's contents with the Bezier form of the clamped spline; `knots` holds
// u0..uK, K = controls − 3, strictly increasing.
bool KnotSplineToBezier(PointArray& out, std::span<const LongPoint> controls,
                        std::span<const double> knots);

// The curve through points on the span from p[1] to p[2] (p[0] and p[3] steer it), at t in
// 512..1024.
LongPoint CurveSpanPointAt(int32_t t, const LongPoint* p);
// The three points after p[1] of that span's cubic.
std::array<LongPoint, 3> CurveSpanToBezier(const LongPoint* p);

}  // namespace crv
