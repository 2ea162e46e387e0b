/*
 * Converts conic curves to cubic ones and applies affine transforms to whole outlines.
 */
#include "platform/fonts/glyphs/design_outline.h"

namespace crv::platform::fonts {

// On one axis, from 0, control 3 and to 6 give 2, 4 and 6, the same curve as a cubic.
std::array<DesignPoint, 3> ConicAsCubic(DesignPoint from, DesignPoint control, DesignPoint to) {
  auto twoThirds = [&](DesignPoint end) {
    return DesignPoint{end.x + (control.x - end.x) * 2 / 3, end.y + (control.y - end.y) * 2 / 3};
  };
  return {twoThirds(from), twoThirds(to), to};
}

DesignOutline Transformed(const DesignOutline& outline, const Affine& transform) {
  // Works on a copy, so a cached outline stays in design units.
  DesignOutline result = outline;
  for (Contour& contour : result.contours) {
    contour.start = transform(contour.start);
    for (Segment& segment : contour.segments)
      for (size_t i = 0; i < segment.Count(); ++i) segment.points[i] = transform(segment.points[i]);
  }
  return result;
}

}  // namespace crv::platform::fonts
