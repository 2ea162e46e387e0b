// Thinning of point lists, so that staircases of device pixels and runs of nearly collinear
// points collapse into single segments, and the intersection of two lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geometry/point_rect.h"

namespace crv {

enum class SimplifyMode : uint8_t {
  // The points themselves, passing over repeats.
  Points = 0,
  // Also the grid positions along short segments (at most 17 units on the longer axis), one
  // diagonal or axial step at a time: for traced outlines.
  Steps = 1,
};

// Keeps only the points at which the polyline leaves a corridor of `tolerance` around the
// straight line from the last kept point; overwrites `points` from the start and returns how many
// were kept. Lists of at most 2 points come back as they are, and so does a list that cannot hold
// the points kept from it (Steps mode can keep grid positions between its points).
size_t SimplifyPoints(std::span<LongPoint> points, SimplifyMode mode, uint16_t tolerance);
// The same, walking the positions in `scratch`: a caller that simplifies list after list keeps it
// from one to the next, and the storage with it.
size_t SimplifyPoints(std::span<LongPoint> points, SimplifyMode mode, uint16_t tolerance,
                      std::vector<LongPoint>& scratch);

// The crossing of the line through a1, a2 with the line through b1, b2, each coordinate truncated
// toward zero; nothing for parallel lines.
std::optional<LongPoint> IntersectLines(LongPoint a1, LongPoint a2, LongPoint b1, LongPoint b2);

}  // namespace crv
