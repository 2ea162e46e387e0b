// The speller's character classes. Text is 8-bit Windows-1252, and every rule of the speller
// classifies a character only through this table, never through the C locale.
#pragma once

#include <cstdint>
#include <string_view>

namespace crv {

// The class bits of one character; a character may be in several classes.
enum CharClass : uint32_t {
  kUpperLetter = 0x40000000,  // its lower case is the code + 32
  kLowerLetter = 0x20000000,
  kVowel = 0x10000000,
  kDigit = 0x08000000,
  kAcuteAccent = 0x04000000,
  kWhiteSpace = 0x02000000,
  kPunctuation = 0x01000000,
  kSentenceEnd = 0x00800000,
  kBeforeWord = 0x00400000,
  kAfterWord = 0x00200000,
  kControl = 0x00100000,
  kPlainVowel = 0x00080000,
  kDiaeresis = 0x00040000,
  kGraveAccent = 0x00020000,
  kCircumflex = 0x00004000,
  kQuoteOrBracket = 0x00002000,
  kLetterI = 0x00001000,
  kFrontVowel = 0x00000800,
  kWordDelimiter = 0x00000400,
  kLetterH = 0x80000000,  // counts with the vowels where a rule tests vowel-or-h
};

uint32_t CharacterClass(uint8_t c);

inline bool HasClass(uint8_t c, uint32_t classes) { return (CharacterClass(c) & classes) != 0; }
inline bool HasClass(char c, uint32_t classes) {
  return HasClass(static_cast<uint8_t>(c), classes);
}
inline bool IsUpperLetter(uint8_t c) { return HasClass(c, kUpperLetter); }
inline bool IsLowerLetter(uint8_t c) { return HasClass(c, kLowerLetter); }
inline bool IsLetter(uint8_t c) { return HasClass(c, kUpperLetter | kLowerLetter); }
inline bool IsVowel(uint8_t c) { return HasClass(c, kVowel); }

// Lower-cases an upper-case letter and leaves every other character.
inline uint8_t LowerLetter(uint8_t c) {
  return IsUpperLetter(c) ? static_cast<uint8_t>(c + 32) : c;
}
inline char LowerLetter(char c) { return static_cast<char>(LowerLetter(static_cast<uint8_t>(c))); }
// Upper-cases a lower-case letter. 0xDF has no capital of its own and stays as it is.
inline uint8_t UpperLetter(uint8_t c) {
  return IsLowerLetter(c) && c != 0xDF ? static_cast<uint8_t>(c - 32) : c;
}
inline char UpperLetter(char c) { return static_cast<char>(UpperLetter(static_cast<uint8_t>(c))); }

// The word in lower case, letter by letter.
std::string LowerCaseCopy(std::string_view word);

}  // namespace crv
