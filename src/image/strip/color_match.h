// Colour distance, the palette searches that every palette-based pixel write rests on, and the
// byte utilities beneath strip-bitmap rows. A colour here is a COLORREF: red | green << 8 |
// blue << 16, the fourth byte a palette entry's flags where one comes along.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace crv {

// (Δred)² + (Δgreen)² + (Δblue)² over the low three bytes.
[[nodiscard]] constexpr uint32_t ColorDistance(uint32_t a, uint32_t b) {
  uint32_t distance = 0;
  for (const int shift : {0, 8, 16}) {
    const int32_t delta =
        static_cast<int32_t>(a >> shift & 0xFF) - static_cast<int32_t>(b >> shift & 0xFF);
    distance += static_cast<uint32_t>(delta * delta);
  }
  return distance;
}

// The one nearest-entry search, over any palette whose entries `colorRefOf` turns into
// COLORREFs. Ties go to the later entry, but an exact match ends the search at the first one;
// 0 for an empty palette.
template <typename Entry, typename ColorRefOf>
[[nodiscard]] uint16_t FindNearestEntry(uint32_t colorRef, std::span<const Entry> palette,
                                        ColorRefOf colorRefOf) {
  uint32_t best = 0x7FFFFFFF;
  uint16_t answer = 0;
  for (size_t i = 0; i < palette.size(); ++i) {
    const uint32_t distance = ColorDistance(colorRef, colorRefOf(palette[i]));
    if (distance <= best) {
      best = distance;
      answer = static_cast<uint16_t>(i);
      if (distance == 0) break;
    }
  }
  return answer;
}

// Over 4-byte entries; the flags bytes play no part.
[[nodiscard]] uint16_t FindNearestPaletteIndex(uint32_t colorRef,
                                               std::span<const uint32_t> palette);
// The first entry equal in all 32 bits, else 0.
[[nodiscard]] uint16_t FindExactPaletteIndex(std::span<const uint32_t> palette, uint32_t colorRef);
// Grey g in all three components: g = 30 red / 100 + 59 green / 100 + 11 blue / 100, each term
// rounded to the nearest integer on its own.
[[nodiscard]] uint32_t ColorToGrey(uint32_t colorRef);

// 0 when equal; at the first difference -1 when `a`'s byte is below `b`'s, else 1. The spans
// have the same length.
[[nodiscard]] int CompareBytes(std::span<const uint8_t> a, std::span<const uint8_t> b);
// Exchanges the contents of two spans of the same length that do not overlap.
void SwapBytes(std::span<uint8_t> a, std::span<uint8_t> b);
// A plain forward copy of `count` bytes; returns `destination`.
uint8_t* CopySegmentBytes(const uint8_t* source, uint8_t* destination, size_t count);
// Copies `count` bytes; overlapping blocks are copied in the safe direction.
void HugeCopy(uint8_t* destination, const uint8_t* source, size_t count);
// Copies `count` bytes always from the first byte forward, one byte at a time, so that an
// overlapping destination above the source repeats the source's head, as it always has.
void HugeCopyForward(uint8_t* destination, const uint8_t* source, size_t count);
void FillBytesAcrossSegments(uint8_t* destination, uint8_t value, size_t count);

}  // namespace crv
