// How a word is capitalised, and putting a capitalisation onto a word.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "speller/break_mask.h"

namespace crv {

// The capitalisation classes of words and dictionary entries.
enum CaseClass : uint8_t {
  kLowerCase = 0,
  kInitialCapital = 1,
  kAllCapitals = 2,
  kMixedCase = 3,
};

struct Capitalisation {
  uint8_t caseClass = kLowerCase;
  BreakMask caseMask;  // a bit for each upper-case letter, counted from the range's start

  friend bool operator==(const Capitalisation&, const Capitalisation&) = default;
};

Capitalisation CapitalisationPattern(std::string_view range);

// Capitalises the word by the larger of `caseClass` and `otherClass`, or by `caseClass` alone
// when `otherClass` is mixed: mixed upper-cases the letters at the mask's positions, initial
// capital the first letter, all capitals every letter.
void ApplyCapitalisation(std::string& word, uint8_t caseClass, BreakMask caseMask,
                         uint8_t otherClass);

}  // namespace crv
