// Independent double-precision forms of the engine's curves, against which the integer code is
// judged: the Bernstein cubic, the uniform cubic B-spline by de Boor's recurrence, and the circle
// through three points.
#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "geometry/point_rect.h"

namespace crv {

DoublePoint CubicAt(std::span<const LongPoint> p, double t);
// The Bezier of degree size − 1 at t, by de Casteljau's construction in long double.
DoublePoint BezierAt(std::span<const LongPoint> p, double t);
// The furthest that points along the Bezier segments (`perSegment` points each, sharing their
// joints) lie from the cubic chain `cubics`, and the furthest that points along the chain lie from
// those segments: the two one-sided distances between the curves, each measured against a
// polyline through samples at most `spacing` apart. Distances of 16 units or more are infinite.
struct CurveDistances {
  double fromCurve = 0, fromCubics = 0;
};
CurveDistances DistancesToCubics(std::span<const LongPoint> curve, size_t perSegment,
                                 std::span<const LongPoint> cubics, double spacing = 8);
// The uniform cubic B-spline of `controls` on the span between knots i and i + 1 (1 <= i <=
// n − 3), at u in 0..1 within it.
DoublePoint UniformSplineAt(std::span<const LongPoint> controls, size_t span, double u);
// The distance from `p` to the nearest of `samples` points of the cubic.
double DistanceToCubic(std::span<const LongPoint> cubic, DoublePoint p, int samples = 2000);

struct ReferenceCircle {
  double cx, cy, r;
};
ReferenceCircle Circumcircle(LongPoint a, LongPoint b, LongPoint c);

// Random cubics with their points in a box of `extent` units about `origin`.
std::vector<LongPoint> RandomCubic(std::mt19937& random, int32_t extent, LongPoint origin = {});

}  // namespace crv
