// Fonts and texts that tests measure and draw: faces the font list holds, and engine text in a
// point frame.
#pragma once

#include <cstdint>

#include "device/font_record.h"
#include "text/objects/text_body.h"
#include "text/objects/text_formats.h"

namespace crv {

// A regular face at `height` world units.
inline FontRecord TestFont(int32_t height, const char* face = "Liberation Sans") {
  FontRecord font;
  InitFontRecord({0, height}, 400, 0, false, false, false, face, 0, 0, font);
  return font;
}

// Engine text in the default paragraph format, in a point frame at the origin.
inline RefPtr<CTextBody> TestPointText(const char* text, int32_t height) {
  const FontRecord font = TestFont(height);
  const ParagraphFormat paragraph;
  return MakeRef<CTextBody>(text, &font, nullptr, nullptr, nullptr, &paragraph, nullptr, nullptr);
}

}  // namespace crv
