// The hyphenation dictionary: break positions voted by hashed letter fragments around each
// position, corrected by exception words kept in the file's pages, and word entries that say where
// a word's spelling changes when it is broken.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "speller/break_mask.h"
#include "speller/dictionary/dictionary_file.h"

namespace crv {

struct HyphenationBlock;

inline constexpr size_t kHyphenationBlockSize = 512;
inline constexpr size_t kTableHeaderSize = 32;
inline constexpr size_t kCodeTableSlots = 104;
inline constexpr size_t kBreakCacheEntries = 256;
inline constexpr size_t kKeysPerPage = 256;

struct HyphenationDictionary {
  uint16_t longestFragment = 0;
  uint16_t fragmentMask = 0;
  uint16_t wordMask = 0;
  uint16_t firstBreak = 0;  // the first position of the padded word that may take a break
  uint16_t endMargin = 0;
  std::array<uint16_t, kBreakCacheEntries> cacheKeys{};
  std::array<uint16_t, kBreakCacheEntries> cacheValues{};
  uint16_t fragmentProbeLimit = 0;
  uint16_t wordProbeLimit = 0;
  uint16_t fragmentSlots = 0;  // S_A
  uint16_t wordSlots = 0;      // S_B
  uint16_t value26 = 0;
  uint16_t changePosition = 0;
  DictionaryFile file;
  uint8_t mode = 0;             // 'i': spelling changes at fixed breaks
  uint8_t exceptionMode = 0;    // 1 while the spelling-change rules look up word entries
  std::vector<uint8_t> tables;  // the fragment table, then the word table
  uint16_t keyPageProbeLimit = 0;
  uint16_t longestScreened = 0;
  uint16_t filterSize = 0;  // S_C
  uint16_t value24 = 0;
  uint16_t exceptionKeySlots = 0;
  std::vector<uint8_t> filter;
  // Exception pages once read: a word costs a read of each page only once.
  std::vector<std::vector<uint8_t>> pages;
  size_t pageReads = 0;

  size_t keyPages() const { return exceptionKeySlots / kKeysPerPage; }
  const uint8_t* fragmentSlot(size_t slot) const { return &tables[slot * 2]; }
  const uint8_t* wordSlot(size_t slot) const { return &tables[fragmentSlots * 2u + slot * 3]; }
  // The 24-bit break pattern of code c (1..104) as a first mask word.
  uint32_t Pattern(size_t code) const;
};

// Opens and reads the file that the block names; 0, or 8 with a reason in resourceFlags.
int16_t LoadHyphenationDictionary(HyphenationBlock& block);
int16_t FreeHyphenationDictionary(HyphenationBlock& block);

// The padded word is a space, the word, a space. Sets the breaks in the block's breakMask;
// answers 0 when the cache answered, else 1.
int16_t FindWordBreaks(std::string_view padded, HyphenationBlock& block);
int16_t LookupWordEntry(std::string_view word, HyphenationBlock& block);
int16_t LookupExceptionPages(std::string_view word, HyphenationBlock& block);
// Whether position i of the padded word is voted a break.
bool VoteFragmentBreak(std::string_view padded, size_t i, const HyphenationDictionary& dictionary);

enum class CacheOperation : uint8_t { kStore = 1, kLookup = 2 };
bool BreakCache(std::string_view word, CacheOperation operation, HyphenationBlock& block);

// The spelling-change rules by language; run after FindWordBreaks.
int16_t HyphenateWord(std::string_view word, HyphenationBlock& block);

}  // namespace crv
