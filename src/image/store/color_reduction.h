// Reducing the colours of a raster image to a palette of at most 256 and mapping rows onto it:
// the image's own colours when they are few, else a median cut of a 32 x 32 x 32 histogram; rows
// map by exact look-up, a 2 x 2 checkerboard of two maps, or error diffusion.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/function_ref.h"
#include "image/store/color_models.h"
#include "image/store/raster_image.h"

namespace crv {

inline constexpr size_t kColorCells = 32768;  // one per 15-bit colour
inline constexpr int kMaxReducedColors = 256;
inline constexpr int16_t kMoreThan256Colors = 257;
inline constexpr uint32_t kDiffusionSeed = 0xDEADBABA;

using ReducedPalette = std::array<RgbBytes, kMaxReducedColors>;
// red + green x 256 + blue x 65536
using ColorKey = uint32_t;

// The histogram while quantising; then the nearest map (15-bit colour to palette index) and the
// partner map used on the odd squares of the checkerboard.
struct ColorMap {
  std::array<uint16_t, kColorCells> histogram{};
  std::array<uint8_t, kColorCells> nearest{};
  std::array<uint8_t, kColorCells> partner{};
};

// Inclusive bounds in 5-bit units, red, green, blue.
struct ColorBox {
  uint32_t count = 0;
  std::array<uint8_t, 3> low{};
  std::array<uint8_t, 3> high{};
};

// (done, total, 0), the answer ignored; (row, height, 1) for `CollectExactColors`, where 0 stops.
using ReductionProgress = FunctionRef<int(int32_t, int32_t, int16_t)>;

// Red / 8 in bits 0-4, green / 8 in 5-9, blue / 8 in 10-14.
constexpr uint16_t ColorCell(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<uint16_t>(red / 8 | (green / 8) << 5 | (blue / 8) << 10);
}
constexpr uint8_t FiveBitValue(int v) { return v == 31 ? 255 : static_cast<uint8_t>(v * 8); }

// A pixel of 4 (CMYK), 3 (RGB), 1 (grey) or 2 (15-bit word) bytes as colour.
RgbBytes ReadPixelRgb(const uint8_t* pixel, int bytesPerPixel);

void InsertColorKey(std::vector<ColorKey>& keys, ColorKey key);
int FindColorKey(std::span<const ColorKey> keys, ColorKey key);
void ColorKeysToRgb(std::span<const ColorKey> keys, RgbBytes* out);
void RgbToColorKeys(std::span<const RgbBytes> colors, ColorKey* out);

// The pixels counted; `count` in is the most exact colours wanted, out the distinct colours seen,
// whose sorted list reaches `exact` when it is within the number wanted.
int64_t BuildColorHistogram(RasterImage* image, std::span<uint16_t, kColorCells> histogram,
                            RgbBytes* exact, int16_t& count, const ReductionProgress* progress);
// Distinct colours of the image, or of one RGB row when there is no image; 257 for more than 256.
int16_t CollectExactColors(RasterImage* image, RgbBytes* out, const uint8_t* row, int32_t width,
                           const ReductionProgress* progress);
// Splits the fullest splittable box and stores the new one at the end; false when none splits.
[[nodiscard]] bool SplitBox(std::vector<ColorBox>& boxes,
                            std::span<const uint16_t, kColorCells> histogram);
// The maps, or null; null also when the exact colours were enough, which `palette` then holds.
// `count` in is the colours wanted, out the colours the palette really has.
std::unique_ptr<ColorMap> QuantizeColors(RasterImage* image, ReducedPalette& palette,
                                         int16_t& count, const ReductionProgress* progress,
                                         bool buildHistogram, bool partnerMap, bool exactFirst);

struct ReductionOptions {
  bool colorOutput = false;  // write palette colours in the row's format, not indices
  bool buildHistogram = true;
  bool errorDiffusion = false;
  bool partnerMap = false;
};

// The number of palette colours, 0 on failure. A row width of 0 computes the palette alone.
int16_t PrepareColorReduction(RasterImage* image, ReducedPalette* palette, int16_t maximumColors,
                              const ReductionProgress* progress, const ReductionOptions& options,
                              int32_t rowWidth);
void ReduceRow(int32_t x, int32_t row, int32_t count, const uint8_t* source, uint8_t* destination,
               int bytesPerPixel);
void EndColorReduction();

}  // namespace crv
