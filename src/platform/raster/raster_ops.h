// The raster operations: a ROP3 truth table gives each bit of the result from the bits of the
// pattern P, the source S and the destination D; a ROP2 mix is the table that ignores S.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace crv::platform {

// Bit (P << 2 | S << 1 | D) of `table` is the result bit.
constexpr uint32_t EvaluateRop3(uint8_t table, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t result = 0;
  for (int minterm = 0; minterm < 8; ++minterm) {
    if (!(table >> minterm & 1)) continue;
    result |= (minterm & 4 ? p : ~p) & (minterm & 2 ? s : ~s) & (minterm & 1 ? d : ~d);
  }
  return result & 0xFFFFFF;
}

// The truth table of a ROP3 code.
constexpr uint8_t Rop3Table(uint32_t rop) { return static_cast<uint8_t>(rop >> 16); }

// The ROP3 table of an R2_ mix (1 to 16): bit (P << 1 | D) of `rop2 - 1` is the result.
constexpr uint8_t Rop2TableOf(unsigned mix) {
  uint8_t table = 0;
  for (int minterm = 0; minterm < 8; ++minterm) {
    const int p = minterm >> 2 & 1;
    const int d = minterm & 1;
    if (mix >> (p << 1 | d) & 1) table = static_cast<uint8_t>(table | 1 << minterm);
  }
  return table;
}

// The sixteen, worked out by the compiler: painting looks one up for every call.
inline constexpr auto kRop2Tables = [] {
  std::array<uint8_t, 16> tables{};
  for (unsigned mix = 0; mix < 16; ++mix) tables[mix] = Rop2TableOf(mix);
  return tables;
}();

constexpr uint8_t Rop2Table(int rop2) { return kRop2Tables[static_cast<unsigned>(rop2 - 1) & 15]; }

constexpr bool UsesSource(uint8_t table) { return ((table & 0xCC) >> 2) != (table & 0x33); }
constexpr bool UsesPattern(uint8_t table) { return (table >> 4) != (table & 0x0F); }
constexpr bool UsesDestination(uint8_t table) { return ((table & 0xAA) >> 1) != (table & 0x55); }

// Sets `count` pixels from `dest` to `value`, eight and four at a time: the compiler does not
// vectorise a loop of unknown length at -O2.
inline void FillRow(uint32_t* dest, int32_t count, uint32_t value) {
  using Quad [[gnu::vector_size(16)]] = uint32_t;
  if (count < 4) {
    for (int32_t i = 0; i < count; ++i) dest[i] = value;
    return;
  }
  const Quad quad = {value, value, value, value};
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::memcpy(dest + i, &quad, sizeof quad);
    std::memcpy(dest + i + 4, &quad, sizeof quad);
  }
  if (i + 4 <= count) {
    std::memcpy(dest + i, &quad, sizeof quad);
    i += 4;
  }
  // The last pixels, overlapping those already set.
  if (i < count) std::memcpy(dest + count - 4, &quad, sizeof quad);
}

// Applies `table` along a row: d[i] = f(p(i), s[i], d[i]), with `pattern(i)` the pattern pixel
// and `source` null when the table does not use it. The common tables take a direct path.
template <class Pattern>
void MixRow(uint8_t table, uint32_t* dest, const uint32_t* source, Pattern pattern, int32_t count) {
  switch (table) {
    case 0x00:
      for (int32_t i = 0; i < count; ++i) dest[i] = 0;
      return;
    case 0xFF:
      for (int32_t i = 0; i < count; ++i) dest[i] = 0xFFFFFF;
      return;
    case 0xAA: return;
    case 0x55:
      for (int32_t i = 0; i < count; ++i) dest[i] = ~dest[i] & 0xFFFFFF;
      return;
    case 0xF0:
      for (int32_t i = 0; i < count; ++i) dest[i] = pattern(i);
      return;
    case 0x5A:
      for (int32_t i = 0; i < count; ++i) dest[i] ^= pattern(i);
      return;
    case 0xCC:
      if (source) std::copy_n(source, count, dest);
      return;
    case 0x66:
      for (int32_t i = 0; i < count; ++i) dest[i] ^= source[i];
      return;
    case 0x88:
      for (int32_t i = 0; i < count; ++i) dest[i] &= source[i];
      return;
    case 0xEE:
      for (int32_t i = 0; i < count; ++i) dest[i] |= source[i];
      return;
    default:
      for (int32_t i = 0; i < count; ++i)
        dest[i] = EvaluateRop3(table, pattern(i), source ? source[i] : 0, dest[i]);
  }
}

}  // namespace crv::platform
