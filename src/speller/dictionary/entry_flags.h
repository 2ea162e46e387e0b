// The flags of a found dictionary entry and the bits of its info word: one table for every part of
// the speller that reads them. Entry flags come from the first info byte of a record in a
// dictionary with compound data and from its dialect byte; the info word is the first info byte's
// low nibble over the second info byte.
#pragma once

#include <cstdint>

namespace crv {

// Entry flags (FoundEntry::flags, LookupState::entryFlags), with the bit of the first info byte
// that gives each.
inline constexpr uint8_t kEntryDoubtful = 0x01;  // bit 6
// English entries of the hash section (bit 6 of their first array): no word on its own, so not a
// part of a hyphenated word; with an elided prefix split off, doubtful capitals.
inline constexpr uint8_t kEntryNotAlone = 0x02;
inline constexpr uint8_t kEntryStartsCompound = 0x04;  // bit 4: may be the head of a compound
inline constexpr uint8_t kEntryFlagBit5 = 0x08;        // bit 5: keeps a German 0x10 from doubt
// Bit 6 of a German lower-case word: doubtful use, or a word that may follow a number.
inline constexpr uint8_t kEntryDoubtfulUse = 0x10;
inline constexpr uint8_t kEntryWrong = 0x20;           // bit 7 in German: listed as wrong
inline constexpr uint8_t kEntryChangesAtBreak = 0x40;  // a break stored in the dialect byte
inline constexpr uint8_t kEntryDutchMark = 0x80;       // bit 7 in Dutch
// Entries with any of these are not put into the verified-word cache.
inline constexpr uint8_t kEntryNotCached =
    kEntryDoubtful | kEntryDoubtfulUse | kEntryWrong | kEntryChangesAtBreak;

// The info word (FoundEntry::info). Of a compound's parts: the class nibble in bits 8-11, and in
// the low byte the join flag (bit 7), the join type (bits 5-6), the mark of a tail (bit 3) and a
// head's linking code (bits 0-4, all five set for none).
inline constexpr int16_t kInfoEndsCompound = 0x0008;  // may be the tail of a compound
inline constexpr int16_t kInfoLinkingCode = 0x001F;
inline constexpr int16_t kInfoJoinType = 0x0060;
inline constexpr int16_t kInfoJoinAllowed = 0x0080;
inline constexpr int16_t kInfoClassNibble = 0x0F00;
inline constexpr int16_t kInfoAllBreakBits = 0x0400;  // a dialect byte with its six low bits set

// Whether an entry may end a compound. The tail mark lies inside a head's linking code: in a head
// that has no linking element all five bits are set for "none", and the mark is not the head's.
inline bool MayEndCompound(int16_t info, uint8_t flags) {
  if (!(info & kInfoEndsCompound)) return false;
  return !(flags & kEntryStartsCompound) || (info & kInfoLinkingCode) != kInfoLinkingCode;
}

// The article byte of English dictionaries without compound data.
inline constexpr uint8_t kArticleTakesAn = 0x01;
inline constexpr uint8_t kArticleCheckOnly = 0x20;

}  // namespace crv
