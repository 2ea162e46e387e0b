#include <algorithm>
#include <memory>
#include <vector>

#include "base/profile.h"
#include "image/image_ref.h"
#include "import/convert/convert_record.h"
#include "model/objects/bitmap_object.h"

namespace crv {
namespace {

// ImportBMPAsVBM, read at every bitmap: 1 keeps bitmaps as strip bitmaps.
constexpr char kImportSection[] = "corvane";
constexpr char kImportBmpAsVbm[] = "ImportBMPAsVBM";

size_t DibStride(const LegacyBitmap& bitmap) {
  return (size_t(bitmap.width) * bitmap.bitsPerPixel + 31) / 32 * 4;
}

// The strip's rows, top first and even in length, as a DIB's, bottom first and 4-byte aligned.
// Strip pixels of 24 bits are red, green, blue; a DIB's blue, green, red.
std::vector<uint8_t> DibBits(const LegacyBitmap& bitmap) {
  const size_t stride = DibStride(bitmap);
  const size_t rowBytes = std::min(stride, size_t{bitmap.rowBytes});
  std::vector<uint8_t> bits(stride * size_t(bitmap.height), 0);
  for (size_t row = 0; row < size_t(bitmap.height); ++row) {
    const auto from = bitmap.bits.begin() + std::ptrdiff_t(row * bitmap.rowBytes);
    const auto to = bits.begin() + std::ptrdiff_t((bitmap.height - 1 - row) * stride);
    std::copy_n(from, rowBytes, to);
    if (bitmap.bitsPerPixel == 24) {
      for (size_t x = 0; x + 2 < rowBytes; x += 3)
        std::swap(to[std::ptrdiff_t(x)], to[std::ptrdiff_t(x + 2)]);
    }
  }
  return bits;
}

std::vector<ColorRecord> DibPalette(const LegacyRecord& record, const LegacyBitmap& bitmap) {
  const size_t size = bitmap.bitsPerPixel >= 24 ? 0 : size_t{1} << bitmap.bitsPerPixel;
  std::vector<ColorRecord> palette(size);
  for (size_t i = 0; i < size && i < bitmap.palette.size(); ++i)
    palette[i] = ColorFromColorRef(bitmap.palette[i] & 0x00FFFFFF);
  // A monochrome strip's palette is the second fill colour and the outline colour; it draws as
  // the display's monochrome bitmaps do, its clear bits in the second entry (the text colour)
  // and its set bits in the first. A DIB shows entry n for bit n, so the two change places.
  if (bitmap.bitsPerPixel == 1) {
    palette[0] = ColorFromColorRef(record.UInt32(LO_OUTLINE_COLOR) & 0x00FFFFFF);
    palette[1] = ColorFromColorRef(record.UInt32(LO_BACK_COLOR) & 0x00FFFFFF);
  }
  return palette;
}

}  // namespace

RefPtr<CBitmapPayload> ConvertLegacyBitmap(const LegacyRecord& record) {
  // The bits are copied, not taken: an embedded record is converted once for each reference.
  const LegacyBitmap* bitmap = record.bitmap.get();
  if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) return nullptr;
  const std::vector<ColorRecord> palette = DibPalette(record, *bitmap);
  const DibHeader header{.width = bitmap->width,
                         .height = bitmap->height,
                         .bitsPerPixel = bitmap->bitsPerPixel,
                         .colorsUsed = static_cast<int16_t>(palette.size())};
  CDibImage dib(header, palette.empty() ? nullptr : palette.data(), DibBits(*bitmap));
  const bool asRaster = ProfileInt(kEngineProfile, kImportSection, kImportBmpAsVbm, 0) == 0 &&
                        (record.flags() & LF_NORMALISED);
  if (asRaster) {
    const CImageRef handle(dib, false);
    if (auto cached = handle.ToCachedImage()) return MakeRef<CBitmapPayload>(*cached);
  }
  return MakeRef<CBitmapPayload>(dib);
}

void SetBitmapSourceRect(const LongRect& rect, CBitmapObject& bitmap) { bitmap.SetSource(rect); }

void SetBitmapDestRect(const LongRect& rect, CBitmapObject& bitmap) { bitmap.SetDestination(rect); }

}  // namespace crv
