// The fixed logical palettes through which image rows reach palette devices: a 6 x 6 x 6 cube
// with 20 more greys for 256-colour displays, a 5 x 5 x 5 cube between two grey ramps, and the 16
// VGA colours. Every entry is reserved for animation, so that gamma can be changed on the screen.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "crvrendr/gdi.h"

namespace crv {

// The channel levels of the cube palette, index 0 to 5: entry 36r + 6g + b.
inline constexpr std::array<uint8_t, 6> kCubeLevels = {0, 64, 128, 160, 192, 255};
// The 26 greys of the cube palette, ascending, and the palette index of each: the cube's six
// greys and entries 216 to 235.
inline constexpr std::array<uint8_t, 26> kGreyLevels = {0,   16,  32,  48,  64,  80,  96,  112, 120,
                                                        128, 136, 144, 152, 160, 168, 176, 184, 192,
                                                        200, 208, 216, 224, 232, 240, 248, 255};
inline constexpr std::array<uint8_t, 26> kGreyIndices = {
    0,   216, 217, 218, 43,  219, 220, 221, 222, 86,  223, 224, 225,
    129, 226, 227, 228, 172, 229, 230, 231, 232, 233, 234, 235, 215};
// The grey-and-cube palette's 5 x 5 x 5 cube starts here: entry 55 + 25r + 5g + b.
inline constexpr int kGreyCubeFirst = 55;

inline constexpr size_t kCubePaletteSize = 236;
inline constexpr size_t kGreyCubePaletteSize = 236;
inline constexpr size_t kVgaPaletteSize = 16;

// VGA index 0..15, the order 4-bit rows use.
inline constexpr std::array<PALETTEENTRY, kVgaPaletteSize> kVgaEntries = {{
    {0, 0, 0, PC_RESERVED},
    {128, 0, 0, PC_RESERVED},
    {0, 128, 0, PC_RESERVED},
    {128, 128, 0, PC_RESERVED},
    {0, 0, 128, PC_RESERVED},
    {128, 0, 128, PC_RESERVED},
    {0, 128, 128, PC_RESERVED},
    {192, 192, 192, PC_RESERVED},
    {128, 128, 128, PC_RESERVED},
    {255, 0, 0, PC_RESERVED},
    {0, 255, 0, PC_RESERVED},
    {255, 255, 0, PC_RESERVED},
    {0, 0, 255, PC_RESERVED},
    {255, 0, 255, PC_RESERVED},
    {0, 255, 255, PC_RESERVED},
    {255, 255, 255, PC_RESERVED},
}};

std::vector<PALETTEENTRY> CubePaletteEntries();
std::vector<PALETTEENTRY> GreyCubePaletteEntries();

// Null when GDI refuses.
HPALETTE CreateCubePalette();
HPALETTE CreateGreyCubePalette();
HPALETTE CreateVgaPalette();
// A logical palette (version 0x300) of the entries; null for none or when GDI refuses.
HPALETTE CreatePaletteOf(const std::vector<PALETTEENTRY>& entries);

}  // namespace crv
