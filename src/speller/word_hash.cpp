/*
 * Runs NextHash over the bytes after the first, which seeds both values unreduced, being below the
 * modulus.
 */
#include "speller/word_hash.h"

namespace crv {

WordHash HashWord(std::string_view word) {
  if (word.empty()) return {};
  uint16_t h = static_cast<uint8_t>(word[0]);
  uint16_t x = h;
  for (const char c : word.substr(1)) {
    h = NextHash(h, static_cast<uint8_t>(c));
    x ^= h;
  }
  return {.hash = h, .check = static_cast<uint16_t>(x & 0x7FFF)};
}

}  // namespace crv
