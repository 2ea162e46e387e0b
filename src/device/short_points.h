// The 16-bit device points that GDI draws with, made from the engine's 32-bit device pixels:
// polygon and polyline coordinates clipped into the range GDI handles safely, and Bezier
// polylines padded to whole cubic segments. One buffer, shared by every GDI device, keeps its
// storage between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "crvrendr/types.h"
#include "geometry/point_rect.h"

namespace crv {

// Polygons and polylines are clipped to these, inclusive, on both axes.
inline constexpr int32_t kShortClipMin = -8192;
inline constexpr int32_t kShortClipMax = 16384;
// Bezier points are saturated to these.
inline constexpr int32_t kShortBezierLimit = 32767;

// The shared buffer.
std::vector<POINT>& ShortPoints();
// Frees the buffer's storage, at the library's exit.
void FreeShortPoints();

// Appends the points clipped segment by segment into the limits, dropping repeats; a closed
// figure gets its closing segment when its ends differ and ends on its first point. With
// `reset` the buffer is emptied first. Answers the number of points appended; fewer than 2
// points append nothing.
size_t ClipToShortPoints(std::span<const LongPoint> points, bool closed, bool reset);

// Replaces the buffer by the Bezier points saturated to 16 bits, the tail padded to a whole
// cubic segment: one surplus point E after the last segment end S gives S, S, E, E; two, A and
// B, give S, A + (S - A) / 3, A + (B - A) / 3, B. Nothing is stored for a closed list of fewer
// than 3 points or an empty one. Answers the number stored.
size_t StoreShortBezierPoints(std::span<const LongPoint> points, bool closed);

// Whether every point fits 16 bits, so that GDI can take the shape unclipped.
bool FitsShortRange(std::span<const LongPoint> points);
bool FitsShortRange(const LongRect& rect);

}  // namespace crv
