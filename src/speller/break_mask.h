// Positions in a word of at most 64 characters, as 64 bits in two 32-bit words: bit 31 of the
// first word stands for the 1st character (or the break after it), bit 0 of the second word for
// the 64th. Break masks, case masks and punctuation masks all take this form.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crv {

inline constexpr size_t kMaxWordLength = 64;

struct BreakMask {
  uint64_t bits = 0;  // position p is bit 63 - p

  static constexpr BreakMask FromWords(uint32_t first, uint32_t second) {
    return {(uint64_t{first} << 32) | second};
  }
  constexpr uint32_t first() const { return static_cast<uint32_t>(bits >> 32); }
  constexpr uint32_t second() const { return static_cast<uint32_t>(bits); }
  constexpr void SetFirst(uint32_t word) { bits = (uint64_t{word} << 32) | second(); }
  constexpr void SetSecond(uint32_t word) { bits = (bits & ~uint64_t{0xFFFFFFFF}) | word; }

  constexpr bool Test(size_t position) const {
    return position < kMaxWordLength && (bits >> (63 - position)) & 1;
  }
  constexpr void Set(size_t position) {
    if (position < kMaxWordLength) bits |= uint64_t{1} << (63 - position);
  }
  constexpr void Clear(size_t position) {
    if (position < kMaxWordLength) bits &= ~(uint64_t{1} << (63 - position));
  }
  constexpr bool empty() const { return bits == 0; }
  // Every position from `count` on cleared.
  constexpr BreakMask FirstPositions(size_t count) const {
    if (count >= kMaxWordLength) return *this;
    return {count == 0 ? 0 : bits & ~(~uint64_t{0} >> count)};
  }
  friend constexpr bool operator==(BreakMask, BreakMask) = default;
};

}  // namespace crv
