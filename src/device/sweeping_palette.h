// The fixed palette of 256-colour displays: a 6 x 6 x 6 colour cube and 20 more greys, with the
// ordered dithering that approximates any colour on it, for brushes and single pixels.
#pragma once

#include <array>
#include <cstdint>

#include "crvrendr/gdi.h"

namespace crv {

// The channel levels of the cube, index 0 to 5: cube entry r * 36 + g * 6 + b.
inline constexpr std::array<uint8_t, 6> kCubeLevels = {0, 64, 128, 160, 192, 255};
// The grey levels and the palette index of each: the cube's six greys and entries 216 to 235.
inline constexpr std::array<uint8_t, 26> kGreyLevels = {0,   16,  32,  48,  64,  80,  96,  112, 120,
                                                        128, 136, 144, 152, 160, 168, 176, 184, 192,
                                                        200, 208, 216, 224, 232, 240, 248, 255};
inline constexpr std::array<uint8_t, 26> kGreyIndices = {
    0,   216, 217, 218, 43,  219, 220, 221, 222, 86,  223, 224, 225,
    129, 226, 227, 228, 172, 229, 230, 231, 232, 233, 234, 235, 215};
// The ordered-dither thresholds 0 to 63. Device pixel (x, y) has threshold
// kDitherMatrix[x mod 8][y mod 8]: the row is chosen by x.
inline constexpr uint8_t kDitherMatrix[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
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
