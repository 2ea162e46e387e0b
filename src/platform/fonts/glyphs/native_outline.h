// GetGlyphOutline's GGO_NATIVE form: contours of lines and quadratic splines in 16.16 device units.
// Cubic outlines become quadratic ones within a small fraction of a pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "crvrendr/fonts.h"
#include "platform/fonts/engine_export.h"
#include "platform/fonts/glyphs/design_outline.h"

namespace crv::platform::fonts {

// How far a quadratic that replaces a cubic may stray from it, in device units.
constexpr double kCubicTolerance = 1.0 / 64;

// `outline` in device units, y up.
[[nodiscard]] CRV_FONT_ENGINE std::vector<uint8_t> NativeOutline(const DesignOutline& outline);

[[nodiscard]] CRV_FONT_ENGINE FIXED ToFixed(double value);
[[nodiscard]] CRV_FONT_ENGINE double FromFixed(FIXED value);

}  // namespace crv::platform::fonts
