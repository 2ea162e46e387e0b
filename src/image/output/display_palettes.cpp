/*
 * Lists the colours of the fixed display palettes and turns such a list into a GDI logical
 * palette. The order of the entries is a contract: the row renderers compute palette indices by
 * arithmetic, so an entry moved here changes colours there. The create functions pass their lists
 * through CreatePaletteOf, and the caller owns the handle that comes back.
 */
#include "image/output/display_palettes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace crv {
namespace {

constexpr PALETTEENTRY Grey(int v) {
  const auto level = static_cast<uint8_t>(v);
  return {level, level, level, PC_RESERVED};
}

// (i x 255 + 50) / 100: grey i percent, rounded.
constexpr PALETTEENTRY PercentGrey(int i) { return Grey((i * 255 + 50) / 100); }

}  // namespace

std::vector<PALETTEENTRY> CubePaletteEntries() {
  std::vector<PALETTEENTRY> entries;
  entries.reserve(kCubePaletteSize);
  // Blue runs fastest and red slowest. Levels 1, 2, 3 land at 36 + 12 + 3 = 51, which is (64, 128,
  // 160).
  for (const uint8_t red : kCubeLevels)
    for (const uint8_t green : kCubeLevels)
      for (const uint8_t blue : kCubeLevels) entries.push_back({red, green, blue, PC_RESERVED});
  // The greys that are not on the cube's diagonal follow it.
  for (const uint8_t grey : kGreyLevels)
    if (std::find(kCubeLevels.begin(), kCubeLevels.end(), grey) == kCubeLevels.end())
      entries.push_back(Grey(grey));
  // 216 cube colours and 20 greys make 236. The first grey appended is 16, at index 216, where
  // kGreyIndices looks for it.
  return entries;
}

std::vector<PALETTEENTRY> GreyCubePaletteEntries() {
  std::vector<PALETTEENTRY> entries;
  entries.reserve(kGreyCubePaletteSize);
  // Five blacks and the 50 greys of 0 to 49 percent fill entries 0 to 54, which puts the cube at
  // kGreyCubeFirst.
  for (int i = 0; i < 5; ++i) entries.push_back(Grey(0));
  for (int i = 0; i < 50; ++i) entries.push_back(PercentGrey(i));
  // Level 4 would be 256, which wraps to 0 in a byte, so it is capped at 255.
  const auto level = [](int n) { return static_cast<uint8_t>(std::min(64 * n, 255)); };
  for (int red = 0; red < 5; ++red)
    for (int green = 0; green < 5; ++green)
      for (int blue = 0; blue < 5; ++blue)
        entries.push_back({level(red), level(green), level(blue), PC_RESERVED});
  // The ramp resumes at entry 180 with 50 percent, (12750 + 50) / 100 = 128, and reaches 255 at
  // entry 230. Five blacks then complete the 236.
  for (int i = 50; i <= 100; ++i) entries.push_back(PercentGrey(i));
  for (int i = 0; i < 5; ++i) entries.push_back(Grey(0));
  return entries;
}

HPALETTE CreatePaletteOf(const std::vector<PALETTEENTRY>& entries) {
  // palNumEntries has 16 bits, so a longer list could not be counted in it.
  if (entries.empty() || entries.size() > 0xFFFF) return nullptr;
  // LOGPALETTE ends in a one-entry array: the block holds all of them.
  std::vector<uint8_t> block(offsetof(LOGPALETTE, palPalEntry) +
                             entries.size() * sizeof(PALETTEENTRY));
  LOGPALETTE header{};
  header.palVersion = 0x300;
  header.palNumEntries = static_cast<uint16_t>(entries.size());
  // Copies just the fields before the entry array; the entries follow at that same offset.
  std::memcpy(block.data(), &header, offsetof(LOGPALETTE, palPalEntry));
  std::memcpy(block.data() + offsetof(LOGPALETTE, palPalEntry), entries.data(),
              entries.size() * sizeof(PALETTEENTRY));
  return CreatePalette(reinterpret_cast<const LOGPALETTE*>(block.data()));
}

HPALETTE CreateCubePalette() { return CreatePaletteOf(CubePaletteEntries()); }
HPALETTE CreateGreyCubePalette() { return CreatePaletteOf(GreyCubePaletteEntries()); }
HPALETTE CreateVgaPalette() { return CreatePaletteOf({kVgaEntries.begin(), kVgaEntries.end()}); }

}  // namespace crv
