// The main dictionary of a session: a read-only file of word pages, read one page at a time, and
// resident sections held in memory from the open to the close.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "speller/dictionary/dictionary_file.h"
#include "speller/dictionary/page_decoder.h"

namespace crv {

struct SpellRequest;

inline constexpr size_t kDictionaryHeaderSize = 1024;
inline constexpr size_t kPageAreaStart = 1024;
inline constexpr size_t kWorkAreaSize = 1024;  // the verified-word cache
inline constexpr uint8_t kLongestPageKey = 4;
inline constexpr size_t kRuleFields = 13;
inline constexpr size_t kKeyPairSize = 8;

// The resident sections, in the order in which they follow the word pages.
enum class Section : uint8_t {
  kA,
  kFragmentText,
  kFragmentOffsets,
  kFragmentLengths,
  kPageIndex,
  kPrefixTable,
  kAnalysis1,
  kAnalysis2,
  kAnalysis3,
  kAnalysis4,
  kAnalysis5,
  kKeyPairs,
  kAlternates,
  kRules,
  kX,
  kCount,
};
inline constexpr size_t kSectionCount = static_cast<size_t>(Section::kCount);

// One entry of the key-pair table: two fields of up to 4 characters, cut at their first space.
struct KeyPair {
  std::string_view first;
  std::string_view second;
};

// A place of the word that holds the first field of a key-pair entry.
struct KeyPairMatch {
  uint8_t distance;  // from the word's end
  uint16_t entry;
};

struct DictionaryState {
  bool open = false;
  uint16_t pageSize = 0;     // P
  uint16_t headerPages = 0;  // H
  std::array<uint16_t, kSectionCount> sectionSize{};
  uint8_t keyLength = 0;   // K
  uint16_t pageCount = 0;  // N
  uint16_t longestWord = 0;
  uint16_t codeWidth = 0;  // W
  uint16_t codeLimit = 0;  // codes above it stand for pairs of codes
  // Bit 0x40 would make a spelling changed at a break wordInfo 0x02 rather than 0x04. No header
  // field and no section of the file holds it and nothing at open sets it, so it stays 0: the
  // hyphenation's changed spellings are 0x04, and 0x02 comes from the compound analysis and the
  // alternate spellings.
  uint8_t optionByte = 0;
  uint8_t workingFlags = 0;
  DictionaryFile file;
  std::array<std::vector<uint8_t>, kSectionCount> sections;
  std::vector<uint8_t> workArea;
  std::vector<uint8_t> pageBuffer;
  int32_t currentPage = -1;
  size_t pageReads = 0;  // how often a page came from the file
  // The prefix table's three values: groups with the sentinel that ends the last, the base of the
  // group offsets, which count from 1, and the pair table's position.
  uint16_t prefixGroups = 0;
  uint16_t prefixBase = 0;
  uint16_t prefixPairs = 0;
  std::vector<KeyPair> keyPairs;
  uint16_t ruleCount = 0;
  uint16_t ruleLimit = 0;
  int32_t ruleCursor = -1;
  int32_t ruleEnd = 0;
  bool earlyReturn = false;
  std::vector<KeyPairMatch> keyPairMatches;
  std::array<uint8_t, 256> letterCounts{};
  uint16_t patternMin = 0;
  uint16_t patternMax = 0;
  // Pages once decoded, so that a look-up decodes each page once.
  std::vector<std::shared_ptr<const DecodedPage>> decodedPages;

  std::span<const uint8_t> section(Section s) const { return sections[static_cast<size_t>(s)]; }
  bool has(Section s) const { return sectionSize[static_cast<size_t>(s)] != 0; }
};

// SF_OPEN's part: answers 0 or 8, with the reasons in the request's openStatus and dictionaryInfo.
int16_t OpenMainDictionary(SpellRequest& request);
// Frees both dictionaries' states; later commands fail until the next open. Answers 0.
int16_t CloseDictionaries(SpellRequest& request);
int16_t ReadDictionaryHeader(std::span<const uint8_t> header, SpellRequest& request);

// The decoded page n, read from the file when needed; null when it cannot be read or is damaged.
std::shared_ptr<const DecodedPage> LoadPage(DictionaryState& state, size_t page);

}  // namespace crv
