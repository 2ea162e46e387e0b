// The per-format pixel routines of strip bitmaps: read and write a raw pixel of a row, turn a
// raw pixel into a colour and back, and snap a colour to one the format can store. A strip
// bitmap chooses them once, from its format code (planes << 8 | bits per pixel), so that no
// per-pixel dispatch on the format happens; the routines check no arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace crv {

// The format codes that have routines.
enum VbmFormat : uint16_t {
  kVbmMono = 257,         // 1 plane, 1 bit
  kVbmTwoBit = 258,       // 1 plane, 2 bits
  kVbmTwoPlanes = 513,    // 2 planes, 1 bit
  kVbmFourBit = 260,      // 1 plane, 4 bits
  kVbmFourPlanes = 1025,  // 4 planes, 1 bit
  kVbmEightBit = 264,     // 1 plane, 8 bits
  kVbmEightPlanes = 2049,
  kVbmThreePlanes = 769,
  kVbm555 = 271,  // the routines of format 272 on a 15-bit display; no bitmap has this code
  kVbm16 = 272,
  kVbm24 = 280,
  kVbm32 = 288,
  kVbmRgbPlanes = 776,  // 3 planes of 8 bits
};

// The header's layout bit that marks direct colour, and the channel-order layout codes.
inline constexpr uint16_t kVbmDirectColorLayout = 0x1000;
enum VbmChannelLayout : uint16_t {
  kChannels124 = 0x124,
  kChannels142 = 0x142,
  kChannels214 = 0x214,
  kChannels241 = 0x241,
  kChannels412 = 0x412,
  kChannels421 = 0x421,  // the identity, like every code not listed
};

struct VbmPixelHeader;
// `row` starts at the first byte of the row's first plane; plane p lies `planeBytes` further
// on for each p.
using VbmReadPixel = uint32_t (*)(const VbmPixelHeader&, const uint8_t* row, size_t x);
using VbmWritePixel = void (*)(const VbmPixelHeader&, uint8_t* row, size_t x, uint32_t raw);
using VbmPixelMap = uint32_t (*)(const VbmPixelHeader&, uint32_t value);
// Both directions, raw to colour and colour to raw.
using VbmChannelOrder = uint32_t (*)(uint32_t value);

// What of a strip bitmap's header the routines see.
struct VbmPixelHeader {
  size_t planeBytes = 0;              // row bytes per plane
  std::span<const uint32_t> palette;  // the palette-count entries, COLORREF and flags byte
  uint16_t layout = 0;                // kVbmDirectColorLayout and the layout code
  VbmReadPixel read = nullptr;
  VbmWritePixel write = nullptr;
  VbmPixelMap toColor = nullptr;
  VbmPixelMap toRaw = nullptr;
  VbmPixelMap snap = nullptr;
  VbmChannelOrder channelOrder = nullptr;
};

inline uint32_t ReadVbmPixelRaw(const VbmPixelHeader& header, const uint8_t* row, size_t x) {
  return header.read(header, row, x);
}
inline void WriteVbmPixelRaw(const VbmPixelHeader& header, uint8_t* row, size_t x, uint32_t raw) {
  header.write(header, row, x, raw);
}
inline uint32_t VbmPixelToColor(const VbmPixelHeader& header, uint32_t raw) {
  return header.toColor(header, raw);
}
inline uint32_t VbmColorToPixel(const VbmPixelHeader& header, uint32_t color) {
  return header.toRaw(header, color);
}
inline uint32_t VbmSnapColor(const VbmPixelHeader& header, uint32_t color) {
  return header.snap(header, color);
}

// Stores the five routines and the identity channel order for the format; false, with nothing
// stored, for a format without routines. Format 272 takes the 5:5:5 routines of format 271
// whatever the display, so that its reads and writes agree.
[[nodiscard]] bool SelectVbmPixelRoutines(VbmPixelHeader& header, uint16_t format);
// Stores and returns the channel order of `layoutCode` when the header's layout has the
// direct-colour bit, else the identity.
VbmChannelOrder SelectVbmChannelOrder(VbmPixelHeader& header, uint16_t layoutCode);

}  // namespace crv
