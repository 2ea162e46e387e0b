/*
 * Finds a word in the user lists, the verified-word cache, the hash section or the dictionary's
 * pages, and lists words that fit a pattern or a set of letters. LookUpWord tries the sources in
 * that order; a French or Dutch word that fails may get one more try with its accents restored or
 * folded. For the pages, a key picks a range from the page index and ScanPages reads it, with
 * request.function deciding between an exact search and a filter over the records. Found entries
 * pile up in request.lookupState, so entryCount has to be reset before a fresh scan; listed words
 * go to the request's suggestions.
 */
#include "speller/dictionary/look_up.h"

#include <algorithm>
#include <cstring>

#include "base/scope_guard.h"
#include "speller/accent_fold.h"
#include "speller/character_classes.h"
#include "speller/check/add_suggestion.h"
#include "speller/check/analysis.h"
#include "speller/dictionary/entry_flags.h"
#include "speller/dictionary/main_dictionary.h"
#include "speller/dictionary/prefix_table.h"
#include "speller/dictionary/prepare_word.h"
#include "speller/forms/affixes.h"
#include "speller/hash_probe.h"
#include "speller/hyphen/command.h"
#include "speller/spell_request.h"
#include "speller/suggest/letter_words.h"
#include "speller/user/word_list.h"
#include "speller/wildcard.h"
#include "speller/word_hash.h"

namespace crv {
namespace {

// The dialect byte.
constexpr uint8_t kDialectCheckOnly = 0x20;
constexpr uint8_t kDialectLowBits = 0x3F;
constexpr size_t kLongestHashedWord = 32;
constexpr size_t kHashProbes = 2;
constexpr size_t kLongestLetterKeyWord = 24;

bool IsCheck(const SpellRequest& request) {
  return request.function == SF_CHECK || request.function == SF_CHECK_PLAIN;
}

}  // namespace

// The answer depends on the searched word as well as the record: bit 6 in German reads as doubtful
// use only while the look-up's word class is lower case. A German record with 0x90 gives
// kEntryWrong and kEntryStartsCompound, 0x24 together; in another language the same byte gives
// 0x04, plus the Dutch mark in Dutch. Without the kAnalysis2 section, or with fewer than two info
// bytes, there are no flags at all.
uint8_t EntryFlagsOf(const PageRecord& record, const SpellRequest& request) {
  const DictionaryState& state = *request.dictionaryState;
  if (!state.has(Section::kAnalysis2) || record.infoCount < 2) return 0;
  const uint8_t b = record.flagsByte();
  const uint8_t language = request.language;
  uint8_t flags = 0;
  if (b & 0x80)
    flags |= language == kLanguageGerman  ? kEntryWrong
             : language == kLanguageDutch ? kEntryDutchMark
                                          : 0;
  if (b & 0x10) flags |= kEntryStartsCompound;
  if (b & 0x40)
    flags |= language == kLanguageGerman && request.lookupState->wordClass == kLowerCase
                 ? kEntryDoubtfulUse
                 : kEntryDoubtful;
  if (b & 0x20) flags |= kEntryFlagBit5;
  return flags;
}

bool DropsListedWord(const PageRecord& record, const SpellRequest& request) {
  const uint8_t flags = EntryFlagsOf(record, request);
  if (flags & kEntryDoubtful) return true;
  if (request.dictionaryState->has(Section::kAnalysis2) && (flags & kEntryDoubtfulUse)) return true;
  return request.language == kLanguageGerman && record.capitals.caseClass == kLowerCase &&
         (flags & kEntryWrong) && (flags & kEntryChangesAtBreak);
}

namespace {

// A flags byte of 0x13 with a second info byte of 0x88 gives 0x0388. A record with only two info
// bytes has no low byte, so its join and linking bits read as zero.
int16_t AttributeWordOf(const PageRecord& record) {
  if (record.infoCount < 2) return 0;
  int16_t word = static_cast<int16_t>((record.flagsByte() & 0x0F) << 8);
  if (record.infoCount == 3) word = static_cast<int16_t>(word | record.info[1]);
  return word;
}

bool CarriesBreakData(const SpellRequest& request) {
  return request.dictionaryState->has(Section::kAnalysis2) ||
         request.language == kLanguageScandinavian13;
}

// Adds a found entry; answers whether it decides the scan at once.
bool TakeFoundEntry(const PageRecord& record, SpellRequest& request) {
  LookupState& lookup = *request.lookupState;
  const DictionaryState& state = *request.dictionaryState;
  uint8_t flags = EntryFlagsOf(record, request);
  // German keeps the flag (a word that may follow a number) unless the entry starts compounds.
  if (state.has(Section::kAnalysis2) && (flags & kEntryDoubtfulUse) &&
      (request.language != kLanguageGerman || (flags & kEntryStartsCompound))) {
    // A German lower-case head with bit 6 trades doubtful use for plain doubt, unless bit 5 spares
    // it: a first byte of 0x50 arrives as 0x14 and leaves as 0x05, while 0x70 arrives as 0x1C and
    // leaves as 0x0C.
    flags = static_cast<uint8_t>(flags & ~kEntryDoubtfulUse);
    if (request.language != kLanguageGerman || !(flags & kEntryFlagBit5)) flags |= kEntryDoubtful;
  }
  if (request.language == kLanguageGerman && record.capitals.caseClass == kInitialCapital)
    flags = static_cast<uint8_t>(flags & ~kEntryWrong);
  FoundEntry entry{
      .capitals = record.capitals, .breaks = {}, .info = AttributeWordOf(record), .flags = flags};
  if (CarriesBreakData(request)) {
    // The low six bits have three readings, and all six set must be tested first because that
    // value also fits the second. 0x3F only marks the info word; 0x25 has bit 5 and the number 5,
    // which stores a break at position 4; 0x05 is class code 5. Zero and 0x20 alone carry nothing
    // here.
    const uint8_t d = record.dialect() & kDialectLowBits;
    if (d == kDialectLowBits) {
      entry.info = static_cast<int16_t>(entry.info | kInfoAllBreakBits);
    } else if ((d & 0x20) && (d & 0x1F)) {
      // An entry listed as wrong keeps its break position but not the flag for it.
      if (!(flags & kEntryWrong)) {
        entry.flags |= kEntryChangesAtBreak;
        flags |= kEntryChangesAtBreak;  // the look-up reports the stored break too
      }
      entry.breaks.Set((d & 0x1F) - 1u);
      request.breakMask.SetFirst(entry.breaks.first());
    } else if (!(d & 0x20) && (d & 0x1F)) {
      entry.classCode = d & 0x1F;
    }
  }
  if (state.has(Section::kAnalysis1)) {
    lookup.entryClassByte = record.beforeDialect();
    (void)DecodeEntryClasses(entry.info, request);
  }
  // Entries beyond the table's capacity are dropped, but the steps below still run for them, so an
  // exact match can still end the scan.
  if (lookup.entryCount < kMostFoundEntries) lookup.entries[lookup.entryCount++] = entry;
  // The first entry's flags stand in for the whole look-up until an entry with the word's own
  // capitals replaces them below.
  if (lookup.entryCount == 1) lookup.entryFlags = flags;
  if (!state.has(Section::kAnalysis1) && request.language == kLanguageEnglish &&
      !state.has(Section::kAnalysis2)) {
    lookup.articleByte = record.beforeDialect();
  }
  // Only an entry with the same case class and the same capital positions decides the scan. Others
  // are kept while the scan goes on, since the same letters may be listed again with other
  // capitals.
  if (record.capitals.caseClass == lookup.wordClass &&
      record.capitals.caseMask == lookup.caseMask && !(flags & kEntryWrong)) {
    lookup.entryFlags = flags;
    return true;
  }
  return false;
}

// A listed word goes into the suggestion list unless its entry says it is doubtful.
int16_t OfferListedWord(const PageRecord& record, SpellRequest& request) {
  if (DropsListedWord(record, request)) return kSpellNotFound;
  const uint8_t flags = EntryFlagsOf(record, request);
  std::string candidate = record.text;
  const int16_t added = AddAnalysedSuggestion(candidate, record.capitals, flags, request);
  if (added == kSpellError) return kSpellError;
  // A full list answers kSpellCorrect to make ScanPages stop. kSpellNotFound here only means that
  // the scan should go on, also after a word was added.
  if (request.suggestionCount >= static_cast<int16_t>(kMostSuggestions) ||
      request.suggestionBytes >= static_cast<int16_t>(kSuggestionTextSize))
    return kSpellCorrect;
  return kSpellNotFound;
}

// The pattern comes from request.word, not from the word handed to ScanPages, and the length
// limits in the dictionary state have to belong to that same pattern. The lengths are compared
// first, which spares most of the wildcard work.
bool ListedByPattern(const PageRecord& record, const SpellRequest& request) {
  const DictionaryState& state = *request.dictionaryState;
  return record.text.size() >= state.patternMin && record.text.size() <= state.patternMax &&
         MatchWildcard(record.text, request.word);
}

// A listed word may use fewer letters than were given but not more; a negative minimum counts as
// zero.
bool ListedByLetters(const PageRecord& record, std::string_view word, const SpellRequest& request) {
  return record.text.size() >= static_cast<size_t>(std::max<int16_t>(request.minLetters, 0)) &&
         record.text.size() <= word.size() && HasLetterSupply(record.text, request);
}

}  // namespace

// In English the high nibble of the dialect byte must share a bit with the variant, and the low
// nibble must too unless it is zero. For variant 0x41, a byte of 0x40 counts and 0x42 does not.
// Elsewhere one shared bit anywhere is enough. Check-only records count for SF_CHECK alone, so
// SF_CHECK_PLAIN and the listing commands pass them over.
bool RecordCounts(const PageRecord& record, const SpellRequest& request) {
  if (record.infoCount == 0) return false;
  const uint8_t d = record.dialect();
  const uint8_t variant = static_cast<uint8_t>(request.variant);
  if (request.language == kLanguageEnglish) {
    if (!(d & 0xF0 & variant)) return false;
    if ((d & 0x0F) && !(d & 0x0F & variant)) return false;
    const bool checkOnly = !request.dictionaryState->has(Section::kAnalysis2) &&
                           (record.beforeDialect() & kArticleCheckOnly);
    return !checkOnly || request.function == SF_CHECK;
  }
  if (!(d & variant)) return false;
  return (d & kDialectLowBits) != kDialectCheckOnly || request.function == SF_CHECK;
}

// The key has exactly keyLength characters: "cat" with length 4 becomes those three letters and
// one pad character. A start at or past the word's end gives a key of padding only.
std::string PageKey(std::string_view word, size_t from, size_t keyLength, char pad) {
  std::string key(keyLength, pad);
  for (size_t i = 0; i < keyLength && from + i < word.size(); ++i) key[i] = word[from + i];
  return key;
}

// The count is the number of pages after the first, so a range with count 0 still names one page,
// even when the index is empty; callers test pageCount beforehand. With page keys a, c, c, e, a
// search for c ends with lo at 3, starts from page 2, steps back to page 1 and answers first 1,
// count 1. A search for b answers page 0, the last page whose key is not greater.
PageRange FindPages(std::string_view key, const DictionaryState& state) {
  const size_t k = state.keyLength;
  const auto index = state.section(Section::kPageIndex);
  const auto keyOf = [&](size_t page) {
    return std::string_view(reinterpret_cast<const char*>(&index[page * 4]), k);
  };
  const std::string_view wanted = key.substr(0, std::min(k, key.size()));
  const size_t n = state.pageCount;
  size_t lo = 0, hi = n;  // the first page whose key is greater
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (keyOf(mid) <= wanted) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  PageRange range{.first = lo == 0 ? 0 : lo - 1, .count = 0};
  while (range.first > 0 && keyOf(range.first - 1) == wanted) --range.first;
  while (range.first + range.count + 1 < n && keyOf(range.first + range.count + 1) == wanted)
    ++range.count;
  return range;
}

PageRange FindPagesBetween(std::string_view low, std::string_view high,
                           const DictionaryState& state) {
  const PageRange from = FindPages(low, state);
  const PageRange to = FindPages(high, state);
  // The larger value keeps the unsigned subtraction from wrapping when the high key falls before
  // the low one. If low starts at page 3 and high at 7 with count 1, the result is first 3, count
  // 5, which covers pages 3 to 8.
  const size_t last = std::max(to.first + to.count, from.first);
  return {.first = from.first, .count = last - from.first};
}

int16_t ScanPages(std::string_view word, const PageRange& pages, SpellRequest& request) {
  if (word.empty()) return kSpellNotFound;
  DictionaryState& state = *request.dictionaryState;
  LookupState& lookup = *request.lookupState;
  bool collected = false;
  bool remembered = false;
  uint8_t rememberedFlags = 0;
  BreakMask rememberedBreaks;
  for (size_t page = pages.first; page <= pages.first + pages.count; ++page) {
    const auto records = LoadPage(state, page);
    // A page that cannot be loaded ends the scan as not found, whatever was collected from earlier
    // pages.
    if (!records) return kSpellNotFound;
    if (IsCheck(request)) {
      // The binary search relies on the page's records being sorted by text. Records with equal
      // text stand side by side, and the loop below visits each of them.
      auto at = std::partition_point(records->begin(), records->end(),
                                     [&](const PageRecord& r) { return r.text < word; });
      for (; at != records->end() && at->text == word; ++at) {
        if (!RecordCounts(*at, request)) continue;
        collected = true;
        const bool lowerWrong =
            at->capitals.caseClass == kLowerCase && (EntryFlagsOf(*at, request) & kEntryWrong);
        // After a lower-case entry listed as wrong, the next counting entry of the same text is
        // still added, but the flags and break of the wrong one are put back over it. The scan
        // then ends, and LookUpWord sees kEntryWrong. The kLookupSsSpelling flag switches this
        // off.
        if (remembered && !lowerWrong && !(lookup.flags & kLookupSsSpelling)) {
          (void)TakeFoundEntry(*at, request);
          lookup.entryFlags = rememberedFlags;
          request.breakMask = rememberedBreaks;
          return kSpellCorrect;
        }
        if (TakeFoundEntry(*at, request)) return kSpellCorrect;
        if (lowerWrong && !remembered) {
          remembered = true;
          rememberedFlags = EntryFlagsOf(*at, request);
          rememberedBreaks = request.breakMask;
        }
      }
      continue;
    }
    for (const PageRecord& record : *records) {
      if (!RecordCounts(record, request)) continue;
      bool listed = false;
      if (request.function == SF_MATCH) listed = ListedByPattern(record, request);
      if (request.function == SF_LETTERS) listed = ListedByLetters(record, word, request);
      if (!listed) continue;
      collected = true;
      // Any answer other than kSpellNotFound, be it an error or a full list, ends the whole scan
      // and not just this page.
      const int16_t offered = OfferListedWord(record, request);
      if (offered != kSpellNotFound) return offered;
    }
  }
  // A check finds only a counting word equal to the searched one: what the suggestion list holds
  // (the parts of a split, a correction) is no entry of the dictionary.
  if (IsCheck(request)) return collected ? kSpellCorrect : kSpellNotFound;
  return collected || request.suggestionCount > 0 ? kSpellCorrect : kSpellNotFound;
}

int16_t LookUpInPages(std::string_view word, SpellRequest& request) {
  const DictionaryState& state = *request.dictionaryState;
  if (word.size() > state.longestWord || state.pageCount == 0) return kSpellNotFound;
  const PageRange pages = FindPages(PageKey(word, 0, state.keyLength, ' '), state);
  // A look-up is a check whatever command asks for it: the split step looks up its parts.
  int16_t found;
  {
    const ScopedValue checking(request.function,
                               IsCheck(request) ? request.function : int16_t{SF_CHECK});
    found = ScanPages(word, pages, request);
  }
  if (found != kSpellCorrect) return found;
  // The inner block has ended, so hyphenation runs under the caller's own command again. Its
  // result is ignored: a word stays found even if it cannot be hyphenated. Words listed as wrong
  // are not hyphenated.
  if (request.hyphenate && !(request.lookupState->entryFlags & kEntryWrong))
    (void)HyphenateIntoRequest(word, request);
  return kSpellCorrect;
}

// The verified-word cache: 256 entries of 4 bytes in the dictionary's work area.
int16_t LookUpVerifiedWord(std::string_view word, uint8_t wordClass, SpellRequest& request) {
  DictionaryState& state = *request.dictionaryState;
  // The cache has no place for the positions of mixed capitals, so such words go on to the other
  // sources.
  if (state.workArea.size() < kWorkAreaSize || wordClass == kMixedCase || word.empty())
    return kSpellNotFound;
  const WordHash hash = HashWord(word);
  const uint8_t* entry = &state.workArea[(hash.check & 0xFF) * 4];
  const uint8_t entryClass = (entry[0] >> 5) & 0x03;
  // The slot does not hold the word's letters. A hit rests on the length modulo 32, the last
  // character and 15 hash bits, on top of the check byte that chose the slot. A first byte of zero
  // marks an empty slot, and an entry whose case class is above the word's does not match, since
  // the word lacks the capitals it asks for.
  if (entry[0] == 0 || entryClass > wordClass || (entry[0] & 0x1F) != (word.size() & 0x1F) ||
      entry[1] != static_cast<uint8_t>(word.back()) ||
      ((entry[2] & 0x7F) << 8 | entry[3]) != (hash.hash & 0x7FFF))
    return kSpellNotFound;
  LookupState& lookup = *request.lookupState;
  FoundEntry found;
  // A hit rebuilds the capitals from the class alone: position 0 for an initial capital, every
  // position of the word for all capitals. The info word, breaks and other flags are not stored,
  // which is why entries that depend on the doubt, wrong or break flags must stay out of the
  // cache.
  found.capitals.caseClass = entryClass;
  if (entryClass == kInitialCapital) found.capitals.caseMask.Set(0);
  if (entryClass == kAllCapitals)
    found.capitals.caseMask = BreakMask{~uint64_t{0}}.FirstPositions(word.size());
  found.flags = (entry[2] & 0x80) ? kEntryDutchMark : 0;
  lookup.entries[0] = found;
  lookup.entryCount = 1;
  lookup.entryFlags = found.flags;
  if (request.language == kLanguageEnglish) lookup.articleByte = (entry[0] & 0x80) ? 1 : 0;
  if (request.hyphenate) (void)HyphenateIntoRequest(word, request);
  return kSpellCorrect;
}

// Call this right after a successful look-up, because the article bit and the Dutch mark are taken
// from the lookup state. A new word simply replaces whatever occupied its slot.
void CacheVerifiedWord(std::string_view word, uint8_t entryClass, SpellRequest& request) {
  DictionaryState& state = *request.dictionaryState;
  if (state.workArea.size() < kWorkAreaSize || word.empty()) return;
  const WordHash hash = HashWord(word);
  uint8_t* entry = &state.workArea[(hash.check & 0xFF) * 4];
  const LookupState& lookup = *request.lookupState;
  const bool flag =
      request.language == kLanguageEnglish
          ? (lookup.articleByte & kArticleTakesAn) != 0
          : request.language == kLanguageDutch && (lookup.entryFlags & kEntryDutchMark);
  // Bits 0-4 hold the length, 5-6 the case class and 7 the language's mark. A five-letter word of
  // class 1 gives 0x25, or 0xA5 with the mark.
  entry[0] = static_cast<uint8_t>(entryClass << 5 | (word.size() & 0x1F) | (flag ? 0x80 : 0));
  entry[1] = static_cast<uint8_t>(word.back());
  // Bit 7 carries the Dutch mark, so the hash loses its top bit: 0x9ABC is stored as 0x1A and
  // 0xBC, and the look-up masks its own hash to 0x1ABC before comparing.
  entry[2] =
      static_cast<uint8_t>((lookup.entryFlags & kEntryDutchMark) | ((hash.hash >> 8) & 0x7F));
  entry[3] = static_cast<uint8_t>(hash.hash);
}

int16_t ProbeHashSection(std::string_view word, SpellRequest& request) {
  const DictionaryState& state = *request.dictionaryState;
  const auto section =
      state.has(Section::kAnalysis1) ? std::span<const uint8_t>() : state.section(Section::kA);
  const size_t size = section.size();
  // The section is three byte arrays of equal length, and that length must be a power of two for
  // the mask below. For 12288 bytes, 6144 & 12288 gives 4096, a third of the size. Sizes of
  // another form can give too large a result, as 7 gives 3; the next test rejects those before any
  // array is read out of bounds.
  const size_t slots = (size / 2) & size;
  if (slots == 0 || 3 * slots > size || word.empty()) return kSpellNotFound;
  LookupState& lookup = *request.lookupState;
  const WordHash hash = HashWord(word);
  const uint8_t c0 = static_cast<uint8_t>(hash.check), c1 = static_cast<uint8_t>(hash.check >> 8);
  HashProbe probe(hash.hash & (slots - 1), c0, slots);
  for (size_t tries = 0; tries < kHashProbes; ++tries, probe.Next()) {
    const size_t slot = probe.slot();
    const uint8_t a1 = section[slot], a2 = section[slots + slot], a3 = section[2 * slots + slot];
    // In English the top bits of the first array are entry flags, not variants, so they must not
    // be tested against the variant.
    const bool variantFits =
        request.language == kLanguageEnglish || (a1 & 0xC0 & request.variant) != 0;
    if ((a1 & 0x1F) == (word.size() & 0x1F) && (a2 & 0x7F) == c1 && a3 == c0 && variantFits &&
        lookup.entryCount < kMostFoundEntries) {
      FoundEntry& entry = lookup.entries[lookup.entryCount++];
      entry = {};
      entry.capitals.caseClass = (a2 & 0x80) ? kInitialCapital : kLowerCase;
      // An entry that asks for more capitals than the word has does not count, and neither does
      // any entry for a mixed-case word; the next probe is tried instead.
      if (entry.capitals.caseClass <= lookup.wordClass && lookup.wordClass != kMixedCase) {
        if (entry.capitals.caseClass == kInitialCapital) entry.capitals.caseMask.Set(0);
        // Bit 5 becomes kEntryDoubtful and bit 6 kEntryNotAlone: 0x45 belongs to a five-letter
        // word and shifts down to 0x02.
        if (request.language == kLanguageEnglish)
          entry.flags = (a1 >> 5) & (kEntryDoubtful | kEntryNotAlone);
        lookup.entryFlags = entry.flags;
        return kSpellCorrect;
      }
    }
  }
  if (lookup.entryCount == 1) lookup.entryCount = 0;
  return kSpellNotFound;
}

int16_t LookUpByHash(std::string_view word, SpellRequest& request) {
  // The slots keep only five bits of the length. Up to 32 these are all distinct, with 32 stored
  // as 0, but 33 would look like 1.
  if (word.size() > kLongestHashedWord) return kSpellNotFound;
  const int16_t found = ProbeHashSection(word, request);
  if (found == kSpellCorrect && request.hyphenate) (void)HyphenateIntoRequest(word, request);
  return found;
}

int16_t FindInUserLists(std::string_view word, SpellRequest& request, uint8_t entryClass,
                        UserListMatch* match) {
  if (request.userLists.empty()) return kSpellNotFound;
  const LookupState& lookup = *request.lookupState;
  bool haveBest = false;
  UserListMatch best;
  const UserDictRequest* bestList = nullptr;
  for (UserDictRequest* list : request.userLists) {
    if (!list || !list->table || list->table->wordCount == 0) continue;
    list->command = UD_LOOKUP;
    list->breakMask = {};
    if (UserDictionaryCommand(word, static_cast<int>(word.size()), request.language, *list) != 0)
      continue;
    for (size_t v = 0; v < static_cast<size_t>(list->variantCount); ++v) {
      const UserListMatch variant{{list->variantCase[v], list->variantCaseMask[v]},
                                  list->variantBreakMask[v]};
      if (variant.capitals.caseClass == entryClass &&
          variant.capitals.caseMask == lookup.caseMask) {
        // An exclusion with exactly the word's capitals ends the search with -1, so later lists
        // cannot bring the word back. The first exact match decides, which makes the order of the
        // lists matter.
        if (list->variantExclude[v]) return -1;
        if (match) *match = variant;
        request.matchedList = list;
        return kSpellCorrect;
      }
      if (list->variantExclude[v]) continue;
      // Among the other variants the highest case class wins, and on a tie the one found first.
      if (!haveBest || variant.capitals.caseClass > best.capitals.caseClass) {
        best = variant;
        bestList = list;
        haveBest = true;
      }
    }
  }
  if (!haveBest) return kSpellNotFound;
  // Another capitalisation of a listed word is found with the capitals it is listed with, which the
  // check then compares with the word's; German, which capitalises its nouns, takes only a
  // lower-case variant so.
  if (match) *match = best;
  if (request.language == kLanguageGerman && best.capitals.caseClass != kLowerCase)
    return kSpellNotFound;
  request.matchedList = bestList;
  return kSpellCorrect;
}

int16_t LookUpUserLists(std::string_view word, SpellRequest& request) {
  LookupState& lookup = *request.lookupState;
  UserListMatch match;
  const int16_t found = FindInUserLists(word, request, lookup.wordClass, &match);
  if (found == kSpellCorrect) {
    request.wordInfo |= kWordInUserList;
    // The user list's entry replaces everything collected so far and carries no flags or info
    // word.
    lookup.entryCount = 1;
    lookup.entries[0] = {.capitals = match.capitals, .breaks = match.breaks, .info = 0, .flags = 0};
    lookup.entryFlags = 0;
    return kSpellCorrect;
  }
  // LookUpWord tests this bit next and then leaves the dictionary unasked, so an excluded word
  // stays unknown even if the dictionary lists it.
  if (found == -1) request.checkInfo |= kCheckExcluded;
  return kSpellNotFound;
}

namespace {

// A capitalised word of a variant that writes its capitals without accents: the accented word it
// stands for, whose entries (and breaks) the look-up then reports.
int16_t LookUpWithoutCapitalAccents(std::string_view word, SpellRequest& request) {
  LookupState& lookup = *request.lookupState;
  if (lookup.wordClass == kLowerCase || word.empty() || !IsVowel(static_cast<uint8_t>(word[0])))
    return kSpellNotFound;
  if (RestoreCapitalAccents(word, request) != kSpellCorrect) return kSpellNotFound;
  if (request.suggestionCount == 0) return kSpellCorrect;  // found in a user list
  const std::string accented = LowerCaseCopy(request.Suggestion(0));
  // ScanPages appends to the entries, so those left from the failed look-up must go first.
  lookup.entryCount = 0;
  if (LookUpInPages(accented, request) != kSpellCorrect) return kSpellNotFound;
  lookup.source |= kSourcePages;
  return kSpellCorrect;
}

}  // namespace

int16_t LookUpWord(std::string_view word, SpellRequest& request) {
  LookupState& lookup = *request.lookupState;
  const DictionaryState& state = *request.dictionaryState;
  if (LookUpUserLists(word, request) == kSpellCorrect) return kSpellCorrect;
  if ((request.checkInfo & kCheckExcluded) || word.size() > state.longestWord)
    return kSpellNotFound;
  lookup.entryCount = 0;
  const bool trailingHyphen = request.edgeFlags[kTrailingHyphen];
  const bool eitherHyphen = trailingHyphen || request.edgeFlags[kLeadingHyphen];
  int16_t found = kSpellNotFound;
  // A trailing hyphen or SF_CHECK_PLAIN sends the word straight to the pages. A leading hyphen
  // still allows the cache but not the hash section.
  if (request.function != SF_CHECK_PLAIN && !trailingHyphen) {
    found = LookUpVerifiedWord(word, lookup.wordClass, request);
    if (found == kSpellCorrect) {
      lookup.source |= kSourceCache;
    } else if (!eitherHyphen) {
      found = LookUpByHash(word, request);
      if (found == kSpellCorrect) lookup.source |= kSourceHash;
    }
  }
  if (found != kSpellCorrect) {
    // A hash probe may have left an entry whose letters matched but whose capitals did not fit.
    lookup.entryCount = 0;
    found = LookUpInPages(word, request);
    if (found == kSpellCorrect) {
      lookup.source |= kSourcePages;
      // A doubtful use gets an answer of its own. It is not cached, and being neither correct nor
      // not found, it also skips the steps for wrong words and accents below.
      if (lookup.entryFlags & kEntryDoubtfulUse) {
        request.checkInfo |= kCheckDoubtful;
        lookup.source |= kSourceDoubtful;
        found = kSpellDoubtful;
      } else if (!(lookup.entryFlags & kEntryNotCached) &&
                 lookup.entries[0].capitals.caseClass != kMixedCase) {
        CacheVerifiedWord(word, lookup.entries[0].capitals.caseClass, request);
      }
    }
  }
  // Returning here keeps a word listed as wrong from being rescued by the accent steps below.
  if (found == kSpellCorrect && (lookup.entryFlags & kEntryWrong)) {
    request.wordInfo |= kWordListedAsWrong;
    return kSpellNotFound;
  }
  if (found == kSpellNotFound && request.language == kLanguageFrench && (request.variant & 0x80))
    found = LookUpWithoutCapitalAccents(word, request);
  if (found == kSpellNotFound && request.language == kLanguageDutch) {
    std::string folded(word);
    if (FoldAccents(folded, kFoldGraveAndAcute) &&
        LookUpInPages(folded, request) == kSpellCorrect) {
      lookup.flags |= kLookupAccentFolded;
      // The dictionary's spelling is the answer, capitalised as the entry and the word ask.
      const Capitalisation& entry = lookup.entries[0].capitals;
      ApplyCapitalisation(folded, entry.caseClass, entry.caseMask, lookup.wordClass);
      SetCorrection(folded, request);
      return kSpellCorrected;
    }
  }
  if (lookup.entryCount > 1) {
    // Entries with the lowest case class come first, and equal ones keep the order in which they
    // were found, so entries[0] is the least capitalised spelling.
    std::stable_sort(lookup.entries.begin(), lookup.entries.begin() + lookup.entryCount,
                     [](const FoundEntry& a, const FoundEntry& b) {
                       return a.capitals.caseClass < b.capitals.caseClass;
                     });
  }
  return found;
}

int16_t ListPatternWords(std::string_view pattern, SpellRequest& request) {
  DictionaryState& state = *request.dictionaryState;
  if (pattern.size() > state.longestWord) return kSpellError;
  const size_t k = state.keyLength;
  std::string low(k, ' '), high(k, ' ');
  // The two keys only need to enclose the matching words, since ScanPages tests each record
  // against the pattern. With key length 4, "ca*" gives c, a, 0x01, 0x01 as the low key and c, a,
  // 0xFF, 0xFE as the high one. From the third character on the low key keeps its spaces until a
  // star, which only widens the range.
  for (size_t i = 0; i < k && i < pattern.size(); ++i) {
    if (pattern[i] == '*') {
      std::fill(low.begin() + static_cast<ptrdiff_t>(i), low.end(), '\x01');
      std::fill(high.begin() + static_cast<ptrdiff_t>(i), high.end(), '\xFF');
      break;
    }
    high[i] = pattern[i] == '?' ? '\xFF' : pattern[i];
    if (i < 2) low[i] = pattern[i] == '?' ? '\x01' : pattern[i];
  }
  if (high.back() == '\xFF') high.back() = '\xFE';
  if (state.pageCount == 0) return kSpellNotFound;
  const int16_t scanned = ScanPages(pattern, FindPagesBetween(low, high, state), request);
  if (scanned == kSpellError) return kSpellError;
  return request.suggestionCount > 0 ? kSpellCorrect : kSpellNotFound;
}

int16_t ListLetterWords(std::string_view word, SpellRequest& request) {
  DictionaryState& state = *request.dictionaryState;
  if (word.size() > state.longestWord) return kSpellError;
  state.letterCounts = {};
  // The cast matters: a plain char may be negative for accented letters and would index outside
  // the table.
  for (const char c : word) ++state.letterCounts[static_cast<uint8_t>(c)];
  if (state.pageCount == 0 || word.empty()) return kSpellNotFound;
  // Shorter words take their keys from the prefix table alone; without one they list nothing.
  if (word.size() > kLongestLetterKeyWord) {
    // A word made from these letters starts with one of them, so its page lies between the
    // smallest and the largest. The bytes are compared unsigned, as the page keys are; a signed
    // comparison would put accented letters before a.
    const auto [smallest, largest] = std::minmax_element(
        word.begin(), word.end(),
        [](char a, char b) { return static_cast<uint8_t>(a) < static_cast<uint8_t>(b); });
    const std::string low = PageKey(std::string(1, *smallest), 0, state.keyLength, '\0');
    const std::string high = PageKey(std::string(1, *largest), 0, state.keyLength, '\xFF');
    if (ScanPages(word, FindPagesBetween(low, high, state), request) == kSpellError)
      return kSpellError;
  } else if (CollectLetterKeys(word, request) == kSpellError) {
    return kSpellError;
  }
  return request.suggestionCount > 0 ? kSpellCorrect : kSpellNotFound;
}

}  // namespace crv
