// The per-type pixel operations of raster images: eight members for each of the five pixel types,
// picked once a row by the dispatchers. A pixel value holds the pixel's bytes, lowest first.
#pragma once

#include <array>
#include <cstdint>

#include "base/fixed_point.h"
#include "image/store/color_models.h"
#include "image/store/raster_image.h"

namespace crv {

using PixelValue = uint32_t;

// Output pixel j of start..end-1 is source pixel sourceOffset + ((start + j) x step + step / 2)
// >> 16, in 64 bits; positions past `sourceLength` pixels take the last one.
struct ResampleSpan {
  const uint8_t* source = nullptr;
  int64_t sourceLength = 0;  // pixels
  int64_t sourceOffset = 0;
  uint8_t* destination = nullptr;
  int64_t start = 0;
  int64_t end = 0;
  Fixed step = kFixedOne;
};

struct PixelOps {
  void (*resample)(const ResampleSpan& span);
  void (*resampleMasked)(const ResampleSpan& span, const uint8_t* mask);
  PixelValue (*colorToValue)(const RasterImage& image, const RgbBytes& color);
  RgbBytes (*valueToColor)(const RasterImage& image, PixelValue value);
  void (*fillColor)(const RasterImage& image, const RgbBytes& color, uint8_t* row, int32_t count);
  void (*unpack)(const uint8_t* row, PixelValue* values, int32_t count);
  void (*pack)(const PixelValue* values, uint8_t* row, int32_t count);
  void (*fill)(PixelValue value, uint8_t* row, int32_t count);
};

// By pixel type.
extern const std::array<PixelOps, 5> ImagePixelOps;

// Each answers 0, doing nothing, for a null image.
int16_t ResampleRasterRow(const RasterImage* image, const ResampleSpan& span);
int16_t ResampleRasterRowMasked(const RasterImage* image, const ResampleSpan& span,
                                const uint8_t* mask);
PixelValue RasterColorToValue(const RasterImage* image, const RgbBytes& color, PixelValue& value);
int16_t RasterValueToColor(const RasterImage* image, PixelValue value, RgbBytes& color);
int16_t FillRasterRowColor(const RasterImage* image, const RgbBytes& color, uint8_t* row,
                           int32_t count);
int16_t UnpackRasterRow(const RasterImage* image, const uint8_t* row, PixelValue* values,
                        int32_t count);
int16_t PackRasterRow(const RasterImage* image, const PixelValue* values, uint8_t* row,
                      int32_t count);
int16_t FillRasterRow(const RasterImage* image, PixelValue value, uint8_t* row, int32_t count);
int16_t ConvertRasterRowToRgb(const RasterImage* image, const uint8_t* source, uint8_t* destination,
                              int32_t count);
int16_t ConvertRgbToRasterRow(const RasterImage* image, const uint8_t* source, uint8_t* destination,
                              int32_t count);

// `count` pixels of a row from x resampled to `destinationCount` pixels, or `sourceCount` pixels
// resampled into count pixels of the row. 0 for a null image or a row that cannot be had; 1 also
// when the span lies outside the image, doing nothing.
int16_t ReadRasterSpan(RasterImage* image, int32_t x, int32_t row, int32_t count,
                       uint8_t* destination, int32_t destinationCount);
int16_t WriteRasterSpan(RasterImage* image, int32_t x, int32_t row, int32_t count,
                        const uint8_t* source, int32_t sourceCount);

}  // namespace crv
