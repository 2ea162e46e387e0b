/*
 * Builds strip bitmaps and gives access to their palettes, rows and pixels. Creation looks the
 * format up in one table, derives row and strip sizes, binds the pixel routines, stores a default
 * palette and allocates zeroed rows, in an order where later steps read what earlier ones set. Row
 * and palette copies work on the header's own buffers, while colours pass through the routines
 * bound to its pixel header.
 */
#include "image/strip/vbm.h"

#include <algorithm>
#include <cstring>

#include "image/strip/vbm_device.h"

namespace crv {
namespace {

struct FormatEntry {
  uint16_t format;
  int16_t paletteCount;
  uint16_t layout;
};

// Several formats share a layout code, so the layout alone does not identify a format. A palette
// count of -1 marks direct colour. Three planes have eight palette entries yet a layout, 0x3000,
// that contains the direct bit 0x1000, so SetVbmPaletteFrom leaves their palette alone.
constexpr FormatEntry kFormats[] = {
    {kVbmMono, 2, kVbmLayoutMono},
    {kVbmTwoBit, 4, kVbmLayoutUnset4},
    {kVbmTwoPlanes, 4, kVbmLayoutUnset4},
    {kVbmFourBit, 16, kVbmLayoutUnset16},
    {kVbmFourPlanes, 16, kVbmLayoutUnset16},
    {kVbmEightBit, 256, kVbmLayoutUnset256},
    {kVbmEightPlanes, 256, kVbmLayoutUnset256},
    {kVbmThreePlanes, 8, kVbmLayoutThreePlanes},
    {kVbm16, -1, kVbmLayout16},
    {kVbm24, -1, kVbmLayout24},
    {kVbm32, -1, kVbmLayout24},
    {kVbmRgbPlanes, -1, kVbmLayout24},
};

const FormatEntry* FindFormat(uint16_t format) {
  for (const FormatEntry& entry : kFormats)
    if (entry.format == format) return &entry;
  return nullptr;
}

uint32_t Grey(uint32_t level) { return level | level << 8 | level << 16; }

// Chooses by palette count, which must already be set; direct colour has -1 and stores nothing.
// The palette is not marked as set, so the layout keeps its unset code.
void StoreDefaultPalette(VbmHeader& vbm) {
  auto& palette = vbm.palette;
  switch (vbm.paletteCount) {
    case 2:
      palette[0] = 0;
      palette[1] = 0xFFFFFF;
      break;
    case 4:
      for (uint32_t k = 0; k < 4; ++k) palette[k] = Grey(0x55 * k);
      break;
    case 8:
      for (uint32_t k = 0; k < 8; ++k)
        palette[k] = (k & 1 ? 0xFFu : 0) | (k & 2 ? 0xFF00u : 0) | (k & 4 ? 0xFF0000u : 0);
      break;
    case 16:
      for (uint32_t k = 0; k < 16; ++k) palette[k] = Grey(17 * k);
      break;
    case 256:
      for (uint32_t k = 0; k < 256; ++k) palette[k] = Grey(k);
      break;
    default: break;
  }
}

// The strip figures of a bitmap of `height` rows of `bytesPerRow` bytes.
void ComputeStrips(VbmHeader& vbm) {
  // Needs the height and a nonzero bytesPerRow, which divides below. With 1000 rows of 100 bytes,
  // a strip holds 32768 / 100 = 327 rows or 32700 bytes, and (1000 + 326) / 327 gives 4 strips.
  const uint64_t rowBytes = vbm.bytesPerRow;
  const uint64_t height = static_cast<uint64_t>(vbm.info.height);
  uint64_t perStrip = 0;
  if (rowBytes > kVbmStripBytes)
    perStrip = rowBytes;
  else if (height * rowBytes >= kVbmStripBytes)
    perStrip = kVbmStripBytes / rowBytes * rowBytes;
  else
    perStrip = height * rowBytes;
  vbm.bytesPerStrip = static_cast<uint32_t>(perStrip);
  vbm.rowsPerStrip = static_cast<uint32_t>(perStrip / rowBytes);
  vbm.stripCount = static_cast<uint32_t>((height + vbm.rowsPerStrip - 1) / vbm.rowsPerStrip);
  // The last strip counts in full, so the total can exceed the rows: 4 x 32700 = 130800 bytes for
  // 100000 bytes of rows. It is never smaller, which keeps each row inside the buffer sized from
  // it.
  vbm.info.totalBytes = vbm.stripCount * vbm.bytesPerStrip;
}

}  // namespace

uint8_t* VbmHeader::Row(int32_t y) {
  if (y < 0 || y >= info.height) return nullptr;
  return bits.data() + static_cast<size_t>(y) * bytesPerRow;
}

const uint8_t* VbmHeader::Row(int32_t y) const { return const_cast<VbmHeader*>(this)->Row(y); }

std::span<const uint32_t> VbmHeader::Palette() const {
  return {palette.data(), paletteCount > 0 ? static_cast<size_t>(paletteCount) : 0};
}

std::optional<VbmLayoutFigures> VbmFiguresOf(int32_t width, int32_t height, uint8_t planes,
                                             uint8_t bitsPerPixel) {
  if (width < 1 || width > kMaxVbmSide || height < 1 || height > kMaxVbmSide || planes == 0 ||
      bitsPerPixel == 0)
    return std::nullopt;
  const FormatEntry* entry = FindFormat(static_cast<uint16_t>(planes << 8 | bitsPerPixel));
  if (!entry) return std::nullopt;
  // Rounds a plane row up to whole 16-bit words: 10 pixels of 4 bits give (40 + 15) / 16 x 2 = 6
  // bytes.
  const auto perPlane = static_cast<uint32_t>((uint64_t{bitsPerPixel} * width + 15) / 16 * 2);
  return VbmLayoutFigures{planes * perPlane,
                          entry->paletteCount > 0 ? static_cast<size_t>(entry->paletteCount) : 0};
}

HVBM CreateVbm(int32_t width, int32_t height, uint8_t planes, uint8_t bitsPerPixel,
               uint16_t allocFlags) {
  return CreateVbmFromInfo({.allocFlags = allocFlags,
                            .width = width,
                            .height = height,
                            .planes = planes,
                            .bitsPerPixel = bitsPerPixel});
}

HVBM CreateVbmFromInfo(const VbmInfo& info) {
  // The probe may itself create a 3 x 1 bitmap and so re-enter this function; its flag is already
  // set by then, which ends the recursion.
  ProbeDisplayPixelFormatOnce();
  if (info.width < 1 || info.width > kMaxVbmSide || info.height < 1 || info.height > kMaxVbmSide ||
      info.planes == 0 || info.bitsPerPixel == 0)
    return nullptr;
  const uint16_t format = static_cast<uint16_t>(info.planes << 8 | info.bitsPerPixel);
  const FormatEntry* entry = FindFormat(format);
  if (!entry) return nullptr;
  auto vbm = std::make_unique<VbmHeader>();
  // The row and total sizes that come with the caller's description are overwritten below, so only
  // the sides, planes, depth and flags matter.
  vbm->info = info;
  vbm->info.allocFlags = info.allocFlags;
  vbm->info.rowBytesPerPlane =
      static_cast<uint32_t>((uint64_t{info.bitsPerPixel} * info.width + 15) / 16 * 2);
  vbm->bytesPerRow = info.planes * vbm->info.rowBytesPerPlane;
  ComputeStrips(*vbm);
  vbm->format = static_cast<VbmPixelFormat>(format);
  vbm->paletteCount = entry->paletteCount;
  vbm->pixels.layout = entry->layout;
  vbm->pixels.planeBytes = vbm->info.rowBytesPerPlane;
  // This span points into the header itself. It stays valid because the header lives on the heap
  // and cannot be copied; the palette count must be set first, since it gives the length.
  vbm->pixels.palette = vbm->Palette();
  if (!SelectVbmPixelRoutines(vbm->pixels, format)) return nullptr;
  StoreDefaultPalette(*vbm);
  vbm->bits.assign(vbm->info.totalBytes, 0);
  return vbm;
}

HVBM DuplicateVbm(const VbmHeader* source, uint16_t allocFlags) {
  if (!source) return nullptr;
  VbmInfo info = source->info;
  info.allocFlags = allocFlags;
  HVBM copy = CreateVbmFromInfo(info);
  if (!copy) return nullptr;
  // The whole palette, the translation entries with it: copying through SetVbmPaletteFrom would
  // drop the two colours of a monochrome bitmap, which it never copies.
  copy->palette = source->palette;
  // Only single members of `pixels` are copied: its palette span must go on pointing at the copy's
  // own palette, not the source's. The layout carries over whether a palette was stored.
  copy->pixels.layout = source->pixels.layout;
  copy->pixels.channelOrder = source->pixels.channelOrder;
  copy->bits = source->bits;
  return copy;
}

bool FreeVbm(HVBM& vbm) {
  const bool held = vbm != nullptr;
  vbm.reset();
  return held;
}

bool GetVbmInfo(const VbmHeader* vbm, VbmInfo& info) {
  if (!vbm) return false;
  info = vbm->info;
  return true;
}

int32_t GetVbmField(const VbmHeader* vbm, int16_t field) {
  if (!vbm) return 0;
  switch (field) {
    case VBM_ALLOC_FLAGS: return vbm->info.allocFlags;
    case VBM_WIDTH: return vbm->info.width;
    case VBM_HEIGHT: return vbm->info.height;
    case VBM_PLANES: return vbm->info.planes;
    case VBM_BITS_PER_PIXEL: return vbm->info.bitsPerPixel;
    case VBM_TOTAL_BYTES: return static_cast<int32_t>(vbm->info.totalBytes);
    case VBM_LAYOUT: return vbm->layout();
    case VBM_FORMAT: return vbm->format;
    case VBM_PALETTE_COUNT: return vbm->paletteCount;
    case VBM_STRIP_COUNT: return static_cast<int32_t>(vbm->stripCount);
    case VBM_BYTES_PER_STRIP: return static_cast<int32_t>(vbm->bytesPerStrip);
    case VBM_ROWS_PER_STRIP: return static_cast<int32_t>(vbm->rowsPerStrip);
    case VBM_ROW_BYTES_PER_PLANE: return static_cast<int32_t>(vbm->info.rowBytesPerPlane);
    case VBM_BYTES_PER_ROW: return static_cast<int32_t>(vbm->bytesPerRow);
    default: return 0;
  }
}

namespace {

bool PaletteRangeOk(const VbmHeader* vbm, size_t first, size_t count) {
  // Tests against the palette count, not the 512 entries held, because those from 256 on belong to
  // the transfer engine. Direct colour fails even for an empty range.
  return vbm && vbm->paletteCount > 0 && first + count <= static_cast<size_t>(vbm->paletteCount);
}

}  // namespace

size_t GetVbmPalette(const VbmHeader* vbm, size_t first, std::span<uint32_t> entries) {
  if (!PaletteRangeOk(vbm, first, entries.size())) return 0;
  std::copy_n(vbm->palette.begin() + static_cast<ptrdiff_t>(first), entries.size(),
              entries.begin());
  return entries.size();
}

size_t SetVbmPalette(VbmHeader* vbm, size_t first, std::span<const uint32_t> entries) {
  // All or nothing: a range that runs past the palette stores no entry. For direct colour an empty
  // span also returns 0, which equals its size, and CVbmImage::ReadBody counts on that.
  if (!PaletteRangeOk(vbm, first, entries.size())) return 0;
  std::copy(entries.begin(), entries.end(), vbm->palette.begin() + static_cast<ptrdiff_t>(first));
  MarkVbmPaletteSet(*vbm);
  return entries.size();
}

void MarkVbmPaletteSet(VbmHeader& vbm) {
  switch (vbm.layout()) {
    case kVbmLayoutUnset4: vbm.pixels.layout = kVbmLayoutSet4; break;
    case kVbmLayoutUnset16: vbm.pixels.layout = kVbmLayoutSet16; break;
    case kVbmLayoutUnset256: vbm.pixels.layout = kVbmLayoutSet256; break;
    default: break;
  }
}

size_t GetVbmRows(const VbmHeader* vbm, int32_t first, size_t count,
                  std::span<uint8_t> destination) {
  if (!vbm || first < 0 || destination.size() / vbm->bytesPerRow < count) return 0;
  // A start at or past the end leaves 0 rows. With height 10, first 8 and count 5, min(5, 10 - 8)
  // = 2 rows are copied.
  const size_t rows =
      std::min(count, static_cast<size_t>(vbm->info.height - std::min(first, vbm->info.height)));
  const size_t bytes = rows * vbm->bytesPerRow;
  // At first == height Row returns null, so an empty copy is skipped.
  if (bytes) std::memcpy(destination.data(), vbm->Row(first), bytes);
  return bytes;
}

size_t SetVbmRows(VbmHeader* vbm, int32_t first, size_t count, std::span<const uint8_t> source) {
  if (!vbm || first < 0 || source.size() / vbm->bytesPerRow < count) return 0;
  const size_t rows =
      std::min(count, static_cast<size_t>(vbm->info.height - std::min(first, vbm->info.height)));
  const size_t bytes = rows * vbm->bytesPerRow;
  if (bytes) std::memcpy(vbm->Row(first), source.data(), bytes);
  return bytes;
}

size_t SetVbmBits(VbmHeader* vbm, uint32_t offset, std::span<const uint8_t> source) {
  if (!vbm || offset >= vbm->bits.size()) return 0;
  const size_t count = std::min(source.size(), vbm->bits.size() - offset);
  std::memcpy(vbm->bits.data() + offset, source.data(), count);
  return count;
}

// Sets raw bytes, not a colour, and includes row padding and the unused end of the last strip.
void FillVbmStrips(VbmHeader* vbm, uint8_t value) {
  if (vbm) std::fill(vbm->bits.begin(), vbm->bits.end(), value);
}

uint8_t* LockVbmRow(VbmHeader* vbm, int32_t row) { return vbm ? vbm->Row(row) : nullptr; }

int16_t UnlockVbmRow(const VbmHeader* vbm, int32_t row) {
  return vbm && row >= 0 && row < vbm->info.height ? 0 : -1;
}

int32_t GetVbmPixel(const VbmHeader* vbm, int32_t x, int32_t y) {
  // Row tests y alone, so x must be tested here.
  if (!vbm || x < 0 || x >= vbm->info.width || y < 0 || y >= vbm->info.height) return -1;
  const uint32_t raw = ReadVbmPixelRaw(vbm->pixels, vbm->Row(y), static_cast<size_t>(x));
  return static_cast<int32_t>(VbmPixelToColor(vbm->pixels, raw));
}

int32_t SetVbmPixel(VbmHeader* vbm, int32_t x, int32_t y, uint32_t color) {
  if (!vbm || x < 0 || x >= vbm->info.width || y < 0 || y >= vbm->info.height) return -1;
  const uint32_t snapped = VbmSnapColor(vbm->pixels, color);
  WriteVbmPixelRaw(vbm->pixels, vbm->Row(y), static_cast<size_t>(x),
                   VbmColorToPixel(vbm->pixels, snapped));
  return static_cast<int32_t>(snapped);
}

void GetVbmPrimaryPixels(const VbmHeader* vbm, std::span<uint32_t, 8> pixels) {
  // Without a bitmap the eight values are left untouched.
  if (!vbm) return;
  for (size_t i = 0; i < 8; ++i)
    pixels[i] = VbmColorToPixel(vbm->pixels, VbmSnapColor(vbm->pixels, kVbmPrimaries[i]));
}

}  // namespace crv
