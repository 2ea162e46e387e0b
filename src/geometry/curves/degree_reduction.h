// Turns Bezier segments of degree 4 to 10 into cubics: each segment is split into quarters, and a
// piece into halves again for as long as its cubic strays more than the flattening tolerance from
// it; each piece is replaced by the cubic with its end points and end directions whose tangent
// lengths fit it best in the least-squares sense.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "geometry/point_array.h"
#include "geometry/point_rect.h"

namespace crv {

// Segments of `points_per_segment` points (degree + 1) sharing their joints. False for no points
// or a failed append.
bool HighDegreeBezierToCubic(PointArray& out, std::span<const LongPoint> points,
                             size_t points_per_segment);
// One segment of 4 to 16 points, as four or more cubics after its first point.
bool FitCubicsToSegment(PointArray& out, std::span<const LongPoint> segment);

// (1−t)³, 3t(1−t)², 3t²(1−t), t³.
std::array<double, 4> CubicBernstein(double t);
// The point at t of the Bezier of degree size − 1.
DoublePoint BezierPointAtT(double t, std::span<const LongPoint> points);

// Solves c11·α + c12·β = x1, c12·α + c22·β = x2 for the tangent lengths of a cubic fit; nothing
// when the system is singular within `limit`.
struct TangentLengths {
  double alpha, beta;
};
std::optional<TangentLengths> SolveTangentLengths(double c11, double c12, double c22, double x1,
                                                  double x2, double limit);

}  // namespace crv
