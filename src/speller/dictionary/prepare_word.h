// Reducing the text a caller gives to the word that is looked up: edge punctuation stripped and
// recorded, break marks taken out, the word lower-cased and its capitalisation kept.
#pragma once

#include <cstdint>
#include <string_view>

#include "speller/break_mask.h"

namespace crv {

struct SpellRequest;

// TrimWordEdges flags.
inline constexpr uint8_t kEdgeOddPunctuation = 0x01;
inline constexpr uint8_t kEdgeTrailingPeriod = 0x02;
inline constexpr uint8_t kEdgeTrailingHyphen = 0x04;
inline constexpr uint8_t kEdgeLeadingHyphen = 0x08;
inline constexpr uint8_t kEdgeTrailingApostrophe = 0x10;
inline constexpr uint8_t kEdgeLeadingApostrophe = 0x20;

// The request's edgeFlags, by index.
enum EdgeFlag : size_t {
  kTrailingHyphen = 0,
  kLeadingHyphen = 1,
  kTrailingApostrophe = 2,
  kLeadingApostrophe = 3,
};

struct WordEdges {
  size_t start = 0;  // the first character of the word
  size_t end = 0;    // one past its last character
  uint8_t flags = 0;
  bool found = false;  // more than one character between the punctuation
};

WordEdges TrimWordEdges(std::string_view text);

struct PunctuationMasks {
  BreakMask hyphen, slash, dash, ellipsis;
};
PunctuationMasks RecordPunctuationMasks(std::string_view word);

// Prepares the word into the request: 11 go on, 4 nothing to check, 17 only wildcards, 2 a
// one-letter correction stands in the suggestion list.
int16_t PrepareWord(std::string_view text, SpellRequest& request);

// Whether the word is a number with an ordinal suffix; a wrong suffix gives the right ordinal in
// `correction`, a right one leaves it empty.
bool CheckOrdinalSuffix(std::string_view word, std::string& correction);

}  // namespace crv
