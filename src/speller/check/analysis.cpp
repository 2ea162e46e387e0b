/*
 * Looks for dictionary words that match a word once accents are put on or taken off.
 * SuggestFromAnalysis folds the accents, turns single-letter key pairs into the extra letters
 * allowed at the first four positions, collects the dictionary prefixes that fit and hands them to
 * the rule scan, which fills the request's suggestion list. RestoreCapitalAccents tries the user
 * lists first, then runs that search and keeps the first candidate that agrees with the given
 * letters. The scan works on borrowed request and dictionary fields, such as the word and the
 * matches, which get their values back afterwards.
 */
#include "speller/check/analysis.h"

#include <set>
#include <string>
#include <vector>

#include "base/scope_guard.h"
#include "speller/accent_fold.h"
#include "speller/character_classes.h"
#include "speller/dictionary/look_up.h"
#include "speller/dictionary/main_dictionary.h"
#include "speller/dictionary/prefix_table.h"
#include "speller/spell_request.h"
#include "speller/suggest/rules.h"
#include "speller/suggest/similarity.h"

namespace crv {
namespace {

constexpr size_t kMostCandidates = 500;
constexpr uint8_t kAnalysisRule = 4;
// The tests use "greater than", so 0xDF itself counts as unaccented and 0xE0 is the first code
// that counts as accented.
constexpr uint8_t kFirstAccented = 0xDF;

std::string FoldedWord(std::string_view word) {
  std::string folded(word);
  for (char& c : folded) {
    const uint8_t u = static_cast<uint8_t>(c);
    // Letters are replaced one for one, so positions in the folded word equal those in the given
    // word.
    if (u >= 0xE0 && FoldedLetter(u)) c = static_cast<char>(FoldedLetter(u));
  }
  return folded;
}

// Key-pair matches that put an accent on one letter or take it off.
std::vector<KeyPairMatch> AccentMatches(std::string_view folded, const DictionaryState& state) {
  std::vector<KeyPairMatch> kept;
  for (const KeyPairMatch& match : FindKeyPairMatches(folded, state)) {
    const KeyPair& pair = state.keyPairs[match.entry];
    if (pair.first.size() != 1 || pair.second.size() != 1) continue;
    const bool a = static_cast<uint8_t>(pair.first[0]) > kFirstAccented;
    const bool b = static_cast<uint8_t>(pair.second[0]) > kFirstAccented;
    // A pair of "e" and "é" stays; two plain letters, or "è" with "é", drop out.
    if (a != b) kept.push_back(match);
  }
  return kept;
}

}  // namespace

int16_t SuggestFromAnalysis(std::string_view word, SpellRequest& request) {
  DictionaryState& state = *request.dictionaryState;
  const std::string folded = FoldedWord(word);
  const auto matches = AccentMatches(folded, state);
  if (matches.empty() || folded.size() < 2) return 0;
  const int n = static_cast<int>(folded.size());
  std::set<uint8_t> first = {static_cast<uint8_t>(folded[0])},
                    second = {static_cast<uint8_t>(folded[1])};
  std::array<std::vector<uint8_t>, 4> atPosition;
  for (const KeyPairMatch& match : matches) {
    // The distance counts from the end of the word: with 5 letters, distance 5 is position 0.
    const int p = n - match.distance;
    const uint8_t letter = static_cast<uint8_t>(state.keyPairs[match.entry].second[0]);
    if (p == 0) first.insert(letter);
    if (p == 1) second.insert(letter);
    if (p >= 0 && p < 4) atPosition[static_cast<size_t>(p)].push_back(letter);
  }
  const auto w = [&](size_t i) {
    return i < folded.size() ? static_cast<uint8_t>(folded[i]) : uint8_t{' '};
  };
  std::vector<Prefix> candidates;
  WalkPrefixes(
      state, [&](uint8_t d0, uint8_t d1) { return first.count(d0) && second.count(d1); },
      [&](const Prefix& d) {
        const size_t plen = PrefixLength(d);
        size_t m = 0;
        for (size_t i = 2; i < 4; ++i)
          for (const uint8_t letter : atPosition[i]) m += letter == d[i];
        // For "eleve" with "è" allowed at position 2, the prefix "elèv" has m = 1 and its "v" is
        // the word's own, so it is taken; "elèg" is not, because neither letter is the word's.
        // "elev" passes with m = 0. With m at 2 no further match is needed.
        const bool taken = plen == 2 || (m == 0 && d[2] == w(2) && (plen < 4 || d[3] == w(3))) ||
                           (m == 1 && (plen < 4 || d[2] == w(2) || d[3] == w(3))) || m >= 2;
        if (taken) candidates.push_back(d);
        return candidates.size() < kMostCandidates;
      });
  if (candidates.empty()) return 0;
  const auto rule = FirstRuleOfType(request, kAnalysisRule);
  if (!rule) return 0;
  // Outside the suggestion steps the scan runs as the rules' step would.
  const bool fromCheck = request.function < SF_SUGGEST;
  const int16_t savedFunction = request.function;
  const uint8_t savedFlags = request.lookupState->flags2;
  const ScopedValue saveMatches(state.keyPairMatches, matches);
  // The matches stand in the folded word, so the candidates are measured against it, whichever
  // word (a stem, say) the analysis was asked about.
  const ScopedValue compared(request.word, folded);
  if (fromCheck) {
    request.function = kStepRules;
    // This flag keeps AddAnalysedSuggestion from folding the accents of French capitals, which the
    // callers still need to compare.
    request.lookupState->flags2 |= kLookupFromAnalysis;
  }
  (void)ScanCandidates(candidates, *rule, request);
  if (fromCheck) {
    request.function = savedFunction;
    // For another function below SF_SUGGEST the flag stays set after the return.
    if (savedFunction == SF_CHECK) request.lookupState->flags2 = savedFlags;
  }
  // The count covers whatever the list held before, so a caller that wants these candidates alone
  // clears the list first.
  return request.suggestionCount;
}

int16_t RestoreCapitalAccents(std::string_view word, SpellRequest& request) {
  LookupState& lookup = *request.lookupState;
  if (lookup.wordClass == kLowerCase || word.empty() || !IsVowel(static_cast<uint8_t>(word[0])))
    return kSpellNotFound;
  static constexpr std::pair<char, char> kAccented[] = {
      {'a', '\xE2'}, {'e', '\xE9'}, {'i', '\xEE'}, {'o', '\xF4'}};
  for (const auto& [plain, accented] : kAccented) {
    if (word[0] != plain) continue;
    const std::string variant = accented + std::string(word.substr(1));
    const int16_t listed = FindInUserLists(variant, request, lookup.wordClass);
    if (listed == kSpellCorrect) return kSpellCorrect;
    // A form that a user list excludes ends the search at once, before the dictionary is tried.
    if (listed == -1) return kSpellNotFound;
  }
  ClearSuggestions(request);
  if (SuggestFromAnalysis(word, request) == 0) return kSpellNotFound;
  std::string given(word);
  ApplyCapitalisation(given, kMixedCase, lookup.caseMask, kLowerCase);
  for (size_t i = 0; i < static_cast<size_t>(request.suggestionCount); ++i) {
    std::string candidate(request.Suggestion(i));
    ApplyCapitalisation(candidate, kMixedCase, lookup.caseMask, kLowerCase);
    std::string folded = candidate;
    FoldAccents(folded, kFoldCapitalsAndCircumflexes);
    // Equal lengths are needed because the loop below compares the two strings index by index.
    if (folded.size() != given.size()) continue;
    bool same = true;
    // Under a given capital the letters are compared without case and with the given letter's
    // accent folded; under a small letter the folded candidate must be equal. For "Eleve", a
    // candidate "élève" fails at position 2 if the fold leaves its "è" there.
    for (size_t j = 0; j < given.size() && same; ++j)
      same = IsUpperLetter(static_cast<uint8_t>(given[j]))
                 ? LowerLetter(folded[j]) ==
                       LowerLetter(
                           FoldedLetter(static_cast<uint8_t>(given[j]))
                               ? static_cast<char>(FoldedLetter(static_cast<uint8_t>(given[j])))
                               : given[j])
                 : folded[j] == given[j];
    if (!same) continue;
    ClearSuggestions(request);
    (void)AddSuggestion(candidate, request);
    lookup.flags |= kLookupAccentFolded;
    return kSpellCorrect;
  }
  ClearSuggestions(request);
  return kSpellNotFound;
}

}  // namespace crv
