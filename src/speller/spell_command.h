// The speller's one entry point: the request's function code says what to do with the word.
#pragma once

#include <cstdint>
#include <string_view>

#include "speller/spell_request.h"

namespace crv {

// Runs the request's function on the word (a null word is refused); the result is also stored in
// the request. Commands that take no word get an empty one.
int16_t SpellCommand(const char* word, SpellRequest& request);
inline int16_t SpellCommand(std::string_view word, SpellRequest& request) {
  const std::string copy(word);
  return SpellCommand(copy.c_str(), request);
}

}  // namespace crv
