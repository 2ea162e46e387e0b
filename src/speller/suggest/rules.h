// The table-driven suggestion step: rules from the main dictionary say which beginnings of words
// to propose and how close a dictionary word under them must be to the misspelt word.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "speller/dictionary/prefix_table.h"

namespace crv {

struct SpellRequest;

// 10 suggestions were added and rules remain, 11 the rules are exhausted or the list is full.
int16_t SuggestByRules(SpellRequest& request);

// One rule, as the rule table holds it field by field.
struct SuggestionRule {
  uint8_t mode = 0;
  uint8_t type = 0;
  uint8_t wordTest[4] = {};
  uint8_t slack = 0;
  uint8_t prefixTest[4] = {};
  uint8_t shortWords = 0;
};

// The generators: each walks the prefix table and answers the beginnings it accepts, at most 500.
std::vector<Prefix> GenerateCandidates(const SuggestionRule& rule, const SpellRequest& request);
// Rule type 5: the word's alternate from the alternates table; 10 when one was added.
int16_t SuggestFromAlternates(SpellRequest& request);

// The first rule of the type in the table, if there is one.
std::optional<SuggestionRule> FirstRuleOfType(const SpellRequest& request, uint8_t type);
// Scans the pages of the candidate beginnings for words that pass the rule; 8 when the list is
// full, 11 when a page could not be read.
int16_t ScanCandidates(const std::vector<Prefix>& candidates, const SuggestionRule& rule,
                       SpellRequest& request);

}  // namespace crv
