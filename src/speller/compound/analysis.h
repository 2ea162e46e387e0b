// The check of words in dictionaries with compound data: a word that is not in the dictionary as
// written is analysed into a head, a linking element and a tail, joined or corrected.
#pragma once

#include <cstdint>
#include <string_view>

#include "speller/break_mask.h"

namespace crv {

struct SpellRequest;

// 10, 2, 3 or 11.
int16_t CheckCompound(SpellRequest& request);
int16_t AnalyseCompound(SpellRequest& request);
int16_t AnalyseHyphenatedCompound(SpellRequest& request);
int16_t AnalyseSpecialForms(SpellRequest& request);
// The breaks of an accepted compound: the head's, the tail's and the seam's.
void CompoundBreaks(std::string_view text, SpellRequest& request);
// Sets the break 1, 2 or 3 positions before `end` for types 1, 2 and 4.
void MarkBreakByType(BreakMask& mask, uint8_t type, size_t end);

}  // namespace crv
