// Image kind 5: a raster image whose pixels live in a strip bitmap. It is the form in which
// drawings keep most bitmap objects. It records the geometry beside the strip bitmap, carries a
// background colour for colour images and a transparent flag for monochrome ones, converts from
// GDI bitmaps, DIBs and cached images and back to DIBs, and reads and writes its record.
//
// In a one-bit image palette entry 1 is the colour of the 0 bits (the foreground) and entry 0
// that of the 1 bits; every conversion keeps to this.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "base/byte_stream.h"
#include "color/color_record.h"
#include "geometry/point_rect.h"
#include "image/cached_image.h"
#include "image/contour_tracer.h"
#include "image/dib_image.h"
#include "image/gdi_bitmap_image.h"
#include "image/strip/vbm.h"

namespace crv {

// What a contour trace is asked for, as the tracer takes it.
struct ContourTraceOptions {
  ContourCallback callback;
  ColorRecord areaColor{};
  ColorRecord backgroundColor = kWhiteColor;
  int16_t step = 0;
  bool clockwise = true;
  bool useMask = true;
};

// Bit 7 of the planes byte: a monochrome image whose background pixels are transparent.
inline constexpr uint8_t kVbmTransparentFlag = 0x80;
inline constexpr uint32_t kVbmDefaultBackground = 0x00FFFFFF;

class CVbmImage {
 public:
  CVbmImage() = default;
  // An image of a new strip bitmap; empty (no bitmap, data size 0) when it cannot be made.
  CVbmImage(int32_t width, int32_t height, uint8_t planes, uint8_t bitsPerPixel);
  // With `move`, takes the bitmap and clears every field of the other; else duplicates it.
  CVbmImage(CVbmImage& other, bool move);
  CVbmImage(const CVbmImage& other);
  explicit CVbmImage(HBITMAP bitmap);
  explicit CVbmImage(const CGdiBitmapImage& image);
  explicit CVbmImage(const CDibImage& dib);
  explicit CVbmImage(CCachedImage& image);
  CVbmImage& operator=(const CVbmImage& other);
  ~CVbmImage() = default;

  void ReleaseVbm() { vbm_.reset(); }
  // Takes the bitmap and its geometry; the transparent flag stays.
  void Attach(HVBM vbm);
  // Clears every field and holds the bitmap's pixels; the data size.
  int32_t FromHBITMAP(HBITMAP bitmap);
  void SetTransparent(bool transparent);

  // Null when no bitmap or no memory.
  std::unique_ptr<CDibImage> ToDibImage() const;

  size_t GetRows(int32_t first, size_t count, std::span<uint8_t> destination) const;
  // Entries `first` on, stopping at the first that cannot be had; the number done.
  size_t GetPaletteColors(std::span<ColorRecord> colors, size_t first) const;
  size_t GetPaletteEntries(std::span<uint32_t> entries, size_t first) const;
  size_t SetPaletteColors(std::span<const ColorRecord> colors, size_t first);
  size_t SetPaletteEntries(std::span<const uint32_t> entries, size_t first);
  // `count` 4-byte entries that start 7 bytes into `block`.
  size_t SetPaletteFromBlock(std::span<const uint8_t> block, size_t count, size_t first);
  // 0 for direct colour or without a bitmap.
  int16_t GetPaletteCount() const;

  // Geometry equal, and then either holds no bitmap or every row is equal.
  bool IsEqual(const CVbmImage& other) const;
  // White without a bitmap or outside it.
  ColorRecord GetPixel(const LongPoint& point) const;
  bool SetPixel(const LongPoint& point, const ColorRecord& color);
  // Inclusive rectangles; pixels outside the bitmap are skipped.
  void FillRect(const LongRect& rect, const ColorRecord& color);
  void InvertRect(const LongRect& rect);
  bool IsTransparentAt(const LongPoint& point) const;
  // Traces every area of the rectangle (the whole image when none is given; either is cut to
  // the image), or the area found from a point. The tracer's result; 0 without a bitmap.
  int16_t TraceContours(const ContourTraceOptions& options, const LongRect* rect = nullptr) const;
  int16_t TraceContourAt(const LongPoint& point, const ContourTraceOptions& options,
                         const LongRect* rect = nullptr) const;

  // 8 less than the record written, as stored drawings have it.
  uint32_t GetStreamSize() const;
  [[nodiscard]] bool Write(ByteStream& stream) const;
  // The kind-5 record; false, with no bitmap, when it is damaged.
  [[nodiscard]] bool Read(ByteStream& stream);
  // The older kind-4 record, without the background colour.
  [[nodiscard]] bool ReadOld(ByteStream& stream);

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  uint8_t planes() const { return planes_; }  // with the transparent flag
  uint8_t bitsPerPixel() const { return bitsPerPixel_; }
  int32_t bytesPerRow() const { return bytesPerRow_; }
  int32_t dataSize() const { return dataSize_; }
  uint32_t background() const { return background_; }
  void SetBackground(uint32_t color) { background_ = color; }
  VbmHeader* vbm() const { return vbm_.get(); }
  bool IsMonochrome() const { return (planes_ & ~kVbmTransparentFlag) == 1 && bitsPerPixel_ == 1; }

 private:
  void Clear();
  void TakeGeometry();
  // Makes the bitmap for a one-plane image of `bits` bits; false when it cannot be had.
  bool CreateOnePlane(int32_t width, int32_t height, uint8_t bits);
  void CopyFields(const CVbmImage& other);
  [[nodiscard]] bool ReadBody(ByteStream& stream, bool withBackground);
  std::unique_ptr<CDibImage> PackDib(uint8_t depth) const;
  // Runs one trace on a tracer set up over the rectangle.
  int16_t Trace(const ContourTraceOptions& options, const LongRect* rect,
                const LongPoint* from) const;

  int32_t width_ = 0;
  int32_t height_ = 0;
  uint8_t planes_ = 0;
  uint8_t bitsPerPixel_ = 0;
  int32_t bytesPerRow_ = 0;
  int32_t dataSize_ = 0;
  HVBM vbm_;
  uint32_t background_ = kVbmDefaultBackground;
};

}  // namespace crv
