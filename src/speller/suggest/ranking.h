// Ordering the suggestions that one rule added by how close each is to the word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace crv {

struct SpellRequest;

// Lower is closer: letter counts, length, the last character and the longest common run.
int SuggestionDistance(std::string_view text, std::string_view candidate);
// Sorts suggestions first..last (inclusive) by ascending distance; equal ones keep their order.
int16_t RankSuggestions(std::string_view word, size_t first, size_t last, SpellRequest& request);

}  // namespace crv
