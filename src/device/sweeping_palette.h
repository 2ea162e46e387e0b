// The fixed palette of 256-colour displays: a 6 x 6 x 6 colour cube and 20 more greys, with the
// ordered dithering that approximates any colour on it, for brushes and single pixels.
#pragma once

#include <array>
#include <cstdint>

#include "crvrendr/gdi.h"
#include "image/output/display_palettes.h"
#include "image/output/dither_tables.h"

namespace crv {

// The palette shares the cube and greys of the image output's cube palette (kCubeLevels,
// kGreyLevels, kGreyIndices). The ordered-dither thresholds 0 to 63 are the Bayer matrix: device
// pixel (x, y) has threshold kDitherMatrix[x mod 8][y mod 8], the row chosen by x.
inline constexpr const Matrix8& kDitherMatrix = kBayerMatrix;
// Palettes of fewer free entries get none.
inline constexpr int16_t kSweepingPaletteMinimum = 236;

// A palette of `freeEntries` entries (version 0x300), or null when there are fewer than 236 or
// GDI refuses; entries from 236 on stay black.
HPALETTE CreateSweepingPalette(int16_t freeEntries);
// The palette index that dithers `color` at device pixel (x, y).
uint8_t DitherIndexAt(COLORREF color, int32_t x, int32_t y);
// The dithered index of `color` for one threshold.
uint8_t DitherIndexFor(COLORREF color, uint8_t threshold);
// A palette-relative solid brush when the colour is on the palette, else an 8 by 8 pattern brush
// of dithered indices whose bitmap lives as long as the brush. Null on failure.
HBRUSH CreateDitherBrush(HDC dc, COLORREF color);
// Deletes the brush and, for a pattern brush, its bitmap. Null does nothing.
void DeleteDitherBrush(HBRUSH brush);
// The colour of a palette entry.
COLORREF PaletteIndexToRGB(uint8_t index);

}  // namespace crv
