/*
 * Judges the capitals of a found word against those of its dictionary entries, and keeps track of
 * the word before it. CheckFoundCapitalisation puts the entries to CompareCapitalisation and
 * accepts on the first that agrees; otherwise it leaves one corrected form in the suggestion list.
 * CheckRepeatedWord compares the word with previousLower before it overwrites that field, so each
 * call moves this state on by one word.
 */
#include "speller/check/check_capitals.h"

#include <cstring>

#include "speller/accent_fold.h"
#include "speller/character_classes.h"
#include "speller/dictionary/main_dictionary.h"
#include "speller/spell_request.h"

namespace crv {

int16_t CompareCapitalisation(std::string_view word, const Capitalisation& wordCase,
                              const Capitalisation& entry) {
  if (wordCase.caseClass == kMixedCase) {
    if (entry.caseClass < kMixedCase) return 8;
    if (wordCase.caseMask == entry.caseMask) return 0;
    BreakMask first;
    first.Set(0);
    // The entry "anglo-Saxon" has a capital at 6 and the word "Anglo-Saxon" at 0 and 6. The masks
    // differ only at 0, so the hyphenated word passes.
    const bool onlyFirst =
        (wordCase.caseMask.bits ^ entry.caseMask.bits) == first.bits && wordCase.caseMask.Test(0);
    return word.find('-') != std::string_view::npos && onlyFirst ? 0 : 8;
  }
  if (entry.caseClass <= wordCase.caseClass) return 0;
  if (wordCase.caseClass == kAllCapitals && entry.caseClass == kMixedCase)
    return word.find('-') != std::string_view::npos || wordCase.caseMask == entry.caseMask ? 0 : 8;
  return 8;
}

int16_t CheckFoundCapitalisation(std::string_view word, SpellRequest& request) {
  if (request.wordInfo & kWordListedAsWrong) return kSpellCorrect;
  LookupState& lookup = *request.lookupState;
  const Capitalisation wordCase{lookup.wordClass, lookup.caseMask};
  const size_t count = std::max<size_t>(lookup.entryCount, 1);
  for (size_t i = 0; i < lookup.entryCount; ++i)
    if (CompareCapitalisation(word, wordCase, lookup.entries[i].capitals) == 0)
      return kSpellCorrect;
  // The last entry is the model unless one has the word's own class. As count is at least 1, the
  // index cannot wrap below 0 when there are no entries.
  size_t chosen = count - 1;
  for (size_t i = 0; i < lookup.entryCount; ++i)
    if (lookup.entries[i].capitals.caseClass == wordCase.caseClass) chosen = i;
  Capitalisation as = lookup.entries[chosen].capitals;
  if (as.caseClass == kMixedCase && wordCase.caseClass == kMixedCase)
    as.caseMask = wordCase.caseMask;
  std::string corrected = LowerCaseCopy(word);
  ApplyCapitalisation(corrected, as.caseClass, as.caseMask, kLowerCase);
  if (request.language == kLanguageFrench && (request.variant & 0x80))
    FoldAccents(corrected, kFoldAccentedCapitals);
  // The word may be a view of Suggestion(0), so the list is cleared only after the corrected copy
  // has been made.
  ClearSuggestions(request);
  (void)AddSuggestion(corrected, request);
  request.checkInfo2 |= kCheck2Corrected;
  lookup.source |= kSourceCorrected;
  return kSpellCorrected;
}

bool WordInList(std::string_view word, std::string_view list) {
  while (!list.empty()) {
    const size_t space = list.find(' ');
    if (list.substr(0, space) == word) return true;
    if (space == std::string_view::npos) break;
    list.remove_prefix(space + 1);
  }
  return false;
}

void CheckRepeatedWord(SpellRequest& request) {
  if (request.wordStart == 0 && request.word == request.previousLower) {
    request.checkInfo2 |= kCheck2Repeated;
    const auto repeatable = request.dictionaryState->section(Section::kX);
    const auto* text = reinterpret_cast<const char*>(repeatable.data());
    // The search for the closing zero stops at the section's size, so a list without one is not
    // read past its end.
    if (!repeatable.empty() &&
        WordInList(request.word, std::string_view(text, strnlen(text, repeatable.size())))) {
      request.checkInfo2 &= static_cast<uint8_t>(~kCheck2Repeated);
      request.articleInfo = 0;
    }
  }
  if (request.wordLength == request.wordEnd + 1) {
    request.previousLower = request.prefixText + request.word + request.suffixText;
  } else {
    // Without this, the next word would be compared with one that did not reach the end of its
    // text.
    request.previousLower.clear();
  }
}

}  // namespace crv
