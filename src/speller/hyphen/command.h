// The hyphenation command block: opens and closes the hyphenation dictionary and hyphenates one
// word, with the spelling that the word takes when it is broken.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "speller/break_mask.h"
#include "speller/hyphen/pattern_file.h"

namespace crv {

struct SpellRequest;

enum HyphenationCommandCode : int16_t {
  kHyphenOpen = 0,
  kHyphenWord = 1,
  kHyphenClose = 2,
};

// errorFlags.
inline constexpr uint8_t kHyphenTooLong = 0x01;
inline constexpr uint8_t kHyphenNoDictionary = 0x02;
// wordFlags.
inline constexpr uint8_t kHyphenOnlyAtHyphens = 0x01;
inline constexpr uint8_t kHyphenHasSlash = 0x02;
inline constexpr uint8_t kHyphenHasStop = 0x04;
// resourceFlags.
inline constexpr uint8_t kResourceCloseFailed = 0x01;
inline constexpr uint8_t kResourceNotOpened = 0x02;
inline constexpr uint8_t kResourceOutOfMemory = 0x04;
inline constexpr uint8_t kResourceReadFailed = 0x08;
inline constexpr uint8_t kResourceBadHeader = 0x10;
inline constexpr uint8_t kResourceSeekFailed = 0x20;

struct HyphenationBlock {
  int16_t command = kHyphenOpen;
  int16_t result = 0;
  BreakMask breakMask;
  BreakMask changedBreakMask;
  BreakMask hyphenMask;
  BreakMask caseMask;
  std::string dictionaryPath;
  std::string changedWord;
  uint8_t language = 0;
  uint8_t wordCase = 0;
  uint8_t spellingChanges = 0;
  uint8_t errorFlags = 0;
  uint8_t wordFlags = 0;
  uint8_t resourceFlags = 0;
  std::unique_ptr<HyphenationDictionary> dictionary;
};

int16_t HyphenationCommand(std::string_view word, HyphenationBlock& block);
int16_t OpenHyphenationDictionary(HyphenationBlock& block);

// The elided prefixes and split-off suffixes that the library knows: answers whether the part is
// one, with its break code.
bool FindBuiltinAffix(std::string_view part, uint8_t& code);
int16_t RestrictBreaksByVowels(std::string_view core, HyphenationBlock& block);

// The session's use of the block: opened with the main dictionary, closed with it, and run for
// SF_HYPHENATE and for found words while hyphenation is on.
void OpenSessionHyphenation(SpellRequest& request);
void CloseSessionHyphenation(SpellRequest& request);
// Hyphenates the word into the request's masks and changedWord; answers the command's result.
int16_t HyphenateIntoRequest(std::string_view word, SpellRequest& request);

}  // namespace crv
