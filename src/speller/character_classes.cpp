/*
 * Builds a 256-entry table of class bits at compile time and answers class queries from it by a
 * plain index. Table rows only OR bits in, so one code can gather several classes and the order of
 * the rows does not matter. LowerCaseCopy reaches the same table through LowerLetter.
 */
#include "speller/character_classes.h"

#include <array>
#include <string>

namespace crv {
namespace {

struct ClassTable {
  std::array<uint32_t, 256> bits{};

  constexpr void Add(uint32_t classes, std::string_view members) {
    // The cast matters where char is signed: 0xC1 would otherwise turn into a negative value and
    // index far outside the table.
    for (const char c : members) bits[static_cast<uint8_t>(c)] |= classes;
  }
  constexpr void AddRange(uint32_t classes, int first, int last) {
    for (int c = first; c <= last; ++c) bits[static_cast<size_t>(c)] |= classes;
  }
};

constexpr ClassTable MakeTable() {
  ClassTable t;
  t.AddRange(kUpperLetter, 'A', 'Z');
  t.AddRange(kUpperLetter, 0xC0, 0xCF);
  // 0xD0 is left out here and 0xF0 below, so neither counts as a letter and LowerLetter leaves
  // 0xD0 as it is.
  t.AddRange(kUpperLetter, 0xD1, 0xDD);
  t.AddRange(kLowerLetter, 'a', 'z');
  t.AddRange(kLowerLetter, 0xDF, 0xEF);
  t.AddRange(kLowerLetter, 0xF1, 0xFD);
  t.Add(kVowel, "AEIOUaeiou");
  t.AddRange(kVowel, 0xC0, 0xC6);
  t.AddRange(kVowel, 0xC8, 0xCF);
  t.AddRange(kVowel, 0xD2, 0xDD);
  t.AddRange(kVowel, 0xE0, 0xE6);
  t.AddRange(kVowel, 0xE8, 0xEF);
  t.AddRange(kVowel, 0xF2, 0xFD);
  t.AddRange(kDigit, '0', '9');
  t.Add(kDigit, "\xAA\xBA\xBC\xBD");
  t.Add(kAcuteAccent, "\xC1\xC9\xCD\xD3\xDA\xE1\xE9\xED\xF3\xFA");
  t.AddRange(kWhiteSpace, 0x09, 0x0D);
  t.Add(kWhiteSpace, " ");
  t.Add(kPunctuation, "!\"'(),.:;<>?[]`{}\xA1\xAB\xBB\xBF");
  t.Add(kSentenceEnd, "!.:?");
  t.Add(kBeforeWord, "\"'(*-.<[`{\x83\xA1\xAB\xBF");
  t.Add(kAfterWord, "\"')*,-.;>]}\x83\xBB");
  t.AddRange(kControl, 0x00, 0x1F);
  t.AddRange(kControl, 0x7F, 0x82);
  t.AddRange(kControl, 0x84, 0x9F);
  t.Add(kPlainVowel, "AEIOUaeiou");
  t.Add(kDiaeresis, "\xC4\xCB\xCF\xD6\xDC\xE4\xEB\xEF\xF6\xFC");
  t.Add(kGraveAccent, "\xC0\xC8\xCC\xD2\xD9\xE0\xE8\xEC\xF2\xF9");
  t.Add(kCircumflex, "\xC2\xCA\xCE\xD4\xDB\xE2\xEA\xEE\xF4\xFB");
  t.Add(kQuoteOrBracket, "\"'()<>[]`{}\xA1\xAB\xBB\xBF");
  t.Add(kLetterI, "Ii");
  t.Add(kFrontVowel, "EIei\xC8\xE8");
  // Code 0 is set by index because a string literal passed to Add ends before its terminating
  // zero.
  t.bits[0] |= kWordDelimiter;
  t.AddRange(kWordDelimiter, 0x09, 0x0D);
  t.Add(kWordDelimiter, " !\"'(),-.:;<>?[]`{}\x83\xA1\xAB\xBB\xBF");
  t.Add(kLetterH, "Hh");
  return t;
}

constexpr ClassTable kClasses = MakeTable();

}  // namespace

uint32_t CharacterClass(uint8_t c) { return kClasses.bits[c]; }

std::string LowerCaseCopy(std::string_view word) {
  std::string lower(word);
  for (char& c : lower) c = LowerLetter(c);
  return lower;
}

}  // namespace crv
