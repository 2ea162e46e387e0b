/*
 * Opens a session's main dictionary, closes it and fetches its word pages. OpenMainDictionary
 * tests the 1024-byte header first, then creates the dictionary, look-up and analysis states and
 * lets ReadDictionaryHeader size and fill the resident sections. LoadPage works only after that,
 * since it needs the page size, the code tables and a slot for the page. A failed open answers
 * kSpellError and leaves its reason as a bit in openStatus or dictionaryInfo.
 */
#include "speller/dictionary/main_dictionary.h"

#include <bit>
#include <new>

#include "base/byte_order.h"
#include "speller/hyphen/command.h"
#include "speller/spell_request.h"

namespace crv {
namespace {

// Header fields, by their offset.
constexpr size_t kMagicAt = 0;
constexpr uint8_t kMagic = 'C';
constexpr size_t kFormatAAt = 384;
constexpr uint16_t kFormatA = 6;
constexpr size_t kLanguageAt = 387;
constexpr size_t kFormatBAt = 388;
constexpr uint16_t kFormatB = 5;
constexpr size_t kPageSizeAt = 392;
constexpr size_t kHeaderPagesAt = 394;
constexpr size_t kDialectLettersAt = 405;
constexpr size_t kKeyLengthAt = 501;
constexpr size_t kPageCountAt = 502;
constexpr size_t kLongestWordAt = 504;
constexpr size_t kCodeWidthAt = 524;

// Where each section's size stands in the header.
constexpr std::array<size_t, kSectionCount> kSectionSizeAt = {
    492,                      // A
    518,                      // fragment text
    520,                      // fragment offsets
    522,                      // fragment lengths
    490,                      // page index
    512,                      // prefix table
    494, 496, 498, 508, 506,  // analysis sections 1, 2, 3, 4, 5
    510,                      // key pairs
    514,                      // alternates
    516,                      // rules
    488,                      // X
};

// Languages whose variant must be one bit from 16 to 16384.
bool ChecksVariant(uint8_t language) {
  switch (language) {
    case kLanguageFrench:
    case kLanguageGerman:
    case kLanguageDutch:
    case kLanguagePortuguese:
    case kLanguageScandinavian13:
    case kLanguageEnglish: return true;
    default: return false;
  }
}

// Numbers in the file are big-endian. The offset is not checked here, so callers pass only offsets
// whose two bytes lie inside the header.
uint16_t HeaderValue(std::span<const uint8_t> header, size_t at) {
  return LoadBig<uint16_t>(&header[at]);
}

void TakeHeaderValues(std::span<const uint8_t> header, DictionaryState& state) {
  state.pageSize = HeaderValue(header, kPageSizeAt);
  state.headerPages = HeaderValue(header, kHeaderPagesAt);
  for (size_t s = 0; s < kSectionCount; ++s)
    state.sectionSize[s] = HeaderValue(header, kSectionSizeAt[s]);
  state.keyLength = header[kKeyLengthAt];
  state.pageCount = HeaderValue(header, kPageCountAt);
  state.longestWord = HeaderValue(header, kLongestWordAt);
  state.codeWidth = HeaderValue(header, kCodeWidthAt);
}

// The fields of a key-pair entry end at their first space.
std::string_view KeyField(std::span<const uint8_t> entry) {
  // The result points into the section's bytes instead of copying them, so it lives only as long
  // as that section is neither resized nor freed. "ab  " gives "ab"; a field without a space gives
  // all four characters.
  const auto* text = reinterpret_cast<const char*>(entry.data());
  size_t length = 0;
  while (length < 4 && text[length] != ' ') ++length;
  return {text, length};
}

void TakeKeyPairs(DictionaryState& state) {
  const auto table = state.section(Section::kKeyPairs);
  state.keyPairs.clear();
  // An incomplete last entry is ignored: a table of 20 bytes gives two pairs.
  for (size_t at = 0; at + kKeyPairSize <= table.size(); at += kKeyPairSize)
    state.keyPairs.push_back({KeyField(table.subspan(at, 4)), KeyField(table.subspan(at + 4, 4))});
}

// The prefix table's groups must lie inside it.
bool TakePrefixTable(DictionaryState& state) {
  // Without the table the group count stays 0, and WalkPrefixes then visits nothing.
  if (!state.has(Section::kPrefixTable)) return true;
  const auto table = state.section(Section::kPrefixTable);
  if (table.size() < 6) return false;
  state.prefixGroups = LoadBig<uint16_t>(&table[0]);
  state.prefixBase = LoadBig<uint16_t>(&table[2]);
  // The stored position counts from 1. A stored 0 wraps to 65535, beyond what a 16-bit section
  // size can hold, so WalkPrefixes then finds no pair table.
  state.prefixPairs = static_cast<uint16_t>(LoadBig<uint16_t>(&table[4]) - 1);
  // Each group takes one byte in each of four columns after the three values: 10 groups need 46
  // bytes.
  return 6 + size_t{state.prefixGroups} * 4 <= table.size();
}

// Whether the sizes and tables agree with one another.
bool IsConsistent(const DictionaryState& state) {
  if (state.keyLength < 1 || state.keyLength > kLongestPageKey) return false;
  // The page index holds four bytes for each page, so 300 pages need at least 1200 bytes.
  if (size_t{state.pageCount} * 4 > state.sectionSize[static_cast<size_t>(Section::kPageIndex)])
    return false;
  if (state.pageCount > 0 && state.pageSize == 0) return false;
  // The code tables matter only for decoding pages, so a dictionary without pages passes without
  // them.
  return state.pageCount == 0 || CheckCodeTables(state);
}

}  // namespace

// Needs request.dictionaryState with its file already open. It leaves the file position behind the
// last section, so the caller must seek before reading pages.
int16_t ReadDictionaryHeader(std::span<const uint8_t> header, SpellRequest& request) {
  DictionaryState& state = *request.dictionaryState;
  TakeHeaderValues(header, state);
  try {
    for (size_t s = 0; s < kSectionCount; ++s)
      if (state.sectionSize[s] != 0)
        state.sections[s].assign(state.sectionSize[s] + (s == kSectionCount - 1 ? 1 : 0), 0);
    state.workArea.assign(kWorkAreaSize, 0);
  } catch (const std::bad_alloc&) {
    request.openStatus |= kOpenOutOfMemory;
    return kSpellError;
  }
  // The sections start after the header pages and all word pages: with pages of 512 bytes, 2
  // header pages and 100 word pages that is 512 * 102 = 52224. The 64-bit product cannot overflow.
  const uint64_t sectionsAt = uint64_t{state.pageSize} * (state.headerPages + state.pageCount);
  if (!state.file.SeekFile(sectionsAt)) {
    request.openStatus |= kOpenSeekError;
    return kSpellError;
  }
  // The sections stand back to back, so the reads must follow the enum's order, which is also that
  // of kSectionSizeAt. The last section's extra byte is left out of the read and stays 0.
  for (size_t s = 0; s < kSectionCount; ++s) {
    auto bytes = std::span(state.sections[s]).first(state.sectionSize[s]);
    if (!state.file.ReadExact(bytes)) {
      request.openStatus |= kOpenReadError;
      return kSpellError;
    }
  }
  if (state.section(Section::kFragmentOffsets).size() >= 2) {
    // The first offset entry holds no offset but the number of pair codes, which take the top of
    // the code range. With 12-bit codes and 1000 pairs the limit is 4096 - 1000 - 1 = 3095, and
    // codes 3096 to 4095 are pairs.
    const uint32_t v = LoadBig<uint16_t>(state.section(Section::kFragmentOffsets).data());
    const uint32_t codes = state.codeWidth <= 16 ? uint32_t{1} << state.codeWidth : 0;
    state.codeLimit = static_cast<uint16_t>(codes > v ? codes - v - 1 : 0);
  }
  // The pairs are views into the section, so they can be taken only once it has its final size and
  // bytes.
  TakeKeyPairs(state);
  state.ruleCount =
      static_cast<uint16_t>(state.sectionSize[static_cast<size_t>(Section::kRules)] / kRuleFields);
  state.ruleLimit = state.ruleCount;
  if (!TakePrefixTable(state) || !IsConsistent(state)) {
    request.openStatus |= kOpenBadHeader;
    return kSpellError;
  }
  state.decodedPages.assign(state.pageCount, nullptr);
  return 0;
}

int16_t OpenMainDictionary(SpellRequest& request) {
  // The earlier states go first, so a failed open cannot leave the previous dictionary in use.
  request.dictionaryState.reset();
  request.lookupState.reset();
  request.analysisState.reset();
  DictionaryFile file;
  if (!file.OpenFileByName(request.mainPath)) {
    request.openStatus |= kOpenFileNotOpened;
    return kSpellError;
  }
  std::array<uint8_t, kDictionaryHeaderSize> header{};
  if (!file.ReadDirect(header)) {
    request.openStatus |= kOpenReadError;
    return kSpellError;
  }
  if (header[kMagicAt] != kMagic || HeaderValue(header, kFormatAAt) != kFormatA ||
      HeaderValue(header, kFormatBAt) != kFormatB) {
    request.openStatus |= kOpenBadHeader;
    return kSpellError;
  }
  // This comes before the language test, so hyphenation is opened even when the main dictionary is
  // then refused for its language.
  if (request.hyphenate) OpenSessionHyphenation(request);
  if (header[kLanguageAt] != request.language) {
    request.openStatus |= kOpenLanguageMismatch;
    return kSpellError;
  }
  try {
    request.dictionaryState = std::make_unique<DictionaryState>();
    request.lookupState = std::make_unique<LookupState>();
    request.analysisState = std::make_unique<AnalysisState>();
  } catch (const std::bad_alloc&) {
    request.openStatus |= kOpenOutOfMemory;
    return kSpellError;
  }
  DictionaryState& state = *request.dictionaryState;
  state.file = std::move(file);
  request.result = ReadDictionaryHeader(header, request);
  if (request.result != 0) return kSpellError;
  // Reading the sections moved the file position to their end; this takes it back to the first
  // word page.
  if (!state.file.SeekFile(kPageAreaStart)) {
    request.openStatus |= kOpenSeekError;
    return kSpellError;
  }
  if (ChecksVariant(request.language)) {
    const auto variant = static_cast<uint16_t>(request.variant);
    // A variant with nothing above its low four bits ends the open. Other odd values are only
    // noted and the open goes on: 0x05 fails, 0x30 is noted as not a single bit, 0x10 passes
    // without a note.
    if ((variant & ~0x000Fu) == 0) {
      request.dictionaryInfo |= kInfoVariantTooLow;
      return kSpellError;
    }
    if (!std::has_single_bit(variant) || variant < 16 || variant > (16 << 10))
      request.dictionaryInfo |= kInfoVariantNotABit;
  }
  state.open = true;
  request.openStatus |= kOpenDone;
  request.breakMarkChar = '=';
  if (header[kDialectLettersAt] == 'E' && header[kDialectLettersAt + 1] == 'N') {
    if (header[kDialectLettersAt + 2] == 'C') request.dictionaryInfo |= 0x06;
    if (header[kDialectLettersAt + 2] == 'M') request.dictionaryInfo |= 0x07;
  }
  // A page read fills the whole buffer, so its size must be exactly one page; -1 says that it
  // holds none yet.
  if (state.pageSize != 0) state.pageBuffer.assign(state.pageSize, 0);
  state.currentPage = -1;
  return 0;
}

int16_t CloseDictionaries(SpellRequest& request) {
  request.dictionaryState.reset();
  request.lookupState.reset();
  request.analysisState.reset();
  CloseSessionHyphenation(request);
  // Only the done bit is cleared, so the reasons of an earlier failure stay readable.
  request.openStatus &= static_cast<uint8_t>(~kOpenDone);
  return 0;
}

// Looks for the page among the decoded ones, then in the buffer, and only then in the file. The
// caller shares ownership, so its records outlive a close.
std::shared_ptr<const DecodedPage> LoadPage(DictionaryState& state, size_t page) {
  if (page >= state.pageCount) return nullptr;
  if (auto decoded = state.decodedPages[page]) return decoded;
  if (state.currentPage != static_cast<int32_t>(page)) {
    if (!state.file.SeekFile(kPageAreaStart + uint64_t{page} * state.pageSize) ||
        !state.file.ReadDirect(state.pageBuffer)) {
      // A failed read may have overwritten part of the buffer, so it must no longer pass for the
      // page it held.
      state.currentPage = -1;
      return nullptr;
    }
    state.currentPage = static_cast<int32_t>(page);
    ++state.pageReads;
  }
  auto records = DecodePage(state, state.pageBuffer);
  // A damaged page is not remembered: the next call decodes it again and fails again.
  if (!records) return nullptr;
  auto decoded = std::make_shared<const DecodedPage>(std::move(*records));
  state.decodedPages[page] = decoded;
  return decoded;
}

}  // namespace crv
