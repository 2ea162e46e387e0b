// The sweeping palette's colours, its level tables and the ordered dither over them.

#include "device/sweeping_palette.h"

#include <cstddef>
#include <vector>

#include "base/arithmetic.h"

namespace crv {
namespace {

// For each channel value: the level below it (L) and the fraction of the way to the next one, 0
// to 64 (F).
struct LevelTable {
  std::array<uint8_t, 256> level{};
  std::array<uint8_t, 256> fraction{};
};

// The levels must start at 0 and rise strictly, since each fraction is divided by the gap between
// two neighbours. A value equal to an upper level stays in the interval below it with fraction 64,
// which beats every threshold from 0 to 63, so it dithers to exactly that level.
template <size_t N>
constexpr LevelTable MakeLevelTable(const std::array<uint8_t, N>& levels) {
  LevelTable table;
  size_t k = 0;
  // Value 0 keeps the table's zeros. k stops at N - 2, so levels[k + 1] exists.
  for (int v = 1; v < 256; ++v) {
    while (k + 2 < N && v > levels[k + 1]) ++k;
    table.level[v] = static_cast<uint8_t>(k);
    table.fraction[v] = static_cast<uint8_t>((v - levels[k]) * 64 / (levels[k + 1] - levels[k]));
  }
  return table;
}

constexpr LevelTable MakeCubeTable() {
  LevelTable table = MakeLevelTable(kCubeLevels);
  // Two values the original tables hold one lower than the rule gives; dithered output depends
  // on them.
  table.fraction[32] = 31;
  table.fraction[96] = 31;
  return table;
}

constexpr LevelTable kCube = MakeCubeTable();
constexpr LevelTable kGrey = MakeLevelTable(kGreyLevels);

template <size_t N>
constexpr bool IsLevel(const std::array<uint8_t, N>& levels, uint8_t v) {
  for (uint8_t level : levels)
    if (level == v) return true;
  return false;
}

// The 8 by 8 pattern DIB: its header, an identity table of palette indices, then the bits.
struct PatternDib {
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 8, 8, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  std::array<uint16_t, 256> indices{};
  std::array<uint8_t, 64> bits{};
};

PatternDib MakePatternDib() {
  PatternDib dib;
  for (size_t i = 0; i < dib.indices.size(); ++i) dib.indices[i] = static_cast<uint16_t>(i);
  return dib;
}

}  // namespace

HPALETTE CreateSweepingPalette(int16_t freeEntries) {
  if (freeEntries < kSweepingPaletteMinimum) return nullptr;
  const size_t count = static_cast<size_t>(freeEntries);
  // The zeroed storage leaves entries that neither loop fills black. LOGPALETTE declares a single
  // entry, hence the size counted from palPalEntry.
  std::vector<uint8_t> storage(offsetof(LOGPALETTE, palPalEntry) + count * sizeof(PALETTEENTRY));
  auto* palette = reinterpret_cast<LOGPALETTE*>(storage.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<uint16_t>(count);
  PALETTEENTRY* entries = palette->palPalEntry;
  for (size_t r = 0; r < 6; ++r)
    for (size_t g = 0; g < 6; ++g)
      for (size_t b = 0; b < 6; ++b)
        entries[r * 36 + g * 6 + b] = {kCubeLevels[r], kCubeLevels[g], kCubeLevels[b], 0};
  for (size_t i = 0; i < kGreyLevels.size(); ++i)
    entries[kGreyIndices[i]] = {kGreyLevels[i], kGreyLevels[i], kGreyLevels[i], 0};
  return CreatePalette(palette);
}

// A fraction F sends F of the 64 thresholds to the next level up: with F = 16, t = 15 gives level
// + 1 and t = 16 gives level, so a quarter of the pixels step up.
uint8_t DitherIndexFor(COLORREF color, uint8_t t) {
  const uint8_t r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  if (r == g && g == b) {
    const size_t level = kGrey.level[r] + (t < kGrey.fraction[r] ? 1 : 0);
    return kGreyIndices[level];
  }
  const auto channel = [t](uint8_t v) { return kCube.level[v] + (t < kCube.fraction[v] ? 1 : 0); };
  return static_cast<uint8_t>(channel(r) * 36 + channel(g) * 6 + channel(b));
}

// A plain % would give negative indexes for negative coordinates; here x = -1 takes row 7 and the
// pattern runs on unbroken.
uint8_t DitherIndexAt(COLORREF color, int32_t x, int32_t y) {
  return DitherIndexFor(color, kDitherMatrix[FloorMod(x, 8)][FloorMod(y, 8)]);
}

HBRUSH CreateDitherBrush(HDC dc, COLORREF color) {
  const uint8_t r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  const bool grey = r == g && g == b && IsLevel(kGreyLevels, r);
  if (grey || (IsLevel(kCubeLevels, r) && IsLevel(kCubeLevels, g) && IsLevel(kCubeLevels, b)))
    return CreateSolidBrush(PALETTERGB(r, g, b));
  PatternDib dib = MakePatternDib();
  // Column i, row j from the top; the DIB stores its rows bottom-up.
  for (size_t j = 0; j < 8; ++j)
    for (size_t i = 0; i < 8; ++i)
      dib.bits[(7 - j) * 8 + i] = DitherIndexFor(color, kDitherMatrix[i][j]);
  // The struct is passed as a BITMAPINFO, so the index table must directly follow the header.
  // DIB_PAL_COLORS takes its words as indexes into the palette selected in dc, which therefore has
  // to be the sweeping palette.
  const auto* info = reinterpret_cast<const BITMAPINFO*>(&dib);
  HBITMAP bitmap = CreateDIBitmap(dc, &dib.header, CBM_INIT, dib.bits.data(), info, DIB_PAL_COLORS);
  if (!bitmap) return nullptr;
  HBRUSH brush = CreatePatternBrush(bitmap);
  // On success the bitmap stays alive for DeleteDitherBrush to find.
  if (!brush) DeleteObject(bitmap);
  return brush;
}

void DeleteDitherBrush(HBRUSH brush) {
  if (!brush) return;
  LOGBRUSH logical{};
  // The bitmap handle has to be read while the brush still exists. A solid brush fails the style
  // test and is deleted alone.
  if (GetObject(brush, sizeof logical, &logical) == sizeof logical &&
      logical.lbStyle == BS_PATTERN && logical.lbHatch)
    DeleteObject(reinterpret_cast<HGDIOBJ>(logical.lbHatch));
  DeleteObject(brush);
}

COLORREF PaletteIndexToRGB(uint8_t index) {
  // Undoes the cube numbering r * 36 + g * 6 + b: index 51 gives levels 1, 2 and 3.
  if (index < 216)
    return RGB(kCubeLevels[index / 36], kCubeLevels[(index % 36) / 6], kCubeLevels[index % 6]);
  for (size_t i = 0; i < kGreyIndices.size(); ++i)
    if (kGreyIndices[i] == index) return RGB(kGreyLevels[i], kGreyLevels[i], kGreyLevels[i]);
  return RGB(0, 0, 0);
}

}  // namespace crv
