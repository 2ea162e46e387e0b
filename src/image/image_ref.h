// The one value through which the engine holds a raster image: a kind word and the owned object
// of that kind. Every operation dispatches on the kind; the handle adds ownership, copying,
// conversion between kinds and the tagged stream record.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

#include "base/byte_stream.h"
#include "color/color_record.h"
#include "geometry/point_rect.h"
#include "image/cached_image.h"
#include "image/dib_image.h"
#include "image/gdi_bitmap_image.h"
#include "image/vbm_image.h"

namespace crv {

enum ImageKind : int16_t {
  IMAGE_KIND_NONE = 0,
  IMAGE_KIND_GDIBITMAP = 1,
  IMAGE_KIND_DIB = 2,
  IMAGE_KIND_CACHED = 3,
  IMAGE_KIND_VBM_OLD = 4,  // only ever read; it becomes IMAGE_KIND_VBM
  IMAGE_KIND_VBM = 5,
};

// A handle whose kind names an object it does not hold (moved from, a failed allocation, a
// GDI bitmap read from a stream) behaves as the empty handle, but keeps its kind word.
class CImageRef {
 public:
  CImageRef() = default;
  // With `move`, takes the other's object and leaves it with its kind and no object.
  CImageRef(CImageRef& other, bool move);
  CImageRef(const CImageRef& other);
  CImageRef(CImageRef&& other) noexcept;
  CImageRef(CDibImage& image, bool move);
  CImageRef(CCachedImage& image, bool move);
  CImageRef(CGdiBitmapImage& image, bool move);
  CImageRef(CVbmImage& image, bool move);
  CImageRef& operator=(const CImageRef& other);
  CImageRef& operator=(CImageRef&& other) noexcept;
  ~CImageRef() = default;

  void Clear();
  // Holds a new object built from `image`; null when it cannot be had.
  CDibImage* SetImage(CDibImage& image, bool move);
  CCachedImage* SetImage(CCachedImage& image, bool move);
  CGdiBitmapImage* SetImage(CGdiBitmapImage& image, bool move);
  CVbmImage* SetImage(CVbmImage& image, bool move);

  int16_t kind() const { return kind_; }
  CDibImage* dib() const;
  CCachedImage* cached() const;
  CGdiBitmapImage* gdiBitmap() const;
  CVbmImage* vbm() const;

  int32_t GetWidth() const;
  int32_t GetHeight() const;
  uint8_t GetPlanes() const;
  uint8_t GetBitsPerPixel() const;
  bool IsMonochrome() const;
  // The far edges are included.
  bool Contains(const LongPoint& point) const;
  // True for different objects when either is missing or the kind holds none.
  bool IsEqual(const CImageRef& other) const;
  bool IsTransparentAt(const LongPoint& point) const;

  // White outside the image.
  ColorRecord GetPixel(const LongPoint& point) const;
  bool SetPixel(const LongPoint& point, const ColorRecord& color);
  void FillRect(const LongRect& rect, const ColorRecord& color);
  void InvertRect(const LongRect& rect);

  // Kind 1 a copy; kind 2 when monochrome, on the screen's DC; else null.
  std::unique_ptr<CGdiBitmapImage> ToGdiBitmapImage() const;
  std::unique_ptr<CDibImage> ToDibImage() const;
  std::unique_ptr<CVbmImage> ToVbmImage() const;

  // The contour tracer over the image: strip bitmaps directly, the other kinds through a
  // temporary strip-bitmap image; -1 when none can be had.
  int16_t TraceContours(const ContourTraceOptions& options, const LongRect* rect = nullptr) const;
  int16_t TraceContourAt(const LongPoint& point, const ContourTraceOptions& options,
                         const LongRect* rect = nullptr) const;
  // Null also when the cached image holds no raster.
  std::unique_ptr<CCachedImage> ToCachedImage() const;

  // The kind word and what the kind reports; kind 3's record is longer than it reports.
  uint32_t GetStreamSize() const;
  [[nodiscard]] bool Write(ByteStream& stream) const;
  // A failed body leaves an emptied object of the kind; an unknown kind reads as success.
  [[nodiscard]] bool Read(ByteStream& stream);

 private:
  using Object =
      std::variant<std::monostate, std::unique_ptr<CGdiBitmapImage>, std::unique_ptr<CDibImage>,
                   std::unique_ptr<CCachedImage>, std::unique_ptr<CVbmImage>>;
  template <class T>
  T* Held(int16_t kind) const;
  template <class T>
  T* Hold(int16_t kind, T& image, bool move);
  static Object CopyObject(const Object& object);
  // The rectangle within the image, touching edges included; nothing when they do not meet.
  std::optional<LongRect> Clip(const LongRect& rect) const;

  int16_t kind_ = IMAGE_KIND_NONE;
  Object image_;
};

}  // namespace crv
