// Converting rows between the five pixel types, and whole images from one type to another.
#pragma once

#include <cstdint>

#include "image/store/color_models.h"
#include "image/store/raster_image.h"

namespace crv {

inline int32_t Luminance(const RgbBytes& rgb) {
  return (30 * rgb[0] + 59 * rgb[1] + 11 * rgb[2]) / 100;
}

// v - (v x black) / 256 for v = 255 - ink: the converters' form of CMYK to RGB.
RgbBytes CmykToRgbForRows(const uint8_t* cmyk);

// Converts `count` pixels. A palette side without a palette counts as grey when the types differ.
// Rows converted to palette indices one after another with one count carry their error from row
// to row; a count of 0 frees that state.
void ConvertRasterRow(const uint8_t* source, int16_t sourceType, const RasterPalette* sourcePalette,
                      int32_t rowNumber, uint8_t* destination, int16_t destinationType,
                      const RasterPalette* destinationPalette, int32_t count);

// A new image of the type with every row converted; null when `image` is null or the new image
// cannot be made. The progress function is told (row, height, 0) before each row.
using RasterRowProgress = FunctionRef<void(int32_t, int32_t, int16_t)>;
[[nodiscard]] RasterImagePtr ConvertRasterImage(RasterImage* image, int16_t newType,
                                                const RasterRowProgress* progress);

}  // namespace crv
