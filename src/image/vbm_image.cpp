/*
 * Treats a strip bitmap as an image value: built from sizes, GDI bitmaps, DIBs, cached rasters or
 * a stream, copied by duplicating its storage, edited by pixel or rectangle, turned into a DIB and
 * traced for contours. The size and depth fields repeat what `vbm_` holds, but they can be set
 * while `vbm_` is null, so code must test the pointer and not the sizes. The planes byte also
 * carries the transparency flag. One-bit images use their two palette entries in reverse, which
 * pixel access and DIB conversion both have to respect.
 */
#include "image/vbm_image.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "base/byte_order.h"
#include "image/store/row_convert.h"
#include "image/strip/color_match.h"
#include "image/strip/transfer.h"
#include "image/strip/vbm_device.h"

namespace crv {
namespace {

constexpr size_t kDibHeaderBytes = 40;
constexpr size_t kPaletteBlockOffset = 7;

uint8_t PlaneCount(uint8_t planesByte) { return planesByte & ~kVbmTransparentFlag; }

size_t DibStride(int32_t width, uint8_t bits) {
  // DIB rows fill whole 4-byte units, strip rows whole 2-byte units: 10 pixels of 24 bits take 32
  // bytes here but 30 in the strip bitmap, so PackDib copies the shorter length.
  return (static_cast<size_t>(width) * bits + 31) / 32 * 4;
}

// The bytes of a 24-bit row with red and blue exchanged.
void SwapRedBlue(std::span<uint8_t> row, int32_t width) {
  for (size_t x = 0; x < static_cast<size_t>(width) && 3 * x + 2 < row.size(); ++x)
    std::swap(row[3 * x], row[3 * x + 2]);
}

uint32_t Complement(uint32_t color) { return ~color & 0x00FFFFFF; }

// A one-bit image keeps the colour of its 0 bits in palette entry 1 and of its 1 bits in entry 0,
// as the devices draw it; the format's own routines know only black and white. A colour takes
// the bit of the nearer entry.
uint32_t MonoPixelOf(const VbmHeader& vbm, uint32_t colorRef) {
  // Entry 0 nearest gives bit 1, entry 1 gives bit 0. This is for one-bit images: first(2) needs a
  // palette of at least two entries.
  return 1u - FindNearestPaletteIndex(colorRef, vbm.Palette().first(2));
}
uint32_t MonoColorOf(const VbmHeader& vbm, uint32_t raw) { return vbm.palette[raw ? 0 : 1]; }

// The inclusive rectangle within an image of `width` x `height`; nothing when none is left.
std::optional<LongRect> ClampToImage(const LongRect& rect, int32_t width, int32_t height) {
  // Right and bottom belong to the rectangle, hence width - 1: columns 5 to 20 in a width of 10
  // become 5 to 9. A rectangle outside the image or with its edges reversed ends up with left past
  // right or top past bottom and gives nothing.
  const LongRect clamped{std::max(rect.left, 0), std::max(rect.top, 0),
                         std::min(rect.right, width - 1), std::min(rect.bottom, height - 1)};
  if (clamped.left > clamped.right || clamped.top > clamped.bottom) return std::nullopt;
  return clamped;
}

}  // namespace

CVbmImage::CVbmImage(int32_t width, int32_t height, uint8_t planes, uint8_t bitsPerPixel) {
  Attach(CreateVbm(width, height, planes, bitsPerPixel, kGmemMoveable));
}

CVbmImage::CVbmImage(CVbmImage& other, bool move) {
  // The fields are copied first, since a move ends by clearing the other image.
  CopyFields(other);
  if (move) {
    vbm_ = std::move(other.vbm_);
    other.Clear();
  } else {
    vbm_ = DuplicateVbm(other.vbm_.get(), kGmemMoveable);
  }
}

CVbmImage::CVbmImage(const CVbmImage& other) {
  CopyFields(other);
  vbm_ = DuplicateVbm(other.vbm_.get(), kGmemMoveable);
}

CVbmImage& CVbmImage::operator=(const CVbmImage& other) {
  // Without this test self-assignment would release the bitmap before it is duplicated.
  if (this == &other) return *this;
  ReleaseVbm();
  CopyFields(other);
  vbm_ = DuplicateVbm(other.vbm_.get(), kGmemMoveable);
  return *this;
}

CVbmImage::CVbmImage(HBITMAP bitmap) { FromHBITMAP(bitmap); }

CVbmImage::CVbmImage(const CGdiBitmapImage& image) {
  FromHBITMAP(image.bitmap());
  if (image.bitsPerPixel() == 1 && vbm_) {
    // Entry 0 colours the 1 bits and entry 1 the 0 bits, so the 1 bits show the background.
    const uint32_t entries[2] = {GetColorRef(image.background()), GetColorRef(image.foreground())};
    SetPaletteEntries(entries, 0);
  }
}

CVbmImage::CVbmImage(const CDibImage& dib) {
  const auto bits = static_cast<uint8_t>(dib.bitsPerPixel());
  const size_t stride = dib.Stride();
  // Compressed images and images whose rows are not all held give an empty image.
  if (dib.header().compression != 0 || dib.width() <= 0 || dib.height() <= 0 ||
      (bits != 1 && bits != 4 && bits != 8 && bits != 24) ||
      dib.bits().size() < stride * static_cast<size_t>(dib.height()))
    return;
  if (!CreateOnePlane(dib.width(), dib.height(), bits)) return;
  // Holds a whole row of either form, because SetVbmRows refuses a source shorter than one strip
  // row.
  std::vector<uint8_t> row(std::max<size_t>(stride, static_cast<size_t>(bytesPerRow_)));
  // DIB rows run from the bottom up, so row i goes to height - 1 - i: of 3 rows, row 0 becomes row
  // 2. The 24-bit rows also change from blue first to red first.
  for (int32_t i = 0; i < height_; ++i) {
    std::fill(row.begin(), row.end(), 0);
    std::memcpy(row.data(), dib.bits().data() + static_cast<size_t>(i) * stride, stride);
    if (bits == 24) SwapRedBlue(row, width_);
    (void)SetVbmRows(vbm_.get(), height_ - 1 - i, 1, row);
  }
  const auto& palette = dib.palette();
  if (bits == 1 && palette.size() >= 2) {
    // A DIB's entry 0 colours its 0 bits, while here entry 1 does; exchanging the colours lets the
    // bits stay as they are.
    const ColorRecord swapped[2] = {palette[1], palette[0]};
    SetPaletteColors(swapped, 0);
  } else if (bits != 24) {
    SetPaletteColors(palette, 0);
  }
}

CVbmImage::CVbmImage(CCachedImage& image) {
  const int16_t type = image.rasterType();
  // CMYK rows are converted to RGB and so need 24 bits; the types not named here count 8 bits for
  // each unit of the type code, for example 3 x 8 = 24.
  const uint8_t bits = type == RIT_MONO      ? 1
                       : type == RIT_PALETTE ? 8
                       : type == RIT_CMYK    ? 24
                                             : static_cast<uint8_t>(8 * type);
  if (!image.raster() || !CreateOnePlane(image.width(), image.height(), bits)) return;
  std::vector<uint8_t> row(static_cast<size_t>(bytesPerRow_));
  const size_t rasterRow = static_cast<size_t>(std::max(image.rowBytes(), 0));
  for (int32_t y = 0; y < height_; ++y) {
    std::fill(row.begin(), row.end(), 0);
    if (type == RIT_CMYK) {
      std::vector<uint8_t> rgb(3 * static_cast<size_t>(width_));
      image.ConvertRow(y, rgb.data(), RIT_RGB, width_);
      std::memcpy(row.data(), rgb.data(), std::min(rgb.size(), row.size()));
    } else {
      const uint8_t* source = image.GetRow(0, y, false);
      if (!source) continue;
      std::memcpy(row.data(), source, std::min(rasterRow, row.size()));
    }
    (void)SetVbmRows(vbm_.get(), y, 1, row);
  }
  // Other types keep the default palette; with 8 bits that is the grey ramp from CreateVbm, where
  // entry k is the grey of level k.
  if (type == RIT_MONO) {
    const uint32_t entries[2] = {0xFFFFFF, 0x000000};
    SetPaletteEntries(entries, 0);
  } else if (type == RIT_PALETTE) {
    if (const RasterPalette* palette = image.GetPalette()) {
      // An 8-bit bitmap has 256 entries, and SetPaletteEntries would refuse a longer list as a
      // whole.
      const auto count = static_cast<size_t>(std::clamp<int16_t>(palette->count, 0, 256));
      std::vector<uint32_t> entries(count);
      for (size_t i = 0; i < count; ++i) {
        const RasterRgb& c = palette->entries[i];
        entries[i] = uint32_t{c[0]} | uint32_t{c[1]} << 8 | uint32_t{c[2]} << 16;
      }
      SetPaletteEntries(entries, 0);
    }
  }
}

void CVbmImage::Clear() {
  width_ = height_ = bytesPerRow_ = dataSize_ = 0;
  planes_ = bitsPerPixel_ = 0;
  vbm_.reset();
  background_ = 0;
}

// Copies the description only; the caller must move or duplicate the bitmap to match it.
void CVbmImage::CopyFields(const CVbmImage& other) {
  width_ = other.width_;
  height_ = other.height_;
  planes_ = other.planes_;
  bitsPerPixel_ = other.bitsPerPixel_;
  bytesPerRow_ = other.bytesPerRow_;
  dataSize_ = other.dataSize_;
  background_ = other.background_;
}

// Keeps the transparency flag, which the strip bitmap knows nothing of. `vbm_` must not be null.
void CVbmImage::TakeGeometry() {
  width_ = vbm_->info.width;
  height_ = vbm_->info.height;
  planes_ = static_cast<uint8_t>((planes_ & kVbmTransparentFlag) | vbm_->info.planes);
  bitsPerPixel_ = vbm_->info.bitsPerPixel;
  bytesPerRow_ = static_cast<int32_t>(vbm_->bytesPerRow);
  dataSize_ = static_cast<int32_t>(int64_t{height_} * bytesPerRow_);
}

void CVbmImage::Attach(HVBM vbm) {
  if (!vbm) return;
  vbm_ = std::move(vbm);
  TakeGeometry();
}

// The fields are set before the bitmap is made and stay set when that fails, so a nonzero data
// size does not prove that there is a bitmap; GetStreamSize tests both.
bool CVbmImage::CreateOnePlane(int32_t width, int32_t height, uint8_t bits) {
  Clear();
  background_ = kVbmDefaultBackground;
  width_ = width;
  height_ = height;
  planes_ = 1;
  bitsPerPixel_ = bits;
  bytesPerRow_ = static_cast<int32_t>((int64_t{bits} * width + 15) / 16 * 2);
  dataSize_ = static_cast<int32_t>(std::min<int64_t>(int64_t{height} * bytesPerRow_, INT32_MAX));
  vbm_ = CreateVbm(width, height, 1, bits, kGmemMoveable);
  return vbm_ != nullptr;
}

int32_t CVbmImage::FromHBITMAP(HBITMAP bitmap) {
  Clear();
  if (!bitmap) return 0;
  vbm_ = VbmFromHBITMAP(bitmap, kGmemMoveable);
  if (!vbm_) return 0;
  background_ = kVbmDefaultBackground;
  planes_ = 0;
  TakeGeometry();
  return dataSize_;
}

void CVbmImage::SetTransparent(bool transparent) {
  planes_ = static_cast<uint8_t>(transparent ? planes_ | kVbmTransparentFlag
                                             : planes_ & ~kVbmTransparentFlag);
}

// Copies rows without converting their depth, so `depth` must be the image's own depth in a single
// plane, and a bitmap must be present. The buffer starts zeroed, which supplies the row padding.
std::unique_ptr<CDibImage> CVbmImage::PackDib(uint8_t depth) const {
  const size_t stride = DibStride(width_, depth);
  const size_t colors = depth == 24 ? 0 : size_t{1} << depth;
  std::vector<uint8_t> packed(kDibHeaderBytes + 4 * colors + stride * static_cast<size_t>(height_));
  uint8_t* at = packed.data();
  const auto put = [&at](auto value) {
    StoreLittle(at, value);
    at += sizeof value;
  };
  put(uint32_t{kDibHeaderBytes});
  put(width_);
  put(height_);
  put(uint16_t{1});
  put(uint16_t{depth});
  put(uint32_t{0});
  put(static_cast<uint32_t>(stride * static_cast<size_t>(height_)));
  put(int32_t{0});
  put(int32_t{0});
  put(uint32_t{0});
  put(uint32_t{0});
  for (size_t i = 0; i < colors; ++i) {
    // One-bit images keep their foreground in entry 1 and DIBs in entry 0.
    const size_t entry = depth == 1 ? 1 - i : i;
    // Table entries past the palette become black; the bytes go out as blue, green, red, zero.
    const uint32_t c = entry < vbm_->Palette().size() ? vbm_->palette[entry] : 0;
    put(static_cast<uint8_t>(c >> 16));
    put(static_cast<uint8_t>(c >> 8));
    put(static_cast<uint8_t>(c));
    put(uint8_t{0});
  }
  std::vector<uint8_t> row(static_cast<size_t>(bytesPerRow_));
  for (int32_t y = 0; y < height_; ++y) {
    if (GetVbmRows(vbm_.get(), height_ - 1 - y, 1, row) != row.size()) continue;
    std::span<uint8_t> out(at + static_cast<size_t>(y) * stride, stride);
    std::memcpy(out.data(), row.data(), std::min(stride, row.size()));
    if (depth == 24) SwapRedBlue(out, width_);
  }
  auto dib = std::make_unique<CDibImage>();
  if (!dib->FromPackedDib(packed)) return nullptr;
  return dib;
}

std::unique_ptr<CDibImage> CVbmImage::ToDibImage() const {
  if (!vbm_) return nullptr;
  const uint8_t planes = PlaneCount(planes_);
  // Three or four one-bit planes fit a 4-bit index and eight planes an 8-bit one. Formats not
  // matched below become 24 bits, two planes or two bits per pixel included.
  uint8_t depth = 24;
  if (planes == 1 && bitsPerPixel_ == 1)
    depth = 1;
  else if (((planes == 3 || planes == 4) && bitsPerPixel_ == 1) ||
           (planes == 1 && bitsPerPixel_ == 4))
    depth = 4;
  else if ((planes == 1 && bitsPerPixel_ == 8) || (planes == 8 && bitsPerPixel_ == 1))
    depth = 8;
  if (depth == bitsPerPixel_ && planes == 1) return PackDib(depth);
  // The temporary has one plane of the chosen depth, so calling ToDibImage on it goes straight to
  // PackDib and the recursion ends after one step.
  CVbmImage temporary(width_, height_, 1, depth);
  if (!temporary.vbm_) return nullptr;
  // Their layout lacks the palette-set bit (0x3000 & 0x0010 is 0), so the path further down would
  // not carry the colours over.
  if (vbm_->format == kVbmThreePlanes) {
    // Three planes index eight colours: keep the colours and the indices themselves.
    (void)SetVbmPalette(temporary.vbm_.get(), 0, vbm_->Palette());
    for (int32_t y = 0; y < height_; ++y) {
      const uint8_t* in = vbm_->Row(y);
      uint8_t* out = temporary.vbm_->Row(y);
      for (size_t x = 0; x < static_cast<size_t>(width_); ++x)
        WriteVbmPixelRaw(temporary.vbm_->pixels, out, x, ReadVbmPixelRaw(vbm_->pixels, in, x));
    }
    return temporary.ToDibImage();
  }
  // The set layouts 0x0030, 0x0050 and 0x0090 share this bit. A 24-bit temporary takes no palette,
  // so the call then changes nothing.
  if (vbm_->layout() & kVbmLayoutPaletteSet)
    (void)SetVbmPaletteFrom(temporary.vbm_.get(), vbm_.get(), nullptr);
  const TransferPoint end{width_, height_};
  if (!TransferBitmap(vbm_.get(), temporary.vbm_.get(), nullptr, nullptr, end, {0, 0}, end, {0, 0},
                      kRopSrcCopy, 0))
    return nullptr;
  return temporary.ToDibImage();
}

size_t CVbmImage::GetRows(int32_t first, size_t count, std::span<uint8_t> destination) const {
  return GetVbmRows(vbm_.get(), first, count, destination);
}

// Goes entry by entry, so a request past the end still returns what exists: 20 colours asked of 16
// give 16, where GetPaletteEntries gives 0.
size_t CVbmImage::GetPaletteColors(std::span<ColorRecord> colors, size_t first) const {
  size_t done = 0;
  for (; done < colors.size(); ++done) {
    uint32_t entry = 0;
    if (GetVbmPalette(vbm_.get(), first + done, {&entry, 1}) != 1) break;
    colors[done] = ColorRecord{};
    SetColorFromColorRef(entry & 0x00FFFFFF, colors[done]);
  }
  return done;
}

size_t CVbmImage::GetPaletteEntries(std::span<uint32_t> entries, size_t first) const {
  return GetVbmPalette(vbm_.get(), first, entries);
}

size_t CVbmImage::SetPaletteColors(std::span<const ColorRecord> colors, size_t first) {
  size_t done = 0;
  for (; done < colors.size(); ++done) {
    const uint32_t entry = GetColorRef(colors[done]);
    if (SetVbmPalette(vbm_.get(), first + done, {&entry, 1}) != 1) break;
  }
  return done;
}

size_t CVbmImage::SetPaletteEntries(std::span<const uint32_t> entries, size_t first) {
  return SetVbmPalette(vbm_.get(), first, entries);
}

size_t CVbmImage::SetPaletteFromBlock(std::span<const uint8_t> block, size_t count, size_t first) {
  // The first test keeps the subtraction from wrapping, the division keeps 4 x count from
  // overflowing. Sixteen entries need 7 + 64 = 71 bytes.
  if (block.size() < kPaletteBlockOffset || (block.size() - kPaletteBlockOffset) / 4 < count)
    return 0;
  std::vector<uint32_t> entries(count);
  for (size_t i = 0; i < count; ++i)
    entries[i] = LoadLittle<uint32_t>(block.data() + kPaletteBlockOffset + 4 * i);
  return SetVbmPalette(vbm_.get(), first, entries);
}

int16_t CVbmImage::GetPaletteCount() const {
  // Direct colour answers 0 rather than -1, so the count can be multiplied in GetStreamSize.
  if (!vbm_ || vbm_->paletteCount < 0) return 0;
  return vbm_->paletteCount;
}

// Compares sizes and raw rows; palettes and backgrounds take no part, so two images with the same
// indices but different colours are equal.
bool CVbmImage::IsEqual(const CVbmImage& other) const {
  if (planes_ != other.planes_ || bitsPerPixel_ != other.bitsPerPixel_ ||
      bytesPerRow_ != other.bytesPerRow_ || dataSize_ != other.dataSize_)
    return false;
  if (!vbm_ || !other.vbm_) return true;
  const size_t rowBytes = static_cast<size_t>(bytesPerRow_);
  for (int32_t y = 0; y < height_; ++y) {
    const uint8_t* a = vbm_->Row(y);
    const uint8_t* b = other.vbm_->Row(y);
    if (!a || !b || rowBytes > vbm_->bytesPerRow || rowBytes > other.vbm_->bytesPerRow)
      return false;
    if (std::memcmp(a, b, rowBytes) != 0) return false;
  }
  return true;
}

ColorRecord CVbmImage::GetPixel(const LongPoint& point) const {
  int32_t color = GetVbmPixel(vbm_.get(), point.x, point.y);
  if (color == -1) return kWhiteColor;
  if (IsMonochrome()) {
    const uint32_t raw = ReadVbmPixelRaw(vbm_->pixels, vbm_->Row(point.y), size_t(point.x));
    color = static_cast<int32_t>(MonoColorOf(*vbm_, raw));
  }
  ColorRecord record{};
  SetColorFromColorRef(static_cast<uint32_t>(color) & 0x00FFFFFF, record);
  return record;
}

bool CVbmImage::SetPixel(const LongPoint& point, const ColorRecord& color) {
  if (!vbm_) return false;
  // One-bit images skip SetVbmPixel, which would judge the colour against black and white instead
  // of the stored entries.
  if (!IsMonochrome()) return SetVbmPixel(vbm_.get(), point.x, point.y, GetColorRef(color)) != -1;
  uint8_t* row = point.x >= 0 && point.x < width_ ? vbm_->Row(point.y) : nullptr;
  if (!row) return false;
  WriteVbmPixelRaw(vbm_->pixels, row, size_t(point.x), MonoPixelOf(*vbm_, GetColorRef(color)));
  return true;
}

void CVbmImage::FillRect(const LongRect& rect, const ColorRecord& color) {
  if (!vbm_) return;
  VbmHeader& vbm = *vbm_;
  const auto area = ClampToImage(rect, width_, height_);
  if (!area) return;
  // The colour snaps to the format once, not once a pixel.
  const uint32_t colorRef = GetColorRef(color);
  const uint32_t raw = IsMonochrome()
                           ? MonoPixelOf(vbm, colorRef)
                           : VbmColorToPixel(vbm.pixels, VbmSnapColor(vbm.pixels, colorRef));
  for (int32_t y = area->top; y <= area->bottom; ++y) {
    uint8_t* row = vbm.Row(y);
    for (int32_t x = area->left; x <= area->right; ++x)
      WriteVbmPixelRaw(vbm.pixels, row, static_cast<size_t>(x), raw);
  }
}

void CVbmImage::InvertRect(const LongRect& rect) {
  if (!vbm_) return;
  VbmHeader& vbm = *vbm_;
  const auto area = ClampToImage(rect, width_, height_);
  if (!area) return;
  // A palette format inverts each of its entries once: a table from raw value to raw value.
  std::vector<uint32_t> table;
  // One-bit images use the table too and work in black and white, so their bits flip whatever
  // colours the entries hold. Direct colour leaves the table empty and takes the longer way for
  // each pixel.
  if (vbm.paletteCount > 0) {
    table.resize(static_cast<size_t>(vbm.paletteCount));
    for (size_t i = 0; i < table.size(); ++i) {
      const uint32_t color = VbmPixelToColor(vbm.pixels, static_cast<uint32_t>(i));
      table[i] = VbmColorToPixel(vbm.pixels, VbmSnapColor(vbm.pixels, Complement(color)));
    }
  }
  for (int32_t y = area->top; y <= area->bottom; ++y) {
    uint8_t* row = vbm.Row(y);
    for (int32_t x = area->left; x <= area->right; ++x) {
      const uint32_t raw = ReadVbmPixelRaw(vbm.pixels, row, static_cast<size_t>(x));
      const uint32_t inverted =
          raw < table.size()
              ? table[raw]
              : VbmColorToPixel(
                    vbm.pixels,
                    VbmSnapColor(vbm.pixels, Complement(VbmPixelToColor(vbm.pixels, raw))));
      WriteVbmPixelRaw(vbm.pixels, row, static_cast<size_t>(x), inverted);
    }
  }
}

bool CVbmImage::IsTransparentAt(const LongPoint& point) const {
  if (!vbm_ || !IsMonochrome() || !(planes_ & kVbmTransparentFlag)) return false;
  if (GetVbmPixel(vbm_.get(), point.x, point.y) == -1) return false;
  const uint32_t raw = ReadVbmPixelRaw(vbm_->pixels, vbm_->Row(point.y), size_t(point.x));
  // Transparent is the colour of the 1 bits. Colours are compared, not bits, so with two equal
  // entries both bit values count as transparent.
  return MonoColorOf(*vbm_, raw) == vbm_->palette[0];
}

// Serves both public forms: with a start point it calls TraceFrom, without one ScanRect. Done
// comes after the result has been taken, and the tracer lives only for this call.
int16_t CVbmImage::Trace(const ContourTraceOptions& options, const LongRect* rect,
                         const LongPoint* from) const {
  if (!vbm_) return 0;
  const LongRect area = rect ? *rect : LongRect{0, 0, width_, height_};
  CContourTracer tracer;
  (void)tracer.Init(vbm_.get(), options.callback, options.areaColor, options.backgroundColor, area,
                    options.step, options.clockwise, options.useMask);
  const int16_t result = from ? tracer.TraceFrom(*from) : tracer.ScanRect();
  tracer.Done();
  return result;
}

int16_t CVbmImage::TraceContours(const ContourTraceOptions& options, const LongRect* rect) const {
  return Trace(options, rect, nullptr);
}

int16_t CVbmImage::TraceContourAt(const LongPoint& point, const ContourTraceOptions& options,
                                  const LongRect* rect) const {
  return Trace(options, rect, &point);
}

uint32_t CVbmImage::GetStreamSize() const {
  // Without a strip bitmap the record is its zero data size alone, whatever size was computed
  // for a bitmap that could not be made; a longer length would skip what follows the record.
  if (dataSize_ == 0 || !vbm_) return 4;
  return static_cast<uint32_t>(dataSize_) + 4 * static_cast<uint32_t>(GetPaletteCount()) + 14;
}

bool CVbmImage::Write(ByteStream& stream) const {
  // A zero data size is the whole record of an image without a bitmap, and ReadBody stops after it
  // as well.
  if (!vbm_) return stream.WriteFields(int32_t{0});
  if (!stream.WriteFields(dataSize_, width_, height_, planes_, bitsPerPixel_, bytesPerRow_,
                          background_))
    return false;
  for (const uint32_t entry : vbm_->Palette())
    if (!stream.WriteFields(entry)) return false;
  std::vector<uint8_t> row(vbm_->bytesPerRow);
  for (int32_t y = 0; y < height_; ++y)
    if (GetVbmRows(vbm_.get(), y, 1, row) != row.size() || !stream.WriteBytes(row)) return false;
  return true;
}

bool CVbmImage::Read(ByteStream& stream) { return ReadBody(stream, true); }

// This form of the record has no background, so the one already held is kept.
bool CVbmImage::ReadOld(ByteStream& stream) { return ReadBody(stream, false); }

bool CVbmImage::ReadBody(ByteStream& stream, bool withBackground) {
  ReleaseVbm();
  int32_t dataSize = 0;
  if (!stream.ReadFields(dataSize)) return false;
  dataSize_ = dataSize;
  if (dataSize == 0) return true;
  int32_t width = 0, height = 0, bytesPerRow = 0;
  uint8_t planes = 0, bits = 0;
  uint32_t background = background_;
  if (!stream.ReadFields(width, height, planes, bits, bytesPerRow)) return false;
  if (withBackground && !stream.ReadFields(background)) return false;
  // The fields take what the stream says before it is checked; `vbm_` is set only at the end,
  // after everything has fitted.
  width_ = width;
  height_ = height;
  planes_ = planes;
  bitsPerPixel_ = bits;
  bytesPerRow_ = bytesPerRow;
  background_ = background;
  // The description must be one a strip bitmap can have, and the sizes those it would have.
  const std::optional<VbmLayoutFigures> figures =
      VbmFiguresOf(width, height, PlaneCount(planes), bits);
  // Row and data sizes must equal the computed ones exactly. The product is taken in 64 bits, so
  // no overflow can make a wrong size match.
  if (!figures || static_cast<int64_t>(figures->bytesPerRow) != bytesPerRow ||
      int64_t{height} * bytesPerRow != dataSize)
    return false;
  std::vector<uint32_t> palette(figures->paletteEntries);
  for (uint32_t& entry : palette)
    if (!stream.ReadFields(entry)) return false;
  // The rows are read before the bitmap is made, so that storage grows with what the stream
  // really holds.
  const auto rows = stream.ReadBytes(static_cast<size_t>(dataSize));
  if (!rows) return false;
  HVBM vbm = CreateVbm(width, height, PlaneCount(planes), bits, kGmemMoveable);
  // Direct colour has no entries here: SetVbmPalette returns 0 for it and the sizes still agree.
  // For the other formats the call also marks an unset palette layout as set.
  if (!vbm || SetVbmPalette(vbm.get(), 0, palette) != palette.size() ||
      SetVbmRows(vbm.get(), 0, static_cast<size_t>(height), *rows) != rows->size())
    return false;
  vbm_ = std::move(vbm);
  return true;
}

}  // namespace crv
