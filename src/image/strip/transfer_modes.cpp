/*
 * Turns a pair of pixel layouts into a word of TransferMode bits and supplies the threshold tests
 * that reduce pixels to one bit or to the eight primaries. The mode comes from a 10 x 10 table,
 * each layout first becoming a row or column number. The dither tests compare a component with a
 * small matrix tiled over the coordinates, so a result depends only on position and colour, and no
 * state is kept between calls.
 */
#include "image/strip/transfer_modes.h"

#include "image/strip/vbm.h"

namespace crv {
namespace {

// The order is the row and column order of kModes; the last entry also serves unknown layouts.
constexpr uint16_t kLayouts[] = {
    kVbmLayoutMono,  kVbmLayoutUnset4, kVbmLayoutUnset16,     kVbmLayoutUnset256, kVbmLayoutSet4,
    kVbmLayoutSet16, kVbmLayoutSet256, kVbmLayoutThreePlanes, kVbmLayout16,       kVbmLayout24};

// Rows are sources, columns destinations. From 24-bit to mono is 0x0A08: XM_THRESHOLD_MONO,
// XM_TO_COLOR and XM_LAST_SHRUNK_ROW.
constexpr uint16_t kModes[10][10] = {
    {0x000C, 0x220C, 0x220C, 0x220C, 0x220C, 0x220C, 0x220C, 0x220C, 0x220C, 0x220C},
    {0x0A08, 0x000C, 0x8204, 0x8204, 0x000C, 0x1208, 0x1208, 0x1208, 0x220C, 0x220C},
    {0x0A08, 0x8204, 0x000C, 0x8204, 0x1208, 0x1208, 0x1208, 0x1208, 0x220C, 0x220C},
    {0x0A08, 0x8204, 0x8204, 0x000C, 0x1208, 0x1208, 0x1208, 0x1208, 0x220C, 0x220C},
    {0x0A08, 0x8204, 0x8204, 0x8204, 0x000C, 0x1208, 0x1208, 0x1208, 0x220C, 0x220C},
    {0x0A08, 0x8204, 0x8204, 0x8204, 0x1208, 0x1208, 0x1208, 0x1208, 0x220C, 0x220C},
    {0x0A08, 0x8204, 0x8204, 0x8204, 0x1208, 0x1208, 0x1208, 0x1208, 0x220C, 0x220C},
    {0x0A08, 0x8204, 0x8204, 0x8204, 0x1208, 0x1208, 0x1208, 0x000C, 0x220C, 0x220C},
    {0x0A08, 0x8204, 0x8204, 0x8204, 0x1208, 0x1208, 0x1208, 0x1208, 0x220C, 0x220C},
    {0x0A08, 0x8204, 0x8204, 0x8204, 0x1208, 0x1208, 0x1208, 0x1208, 0x220C, 0x220C},
};

size_t LayoutIndex(uint16_t layout) {
  for (size_t i = 0; i < std::size(kLayouts); ++i)
    if (kLayouts[i] == layout) return i;
  return std::size(kLayouts) - 1;
}

constexpr std::array<std::array<uint8_t, 16>, 16> MakeBayer16() {
  std::array<std::array<uint8_t, 16>, 16> matrix{};
  for (size_t n = 1; n < 16; n *= 2) {
    // Each quadrant of the doubled matrix: 4 x the smaller one plus its offset.
    constexpr uint8_t kQuadrant[2][2] = {{0, 2}, {3, 1}};
    // A separate array is needed, because the old top-left entries are read again for the other
    // three quadrants.
    std::array<std::array<uint8_t, 16>, 16> next{};
    for (size_t i = 0; i < 2 * n; ++i)
      for (size_t j = 0; j < 2 * n; ++j)
        next[i][j] = static_cast<uint8_t>(4 * matrix[i % n][j % n] + kQuadrant[i / n][j / n]);
    matrix = next;
  }
  return matrix;
}

uint32_t Component(uint32_t color, int shift) { return color >> shift & 0xFF; }

}  // namespace

// The highest entry is 254, so grey 255 gives 1 in every cell.
const std::array<std::array<uint8_t, 8>, 8> kThresholdT8 = {{
    {112, 96, 104, 120, 143, 159, 151, 135},
    {72, 0, 8, 32, 183, 254, 247, 223},
    {80, 16, 24, 40, 175, 239, 231, 215},
    {88, 48, 56, 64, 167, 207, 199, 191},
    {139, 155, 147, 131, 116, 100, 108, 124},
    {179, 254, 243, 219, 76, 0, 12, 36},
    {171, 235, 227, 211, 84, 20, 28, 44},
    {163, 203, 195, 187, 92, 52, 60, 68},
}};

const std::array<std::array<uint8_t, 16>, 16> kBayer16 = MakeBayer16();

uint16_t TransferModeFor(uint16_t sourceLayout, uint16_t destinationLayout) {
  return kModes[LayoutIndex(sourceLayout)][LayoutIndex(destinationLayout)];
}

int DitherThresholdMono(int32_t row, int32_t x, uint32_t grey) {
  // The unsigned cast keeps negative coordinates in range: -1 maps to 7.
  const auto r = static_cast<uint32_t>(row) % 8, c = static_cast<uint32_t>(x) % 8;
  return (grey & 0xFF) >= kThresholdT8[r][c] ? 1 : 0;
}

uint32_t DitherThresholdRgb(int32_t row, int32_t x, uint32_t color) {
  const int index = DitherIndexRgb(row, x, color);
  return (index & 1 ? 0xFFu : 0) | (index & 2 ? 0xFF00u : 0) | (index & 4 ? 0xFF0000u : 0);
}

int DitherIndexRgb(int32_t row, int32_t x, uint32_t color) {
  // All three components share one threshold. At row 0, x 1 it is 128, so 0x00FF80 gives 1 | 2 =
  // 3.
  const uint32_t t = kBayer16[static_cast<uint32_t>(row) % 16][static_cast<uint32_t>(x) % 16];
  return (Component(color, 0) >= t ? 1 : 0) | (Component(color, 8) >= t ? 2 : 0) |
         (Component(color, 16) >= t ? 4 : 0);
}

}  // namespace crv
