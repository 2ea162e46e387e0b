/*
 * Wraps a GDI bitmap handle together with its geometry, two colours and a flag that says whether
 * to delete it. Handles enter through TakeGeometry() or are recreated by CopyFrom(), and Reset()
 * lets go of them. Drawing operations select the bitmap into one shared memory DC through
 * ScopedSelection, while whole-bitmap transfers use the handle directly. Conversion from a DIB
 * goes through its packed header and SetDIBits().
 */
#include "image/gdi_bitmap_image.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "crvrendr/gdi.h"
#include "crvrendr/window.h"
#include "image/patterns.h"
#include "image/vbm_image.h"

namespace crv {
namespace {

// IsEqual compares no more of the bits than this.
constexpr size_t kCompareBytesLimit = 65535;
// FromMonoDib refuses a DIB this wide or high.
constexpr int32_t kMonoDibLimit = 32768;

// The process-wide memory DC of the pixel operations. A bitmap stays selected into it only for
// one operation, so it never keeps one alive.
HDC ImageMemoryDC() {
  // Created on first use and then kept. Since every operation shares it, two selections must not
  // overlap: the second would replace the bitmap that the first is drawing on.
  static const HDC dc = CreateCompatibleDC(nullptr);
  return dc;
}

// Selects a bitmap into the memory DC and selects the previous one back.
class ScopedSelection {
 public:
  // SelectObject() returns the object it replaces, or null on failure, so `previous_` also serves
  // as the sign of success.
  explicit ScopedSelection(HBITMAP bitmap)
      : dc_(ImageMemoryDC()), previous_(dc_ ? SelectObject(dc_, bitmap) : nullptr) {}
  // The bitmap has to leave the DC before the operation ends, because GDI does not delete a bitmap
  // that is still selected.
  ~ScopedSelection() {
    if (previous_) SelectObject(dc_, previous_);
  }
  ScopedSelection(const ScopedSelection&) = delete;
  ScopedSelection& operator=(const ScopedSelection&) = delete;
  // Null when the bitmap could not be selected.
  HDC dc() const { return previous_ ? dc_ : nullptr; }

 private:
  // Must stay declared before `previous_`: members are initialized in this order, and the
  // initializer of `previous_` uses `dc_`.
  HDC dc_;
  HGDIOBJ previous_;
};

// The given bounds are inclusive. RECT holds 16-bit coordinates and no bitmap is wider or
// higher than 32767, so coordinates beyond are held at the 16-bit limits.
RECT ExclusiveRect(const LongRect& rect) {
  // Works in 64 bits so that adding 1 to the largest 32-bit coordinate does not overflow.
  // Inclusive 0 to 7 becomes 0 to 8, and 40000 is held at 32767.
  const auto edge = [](int64_t value) {
    return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
  };
  return {.left = edge(rect.left),
          .top = edge(rect.top),
          .right = edge(int64_t{rect.right} + 1),
          .bottom = edge(int64_t{rect.bottom} + 1)};
}

// GDI counts bytes in 32 bits, so a larger size is capped at 2147483647 instead of wrapping.
int32_t ByteCount(size_t size) {
  return static_cast<int32_t>(std::min<size_t>(size, std::numeric_limits<int32_t>::max()));
}

}  // namespace

CGdiBitmapImage::CGdiBitmapImage(HBITMAP bitmap, bool owns) {
  if (bitmap) TakeGeometry(bitmap, owns);
}

CGdiBitmapImage::CGdiBitmapImage(int16_t width, int16_t height, uint8_t planes,
                                 uint8_t bitsPerPixel, const void* bits) {
  if (const HBITMAP bitmap = CreateBitmap(width, height, planes, bitsPerPixel, bits))
    TakeGeometry(bitmap, true);
}

CGdiBitmapImage::CGdiBitmapImage(CGdiBitmapImage& other, bool move) {
  if (!move) {
    CopyFrom(other);
    return;
  }
  CopyDescription(other);
  // Both images now hold the same handle, so the other may use it only as long as this one keeps
  // the bitmap. If the other did not own the bitmap, neither does this one.
  bitmap_ = other.bitmap_;
  owns_ = other.owns_;
  other.owns_ = false;
}

CGdiBitmapImage::CGdiBitmapImage(const CGdiBitmapImage& other) { CopyFrom(other); }

CGdiBitmapImage& CGdiBitmapImage::operator=(const CGdiBitmapImage& other) {
  // Without this test Reset() would delete the very bitmap that CopyFrom() is about to read.
  if (this == &other) return *this;
  Reset();
  CopyFrom(other);
  return *this;
}

CGdiBitmapImage::~CGdiBitmapImage() { Reset(); }

// Deletes the bitmap only when it is owned, then restores the default state, colours included.
// Colours meant to last must therefore be set after this call.
void CGdiBitmapImage::Reset() {
  if (owns_ && bitmap_) DeleteObject(bitmap_);
  width_ = height_ = bytesPerRow_ = 0;
  planes_ = bitsPerPixel_ = 0;
  bitmap_ = nullptr;
  owns_ = false;
  foreground_ = ColorRecord{};
  background_ = kWhiteColor;
}

// The current bitmap is released first, so `bitmap` must not be one that this image already owns.
void CGdiBitmapImage::Attach(HBITMAP bitmap, bool owns) {
  Reset();
  if (bitmap) TakeGeometry(bitmap, owns);
}

bool CGdiBitmapImage::IsEqual(const CGdiBitmapImage& other) const {
  if (width_ != other.width_ || height_ != other.height_ || planes_ != other.planes_ ||
      bitsPerPixel_ != other.bitsPerPixel_ || bytesPerRow_ != other.bytesPerRow_ ||
      !CompareColors(foreground_, other.foreground_) ||
      !CompareColors(background_, other.background_))
    return false;
  if (!bitmap_ || !other.bitmap_) return true;
  // One length fits both sides because the geometry was found equal above. For 100 rows of 1024
  // bytes in one plane, 65535 of the 102400 bytes are compared, and a difference after them goes
  // unnoticed.
  const size_t n = std::min(BitsSize(), kCompareBytesLimit);
  std::vector<uint8_t> mine(n), theirs(n);
  GetBitmapBits(bitmap_, ByteCount(n), mine.data());
  GetBitmapBits(other.bitmap_, ByteCount(n), theirs.data());
  return mine == theirs;
}

int32_t CGdiBitmapImage::GetBits(std::span<uint8_t> bits) const {
  return bitmap_ ? GetBitmapBits(bitmap_, ByteCount(bits.size()), bits.data()) : 0;
}

int32_t CGdiBitmapImage::SetBits(std::span<const uint8_t> bits) {
  return bitmap_ ? SetBitmapBits(bitmap_, ByteCount(bits.size()), bits.data()) : 0;
}

ColorRecord CGdiBitmapImage::GetPixel(const LongPoint& point) const {
  if (!bitmap_) return kWhiteColor;
  const ScopedSelection selection(bitmap_);
  if (!selection.dc()) return kWhiteColor;
  // The low 16 bits of each coordinate, as the 16-bit call took them.
  const COLORREF ref = ::GetPixel(selection.dc(), static_cast<int16_t>(point.x & 0xFFFF),
                                  static_cast<int16_t>(point.y & 0xFFFF));
  ColorRecord color{};
  SetColorFromColorRef(ref, color);
  return color;
}

void CGdiBitmapImage::SetPixel(const LongPoint& point, const ColorRecord& color) {
  if (!bitmap_) return;
  const ScopedSelection selection(bitmap_);
  if (selection.dc()) ::SetPixel(selection.dc(), point.x, point.y, GetColorRef(color));
}

void CGdiBitmapImage::FillRect(const LongRect& rect, const ColorRecord& color) {
  if (!bitmap_) return;
  // The brush is made outside the inner block, so that it is deleted whether or not the bitmap
  // could be selected.
  const HBRUSH brush = CreateSolidBrush(GetColorRef(color));
  if (!brush) return;
  {
    const ScopedSelection selection(bitmap_);
    const RECT area = ExclusiveRect(rect);
    if (selection.dc()) ::FillRect(selection.dc(), &area, brush);
  }
  DeleteObject(brush);
}

void CGdiBitmapImage::InvertRect(const LongRect& rect) {
  if (!bitmap_) return;
  const ScopedSelection selection(bitmap_);
  const RECT area = ExclusiveRect(rect);
  if (selection.dc()) ::InvertRect(selection.dc(), &area);
}

bool CGdiBitmapImage::MakePattern(int16_t number, const ColorRecord& foreground,
                                  const ColorRecord& background) {
  // Tested before Reset(), so that a bad number leaves the present bitmap and colours alone.
  if (number < 0 || static_cast<size_t>(number) >= kPatternCount) return false;
  Reset();
  // Eight word-aligned rows: the pattern byte, then a zero byte.
  std::array<uint8_t, 16> rows{};
  // CreateBitmap() takes rows from the top down, so the pattern is not reversed as it is in
  // CDibImage::MakePattern(). Pattern row 3 goes to byte 6.
  for (size_t i = 0; i < 8; ++i) rows[2 * i] = kPatterns[static_cast<size_t>(number)][i];
  if (const HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, rows.data())) TakeGeometry(bitmap, true);
  // Set last, because Reset() puts the default colours back.
  foreground_ = foreground;
  background_ = background;
  return true;
}

std::unique_ptr<CGdiBitmapImage> CGdiBitmapImage::FromMonoDib(const CDibImage& dib, HDC dc) {
  if (!dc || dib.width() >= kMonoDibLimit || dib.height() >= kMonoDibLimit) return nullptr;
  // Only the size and format are settled here; SetDIBits() fills in the pixels below.
  const HBITMAP bitmap = dib.bitsPerPixel() == 1
                             ? CreateBitmap(dib.width(), dib.height(), 1, 1, nullptr)
                             : CreateCompatibleBitmap(dc, dib.width(), dib.height());
  if (!bitmap) return nullptr;
  const auto packed = dib.ToPackedDib(false);
  // The packed header and colour table, on storage aligned for BITMAPINFO's fields.
  std::vector<uint32_t> info;
  if (packed) {
    // Rounds up to whole 32-bit words: 81 bytes need (81 + 3) / 4 = 21.
    info.resize((packed->size() + 3) / 4);
    std::memcpy(info.data(), packed->data(), packed->size());
  }
  // SetDIBits() returns the number of rows it set, so 0 is a failure. The pixels come from the
  // DIB's own vector, and `info` supplies only the header and colour table. No image owns the new
  // bitmap yet, so it has to be deleted here.
  if (!packed || SetDIBits(dc, bitmap, 0, dib.height(), dib.bits().data(),
                           reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS) == 0) {
    DeleteObject(bitmap);
    return nullptr;
  }
  auto image = std::make_unique<CGdiBitmapImage>(bitmap, true);
  // A DIB without a palette, such as one of 24 bits, leaves the image's default colours in place.
  if (!dib.palette().empty()) {
    image->background_ = dib.palette().front();
    image->foreground_ = dib.palette().back();
  }
  return image;
}

std::unique_ptr<CGdiBitmapImage> CGdiBitmapImage::FromMonoDibOnScreen(const CDibImage& dib) {
  const HDC screen = GetDC(nullptr);
  if (!screen) return nullptr;
  // The DC is needed only during the conversion, and it is released whether or not that gave an
  // image.
  auto image = FromMonoDib(dib, screen);
  ReleaseDC(nullptr, screen);
  return image;
}

std::unique_ptr<CDibImage> CGdiBitmapImage::ToDibImage() const {
  return CVbmImage(*this).ToDibImage();
}

std::unique_ptr<CGdiBitmapImage> CGdiBitmapImage::FromVbmImage(const CVbmImage&) { return nullptr; }

size_t CGdiBitmapImage::BitsSize() const {
  // The signed fields are tested before the casts, where a negative one would become a huge size.
  // An 8 x 8 one-bit bitmap has 1 * 8 * 2 = 16 bytes.
  if (width_ <= 0 || height_ <= 0 || bytesPerRow_ <= 0) return 0;
  return size_t{planes_} * static_cast<size_t>(height_) * static_cast<size_t>(bytesPerRow_);
}

// Overwrites the handle without deleting the old one, so the image must be new or just reset. The
// two colours are not touched.
void CGdiBitmapImage::TakeGeometry(HBITMAP bitmap, bool owns) {
  // Zeroed first, so that the geometry is 0 if GDI does not fill it in.
  BITMAP record{};
  GetObject(bitmap, sizeof record, &record);
  width_ = record.bmWidth;
  height_ = record.bmHeight;
  planes_ = record.bmPlanes;
  bitsPerPixel_ = record.bmBitsPixel;
  bytesPerRow_ = record.bmWidthBytes;
  bitmap_ = bitmap;
  owns_ = owns;
}

void CGdiBitmapImage::CopyDescription(const CGdiBitmapImage& other) {
  width_ = other.width_;
  height_ = other.height_;
  planes_ = other.planes_;
  bitsPerPixel_ = other.bitsPerPixel_;
  bytesPerRow_ = other.bytesPerRow_;
  foreground_ = other.foreground_;
  background_ = other.background_;
}

// Like TakeGeometry(), this drops the present handle without deleting it, so it is called from
// constructors or after Reset(). The new bitmap belongs to this image even when the source only
// borrowed its own.
void CGdiBitmapImage::CopyFrom(const CGdiBitmapImage& other) {
  CopyDescription(other);
  bitmap_ = nullptr;
  owns_ = false;
  if (!other.bitmap_) return;
  std::vector<uint8_t> bits(other.BitsSize());
  // GetBitmapBits() delivers word-aligned rows, the layout that CreateBitmap() expects, so the
  // buffer passes through unchanged.
  GetBitmapBits(other.bitmap_, ByteCount(bits.size()), bits.data());
  bitmap_ = CreateBitmap(width_, height_, planes_, bitsPerPixel_, bits.data());
  owns_ = bitmap_ != nullptr;
}

}  // namespace crv
