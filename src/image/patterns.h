// The 8 x 8 pattern table of the stored drawings, the bit masks of one-bit rows, and the byte
// walks that the rectangle operations of device-independent bitmaps rest on.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "color/color_record.h"
#include "geometry/point_rect.h"

namespace crv {

inline constexpr size_t kPatternCount = 32;
// Byte 0 is the top row, bit 7 the leftmost pixel.
using PatternRows = std::array<uint8_t, 8>;
extern const std::array<PatternRows, kPatternCount> kPatterns;

// Indexed by the bit position x mod 8: the bits from k to the end of the byte, the bits from
// the start of the byte to k, and bit k alone.
inline constexpr std::array<uint8_t, 8> kLeftMasks = {0xFF, 0x7F, 0x3F, 0x1F,
                                                      0x0F, 0x07, 0x03, 0x01};
inline constexpr std::array<uint8_t, 8> kRightMasks = {0x80, 0xC0, 0xE0, 0xF0,
                                                       0xF8, 0xFC, 0xFE, 0xFF};
inline constexpr std::array<uint8_t, 8> kBitMasks = {0x80, 0x40, 0x20, 0x10,
                                                     0x08, 0x04, 0x02, 0x01};

void FillHugeBytes(std::span<uint8_t> bytes, uint8_t value);
void MapBytesThroughTable(std::span<uint8_t> bytes, const std::array<uint8_t, 256>& table);

// The rectangle is inclusive and already clamped to `height` rows of `stride` bytes, row 0 the
// top one, stored bottom row first. Sets the bits when the colour's grey is not 0, else clears.
void FillMonoDibRect(const LongRect& rect, RgbColor color, int32_t height, size_t stride,
                     std::span<uint8_t> bits);
// Each nibble becomes the palette entry nearest to the complement of its own entry.
void InvertDib4Rect(const LongRect& rect, int32_t height, size_t stride,
                    std::span<const ColorRecord, 16> palette, std::span<uint8_t> bits);

// The index of the nearest of the entries' COLORREFs by squared RGB distance. Ties go to the
// later entry, but an exact match ends the search at the first; 0 for no entries.
uint16_t FindNearestPaletteIndex(uint32_t colorRef, std::span<const ColorRecord> palette);
// The COLORREF of the colour's RGB bytes.
uint32_t RgbColorRef(RgbColor rgb);
// 30 red + 59 green + 11 blue, over 100, truncated.
uint8_t DibGrey(RgbColor rgb);

}  // namespace crv
