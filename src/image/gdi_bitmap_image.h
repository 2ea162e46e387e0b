// Image kind 1: a raster image held as a device-dependent GDI bitmap. The geometry GDI reports
// is kept beside the handle so that the engine can size and compare the image without asking
// GDI; two colours give a one-bit bitmap its meaning when it is drawn. Pixel work selects the
// bitmap into the image floor's memory DC for the length of one operation. Never streamed.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "color/color_record.h"
#include "crvrendr/types.h"
#include "geometry/point_rect.h"
#include "image/dib_image.h"

namespace crv {

class CVbmImage;

class CGdiBitmapImage {
 public:
  CGdiBitmapImage() = default;
  // Holds `bitmap` (the empty state for none) with GDI's geometry.
  CGdiBitmapImage(HBITMAP bitmap, bool owns);
  // A new owned bitmap; `bits` may be null. The empty state when GDI refuses it.
  CGdiBitmapImage(int16_t width, int16_t height, uint8_t planes, uint8_t bitsPerPixel,
                  const void* bits);
  // With `move`, takes the other's bitmap and ownership; it keeps the handle value but no
  // longer deletes it. A copy owns a new bitmap of the same bits, or none when GDI refuses one,
  // keeping the geometry either way.
  CGdiBitmapImage(CGdiBitmapImage& other, bool move);
  CGdiBitmapImage(const CGdiBitmapImage& other);
  CGdiBitmapImage& operator=(const CGdiBitmapImage& other);
  ~CGdiBitmapImage();

  void Reset();
  void Attach(HBITMAP bitmap, bool owns);
  // Geometry and colours equal, and then either holds no bitmap or the first
  // min(planes x height x bytes per row, 65535) bytes of the bits agree.
  bool IsEqual(const CGdiBitmapImage& other) const;

  // GDI's GetBitmapBits and SetBitmapBits of the held bitmap: bytes copied, 0 without one.
  int32_t GetBits(std::span<uint8_t> bits) const;
  int32_t SetBits(std::span<const uint8_t> bits);
  // White without a bitmap. Coordinates are taken to their low 16 bits.
  ColorRecord GetPixel(const LongPoint& point) const;
  void SetPixel(const LongPoint& point, const ColorRecord& color);
  // Inclusive rectangles.
  void FillRect(const LongRect& rect, const ColorRecord& color);
  void InvertRect(const LongRect& rect);
  // An 8 x 8 one-bit bitmap of pattern `number`, its 0 bits `foreground`, its 1 bits
  // `background`. False, nothing changed, for a number outside 0..31.
  [[nodiscard]] bool MakePattern(int16_t number, const ColorRecord& foreground,
                                 const ColorRecord& background);

  // A bitmap of the DIB's pixels: one-bit for a one-bit DIB, else compatible with `dc`. Its
  // background is palette entry 0 and its foreground the last entry. Null on any failure.
  static std::unique_ptr<CGdiBitmapImage> FromMonoDib(const CDibImage& dib, HDC dc);
  // The same on the screen's DC.
  static std::unique_ptr<CGdiBitmapImage> FromMonoDibOnScreen(const CDibImage& dib);

  // Through a temporary strip-bitmap image of the bitmap.
  std::unique_ptr<CDibImage> ToDibImage() const;
  // No conversion from a strip-bitmap image to a GDI bitmap exists: always null.
  static std::unique_ptr<CGdiBitmapImage> FromVbmImage(const CVbmImage& image);

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  uint8_t planes() const { return planes_; }
  uint8_t bitsPerPixel() const { return bitsPerPixel_; }
  int32_t bytesPerRow() const { return bytesPerRow_; }
  HBITMAP bitmap() const { return bitmap_; }
  bool owns() const { return owns_; }
  const ColorRecord& foreground() const { return foreground_; }
  const ColorRecord& background() const { return background_; }

 private:
  // planes x height x bytes per row.
  size_t BitsSize() const;
  void TakeGeometry(HBITMAP bitmap, bool owns);
  // The size, format and colours, not the bitmap.
  void CopyDescription(const CGdiBitmapImage& other);
  void CopyFrom(const CGdiBitmapImage& other);

  int32_t width_ = 0;
  int32_t height_ = 0;
  uint8_t planes_ = 0;
  uint8_t bitsPerPixel_ = 0;
  int32_t bytesPerRow_ = 0;  // of one plane, word-aligned, as GDI reports it
  HBITMAP bitmap_ = nullptr;
  bool owns_ = false;
  ColorRecord foreground_{};              // the colour of a one-bit bitmap's 0 bits
  ColorRecord background_ = kWhiteColor;  // and of its 1 bits
};

}  // namespace crv
