// Candidates that differ from a word by its accents: an accent put on or taken off where the
// key-pair table allows it. The word-form rules and the capital-accent rule of French use them.
#pragma once

#include <cstdint>
#include <string_view>

namespace crv {

struct SpellRequest;

// Adds the candidates to the suggestion list; answers how many there are.
int16_t SuggestFromAnalysis(std::string_view word, SpellRequest& request);
// French with capitals that lost their accents: 10 when the word is an accented dictionary word.
int16_t RestoreCapitalAccents(std::string_view word, SpellRequest& request);

}  // namespace crv
