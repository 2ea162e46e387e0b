// The base letters of accented letters, for the rules that look a word up without its accents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace crv {

// The base letter of an accented letter, or 0 when it has none. 0xC7 folds to 'c'.
uint8_t FoldedLetter(uint8_t c);

enum FoldMode : uint8_t {
  kFoldCapitalsAndCircumflexes = 1,  // accented capitals and circumflex vowels
  kFoldOnePosition = 2,
  kFoldGraveAndAcute = 3,
  kFoldAccentedCapitals = 4,  // the capitals of a variant that writes them without accents
};

// Folds the letters that the mode names; `position` serves kFoldOnePosition. Answers whether
// anything changed.
bool FoldAccents(std::string& word, FoldMode mode, size_t position = 0);

}  // namespace crv
