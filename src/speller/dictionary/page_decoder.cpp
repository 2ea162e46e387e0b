/*
 * Turns a packed word page into records. ExpandPage reads fixed-width codes and replaces them by
 * text fragments, following pair codes down to fragments. DecodePage then cuts that text into
 * records, each built on the one before it, so a page can only be decoded from its start.
 * CheckCodeTables tests the tables these steps rely on when the dictionary is opened.
 */
#include "speller/dictionary/page_decoder.h"

#include "base/byte_order.h"
#include "speller/break_mask.h"
#include "speller/character_classes.h"
#include "speller/dictionary/main_dictionary.h"

namespace crv {
namespace {

// A cycle of pair codes would expand without end: a page that expands further is damaged.
constexpr size_t kLongestExpansion = 1 << 18;
constexpr size_t kDeepestPairs = 4096;

// A record's head byte packs a count and two flags: 0xC2 drops 2 characters of the previous word
// and sets both capital flags.
constexpr uint8_t kHeadDropBits = 0x3F;
constexpr uint8_t kHeadStoredCapitals = 0x40;
constexpr uint8_t kHeadInitialCapital = 0x80;
// Lower bytes cannot be part of a word, so the info count, at most 3, also marks where the text
// ends.
constexpr uint8_t kLowestWordCharacter = 4;
constexpr uint8_t kMostInfoBytes = 3;

struct CodeTables {
  std::span<const uint8_t> text, offsets, lengths;
  uint32_t limit = 0;

  // Offsets take two bytes and lengths one. The shorter table decides, so a code below this count
  // can be looked up in both.
  size_t entries() const { return std::min(offsets.size() / 2, lengths.size()); }
  uint16_t offset(uint32_t code) const { return LoadBig<uint16_t>(&offsets[code * 2]); }
};

CodeTables TablesOf(const DictionaryState& state) {
  return {state.section(Section::kFragmentText), state.section(Section::kFragmentOffsets),
          state.section(Section::kFragmentLengths), state.codeLimit};
}

// A pair's two 12-bit codes share the 24 bits of its offset and length entries. Offset 0x1234 with
// length 0x56 gives first 0x456 and second 0x123.
std::pair<uint32_t, uint32_t> PairOf(const CodeTables& tables, uint32_t code) {
  const uint16_t e = tables.offset(code);
  return {static_cast<uint32_t>((e & 0x0F) << 8 | tables.lengths[code]),
          static_cast<uint32_t>(e >> 4)};
}

// Reads W-bit codes, most significant bit first.
class CodeReader {
 public:
  CodeReader(std::span<const uint8_t> page, uint16_t width) : page_(page), width_(width) {}

  // The next code, 0 at the end of the page.
  uint32_t Next() {
    // Bits too few for a whole code are ignored: a 512-byte page of 12-bit codes holds 341 codes
    // and 4 spare bits.
    if (bit_ + width_ > page_.size() * 8) return 0;
    uint32_t code = 0;
    for (uint16_t i = 0; i < width_; ++i, ++bit_)
      code = code << 1 | ((page_[bit_ / 8] >> (7 - bit_ % 8)) & 1);
    return code;
  }

 private:
  std::span<const uint8_t> page_;
  uint16_t width_;
  size_t bit_ = 0;
};

std::optional<std::vector<uint8_t>> ExpandPage(const DictionaryState& state,
                                               std::span<const uint8_t> page) {
  const CodeTables tables = TablesOf(state);
  std::vector<uint8_t> text;
  std::vector<uint32_t> stack;
  CodeReader reader(page, state.codeWidth);
  for (uint32_t code = reader.Next(); code != 0; code = reader.Next()) {
    stack.assign(1, code);
    while (!stack.empty()) {
      const uint32_t c = stack.back();
      stack.pop_back();
      if (c >= tables.entries()) return std::nullopt;
      if (c <= tables.limit) {
        const size_t offset = tables.offset(c), length = tables.lengths[c];
        if (offset + length > tables.text.size()) return std::nullopt;
        text.insert(text.end(), tables.text.begin() + offset,
                    tables.text.begin() + offset + length);
        if (text.size() > kLongestExpansion) return std::nullopt;
      } else {
        const auto [first, second] = PairOf(tables, c);
        // The second code goes on the stack first, so that the first one comes off next and the
        // text keeps its order.
        stack.push_back(second);
        stack.push_back(first);
        if (stack.size() > kDeepestPairs) return std::nullopt;
      }
    }
  }
  return text;
}

// The class of a record whose capitals are stored as capitals.
Capitalisation StoredCapitals(const PageRecord& previous, bool previousStored, size_t kept,
                              bool initial, std::string& text, size_t keptEnd) {
  Capitalisation capitals;
  // Marks for the kept letters are taken over only from a record that stored its capitals too.
  if (previousStored) capitals.caseMask = previous.capitals.caseMask.FirstPositions(kept);
  capitals.caseMask.Clear(0);  // only bit 7 or a stored capital marks position 0
  if (initial) capitals.caseMask.Set(0);
  const bool allKeptMarked = capitals.caseMask.FirstPositions(kept).bits ==
                             BreakMask{~uint64_t{0}}.FirstPositions(kept).bits;
  // The kept part allows all capitals only if each of its letters is marked. After a stored "nato"
  // with four marks, a head that drops 2 with both flags, then "VY", gives "navy" with positions 0
  // to 3 marked and all capitals; "vy" would make it mixed.
  uint8_t caseClass = kept == 0 || allKeptMarked ? kAllCapitals : kMixedCase;
  for (size_t i = keptEnd; i < text.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(text[i]);
    if (IsUpperLetter(c)) {
      // Lower-cased in place, because matching uses the lower-case text and the mask alone keeps
      // the capital.
      text[i] = static_cast<char>(c + 32);
      capitals.caseMask.Set(i);
    } else if (IsLowerLetter(c) && i != 0) {
      caseClass = kMixedCase;
    }
  }
  capitals.caseClass = caseClass;
  return capitals;
}

}  // namespace

bool CheckCodeTables(const DictionaryState& state) {
  if (state.codeWidth < 1 || state.codeWidth > 16) return false;
  const CodeTables tables = TablesOf(state);
  if (tables.offsets.size() < 2 || tables.lengths.empty()) return false;
  const uint32_t codes = uint32_t{1} << state.codeWidth;
  const uint32_t v = tables.offset(0);
  // Keeps the subtraction below from wrapping; the largest allowed value gives limit 0, where all
  // codes from 1 on are pairs.
  if (v >= codes) return false;
  const uint32_t limit = codes - v - 1;
  const size_t entries = std::min<size_t>(tables.entries(), codes);
  // Starts at 1 because code 0 ends a page and its offset entry holds the pair count.
  for (uint32_t c = 1; c < entries; ++c) {
    if (c <= limit) {
      if (tables.offset(c) + size_t{tables.lengths[c]} > tables.text.size()) return false;
    } else {
      const auto [first, second] = PairOf(tables, c);
      if (first == c || second == c || first >= codes || second >= codes) return false;
    }
  }
  return true;
}

// A record is a head byte, the new characters, the info count and the info bytes. After "nation",
// a drop of 3 and the text "ive" give "native".
std::optional<DecodedPage> DecodePage(const DictionaryState& state, std::span<const uint8_t> page) {
  const auto text = ExpandPage(state, page);
  if (!text) return std::nullopt;
  DecodedPage records;
  PageRecord previous;
  bool previousStored = false;
  size_t at = 0;
  while (at < text->size()) {
    const uint8_t head = (*text)[at++];
    const size_t drop = head & kHeadDropBits;
    // The first record has no word before it, so it must drop nothing.
    if (drop > previous.text.size()) return std::nullopt;
    PageRecord record;
    const size_t kept = previous.text.size() - drop;
    record.text.assign(previous.text, 0, kept);
    while (at < text->size() && (*text)[at] >= kLowestWordCharacter)
      record.text.push_back(static_cast<char>((*text)[at++]));
    // An info count of 0 is refused because PageRecord::dialect() reads the byte at infoCount - 1.
    if (at >= text->size() || (*text)[at] == 0 || record.text.empty() ||
        record.text.size() > kMaxWordLength)
      return std::nullopt;
    record.infoCount = (*text)[at++];
    if (record.infoCount > kMostInfoBytes || at + record.infoCount > text->size())
      return std::nullopt;
    for (uint8_t i = 0; i < record.infoCount; ++i) record.info[i] = (*text)[at++];
    const bool stored = head & kHeadStoredCapitals;
    const bool initial = head & kHeadInitialCapital;
    if (stored) {
      record.capitals = StoredCapitals(previous, previousStored, kept, initial, record.text, kept);
    } else if (initial) {
      record.capitals.caseClass = kInitialCapital;
      record.capitals.caseMask.Set(0);
    }
    previousStored = stored;
    // Copied before the record is moved into the list, since the next one is built from its text
    // and marks.
    previous = record;
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace crv
