// Adaptive flattening of Bezier segments by midpoint subdivision: cubics against a flatness
// tolerance, and segments of degree 4 to 10 uniformly to a depth set by their control polygon.
// Coordinates are subdivided scaled by 16384, so that pieces keep a quarter-unit precision.
#pragma once

#include <cstdint>
#include <span>

#include "geometry/point_array.h"
#include "geometry/point_rect.h"

namespace crv {

// Coordinates scaled by 16384 (18.14 fixed point), held wide so that no coordinate wraps.
struct ScaledPoint {
  int64_t x = 0;
  int64_t y = 0;
};
inline constexpr int kSubdivisionShift = 14;
ScaledPoint ScaleUp(const LongPoint& p);
// Rounds to the nearest unit, halves upward.
LongPoint ScaleDown(const ScaledPoint& p);

// Splits the segment `points` (degree = size − 1, at most 15) at t = 1/2 with floor midpoints:
// the first half replaces `points`, the second goes to `second` (as many points).
void SplitBezierSegment(std::span<ScaledPoint> points, std::span<ScaledPoint> second);

// Appends the cubic p[0..3]: its start point, the subdivision's points and its end point once
// more (so a segment's output ends with its end point twice). False when an append failed.
bool FlattenCubicSegment(PointArray& out, const LongPoint* p, uint32_t tolerance);

// Appends a segment of degree 4 to 10 (5 to 11 points) in 2^(level − 1) equal pieces.
bool FlattenHighDegreeSegment(PointArray& out, std::span<const LongPoint> p, uint32_t tolerance);

}  // namespace crv
