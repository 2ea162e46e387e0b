// Whether a point hits an element or an element list: its bounds, its interior or its outline,
// within a tolerance.
#pragma once

#include <cstdint>

#include "geometry/elements/element.h"
#include "geometry/elements/element_list.h"
#include "geometry/point_callback.h"
#include "geometry/point_rect.h"

namespace crv {

enum class HitTestMode : uint16_t {
  Bounds = 0,    // anywhere inside the bounds
  Interior = 1,  // inside the filled shape
  Outline = 2,   // on a stepped edge
};

// Fill rule words as attributes store them.
inline constexpr uint16_t kAlternateFillRule = 1;
inline constexpr uint16_t kWindingFillRule = 2;

// Whether the rectangles do not overlap; touching counts as overlapping.
bool RectMissesBox(const LongRect& box, const LongRect& rect);
// Whether the run from a to b along the row y = line (or the column x = line) misses the box.
bool RunMissesBox(const LongRect& box, int32_t a, int32_t b, int32_t line, RunAxis axis);

// The box of the point is the square of `tolerance` around it. Any mode but Bounds flattens the
// elements in place first. A fill or walk that fails for want of memory is no hit. The outline of
// a closed element includes its closing edge.
bool HitTestElementList(LongPoint point, HitTestMode mode, uint16_t fillRule, int32_t tolerance,
                        CElementList& list);
bool HitTestElement(LongPoint point, HitTestMode mode, uint16_t fillRule, int32_t tolerance,
                    CGraphicElement& e);

}  // namespace crv
