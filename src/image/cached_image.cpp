/*
 * Owns one raster image and keeps its size, type, row length and resolution in fields of its own,
 * so that they can be compared and streamed without the raster. Pixels are reached through the
 * raster's row functions, where a one-bit row may be held expanded and must be packed before the
 * packed rows are read. Copying, comparing, converting a row and writing therefore pack first, and
 * the drawing methods pack after they write. Attach and Clear keep the fields in step with the
 * raster, and reading a stream record builds the image anew or leaves it empty.
 */
#include "image/cached_image.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "image/store/pixel_ops.h"
#include "image/store/raster_dib.h"
#include "image/store/row_convert.h"

namespace crv {
namespace {

// Rows read before the raster image is made, so that a short record fails without one.
constexpr size_t kRowsReadAhead = size_t{1} << 20;

RgbBytes RgbBytesOf(const ColorRecord& color) {
  const RgbColor rgb = ColorToRGB(color);
  return {rgb.red, rgb.green, rgb.blue};
}

}  // namespace

// If the raster cannot be made, the requested size, type and resolution remain in the fields with
// no raster behind them, whereas Create ends with everything cleared. The raster gets the clamped
// resolution while resolution_ keeps the number as passed.
CCachedImage::CCachedImage(int16_t rasterType, int32_t width, int32_t height, int32_t resolution)
    : width_(width), height_(height), rasterType_(rasterType), resolution_(resolution) {
  raster_ = CreateRasterImage(rasterType, width, height,
                              static_cast<int16_t>(std::clamp(resolution, -1, 32767)));
  if (raster_) {
    rowBytes_ = raster_->rowBytes;
    dataSize_ = height * rowBytes_;
  }
}

// A move takes the raster and clears the other image, whose fields would otherwise go on
// describing pixels it no longer owns.
CCachedImage::CCachedImage(CCachedImage& other, bool move) {
  if (!move) {
    CopyFrom(other);
    return;
  }
  CopyFields(other);
  raster_ = std::move(other.raster_);
  other.Clear();
}

CCachedImage::CCachedImage(const CCachedImage& other) { CopyFrom(other); }

CCachedImage& CCachedImage::operator=(const CCachedImage& other) {
  // Without this test, assigning an image to itself would free the raster before it could be
  // copied.
  if (this != &other) {
    Clear();
    CopyFrom(other);
  }
  return *this;
}

void CCachedImage::CopyFields(const CCachedImage& other) {
  width_ = other.width_;
  height_ = other.height_;
  rasterType_ = other.rasterType_;
  rowBytes_ = other.rowBytes_;
  resolution_ = other.resolution_;
  dataSize_ = other.dataSize_;
}

// Builds the copy aside and installs it with the fields only at the end, so each early return
// leaves this image unchanged, which is empty for the callers here. Nothing is reported; a missing
// raster is the sign of failure.
void CCachedImage::CopyFrom(const CCachedImage& other) {
  RasterImage* source = other.raster_.get();
  if (!source) return;
  auto copy = CreateRasterImage(source->type, source->width, source->height, source->resolution);
  if (!copy) return;
  // The owed one-bit row reaches the packed rows before they are copied.
  if (!PackExpandedRasterRow(source)) return;
  for (int32_t row = source->height - 1; row >= 0; --row) CopyRasterRow(source, copy.get(), row);
  if (source->type == RIT_PALETTE && source->palette &&
      !SetRasterPalette(copy.get(), source->palette.get()))
    return;
  CopyFields(other);
  raster_ = std::move(copy);
}

// Takes ownership and replaces the raster held before. A null raster, as from a failed creation or
// conversion, empties the image, so callers can pass the result straight in.
void CCachedImage::Attach(RasterImagePtr raster) {
  raster_ = std::move(raster);
  if (!raster_) return Clear();
  width_ = raster_->width;
  height_ = raster_->height;
  rasterType_ = raster_->type;
  rowBytes_ = raster_->rowBytes;
  resolution_ = raster_->resolution;
  dataSize_ = height_ * rowBytes_;
}

RasterImagePtr CCachedImage::Detach() {
  // The raster is moved out first because Clear would destroy it. The caller then owns it.
  RasterImagePtr raster = std::move(raster_);
  Clear();
  return raster;
}

bool CCachedImage::Create(int16_t rasterType, int32_t width, int32_t height, int32_t resolution) {
  // The old raster is freed before the new one is made, so the two need not fit in memory
  // together; a failure does not bring the old one back.
  Clear();
  Attach(CreateRasterImage(rasterType, width, height,
                           static_cast<int16_t>(std::clamp(resolution, -1, 32767))));
  return raster_ != nullptr;
}

void CCachedImage::Clear() {
  raster_.reset();
  width_ = height_ = rowBytes_ = resolution_ = dataSize_ = 0;
  rasterType_ = 0;
}

// The returned pointer is not null even if the conversion fails; the result is then an image
// without a raster.
std::unique_ptr<CCachedImage> CCachedImage::ConvertTo(int16_t rasterType) const {
  auto converted = std::make_unique<CCachedImage>();
  converted->Attach(ConvertRasterImage(raster_.get(), rasterType, nullptr));
  return converted;
}

bool CCachedImage::FromDibImage(const CDibImage& dib) {
  // The old contents go first, so every failure below leaves the image empty.
  Clear();
  auto packed = dib.ToPackedDib(false);
  if (!packed) return false;
  // The table is written whole; the conversion takes "colours used" as its length.
  constexpr size_t kColorsUsedOffset = 32;
  StoreLittle(packed->data() + kColorsUsedOffset, static_cast<uint32_t>(dib.GetPaletteSize()));
  Attach(DibToRasterImage(*packed, false));
  return raster_ != nullptr;
}

std::unique_ptr<CDibImage> CCachedImage::ToDibImage(const LongRect* rect) const {
  if (!raster_) return nullptr;
  // Rectangle coordinates keep only their low 16 bits: 70000 becomes 4464.
  const auto short16 = [](int32_t v) { return int32_t{static_cast<int16_t>(v)}; };
  RasterRect area;
  if (rect)
    area = {short16(rect->left), short16(rect->top), short16(rect->right), short16(rect->bottom)};
  const auto packed = RasterImageToDib(raster_.get(), rect ? &area : nullptr);
  if (!packed) return nullptr;
  auto dib = std::make_unique<CDibImage>();
  if (!dib->FromPackedDib(*packed)) return nullptr;
  return dib;
}

int16_t CCachedImage::GetBitsPerPixel() const {
  if (!raster_) return 0;
  // One-bit pixels are singled out because a whole number of bytes per pixel cannot express them;
  // three bytes per pixel give 24.
  return raster_->type == RIT_MONO ? 1 : static_cast<int16_t>(raster_->bytesPerPixel * 8);
}

uint8_t* CCachedImage::GetRow(int32_t x, int32_t row, bool forWrite) {
  return raster_ ? GetRasterRow(raster_.get(), x, row, forWrite) : nullptr;
}

// GetPixel reads a one-bit image through this form, where zero is black and any other byte white.
// After writing through the pointer, the row has to be packed before packed rows are used.
uint8_t* CCachedImage::GetRowExpanded(int32_t x, int32_t row, bool forWrite) {
  return raster_ ? GetRasterRowExpanded(raster_.get(), x, row, forWrite) : nullptr;
}

void CCachedImage::ConvertRow(int32_t row, uint8_t* destination, int16_t destinationType,
                              int32_t count) {
  // On either failure the destination is left untouched. The caller's buffer must have room for
  // count pixels of the destination type.
  if (!raster_ || !PackExpandedRasterRow(raster_.get())) return;
  const uint8_t* source = GetRasterRow(raster_.get(), 0, row, false);
  RasterPalette* palette = raster_->palette.get();
  ConvertRasterRow(source, raster_->type, palette, row, destination, destinationType, palette,
                   count);
}

RasterPalette* CCachedImage::GetPalette() const { return GetRasterPalette(raster_.get()); }

bool CCachedImage::SetPalette(const RasterPalette& palette) {
  return SetRasterPalette(raster_.get(), &palette);
}

// A point outside the image and a row that cannot be fetched both give a zeroed record, so the
// result alone does not tell them from a real colour.
ColorRecord CCachedImage::GetPixel(const LongPoint& point) const {
  ColorRecord color{};
  if (!raster_ || point.x < 0 || point.y < 0 || point.x >= width_ || point.y >= height_)
    return color;
  RasterImage* raster = raster_.get();
  RgbBytes rgb{};
  if (raster->type == RIT_MONO) {
    // The pixel's own bit, from the row as it is being written if it is held expanded.
    const uint8_t* pixel = GetRasterRowExpanded(raster, point.x, point.y, false);
    if (!pixel) return color;
    rgb = *pixel ? RgbBytes{255, 255, 255} : RgbBytes{0, 0, 0};
  } else {
    const uint8_t* pixel = GetRasterRow(raster, point.x, point.y, false);
    if (!pixel) return color;
    ConvertRasterRowToRgb(raster, pixel, rgb.data(), 1);
  }
  // Red goes into the low byte: red 255, green 128 and blue 0 make 0x000080FF.
  SetColorFromColorRef(uint32_t{rgb[0]} | uint32_t{rgb[1]} << 8 | uint32_t{rgb[2]} << 16, color);
  return color;
}

bool CCachedImage::SetPixel(const LongPoint& point, const ColorRecord& color) {
  if (!raster_ || point.x < 0 || point.y < 0 || point.x >= width_ || point.y >= height_)
    return false;
  uint8_t* pixel = GetRasterRowExpanded(raster_.get(), point.x, point.y, true);
  if (!pixel) return false;
  const bool filled = FillRasterRowColor(raster_.get(), RgbBytesOf(color), pixel, 1) != 0;
  // Packing stands on the left of the && so that it runs even if the fill failed.
  return PackExpandedRasterRow(raster_.get()) && filled;
}

void CCachedImage::FillRect(const LongRect& rect, const ColorRecord& color) {
  if (!raster_) return;
  // The right and bottom edges belong to the rectangle. In an image 100 wide, left -5 and right
  // 120 are clipped to 0 and 99, which fills 100 pixels per row.
  const int32_t left = std::max(rect.left, 0), top = std::max(rect.top, 0);
  const int32_t right = std::min(rect.right, width_ - 1),
                bottom = std::min(rect.bottom, height_ - 1);
  if (right < left || bottom < top) return;
  const RgbBytes rgb = RgbBytesOf(color);
  for (int32_t row = top; row <= bottom; ++row)
    if (uint8_t* pixels = GetRasterRowExpanded(raster_.get(), left, row, true))
      FillRasterRowColor(raster_.get(), rgb, pixels, right - left + 1);
  (void)PackExpandedRasterRow(raster_.get());
}

void CCachedImage::InvertRect(const LongRect&) {}

bool CCachedImage::IsEqual(const CCachedImage& other) const {
  if (width_ != other.width_ || height_ != other.height_ || rasterType_ != other.rasterType_ ||
      rowBytes_ != other.rowBytes_ || resolution_ != other.resolution_ ||
      dataSize_ != other.dataSize_)
    return false;
  RasterImage* a = raster_.get();
  RasterImage* b = other.raster_.get();
  // Two cleared images hold the same zero fields and end here as equal, with no rows to compare.
  if (!a || !b) return true;
  if (rasterType_ == RIT_PALETTE) {
    const RasterPalette* pa = a->palette.get();
    const RasterPalette* pb = b->palette.get();
    if (!pa || !pb) return pa == pb;
    // The look-up cache counts as content: palettes with the same entries but a different
    // cachedIndex compare unequal.
    if (pa->count != pb->count || pa->cachedRed != pb->cachedRed ||
        pa->cachedGreen != pb->cachedGreen || pa->cachedBlue != pb->cachedBlue ||
        pa->cachedIndex != pb->cachedIndex ||
        !std::equal(pa->entries.begin(), pa->entries.begin() + std::clamp<int>(pa->count, 0, 256),
                    pb->entries.begin()))
      return false;
  }
  if (!PackExpandedRasterRow(a) || !PackExpandedRasterRow(b)) return false;
  std::vector<uint8_t> row(static_cast<size_t>(rowBytes_));
  for (int32_t y = 0; y < height_; ++y) {
    const uint8_t* ra = GetRasterRow(a, 0, y, false);
    if (!ra) return false;
    // Fetching the other image's row leaves this one's in place: they are separate caches.
    std::memcpy(row.data(), ra, row.size());
    const uint8_t* rb = GetRasterRow(b, 0, y, false);
    if (!rb || std::memcmp(row.data(), rb, row.size()) != 0) return false;
  }
  return true;
}

int32_t CCachedImage::GetStreamSize() const { return dataSize_ == 0 ? 4 : dataSize_ + 18; }

// The data size leads the record, and a zero there is the whole record of an empty image. Rows
// follow from the last to the first, the order in which ReadBody fills them.
bool CCachedImage::Write(ByteStream& stream) const {
  if (!stream.WriteFields(dataSize_)) return false;
  if (dataSize_ == 0 || !raster_) return true;
  if (!stream.WriteFields(width_, height_, rasterType_, rowBytes_, resolution_)) return false;
  const RasterPalette* palette = raster_->palette.get();
  const int16_t count = palette ? std::clamp<int16_t>(palette->count, 0, 256) : 0;
  if (!stream.WriteFields(count)) return false;
  if (count > 0) {
    // The count goes out a second time as the head of the palette block; ReadBody rejects a record
    // in which the two differ.
    if (!stream.WriteFields(count, palette->cachedRed, palette->cachedGreen, palette->cachedBlue,
                            palette->cachedIndex))
      return false;
    if (!stream.Write(palette->entries.data(), size_t(count) * 3)) return false;
  }
  RasterImage* raster = raster_.get();
  if (!PackExpandedRasterRow(raster)) return false;
  for (int32_t row = height_ - 1; row >= 0; --row) {
    // A row lost to the cache fails the record rather than writing what is not there.
    const uint8_t* bytes = GetRasterRow(raster, 0, row, false);
    if (!bytes || !stream.Write(bytes, static_cast<size_t>(rowBytes_))) return false;
  }
  return true;
}

// ReadBody may stop with the raster half filled, so a failure clears the image again. True may
// also mean an empty image, from a record with data size zero.
bool CCachedImage::Read(ByteStream& stream) {
  Clear();
  if (ReadBody(stream)) return true;
  Clear();
  return false;
}

bool CCachedImage::ReadBody(ByteStream& stream) {
  int32_t dataSize = 0, width = 0, height = 0, rowBytes = 0, resolution = 0;
  int16_t type = 0, count = 0;
  if (!stream.ReadFields(dataSize)) return false;
  if (dataSize == 0) return true;
  if (!stream.ReadFields(width, height, type, rowBytes, resolution, count)) return false;
  // These limits come before the type indexes the table of pixel sizes and before the count sizes
  // the palette read.
  if (type < RIT_MONO || type > RIT_CMYK || width <= 0 || height <= 0 || width > kMaxRasterWidth ||
      height > kMaxRasterWidth || count < 0 || count > 256)
    return false;
  RasterPalette palette;
  if (count > 0) {
    if (!stream.ReadFields(palette.count, palette.cachedRed, palette.cachedGreen,
                           palette.cachedBlue, palette.cachedIndex) ||
        palette.count != count || !stream.Read(palette.entries.data(), size_t(count) * 3))
      return false;
    // A look-up cache that lies outside the palette starts again from entry 0.
    if (palette.cachedIndex < 0 || palette.cachedIndex >= count) {
      palette.cachedIndex = 0;
      palette.cachedRed = palette.entries[0][0];
      palette.cachedGreen = palette.entries[0][1];
      palette.cachedBlue = palette.entries[0][2];
    }
  }
  // Rows carry no padding: ten one-bit pixels take (10 + 7) / 8 = 2 bytes, ten three-byte pixels
  // take 30. The product is formed in 64 bits so that it cannot overflow.
  const int64_t expectedRowBytes =
      type == RIT_MONO ? (int64_t{width} + 7) / 8
                       : int64_t{width} * std::array<int, 5>{0, 1, 1, 3, 4}[size_t(type)];
  // Once this holds, rowBytes is at least 1, so the division below is never by zero, and the total
  // equals the 32-bit data size.
  if (rowBytes != expectedRowBytes || int64_t{dataSize} != int64_t{height} * rowBytes) return false;
  // The first rows come in before the raster image is made, so that a short record costs nothing.
  const size_t total = size_t(height) * size_t(rowBytes);
  // Whole rows only: at 3000 bytes a row, 349 rows or 1047000 bytes are read ahead. A row longer
  // than the limit still counts as one.
  const size_t rowsAhead = std::max<size_t>(1, kRowsReadAhead / size_t(rowBytes));
  const auto ahead = stream.ReadBytes(std::min(total, rowsAhead * size_t(rowBytes)));
  if (!ahead) return false;
  Attach(CreateRasterImage(type, width, height,
                           static_cast<int16_t>(std::clamp(resolution, -1, 32767))));
  if (!raster_) return false;
  // Attach took the raster's clamped resolution; the stored number is put back so that writing the
  // image again gives the same value.
  resolution_ = resolution;
  if (count > 0) {
    if (!SetRasterPalette(raster_.get(), &palette)) return false;
    // The cache fields are set by hand after the palette so that the stored ones prevail, since
    // IsEqual compares them.
    raster_->palette->cachedRed = palette.cachedRed;
    raster_->palette->cachedGreen = palette.cachedGreen;
    raster_->palette->cachedBlue = palette.cachedBlue;
    raster_->palette->cachedIndex = palette.cachedIndex;
  }
  size_t offset = 0;
  for (int32_t row = height - 1; row >= 0; --row) {
    uint8_t* bytes = GetRasterRow(raster_.get(), 0, row, true);
    if (!bytes) return false;
    // The bytes read ahead end on a row boundary, so a row comes wholly from them or wholly from
    // the stream.
    if (offset < ahead->size()) {
      std::memcpy(bytes, ahead->data() + offset, size_t(rowBytes));
    } else if (!stream.Read(bytes, size_t(rowBytes))) {
      return false;
    }
    offset += size_t(rowBytes);
  }
  return true;
}

}  // namespace crv
