// Looking a prepared word up: in the user lists, in the cache of recently verified words, in the
// main dictionary's hash section and in its word pages. The page scan also lists the words that a
// pattern or a word's letters give.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "speller/capitalisation.h"

namespace crv {

struct DictionaryState;
struct SpellRequest;
struct PageRecord;

// The pages from `first` on, and how many further pages the range holds.
struct PageRange {
  size_t first = 0;
  size_t count = 0;
};

// A page-index key: the word's characters from `from`, cut or padded with `pad` to K.
std::string PageKey(std::string_view word, size_t from, size_t keyLength, char pad);
PageRange FindPages(std::string_view key, const DictionaryState& state);
// From the first page of `low` to the last page of `high`.
PageRange FindPagesBetween(std::string_view low, std::string_view high,
                           const DictionaryState& state);

// By the request's function: found entries for a check, matches for SF_MATCH, words for
// SF_LETTERS. 10 found or collected, 11 none, 8 the suggestion list is full.
int16_t ScanPages(std::string_view word, const PageRange& pages, SpellRequest& request);

int16_t LookUpInPages(std::string_view word, SpellRequest& request);
int16_t LookUpVerifiedWord(std::string_view word, uint8_t wordClass, SpellRequest& request);
void CacheVerifiedWord(std::string_view word, uint8_t entryClass, SpellRequest& request);
int16_t LookUpByHash(std::string_view word, SpellRequest& request);
int16_t ProbeHashSection(std::string_view word, SpellRequest& request);

struct UserListMatch {
  Capitalisation capitals;
  BreakMask breaks;
};
// 10 found, -1 excluded, 11 not found.
int16_t FindInUserLists(std::string_view word, SpellRequest& request, uint8_t entryClass,
                        UserListMatch* match = nullptr);
int16_t LookUpUserLists(std::string_view word, SpellRequest& request);

// 10 found, 3 doubtful, 2 found in a corrected form, 11 not found.
int16_t LookUpWord(std::string_view word, SpellRequest& request);

// Whether a page record counts for this request: its dialect and its function.
bool RecordCounts(const PageRecord& record, const SpellRequest& request);
// The entry flags of a record, decoded from its first info byte; a dictionary without compound
// data has none (its records' first info byte is the article byte or a class byte).
uint8_t EntryFlagsOf(const PageRecord& record, const SpellRequest& request);
// Whether a word that a listing or a suggestion step accepted stays out of the suggestion list.
bool DropsListedWord(const PageRecord& record, const SpellRequest& request);

int16_t ListPatternWords(std::string_view pattern, SpellRequest& request);
int16_t ListLetterWords(std::string_view word, SpellRequest& request);

}  // namespace crv
