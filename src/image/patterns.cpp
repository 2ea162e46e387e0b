/*
 * Edits rectangles of bottom-up bitmaps in place, at one or four bits a pixel, and holds the
 * pattern table and the small colour helpers they use. Both rectangle operations find the bytes of
 * a row through the same helper and merge the two edge bytes under masks, so that pixels sharing a
 * byte with the rectangle's edge keep their values. Inversion first turns the palette into a
 * 256-entry byte table, then runs each row through it. Rows are addressed straight from the
 * rectangle, which therefore has to lie inside the bitmap.
 */
#include "image/patterns.h"

#include <algorithm>

#include "image/strip/color_match.h"

namespace crv {

const std::array<PatternRows, kPatternCount> kPatterns = {{
    {0xBB, 0x77, 0xEE, 0xDD, 0xBB, 0x77, 0xEE, 0xDD},
    {0xF9, 0xF3, 0xE7, 0xCF, 0x9F, 0x3F, 0x7E, 0xFC},
    {0xCF, 0xCF, 0xCF, 0xCF, 0xCF, 0xCF, 0xCF, 0xCF},
    {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC},
    {0x9F, 0x9F, 0x9F, 0x9F, 0x9F, 0x00, 0x9F, 0x9F},
    {0x00, 0xBB, 0xBB, 0xBB, 0x00, 0xBB, 0xBB, 0xBB},
    {0x44, 0x00, 0x11, 0x00, 0x44, 0x00, 0x11, 0x00},
    {0x01, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF},
    {0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11},
    {0x44, 0x88, 0x11, 0x22, 0x44, 0x88, 0x11, 0x22},
    {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA},
    {0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF},
    {0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB},
    {0xBB, 0xFF, 0xEE, 0xFF, 0xBB, 0xFF, 0xEE, 0xFF},
    {0xBF, 0xFF, 0xFB, 0xFF, 0xBF, 0xFF, 0xFB, 0xFF},
    {0x7F, 0xFB, 0xDF, 0xFD, 0xBF, 0xF7, 0xFE, 0xEF},
    {0x9F, 0x9F, 0xF9, 0x39, 0x27, 0xE7, 0x7E, 0x72},
    {0x9F, 0xFF, 0xFF, 0xFF, 0x9F, 0xFF, 0xFF, 0xFF},
    {0x33, 0xFF, 0x3F, 0xFF, 0x33, 0xFF, 0x3F, 0xFF},
    {0xFC, 0xF9, 0xF3, 0xFF, 0x9F, 0xCF, 0xE7, 0xFF},
    {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F},
    {0x80, 0x9F, 0x9F, 0x9F, 0x00, 0xF9, 0xF9, 0xF9},
    {0x9F, 0x3F, 0x7E, 0xFC, 0xF9, 0xF0, 0x66, 0x0F},
    {0xF9, 0xFE, 0x7F, 0x7F, 0x7E, 0xBD, 0xDB, 0xE7},
    {0xF1, 0xF1, 0xE4, 0x0E, 0x1F, 0x1F, 0x4E, 0xE0},
    {0x1E, 0x3E, 0x7E, 0x3E, 0x1E, 0xCC, 0xE0, 0xCC},
    {0xC9, 0xE3, 0xF7, 0xFF, 0x00, 0xFF, 0x3E, 0x9C},
    {0xFF, 0x7E, 0x3C, 0x99, 0xE7, 0xC3, 0x99, 0xFF},
    {0x55, 0xEA, 0xF5, 0xFA, 0xFD, 0xFF, 0xFD, 0xFA},
    {0x38, 0x74, 0xEE, 0x47, 0x87, 0xC5, 0xCE, 0x5C},
    {0x88, 0x76, 0x70, 0x70, 0x88, 0x67, 0x0F, 0x0F},
    {0x00, 0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xD5, 0xAA},
}};

void FillHugeBytes(std::span<uint8_t> bytes, uint8_t value) {
  std::fill(bytes.begin(), bytes.end(), value);
}

void MapBytesThroughTable(std::span<uint8_t> bytes, const std::array<uint8_t, 256>& table) {
  for (uint8_t& byte : bytes) byte = table[byte];
}

namespace {

// The bytes of row y (0 = top) from byte `first` to byte `last`, inclusive.
std::span<uint8_t> RowBytes(std::span<uint8_t> bits, int32_t height, size_t stride, int32_t y,
                            size_t first, size_t last) {
  // The top row is stored last: with a height of 10, row 0 starts at 9 x stride and row 9 at 0.
  const size_t start = static_cast<size_t>(height - y - 1) * stride;
  return bits.subspan(start + first, last - first + 1);
}

// Bits set in `mask` come from `value`, the others stay: 0xAB merged with 0xCD under 0x0F gives
// 0xAD.
void Merge(uint8_t& byte, uint8_t value, uint8_t mask) {
  byte = static_cast<uint8_t>((byte & ~mask) | (value & mask));
}

}  // namespace

void FillMonoDibRect(const LongRect& rect, RgbColor color, int32_t height, size_t stride,
                     std::span<uint8_t> bits) {
  // Truncation decides for very dark colours: blue 9 alone gives 99 / 100 = 0 and clears, blue 10
  // gives 1 and sets.
  const uint8_t value = DibGrey(color) != 0 ? 0xFF : 0x00;
  const size_t first = static_cast<size_t>(rect.left) / 8;
  const size_t last = static_cast<size_t>(rect.right) / 8;
  // From x = 3 to x = 12 the bytes are 0 and 1, and the masks 0x1F and 0xF8.
  const uint8_t leftMask = kLeftMasks[rect.left % 8];
  const uint8_t rightMask = kRightMasks[rect.right % 8];
  for (int32_t y = rect.top; y <= rect.bottom; ++y) {
    const auto row = RowBytes(bits, height, stride, y, first, last);
    // Both edges fall in one byte, so only bits in both masks change: x = 2 to 5 gives 0x3F & 0xFC
    // = 0x3C. The general path would also compute a middle length of 1 - 2, which wraps around.
    if (row.size() == 1) {
      Merge(row.front(), value, leftMask & rightMask);
      continue;
    }
    Merge(row.front(), value, leftMask);
    FillHugeBytes(row.subspan(1, row.size() - 2), value);
    Merge(row.back(), value, rightMask);
  }
}

void InvertDib4Rect(const LongRect& rect, int32_t height, size_t stride,
                    std::span<const ColorRecord, 16> palette, std::span<uint8_t> bits) {
  // Worked out once a call. Two entries may share a nearest complement, so inverting twice need
  // not restore the picture.
  std::array<uint8_t, 16> inverse{};
  for (size_t k = 0; k < inverse.size(); ++k) {
    const uint32_t complement = RgbColorRef(ColorToRGB(InvertColor(palette[k])));
    inverse[k] = static_cast<uint8_t>(FindNearestPaletteIndex(complement, palette));
  }
  // One lookup handles two pixels, the left one in the high nibble: if 1 maps to 14 and 2 to 13,
  // byte 0x12 becomes 0xED.
  std::array<uint8_t, 256> table{};
  for (size_t b = 0; b < table.size(); ++b)
    table[b] = static_cast<uint8_t>(inverse[b >> 4] << 4 | inverse[b & 0x0F]);

  const size_t first = static_cast<size_t>(rect.left) / 2;
  const size_t last = static_cast<size_t>(rect.right) / 2;
  // An odd left edge begins in the low nibble, an even right edge ends in the high one: x = 3 to 6
  // covers bytes 1 to 3 with masks 0x0F and 0xF0.
  const uint8_t leftMask = rect.left % 2 != 0 ? 0x0F : 0xFF;
  const uint8_t rightMask = rect.right % 2 == 0 ? 0xF0 : 0xFF;
  for (int32_t y = rect.top; y <= rect.bottom; ++y) {
    const auto row = RowBytes(bits, height, stride, y, first, last);
    // The whole row is mapped in place, edge bytes included, so their old values are saved first
    // to give the pixel outside the rectangle back.
    const uint8_t head = row.front();
    const uint8_t tail = row.back();
    MapBytesThroughTable(row, table);
    if (row.size() == 1) {
      const uint8_t mapped = row.front();
      row.front() = head;
      Merge(row.front(), mapped, leftMask & rightMask);
      continue;
    }
    const uint8_t mappedHead = row.front();
    const uint8_t mappedTail = row.back();
    row.front() = head;
    row.back() = tail;
    Merge(row.front(), mappedHead, leftMask);
    Merge(row.back(), mappedTail, rightMask);
  }
}

uint16_t FindNearestPaletteIndex(uint32_t colorRef, std::span<const ColorRecord> palette) {
  return FindNearestEntry(colorRef, palette,
                          [](const ColorRecord& entry) { return GetColorRef(entry); });
}

uint32_t RgbColorRef(RgbColor rgb) {
  // Red is the low byte: 0x11, 0x22, 0x33 becomes 0x332211.
  return uint32_t{rgb.red} | uint32_t{rgb.green} << 8 | uint32_t{rgb.blue} << 16;
}

uint8_t DibGrey(RgbColor rgb) {
  // The weights add up to 100, so white gives exactly 255 and the result fits a byte.
  return static_cast<uint8_t>((30 * rgb.red + 59 * rgb.green + 11 * rgb.blue) / 100);
}

}  // namespace crv
