// Rectangles of 16-bit coordinates with inclusive bounds, as the raster image code keeps its
// regions of rows and columns.
#pragma once

#include <cstdint>
#include <optional>

#include "base/fixed_point.h"

namespace crv {

// Includes its right and bottom edges; a right below the left or a bottom above the top is empty.
struct ShortRect {
  int16_t left = 0;
  int16_t top = 0;
  int16_t right = -1;
  int16_t bottom = -1;

  friend bool operator==(const ShortRect&, const ShortRect&) = default;
};

// The canonical empty rectangle.
inline constexpr ShortRect kEmptyShortRect{0, 0, -1, -1};

constexpr bool IsEmpty(const ShortRect& r) { return r.right < r.left || r.bottom < r.top; }

// `low` when v is below it, else the smaller of v and `high`.
constexpr int16_t ClampShort(int16_t v, int16_t low, int16_t high) {
  return v < low ? low : (v < high ? v : high);
}

// Left and right into x0..x1, top and bottom into y0..y1.
void ClampShortRect(ShortRect& r, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
// Spans both without looking at whether either is empty.
ShortRect UnionShortRect(const ShortRect& a, const ShortRect& b);
// The overlap, or nothing when the two are disjoint; rectangles that share an edge overlap on it.
std::optional<ShortRect> IntersectShortRect(const ShortRect& a, const ShortRect& b);
// Takes `s` from `r` where what is left is still a rectangle: a band across the whole width or
// height at one of r's edges, or all of r. Any other overlap leaves r as it is.
void SubtractShortRect(ShortRect& r, const ShortRect& s);
// Scales about the origin; the far edges scale as the exclusive edges one beyond them.
void ScaleShortRect(ShortRect& r, Fixed scale);

}  // namespace crv
