/*
 * Loads a hyphenation dictionary and finds the breaks of one word from it. A load checks the
 * header, reads the hashed tables and the filter into memory, and on success keeps the file open,
 * because exception pages are read later, when a word first needs them. FindWordBreaks asks the
 * cache about longer words, then collects fragment votes, lets an exception entry flip bits of
 * that result, and offers the outcome to the cache. The lookups share the block's dictionary,
 * which must exist beforehand, and its breakMask, which has to be clear when a new word starts.
 */
#include "speller/hyphen/pattern_file.h"

#include <algorithm>
#include <bit>
#include <new>

#include "base/byte_order.h"
#include "speller/hash_probe.h"
#include "speller/hyphen/command.h"
#include "speller/word_hash.h"

namespace crv {
namespace {

constexpr uint8_t kMagic = 'C';
constexpr uint16_t kFormat = 7;
constexpr uint16_t kFormatB = 2;
constexpr size_t kLanguageAt = 387;
constexpr size_t kModeAt = 491;
constexpr size_t kTablesAt = 396;
constexpr size_t kHeaderSlots = 16;  // the fragment table's first slots are the table header
constexpr size_t kLongestFragment = 8;
constexpr size_t kReadPiece = 16384;
constexpr size_t kFilterProbes = 20;
constexpr size_t kMostWordProbes = 101;
constexpr size_t kShortestCachedPadded = 11;
constexpr uint16_t kWordEntryBit = 0x80;
constexpr size_t kFirstChangeCode = 104;

uint16_t At(std::span<const uint8_t> bytes, size_t offset) {
  return LoadBig<uint16_t>(&bytes[offset]);
}

// The dictionary object stays in the block after a refusal; only its file is closed. Reasons are
// added to resourceFlags, so bits set earlier remain.
int16_t Refuse(HyphenationBlock& block, uint8_t reason) {
  block.resourceFlags |= reason;
  block.dictionary->file.CloseFile();
  return 8;
}

// The check value with the word's length parity in bit 15.
uint16_t ParityCheck(const WordHash& hash, size_t length) {
  return static_cast<uint16_t>(hash.check | (length % 2) << 15);
}

// The hyphenation tables take the probe's key from bits 11-14 of the hash that starts it.
HashProbe TableProbe(size_t start, uint16_t hash, size_t slots, size_t mask = 0) {
  // A hash of 0x5800 gives key 11. The mask is passed for tables whose size is a power of two; for
  // the fragment and word tables the callers mask the start themselves.
  return HashProbe(start, (hash >> 11) & 0x0F, slots, mask);
}

// The sizes are stored before they are tested, so after false the dictionary holds unchecked
// values and its tables must not be used.
bool TakeTableHeader(std::span<const uint8_t> header, HyphenationDictionary& d) {
  d.fragmentProbeLimit = At(header, 2);
  d.longestFragment = At(header, 4);
  const uint16_t firstBreak = At(header, 6), endMargin = At(header, 8);
  d.fragmentSlots = At(header, 10);
  d.fragmentMask = At(header, 12);
  d.wordProbeLimit = At(header, 14);
  d.wordSlots = At(header, 16);
  d.wordMask = At(header, 18);
  d.keyPageProbeLimit = At(header, 20);
  d.exceptionKeySlots = At(header, 22);
  d.value24 = At(header, 24);
  d.value26 = At(header, 26);
  d.filterSize = At(header, 28);
  d.longestScreened = At(header, 30);
  // Both margins are one higher in the file than in use; a zero would wrap to 65535 in the
  // subtraction.
  if (firstBreak == 0 || endMargin == 0) return false;
  d.firstBreak = static_cast<uint16_t>(firstBreak - 1);
  d.endMargin = static_cast<uint16_t>(endMargin - 1);
  // Every index that a mask gives must fall inside its table once the table size is taken off.
  const bool keysFit = d.exceptionKeySlots == 0 || (std::has_single_bit(d.exceptionKeySlots) &&
                                                    d.exceptionKeySlots >= kKeysPerPage);
  // With 1000 slots, a mask up to 1999 passes: index 1999 less 1000 is 999, the last slot. The
  // word table needs 104 slots because Pattern reads codes 1 to 104 from its start without looking
  // at the table size.
  return d.fragmentSlots >= kHeaderSlots && d.fragmentMask < 2u * d.fragmentSlots &&
         d.wordSlots >= kCodeTableSlots && d.wordMask < 2u * d.wordSlots &&
         (d.filterSize == 0 || std::has_single_bit(d.filterSize)) && keysFit;
}

}  // namespace

uint32_t HyphenationDictionary::Pattern(size_t code) const {
  // A code outside the range gives 0, which changes nothing when it is XORed into a mask. Slot
  // bytes 0x12, 0x34, 0x56 become 0x12345600.
  if (code < 1 || code > kCodeTableSlots) return 0;
  const uint8_t* slot = wordSlot(code - 1);
  return uint32_t{slot[0]} << 24 | uint32_t{slot[1]} << 16 | uint32_t{slot[2]} << 8;
}

int16_t LoadHyphenationDictionary(HyphenationBlock& block) {
  HyphenationDictionary& d = *block.dictionary;
  if (!d.file.OpenFileByName(block.dictionaryPath)) {
    block.resourceFlags |= kResourceNotOpened;
    return 8;
  }
  std::array<uint8_t, kHyphenationBlockSize> header{};
  if (!d.file.ReadDirect(header)) return Refuse(block, kResourceReadFailed);
  if (header[0] != kMagic || At(header, 384) != kFormat || header[kLanguageAt] != block.language ||
      At(header, 388) != kFormatB || At(header, 390) != kFormatB)
    return Refuse(block, kResourceBadHeader);
  d.mode = header[kModeAt];
  // The stored block number does not count the first block: 3 puts the tables at 512 * 4 = 2048.
  const uint64_t tablesAt = kHyphenationBlockSize * (1 + uint64_t{At(header, kTablesAt)});
  if (!d.file.SeekFile(tablesAt)) return Refuse(block, kResourceSeekFailed);
  std::array<uint8_t, kTableHeaderSize> tableHeader{};
  if (!d.file.ReadDirect(tableHeader)) return Refuse(block, kResourceReadFailed);
  if (!TakeTableHeader(tableHeader, d)) return Refuse(block, kResourceBadHeader);
  try {
    d.tables.assign(2 * size_t{d.fragmentSlots} + 3 * size_t{d.wordSlots}, 0);
    d.filter.assign(d.filterSize, 0);
    // A key takes two bytes and its value one, so one value page serves two key pages: 4 key pages
    // need 4 + 2 entries, and a single one needs 1 + 1. The entries stay empty until a lookup
    // reads them.
    d.pages.assign(d.keyPages() + (d.keyPages() + 1) / 2, {});
  } catch (const std::bad_alloc&) {
    return Refuse(block, kResourceOutOfMemory);
  }
  // The 32 header bytes just read are also the first 16 fragment slots. They are loaded again so
  // that a slot number indexes the table directly.
  if (!d.file.SeekFile(tablesAt)) return Refuse(block, kResourceSeekFailed);
  for (size_t at = 0; at < d.tables.size(); at += kReadPiece) {
    const auto piece = std::span(d.tables).subspan(at, std::min(kReadPiece, d.tables.size() - at));
    if (!d.file.ReadExact(piece)) return Refuse(block, kResourceReadFailed);
  }
  // The filter follows the two tables in the file, so it is read from where the last piece ended.
  if (!d.file.ReadExact(d.filter)) return Refuse(block, kResourceReadFailed);
  return 0;
}

int16_t FreeHyphenationDictionary(HyphenationBlock& block) {
  block.dictionary.reset();
  return 0;
}

// The fragment starts as the characters at i and i + 1 and grows right and left in turn: i + 2, i
// - 1, i + 3, i - 2, up to eight characters. Growth stops when the next character would lie
// outside the padded word, even if the other side has some left. The running hash h identifies a
// fragment in its slot, while x, the XOR of the successive hashes, decides where the probe starts.
bool VoteFragmentBreak(std::string_view padded, size_t i, const HyphenationDictionary& d) {
  static constexpr int kGrowth[] = {2, -1, 3, -2, 4, -3};
  if (i + 1 >= padded.size()) return false;
  const auto at = [&](size_t p) { return static_cast<uint8_t>(padded[p]); };
  uint16_t h = at(i);
  uint16_t x = h;
  uint8_t newest = at(i + 1), beforeNewest = at(i);
  const auto add = [&](uint8_t c) {
    beforeNewest = newest;
    newest = c;
    h = NextHash(h, c);
    x ^= h;
    // x has already taken the zero; replacing h earlier would change where the fragment is looked
    // up.
    if (h == 0) h = kHashModulus;
  };
  add(at(i + 1));
  // newest already held the character at i + 1, so add copied it here too; the true predecessor is
  // the character at i.
  beforeNewest = at(i);
  bool yes = false, no = false;
  const size_t longest = std::min<size_t>(d.longestFragment, kLongestFragment);
  for (size_t length = 2, step = 0;; ++length) {
    bool matched = false;
    HashProbe fragments = TableProbe(x & d.fragmentMask, x, d.fragmentSlots);
    for (size_t probe = 0; probe <= d.fragmentProbeLimit && !matched; ++probe, fragments.Next()) {
      const size_t slot = fragments.slot();
      const uint8_t* s = d.fragmentSlot(slot);
      // A header slot is passed over without ending the search, though it uses up a probe.
      if (slot < kHeaderSlots) continue;
      if (s[0] == 0 && s[1] == 0) break;
      if ((s[0] & 0x7F) == ((h >> 8) & 0x7F) && s[1] == (h & 0xFF)) {
        ((s[0] & 0x80) ? yes : no) = true;
        matched = true;
      }
    }
    HashProbe words = TableProbe(x & d.wordMask, x, d.wordSlots);
    for (size_t probe = 0; probe <= d.wordProbeLimit && !matched; ++probe, words.Next()) {
      const size_t slot = words.slot();
      const uint8_t* s = d.wordSlot(slot);
      if (s[0] == 0 && s[1] == 0 && s[2] == 0) break;
      // Slots 0 to 103 hold break patterns, whose top bit is plain data, so the mark of a word
      // entry is heeded only from slot 256 on.
      if (slot >= 256 && (s[0] & 0x80)) break;
      if ((s[0] & 0x7F) == (beforeNewest & 0x7F) && (s[1] & 0x7F) == ((h >> 8) & 0x7F) &&
          s[2] == (h & 0xFF)) {
        ((s[1] & 0x80) ? yes : no) = true;
        matched = true;
      }
    }
    if (length >= longest || step >= std::size(kGrowth)) break;
    const int64_t next = static_cast<int64_t>(i) + kGrowth[step++];
    if (next < 0 || next >= static_cast<int64_t>(padded.size())) break;
    add(at(static_cast<size_t>(next)));
  }
  return yes != no;
}

// A word is recognised by its hash and length bits, not by its letters. A store replaces whatever
// shared the index, and a hit overwrites the first mask word instead of adding to it.
bool BreakCache(std::string_view word, CacheOperation operation, HyphenationBlock& block) {
  HyphenationDictionary& d = *block.dictionary;
  const WordHash hash = HashWord(word);
  const size_t index = hash.hash & 0xFF;
  const uint16_t key = ParityCheck(hash, word.size());
  // With the parity in the key, these bits fix the length modulo 8: lengths 9 and 17 both give odd
  // and 0, while 11 gives odd and 1.
  const uint16_t lengthBits = (word.size() >> 1) & 3;
  if (operation == CacheOperation::kLookup) {
    if (d.cacheKeys[index] != key || (d.cacheValues[index] & 3) != lengthBits) return false;
    block.breakMask.SetFirst(uint32_t{static_cast<uint16_t>(d.cacheValues[index] & 0xFFFC)} << 16);
    return true;
  }
  // The low two bits of a value hold the length, which leaves room for the top 14 bits of the
  // first mask word; a result with lower bits set there is not stored.
  if ((block.breakMask.first() & 0x3FFFF) != 0 || block.spellingChanges) return false;
  d.cacheKeys[index] = key;
  d.cacheValues[index] = static_cast<uint16_t>(lengthBits | (block.breakMask.first() >> 16));
  return true;
}

// Answers 0 whether or not the word has an exception; 8 means that a page could not be read.
int16_t LookupExceptionPages(std::string_view word, HyphenationBlock& block) {
  HyphenationDictionary& d = *block.dictionary;
  if (d.exceptionKeySlots == 0) return 0;
  const WordHash hash = HashWord(word);
  const size_t slot = hash.hash & (d.exceptionKeySlots - 1u);
  const uint16_t check = ParityCheck(hash, word.size());
  const size_t keyPage = slot >> 8;
  // A failed read leaves the entry empty, so the next lookup tries the file again. The outer
  // vector is not resized here, which keeps the keys pointer valid while the value page is loaded.
  const auto page = [&](size_t n) -> const std::vector<uint8_t>* {
    if (n >= d.pages.size()) return nullptr;
    if (d.pages[n].empty()) {
      std::vector<uint8_t> bytes(kHyphenationBlockSize);
      if (!d.file.SeekFile(kHyphenationBlockSize * (1 + uint64_t{n})) || !d.file.ReadDirect(bytes))
        return nullptr;
      ++d.pageReads;
      d.pages[n] = std::move(bytes);
    }
    return &d.pages[n];
  };
  const auto* keys = page(keyPage);
  if (!keys) return 8;
  HashProbe probe = TableProbe(slot & 0xFF, hash.hash, kKeysPerPage, kKeysPerPage - 1);
  for (size_t tries = 0; tries <= d.keyPageProbeLimit; ++tries, probe.Next()) {
    const uint16_t stored = LoadBig<uint16_t>(&(*keys)[probe.slot() * 2]);
    if (stored == 0) return 0;
    if (stored != check) continue;
    // With 1024 keys, slot 773 is key 5 of page 3: its value is in page 4 + 1 = 5, in the upper
    // half because 3 is odd, at byte 256 + 5 = 261.
    const auto* values = page(d.keyPages() + (keyPage >> 1));
    if (!values) return 8;
    const uint8_t code = (*values)[((keyPage & 1) << 8) + probe.slot()];
    // XOR lets one pattern both add a missing break and remove a voted one, so it has to come
    // after the votes and only once.
    block.breakMask.SetFirst(block.breakMask.first() ^ d.Pattern(code));
    return 0;
  }
  return 0;
}

namespace {

// Whether the exception list may hold the word, by the filter.
bool FilterLetsThrough(std::string_view word, const HyphenationDictionary& d) {
  if (word.size() > d.longestScreened) return true;
  if (d.filterSize == 0) return false;
  const WordHash hash = HashWord(word);
  const uint8_t check = static_cast<uint8_t>(hash.check);
  // A check byte of 0 cannot be told from an empty slot, so the pages must decide.
  if (check == 0) return true;
  HashProbe probe = TableProbe(hash.hash, hash.hash, d.filterSize, d.filterSize - 1u);
  for (size_t tries = 0; tries < kFilterProbes; ++tries, probe.Next()) {
    if (d.filter[probe.slot()] == check) return true;
    if (d.filter[probe.slot()] == 0) return false;
  }
  return true;
}

}  // namespace

int16_t FindWordBreaks(std::string_view padded, HyphenationBlock& block) {
  HyphenationDictionary& d = *block.dictionary;
  if (padded.size() < 2) return 1;
  const std::string_view word = padded.substr(1, padded.size() - 2);
  const bool cached = padded.size() >= kShortestCachedPadded;
  if (cached && BreakCache(word, CacheOperation::kLookup, block)) return 0;
  // Padded index i is the word's character i - 1; the test for i >= 1 keeps a firstBreak of 0 from
  // wrapping there.
  for (size_t i = d.firstBreak; i + d.endMargin < padded.size(); ++i)
    if (i >= 1 && VoteFragmentBreak(padded, i, d)) block.breakMask.Set(i - 1);
  // If a page cannot be read, the voted breaks stand uncorrected.
  if (FilterLetsThrough(word, d)) (void)LookupExceptionPages(word, block);
  if (cached) (void)BreakCache(word, CacheOperation::kStore, block);
  return 1;
}

// The answer is 1 in every case; a find shows only in breakMask or, in exception mode, in
// spellingChanges and changePosition. Nothing is cleared here, so a caller resets spellingChanges
// first.
int16_t LookupWordEntry(std::string_view word, HyphenationBlock& block) {
  HyphenationDictionary& d = *block.dictionary;
  const WordHash hash = HashWord(word);
  const uint16_t check = ParityCheck(hash, word.size());
  const size_t limit =
      d.exceptionMode ? kMostWordProbes : std::min<size_t>(kMostWordProbes, d.wordProbeLimit + 1u);
  HashProbe probe = TableProbe(hash.hash & d.wordMask, hash.hash, d.wordSlots);
  for (size_t tries = 0; tries < limit; ++tries, probe.Next()) {
    const uint8_t* s = d.wordSlot(probe.slot());
    if (s[0] == 0 && s[1] == 0 && s[2] == 0) return 1;
    if (!(s[0] & kWordEntryBit) || (uint16_t{s[1]} << 8 | s[2]) != check || (s[0] & 0x7F) == 0)
      continue;
    // The low seven bits hold the code plus one. A first byte of 0xEC gives 108 - 1 = 107, in
    // exception mode a change at position 3; 0xFF gives the highest position, 22.
    const size_t code = (s[0] & 0x7Fu) - 1;
    if (d.exceptionMode) {
      if (code < kFirstChangeCode) continue;
      block.spellingChanges = 1;
      d.changePosition = static_cast<uint16_t>(code - kFirstChangeCode);
      return 1;
    }
    if (code >= kFirstChangeCode) return 1;
    block.breakMask.SetFirst(block.breakMask.first() ^ d.Pattern(code + 1));
    return 1;
  }
  return 1;
}

}  // namespace crv
