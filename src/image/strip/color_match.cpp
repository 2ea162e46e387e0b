/*
 * Looks up palette entries for colours, reduces a colour to grey, and compares, swaps, copies and
 * fills runs of bytes. The functions share no state, so they may be called in any order. Where two
 * spans are taken their lengths must match, which is checked by assertion alone. The copies differ
 * in how they treat overlap: one leaves it to the caller, one allows it, and one repeats bytes on
 * purpose.
 */
#include "image/strip/color_match.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace crv {

uint16_t FindNearestPaletteIndex(uint32_t colorRef, std::span<const uint32_t> palette) {
  return FindNearestEntry(colorRef, palette, [](uint32_t entry) { return entry; });
}

uint16_t FindExactPaletteIndex(std::span<const uint32_t> palette, uint32_t colorRef) {
  const auto found = std::find(palette.begin(), palette.end(), colorRef);
  // A miss answers 0, just as a match at entry 0 does, so the result alone does not tell them
  // apart.
  return found == palette.end() ? 0 : static_cast<uint16_t>(found - palette.begin());
}

uint32_t ColorToGrey(uint32_t colorRef) {
  const auto term = [&](uint32_t weight, int shift) {
    return (weight * (colorRef >> shift & 0xFF) + 50) / 100;
  };
  // Red 200, green 100, blue 50 give 60 + 59 + 6 = 125. White gives 77 + 150 + 28 = 255, so the
  // sum still fits the byte that is repeated below.
  const uint32_t grey = term(30, 0) + term(59, 8) + term(11, 16);
  return grey | grey << 8 | grey << 16;
}

int CompareBytes(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  assert(a.size() == b.size());
  const auto [left, right] = std::mismatch(a.begin(), a.end(), b.begin());
  if (left == a.end()) return 0;
  return *left < *right ? -1 : 1;
}

void SwapBytes(std::span<uint8_t> a, std::span<uint8_t> b) {
  assert(a.size() == b.size());
  std::swap_ranges(a.begin(), a.end(), b.begin());
}

uint8_t* CopySegmentBytes(const uint8_t* source, uint8_t* destination, size_t count) {
  if (count != 0) std::memcpy(destination, source, count);
  return destination;
}

void HugeCopy(uint8_t* destination, const uint8_t* source, size_t count) {
  if (count != 0) std::memmove(destination, source, count);
}

void HugeCopyForward(uint8_t* destination, const uint8_t* source, size_t count) {
  for (size_t i = 0; i < count; ++i) destination[i] = source[i];
}

void FillBytesAcrossSegments(uint8_t* destination, uint8_t value, size_t count) {
  if (count != 0) std::memset(destination, value, count);
}

}  // namespace crv
