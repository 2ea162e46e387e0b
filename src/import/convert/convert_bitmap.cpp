#include <algorithm>
#include <memory>
#include <vector>

#include "base/profile.h"
#include "image/image_ref.h"
#include "image/strip/vbm.h"
#include "image/vbm_image.h"
#include "import/convert/convert_record.h"
#include "model/objects/bitmap_object.h"

namespace crv {
namespace {

// ImportBMPAsVBM, read at every bitmap: 1 keeps bitmaps as strip bitmaps.
constexpr char kImportSection[] = "corvane";
constexpr char kImportBmpAsVbm[] = "ImportBMPAsVBM";
constexpr size_t kMonoPaletteEntries = 2;

// The record's rows in a new strip bitmap, with its palette; null when it cannot be made.
HVBM MakeStripBitmap(const LegacyBitmap& bitmap) {
  HVBM vbm = CreateVbm(bitmap.width, bitmap.height, bitmap.planes, bitmap.bitsPerPixel, 0);
  if (!vbm) return nullptr;
  const size_t rowBytes = std::min<size_t>(bitmap.rowBytes, vbm->bytesPerRow);
  std::vector<uint8_t> row(vbm->bytesPerRow, 0);
  for (int32_t y = 0; y < bitmap.height; ++y) {
    const auto from = bitmap.bits.begin() + std::ptrdiff_t(size_t(y) * bitmap.rowBytes);
    std::copy_n(from, rowBytes, row.begin());
    (void)SetVbmRows(vbm.get(), y, 1, row);
  }
  if (!bitmap.palette.empty()) {
    (void)SetVbmPalette(vbm.get(), 0, bitmap.palette);
    MarkVbmPaletteSet(*vbm);
  }
  return vbm;
}

}  // namespace

RefPtr<CBitmapPayload> ConvertLegacyBitmap(const LegacyRecord& record) {
  // The bits are copied, not taken: an embedded record is converted once for each reference.
  const LegacyBitmap* bitmap = record.bitmap.get();
  if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) return nullptr;
  HVBM vbm = MakeStripBitmap(*bitmap);
  if (!vbm) return nullptr;
  CVbmImage image;
  image.SetBackground(record.UInt32(LO_BACK_COLOR) & 0x00FFFFFF);
  image.Attach(std::move(vbm));
  image.SetTransparent(!(record.flags() & LF_NORMALISED));
  // A monochrome strip draws its clear bits in the outline colour on the second fill colour.
  if (image.vbm() && image.vbm()->layout() & kVbmLayoutMono) {
    const uint32_t mono[kMonoPaletteEntries] = {record.UInt32(LO_BACK_COLOR) & 0x00FFFFFF,
                                                record.UInt32(LO_OUTLINE_COLOR) & 0x00FFFFFF};
    (void)image.SetPaletteEntries(mono, 0);
  }
  const bool asRaster = ProfileInt(kEngineProfile, kImportSection, kImportBmpAsVbm, 0) == 0 &&
                        (record.flags() & LF_NORMALISED);
  if (asRaster) {
    if (const auto dib = image.ToDibImage()) {
      const CImageRef handle(*dib, false);
      if (auto cached = handle.ToCachedImage()) return MakeRef<CBitmapPayload>(*cached);
    }
  }
  return MakeRef<CBitmapPayload>(image);
}

void SetBitmapSourceRect(const LongRect& rect, CBitmapObject& bitmap) { bitmap.SetSource(rect); }

void SetBitmapDestRect(const LongRect& rect, CBitmapObject& bitmap) { bitmap.SetDestination(rect); }

}  // namespace crv
