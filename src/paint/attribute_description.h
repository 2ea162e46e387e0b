// What a device needs to know of a fill or a line style to draw it natively, given by the object
// itself so that no device ever asks for its class.
#pragma once

#include <cstdint>

#include "color/color_record.h"

namespace crv {

class CFill;
class CImageRef;

// `FillDescription::flags`, `LineDescription::flags` carry the record's own flag bits; these
// name the ones devices read.
inline constexpr uint16_t kBitmapFillFollowsMapping = 0x0001;
inline constexpr uint16_t kBitmapFillNativePattern = 0x0002;
inline constexpr uint8_t kHatchAllowsDisplayHatch = 0x01;
// The same bit read as a hatch record's own: its background is painted under the lines.
inline constexpr uint8_t kHatchHasBackground = 0x01;

struct FillDescription {
  uint16_t type = 0;  // FillType
  uint16_t rule = 1;  // 1 alternate, 2 winding
  // Solid: the colour twice. Hatch: the hatch and background colours. Gradient: start and end.
  ColorRecord color;
  ColorRecord backColor;
  // The standard hatch style 0-5 that every line set of a hatch shares, else 6.
  uint16_t commonHatchStyle = 6;
  uint16_t flags = 0;
  // A bitmap fill's image; null for the others. Owned by the fill.
  const CImageRef* image = nullptr;
};

struct LineDescription {
  uint16_t kind = 0;  // LineStyleKind
  ColorRecord color;
  // 0 solid, 1-43 a dash pattern.
  int16_t dash = 0;
  // Geometric pens: the width vector in world units and the pen angle in tenths of a degree.
  int32_t widthX = 0;
  int32_t widthY = 0;
  int16_t angle = 0;
  // Geometric pens: bits 0-2 cap, 3-5 join, 6 widths follow the object transforms, 7 stroke
  // before fill.
  uint8_t flags = 0;
  // The fill that paints a geometric stroke; null means the default fill. Owned by the style.
  const CFill* fill = nullptr;
};

}  // namespace crv
