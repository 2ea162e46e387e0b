// A user word list: words that a user added to the speller, or excluded from it, with their break
// points, driven through one command block and one entry point.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "speller/break_mask.h"
#include "speller/user/word_table.h"

namespace crv {

enum UserDictCommandCode : int16_t {
  UD_OPEN = 0,
  UD_LOOKUP = 1,
  UD_ADD = 2,
  UD_DELETE = 3,
  UD_CLOSE = 4,
  UD_BEGIN_ENUM = 5,
  UD_END_ENUM = 6,
  UD_NEXT = 7,
  UD_MATCH = 8,
};

enum class UserDictDetail : int16_t {
  kDone = 0,
  kAdded = 1,
  kNotFound = 2,
  kFound = 3,
  kTooManyVariants = 4,
  kAlreadyStored = 5,
  kNotOpen = 6,
  kNothingToDelete = 7,
  kBadLength = 8,
  kEnumerating = 9,
  kBadEnumeration = 10,
  kNoEnumerationToEnd = 11,
  kListFull = 12,
  kNoEnumeration = 13,
  kEnumerationExhausted = 14,
  kBadAttribute = 15,
  kUnknownCommand = 16,
  kBreaksDiffer = 17,
};

inline constexpr int16_t kUserListOpenMark = 121;  // 'y'
inline constexpr size_t kMostVariants = 10;
inline constexpr size_t kMostMatches = 20;
inline constexpr size_t kMatchTextSize = 200;

struct UserDictRequest {
  int16_t command = UD_OPEN;
  int16_t result = 0;  // 0 success, 8 failure
  UserDictDetail detail = UserDictDetail::kDone;
  int32_t byteBudget = 0;
  int16_t evictWhenFull = 0;
  int16_t openMark = 0;
  int16_t excludeNew = 0;
  uint8_t breakMarkChar = '=';
  // Word count, free word places, free bytes, 0. The free bytes of the largest list (65512) do
  // not fit a signed 16-bit field: the same 16 bits are read unsigned.
  std::array<uint16_t, 4> stats{};
  std::string word;
  int16_t wordLength = 0;
  uint8_t attribute = 0;
  uint8_t wordCase = 0;
  BreakMask breakMask;
  BreakMask caseMask;
  int16_t exactIndex = -1;
  std::array<uint8_t, kMostVariants> variantCase{};
  std::array<BreakMask, kMostVariants> variantCaseMask{};
  std::array<BreakMask, kMostVariants> variantBreakMask{};
  std::array<int16_t, kMostVariants> variantExclude{};
  std::array<int16_t, kMostVariants> variantLanguage{};
  int16_t variantCount = 0;
  int16_t evictedCount = 0;
  std::string evicted;  // each word as attribute byte, word without break marks, zero
  int16_t enumOrder = 'u';
  int16_t enumLimit = 0;
  int16_t enumDirection = 'f';
  std::string enumWord;
  int16_t enumLanguage = 0;
  int16_t enumExclude = 0;
  int16_t matchCount = 0;
  std::array<int16_t, kMostMatches> matchOffset{};
  std::string matchText;  // the matched words, each terminated
  std::unique_ptr<UserWordTable> table;

  std::string_view Match(size_t i) const;
};

// Runs the request's command on `length` characters of `word` (0..64) with the language code
// `attribute` (0..31); answers the request's result.
int16_t UserDictionaryCommand(std::string_view word, int length, int attribute,
                              UserDictRequest& request);

// The body of UD_OPEN; answers 0 or 8.
[[nodiscard]] int16_t OpenUserWordTable(UserDictRequest& request);

// Finds the variants of the request's word among the entries of the request's language. Also
// used by the speller. Answers 0 when it found one, else 8; `exactSlot` and `freeSlot` receive
// the exact match's slot and the first slot a new entry may take, or -1.
int16_t FindUserWord(UserDictRequest& request, int32_t* exactSlot = nullptr,
                     int32_t* freeSlot = nullptr);

}  // namespace crv
