/*
 * Runs one spelling request: SpellCommand validates the function and the word, resets and prepares
 * the state that belongs to the word, and passes control to the function's handler. Each result is
 * stored in the request as well as returned, because a following suggestion call reads it.
 * Matching and suggesting stretch over several calls, so the request carries the prepared word,
 * the look-up flags and the function field, which the suggestion steps advance themselves. A
 * dictionary must be open for every function except opening and closing. Suggestions from the
 * rules have to be collected before the edit steps start, since these clear the list.
 */
#include "speller/spell_command.h"

#include <algorithm>
#include <cstring>

#include "speller/character_classes.h"
#include "speller/check/decision.h"
#include "speller/dictionary/look_up.h"
#include "speller/dictionary/main_dictionary.h"
#include "speller/dictionary/prepare_word.h"
#include "speller/hyphen/command.h"
#include "speller/suggest/edit_steps.h"
#include "speller/suggest/rules.h"
#include "speller/user/word_list.h"
#include "speller/wildcard.h"

namespace crv {

SpellRequest::SpellRequest() = default;
SpellRequest::~SpellRequest() = default;

// The texts lie end to end, each closed by a zero byte: "cat" and "dog" have offsets 0 and 4.
// Going through data() ends the view at that zero byte. The view points into suggestionText, so it
// must not be used after the list changes.
std::string_view SpellRequest::Suggestion(size_t i) const {
  if (i >= static_cast<size_t>(suggestionCount)) return {};
  const size_t offset = static_cast<size_t>(suggestionOffset[i]);
  if (offset >= suggestionText.size()) return {};
  return std::string_view(suggestionText).substr(offset).data();
}

// The four fields go together: AddSuggestion takes suggestionBytes as the offset of the next text.
void ClearSuggestions(SpellRequest& request) {
  request.suggestionText.clear();
  request.suggestionCount = 0;
  request.suggestionBytes = 0;
  request.suggestionOffset = {};
}

// A full list and a duplicate both answer kSpellNotFound, so a caller cannot tell them apart; the
// list is unchanged in either case.
int16_t AddSuggestion(std::string_view word, SpellRequest& request) {
  word = word.substr(0, std::min(word.size(), word.find('\0')));
  // Equality is refused as well because the closing zero byte needs room: with 10 bytes used, a
  // word of 4 letters brings the total to 15.
  if (request.suggestionCount >= static_cast<int16_t>(kMostSuggestions) ||
      word.size() + static_cast<size_t>(request.suggestionBytes) >= kSuggestionTextSize)
    return kSpellNotFound;
  for (size_t i = 0; i < static_cast<size_t>(request.suggestionCount); ++i)
    if (request.Suggestion(i) == word) return kSpellNotFound;
  request.suggestionOffset[static_cast<size_t>(request.suggestionCount++)] =
      request.suggestionBytes;
  request.suggestionText.append(word);
  request.suggestionText.push_back('\0');
  request.suggestionBytes = static_cast<int16_t>(request.suggestionText.size());
  return kSpellCorrect;
}

namespace {

// Step 6: a new word resets what the last one left. Only a pattern asked for again keeps the mark
// that the dictionary has listed it.
void ResetWordState(SpellRequest& request, bool matchAgain) {
  ClearSuggestions(request);
  DictionaryState& state = *request.dictionaryState;
  state.ruleCursor = -1;
  request.stepPending = 1;
  // The flags and masks of the look-up go; the word's capitalisation stays for the suggestions.
  LookupState& lookup = *request.lookupState;
  const LookupState kept = lookup;
  lookup = {};
  if (matchAgain) lookup.flags = kept.flags & kLookupMainListed;
  // SF_SUGGEST can go on from the word checked before it, and Suggest reads wordClass and
  // savedSuffix to return to the form as written.
  if (request.function == SF_SUGGEST) {
    lookup.wordClass = kept.wordClass;
    lookup.caseMask = kept.caseMask;
    lookup.prefixCase = kept.prefixCase;
    lookup.suffixCase = kept.suffixCase;
    lookup.savedSuffix = kept.savedSuffix;
  }
  request.breakMask = {};
  request.changedBreakMask = {};
  request.slashMask = request.hyphenMask = request.dashMask = request.ellipsisMask = {};
  // NothingToCheck compares a one-letter word with this text, so an "A" left here has to count as
  // "a".
  for (char& c : request.previousLower) c = LowerLetter(c);
}

// What a word that there is nothing to check gives: the user lists may still know it.
int16_t NothingToCheck(SpellRequest& request) {
  // The user lists come first, so a word they accept is correct even when checkInfo marks it as
  // excluded.
  const int16_t listed = LookUpUserLists(request.word, request);
  if (listed == kSpellCorrect) return kSpellCorrect;
  if (request.checkInfo & kCheckExcluded) return kSpellNotFound;
  if (request.checkInfo2 & kCheck2Corrected) return kSpellCorrected;
  // A single character seen twice running is only flagged as repeated, and the result stays
  // kSpellNothingToCheck; a different one is remembered for the next call.
  if (request.word.size() == 1) {
    if (request.word == request.previousLower) {
      request.checkInfo2 |= kCheck2Repeated;
    } else {
      request.previousLower = request.word;
    }
  }
  return kSpellNothingToCheck;
}

// SF_MATCH with the pattern the dictionary has just listed, or with no word: the second call.
bool MatchesAgain(std::string_view word, const SpellRequest& request) {
  if (request.function != SF_MATCH || !(request.lookupState->flags & kLookupMainListed))
    return false;
  // request.word holds the normalised pattern that Match stored, so the new word gets the same
  // treatment before the comparison.
  return word.empty() || NormalizeWildcards(LowerCaseCopy(word)) == request.word;
}

int16_t MatchUserLists(std::string_view pattern, SpellRequest& request) {
  ClearSuggestions(request);
  for (UserDictRequest* list : request.userLists) {
    if (!list) continue;
    list->command = UD_MATCH;
    // The first call passes the pattern; those in the loop pass an empty one to continue the same
    // listing until the answer is no longer 0.
    int16_t matched =
        UserDictionaryCommand(pattern, static_cast<int>(pattern.size()), request.language, *list);
    while (matched == 0) {
      for (size_t i = 0; i < static_cast<size_t>(list->matchCount); ++i)
        (void)AddSuggestion(list->Match(i), request);
      if (request.suggestionCount >= static_cast<int16_t>(kMostSuggestions)) break;
      matched = UserDictionaryCommand({}, 0, request.language, *list);
    }
    // An 8 with kNotFound just means that this list has no more matches, and the next list
    // follows. With another detail the whole match fails, though suggestions already added stay in
    // the request.
    if (matched == 8 && list->detail != UserDictDetail::kNotFound) return kSpellError;
  }
  return request.suggestionCount > 0 ? kSpellCorrect : kSpellNotFound;
}

bool HasUserLists(const SpellRequest& request) {
  return std::any_of(request.userLists.begin(), request.userLists.end(),
                     [](const UserDictRequest* list) { return list != nullptr; });
}

// The main dictionary's matches first; the same pattern again gives the user lists' matches.
// Without user lists there is no second call to wait for: every pattern lists the dictionary.
int16_t Match(std::string_view word, SpellRequest& request) {
  LookupState& lookup = *request.lookupState;
  DictionaryState& state = *request.dictionaryState;
  if (!(lookup.flags & kLookupMainListed) || !HasUserLists(request)) {
    // The pattern is a copy because word may be a view of request.word, which is overwritten
    // below.
    const std::string pattern = NormalizeWildcards(LowerCaseCopy(word));
    const auto bounds = PrepareWordPattern(pattern);
    state.patternMin = static_cast<uint16_t>(bounds.minLength);
    state.patternMax = static_cast<uint16_t>(std::min(bounds.maxLength, kLongestPatternMatch));
    request.word = pattern;
    const int16_t listed = ListPatternWords(pattern, request);
    // The mark is set whatever the listing answered, so with user lists present the same pattern
    // moves on to them even after an empty listing.
    lookup.flags |= kLookupMainListed;
    return listed;
  }
  // The mark goes before the user lists are asked, so a third call with the pattern starts at the
  // main dictionary again.
  lookup.flags &= static_cast<uint8_t>(~kLookupMainListed);
  return MatchUserLists(LowerCaseCopy(word), request);
}

int16_t Hyphenate(SpellRequest& request) {
  if (!request.hyphenate || !request.hyphenationBlock) return kSpellNotFound;
  const int16_t hyphenated = HyphenateIntoRequest(request.word, request);
  // Capitalisation is applied after the hyphenation has used the word, and also when the
  // hyphenation failed.
  ApplyCapitalisation(request.word, request.lookupState->wordClass, request.lookupState->caseMask,
                      kLowerCase);
  return hyphenated == 0 ? kSpellCorrect : kSpellError;
}

bool UsesSplitStep(const SpellRequest& request) {
  switch (request.language) {
    case kLanguageEnglish:
    case kLanguageSpanish:
    case kLanguageFrench:
    case kLanguageItalian:
    case kLanguagePortuguese: return request.word.size() > 5;
    default: return false;
  }
}

// The suggestion step machine; the function field is its state.
int16_t Suggest(SpellRequest& request) {
  if (request.function == SF_SUGGEST) {
    LookupState& lookup = *request.lookupState;
    // A word passed with this call has set the result to kSpellNotFound and skips this part.
    // Otherwise the result is that of the earlier call, and the word it left is turned back into a
    // form to suggest for.
    if (request.result != kSpellNotFound) {
      if (lookup.wordClass != kLowerCase) request.word = LowerCaseCopy(request.word);
      if (request.language == kLanguageSpanish || request.language == kLanguageItalian) {
        request.word += request.suffixText;
        request.wordEnd = static_cast<int16_t>(request.wordEnd - (request.suffixText.size() + 2));
      }
      // A clitic that the check rewrote goes back to the form the word was written with.
      if (request.language == kLanguagePortuguese && !lookup.savedSuffix.empty())
        request.suffixText = lookup.savedSuffix;
    }
    if (request.trailingPeriod) request.word += '.';
    request.function = kStepRules;
  }
  if (request.function == kStepRules) {
    // The count tells whether this call added anything, since suggestions from earlier rule calls
    // may still be in the list.
    const int16_t before = request.suggestionCount;
    const int16_t rules = SuggestByRules(request);
    if (rules != kSpellNotFound) return rules;
    if (!UsesSplitStep(request)) {
      // When something was added, the function stays at kStepRules: the caller gets these
      // suggestions first, and a later call that adds none moves on to the edits.
      if (request.suggestionCount == before) {
        request.function = kStepEditsStart;
        return kSpellStepEmpty;
      }
      return kSpellCorrect;
    }
    request.function = kStepSplit;
    request.stepPending = 1;
    return kSpellRulesExhausted;
  }
  if (request.function == kStepSplit) {
    // The split answers kSpellStepEmpty whether or not it added anything, so the caller has to
    // look at suggestionCount. Without a pending step the same call goes straight on to the edits.
    if (request.stepPending) {
      if (UsesSplitStep(request)) (void)SuggestSplit(request);
      request.stepPending = 0;
      request.function = kStepEditsStart;
      return kSpellStepEmpty;
    }
    request.function = kStepEditsStart;
  }
  if (request.function == kStepEditsStart) ClearSuggestions(request);
  if (request.function >= kStepEditsStart && request.function < kStepsExhausted) {
    // The step is advanced before it runs, so SuggestEdits sees kStepEditsStart + 1 first and
    // kStepsExhausted last; the call after that answers kSpellNotFound.
    ++request.function;
    return SuggestEdits(request);
  }
  return kSpellNotFound;
}

bool TakesNoWord(int16_t function) { return function >= SF_SUGGEST; }

int16_t Dispatch(const char* word, SpellRequest& request) {
  switch (request.function) {
    case SF_OPEN: {
      const int16_t opened = OpenMainDictionary(request);
      // A failed opening closes the dictionaries again, and the caller gets the reason for the
      // failure, not the result of closing.
      if (opened != 0) (void)CloseDictionaries(request);
      return opened;
    }
    case SF_CHECK:
    case SF_CHECK_PLAIN: return CheckWordDecision(request);
    case SF_MATCH: return Match(word[0] ? std::string_view(word) : request.word, request);
    case SF_LETTERS: return ListLetterWords(request.word, request);
    case SF_HYPHENATE: return Hyphenate(request);
    default:
      if (request.function >= SF_SUGGEST && request.function <= kStepsExhausted)
        return Suggest(request);
      return kSpellNotFound;
  }
}

int16_t Store(int16_t result, SpellRequest& request) {
  request.result = result;
  return result;
}

}  // namespace

int16_t SpellCommand(const char* word, SpellRequest& request) {
  // Closing comes before the tests of the word and of the open state, so it works with a null word
  // and without an open dictionary.
  if (request.function == SF_CLOSE) return Store(CloseDictionaries(request), request);
  if (!word) return Store(kSpellError, request);
  // Counting stops one past the limit, which is enough to detect a word that is too long without
  // reading further.
  const size_t length = strnlen(word, kMaxWordLength + 1);
  // An empty argument means the word still held in the request, so its length is the one that
  // counts for the one-letter test.
  const size_t effective = length ? length : request.word.size();
  if (length > kMaxWordLength || (effective == 1 && TakesNoWord(request.function)))
    return Store(kSpellError, request);
  if (request.function == SF_OPEN) {
    request.openStatus = 0;
    request.dictionaryInfo = 0;
  }
  request.checkInfo = 0;
  request.checkInfo2 = 0;
  request.articleInfo = 0;
  const bool open = (request.openStatus & kOpenDone) && request.dictionaryState;
  if (request.function != SF_OPEN && !open) {
    request.checkInfo2 = kCheck2NotOpen;
    return Store(kSpellError, request);
  }
  if (request.function == SF_HYPHENATE && request.hyphPath.empty()) {
    request.checkInfo2 |= kCheck2NotOpen;
    return Store(kSpellError, request);
  }
  if (request.function == SF_CHECK && length == 0) return Store(kSpellNotFound, request);
  request.wordLength = static_cast<int16_t>(length ? length : request.word.size());
  const bool perWord = request.function >= SF_CHECK && request.function <= SF_SUGGEST;
  // MatchesAgain is evaluated before the reset starts, while the mark and the previous pattern are
  // still there to compare with.
  if (perWord) ResetWordState(request, MatchesAgain(std::string_view(word, length), request));
  if (perWord && length > 0) {
    request.result = kSpellNotFound;
    // The mark is saved across PrepareWord and put back, so that a repeated pattern still reaches
    // the user lists whatever the preparation does to the flags.
    const uint8_t listed = request.lookupState->flags & kLookupMainListed;
    const int16_t prepared = PrepareWord(std::string_view(word, length), request);
    request.lookupState->flags |= listed;
    if (prepared == kSpellNothingToCheck) return Store(NothingToCheck(request), request);
    if (prepared == kSpellOnlyWildcards && request.function == SF_CHECK)
      return Store(kSpellNotFound, request);
    // For SF_CHECK, a word that is not found ends here only if preparation left it empty; with
    // text remaining, the full check still decides.
    if (prepared == kSpellError ||
        (prepared == kSpellNotFound && request.function == SF_CHECK && request.word.empty()))
      return Store(prepared, request);
    request.changedWord.clear();
    // The word-form rules may have left a correction.
    if (request.lookupState->formsResult == kSpellNotFound) ClearSuggestions(request);
  }
  return Store(Dispatch(word, request), request);
}

}  // namespace crv
