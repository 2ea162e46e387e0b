/*
 * Proposes replacements for a misspelt word, either by splitting it in two or by making
 * single-letter edits. SuggestSplit has both halves checked as words, while SuggestEdits generates
 * variants and keeps those that SuggestFromUserLists finds in a registered user list. Results
 * gather in the request's suggestion list, and request.function records which edit step is
 * running. The request must already hold the prepared word and its look-up state, since the
 * capitals of the suggestions are rebuilt from them.
 */
#include "speller/suggest/edit_steps.h"

#include <string>
#include <vector>

#include "speller/character_classes.h"
#include "speller/check/decision.h"
#include "speller/forms/affixes.h"
#include "speller/spell_request.h"
#include "speller/user/word_list.h"

namespace crv {
namespace {

constexpr size_t kShortestSplit = 6;
// One space is inserted, so 63 characters become 64, the most that the 64-bit case mask can
// describe.
constexpr size_t kLongestSplit = 63;
constexpr uint8_t kFirstVowelAccents[][2] = {{'a', 0xE2}, {'e', 0xE9}, {'i', 0xEE}, {'o', 0xF4}};

// The letters that the insertion and substitution steps try.
std::string EditAlphabet() {
  std::string letters;
  for (char c = 'a'; c <= 'z'; ++c) letters.push_back(c);
  // The counter is an int because a byte could never pass 0xFF and the loop would not end.
  for (int c = 0xDF; c <= 0xFF; ++c) letters.push_back(static_cast<char>(c));
  letters += "'-.";
  return letters;
}

bool TryTranspositions(const std::string& word, SpellRequest& request) {
  bool added = false;
  for (size_t i = 0; i + 1 < word.size(); ++i) {
    // Swapping two equal letters would only give the word back.
    if (word[i] == word[i + 1]) continue;
    std::string variant = word;
    std::swap(variant[i], variant[i + 1]);
    // The |= does not short-circuit, so the remaining variants are still tried after a hit.
    added |= SuggestFromUserLists(variant, request) == kSpellCorrect;
  }
  return added;
}

bool TryDeletions(const std::string& word, SpellRequest& request) {
  bool added = false;
  for (size_t i = 0; i < word.size(); ++i)
    added |= SuggestFromUserLists(word.substr(0, i) + word.substr(i + 1), request) == kSpellCorrect;
  return added;
}

bool TryInsertionsOrSubstitutions(const std::string& word, bool insert, SpellRequest& request) {
  static const std::string alphabet = EditAlphabet();
  bool added = false;
  // Positions run from the end of the word to its start, and insertion has one more, after the
  // last letter. With the 62 characters of the alphabet, "cat" gives 4 * 62 = 248 insertions and 3
  // * 61 = 183 substitutions.
  for (size_t i = word.size() + (insert ? 1 : 0); i-- > 0;) {
    for (const char c : alphabet) {
      std::string variant = word;
      if (insert) {
        if (variant.size() >= kMaxWordLength) break;
        variant.insert(variant.begin() + static_cast<ptrdiff_t>(i), c);
      } else {
        if (variant[i] == c) continue;
        variant[i] = c;
      }
      added |= SuggestFromUserLists(variant, request) == kSpellCorrect;
    }
  }
  return added;
}

bool RunEditStep(int16_t step, const std::string& word, SpellRequest& request) {
  switch (step) {
    case kStepTranspositions: return TryTranspositions(word, request);
    case kStepDeletions: return TryDeletions(word, request);
    case kStepInsertions: return TryInsertionsOrSubstitutions(word, true, request);
    case kStepSubstitutions: return TryInsertionsOrSubstitutions(word, false, request);
    // kStepEditsStart lands here and adds nothing, so SuggestEdits moves straight on to the
    // transpositions.
    default: return false;
  }
}

}  // namespace

int16_t SuggestFromUserLists(std::string_view variant, SpellRequest& request) {
  bool any = false;
  for (UserDictRequest* list : request.userLists) {
    if (!list || !list->table || list->table->wordCount == 0) continue;
    list->command = UD_LOOKUP;
    list->breakMask = {};
    // An answer of 0 means the list has the variant; its stored forms are then in the list's
    // variant fields.
    if (UserDictionaryCommand(variant, static_cast<int>(variant.size()), request.language, *list) !=
        0)
      continue;
    for (size_t v = 0; v < static_cast<size_t>(list->variantCount); ++v) {
      if (list->variantExclude[v]) continue;
      if (CheckElision(variant, request) != kSpellCorrect) return kSpellNotFound;
      // The variant is lowered first, then given the capitals stored with the list's entry,
      // combined with the class of the word being corrected.
      std::string spelling = LowerCaseCopy(variant);
      ApplyCapitalisation(spelling, list->variantCase[v], list->variantCaseMask[v],
                          request.lookupState->wordClass);
      any |= AddSuggestion(spelling, request) == kSpellCorrect;
    }
  }
  return any ? kSpellCorrect : kSpellNotFound;
}

int16_t SuggestSplit(SpellRequest& request) {
  // A copy, because checking the parts below works on the same request.
  const std::string word = request.word;
  if (word.size() < kShortestSplit || word.size() > kLongestSplit) return kSpellNotFound;
  LookupState& lookup = *request.lookupState;
  const Capitalisation given{lookup.wordClass, lookup.caseMask};
  // Both halves keep at least three letters: a word of 6 is tried only at 3, a word of 8 at 3, 4
  // and 5.
  for (size_t k = 3; k + 2 < word.size(); ++k) {
    const int16_t count = request.suggestionCount;
    const std::string text = request.suggestionText;
    const auto offsets = request.suggestionOffset;
    std::string split = word.substr(0, k) + ' ' + word.substr(k);
    const bool found = CheckWordParts(split, ' ', request) == kSpellCorrect;
    // Checking the halves can overwrite the word's capitals and the suggestion list, so both are
    // put back after every attempt, successful or not.
    lookup.wordClass = given.caseClass;
    lookup.caseMask = given.caseMask;
    request.suggestionCount = count;
    request.suggestionText = text;
    request.suggestionBytes = static_cast<int16_t>(text.size());
    request.suggestionOffset = offsets;
    if (!found) continue;
    BreakMask mask = given.caseMask;
    // The top bit stands for the first character. The first k bits stay and the others move down
    // one place, leaving a clear bit for the space: in "theCat" split at 3, the capital's bit
    // moves from index 3 to 4, giving "the Cat".
    mask.bits = (mask.bits & ~(~uint64_t{0} >> k)) | ((mask.bits & (~uint64_t{0} >> k)) >> 1);
    ApplyCapitalisation(split, given.caseClass, mask, kLowerCase);
    (void)AddSuggestion(split, request);
    return kSpellCorrect;
  }
  return kSpellNotFound;
}

int16_t SuggestEdits(SpellRequest& request) {
  if (request.userLists.empty() || request.word.size() < 2) {
    request.function = kStepsExhausted;
    return kSpellNotFound;
  }
  std::vector<std::string> words = {request.word};
  const LookupState& lookup = *request.lookupState;
  // Capitals are often typed without their accent in French, so "Ecole", prepared as "ecole", is
  // also tried with 0xE9 as its first letter.
  if (request.language == kLanguageFrench && lookup.wordClass != kLowerCase) {
    for (const auto& [plain, accented] : kFirstVowelAccents)
      if (static_cast<uint8_t>(request.word[0]) == plain)
        words.push_back(static_cast<char>(accented) + request.word.substr(1));
  }
  // Resumes at the step the request names and stops at the first one that adds something, leaving
  // function on that step.
  for (; request.function < kStepEditsEnd; ++request.function) {
    bool added = false;
    for (const std::string& word : words) added |= RunEditStep(request.function, word, request);
    if (added) return kSpellCorrect;
  }
  request.function = kStepsExhausted;
  return kSpellNotFound;
}

}  // namespace crv
