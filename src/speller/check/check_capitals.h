// Whether a word may be capitalised as it is, given the capitalisation its dictionary entries have.
#pragma once

#include <cstdint>
#include <string_view>

#include "speller/capitalisation.h"

namespace crv {

struct SpellRequest;

// 0 the word's capitalisation is allowed by the entry's, 8 not.
int16_t CompareCapitalisation(std::string_view word, const Capitalisation& word_case,
                              const Capitalisation& entry);

// 10 accepted, 2 corrected: the word capitalised as its entry stands in the suggestion list.
int16_t CheckFoundCapitalisation(std::string_view word, SpellRequest& request);

// The word repeats the previous word (checkInfo2 0x80), unless the dictionary lets it; the word
// becomes the previous word when it reached the end of the given text.
void CheckRepeatedWord(SpellRequest& request);
bool WordInList(std::string_view word, std::string_view list);

}  // namespace crv
