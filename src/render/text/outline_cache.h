// Character outlines of the device font, extracted once per character at an em of 1000 units and
// kept in a small library-wide cache, then scaled to the requested size.
#pragma once

#include <cstdint>

#include "device/glyph_outline.h"
#include "geometry/point_rect.h"
#include "geometry/poly_polygon.h"

namespace crv {

class CRenderContext;

inline constexpr size_t kOutlineCacheEntries = 52;
inline constexpr int32_t kOutlineEm = 1000;

struct CharExtent {
  int32_t width = 0;
  int32_t height = 0;
};

// The outline in world units, y down from the top of the cell, turned by the escapement; an
// empty outline and true for a font of no height. False when the outline cannot be made.
[[nodiscard]] bool GetCharOutline(CRenderContext& context, CharExtent* extent, bool choose,
                                  OutlineForm form, uint16_t code, CPolyPolygon& out);
// Empties the cache (library start and exit).
void ClearOutlineCache();
// The number of outline extractions so far, for tests.
size_t OutlineCacheMisses();

}  // namespace crv
