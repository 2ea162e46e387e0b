// Writes hyphenation dictionary files for the speller's tests, and breaks words by the TeX
// patterns of hyphen-en-us as an independent judge.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "support/test_files.h"

namespace crv {

// The breaks of a word as a set of positions: p stands for a break after character p + 1.
using Breaks = std::vector<size_t>;

// Liang's algorithm over /usr/share/hyphen/hyph_en_US.dic, with its minimum lengths.
class TexHyphenator {
 public:
  TexHyphenator();
  Breaks Hyphenate(const std::string& word) const;

 private:
  std::unordered_map<std::string, std::vector<uint8_t>> patterns_;
  size_t longest_ = 0;
  size_t left_ = 2, right_ = 3;
};

struct HandFragment {
  std::string text;  // in the order in which the vote grows a fragment
  uint8_t before;    // the character before the newest one, for the word table
  bool yes;
};

struct WordEntry {
  std::string word;
  uint8_t code;  // 0-103 a break pattern, 104 and up a spelling change at code - 104
};

struct HyphenationOptions {
  uint8_t language = 16;
  uint8_t mode = 0;
  uint16_t firstBreak = 2;  // as the table stores it, less 1
  uint16_t endMargin = 4;
  // Exception words and their breaks; those whose breaks are not among the 104 commonest
  // patterns, or whose key collides, are left out.
  std::vector<std::pair<std::string, Breaks>> exceptions;
  std::vector<HandFragment> fragments;
  std::vector<WordEntry> wordEntries;
};

struct WrittenHyphenation {
  Bytes bytes;
  std::vector<std::string> stored;  // the exception words that went in
};

WrittenHyphenation WriteHyphenationDictionary(const HyphenationOptions& options);

}  // namespace crv
