// Adding a dictionary word that a listing or a suggestion step found, capitalised like the word
// that was checked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "speller/capitalisation.h"

namespace crv {

struct SpellRequest;

// 10 added, 11 refused, 8 the list is full.
int16_t AddAnalysedSuggestion(std::string candidate, const Capitalisation& entry,
                              uint8_t entryFlags, SpellRequest& request);

// The form in which a checked word is accepted (result 2): the only suggestion, marked corrected.
void SetCorrection(std::string_view text, SpellRequest& request);

}  // namespace crv
