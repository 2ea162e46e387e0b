/*
 * Filters a dictionary candidate, gives it capitals from its entry and the checked word, joins it
 * with the split-off prefix and suffix, and offers it to the request's suggestion list.
 * SetCorrection instead replaces the whole list with one form and marks both the request and the
 * look-up state as corrected.
 */
#include "speller/check/add_suggestion.h"

#include "speller/accent_fold.h"
#include "speller/dictionary/entry_flags.h"
#include "speller/dictionary/look_up.h"
#include "speller/forms/affixes.h"
#include "speller/spell_request.h"

namespace crv {

int16_t AddAnalysedSuggestion(std::string candidate, const Capitalisation& entry,
                              uint8_t entryFlags, SpellRequest& request) {
  if (request.suggestionCount >= static_cast<int16_t>(kMostSuggestions) ||
      request.suggestionBytes >= static_cast<int16_t>(kSuggestionTextSize))
    return kSpellError;
  if ((entryFlags & (kEntryDoubtful | kEntryDoubtfulUse | kEntryWrong)) &&
      request.language != kLanguageDutch)
    return kSpellNotFound;
  const LookupState& lookup = *request.lookupState;
  if (request.function >= SF_SUGGEST) {
    if (FindInUserLists(candidate, request, entry.caseClass) == -1) return kSpellNotFound;
    // For a lower-case word of 5 letters, a capitalised entry of 6 letters is refused here, while
    // one of 5 letters goes on.
    if (request.language != kLanguageEnglish && lookup.wordClass == kLowerCase &&
        entry.caseClass != kLowerCase && candidate.size() != request.word.size())
      return kSpellNotFound;
    const bool split = !request.prefixText.empty() || !request.suffixText.empty();
    if (split && (CheckLaForm(request) != kSpellCorrect ||
                  CheckElision(candidate, request) != kSpellCorrect))
      return kSpellNotFound;
  }
  ApplyCapitalisation(candidate, entry.caseClass, entry.caseMask, lookup.wordClass);
  // The candidates of a check's own analysis are compared with their accents.
  if (request.language == kLanguageFrench && (request.variant & 0x80) &&
      !(lookup.flags2 & kLookupFromAnalysis))
    FoldAccents(candidate, kFoldAccentedCapitals);
  // Copies are capitalised, so prefixText and suffixText stay as they are for the next candidate.
  std::string prefix = request.prefixText, suffix = request.suffixText;
  ApplyCapitalisation(prefix, lookup.prefixCase.caseClass, lookup.prefixCase.caseMask, kLowerCase);
  ApplyCapitalisation(suffix, lookup.suffixCase.caseClass, lookup.suffixCase.caseMask, kLowerCase);
  return AddSuggestion(prefix + candidate + suffix, request);
}

void SetCorrection(std::string_view text, SpellRequest& request) {
  // The old list goes first so that Suggestion(0) is this form; later checks read that slot when
  // kSourceCorrected is set.
  ClearSuggestions(request);
  (void)AddSuggestion(text, request);
  request.checkInfo2 |= kCheck2Corrected;
  request.lookupState->source |= kSourceCorrected;
}

}  // namespace crv
