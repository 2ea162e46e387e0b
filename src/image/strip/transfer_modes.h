// The stages a transfer runs, chosen once from the pair of pixel layouts, the caller's flags
// and the DCs taking part, and the two threshold matrices of its dithering.
#pragma once

#include <array>
#include <cstdint>

namespace crv {

enum TransferMode : uint16_t {
  XM_CLIP = 0x0001,
  XM_PROGRESS = 0x0002,
  XM_REUSE_ROW = 0x0004,
  XM_LAST_SHRUNK_ROW = 0x0008,
  XM_LOCK_SOURCE = 0x0010,
  XM_LOCK_DESTINATION = 0x0020,
  XM_FETCH_SOURCE = 0x0040,
  XM_FETCH_DESTINATION = 0x0080,
  XM_SKIP_TRANSPARENT = 0x0100,
  XM_TO_COLOR = 0x0200,
  XM_COLOR_MAP = 0x0400,
  XM_THRESHOLD_MONO = 0x0800,
  XM_DITHER_PRIMARIES = 0x1000,
  XM_TO_RAW = 0x2000,
  XM_ROW_ESCAPE = 0x4000,
  XM_GREY_LEVEL = 0x8000,
};

// The mode word of a (source layout, destination layout) pair; a layout outside the table
// counts as direct colour.
uint16_t TransferModeFor(uint16_t sourceLayout, uint16_t destinationLayout);

// The 8 x 8 clustered threshold matrix of monochrome targets.
extern const std::array<std::array<uint8_t, 8>, 8> kThresholdT8;
// The 16 x 16 Bayer matrix, values 0-255.
extern const std::array<std::array<uint8_t, 16>, 16> kBayer16;

// 1 when grey >= T8[row mod 8][x mod 8], else 0.
[[nodiscard]] int DitherThresholdMono(int32_t row, int32_t x, uint32_t grey);
// Each of red, green and blue becomes 255 when at or above B16[row mod 16][x mod 16], else 0.
[[nodiscard]] uint32_t DitherThresholdRgb(int32_t row, int32_t x, uint32_t color);
// 1 red, 2 green, 4 blue for the components at or above the same threshold.
[[nodiscard]] int DitherIndexRgb(int32_t row, int32_t x, uint32_t color);

}  // namespace crv
