// The storage of one user word list: a hashed slot index with a key byte per slot, over an entry
// area that holds the words back to back in the order in which they were added.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "speller/break_mask.h"
#include "speller/hash_probe.h"
#include "speller/word_hash.h"

namespace crv {

inline constexpr int32_t kSmallestWordBudget = 512;
inline constexpr int32_t kLargestWordBudget = 97276;  // keeps the entry area below 65536 bytes
inline constexpr uint16_t kNeverUsedSlot = 0xFFFF;
inline constexpr uint16_t kDeletedSlot = 0xFFFE;

// The attribute byte of an entry.
inline constexpr uint8_t kEntryMark = 0x80;  // set on every stored entry
inline constexpr uint8_t kExcludeFlag = 0x40;
inline constexpr uint8_t kLanguageBits = 0x1F;

struct UserWordTable {
  uint16_t indexBytes = 0;  // A
  uint16_t slotCount = 0;
  uint16_t areaSize = 0;
  uint16_t areaLimit = 0;
  uint16_t keyByteCount = 0;
  uint16_t capacity = 0;  // words
  uint16_t probeLimit = 0;
  uint16_t slotMask = 0;
  uint16_t wordCount = 0;
  uint16_t bytesUsed = 0;
  bool enumerating = false;
  uint16_t delivered = 0;
  int32_t cursor = 0;
  std::vector<uint16_t> slots;  // entry offsets, or kNeverUsedSlot, or kDeletedSlot
  std::vector<uint8_t> keys;    // the low byte of each word's hash
  std::vector<uint8_t> area;
  // The running enumeration's entry offsets. It is kept apart from the slot index, so that an
  // enumeration never has to put the index back together.
  std::vector<uint16_t> deliveryOrder;
  // The running match.
  uint16_t matchMin = 0;
  uint16_t matchMax = 0;
  uint16_t resumeOffset = 0;
  uint16_t entriesLeft = 0;
  uint16_t matchBytes = 0;
  std::string pattern;  // normalised and lower-cased
};

// The sizes of a table for a budget, or null when the budget is outside 512..97276.
std::unique_ptr<UserWordTable> SizeUserWordTable(int32_t byteBudget);
// Allocates the slot index, the key bytes and the entry area; answers 0 or 8.
[[nodiscard]] int16_t AllocateUserWordTable(UserWordTable& table, size_t indexBytes,
                                            size_t keyBytes, size_t areaBytes);

// The slots that a word visits, in order: the speller's probe from the check value, keyed by the
// key byte, kept to the slot mask and below the slot count.
class SlotProbe {
 public:
  SlotProbe(const UserWordTable& table, WordHash hash);
  size_t slot() const { return probe_.slot(); }
  void Next();

 private:
  HashProbe probe_;
};

// An entry's attribute byte and its word with break marks.
uint8_t EntryAttribute(const UserWordTable& table, size_t offset);
std::string_view EntryWord(const UserWordTable& table, size_t offset);
// The offset after the entry's terminator.
size_t NextEntry(const UserWordTable& table, size_t offset);

struct PlainWord {
  std::string text;  // without break marks
  BreakMask breaks;
};
PlainWord StripBreakMarks(std::string_view word, char breakMark);
std::string InsertBreakMarks(std::string_view word, BreakMask breaks, char breakMark);

// Case-blind, break-mark-blind comparison: negative, 0 or positive.
int CompareUserWords(std::string_view a, std::string_view b, char breakMark);

// Writes the entry at the end of the area and its slot; the caller has checked for room.
void AppendUserEntry(UserWordTable& table, size_t slot, uint8_t key, uint8_t attribute,
                     std::string_view word);
// Removes the entry of the slot and closes the gap in the area.
void RemoveUserEntry(UserWordTable& table, size_t slot);

// The delivery orders of an enumeration, into `deliveryOrder`.
void SortUserEntries(UserWordTable& table, char breakMark);
void ListEntriesInStorageOrder(UserWordTable& table);

// Builds the slot index afresh from the entry area, dropping deleted slots. When a word finds no
// never-used slot within the probe limit the old index stays and the answer is false.
bool RebuildSlotIndex(UserWordTable& table, char breakMark);

}  // namespace crv
