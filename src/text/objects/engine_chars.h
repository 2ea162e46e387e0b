// The text engine's character classes, as small capitals and the item codes of the text module
// read them. The engine defines them; its internal header cannot share a translation unit with
// the stream readers of the drawing model, so the few that are needed are declared here.
#pragma once

#include <cstdint>

namespace crv {

inline constexpr uint16_t kCharPunctuation = 0x0004;
inline constexpr uint16_t kCharLetter = 0x0010;
inline constexpr uint16_t kCharUpper = 0x0100;

uint16_t CharClass(uint16_t code);
uint16_t TECharToUpper(uint16_t code);
uint16_t MapCharToItem(uint16_t character);

}  // namespace crv
