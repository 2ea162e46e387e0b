/*
 * Runs the commands of a user word list on one request block, which carries the input, the answers
 * and the table itself. The entry point checks length, language and open state, copies the word
 * into the request and passes control to one handler per command. Adding, deleting and looking up
 * share one search, which walks the word's probe sequence and notes the stored variants, the exact
 * one and the first free slot. An enumeration freezes the list until it is ended, because its
 * delivery order holds byte offsets that a change would make stale. Wildcard matching answers in
 * batches and keeps its position in the table.
 */
#include "speller/user/word_list.h"

#include <algorithm>
#include <cstring>

#include "speller/capitalisation.h"
#include "speller/character_classes.h"
#include "speller/wildcard.h"

namespace crv {
namespace {

using Detail = UserDictDetail;

int16_t Fail(UserDictRequest& request, Detail detail) {
  request.detail = detail;
  request.result = 8;
  return 8;
}

void RefreshStats(UserDictRequest& request) {
  const UserWordTable& table = *request.table;
  // Eviction can let the count pass the capacity, so the free places are held at 0: with 301 words
  // for 300 places, plain subtraction would give 65535.
  request.stats = {
      static_cast<uint16_t>(table.wordCount),
      static_cast<uint16_t>(table.capacity - std::min(table.capacity, table.wordCount)),
      static_cast<uint16_t>(table.areaSize - table.bytesUsed), 0};
}

// The mark is part of the stored text, so breakMarkChar must not change while the list holds
// words: old marks would then count as letters and change the hash.
char BreakMark(const UserDictRequest& request) { return static_cast<char>(request.breakMarkChar); }

// Case-blind, break-mark-blind equality, as the stored tables compare.
bool SameWord(std::string_view a, std::string_view b, char breakMark) {
  return CompareUserWords(a, b, breakMark) == 0;
}

// An entry takes its word, the attribute byte and a terminator.
bool IsFull(const UserWordTable& table, size_t length) {
  // Stricter than Fits by one byte: with 10 bytes free, a word of 8 counts as full here but still
  // fits. When new, it is refused with eviction off, and stored without removing anything with
  // eviction on.
  return table.wordCount >= table.capacity || table.bytesUsed + length + 2 >= table.areaSize;
}

bool Fits(const UserWordTable& table, size_t length) {
  return table.bytesUsed + length + 2 <= table.areaSize;
}

// The slot that holds the entry at `offset`: along the word's probe sequence, or anywhere.
int32_t SlotOfEntry(const UserWordTable& table, size_t offset, WordHash hash) {
  SlotProbe probe(table, hash);
  for (size_t tries = 0; tries < table.probeLimit; ++tries, probe.Next())
    if (table.slots[probe.slot()] == offset) return static_cast<int32_t>(probe.slot());
  const auto found = std::find(table.slots.begin(), table.slots.end(), offset);
  return found == table.slots.end() ? -1 : static_cast<int32_t>(found - table.slots.begin());
}

// Removes entries from the middle of the area on until `needed` bytes are free. A list full by its
// word count alone loses nothing: the new word takes one of the slot index's spare places.
void EvictUserWords(UserDictRequest& request, size_t needed) {
  UserWordTable& table = *request.table;
  const char mark = BreakMark(request);
  size_t freed = table.areaSize - table.bytesUsed;
  // The first entry that begins after a zero byte, scanning back from half the bytes used.
  size_t offset = 0;
  // With 40 bytes used by four entries of 10, the scan starts at 20, finds the terminator at 19
  // and begins with the third entry.
  for (size_t i = table.bytesUsed / 2; i > 0; --i) {
    if (table.area[i - 1] == 0) {
      offset = i;
      break;
    }
  }
  request.evicted.clear();
  request.evictedCount = 0;
  // `needed` is the total to have free, not an extra amount: with 6 bytes free and 10 needed,
  // removing one entry of 8 gives 14 and ends the loop. A removal moves the next entry to the same
  // offset, so the offset is not advanced.
  while (needed > freed) {
    if (offset >= table.bytesUsed) {
      // Offset 0 with no bytes used means an empty area, where going on would loop forever.
      if (offset == 0) break;
      offset = 0;  // the entries after the middle are all gone: go on from the start
      continue;
    }
    const uint8_t attribute = EntryAttribute(table, offset);
    const auto plain = StripBreakMarks(EntryWord(table, offset), mark);
    const int32_t slot = SlotOfEntry(table, offset, HashWord(LowerCaseCopy(plain.text)));
    if (slot < 0) break;
    // Measured before the removal, which puts other bytes at this offset.
    const size_t size = NextEntry(table, offset) - offset;
    request.evicted.push_back(static_cast<char>(attribute));
    request.evicted += plain.text;
    request.evicted.push_back('\0');
    RemoveUserEntry(table, static_cast<size_t>(slot));
    ++request.evictedCount;
    freed += size;
  }
}

// The refusals have a fixed order: length, enumeration, full list, exact duplicate, variants, then
// slot and bytes. So a full list without eviction answers kListFull even for a word that it holds.
int16_t Add(UserDictRequest& request) {
  UserWordTable& table = *request.table;
  if (request.wordLength < 1) return Fail(request, Detail::kBadLength);
  if (table.enumerating) return Fail(request, Detail::kEnumerating);
  const std::string marked = InsertBreakMarks(request.word, request.breakMask, BreakMark(request));
  request.evictedCount = 0;
  if (IsFull(table, marked.size())) {
    int32_t exact = -1;
    (void)FindUserWord(request, &exact);
    if (!request.evictWhenFull) return Fail(request, Detail::kListFull);
    // A word that is already stored must not cost others their place; the search below then leads
    // to kAlreadyStored.
    if (exact < 0) EvictUserWords(request, marked.size() + 2);
  }
  // Searched afresh even after the search above, since eviction marks slots as deleted and may
  // have opened one earlier in the sequence.
  int32_t exact = -1, free = -1;
  (void)FindUserWord(request, &exact, &free);
  if (exact >= 0) return Fail(request, Detail::kAlreadyStored);
  if (request.variantCount >= static_cast<int16_t>(kMostVariants))
    return Fail(request, Detail::kTooManyVariants);
  // Without a free slot inside the probe limit the word is refused even if bytes are left, because
  // no later search would look further.
  if (free < 0 || !Fits(table, marked.size())) return Fail(request, Detail::kListFull);
  // Hashed in lower case without marks, just as FindUserWord, EvictUserWords and RebuildSlotIndex
  // do. If one of them differed, its probes would start elsewhere and miss entries.
  const WordHash hash =
      HashWord(LowerCaseCopy(StripBreakMarks(request.word, BreakMark(request)).text));
  const uint8_t attribute = static_cast<uint8_t>(
      kEntryMark | (request.excludeNew ? kExcludeFlag : 0) | (request.attribute & kLanguageBits));
  AppendUserEntry(table, static_cast<size_t>(free), hash.key(), attribute, marked);
  RefreshStats(request);
  request.detail = Detail::kAdded;
  return 0;
}

int16_t Delete(UserDictRequest& request) {
  if (request.wordLength < 1) return Fail(request, Detail::kBadLength);
  if (request.table->enumerating) return Fail(request, Detail::kEnumerating);
  int32_t exact = -1;
  (void)FindUserWord(request, &exact);
  // Only the exact variant goes: if just "House" is stored, deleting "house" finds a variant but
  // removes nothing.
  if (exact < 0) return Fail(request, Detail::kNothingToDelete);
  RemoveUserEntry(*request.table, static_cast<size_t>(exact));
  RefreshStats(request);
  return 0;
}

int16_t Lookup(UserDictRequest& request) {
  if (request.wordLength < 1) return Fail(request, Detail::kBadLength);
  if (request.table->enumerating) return Fail(request, Detail::kEnumerating);
  if (FindUserWord(request) != 0) return Fail(request, Detail::kNotFound);
  // kBreaksDiffer, set by the search, is kept. Otherwise kDone stands for an exact match and
  // kFound for the word in other capitals.
  if (request.detail != Detail::kBreaksDiffer)
    request.detail = request.exactIndex >= 0 ? Detail::kDone : Detail::kFound;
  return 0;
}

int16_t BeginEnumeration(UserDictRequest& request) {
  UserWordTable& table = *request.table;
  if (table.enumerating) return Fail(request, Detail::kEnumerating);
  RefreshStats(request);
  // A limit of 0 is accepted; the first NextWord then reports the enumeration as exhausted.
  if (request.enumLimit < 0 || request.enumLimit > table.wordCount ||
      (request.enumDirection != 'f' && request.enumDirection != 'b'))
    return Fail(request, Detail::kBadEnumeration);
  if (request.enumOrder == 'u') {
    ListEntriesInStorageOrder(table);
  } else if (request.enumOrder == 's') {
    SortUserEntries(table, BreakMark(request));
  } else {
    return Fail(request, Detail::kBadEnumeration);
  }
  // On an empty list the backward start is -1, which NextWord also reports as exhausted.
  table.cursor = request.enumDirection == 'f' ? 0 : table.wordCount - 1;
  table.enumerating = true;
  table.delivered = 0;
  return 0;
}

int16_t NextWord(UserDictRequest& request) {
  UserWordTable& table = *request.table;
  if (!table.enumerating) return Fail(request, Detail::kNoEnumeration);
  // Limit and direction are read from the request at each call, so the caller must leave them
  // alone until the end. Running out does not lift the freeze; UD_END_ENUM is still needed.
  if (table.delivered >= request.enumLimit || table.cursor < 0 ||
      static_cast<size_t>(table.cursor) >= table.deliveryOrder.size())
    return Fail(request, Detail::kEnumerationExhausted);
  const size_t offset = table.deliveryOrder[static_cast<size_t>(table.cursor)];
  const uint8_t attribute = EntryAttribute(table, offset);
  auto plain = StripBreakMarks(EntryWord(table, offset), BreakMark(request));
  request.enumWord = std::move(plain.text);
  // This overwrites the mask that UD_ADD takes as input, so a later add has to set its own.
  request.breakMask = plain.breaks;
  request.enumLanguage = attribute & kLanguageBits;
  request.enumExclude = attribute & kExcludeFlag;
  table.cursor += request.enumDirection == 'f' ? 1 : -1;
  ++table.delivered;
  return 0;
}

// A successful rebuild also clears the deleted marks from the index, which lets later searches
// stop sooner.
int16_t EndEnumeration(UserDictRequest& request) {
  UserWordTable& table = *request.table;
  if (!table.enumerating) return Fail(request, Detail::kNoEnumerationToEnd);
  // The index was never overwritten, so a rebuild that cannot place a word loses nothing.
  (void)RebuildSlotIndex(table, BreakMark(request));
  table.deliveryOrder.clear();
  table.enumerating = false;
  return 0;
}

int16_t Match(UserDictRequest& request, int attribute) {
  UserWordTable& table = *request.table;
  if (table.enumerating) return Fail(request, Detail::kEnumerating);
  const char mark = BreakMark(request);
  // A pattern starts a new scan. An empty word goes on with the stored pattern, from the entry
  // where the last batch stopped.
  if (!request.word.empty()) {
    const auto bounds = PrepareWordPattern(request.word);
    table.matchMin = static_cast<uint16_t>(bounds.minLength);
    table.matchMax = static_cast<uint16_t>(bounds.maxLength);
    table.pattern = NormalizeWildcards(LowerCaseCopy(request.word));
    table.resumeOffset = 0;
    table.entriesLeft = table.wordCount;
  }
  request.matchCount = 0;
  request.matchText.clear();
  table.matchBytes = 0;
  for (; table.entriesLeft > 0 && table.resumeOffset < table.bytesUsed;
       table.resumeOffset = static_cast<uint16_t>(NextEntry(table, table.resumeOffset)),
       --table.entriesLeft) {
    const uint8_t entry = EntryAttribute(table, table.resumeOffset);
    const int language = entry & kLanguageBits;
    if ((language != 0 && language != attribute) || (entry & kExcludeFlag)) continue;
    const auto plain = StripBreakMarks(EntryWord(table, table.resumeOffset), mark);
    if (plain.text.size() < table.matchMin || plain.text.size() > table.matchMax) continue;
    if (!MatchWildcard(LowerCaseCopy(plain.text), table.pattern)) continue;
    // Leaving by break skips the loop's step, so the entry that found no room comes first in the
    // next batch. With 190 bytes held, a word of 6 still goes in (200), while one of 7 (201)
    // waits.
    if (request.matchCount >= static_cast<int16_t>(kMostMatches) ||
        table.matchBytes + plain.text.size() + 4 > kMatchTextSize)
      break;
    request.matchOffset[static_cast<size_t>(request.matchCount++)] =
        static_cast<int16_t>(request.matchText.size());
    request.matchText += plain.text;
    request.matchText.push_back('\0');
    table.matchBytes = static_cast<uint16_t>(request.matchText.size());
  }
  // An empty batch also rewinds, so the next call with an empty word scans again from the first
  // entry.
  if (request.matchCount == 0) {
    table.resumeOffset = 0;
    table.entriesLeft = table.wordCount;
    return Fail(request, Detail::kNotFound);
  }
  request.detail = Detail::kFound;
  return 0;
}

}  // namespace

std::string_view UserDictRequest::Match(size_t i) const {
  if (i >= static_cast<size_t>(matchCount)) return {};
  // Going through data() ends the view at the word's own terminator; the substr alone would run on
  // through the later matches.
  return std::string_view(matchText).substr(static_cast<size_t>(matchOffset[i])).data();
}

int16_t OpenUserWordTable(UserDictRequest& request) {
  auto table = SizeUserWordTable(request.byteBudget);
  if (!table) return 8;
  if (AllocateUserWordTable(*table, table->indexBytes, table->keyByteCount, table->areaSize) != 0)
    return 8;
  // Handed over only after sizing and allocation have succeeded, so a failure here leaves the
  // request untouched.
  request.table = std::move(table);
  request.openMark = kUserListOpenMark;
  RefreshStats(request);
  return 0;
}

int16_t FindUserWord(UserDictRequest& request, int32_t* exactSlot, int32_t* freeSlot) {
  const UserWordTable& table = *request.table;
  const char mark = BreakMark(request);
  const auto given = StripBreakMarks(request.word, mark);
  const auto pattern = CapitalisationPattern(given.text);
  request.wordCase = pattern.caseClass;
  request.caseMask = pattern.caseMask;
  request.variantCount = 0;
  request.exactIndex = -1;
  int32_t exact = -1, free = -1;
  const WordHash hash = HashWord(LowerCaseCopy(given.text));
  SlotProbe probe(table, hash);
  for (size_t tries = 0; tries < table.probeLimit; ++tries, probe.Next()) {
    const size_t slot = probe.slot();
    const uint16_t offset = table.slots[slot];
    // A new entry takes the first free slot of its sequence, so no variant can lie beyond a slot
    // that was never used.
    if (offset == kNeverUsedSlot) {
      if (free < 0) free = static_cast<int32_t>(slot);
      break;
    }
    // A deleted slot can be reused but does not end the walk: entries placed while it was occupied
    // may lie behind it.
    if (offset == kDeletedSlot) {
      if (free < 0) free = static_cast<int32_t>(slot);
      continue;
    }
    const int language = EntryAttribute(table, offset) & kLanguageBits;
    // The key byte spares the text comparison for many other words on the same sequence. Equal
    // keys prove nothing yet, hence SameWord.
    if (table.keys[slot] != hash.key() || (language != 0 && language != request.attribute))
      continue;
    const std::string_view stored = EntryWord(table, offset);
    if (!SameWord(stored, given.text, mark)) continue;
    const auto variant = StripBreakMarks(stored, mark);
    const auto capitals = CapitalisationPattern(variant.text);
    const size_t v = static_cast<size_t>(request.variantCount);
    request.variantBreakMask[v] = variant.breaks;
    request.variantCase[v] = capitals.caseClass;
    request.variantCaseMask[v] = capitals.caseMask;
    request.variantExclude[v] = EntryAttribute(table, offset) & kExcludeFlag;
    request.variantLanguage[v] = static_cast<int16_t>(language);
    if (capitals == pattern) {
      // Each break asked for must be stored, while extra stored ones do no harm: 0101 against a
      // stored 0111 leaves 0 and is exact, against 0100 it leaves 0001 and the breaks differ.
      if (request.breakMask.bits & ~variant.breaks.bits) {
        request.detail = Detail::kBreaksDiffer;
      } else {
        request.exactIndex = static_cast<int16_t>(v);
        exact = static_cast<int32_t>(slot);
      }
    }
    // The variant arrays have 10 places. The walk may stop here before it has met a free slot,
    // which is why Add tests the count before the slot.
    if (++request.variantCount >= static_cast<int16_t>(kMostVariants)) break;
  }
  if (exactSlot) *exactSlot = exact;
  if (freeSlot) *freeSlot = free;
  return request.variantCount > 0 ? 0 : 8;
}

int16_t UserDictionaryCommand(std::string_view word, int length, int attribute,
                              UserDictRequest& request) {
  if (length < 0 || length > static_cast<int>(kMaxWordLength) ||
      static_cast<size_t>(length) > word.size())
    return Fail(request, Detail::kBadLength);
  if (attribute < 0 || attribute >= 32) return Fail(request, Detail::kBadAttribute);
  // Result and detail start afresh, so a handler need only set what differs from success. Commands
  // above 100 leave these fields alone and, on an open list, end as unknown.
  if (request.command <= 100) {
    request.word.assign(word.substr(0, static_cast<size_t>(length)));
    if (request.breakMarkChar == 0) request.breakMarkChar = '=';
    request.wordLength = static_cast<int16_t>(length);
    request.attribute = static_cast<uint8_t>(attribute);
    request.result = 0;
    request.detail = Detail::kDone;
  }
  if (request.command == UD_OPEN) {
    // Opening twice is refused, as it would replace the table and lose its words.
    if (request.openMark == kUserListOpenMark || OpenUserWordTable(request) != 0)
      return Fail(request, Detail::kNotOpen);
    return 0;
  }
  if (request.openMark != kUserListOpenMark || !request.table)
    return Fail(request, Detail::kNotOpen);
  switch (request.command) {
    case UD_LOOKUP: return Lookup(request);
    case UD_ADD: return Add(request);
    case UD_DELETE: return Delete(request);
    // Closing is accepted during an enumeration too. With the mark gone, UD_OPEN can build a new
    // table.
    case UD_CLOSE:
      request.table.reset();
      request.openMark = 0;
      return 0;
    case UD_BEGIN_ENUM: return BeginEnumeration(request);
    case UD_END_ENUM: return EndEnumeration(request);
    case UD_NEXT: return NextWord(request);
    case UD_MATCH: return Match(request, attribute);
    default: return Fail(request, Detail::kUnknownCommand);
  }
}

}  // namespace crv
