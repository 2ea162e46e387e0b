/*
 * Supplies the functions that move raw pixels in and out of a bitmap row and translate them to and
 * from colours. SelectVbmPixelRoutines looks a format code up in one table and stores its five
 * function pointers in the header, and later calls go through those pointers. Palette formats find
 * their colours in the header's palette span, planar ones step by its planeBytes, and
 * direct-colour ones pass through its channelOrder. Selection therefore has to succeed before a
 * pixel is touched, and a channel order is chosen after it, since selection resets the order to
 * the identity.
 */
#include "image/strip/pixel_formats.h"

#include "image/strip/color_match.h"

namespace crv {
namespace {

constexpr uint32_t kWhite = 0x00FFFFFF;

// Packed pixels of `Bits` bits in one plane, pixel 0 in the top bits of byte 0.
template <unsigned Bits>
uint32_t ReadPacked(const VbmPixelHeader&, const uint8_t* row, size_t x) {
  constexpr unsigned perByte = 8 / Bits;
  // With 2 bits a pixel, x = 5 lies in byte 1 as its second pixel, so the shift is 8 - 2 * 2 = 4.
  const unsigned shift = 8 - Bits * (1 + static_cast<unsigned>(x % perByte));
  return row[x / perByte] >> shift & ((1u << Bits) - 1);
}

template <unsigned Bits>
void WritePacked(const VbmPixelHeader&, uint8_t* row, size_t x, uint32_t raw) {
  constexpr unsigned perByte = 8 / Bits;
  constexpr unsigned mask = (1u << Bits) - 1;
  const unsigned shift = 8 - Bits * (1 + static_cast<unsigned>(x % perByte));
  uint8_t& byte = row[x / perByte];
  // The pixel's own bits are cleared before the new ones go in, so its neighbours in the byte
  // survive. Bits of `raw` above the pixel's width are dropped.
  byte = static_cast<uint8_t>((byte & ~(mask << shift)) | (raw & mask) << shift);
}

// One bit a plane: plane k gives bit k of the raw pixel.
template <unsigned Planes>
uint32_t ReadPlanar(const VbmPixelHeader& header, const uint8_t* row, size_t x) {
  // The planes hold the same x at the same byte and bit, planeBytes apart. With two planes, a 1 in
  // plane 1 and a 0 in plane 0 read as raw value 2.
  const unsigned shift = 7 - static_cast<unsigned>(x % 8);
  uint32_t raw = 0;
  for (unsigned k = 0; k < Planes; ++k)
    raw |= static_cast<uint32_t>(row[k * header.planeBytes + x / 8] >> shift & 1) << k;
  return raw;
}

template <unsigned Planes>
void WritePlanar(const VbmPixelHeader& header, uint8_t* row, size_t x, uint32_t raw) {
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
  for (unsigned k = 0; k < Planes; ++k) {
    uint8_t& byte = row[k * header.planeBytes + x / 8];
    // Each plane's bit is set or cleared explicitly, so nothing of the old pixel remains.
    byte = static_cast<uint8_t>((raw >> k & 1) != 0 ? byte | bit : byte & ~bit);
  }
}

// Little-endian values of `Bytes` bytes at `Bytes` x x.
template <unsigned Bytes>
uint32_t ReadWhole(const VbmPixelHeader&, const uint8_t* row, size_t x) {
  uint32_t raw = 0;
  for (unsigned i = 0; i < Bytes; ++i) raw |= uint32_t{row[Bytes * x + i]} << 8 * i;
  return raw;
}

template <unsigned Bytes>
void WriteWhole(const VbmPixelHeader&, uint8_t* row, size_t x, uint32_t raw) {
  // Storing byte by byte works at odd addresses, which 3-byte pixels reach, and leaves the
  // following pixel alone.
  for (unsigned i = 0; i < Bytes; ++i) row[Bytes * x + i] = static_cast<uint8_t>(raw >> 8 * i);
}

// Byte x of planes 0, 1, 2 as bits 0-7, 8-15, 16-23.
uint32_t ReadRgbPlanes(const VbmPixelHeader& header, const uint8_t* row, size_t x) {
  uint32_t raw = 0;
  for (unsigned k = 0; k < 3; ++k) raw |= uint32_t{row[k * header.planeBytes + x]} << 8 * k;
  return raw;
}

void WriteRgbPlanes(const VbmPixelHeader& header, uint8_t* row, size_t x, uint32_t raw) {
  for (unsigned k = 0; k < 3; ++k)
    row[k * header.planeBytes + x] = static_cast<uint8_t>(raw >> 8 * k);
}

uint32_t MonoToColor(const VbmPixelHeader&, uint32_t raw) { return raw != 0 ? kWhite : 0; }
// Pure white alone becomes 1; even 0x00FEFFFF becomes 0. The flags byte is masked away first.
uint32_t MonoToRaw(const VbmPixelHeader&, uint32_t color) {
  return (color & kWhite) == kWhite ? 1 : 0;
}
uint32_t MonoSnap(const VbmPixelHeader&, uint32_t color) {
  return (color & kWhite) == kWhite ? kWhite : 0;
}

// The whole entry, flags byte and all. A raw pixel beyond the palette reads as black rather
// than past the entries.
uint32_t PaletteToColor(const VbmPixelHeader& header, uint32_t raw) {
  return raw < header.palette.size() ? header.palette[raw] : 0;
}
// The search compares all 32 bits, flags included, and answers 0 on a miss. A colour should
// therefore pass through PaletteSnap first, which returns a whole entry that this search can find
// again.
uint32_t PaletteToRaw(const VbmPixelHeader& header, uint32_t color) {
  return FindExactPaletteIndex(header.palette, color);
}
uint32_t PaletteSnap(const VbmPixelHeader& header, uint32_t color) {
  if (header.palette.empty()) return 0;
  return header.palette[FindNearestPaletteIndex(color, header.palette)];
}

// The low five bits become byte 0, the middle five byte 1 and the high five byte 2, each moved to
// the top of its byte. A full field of 31 becomes 248, so 0x7FFF gives 0xF8F8F8 and not pure
// white.
uint32_t Unpack555(uint32_t v) {
  return (v & 0x001F) << 3 | ((v & 0x03E0) >> 2) << 8 | ((v & 0x7C00) >> 7) << 16;
}
// The low three bits of each component are cut off, not rounded: 255 and 248 both become 31.
// Packing an unpacked 15-bit value gives that value back.
uint32_t Pack555(uint32_t color) {
  const uint32_t red = color & 0xFF, green = color >> 8 & 0xFF, blue = color >> 16 & 0xFF;
  return red >> 3 | (green >> 3) << 5 | (blue >> 3) << 10;
}

uint32_t Direct555ToColor(const VbmPixelHeader& header, uint32_t raw) {
  return header.channelOrder(Unpack555(raw));
}
uint32_t Direct555ToRaw(const VbmPixelHeader& header, uint32_t color) {
  return Pack555(header.channelOrder(color));
}
uint32_t DirectToColor(const VbmPixelHeader& header, uint32_t raw) {
  return header.channelOrder(raw);
}
// Direct formats leave the colour alone here; for the 5:5:5 ones precision is lost later, in
// Pack555.
uint32_t DirectSnap(const VbmPixelHeader&, uint32_t color) { return color; }

// Result bytes 0, 1, 2 are the input's bytes I0, I1, I2; the fourth byte is dropped.
template <unsigned I0, unsigned I1, unsigned I2>
uint32_t Reorder(uint32_t value) {
  // Reorder<2, 1, 0> swaps the outer bytes: 0x00332211 becomes 0x00112233.
  const auto byte = [value](unsigned i) { return value >> 8 * i & 0xFF; };
  return byte(I0) | byte(I1) << 8 | byte(I2) << 16;
}

struct RoutineSet {
  uint16_t format;
  VbmReadPixel read;
  VbmWritePixel write;
  VbmPixelMap toColor;
  VbmPixelMap toRaw;
  VbmPixelMap snap;
};

// The palette formats differ in how they read and write but share one set of colour maps. The last
// three rows use DirectToColor in both directions because their raw value already is a colour
// apart from the channel order.
constexpr RoutineSet kRoutineSets[] = {
    {kVbmMono, ReadPacked<1>, WritePacked<1>, MonoToColor, MonoToRaw, MonoSnap},
    {kVbmTwoBit, ReadPacked<2>, WritePacked<2>, PaletteToColor, PaletteToRaw, PaletteSnap},
    {kVbmTwoPlanes, ReadPlanar<2>, WritePlanar<2>, PaletteToColor, PaletteToRaw, PaletteSnap},
    {kVbmFourBit, ReadPacked<4>, WritePacked<4>, PaletteToColor, PaletteToRaw, PaletteSnap},
    {kVbmFourPlanes, ReadPlanar<4>, WritePlanar<4>, PaletteToColor, PaletteToRaw, PaletteSnap},
    {kVbmEightBit, ReadPacked<8>, WritePacked<8>, PaletteToColor, PaletteToRaw, PaletteSnap},
    {kVbmEightPlanes, ReadPlanar<8>, WritePlanar<8>, PaletteToColor, PaletteToRaw, PaletteSnap},
    {kVbmThreePlanes, ReadPlanar<3>, WritePlanar<3>, PaletteToColor, PaletteToRaw, PaletteSnap},
    {kVbm555, ReadWhole<2>, WriteWhole<2>, Direct555ToColor, Direct555ToRaw, DirectSnap},
    {kVbm16, ReadWhole<2>, WriteWhole<2>, Direct555ToColor, Direct555ToRaw, DirectSnap},
    {kVbm24, ReadWhole<3>, WriteWhole<3>, DirectToColor, DirectToColor, DirectSnap},
    {kVbm32, ReadWhole<4>, WriteWhole<4>, DirectToColor, DirectToColor, DirectSnap},
    {kVbmRgbPlanes, ReadRgbPlanes, WriteRgbPlanes, DirectToColor, DirectToColor, DirectSnap},
};

VbmChannelOrder ChannelOrderFor(uint16_t layoutCode) {
  switch (layoutCode) {
    case kChannels124: return Reorder<2, 1, 0>;
    case kChannels142: return Reorder<1, 2, 0>;
    case kChannels214: return Reorder<2, 0, 1>;
    case kChannels241: return Reorder<0, 2, 1>;
    case kChannels412: return Reorder<1, 0, 2>;
    default: return Reorder<0, 1, 2>;
  }
}

}  // namespace

bool SelectVbmPixelRoutines(VbmPixelHeader& header, uint16_t format) {
  for (const RoutineSet& set : kRoutineSets) {
    if (set.format != format) continue;
    header.read = set.read;
    header.write = set.write;
    header.toColor = set.toColor;
    header.toRaw = set.toRaw;
    header.snap = set.snap;
    // The direct-colour maps call channelOrder without a null test, so it gets a value for palette
    // formats too.
    header.channelOrder = ChannelOrderFor(kChannels421);
    return true;
  }
  return false;
}

VbmChannelOrder SelectVbmChannelOrder(VbmPixelHeader& header, uint16_t layoutCode) {
  // A header without the direct-colour bit gets the identity whatever code is passed in.
  header.channelOrder = (header.layout & kVbmDirectColorLayout) != 0
                            ? ChannelOrderFor(layoutCode)
                            : ChannelOrderFor(kChannels421);
  return header.channelOrder;
}

}  // namespace crv
