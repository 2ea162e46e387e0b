// A PostScript Type 3 font made from a realised font's outlines, one character procedure for each
// byte of its code page that has a glyph. It stands in for the outside module that once turned
// TrueType fonts into PostScript ones.
#pragma once

#include <string>
#include <string_view>

#include "platform/fonts/engine_export.h"
#include "platform/fonts/faces/realized_font.h"

namespace crv::platform::fonts {

// `font` should have an em of 1000 device units, which become the program's design units.
// `name` may hold any bytes: it is written as a string.
[[nodiscard]] CRV_FONT_ENGINE std::string Type3FontProgram(RealizedFont& font,
                                                           std::string_view name);

}  // namespace crv::platform::fonts
