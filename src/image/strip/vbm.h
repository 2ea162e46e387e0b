// The strip bitmap (VBM): the engine's own device-independent raster. It describes its pixel
// format, holds a palette of 512 entries (the transfer engine keeps its index translation from
// entry 256 on) and keeps its rows top row first. The rows were once cut into strips of at most
// 32 KB; they now lie in one buffer, but the strip figures are still computed and reported,
// and row r still lies at r x bytes per row of the strip run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "image/strip/pixel_formats.h"

namespace crv {

// The format code of a strip bitmap, planes << 8 | bits per pixel.
using VbmPixelFormat = VbmFormat;

// The allocation flags a VBM records and reports; memory is no longer movable.
inline constexpr uint16_t kGmemMoveable = 0x0002;
inline constexpr uint16_t kGmemZeroInit = 0x0040;

// The largest width and height of a strip bitmap.
inline constexpr int32_t kMaxVbmSide = 32767;
// The strip size the figures are computed for.
inline constexpr uint32_t kVbmStripBytes = 0x8000;
// Palette entries a VBM holds: its palette and the transfer engine's working entries.
inline constexpr size_t kVbmPaletteEntries = 512;
inline constexpr size_t kVbmTranslationEntry = 256;

// The description a VBM is made from and reports.
struct VbmInfo {
  uint16_t allocFlags = 0;
  int32_t width = 0;
  int32_t height = 0;
  // ((bits per pixel x width + 15) / 16) x 2: every plane row is word-aligned.
  uint32_t rowBytesPerPlane = 0;
  uint8_t planes = 0;
  uint8_t bitsPerPixel = 0;
  // Strip count x bytes per strip.
  uint32_t totalBytes = 0;
};

// Layout code bits.
enum VbmLayout : uint16_t {
  kVbmLayoutMono = 0x0001,
  kVbmLayoutPaletteSet = 0x0010,
  kVbmLayoutSet4 = 0x0030,
  kVbmLayoutSet16 = 0x0050,
  kVbmLayoutSet256 = 0x0090,
  kVbmLayoutPaletteUnset = 0x0100,
  kVbmLayoutUnset4 = 0x0300,
  kVbmLayoutUnset16 = 0x0500,
  kVbmLayoutUnset256 = 0x0900,
  kVbmLayoutDirect = 0x1000,
  kVbmLayoutThreePlanes = 0x3000,
  kVbmLayout16 = 0x5000,
  kVbmLayout24 = 0x9000,
};

// The codes of GetVbmField.
enum VbmField : int16_t {
  VBM_ALLOC_FLAGS = 1,
  VBM_WIDTH = 2,
  VBM_HEIGHT = 3,
  VBM_PLANES = 4,
  VBM_BITS_PER_PIXEL = 5,
  VBM_TOTAL_BYTES = 6,
  VBM_LAYOUT = 7,
  VBM_FORMAT = 8,
  VBM_PALETTE_COUNT = 9,
  VBM_STRIP_COUNT = 10,
  VBM_BYTES_PER_STRIP = 11,
  VBM_ROWS_PER_STRIP = 12,
  VBM_ROW_BYTES_PER_PLANE = 13,
  VBM_BYTES_PER_ROW = 14,
};

// A strip bitmap: the header that describes it, its palette and the strips of its rows.
struct VbmHeader {
  VbmHeader() = default;
  VbmHeader(const VbmHeader&) = delete;
  VbmHeader& operator=(const VbmHeader&) = delete;

  uint16_t layout() const { return pixels.layout; }
  // Null outside 0 .. height - 1.
  uint8_t* Row(int32_t y);
  const uint8_t* Row(int32_t y) const;
  std::span<const uint32_t> Palette() const;

  VbmInfo info;
  uint16_t format = 0;       // planes << 8 | bits per pixel
  int16_t paletteCount = 0;  // 2, 4, 8, 16 or 256; -1 for direct colour
  uint32_t stripCount = 0;
  uint32_t bytesPerStrip = 0;
  uint32_t rowsPerStrip = 0;
  uint32_t bytesPerRow = 0;  // all planes
  // Red, green, blue and a flags byte, as a COLORREF with the flags on top.
  std::array<uint32_t, kVbmPaletteEntries> palette{};
  // The routines of the format; its palette span is entries 0 .. palette count - 1 and its
  // layout the layout code.
  VbmPixelHeader pixels;
  std::vector<uint8_t> bits;
};

// The short name by which the strip code outside this header also calls it.
using Vbm = VbmHeader;

// The owning handle of a strip bitmap; null is none.
using HVBM = std::unique_ptr<VbmHeader>;

// What a strip bitmap of this description would hold, before one is made; nothing for a side
// outside 1 .. 32767 or a format without routines.
struct VbmLayoutFigures {
  uint32_t bytesPerRow = 0;
  size_t paletteEntries = 0;  // 0 for direct colour
};
std::optional<VbmLayoutFigures> VbmFiguresOf(int32_t width, int32_t height, uint8_t planes,
                                             uint8_t bitsPerPixel);

// Null for a side outside 1 .. 32767, a depth of 0 or a format without routines.
HVBM CreateVbm(int32_t width, int32_t height, uint8_t planes, uint8_t bitsPerPixel,
               uint16_t allocFlags);
HVBM CreateVbmFromInfo(const VbmInfo& info);
// The same description with the given flags, the source's palette and a copy of every row.
HVBM DuplicateVbm(const VbmHeader* source, uint16_t allocFlags);
// True when there was one to free.
bool FreeVbm(HVBM& vbm);

[[nodiscard]] bool GetVbmInfo(const VbmHeader* vbm, VbmInfo& info);
// The field widened to 32 bits; 0 without a bitmap or for an unknown code.
int32_t GetVbmField(const VbmHeader* vbm, int16_t field);

// Entries `first` .. first + count - 1, or 0 when they lie beyond the palette count.
size_t GetVbmPalette(const VbmHeader* vbm, size_t first, std::span<uint32_t> entries);
// The same test; then the palette counts as set.
size_t SetVbmPalette(VbmHeader* vbm, size_t first, std::span<const uint32_t> entries);
// Marks a palette layout as holding a stored palette.
void MarkVbmPaletteSet(VbmHeader& vbm);

// Whole rows of bytes-per-row bytes, from `first` while rows and the buffer last; nothing when
// the buffer cannot take `count` rows. Bytes copied.
size_t GetVbmRows(const VbmHeader* vbm, int32_t first, size_t count,
                  std::span<uint8_t> destination);
size_t SetVbmRows(VbmHeader* vbm, int32_t first, size_t count, std::span<const uint8_t> source);
// Copies bytes into the rows seen as one run of total bytes, from `offset`; bytes copied.
size_t SetVbmBits(VbmHeader* vbm, uint32_t offset, std::span<const uint8_t> source);
void FillVbmStrips(VbmHeader* vbm, uint8_t value);

// The row, or null outside the bitmap. Rows need no locking any more; the pair stays so that
// callers keep their shape.
uint8_t* LockVbmRow(VbmHeader* vbm, int32_t row);
int16_t UnlockVbmRow(const VbmHeader* vbm, int32_t row);

// The pixel's colour (red, green, blue in the low bytes); -1 outside.
int32_t GetVbmPixel(const VbmHeader* vbm, int32_t x, int32_t y);
// Stores the colour snapped to the format and returns it; -1 outside.
int32_t SetVbmPixel(VbmHeader* vbm, int32_t x, int32_t y, uint32_t color);
// The raw pixels of black, red, green, yellow, blue, magenta, cyan and white in this format.
void GetVbmPrimaryPixels(const VbmHeader* vbm, std::span<uint32_t, 8> pixels);

// The primaries in the order GetVbmPrimaryPixels gives them.
inline constexpr uint32_t kVbmPrimaries[8] = {0x000000, 0x0000FF, 0x00FF00, 0x00FFFF,
                                              0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

}  // namespace crv
