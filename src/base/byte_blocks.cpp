/*
 * Works directly on the caller's spans and allocates nothing. The copies all end in CopyBytes, the
 * multi-byte fills run through FillUnits, and the 3- and 4-byte reversals through ReverseUnits.
 * Both templates step in whole units from the start of the span, so its length need not be a
 * multiple of the unit.
 */
#include "base/byte_blocks.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "base/byte_order.h"

namespace crv {
namespace {

template <size_t kUnit, class Store>
void FillUnits(std::span<uint8_t> bytes, Store store) {
  // With 3-byte units in 7 bytes, the stores are at 0 and 3, and byte 6 is left.
  for (size_t at = 0; at + kUnit <= bytes.size(); at += kUnit) store(bytes.data() + at);
}

template <size_t kUnit>
void ReverseUnits(std::span<uint8_t> bytes) {
  const size_t units = bytes.size() / kUnit;
  // Without the units > 0 test, units - 1 would wrap to a huge index for a span shorter than one
  // unit. Ten bytes in units of 3 swap units 0 and 2, and byte 9 stays.
  for (size_t i = 0, j = units - 1; units > 0 && i < j; ++i, --j)
    std::swap_ranges(bytes.data() + i * kUnit, bytes.data() + (i + 1) * kUnit,
                     bytes.data() + j * kUnit);
}

}  // namespace

void CopyBytes(std::span<const uint8_t> source, std::span<uint8_t> destination) {
  assert(destination.size() >= source.size());
  // memmove allows the overlap. An empty span may have a null pointer, which memmove must not be
  // given even for 0 bytes.
  if (!source.empty()) std::memmove(destination.data(), source.data(), source.size());
}

void CopyBytesTo(std::span<uint8_t> destination, std::span<const uint8_t> source) {
  CopyBytes(source, destination);
}

void CopyFarMemory(std::span<uint8_t> destination, std::span<const uint8_t> source) {
  CopyBytes(source, destination);
}

void FillFarMemory(std::span<uint8_t> destination, uint8_t value) {
  std::fill(destination.begin(), destination.end(), value);
}

void ZeroBytes(std::span<uint8_t> bytes) { std::fill(bytes.begin(), bytes.end(), 0); }

void ZeroBytesLong(std::span<uint8_t> bytes) { ZeroBytes(bytes); }

void FillBytes(std::span<uint8_t> bytes, int value) {
  FillFarMemory(bytes, static_cast<uint8_t>(value));
}

void FillNonZeroBytes(std::span<uint8_t> bytes, uint8_t value) {
  std::replace_if(
      bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; }, value);
}

void FillWords(std::span<uint8_t> bytes, uint16_t value) {
  FillUnits<2>(bytes, [value](uint8_t* at) { StoreLittle(at, value); });
}

void FillTriples(std::span<uint8_t> bytes, uint16_t lowWord, uint16_t highByte) {
  // lowWord 0x2211 with highByte 0x33 gives the bytes 11 22 33.
  FillUnits<3>(bytes, [=](uint8_t* at) {
    StoreLittle(at, lowWord);
    at[2] = static_cast<uint8_t>(highByte);
  });
}

void FillDwords(std::span<uint8_t> bytes, uint32_t value) {
  FillUnits<4>(bytes, [value](uint8_t* at) { StoreLittle(at, value); });
}

void InvertBytes(std::span<uint8_t> bytes) {
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(~b);
}

void ReverseBytes(std::span<uint8_t> bytes) { std::reverse(bytes.begin(), bytes.end()); }

void ReverseTriples(std::span<uint8_t> bytes) { ReverseUnits<3>(bytes); }

void ReverseQuads(std::span<uint8_t> bytes) { ReverseUnits<4>(bytes); }

void CountByteValues(std::span<const uint8_t> bytes, std::array<uint32_t, 256>& counts) {
  // The counts are not cleared here, so the counts of several blocks add up; the caller zeroes
  // them before the first.
  for (const uint8_t b : bytes) ++counts[b];
}

void SwapBytes16(uint16_t& value) { value = __builtin_bswap16(value); }

void SwapBytes32(uint32_t& value) { value = __builtin_bswap32(value); }

void ExpandNibbles(std::span<const uint8_t> source, std::span<uint8_t> destination) {
  assert(destination.size() >= 2 * source.size());
  // 0xAB becomes 0xA0, 0xB0. The output grows twice as fast as the input is read, so expanding in
  // place from the same start would overwrite source bytes before their turn.
  for (size_t i = 0; i < source.size(); ++i) {
    destination[2 * i] = source[i] & 0xF0;
    destination[2 * i + 1] = static_cast<uint8_t>(source[i] << 4);
  }
}

}  // namespace crv
