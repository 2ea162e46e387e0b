// Writes main dictionary files for the speller's tests: word pages of one-byte fragment codes (or
// wider codes with pairs), the page index, a prefix table and the suggestion tables.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/test_files.h"

namespace crv {

struct DictionaryWord {
  std::string spelling;  // Windows-1252, in its stored capitalisation
  uint8_t dialect = 0x10;
  // The byte before the dialect byte (English: bit 0 takes "an", bit 5 found only by a check);
  // written only when `withArticle`.
  uint8_t article = 0;
  bool withArticle = false;
  // Info bytes before the dialect byte, in place of the article byte: the entry flags with the
  // class nibble, then the low byte of the attribute word.
  std::vector<uint8_t> info;
};

struct SuggestionRuleBytes {
  uint8_t mode = 0, type = 0;
  uint8_t wordTest[4] = {};
  uint8_t slack = 0;
  uint8_t prefixTest[4] = {};
  uint8_t shortWords = 1;
};

// An entry of the affix table (section A of a dictionary with word forms).
struct AffixBytes {
  std::string text;
  uint16_t classWord = 0;
  bool elidedPrefix = false;
};

struct MainDictionaryOptions {
  uint8_t language = 16;
  uint16_t pageSize = 1024;
  uint16_t codeWidth = 8;  // 8: one byte per code; wider codes may stand for pairs of codes
  bool pairCodes = true;
  uint16_t longestWord = 64;
  bool prefixTable = true;
  std::string repeatable;  // section X: words that may stand twice
  std::vector<std::pair<std::string, std::string>> keyPairs;
  std::vector<std::pair<std::string, std::string>> alternates;
  std::vector<SuggestionRuleBytes> rules;
  std::string dialectLetters;  // three letters at header byte 405
  // Word forms: analysis section 1 is present, and section A is the affix table.
  bool wordForms = false;
  std::vector<AffixBytes> affixes;
  // Without word forms section A is the hash section, as the test gives it.
  Bytes hashSection;
  // Compounds: the head table, the linking texts, the per-class table and the linking elements.
  Bytes analysis2, analysis3, analysis4, analysis5;
};

struct WrittenDictionary {
  Bytes bytes;
  size_t pages = 0;
  std::vector<std::string> lost;  // words whose capitalisation the format could not carry
};

WrittenDictionary WriteMainDictionary(std::vector<DictionaryWord> words,
                                      const MainDictionaryOptions& options = {});

// The rules, key pairs and alternates that the suggestion tests use.
MainDictionaryOptions SuggestingOptions();

// The info bytes of a compound's parts: the entry flags byte (bit 4 starts a compound, the low
// nibble is the class), then the low byte of the info word (bit 7 joins, bit 3 may end a compound,
// the low five bits are a head's linking code).
constexpr uint8_t kStartsCompound = 0x10;
constexpr uint8_t kJoinsCompound = 0x80;
constexpr uint8_t kEndsCompound = 0x08;
constexpr uint8_t kNoLinkingCode = 31;

// Puts a compound head's tag into the head table (analysis section 2, 8192 bytes), hashed with its
// first letter as a capital when `capital`; false when the head's tag would be 0, which no table
// can hold.
bool AddCompoundHead(Bytes& table, std::string head, bool capital = true);

// A German dictionary (language 6, variant 0x10) of heads and tails that join: "Haus" and "Arbeit"
// start compounds, "Arbeit" with a linking "s"; "T\xFCr", "Zimmer" and "Staaten" end them; "EU" and
// "Frau" stand alone.
WrittenDictionary GermanCompounds();

// The words of /usr/share/dict/american-english in Windows-1252.
const std::vector<std::string>& AmericanWords();

}  // namespace crv
