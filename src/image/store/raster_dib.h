// Raster images to and from packed device-independent bitmaps: a 40-byte header, its colour
// table and the rows bottom-up, each padded to four bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "image/store/raster_image.h"

namespace crv {

inline constexpr uint32_t kDibHeaderBytes = 40;

// Dots per inch from pixels per metre, 75 when that gives 0 or less, and back.
int16_t DibResolutionToDpi(int32_t pelsPerMeter);
int32_t DpiToDibResolution(int16_t dpi);

// The whole image, or the inclusive rectangle inside it. Padding and rows that cannot be had are
// zeros. Nothing, with RasterError 3, when memory fails.
[[nodiscard]] std::optional<std::vector<uint8_t>> RasterImageToDib(RasterImage* image,
                                                                   const RasterRect* rectangle);

// A new image from an uncompressed bottom-up DIB of 1, 4, 8, 16 or 24 bits, checked against the
// bytes of the block. With `expand`, 4 and 8 bits of a colour table that is not grey become RGB.
[[nodiscard]] RasterImagePtr DibToRasterImage(std::span<const uint8_t> dib, bool expand);

}  // namespace crv
