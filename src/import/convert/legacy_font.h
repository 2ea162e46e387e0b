// Legacy font descriptions (a font number into the reader's table, sizes, style bits and an
// escapement) as the engine's font records, with the font aliases and adjustments applied.
#pragma once

#include <cstdint>
#include <optional>

#include "crvrendr/fonts.h"
#include "device/font_record.h"

namespace crv {

class CLegacyReader;

// Bits of a legacy style byte.
enum LegacyFontStyle : uint8_t {
  LFS_BOLD = 0x01,
  LFS_ITALIC = 0x02,
  LFS_STRIKE_OUT = 0x04,
  LFS_UNDERLINE = 0x08,
};

// Sizes in world units. Sets the reader's font adjustment value.
std::optional<FontRecord> MakeLegacyFontRecord(int32_t fontNumber, int32_t height, int32_t width,
                                               uint8_t style, int16_t escapement,
                                               CLegacyReader& reader);

// The line height of the font realised on the screen: internal and external leading and the
// cell height; `metrics` receives the text metrics when given.
int32_t LegacyFontLineHeight(const FontRecord& font, TEXTMETRIC* metrics = nullptr);

}  // namespace crv
