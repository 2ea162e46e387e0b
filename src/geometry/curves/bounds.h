// Exact bounding rectangles of Bezier point lists and curves through points, found from the
// control points and the curves' extreme points, without flattening.
#pragma once

#include <cstdint>
#include <span>

#include "geometry/point_rect.h"

namespace crv {

// Both roots of a·s² + b·s + c = 0 as parameters t = 1024·s, truncated toward zero.
struct QuadraticRoots {
  int16_t first = 0;
  int16_t second = 0;
};
QuadraticRoots SolveQuadraticT(double a, double b, double c);
// The same in 32-bit integer arithmetic.
QuadraticRoots SolveQuadraticTInt(int32_t a, int32_t b, int32_t c);

// The bounds of a Bezier point list (a start point, then three points a segment); the empty
// rectangle for fewer than 4 points.
LongRect BezierBounds(std::span<const LongPoint> points);

// The bounds of the curve through `points`.
LongRect CurveBounds(std::span<const LongPoint> points);

}  // namespace crv
