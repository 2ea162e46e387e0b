/*
 * Classifies the capitals of a word and puts such a pattern onto another; the class and mask from
 * the first step can feed the second.
 */
#include "speller/capitalisation.h"

#include <algorithm>

#include "speller/character_classes.h"

namespace crv {

Capitalisation CapitalisationPattern(std::string_view range) {
  Capitalisation result;
  bool lower = false;
  size_t capitals = 0;
  bool firstLetterIsCapital = false;
  bool seenLetter = false;
  for (size_t i = 0; i < range.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(range[i]);
    if (IsUpperLetter(c)) {
      result.caseMask.Set(i);
      if (!seenLetter) firstLetterIsCapital = true;
      ++capitals;
      seenLetter = true;
    } else if (IsLowerLetter(c)) {
      lower = true;
      seenLetter = true;
    }
  }
  // Tested first, so a lone "A" is an initial capital, not all capitals. "McKay" is mixed with
  // mask positions 0 and 2, and "iPod" is mixed because its one capital is not the first letter.
  if (capitals == 1 && firstLetterIsCapital) {
    result.caseClass = kInitialCapital;
  } else if (capitals > 0 && lower) {
    result.caseClass = kMixedCase;
  } else if (capitals > 0) {
    result.caseClass = kAllCapitals;
  }
  return result;
}

void ApplyCapitalisation(std::string& word, uint8_t caseClass, BreakMask caseMask,
                         uint8_t otherClass) {
  // The maximum relies on the numeric order of CaseClass: initial with all capitals gives all
  // capitals. Letters are only ever raised, so class 0 leaves the word unchanged.
  const uint8_t applied = otherClass == kMixedCase ? caseClass : std::max(caseClass, otherClass);
  if (applied >= kMixedCase) {
    for (size_t i = 0; i < word.size(); ++i)
      if (caseMask.Test(i)) word[i] = UpperLetter(word[i]);
  } else if (applied == kInitialCapital) {
    const auto first = std::find_if(word.begin(), word.end(),
                                    [](char c) { return IsLetter(static_cast<uint8_t>(c)); });
    if (first != word.end()) *first = UpperLetter(*first);
  } else if (applied == kAllCapitals) {
    for (char& c : word) c = UpperLetter(c);
  }
}

}  // namespace crv
