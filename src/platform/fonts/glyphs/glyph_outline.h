// GetGlyphOutline on a realised font: a character's metrics, its 1-bit picture or its outline,
// through a caller's 2 x 2 matrix.
#pragma once

#include <cstdint>

#include "crvrendr/fonts.h"
#include "platform/fonts/engine_export.h"
#include "platform/fonts/faces/realized_font.h"

namespace crv::platform::fonts {

// The bytes needed without a buffer (or with size 0), else the bytes written; GDI_ERROR for an
// unknown format or a buffer too small. `metrics` is filled whenever it is given.
[[nodiscard]] CRV_FONT_ENGINE uint32_t GlyphOutline(RealizedFont& font, unsigned character,
                                                    unsigned format, GLYPHMETRICS* metrics,
                                                    uint32_t size, void* buffer,
                                                    const MAT2* matrix);

}  // namespace crv::platform::fonts
