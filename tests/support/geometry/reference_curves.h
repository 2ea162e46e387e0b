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
