// The parts of a compound word: the heads it may start with, its tail, the linking element
// between them, and the compound text that joins or corrects them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "speller/break_mask.h"

namespace crv {

struct SpellRequest;
struct CompoundSplit;

// Fills the analysis state's split records; answers how many there are.
size_t FindCompoundHeads(SpellRequest& request);
// 10 when the word's characters from..to are a dictionary word that may end a compound.
int16_t LookUpCompoundTail(SpellRequest& request, size_t from, size_t to);
int16_t LookUpLinkedRest(SpellRequest& request, const CompoundSplit& split, bool corrective,
                         size_t& linkingLength, size_t& linkingIndex);
// The word's first n characters, the joint, and the rest from n (keep) or from n + skip.
int16_t BuildCompoundText(size_t n, std::string_view joint, size_t skip, bool keep,
                          SpellRequest& request);
int16_t JoinCompoundParts(SpellRequest& request, const CompoundSplit& split, bool corrective);
int16_t JoinVowelSeam(SpellRequest& request, const CompoundSplit& split, bool vowelRule);
// 0 no rule, 1 the vowels need a hyphen between them, 2 the second takes a diaeresis.
int VowelPairRule(char first, char second);
int16_t RecombineCompound(SpellRequest& request);
int16_t CheckSeamMark(size_t length, BreakMask part, BreakMask given, size_t offset,
                      SpellRequest& request);
// The linking element j (0..2) of a linking code, empty when there is none.
std::string LinkingElement(const SpellRequest& request, uint8_t code, size_t j);

}  // namespace crv
