// The session layer over the command: a request opened with its dictionaries and its user word
// lists, and the word, text and hyphenation services its callers use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/function_ref.h"
#include "speller/spell_request.h"

namespace crv {

struct UserDictRequest;
class CSpellerSection;

struct SpellSessionSpec {
  uint8_t language = 0;
  int16_t variant = 0;
  std::string mainPath;
  std::string hyphPath;
  int16_t useHyphenation = 0;
};

SpellRequest& OpenSpellSession(const SpellSessionSpec& spec, int16_t listCapacity,
                               SpellRequest& request);
void CloseSpellSession(SpellRequest& request);
// The list stays the caller's; remove it before it goes. Answers its id, 0 when not open.
int16_t AddUserWordList(UserDictRequest& list, SpellRequest& request);
// The list of a drawing's user word section, which likewise stays the caller's.
int16_t AddUserWordList(CSpellerSection& section, SpellRequest& request);
int16_t RemoveUserWordList(int16_t id, SpellRequest& request);

// 1 when the first `length` characters (-1: all) of the word are spelt right.
int16_t CheckSpelling(std::string_view word, int length, SpellRequest& request);

// Called with the word, its suggestions, the word's start and end index in its text and the
// caller's two values; answers 0 to stop.
using SuggestionCallback =
    FunctionRef<int16_t(std::string_view word, const std::vector<std::string>& suggestions,
                        int16_t start, int16_t end, int32_t arg2, int32_t arg1)>;
int16_t CollectSuggestions(std::string_view word, int32_t position, SuggestionCallback callback,
                           int32_t arg1, int32_t arg2, SpellRequest& request);
void CheckTextSpelling(std::string_view text, SuggestionCallback callback, int32_t arg1,
                       int32_t arg2, SpellRequest& request);

// flags[i] is 1 where the word may break after its character i + 1, with 0x40 added where its
// spelling changes there. Answers 1, or 0 when it could not hyphenate.
int16_t HyphenateForText(std::string_view word, uint8_t* flags, SpellRequest& request);

// The text engine's way in: `session` is a record whose first field is the request.
struct SpellSession {
  SpellRequest* request = nullptr;
};
int16_t GetHyphenationPoints(std::string_view word, uint8_t* flags, const SpellSession* session);

}  // namespace crv
