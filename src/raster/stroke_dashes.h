// The 43 dash patterns of wide lines. Each is a string of bits read from the most significant bit
// of its first byte on, a 1 drawn and a 0 a gap, repeated along the line; its length in units
// comes from the pen width and the cap style (see `CStroker`). Index 0 means a solid line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace crv {

inline constexpr uint16_t kStrokeDashCount = 43;
// The longest pattern, index 43, has 37 bits.
inline constexpr size_t kStrokeDashBytes = 5;

struct StrokeDashPattern {
  uint16_t bits = 0;
  std::array<uint8_t, kStrokeDashBytes> bytes{};

  bool Bit(size_t i) const { return (bytes[i / 8] >> (7 - i % 8)) & 1; }
};

// Index 1..43; anything else gives null (solid).
const StrokeDashPattern* StrokeDashPatterns(uint16_t index);

}  // namespace crv
