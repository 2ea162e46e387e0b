// Where ExtTextOut puts each glyph of a text: from a reference point, the text alignment and the
// advances a caller may give, along a baseline turned anticlockwise by the font's escapement.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/fonts/engine_export.h"
#include "platform/fonts/faces/realized_font.h"

namespace crv::platform::fonts {

// Device units, y down.
struct DevicePoint {
  double x = 0;
  double y = 0;
};

// A four-cornered area: top left, top right, bottom right, bottom left of the upright text.
using DeviceQuad = std::array<DevicePoint, 4>;

struct PlacedGlyph {
  uint16_t code = 0;
  // The pen position on the baseline, device pixels; the mask's left and top count from it.
  int32_t x = 0;
  int32_t y = 0;
  std::shared_ptr<const GlyphMask> mask;
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  DeviceQuad cells;              // For an opaque background.
  std::vector<DeviceQuad> bars;  // Underline and strike-out, as the font asks.
  // Where the reference point moves with TA_UPDATECP: past the text for TA_LEFT, before it for
  // TA_RIGHT, and nowhere for TA_CENTER.
  DevicePoint nextReference;
  int64_t width = 0;  // Along the baseline.
};

// `advances`, when not empty, has one entry for each byte of the text: a double-byte character
// moves on by the sum of its two.
[[nodiscard]] CRV_FONT_ENGINE TextLayout LayOutText(RealizedFont& font, DevicePoint reference,
                                                    unsigned alignment, std::string_view text,
                                                    std::span<const int32_t> advances);

}  // namespace crv::platform::fonts
