// The hash by which user lists, the verified-word cache and both dictionaries find a word.
#pragma once

#include <cstdint>
#include <string_view>

namespace crv {

// h is the word read as a base-256 number, modulo 32749; the check value is the XOR of every
// partial h, cut to 15 bits; the key byte is the low byte of h.
struct WordHash {
  uint16_t hash = 0;
  uint16_t check = 0;

  uint8_t key() const { return static_cast<uint8_t>(hash); }
};

inline constexpr uint16_t kHashModulus = 32749;

// One step of the hash: (h * 256 + c) mod 32749, computed as the stored tables expect.
constexpr uint16_t NextHash(uint16_t h, uint8_t c) {
  uint32_t next = c + (uint32_t{h} >> 7) * 19 + ((uint32_t{h} & 0x7F) << 8);
  if (next > kHashModulus - 1) next -= kHashModulus;
  return static_cast<uint16_t>(next);
}

// Hashes the word as it stands: callers lower-case it and remove break marks first.
WordHash HashWord(std::string_view word);

}  // namespace crv
