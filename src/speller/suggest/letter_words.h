// Listing the dictionary words that can be built from a word's letters.
#pragma once

#include <cstdint>
#include <string_view>

namespace crv {

struct SpellRequest;

// Whether the dictionary state's letter counts can supply every letter of the candidate.
bool HasLetterSupply(std::string_view candidate, const SpellRequest& request);

// Walks the prefix table for the beginnings that the word's letters can build and scans their
// pages; answers 10, or 8 when the suggestion list filled.
int16_t CollectLetterKeys(std::string_view word, SpellRequest& request);

}  // namespace crv
