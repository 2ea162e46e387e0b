/*
 * Maps each point of an outline, contour starts and segment points alike, through an affine
 * transform on a copy, leaving the source as it was.
 */
#include "platform/fonts/design_outline.h"

namespace crv::platform::fonts {

DesignOutline Transformed(const DesignOutline& outline, const Affine& transform) {
  DesignOutline result = outline;
  for (Contour& contour : result.contours) {
    contour.start = transform(contour.start);
    for (Segment& segment : contour.segments)
      for (size_t i = 0; i < segment.Count(); ++i) segment.points[i] = transform(segment.points[i]);
  }
  return result;
}

}  // namespace crv::platform::fonts
