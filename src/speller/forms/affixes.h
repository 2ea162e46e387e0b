// The word-form rules by language: elided prefixes, split-off endings, pronouns and clitics, each
// checked against its language's rule before the stem that remains is accepted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace crv {

struct SpellRequest;

// Internal answers of the rules: no rule applies and the next step follows; this split fails.
inline constexpr int16_t kNoRule = 888;
inline constexpr int16_t kSplitFails = 889;

struct AffixEntry {
  size_t slot = 0;
  uint16_t classWord = 0;  // bit 15: a subject pronoun form
  bool elidedPrefix = false;
};

// Finds the text in the affix table (section A); a restricted look-up refuses elided prefixes.
int16_t LookUpAffix(std::string_view text, bool restricted, const SpellRequest& request,
                    AffixEntry* entry = nullptr);
// The classes of the entry found last, from its class byte; answers 10.
int16_t DecodeEntryClasses(int16_t& info, SpellRequest& request);
// The user lists, then the word pages.
int16_t LookUpWithLists(std::string_view text, SpellRequest& request);

int16_t CheckElision(std::string_view stem, SpellRequest& request);
int16_t CheckLaForm(const SpellRequest& request);

// Runs the rules on the prepared word; the parts they split off go to prefixText and suffixText.
int16_t CheckWordForms(std::string_view word, SpellRequest& request);
void ClearSplitState(SpellRequest& request, int which);

bool IsVowelOrH(char c);

}  // namespace crv
