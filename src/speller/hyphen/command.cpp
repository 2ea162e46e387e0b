/*
 * Finds the places where a word may be broken at the end of a line. A session opens a block that
 * holds the dictionary, sends words through it and closes it; the steps all pass through one
 * command function, which resets the flags and stores the result in the block. A word is
 * lower-cased, freed of elided prefix and split-off suffix, and its core is matched against the
 * dictionary. The breaks found are thinned out by a vowel rule, moved back to positions in the
 * whole word and completed at the hyphens. A break at position p falls after the character p.
 */
#include "speller/hyphen/command.h"

#include <array>
#include <new>

#include "speller/capitalisation.h"
#include "speller/character_classes.h"
#include "speller/dictionary/main_dictionary.h"
#include "speller/hash_probe.h"
#include "speller/spell_request.h"
#include "speller/word_hash.h"

namespace crv {
namespace {

constexpr size_t kAffixSlots = 256;
// Building and searching share this limit, so an affix that was placed is also reached by the
// search. It is the capacity of the two code lists as well.
constexpr size_t kAffixProbes = 25;
constexpr uint16_t kAffixFlagged = 0x8000;
constexpr size_t kShortestCore = 3;

// The elided prefixes and split-off suffixes, all with break code 0.
constexpr std::string_view kBuiltinAffixes[] = {
    "c'",    "d'",   "j'",    "l'",   "m'",   "n'",     "s'",  "t'",  "v'",  "-t-il", "-t-elle",
    "-t-on", "-il",  "-elle", "-on",  "-ils", "-elles", "-je", "-tu", "-y",  "-en",   "-y-en",
    "-la",   "-las", "-lo",   "-los", "-a",   "-as",    "-o",  "-os", "-no", "-na",   "-nas"};

// A slot of 0 is empty. The low 15 bits hold the check value of an affix; the top bit says that
// its break code is found in the two parallel lists, at the index where flaggedSlots names the
// slot.
struct AffixTable {
  std::array<uint16_t, kAffixSlots> slots{};
  std::array<uint8_t, kAffixProbes> flaggedSlots{};
  std::array<uint8_t, kAffixProbes> codes{};
};

// The probe sequence of the affix table: from the key byte k, with k mod 4 as the probe's key,
// moving before the step grows.
template <class Visit>
void ProbeAffixes(WordHash hash, Visit&& visit) {
  // For key 5 the probe key is 1 and the first step 2, so the slots are 5, 7, 11, 17 and so on,
  // the step growing by 2 after each move.
  HashProbe probe(hash.key(), hash.key() % 4, kAffixSlots, 0, ProbeOrder::kMoveThenGrow);
  for (size_t tries = 0; tries < kAffixProbes; ++tries, probe.Next())
    if (!visit(probe.slot())) return;
}

// Built on first use and then shared. Placement follows the same probe sequence as
// FindBuiltinAffix, so a change to one must be made in the other.
const AffixTable& BuiltinAffixes() {
  static const AffixTable table = [] {
    AffixTable t;
    for (const std::string_view affix : kBuiltinAffixes) {
      const WordHash hash = HashWord(affix);
      ProbeAffixes(hash, [&](size_t slot) {
        if ((t.slots[slot] & 0x7FFF) == hash.check) return false;  // a false hit: leave it out
        if (t.slots[slot] != 0) return true;
        t.slots[slot] = hash.check;
        return false;
      });
    }
    return t;
  }();
  return table;
}

bool IsVowelOrY(uint8_t c) { return IsVowel(c) || c == 'y' || c == 'Y'; }

// Punctuation and hyphens count like a vowel, so a part that contains one keeps its breaks. An
// empty part has none.
bool PartHasVowel(std::string_view part) {
  for (const char c : part) {
    const uint8_t u = static_cast<uint8_t>(c);
    if (IsVowelOrY(u) || HasClass(u, kPunctuation) || c == '-') return true;
  }
  return false;
}

// Step 5: the elided prefix and the split-off suffix that the core leaves out.
void FindCore(std::string_view copy, uint8_t language, size_t& start, size_t& end,
              uint8_t& prefixCode) {
  if (language == kLanguageFrench || language == kLanguageItalian) {
    for (size_t i = 0; i < copy.size(); ++i) {
      uint8_t code = 0;
      if (copy[i] == '\'' && FindBuiltinAffix(copy.substr(0, i + 1), code)) {
        start = i + 1;
        prefixCode = code;
        break;
      }
    }
  }
  if (language == kLanguageFrench || language == kLanguagePortuguese) {
    // The scan runs backwards without stopping, so the longest known suffix wins: in "va-t-il"
    // first "-il" sets the end to 3, then "-t-il" sets it to 1. The test for j above 0 keeps the
    // end from wrapping below zero.
    for (size_t j = copy.size(); j-- > start;) {
      uint8_t code = 0;
      if (copy[j] == '-' && j > 0 && FindBuiltinAffix(copy.substr(j), code)) end = j - 1;
    }
  }
}

// Steps 12 and 13: the breaks of an unchanged spelling, and the breaks at hyphens.
void FinishMasks(std::string_view copy, std::string_view core, size_t end, bool split,
                 HyphenationBlock& block) {
  const size_t n = copy.size();
  if (!block.spellingChanges) {
    BreakMask changed = block.breakMask;
    if (!core.empty() && IsVowel(static_cast<uint8_t>(core[0]))) changed.Clear(0);
    if (n >= 1 && n - 1 < core.size() && IsVowel(static_cast<uint8_t>(core[n - 1])))
      changed.Clear(n - 1);
    // Two neighbouring breaks enclose a single letter. If it is a vowel, the break before it goes:
    // without a prefix, breaks at 2 and 3 around a vowel at 3 leave the one at 3.
    for (size_t p = 1; p < n; ++p)
      if (block.breakMask.Test(p) && block.breakMask.Test(p + 1) && p + 1 < core.size() &&
          IsVowel(static_cast<uint8_t>(core[p + 1])))
        changed.Clear(p);
    block.changedBreakMask = changed;
  }
  const bool french = block.language == kLanguageFrench;
  for (size_t i = 0; i + 1 < n; ++i) {
    if (copy[i] != '-') continue;
    const bool consonantNext = !IsVowelOrY(static_cast<uint8_t>(copy[i + 1]));
    // With no suffix split off, every hyphen seen here is a break. Otherwise French wants a
    // consonant after it, and other languages take just the hyphens behind the core. In "va-t-il"
    // the hyphen before t is a break and the one before i is not.
    const bool set = !split || (i <= end ? french && consonantNext : !french || consonantNext);
    if (set) {
      block.breakMask.Set(i);
      block.changedBreakMask.Set(i);
    }
  }
}

// The results are emptied first, so an early return leaves no breaks of the previous word. A
// return of 0 without breaks is normal for short words; 8 means an error, with its flag set.
int16_t HyphenateOneWord(std::string_view word, HyphenationBlock& block) {
  block.breakMask = {};
  block.changedBreakMask = {};
  block.hyphenMask = {};
  block.spellingChanges = 0;
  block.changedWord.clear();
  if (!block.dictionary) {
    block.errorFlags |= kHyphenNoDictionary;
    return 8;
  }
  if (word.size() < kShortestCore) return 0;
  if (word.size() > kMaxWordLength) {
    block.errorFlags |= kHyphenTooLong;
    return 8;
  }
  // Must be taken from the given word, before the copy is lower-cased.
  const Capitalisation capitals = CapitalisationPattern(word);
  block.wordCase = capitals.caseClass;
  block.caseMask = capitals.caseMask;
  std::string copy(word);
  for (size_t i = 0; i < copy.size(); ++i) {
    if (copy[i] == ':' || copy[i] == '.') {
      block.wordFlags |= kHyphenHasStop;
      return 0;
    }
    if (copy[i] == '-') block.hyphenMask.Set(i);
    if (copy[i] == '/') block.wordFlags |= kHyphenHasSlash;
    copy[i] = LowerLetter(copy[i]);
  }
  const size_t n = copy.size();
  size_t start = 0, end = n - 1;
  uint8_t prefixCode = 0;
  FindCore(copy, block.language, start, end, prefixCode);
  HyphenationDictionary& d = *block.dictionary;
  if (d.mode == 'i') {
    if (!block.hyphenMask.empty()) {
      block.wordFlags |= kHyphenOnlyAtHyphens;
      block.breakMask = block.changedBreakMask = block.hyphenMask;
      return 0;
    }
    if (block.wordFlags & kHyphenHasSlash) return 0;
  }
  // The end lies before the start when a suffix follows the prefix directly; the core is then
  // empty.
  std::string core = copy.substr(start, end >= start ? end - start + 1 : 0);
  if (core.size() >= 2 && core.ends_with("'s")) core.resize(core.size() - 2);
  const bool elided = block.language == kLanguageFrench || block.language == kLanguageItalian;
  // The prefix code fills the first eight positions. It is stored before the length test, so a
  // word with too short a core keeps the breaks of its prefix.
  if (elided && prefixCode) {
    block.breakMask.SetFirst(block.breakMask.first() | uint32_t{prefixCode} << 24);
    block.changedBreakMask.SetFirst(block.changedBreakMask.first() | uint32_t{prefixCode} << 24);
  }
  if (core.size() < kShortestCore) return 0;
  d.exceptionMode = 0;
  (void)FindWordBreaks(" " + core + " ", block);
  switch (block.language) {
    case kLanguageEnglish:
    case kLanguageDutch:
    case kLanguageGerman:
    case kLanguageScandinavian7:
    case kLanguageScandinavian13:
      // This mode is on for the one call below and off again afterwards, because the dictionary
      // object serves the following words too.
      d.exceptionMode = 1;
      (void)HyphenateWord(core, block);
      d.exceptionMode = 0;
      break;
    default: break;
  }
  (void)RestrictBreaksByVowels(core, block);
  // Turns core positions into word positions: after a prefix of two characters, a break at 3
  // becomes 5. The prefix code follows the shift, which would otherwise move it as well.
  block.breakMask.bits >>= start;
  block.breakMask.SetFirst(block.breakMask.first() | uint32_t{prefixCode} << 24);
  const bool split = end < n - 1;
  if (split && (block.language != kLanguageFrench ||
                (end + 2 < n && !IsVowelOrY(static_cast<uint8_t>(copy[end + 2])))))
    block.breakMask.Set(end + 1);
  FinishMasks(copy, core, end, split, block);
  // A break at the start position would leave one letter of the core behind the prefix, as in
  // "l'a".
  if (block.language == kLanguageItalian || (block.language == kLanguageFrench && start == 2)) {
    block.breakMask.Clear(start);
    block.changedBreakMask.Clear(start);
  }
  // The work was done in lower case, so the changed spelling gets the capitals of the given word
  // back.
  ApplyCapitalisation(block.changedWord, block.wordCase, block.caseMask, kLowerCase);
  return 0;
}

}  // namespace

// Compares check values, not text. An empty slot ends the search, and the code is written only on
// a hit.
bool FindBuiltinAffix(std::string_view part, uint8_t& code) {
  const AffixTable& table = BuiltinAffixes();
  const WordHash hash = HashWord(part);
  bool found = false;
  ProbeAffixes(hash, [&](size_t slot) {
    const uint16_t value = table.slots[slot];
    if (value == 0) return false;
    if ((value & 0x7FFF) != hash.check) return true;
    found = true;
    code = 0;
    if (value & kAffixFlagged)
      for (size_t k = 0; k < kAffixProbes; ++k)
        if (table.flaggedSlots[k] == slot) code = table.codes[k];
    return false;
  });
  return found;
}

int16_t RestrictBreaksByVowels(std::string_view core, HyphenationBlock& block) {
  const size_t n = core.size();
  BreakMask& mask = block.breakMask;
  mask = mask.FirstPositions(n == 0 ? 0 : n - 1);
  // The parts are measured by the breaks as they came in, so clearing one does not shift the
  // limits of the next part.
  const BreakMask original = mask;
  size_t partStart = 0;
  bool havePrevious = false;
  size_t previous = 0;
  for (size_t p = 0; p + 1 < n; ++p) {
    if (!original.Test(p)) continue;
    // A part without a vowel loses the break on either side. In "abcdef" with breaks at 1 and 3,
    // "cd" has none, so both go.
    if (!PartHasVowel(core.substr(partStart, p + 1 - partStart))) {
      mask.Clear(p);
      if (havePrevious) mask.Clear(previous);
    }
    havePrevious = true;
    previous = p;
    partStart = p + 1;
  }
  // Tests the text after the last remaining break, which the loop above did not see: "abst" with a
  // break at 1 loses it because of "st".
  for (size_t p = n; p-- > 0;) {
    if (!mask.Test(p)) continue;
    if (!PartHasVowel(core.substr(p + 1))) mask.Clear(p);
    break;
  }
  return 0;
}

int16_t OpenHyphenationDictionary(HyphenationBlock& block) {
  if (block.dictionaryPath.empty()) {
    block.errorFlags |= kHyphenNoDictionary;
    return 8;
  }
  if (block.dictionary) return 0;
  try {
    block.dictionary = std::make_unique<HyphenationDictionary>();
  } catch (const std::bad_alloc&) {
    block.resourceFlags |= kResourceOutOfMemory;
    return 8;
  }
  if (LoadHyphenationDictionary(block) != 0) {
    // A dictionary that failed to load is dropped, since the other commands take a non-null
    // pointer to mean a loaded one.
    block.dictionary.reset();
    block.errorFlags |= kHyphenNoDictionary;
    return 8;
  }
  return 0;
}

int16_t HyphenationCommand(std::string_view word, HyphenationBlock& block) {
  block.errorFlags = 0;
  block.wordFlags = 0;
  block.resourceFlags = 0;
  switch (block.command) {
    case kHyphenOpen: block.result = OpenHyphenationDictionary(block); break;
    case kHyphenWord: block.result = HyphenateOneWord(word, block); break;
    case kHyphenClose: block.result = FreeHyphenationDictionary(block); break;
    default: block.result = 8;
  }
  return block.result;
}

// On either failure hyphenation is switched off for the session and no block remains, which makes
// HyphenateIntoRequest return 8 and CloseSessionHyphenation do nothing.
void OpenSessionHyphenation(SpellRequest& request) {
  try {
    request.hyphenationBlock = std::make_unique<HyphenationBlock>();
  } catch (const std::bad_alloc&) {
    request.hyphenate = 0;
    request.dictionaryInfo |= kInfoNoHyphenation;
    return;
  }
  HyphenationBlock& block = *request.hyphenationBlock;
  block.language = request.language;
  block.dictionaryPath = request.hyphPath;
  block.command = kHyphenOpen;
  if (HyphenationCommand({}, block) != 0) {
    request.dictionaryInfo |= kInfoNoHyphenation;
    request.hyphenationBlock.reset();
    request.hyphenate = 0;
  }
}

void CloseSessionHyphenation(SpellRequest& request) {
  if (!request.hyphenationBlock) return;
  request.hyphenationBlock->command = kHyphenClose;
  (void)HyphenationCommand({}, *request.hyphenationBlock);
  request.hyphenationBlock.reset();
}

namespace {

constexpr uint8_t kChangesAsOptionA = 0x40;  // of the dictionary state's option byte

}  // namespace

int16_t HyphenateIntoRequest(std::string_view word, SpellRequest& request) {
  if (!request.hyphenationBlock) return 8;
  HyphenationBlock& block = *request.hyphenationBlock;
  block.command = kHyphenWord;
  const int16_t result = HyphenationCommand(word, block);
  // Copied whatever the result, so the request does not keep the breaks of an earlier word.
  request.breakMask = block.breakMask;
  if (block.spellingChanges) {
    request.wordInfo |= kWordSpellingChanges;
    request.wordInfo |=
        (request.dictionaryState && (request.dictionaryState->optionByte & kChangesAsOptionA))
            ? kWordChangeOptionA
            : kWordChangeOptionB;
    request.changedWord = block.changedWord;
    request.changedBreakMask = block.changedBreakMask;
    // The block restored the capitals of the text it was given; here the case that the lookup
    // recorded is applied to the request's own copy.
    ApplyCapitalisation(request.changedWord, request.lookupState->wordClass,
                        request.lookupState->caseMask, kLowerCase);
  }
  return result;
}

}  // namespace crv
