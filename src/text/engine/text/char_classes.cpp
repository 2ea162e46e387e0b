// The class of each item code below 256, and the case pairs of the engine's code page.
#include <array>
#include <string_view>

#include "text/engine/engine_internal.h"

namespace crv {

namespace {

constexpr std::array<uint16_t, 256> kClasses = [] {
  std::array<uint16_t, 256> table{};
  auto set = [&](int from, int to, uint16_t value) {
    for (int c = from; c <= to; ++c) table[c] = value;
  };
  auto setEach = [&](std::string_view codes, uint16_t value) {
    for (char c : codes) table[static_cast<unsigned char>(c)] = value;
  };
  table[18] = table[26] = 0x0001;
  for (int c : {7, 9, 10, 11, 13, 25}) table[c] = 0x0003;
  set(19, 23, 0x0003);
  set(27, 32, 0x0003);
  setEach("!\"',-.:;?", 0x0005);
  set('0', '9', 0x0009);
  table['`'] = 0x0021;
  set(127, 191, 0x0040);
  setEach("#$%&()*+/<=>@[\\]^_{|}~", 0x0041);
  set(224, 255, 0x0090);
  set('a', 'z', 0x0091);
  set(192, 223, 0x0110);
  set('A', 'Z', 0x0111);
  table[24] = 0x2001;
  table[16] = 0x4000;
  return table;
}();

// Accented letters pair 192-214 with 224-246 and 216-223 with 248-255.
bool AccentedUpper(uint16_t c) { return (c >= 192 && c <= 214) || (c >= 216 && c <= 223); }
bool AccentedLower(uint16_t c) { return (c >= 224 && c <= 246) || (c >= 248 && c <= 255); }

}  // namespace

uint16_t CharClass(uint16_t code) { return code < 256 ? kClasses[code] : 0; }

bool HasClass(uint16_t code, uint16_t bits) {
  const uint16_t plain = PlainCode(code);
  if (code & 0x8000) return (kClasses[plain] & bits) != 0;
  if (code >= 256) return (bits & (CLASS_LETTER | CLASS_WORD)) != 0;
  return (kClasses[code] & bits) != 0;
}

uint16_t PlainCode(uint16_t code) { return code & 0x8000 ? code & 0xFF : code & 0x7FFF; }

uint16_t TECharToLower(uint16_t code) {
  if (code >= 256) return code;
  if (kClasses[code] == 0x0111) return code + 32;
  if (AccentedUpper(code)) return code + 32;
  return code;
}

uint16_t TECharToUpper(uint16_t code) {
  if (code >= 256) return code;
  if (kClasses[code] == 0x0091) return code - 32;
  if (AccentedLower(code)) return code - 32;
  return code;
}

uint16_t TECharToggleCase(uint16_t code) {
  if (code >= 256) return code;
  const uint16_t lower = TECharToLower(code);
  return lower != code ? lower : TECharToUpper(code);
}

}  // namespace crv
