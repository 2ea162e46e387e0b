// Smooth cubic Bezier lists fitted to dense point lists (traced or distorted outlines, freehand
// strokes): the points are thinned, corners are found by a smoothing level 0..20, and cubics are
// fitted between corners by least squares, split at their worst point until within a tolerance.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "geometry/point_array.h"
#include "geometry/point_rect.h"

namespace crv {

// At most this many points are fitted.
inline constexpr size_t kMaxFittedPoints = 8192;
inline constexpr uint16_t kMaxSmoothingLevel = 20;

// One row of the smoothing table: a point whose interior angle is at most `cornerAngle` is a
// corner, and so is a flatter one whose legs differ in length by `lengthRatio` (16.16) or more.
struct SmoothingLevel {
  int16_t cornerAngle;
  int32_t lengthRatio;
};
SmoothingLevel SmoothingLevelOf(uint16_t level);

// Thins the points, then fits them. Nothing when there are no points or too many, or when the
// result does not fit a point array.
std::optional<PointArray> FitCurves(std::span<const LongPoint> points, uint16_t extra_thinning,
                                    uint16_t level, int32_t tolerance);
// A copy thinned twice with tolerance 1 and, with `extra_thinning`, once more with twice that.
std::optional<PointArray> CreateSimplifiedPoints(std::span<const LongPoint> points,
                                                 uint16_t extra_thinning);
// Level 0 makes every leg a straight cubic; higher levels keep only sharper corners.
std::optional<PointArray> FitCurvesToPoints(std::span<const LongPoint> points, uint16_t level,
                                            int32_t tolerance);
// One cubic through all the points.
bool FitSingleCubic(PointArray& out, std::span<const LongPoint> points);

}  // namespace crv
