/*
 * Finds split-off prefixes and endings in a hashed affix table, and decides whether a stem may
 * carry them. A dictionary entry's class byte is unpacked into class bits on the shared
 * LookupState; CheckLaForm later intersects these with the classes of the split-off parts, while
 * CheckElision judges the letters where the parts meet. The class fields describe the latest
 * look-up, so LookUpWithLists clears them first, and the checks must run before another word is
 * looked up.
 */
#include "speller/forms/affixes.h"

#include "base/byte_order.h"
#include "speller/character_classes.h"
#include "speller/dictionary/look_up.h"
#include "speller/dictionary/main_dictionary.h"
#include "speller/hash_probe.h"
#include "speller/spell_request.h"
#include "speller/word_hash.h"

namespace crv {
namespace {

constexpr size_t kAffixEntrySize = 4;
constexpr size_t kAffixProbes = 8;
constexpr uint16_t kPronounForm = 0x8000;

// Compares for equality with the whole text, so "-t-il" does not match "-il". The French pronoun
// rules rely on this to tell the two forms apart.
bool EndsWithAny(std::string_view text, std::initializer_list<std::string_view> endings) {
  for (const std::string_view ending : endings)
    if (text == ending) return true;
  return false;
}

}  // namespace

// Counts h in either case, without telling a silent h from an aspirated one.
bool IsVowelOrH(char c) {
  const uint8_t u = static_cast<uint8_t>(c);
  return IsVowel(u) || c == 'h' || c == 'H';
}

// Entries are four bytes: a class word, then a prefix bit and a 15-bit check. A match rests on the
// check alone, as the table holds no text to compare. The entry is written on success and left
// untouched otherwise.
int16_t LookUpAffix(std::string_view text, bool restricted, const SpellRequest& request,
                    AffixEntry* entry) {
  const auto table = request.dictionaryState->section(Section::kA);
  const size_t count = table.size() / kAffixEntrySize;
  if (count == 0 || text.empty()) return kSpellNotFound;
  // A table of 1024 bytes has 256 entries and gives the mask 255.
  const size_t mask = (table.size() - 1) / kAffixEntrySize;
  const WordHash hash = HashWord(text);
  const uint16_t check = hash.check;
  HashProbe probe(hash.hash & mask, (check & 0xFF) & 7, count);
  for (size_t tries = 0; tries < kAffixProbes; ++tries, probe.Next()) {
    const size_t slot = probe.slot();
    const uint8_t* e = &table[slot * kAffixEntrySize];
    // An all-zero entry is a free slot and ends the chain, so a stored entry can't be all zero.
    if (e[0] == 0 && e[1] == 0 && e[2] == 0 && e[3] == 0) return kSpellNotFound;
    if (((e[2] & 0x7F) << 8 | e[3]) == check) {
      const bool prefix = e[2] & 0x80;
      // The refusal ends the search at once instead of probing on for an ending with the same
      // check.
      if (restricted && prefix) return kSpellNotFound;
      if (entry) *entry = {slot, LoadBig<uint16_t>(e), prefix};
      return kSpellCorrect;
    }
  }
  return kSpellNotFound;
}

int16_t DecodeEntryClasses(int16_t& info, SpellRequest& request) {
  LookupState& lookup = *request.lookupState;
  const uint8_t b = lookup.entryClassByte;
  switch (request.language) {
    case kLanguagePortuguese: {
      static constexpr uint16_t kClasses[] = {0x0080, 0x0100, 0x0200, 0x0400, 0x0800};
      // Values 5 to 7 leave the ending classes as they were but still set 0x0200 in info below. A
      // byte of 2 gives class 0x0200; a byte of 0 gives 0x0080 and leaves info alone.
      if ((b & 7) <= 4) lookup.stemEndingClasses = kClasses[b & 7];
      if (b & 7) info = static_cast<int16_t>(info | 0x0200);
      break;
    }
    case kLanguageFrench: {
      static constexpr uint16_t kPrefixes[16] = {0, 1, 2, 4, 8, 0, 16, 32, 64};
      // Zeros in the table mean no prefix class, and the field then keeps its earlier value. For
      // byte 0x36, the low half 6 gives prefix class 16, the upper part 3 gives ending class
      // 0x0200, and info becomes 0x0300.
      if (kPrefixes[b & 0x0F]) lookup.stemPrefixClasses = kPrefixes[b & 0x0F];
      const int ending = (b >> 4) & 7;
      if (ending >= 1 && ending <= 6) {
        const uint8_t bits = b & 0x70;
        lookup.stemEndingClasses = bits == 0x20   ? 0x0100
                                   : bits == 0x30 ? 0x0200
                                   : bits == 0x40 ? 0x0400
                                   : bits == 0x50 ? 0x0800
                                   : bits == 0x60 ? 0x1000
                                                  : 0x0080;
      }
      info = static_cast<int16_t>((lookup.stemPrefixClasses ? 0x0100 : 0) |
                                  (lookup.stemEndingClasses ? 0x0200 : 0));
      break;
    }
    case kLanguageItalian: {
      const int n = b & 0x0F;
      if (n >= 1 && n <= 7) lookup.stemPrefixClasses = static_cast<uint16_t>(1 << (n - 1));
      if (n == 9) lookup.stemPrefixClasses = 128;
      if (n == 10) lookup.stemPrefixClasses = 256;
      if (n == 11) lookup.stemPrefixClasses = 512;
      if (b & 0x10) {
        lookup.stemEndingClasses = 0x0100;
        // Replaces info rather than adding to it. The prefix test below sets the same bit, so info
        // does not tell which of the two classes was present.
        info = 0x0100;
      }
      if (lookup.stemPrefixClasses) info = static_cast<int16_t>(info | 0x0100);
      break;
    }
    case kLanguageSpanish: {
      // Byte 0x12 gives stress position 2, ending class 0x0200 and info 0x0200. The position
      // counts letters from the end of the stem, as the accent rules in clitics.cpp use it.
      lookup.stressPosition = b & 0x0F;
      lookup.stemEndingClasses = static_cast<uint16_t>(((b >> 4) & 7) << 9);
      info = static_cast<int16_t>(lookup.stemEndingClasses | ((b & 0x80) ? 0x0002 : 0));
      const auto n = static_cast<size_t>(request.suggestionCount);
      if (n < kMostFoundEntries) {
        // The same facts are packed into the found entry at the current suggestion index: stress
        // in the top four bits, the high byte of info below. Byte 0x12 turns an empty slot into
        // 0x2002.
        int16_t& slot = lookup.entries[n].info;
        if (lookup.stressPosition)
          slot = static_cast<int16_t>((slot & 0x0FFF) | lookup.stressPosition << 12);
        if (lookup.stemEndingClasses)
          slot = static_cast<int16_t>((slot & 0xF000) | ((info >> 8) & 0xFF));
      }
      break;
    }
    default: break;
  }
  return kSpellCorrect;
}

// Both class fields are zeroed before either look-up, so a miss can't inherit classes from the
// word before. Callers that still need the old classes must copy them first.
int16_t LookUpWithLists(std::string_view text, SpellRequest& request) {
  LookupState& lookup = *request.lookupState;
  lookup.stemPrefixClasses = 0;
  lookup.stemEndingClasses = 0;
  if (LookUpUserLists(text, request) == kSpellCorrect) return kSpellCorrect;
  lookup.entryCount = 0;
  return LookUpInPages(text, request) == kSpellCorrect ? kSpellCorrect : kSpellNotFound;
}

// Checks the stem's letters against the parts split from it. An elided prefix needs a vowel or h
// after it in any language; the further rules depend on the language.
int16_t CheckElision(std::string_view w, SpellRequest& request) {
  const LookupState& lookup = *request.lookupState;
  const std::string& prefix = request.prefixText;
  if (!prefix.empty() && (w.empty() || !IsVowelOrH(w[0]))) return kSpellNotFound;
  const auto vowel = [&](size_t i) { return i < w.size() && IsVowel(static_cast<uint8_t>(w[i])); };
  if (request.language == kLanguageItalian) {
    // With prefix class 0x40 the stem must begin with i or have no vowel in second place: "amico"
    // fits, "uomo" does not.
    const bool classFits =
        !(lookup.prefixClass & 0x40) || prefix.empty() || (!w.empty() && w[0] == 'i') || !vowel(1);
    const bool cFits = prefix != "c'" || (!w.empty() && HasClass(w[0], kFrontVowel));
    return classFits && cFits ? kSpellCorrect : kSpellNotFound;
  }
  const std::string& suffix = request.suffixText;
  if (request.language == kLanguageFrench && !suffix.empty() &&
      (lookup.endingClass & kPronounForm)) {
    if (w.empty()) return kSpellNotFound;
    const char last = w.back();
    const bool nt = w.size() >= 2 && w[w.size() - 2] == 'n';
    // The verb's last letter decides which inverted pronouns may follow. "parle" with "-t-il"
    // answers 10, with "-il" it answers 11.
    switch (static_cast<uint8_t>(last)) {
      case 'a':
      case 'c':
      case 'e': return EndsWithAny(suffix, {"-t-il", "-t-elle", "-t-on"}) ? 10 : 11;
      case 'd':
      case 't':
        if (EndsWithAny(suffix, {"-il", "-elle", "-on"})) return 10;
        // The plural pronouns also need n before the final letter: "parlent-ils" fits, "dit-ils"
        // does not.
        return EndsWithAny(suffix, {"-ils", "-elles"}) && nt ? 10 : 11;
      case 'i': return suffix == "-je" && w.size() >= 2 && w[w.size() - 2] == 'a' ? 10 : 11;
      case 's': return EndsWithAny(suffix, {"-je", "-tu", "-y", "-en", "-y-en"}) ? 10 : 11;
      case 'x': return EndsWithAny(suffix, {"-je", "-tu"}) ? 10 : 11;
      case 0xE9: return suffix == "-je" ? 10 : 11;
      case 'z': return EndsWithAny(suffix, {"-y", "-en", "-y-en"}) ? 10 : 11;
      default: return kSpellNotFound;
    }
  }
  if (request.language == kLanguagePortuguese && (lookup.endingClass & kPronounForm)) {
    if (w.empty()) return kSpellNotFound;
    // This class goes with an infinitive in -ar, -ir, -er or -or, such as "falar".
    if (lookup.endingClass & 0x20) {
      const bool r = w.size() >= 2 && w.back() == 'r' &&
                     std::string_view("aieo").find(w[w.size() - 2]) != std::string_view::npos;
      return r ? kSpellCorrect : kSpellNotFound;
    }
    const uint8_t last = static_cast<uint8_t>(w.back());
    return last == 'i' || last == 0xEA || last == 0xE0 || last == 0xF4 || last == 0xEC
               ? kSpellCorrect
               : kSpellNotFound;
  }
  return kSpellCorrect;
}

// A part fits when its class shares at least one bit with the stem's classes, so a stem with no
// classes refuses any split-off part. An absent part is not tested. It relies on the class fields
// still being those of the stem.
int16_t CheckLaForm(const SpellRequest& request) {
  const uint8_t language = request.language;
  if (language != kLanguagePortuguese && language != kLanguageFrench &&
      language != kLanguageItalian)
    return kSpellCorrect;
  const LookupState& lookup = *request.lookupState;
  const bool prefixFits =
      request.prefixText.empty() || (lookup.prefixClass & lookup.stemPrefixClasses);
  const bool suffixFits =
      request.suffixText.empty() || (lookup.endingClass & lookup.stemEndingClasses);
  return prefixFits && suffixFits ? kSpellCorrect : kSpellNotFound;
}

}  // namespace crv
