/*
 * Keeps user words as entries of varying length, packed end to end in one byte area, and finds
 * them through a hashed index of 16-bit offsets with a key byte per slot. New entries go to the
 * end; a removal closes the gap and corrects the offsets behind it. Its slot stays marked as
 * deleted until it is reused or the index is rebuilt, because searches stop at a slot never used.
 * Break points are marks inside the stored text, which comparing and hashing pass over.
 */
#include "speller/user/word_table.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "speller/character_classes.h"

namespace crv {

std::unique_ptr<UserWordTable> SizeUserWordTable(int32_t byteBudget) {
  if (byteBudget < kSmallestWordBudget || byteBudget > kLargestWordBudget) return nullptr;
  auto table = std::make_unique<UserWordTable>();
  // Each 147 bytes split into 32 for slots, 16 for keys and 99 for entries. A budget of 14700
  // gives 3200 index bytes, 1600 slots with as many key bytes, and an area of 9900.
  const int32_t indexBytes = byteBudget * 32 / 147;
  table->indexBytes = static_cast<uint16_t>(indexBytes);
  table->slotCount = static_cast<uint16_t>(indexBytes / 2);
  table->keyByteCount = table->slotCount;
  table->areaSize = static_cast<uint16_t>(byteBudget * 99 / 147);
  table->areaLimit = table->areaSize;
  // A quarter of the slots stays spare to keep probing short: 1600 slots take 1200 words.
  table->capacity = static_cast<uint16_t>(table->slotCount / 4 * 3);
  // Small lists try fewer slots: 640 index bytes give 20 tries. The cap sets in where the formula
  // would pass 32, as 1472 / 64 + 10 is 33.
  table->probeLimit = static_cast<uint16_t>(indexBytes >= 1472 ? 32 : indexBytes / 64 + 10);
  // All ones and never below the slot count: 1600 slots give 2 * 1024 - 1 = 2047.
  table->slotMask = static_cast<uint16_t>(2 * std::bit_floor(unsigned{table->slotCount}) - 1);
  return table;
}

int16_t AllocateUserWordTable(UserWordTable& table, size_t indexBytes, size_t keyBytes,
                              size_t areaBytes) {
  try {
    table.slots.assign(indexBytes / 2, kNeverUsedSlot);
    table.keys.assign(keyBytes, 0);
    table.area.assign(areaBytes, 0);
  } catch (const std::bad_alloc&) {
    // Whatever was allocated before the failure is released too.
    table.slots = {};
    table.keys = {};
    table.area = {};
    return 8;
  }
  return 0;
}

SlotProbe::SlotProbe(const UserWordTable& table, WordHash hash)
    : probe_(hash.check, hash.key(), table.slotCount, table.slotMask) {}

void SlotProbe::Next() {
  const size_t before = probe_.slot();
  probe_.Next();
  // A step that brings the probe back to its slot moves it one place instead.
  if (probe_.slot() == before) probe_.MoveTo(before == 0 ? 1 : before - 1);
}

uint8_t EntryAttribute(const UserWordTable& table, size_t offset) { return table.area[offset]; }

std::string_view EntryWord(const UserWordTable& table, size_t offset) {
  const auto* start = reinterpret_cast<const char*>(table.area.data() + offset + 1);
  // `offset` must be the start of an entry below bytesUsed, or this subtraction wraps round. The
  // view points into the area and goes stale when an entry is removed.
  const size_t room = table.bytesUsed - offset - 1;
  return {start, strnlen(start, room)};
}

size_t NextEntry(const UserWordTable& table, size_t offset) {
  return offset + EntryWord(table, offset).size() + 2;
}

PlainWord StripBreakMarks(std::string_view word, char breakMark) {
  PlainWord plain;
  for (const char c : word) {
    if (c == breakMark) {
      // A mark belongs to the character before it: "ta=ble" gives "table" with break 1. A leading
      // mark has no such character and is dropped.
      if (!plain.text.empty()) plain.breaks.Set(plain.text.size() - 1);
    } else {
      plain.text.push_back(c);
    }
  }
  return plain;
}

std::string InsertBreakMarks(std::string_view word, BreakMask breaks, char breakMark) {
  std::string marked;
  size_t characters = 0;
  for (const char c : word) {
    if (c == breakMark) continue;
    marked.push_back(c);
    // Positions count characters without marks, so break 1 turns "table" back into "ta=ble".
    if (breaks.Test(characters++)) marked.push_back(breakMark);
  }
  return marked;
}

int CompareUserWords(std::string_view a, std::string_view b, char breakMark) {
  // The end of a word compares as its terminating zero would.
  const auto at = [](std::string_view word, size_t i) {
    // Setting bit 0x20 folds the case: 'A' (0x41) and 'a' (0x61) both give 0x61.
    return i < word.size() ? static_cast<uint8_t>(word[i]) | 0x20 : 0x20;
  };
  size_t i = 0, j = 0;
  for (;;) {
    while (i < a.size() && a[i] == breakMark) ++i;
    while (j < b.size() && b[j] == breakMark) ++j;
    if (i == a.size() && j == b.size()) return 0;
    // A word sorts before its extension: "tab" against "table" gives 0x20 - 0x6C = -76.
    if (at(a, i) != at(b, j) || i == a.size() || j == b.size()) return at(a, i) - at(b, j);
    ++i;
    ++j;
  }
}

void AppendUserEntry(UserWordTable& table, size_t slot, uint8_t key, uint8_t attribute,
                     std::string_view word) {
  // Nothing is checked here: the caller must pass a free slot and have made sure of word.size() +
  // 2 bytes.
  const size_t offset = table.bytesUsed;
  table.slots[slot] = static_cast<uint16_t>(offset);
  table.keys[slot] = key;
  table.area[offset] = attribute;
  std::memcpy(table.area.data() + offset + 1, word.data(), word.size());
  table.area[offset + 1 + word.size()] = 0;
  table.bytesUsed = static_cast<uint16_t>(offset + word.size() + 2);
  ++table.wordCount;
}

void RemoveUserEntry(UserWordTable& table, size_t slot) {
  const size_t offset = table.slots[slot];
  const size_t size = NextEntry(table, offset) - offset;
  auto* const start = table.area.data() + offset;
  std::memmove(start, start + size, table.bytesUsed - offset - size);
  std::fill(table.area.begin() + table.bytesUsed - size, table.area.begin() + table.bytesUsed, 0);
  table.bytesUsed = static_cast<uint16_t>(table.bytesUsed - size);
  // With entries at 0, 7 and 15, removing the one at 7 turns 15 into 7. The two marker values are
  // no offsets and must stay as they are.
  for (uint16_t& other : table.slots)
    if (other != kNeverUsedSlot && other != kDeletedSlot && other > offset)
      other = static_cast<uint16_t>(other - size);
  // Marked as never used, the slot would end searches too early and hide entries further along
  // their sequence.
  table.slots[slot] = kDeletedSlot;
  --table.wordCount;
}

void SortUserEntries(UserWordTable& table, char breakMark) {
  auto& order = table.deliveryOrder;
  order.clear();
  // Offsets are sorted, not entries, so the slot index stays valid during the enumeration.
  for (const uint16_t offset : table.slots)
    if (offset != kNeverUsedSlot && offset != kDeletedSlot) order.push_back(offset);
  const auto greater = [&](uint16_t a, uint16_t b) {
    return CompareUserWords(EntryWord(table, a), EntryWord(table, b), breakMark) > 0;
  };
  // A Shell sort, gaps halving from half the count: equal words keep their slot order only as
  // far as this sort keeps it, which enumerations of stored lists rely on.
  for (size_t gap = order.size() / 2; gap > 0; gap /= 2) {
    for (size_t i = gap; i < order.size(); ++i) {
      for (size_t j = i; j >= gap && greater(order[j - gap], order[j]); j -= gap)
        std::swap(order[j - gap], order[j]);
    }
  }
}

void ListEntriesInStorageOrder(UserWordTable& table) {
  table.deliveryOrder.clear();
  // Entries are appended and gaps closed, so this is the order in which the remaining words were
  // added.
  for (size_t offset = 0; offset < table.bytesUsed; offset = NextEntry(table, offset))
    table.deliveryOrder.push_back(static_cast<uint16_t>(offset));
}

bool RebuildSlotIndex(UserWordTable& table, char breakMark) {
  // Built aside and moved in only once each entry has a slot; on false the old index still stands.
  // The new one holds no deleted marks.
  std::vector<uint16_t> slots(table.slots.size(), kNeverUsedSlot);
  std::vector<uint8_t> keys(table.keys.size(), 0);
  for (size_t offset = 0; offset < table.bytesUsed; offset = NextEntry(table, offset)) {
    const auto plain = StripBreakMarks(EntryWord(table, offset), breakMark);
    const WordHash hash = HashWord(LowerCaseCopy(plain.text));
    SlotProbe probe(table, hash);
    bool placed = false;
    for (size_t tries = 0; tries < table.probeLimit && !placed; ++tries, probe.Next()) {
      if (slots[probe.slot()] != kNeverUsedSlot) continue;
      slots[probe.slot()] = static_cast<uint16_t>(offset);
      keys[probe.slot()] = hash.key();
      placed = true;
    }
    if (!placed) return false;
  }
  table.slots = std::move(slots);
  table.keys = std::move(keys);
  return true;
}

}  // namespace crv
