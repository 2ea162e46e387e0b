// A glyph as the pixels it covers, without anti-aliasing: the outline's interior by the non-zero
// rule, with FreeType's drop-out control so that thin stems keep a pixel.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/fonts/engine_export.h"
#include "platform/fonts/glyphs/design_outline.h"

namespace crv::platform::fonts {

struct GlyphMask {
  int32_t left = 0;  // Device pixels from the pen position to the first column.
  int32_t top = 0;   // Device pixels from the pen position up to the first row.
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;          // Bytes a row.
  std::vector<uint8_t> bits;  // Rows top down, high bit first.
  // The covered pixels as runs along the rows, top row first: what painting a glyph needs.
  struct Run {
    int32_t row;
    int32_t left;
    int32_t right;  // Excluded.
  };
  std::vector<Run> runs;

  bool Covers(int32_t column, int32_t row) const {
    return column >= 0 && row >= 0 && column < width && row < height &&
           (bits[static_cast<size_t>(row) * static_cast<size_t>(pitch) +
                 static_cast<size_t>(column >> 3)] >>
                (7 - (column & 7)) &
            1) != 0;
  }
};

// Glyphs beyond this many pixels across or down are not drawn as masks; text that large is no
// text a device can show.
constexpr int32_t kMaxMaskSide = 8192;

// Where a glyph's mask lies, found from its outline alone.
struct MaskBox {
  int32_t left = 0;  // As in `GlyphMask`.
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The box of the mask that `RasteriseOutline` would make, without rasterising; nothing where
// that mask would be empty because the outline is empty, out of range or too large.
[[nodiscard]] CRV_FONT_ENGINE std::optional<MaskBox> MaskBoxOf(const DesignOutline& outline);

// `outline` in device units, y up from the pen position. An empty mask for an empty outline or
// one too large.
[[nodiscard]] CRV_FONT_ENGINE GlyphMask RasteriseOutline(const DesignOutline& outline);

}  // namespace crv::platform::fonts
