// Image kind 3: a thin object over one raster image, so that large images keep their rows in the
// temporary-file row cache, with its record in the drawing stream.
#pragma once

#include <cstdint>
#include <memory>

#include "base/byte_stream.h"
#include "color/color_record.h"
#include "geometry/point_rect.h"
#include "image/dib_image.h"
#include "image/store/raster_image.h"

namespace crv {

class CCachedImage {
 public:
  CCachedImage() = default;
  // Creates the raster image; `raster()` is null when that fails.
  CCachedImage(int16_t rasterType, int32_t width, int32_t height, int32_t resolution);
  // With `move`, takes the other's raster and leaves it empty; else copies every row.
  CCachedImage(CCachedImage& other, bool move);
  CCachedImage(const CCachedImage& other);
  CCachedImage& operator=(const CCachedImage& other);
  ~CCachedImage() = default;

  // Takes ownership.
  void Attach(RasterImagePtr raster);
  // Gives the raster back to a caller that only lent it, leaving the image empty.
  [[nodiscard]] RasterImagePtr Detach();
  [[nodiscard]] bool Create(int16_t rasterType, int32_t width, int32_t height, int32_t resolution);
  void Clear();
  std::unique_ptr<CCachedImage> ConvertTo(int16_t rasterType) const;
  // Empties itself, then takes the DIB's pixels unexpanded; false when they cannot be had.
  [[nodiscard]] bool FromDibImage(const CDibImage& dib);
  // The whole image, or the inclusive rectangle with its coordinates taken as 16-bit; null
  // without a raster or when memory fails.
  std::unique_ptr<CDibImage> ToDibImage(const LongRect* rect = nullptr) const;

  int16_t GetBitsPerPixel() const;
  uint8_t* GetRow(int32_t x, int32_t row, bool forWrite);
  uint8_t* GetRowExpanded(int32_t x, int32_t row, bool forWrite);
  void ConvertRow(int32_t row, uint8_t* destination, int16_t destinationType, int32_t count);
  RasterPalette* GetPalette() const;
  [[nodiscard]] bool SetPalette(const RasterPalette& palette);

  // RGB black outside the image or without a raster.
  ColorRecord GetPixel(const LongPoint& point) const;
  bool SetPixel(const LongPoint& point, const ColorRecord& color);
  void FillRect(const LongRect& rect, const ColorRecord& color);
  // Does nothing, as the stored drawings expect.
  void InvertRect(const LongRect& rect);
  bool IsEqual(const CCachedImage& other) const;

  // Shorter than what Write produces; the drawing stream tolerates it.
  int32_t GetStreamSize() const;
  [[nodiscard]] bool Write(ByteStream& stream) const;
  // Leaves the image empty when the record is damaged.
  [[nodiscard]] bool Read(ByteStream& stream);

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int16_t rasterType() const { return rasterType_; }
  int32_t rowBytes() const { return rowBytes_; }
  int32_t resolution() const { return resolution_; }
  int32_t dataSize() const { return dataSize_; }
  RasterImage* raster() const { return raster_.get(); }

 private:
  void CopyFields(const CCachedImage& other);
  void CopyFrom(const CCachedImage& other);
  [[nodiscard]] bool ReadBody(ByteStream& stream);

  int32_t width_ = 0;
  int32_t height_ = 0;
  int16_t rasterType_ = 0;
  int32_t rowBytes_ = 0;
  int32_t resolution_ = 0;
  int32_t dataSize_ = 0;
  RasterImagePtr raster_;
};

}  // namespace crv
