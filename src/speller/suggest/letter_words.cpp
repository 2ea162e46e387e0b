/*
 * Lists dictionary words buildable from the letter counts in the dictionary state, which must be
 * filled beforehand. CollectLetterKeys walks the prefix table, keeps the beginnings the counts
 * allow and passes them in batches to ScanLetterKeys, which turns them into page ranges and scans
 * those. The page cursor is carried from batch to batch, so a page shared by neighbouring keys is
 * read once; this relies on the walk giving keys in page order.
 */
#include "speller/suggest/letter_words.h"

#include <array>
#include <string>
#include <vector>

#include "speller/dictionary/look_up.h"
#include "speller/dictionary/main_dictionary.h"
#include "speller/dictionary/prefix_table.h"
#include "speller/spell_request.h"

namespace crv {
namespace {

// Reaching this size triggers a scan in the middle of the walk, which empties the vector again.
constexpr size_t kMostLetterKeys = 499;

// Scans the page ranges of the collected keys, each page once.
int16_t ScanLetterKeys(std::string_view word, std::vector<Prefix>& keys, size_t& nextPage,
                       SpellRequest& request) {
  DictionaryState& state = *request.dictionaryState;
  for (const Prefix& key : keys) {
    const std::string text(key.begin(), key.begin() + static_cast<ptrdiff_t>(PrefixLength(key)));
    PageRange range = FindPagesBetween(PageKey(text, 0, state.keyLength, '\0'),
                                       PageKey(text, 0, state.keyLength, '\xFF'), state);
    const size_t last = range.first + range.count;
    // The range end is inclusive. With nextPage 8, first 7 and count 3, last is 10, so the range
    // is cut to pages 8 to 10 (count 2).
    if (last < nextPage) continue;
    range.first = std::max(range.first, nextPage);
    range.count = last - range.first;
    nextPage = last + 1;
    if (ScanPages(word, range, request) == kSpellError) return kSpellError;
  }
  keys.clear();
  return kSpellCorrect;
}

}  // namespace

bool HasLetterSupply(std::string_view candidate, const SpellRequest& request) {
  const auto& counts = request.dictionaryState->letterCounts;
  std::array<uint8_t, 256> used{};
  for (size_t i = candidate.size(); i-- > 0;) {
    const uint8_t c = static_cast<uint8_t>(candidate[i]);
    if (counts[c] == 0 || ++used[c] > counts[c]) return false;
  }
  return true;
}

int16_t CollectLetterKeys(std::string_view word, SpellRequest& request) {
  const DictionaryState& state = *request.dictionaryState;
  const auto& counts = state.letterCounts;
  std::vector<Prefix> keys;
  size_t nextPage = 0;
  int16_t result = kSpellCorrect;
  WalkPrefixes(
      state, [&](uint8_t d0, uint8_t d1) { return counts[d0] > 0 && counts[d1] > 0; },
      [&](const Prefix& key) {
        const size_t length = PrefixLength(key);
        for (size_t i = 2; i < 4; ++i)
          if (key[i] != ' ' && counts[key[i]] == 0) return true;
        // Repeated letters are counted here: with one e supplied, a beginning holding two is
        // passed over.
        if (length == 4 || length == word.size()) {
          std::array<uint8_t, 256> used{};
          for (size_t i = 0; i < length; ++i)
            if (++used[key[i]] > counts[key[i]]) return true;
        }
        if (keys.size() >= kMostLetterKeys &&
            ScanLetterKeys(word, keys, nextPage, request) != kSpellCorrect) {
          result = kSpellError;
          return false;
        }
        keys.push_back(key);
        return true;
      });
  // After an error the pending keys are dropped; otherwise the last, partly filled batch still
  // needs its scan.
  if (result == kSpellError) return result;
  return ScanLetterKeys(word, keys, nextPage, request);
}

}  // namespace crv
