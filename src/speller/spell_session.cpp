/*
 * Opens a spelling session on a caller-held request and runs word checks, text scans and
 * hyphenation on it. The services put a function code in the request, call SpellCommand, and read
 * the outcome from its answer and from fields of the same request. Text flows from
 * CheckTextSpelling, which cuts it into words, to CheckSpelling and, for a word that fails, to
 * CollectSuggestions. That last step works on what the latest check left in the request, so no
 * other check may come between the two. Until OpenSpellSession has set sessionOpen, the services
 * answer 0 or return without doing anything.
 */
#include "speller/spell_session.h"

#include <algorithm>
#include <new>

#include "crvrendr/system.h"
#include "speller/character_classes.h"
#include "speller/dictionary/dictionary_file.h"
#include "speller/dictionary/prepare_word.h"
#include "speller/hyphen/command.h"
#include "speller/spell_command.h"
#include "speller/user/word_list.h"
#include "speller/user/word_list_section.h"

namespace crv {
namespace {

constexpr int16_t kInlineListCapacity = 3;
constexpr int16_t kLargestInlineRequest = 4;
constexpr uint8_t kRightSingleQuote = 0x92;
constexpr char kTextSeparator = 0x12;

// Clears everything but the session's own fields, as a new session starts.
void ClearRequest(SpellRequest& request) {
  // SpellCommand runs whatever function the request holds, so this makes the first call after
  // clearing the opening of the dictionaries.
  request.function = SF_OPEN;
  request.openStatus = request.dictionaryInfo = 0;
  request.wordInfo = request.wordInfo2 = request.checkInfo = request.checkInfo2 = 0;
  request.articleInfo = request.result = request.hyphenate = request.punctuation = 0;
  request.breakMask = request.changedBreakMask = {};
  request.word.clear();
  request.changedWord.clear();
  request.prefixText.clear();
  request.suffixText.clear();
  request.previousLower.clear();
  request.mainPath.clear();
  request.hyphPath.clear();
  ClearSuggestions(request);
  request.userLists.clear();
  request.listIds.clear();
  request.matchedList = nullptr;
}

bool IsSeparator(char c) {
  return HasClass(static_cast<uint8_t>(c), kWhiteSpace) || c == kTextSeparator;
}

}  // namespace

SpellRequest& OpenSpellSession(const SpellSessionSpec& spec, int16_t listCapacity,
                               SpellRequest& request) {
  // Closing comes before clearing, while the request still holds the old session's state and
  // sessionOpen still lets CloseSpellSession do its work.
  if (request.sessionOpen) CloseSpellSession(request);
  ClearRequest(request);
  request.language = spec.language;
  request.variant = spec.variant;
  if (!IsReadable(spec.mainPath)) return request;
  request.mainPath = spec.mainPath;
  if (spec.useHyphenation && IsReadable(spec.hyphPath)) {
    request.hyphenate = 1;
    request.hyphPath = spec.hyphPath;
  }
  if (SpellCommand("", request) == kSpellError) return request;
  // A call for 4 lists or fewer reserves room for 3, a call for 5 reserves 5. This is a starting
  // size and not a limit, as AddUserWordList enlarges it.
  request.listCapacity = listCapacity <= kLargestInlineRequest ? kInlineListCapacity : listCapacity;
  request.nextListId = 1;
  try {
    request.userLists.reserve(static_cast<size_t>(request.listCapacity));
    request.listIds.reserve(static_cast<size_t>(request.listCapacity));
  } catch (const std::bad_alloc&) {
    // The dictionaries are open by now but sessionOpen is still 0, so CloseSpellSession would
    // return at once; the close command has to be sent directly.
    request.function = SF_CLOSE;
    (void)SpellCommand("", request);
    return request;
  }
  // Set last, so that every earlier return leaves a request which the other services refuse.
  request.sessionOpen = 1;
  return request;
}

void CloseSpellSession(SpellRequest& request) {
  if (!request.sessionOpen) return;
  request.function = SF_CLOSE;
  (void)SpellCommand("", request);
  request.userLists.clear();
  request.listIds.clear();
  request.sessionOpen = 0;
}

int16_t AddUserWordList(UserDictRequest& list, SpellRequest& request) {
  if (!request.sessionOpen) return 0;
  try {
    // The room for both vectors grows before either is appended to, which keeps userLists and
    // listIds the same length: the list at one index belongs to the id at the same index.
    if (static_cast<int16_t>(request.userLists.size()) == request.listCapacity) {
      ++request.listCapacity;
      request.userLists.reserve(static_cast<size_t>(request.listCapacity));
      request.listIds.reserve(static_cast<size_t>(request.listCapacity));
    }
    request.userLists.push_back(&list);
    request.listIds.push_back(request.nextListId);
  } catch (const std::bad_alloc&) {
    // Running out of memory ends the whole session, so the lists registered earlier are dropped
    // too and a new open is needed.
    CloseSpellSession(request);
    return 0;
  }
  // The counter starts at 1 and moves on only after a successful add, so 0 is free to mean
  // failure. Removing a list does not turn it back: after ids 1 and 2, removing 2 still gives the
  // next list 3.
  return request.nextListId++;
}

int16_t AddUserWordList(CSpellerSection& section, SpellRequest& request) {
  return AddUserWordList(section.GetRequest(), request);
}

int16_t RemoveUserWordList(int16_t id, SpellRequest& request) {
  if (!request.sessionOpen) return 0;
  const auto found = std::find(request.listIds.begin(), request.listIds.end(), id);
  if (found == request.listIds.end()) return 0;
  // The index is taken before the erase, which invalidates the iterator.
  const auto index = found - request.listIds.begin();
  request.listIds.erase(found);
  request.userLists.erase(request.userLists.begin() + index);
  return 1;
}

int16_t CheckSpelling(std::string_view word, int length, SpellRequest& request) {
  if (!request.sessionOpen) return 0;
  std::string copy(
      length < 0 ? word
                 : word.substr(0, std::min<size_t>(word.size(), static_cast<size_t>(length))));
  // The typographic apostrophe becomes the plain one, so both ways of typing a word are looked up
  // alike.
  std::replace(copy.begin(), copy.end(), static_cast<char>(kRightSingleQuote), '\'');
  // A check does not also hyphenate; HyphenateForText answers 0 until a new session opens.
  request.hyphenate = 0;
  request.function = SF_CHECK;
  // Corrected and doubtful words answer 0 as well; request.result tells the cases apart, and the
  // callers here read it.
  return SpellCommand(copy, request) == kSpellCorrect ? 1 : 0;
}

int16_t CollectSuggestions(std::string_view word, int32_t position, SuggestionCallback callback,
                           int32_t arg1, int32_t arg2, SpellRequest& request) {
  if (!request.sessionOpen) return 0;
  // A word accepted in another form keeps that form first: the steps start on an empty list.
  std::vector<std::string> suggestions;
  // The text is copied out because the suggestion steps reuse the request's own suggestion
  // storage.
  if (request.result == kSpellCorrected && request.suggestionCount > 0)
    suggestions.emplace_back(request.Suggestion(0));
  // The steps run while each call changes the number of suggestions; the caller is offered the
  // list as the last call left it.
  request.function = SF_SUGGEST;
  int16_t before = 0;
  do {
    before = request.suggestionCount;
    (void)SpellCommand("", request);
  } while (request.suggestionCount != before && request.function < kStepsExhausted);
  for (size_t i = 0; i < static_cast<size_t>(request.suggestionCount); ++i)
    if (std::find(suggestions.begin(), suggestions.end(), request.Suggestion(i)) ==
        suggestions.end())
      suggestions.emplace_back(request.Suggestion(i));
  // The position packs the start index in the high 16 bits and the index of the last character in
  // the low 16: 0x00050009 is 5 to 9.
  const auto start = static_cast<int16_t>(position >> 16);
  const auto end = static_cast<int16_t>(position & 0xFFFF);
  return callback(word, suggestions, start, end, arg2, arg1);
}

void CheckTextSpelling(std::string_view text, SuggestionCallback callback, int32_t arg1,
                       int32_t arg2, SpellRequest& request) {
  if (!request.sessionOpen) return;
  size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (IsSeparator(c) || !IsCharAlphaNumeric(static_cast<uint8_t>(c))) {
      ++at;
      continue;
    }
    // A single hyphen stays inside the word, while a double one ends it and is then skipped as
    // punctuation.
    size_t end = at;
    while (end < text.size() && !IsSeparator(text[end]) && text.substr(end, 2) != "--") ++end;
    const std::string_view word = text.substr(at, end - at);
    const WordEdges edges = TrimWordEdges(word);
    // The period is trimmed off before the check, so the request has to carry the fact that it was
    // there.
    request.trailingPeriod = (edges.flags & kEdgeTrailingPeriod) ? 1 : 0;
    std::string_view rest = word.substr(edges.start, edges.end - edges.start);
    size_t restStart = at + edges.start;
    // A hyphenated word that fails is checked part by part: the part before the first hyphen,
    // then the rest as the next word.
    // A word with nothing to check (a lone letter or number) is not misspelt.
    const auto misspelt = [&](std::string_view part) {
      return !CheckSpelling(part, -1, request) && request.result != kSpellNothingToCheck;
    };
    // With "well-knwon" at index 0, the whole fails, "well" passes and is not reported, and the
    // rest becomes "knwon" at 5. That fails with no hyphen left, so it is reported with start 5
    // and end 9.
    while (!rest.empty() && misspelt(rest)) {
      const size_t hyphen = rest.find('-');
      const std::string_view failed = rest.substr(0, hyphen);
      if (!failed.empty() &&
          (hyphen == std::string_view::npos || !CheckSpelling(failed, -1, request))) {
        const int32_t position = static_cast<int32_t>(restStart) << 16 |
                                 static_cast<int32_t>(restStart + failed.size() - 1);
        if (CollectSuggestions(failed, position, callback, arg1, arg2, request) == 0) return;
      }
      if (hyphen == std::string_view::npos) break;
      rest.remove_prefix(hyphen + 1);
      restStart += hyphen + 1;
    }
    at = end;
  }
}

int16_t HyphenateForText(std::string_view word, uint8_t* flags, SpellRequest& request) {
  if (!request.sessionOpen || !request.hyphenate || !flags) return 0;
  const std::string copy(word);
  request.function = SF_HYPHENATE;
  request.hyphenate = 1;
  if (SpellCommand(copy, request) != kSpellCorrect) return 0;
  // The caller's array must hold this many bytes; on a failed call it is left untouched.
  const size_t n = std::min(word.size(), kMaxWordLength);
  for (size_t i = 0; i < n; ++i) flags[i] = request.breakMask.Test(i) ? 1 : 0;
  // The engine wants the spelling-change mark on the break where the two spellings first differ.
  if ((request.wordInfo & kWordSpellingChanges) && request.hyphenationBlock) {
    // Letters are compared without regard to case, so a capital is not taken for a spelling
    // change. For "backen" with the changed word "bakken" the first difference is at 2, the search
    // starts at 1, and a break flagged at 2 becomes 0x41.
    const std::string& changed = request.changedWord;
    size_t differ = 0;
    while (differ < n && differ < changed.size() &&
           LowerLetter(changed[differ]) == LowerLetter(word[differ]))
      ++differ;
    // Starting one character early also finds a break directly before the differing letter; the
    // test for 0 keeps the unsigned index from wrapping.
    for (size_t i = differ == 0 ? 0 : differ - 1; i < n; ++i) {
      if (flags[i]) {
        flags[i] |= 0x40;
        break;
      }
    }
  }
  return 1;
}

int16_t GetHyphenationPoints(std::string_view word, uint8_t* flags, const SpellSession* session) {
  if (!session || !session->request) return 0;
  return HyphenateForText(word, flags, *session->request);
}

}  // namespace crv
