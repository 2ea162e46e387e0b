// Whether a dictionary word, or a 4-character beginning of one, is close enough to a misspelt word
// to propose: edits within budgets, swaps for free, and the substitutions of the key-pair table.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "speller/dictionary/main_dictionary.h"

namespace crv {

// The matches of the word, by ascending position; at most 500 (1000 bytes).
std::vector<KeyPairMatch> FindKeyPairMatches(std::string_view word, const DictionaryState& state);

struct EditBudget {
  int e = 0;  // edits
  int v = 0;  // vowel substitutions
  int s = 0;  // other substitutions
  int k = 0;  // key-pair substitutions
};

// 10 close enough, 11 not. `noSwaps` serves rule type 4.
int16_t MatchSimilarWord(const DictionaryState& state, const std::vector<KeyPairMatch>& matches,
                         std::string_view candidate, std::string_view word, EditBudget budget,
                         int slack, bool noSwaps = false);
int16_t MatchShortWord(const DictionaryState& state, const std::vector<KeyPairMatch>& matches,
                       std::string_view candidate, std::string_view word);
int16_t MatchSimilarPrefix(const DictionaryState& state, const std::vector<KeyPairMatch>& matches,
                           std::string_view prefix, std::string_view word, EditBudget budget);

}  // namespace crv
