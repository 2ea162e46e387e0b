// The verdict on a checked word: accepted, accepted as doubtful, accepted in a corrected form, or
// rejected after the further chances that a word that is not found gets.
#pragma once

#include <cstdint>
#include <string_view>

namespace crv {

struct SpellRequest;

// The SF_CHECK and SF_CHECK_PLAIN branch of the command, after the word was prepared.
int16_t CheckWordDecision(SpellRequest& request);
// 10 accepted, 2 corrected, 3 doubtful.
int16_t CheckAfterLookUp(std::string_view word, SpellRequest& request);
// 2 the joined form, 3 the parts, 11.
int16_t CheckHyphenatedWord(std::string_view word, SpellRequest& request);
// 10 when every part between separators is a word.
int16_t CheckWordParts(std::string_view text, char separator, SpellRequest& request);

}  // namespace crv
