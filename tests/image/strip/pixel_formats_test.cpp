/*
 * Checks the routines that read and write one pixel of a row in each bitmap format and turn raw
 * pixels into colours and back. HeaderFor picks the routines for a format, and the tests then go
 * through the header: raw values are compared with rows packed by hand, colours with the palette
 * or the fixed bit layout. SelectVbmPixelRoutines must have accepted the header before a pixel is
 * read or written, since that call fills in the routines.
 */
#include "image/strip/pixel_formats.h"

#include <gtest/gtest.h>

#include <vector>

namespace crv {
namespace {

// A failed selection is reported, but the header is returned all the same. planeBytes is the
// length of one plane of a row, so plane p begins p x planeBytes into it; 1 suits single-byte
// planes and formats with one plane.
VbmPixelHeader HeaderFor(uint16_t format, size_t planeBytes = 1,
                         std::span<const uint32_t> palette = {}) {
  VbmPixelHeader header{.planeBytes = planeBytes, .palette = palette};
  EXPECT_TRUE(SelectVbmPixelRoutines(header, format)) << format;
  return header;
}

struct PackedRow {
  uint16_t format;
  size_t planeBytes;
  std::vector<uint8_t> bytes;  // packed by hand, every plane with its padding
  std::vector<uint32_t> raws;
  uint32_t mask;  // the bits a raw pixel holds
};

// Leftmost pixels sit in the highest bits: 0xB1 is 1011 0001. In the plane formats the first plane
// gives the lowest bit, so pixel 0 of the three planes 0xAC, 0x35, 0xA3 has bits 1, 0, 1 and reads
// 5. Multi-byte pixels are little-endian, 0xFF 0x7F giving 0x7FFF.
const PackedRow kPackedRows[] = {
    {kVbmMono, 1, {0xB1}, {1, 0, 1, 1, 0, 0, 0, 1}, 0x1},
    {kVbmTwoBit, 2, {0xC6, 0x93}, {3, 0, 1, 2, 2, 1, 0, 3}, 0x3},
    {kVbmTwoPlanes, 2, {0x5A, 0x00, 0x3C, 0x00}, {0, 1, 2, 3, 3, 2, 1, 0}, 0x3},
    {kVbmFourBit, 4, {0xA5, 0xF0, 0x12, 0x34}, {0xA, 0x5, 0xF, 0x0, 1, 2, 3, 4}, 0xF},
    {kVbmFourPlanes, 1, {0x8A, 0x49, 0x29, 0x1A}, {1, 2, 4, 8, 15, 0, 9, 6}, 0xF},
    {kVbmEightBit,
     8,
     {0, 1, 0x7F, 0x80, 0xFE, 0xFF, 0x10, 0x20},
     {0, 1, 0x7F, 0x80, 0xFE, 0xFF, 0x10, 0x20},
     0xFF},
    {kVbmEightPlanes,
     1,
     {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
     {1, 2, 4, 8, 16, 32, 64, 128},
     0xFF},
    {kVbmThreePlanes, 1, {0xAC, 0x35, 0xA3}, {5, 0, 7, 2, 1, 3, 4, 6}, 0x7},
    {kVbm16, 6, {0xFF, 0x7F, 0x01, 0x00, 0x34, 0x82}, {0x7FFF, 0x0001, 0x8234}, 0xFFFF},
    {kVbm24, 9, {1, 2, 3, 0xFF, 0xFF, 0xFF, 0x80, 0, 0}, {0x030201, 0xFFFFFF, 0x80}, 0xFFFFFF},
    {kVbm32, 8, {1, 2, 3, 4, 0, 0, 0, 0x80}, {0x04030201, 0x80000000}, 0xFFFFFFFF},
    {kVbmRgbPlanes, 2, {0x01, 0x0C, 0x02, 0x0B, 0x03, 0x0A}, {0x030201, 0x0A0B0C}, 0xFFFFFF},
};

TEST(VbmPixelFormats, HandPackedRowsReadRight) {
  for (const PackedRow& row : kPackedRows) {
    const VbmPixelHeader header = HeaderFor(row.format, row.planeBytes);
    for (size_t x = 0; x < row.raws.size(); ++x)
      EXPECT_EQ(ReadVbmPixelRaw(header, row.bytes.data(), x), row.raws[x])
          << row.format << " x " << x;
  }
}

TEST(VbmPixelFormats, WritingAPixelChangesNoOther) {
  for (const PackedRow& row : kPackedRows) {
    const VbmPixelHeader header = HeaderFor(row.format, row.planeBytes);
    for (size_t x = 0; x < row.raws.size(); ++x) {
      std::vector<uint8_t> bytes = row.bytes;
      // Inverting the old value changes all bits of the pixel: with mask 0x3, raw 1 becomes 2. A
      // bit the write misses, or one it spills into a neighbour, then shows.
      const uint32_t flipped = ~row.raws[x] & row.mask;
      WriteVbmPixelRaw(header, bytes.data(), x, flipped);
      for (size_t other = 0; other < row.raws.size(); ++other)
        EXPECT_EQ(ReadVbmPixelRaw(header, bytes.data(), other),
                  other == x ? flipped : row.raws[other])
            << row.format << " wrote " << x << " read " << other;
      // Writing the old value back restores every byte, padding included.
      WriteVbmPixelRaw(header, bytes.data(), x, row.raws[x]);
      EXPECT_EQ(bytes, row.bytes) << row.format << " x " << x;
    }
  }
}

TEST(VbmPixelFormats, PixelsLandInTheirOwnBitsAndPlanes) {
  // Mono pixel 9 is the second bit from the top of byte 1, 0x40. The 15-bit format must leave the
  // third byte alone.
  const struct {
    uint16_t format;
    size_t x;
    uint32_t raw;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {kVbmMono, 9, 1, {0x00, 0x40}},
      {kVbmThreePlanes, 0, 5, {0x80, 0x00, 0x80}},
      {kVbm555, 0, 0x7FFF, {0xFF, 0x7F, 0x00}},
  };
  for (const auto& [format, x, raw, expected] : cases) {
    const VbmPixelHeader header = HeaderFor(format);
    std::vector<uint8_t> bytes(expected.size(), 0);
    if (format == kVbmThreePlanes) bytes[1] = 0x80;  // a set bit that raw 5 clears
    WriteVbmPixelRaw(header, bytes.data(), x, raw);
    EXPECT_EQ(bytes, expected) << format;
  }
  EXPECT_EQ(VbmPixelToColor(HeaderFor(kVbmMono), 1), 0xFFFFFFu);
}

TEST(VbmPixelFormats, MonoStoresOnlyWhiteAsOne) {
  const VbmPixelHeader header = HeaderFor(kVbmMono);
  // 0xFFFFFE, one step from white, already becomes 0; the top byte is ignored.
  const struct {
    uint32_t color, raw, snapped;
  } cases[] = {
      {0xFFFFFF, 1, 0xFFFFFF}, {0x01FFFFFF, 1, 0xFFFFFF}, {0xFFFFFE, 0, 0}, {0x000000, 0, 0}};
  for (const auto& [color, raw, snapped] : cases) {
    EXPECT_EQ(VbmColorToPixel(header, color), raw) << std::hex << color;
    EXPECT_EQ(VbmSnapColor(header, color), snapped) << std::hex << color;
  }
  EXPECT_EQ(VbmPixelToColor(header, 0), 0u);
}

TEST(VbmPixelFormats, SixteenBitsPackFiveFiveFiveBothWays) {
  for (const uint16_t format : {kVbm555, kVbm16}) {
    const VbmPixelHeader header = HeaderFor(format);
    EXPECT_EQ(VbmColorToPixel(header, 0xFFFFFF), 0x7FFFu);
    EXPECT_EQ(VbmPixelToColor(header, 0x7FFF), 0xF8F8F8u);
    EXPECT_EQ(VbmColorToPixel(header, 0x0000FF), 0x001Fu);  // red in the low bits
    // 0x10, 0xC8 and 0xF0 are multiples of 8, so dropping the low 3 bits loses nothing. Snapping
    // does not round: 0x123456 comes back as it is, though packing and unpacking it would give
    // 0x103050.
    EXPECT_EQ(VbmPixelToColor(header, VbmColorToPixel(header, 0x10C8F0)), 0x10C8F0u);
    EXPECT_EQ(VbmSnapColor(header, 0x123456), 0x123456u);
  }
}

TEST(VbmPixelFormats, PaletteFormatsMatchExactlyAndSnapToTheNearest) {
  const uint32_t palette[] = {0x000000, 0x02FFFFFF, 0x0000FF, 0xFFFFFF};
  const VbmPixelHeader header = HeaderFor(kVbmTwoBit, 1, palette);
  // Storing needs a match of all four bytes, while snapping takes the nearest colour without
  // flags. White is thus stored as 3 but snaps to entry 1, and 0x1010F0 is stored as 0 unless it
  // is snapped first.
  const struct {
    uint32_t color, raw, snapped;
  } cases[] = {
      {0xFFFFFF, 3, 0x02FFFFFF},    // the search ignores flags and stops at its first match
      {0x02FFFFFF, 1, 0x02FFFFFF},  // the exact match has the flags byte too
      {0x1010F0, 0, 0x0000FF},
      {0x0000FF, 2, 0x0000FF},
  };
  for (const auto& [color, raw, snapped] : cases) {
    EXPECT_EQ(VbmColorToPixel(header, color), raw) << std::hex << color;
    EXPECT_EQ(VbmSnapColor(header, color), snapped) << std::hex << color;
  }
  EXPECT_EQ(VbmPixelToColor(header, 1), 0x02FFFFFFu);
  // A raw pixel past a short palette reads as black, not past the entries.
  const VbmPixelHeader shortPalette = HeaderFor(kVbmEightBit, 1, std::span(palette, 2));
  EXPECT_EQ(VbmPixelToColor(shortPalette, 200), 0u);
  EXPECT_EQ(VbmSnapColor(HeaderFor(kVbmEightBit), 0x123456), 0u);
}

TEST(VbmPixelFormats, ChannelOrdersRearrangeBytesOnlyForDirectColour) {
  const struct {
    uint16_t code;
    uint32_t once;
  } cases[] = {{kChannels124, 0x010203}, {kChannels142, 0x010302}, {kChannels214, 0x020103},
               {kChannels241, 0x020301}, {kChannels412, 0x030102}, {kChannels421, 0x030201},
               {0x777, 0x030201}};
  for (const auto& [code, once] : cases) {
    // The order takes effect with the direct colour layout set; with layout 0, tested last, the
    // bytes stay put. An unknown code such as 0x777 leaves them alone too.
    VbmPixelHeader header = HeaderFor(kVbm24);
    header.layout = kVbmDirectColorLayout | code;
    const VbmChannelOrder order = SelectVbmChannelOrder(header, code);
    EXPECT_EQ(order(0x030201), once) << std::hex << code;
    EXPECT_EQ(VbmPixelToColor(header, 0x030201), once) << std::hex << code;
    EXPECT_EQ(VbmColorToPixel(header, 0x030201), once) << std::hex << code;
  }
  // The rotations are not their own inverse.
  VbmPixelHeader header = HeaderFor(kVbm24);
  header.layout = kVbmDirectColorLayout;
  const VbmChannelOrder rotate = SelectVbmChannelOrder(header, kChannels142);
  // 0x030201 becomes 0x010302, then 0x020103.
  EXPECT_EQ(rotate(rotate(0x030201)), 0x020103u);
  header.layout = 0;
  EXPECT_EQ(SelectVbmChannelOrder(header, kChannels124)(0x030201), 0x030201u);
}

TEST(VbmPixelFormats, AFormatWithoutRoutinesStoresNothing) {
  for (const uint16_t format : {0, 1, 259, 270, 1032}) {
    VbmPixelHeader header;
    // The routines stay null after a refusal, so the result has to be checked before a pixel is
    // touched.
    EXPECT_FALSE(SelectVbmPixelRoutines(header, format)) << format;
    EXPECT_EQ(header.read, nullptr);
    EXPECT_EQ(header.channelOrder, nullptr);
  }
}

}  // namespace
}  // namespace crv
