// The driver of the word-form rules and the rules for endings split off the word.
#include <optional>
#include <string>

#include "speller/character_classes.h"
#include "speller/check/analysis.h"
#include "speller/dictionary/look_up.h"
#include "speller/dictionary/main_dictionary.h"
#include "speller/forms/affixes.h"
#include "speller/forms/clitics.h"
#include "speller/spell_request.h"

namespace crv {
namespace {

// First letters that CheckWordForms will read as an elided prefix whose apostrophe was left out.
// The comparison is with the bare byte, so a capital first letter does not qualify.
constexpr std::string_view kElisionLetters = "cdjlmnstv";
// An apostrophe past the first nine bytes is not looked at by CheckElidedPrefix.
constexpr size_t kElisionReach = 9;
constexpr size_t kHyphenReach = 32;
// Bit of an ending class that makes CheckPronoun5 compare the ending with the last letter of the
// stem. Without it a matching class is enough.
constexpr uint16_t kPronounForm = 0x8000;

// The first (French) or longest usable (Italian) split, kept to be taken over.
struct SplitRecord {
  // The text has three states, and the code depends on the difference: no value means that the
  // language keeps no split, an empty string means that nothing is kept yet, and any other text is
  // the kept ending. The class and the end count only in the last state.
  uint16_t endingClass = 0;
  int16_t end = 0;
  std::optional<std::string> text;
};

bool KeepsSplits(uint8_t language) {
  return language == kLanguageFrench || language == kLanguageItalian;
}

// Old suggestions go first, so that the corrected text stands in the list by itself. The kind is a
// bit for checkInfo2 that tells which rule made the correction.
void MarkCorrected(SpellRequest& request, std::string_view text, uint8_t kind) {
  ClearSuggestions(request);
  (void)AddSuggestion(text, request);
  request.lookupState->source |= kSourceCorrected;
  request.checkInfo2 |= kind;
}

// A result of 0 means that the apostrophe was taken off and the caller must go on with the shorter
// word. That is why the word comes by reference. Other results are final, and leave the word as it
// was.
int16_t CheckTrailingApostrophe(std::string& word, SpellRequest& request) {
  LookupState& lookup = *request.lookupState;
  AffixEntry entry;
  const bool prefix =
      LookUpAffix(word, false, request, &entry) == kSpellCorrect && entry.elidedPrefix;
  const auto doubtfulPrefix = [&] {
    lookup.flags2 |= kLookupElisionSplit;
    request.checkInfo |= kCheckDoubtful;
    request.prefixText = word;
    lookup.prefixClass = entry.classWord;
    return kSpellDoubtful;
  };
  if (LookUpWord(word, request) == kSpellCorrect) {
    // Italian prefers the reading as an elided prefix even when the dictionary has the form as a
    // word; the other languages accept the word.
    if (request.language == kLanguageItalian && prefix) return doubtfulPrefix();
    return kSpellCorrect;
  }
  if (prefix) return doubtfulPrefix();
  // The text, its end and its length must shrink together, because the later rules compute their
  // split positions from the end.
  if (!word.empty()) word.pop_back();
  --request.wordEnd;
  --request.wordLength;
  return 0;
}

// Expects the word without its hyphen and puts one in front for the affix lookup. This function
// changes the split state only after a hit, so the caller can carry on after kSpellNotFound. The
// end grows by one because the stored suffix is one character longer than the word.
int16_t CheckLeadingHyphen(std::string_view word, SpellRequest& request) {
  const std::string ending = "-" + std::string(word);
  AffixEntry entry;
  if (LookUpAffix(ending, true, request, &entry) != kSpellCorrect) return kSpellNotFound;
  request.lookupState->flags |= kLookupEndingSplit;
  request.checkInfo |= kCheckDoubtful;
  ++request.wordEnd;
  request.suffixText = ending;
  request.lookupState->endingClass = entry.classWord;
  return kSpellDoubtful;
}

// Sets the accent flags whatever the lookup said, but stops the check only for a word that was not
// found. One acute may come from a joined pronoun, so it returns 0 and the ending rules run; a
// second acute or another kind of accent gives kSpellNotFound at once.
int16_t CheckAccents8(std::string_view word, SpellRequest& request, int16_t lookedUp) {
  LookupState& lookup = *request.lookupState;
  size_t acutes = 0;
  bool other = false;
  for (const char c : word) {
    if (HasClass(c, kAcuteAccent)) ++acutes;
    if (HasClass(c, kGraveAccent | kCircumflex | kDiaeresis)) {
      lookup.flags |= kLookupOtherAccent;
      other = true;
    }
  }
  if (acutes > 1) lookup.flags |= kLookupManyAcutes;
  return lookedUp == kSpellNotFound && (other || acutes > 1) ? kSpellNotFound : 0;
}

// Judges the letters after the apostrophe once the rest is a known word whose class fits the
// prefix, or a word of the user list. A refusal is reported as doubtful, not as an unknown word.
int16_t CheckElisionRest(std::string_view r, SpellRequest& request) {
  if (request.checkInfo & kCheckExcluded) return kSpellNotFound;
  const LookupState& lookup = *request.lookupState;
  bool accepted = true;
  const auto vowel = [&](size_t i) { return i < r.size() && IsVowel(static_cast<uint8_t>(r[i])); };
  if (request.language == kLanguageItalian) {
    // A rest that begins with a consonant or with i is refused when a vowel follows: "ieri" has e
    // at position 1 and is doubtful, while "isola" has s there and passes.
    if (!r.empty() && (!IsVowelOrH(r[0]) || r[0] == 'i')) {
      accepted = !vowel(1);
    } else {
      // Before the other vowels and h, class bit 0x40 of the prefix forbids the elision, and "c'"
      // needs a front vowel after it.
      accepted = !(lookup.prefixClass & 0x40) &&
                 ((!r.empty() && HasClass(r[0], kFrontVowel)) || request.prefixText != "c'");
    }
  } else if (request.language == kLanguageFrench) {
    // A dictionary word has already passed the class test in the caller, so just a user-list word,
    // which may skip that test, must begin with a vowel or h.
    accepted = (!r.empty() && IsVowelOrH(r[0])) || !(request.wordInfo & kWordInUserList);
  }
  if (accepted) return kSpellCorrect;
  request.checkInfo |= kCheckElisionDoubt;
  return kSpellDoubtful;
}

// Handles a rest that no lookup knew. A result of 0 or kSpellNotFound lets CheckWordForms go on to
// split an ending off the rest, while kNoRule makes CheckElidedPrefix stop its search.
int16_t CheckRestForms(std::string_view rest, SpellRequest& request) {
  LookupState& lookup = *request.lookupState;
  if (rest.empty() || !IsVowelOrH(rest[0])) request.checkInfo |= kCheckElisionDoubt;
  if (request.language == kLanguageItalian) {
    if ((lookup.prefixClass & 0x0101) == 0x0101) return 0;
    const std::string& prefix = request.prefixText;
    if (prefix.size() != 2 || prefix[1] != '\'') return kSpellNotFound;
    // Tries the word without its apostrophe: prefix "d'" and rest "opo" give "dopo". If that is
    // found, the prefix is dropped from the state and the joined word becomes the correction.
    const std::string joined = prefix.substr(0, 1) + std::string(rest);
    if (LookUpInPages(joined, request) != kSpellCorrect) return kSpellNotFound;
    ClearSplitState(request, 1);
    MarkCorrected(request, joined, kCheck2ElisionCorrected);
    // The doubt may have been set at the top of this method and no longer applies once the joined
    // word is the answer.
    request.checkInfo &= static_cast<uint8_t>(~kCheckElisionDoubt);
    return kSpellCorrected;
  }
  if (request.language == kLanguageFrench) {
    if ((request.variant & 0x80) && lookup.wordClass != kLowerCase &&
        RestoreCapitalAccents(rest, request) == kSpellCorrect)
      return kSpellCorrect;
    return 0;
  }
  return kNoRule;
}

// Goes from the last apostrophe in reach back to the first. The loop does not stop at a hit, so
// with several usable prefixes the shortest one decides the result, the rest and the stored
// prefix. For "l'ami" the part is "l'", the rest is "ami" and the word start moves by 2.
int16_t CheckElidedPrefix(std::string_view word, std::string& rest, SpellRequest& request,
                          bool& prefixFound) {
  LookupState& lookup = *request.lookupState;
  if (KeepsSplits(request.language) && !(lookup.flags2 & kLookupApostrophe)) return 0;
  int16_t result = 0;
  // Kept outside the loop because wordStart is rewritten for each usable prefix and must be
  // counted from the original start.
  const int16_t start = request.wordStart;
  const size_t reach = std::min(word.size(), kElisionReach);
  for (size_t i = reach; i-- > 0;) {
    if (word[i] != '\'') continue;
    AffixEntry entry;
    const std::string_view part = word.substr(0, i + 1);
    if (LookUpAffix(part, false, request, &entry) != kSpellCorrect || !entry.elidedPrefix) continue;
    prefixFound = true;
    // The prefix is the whole word, so there is no rest to look up. The result is doubtful unless
    // a shorter prefix replaces it.
    if (i + 1 == word.size()) {
      request.checkInfo |= kCheckDoubtful;
      result = kSpellDoubtful;
      continue;
    }
    rest = std::string(word.substr(i + 1));
    request.wordStart = static_cast<int16_t>(start + i + 1);
    lookup.flags2 |= kLookupElisionSplit;
    request.prefixText = std::string(part);
    lookup.prefixClass = entry.classWord;
    const int16_t found = LookUpWithLists(rest, request);
    // The prefix and the rest must share a class bit. A user-list word passes without one.
    if (found == kSpellCorrect &&
        ((request.wordInfo & kWordInUserList) || (lookup.prefixClass & lookup.stemPrefixClasses))) {
      result = CheckElisionRest(rest, request);
    } else if (found != kSpellCorrect) {
      result = CheckRestForms(rest, request);
      if (result == kNoRule) return result;
    } else {
      request.checkInfo |= kCheckElisionDoubt;
      result = kSpellDoubtful;
    }
  }
  return result;
}

// Decides whether a French ending may follow the stem. The parameter c is the class of the ending,
// and soFar is the verdict on an elided prefix, which is handed back when the ending fits so that
// an earlier doubt is not lost.
int16_t CheckPronoun5(std::string_view stem, std::string_view ending, SpellRequest& request,
                      uint16_t c, int16_t soFar) {
  const LookupState& lookup = *request.lookupState;
  // The ending without its hyphen, so "-t-il" is compared as "t-il".
  const std::string_view x = ending.substr(ending.empty() ? 0 : 1);
  if ((c & lookup.stemEndingClasses) || (request.wordInfo & kWordInUserList)) {
    if (!(c & kPronounForm)) return soFar;
    if (stem.empty()) return kSpellNotFound;
    const auto any = [&](std::initializer_list<std::string_view> forms) {
      for (const std::string_view form : forms)
        if (x == form) return true;
      return false;
    };
    bool fits = false;
    // The last letter of the stem selects the pronouns that may follow. "parle" ends in e and
    // takes "t-il"; "parlent" ends in "nt" and takes "ils", which "vend" does not, though it takes
    // "il".
    switch (static_cast<uint8_t>(stem.back())) {
      case 'a':
      case 'c':
      case 'e': fits = any({"t-il", "t-on", "t-elle"}); break;
      case 'd':
      case 't':
        fits = any({"il", "elle", "on"}) || (stem.ends_with("nt") && any({"ils", "elles"}));
        break;
      case 'i': fits = x == "je" && stem.ends_with("ai"); break;
      case 's': fits = any({"je", "tu", "y", "en", "y-en"}); break;
      case 'x': fits = any({"je", "tu"}); break;
      case 'z': fits = any({"y", "en", "y-en"}); break;
      case 0xE9: fits = x == "je"; break;
      default: break;
    }
    if (fits) return soFar;
  } else if (x.starts_with("la") && (request.variant & 0x80) && lookup.wordClass == kAllCapitals &&
             (lookup.stemEndingClasses & 0x1A00)) {
    return kSpellCorrect;
  }
  request.checkInfo |= kCheckFormDoubt;
  return kSpellDoubtful;
}

// Takes over the split that the record keeps.
int16_t TakeOverSplit(std::string_view stem, SplitRecord& record, SpellRequest& request) {
  // With nothing kept this just reports a doubtful form. Otherwise the kept ending replaces the
  // current one, and the single suggestion is the start of the stem. The kept end is limited to
  // between 0 and the stem length before it is used as a count.
  LookupState& lookup = *request.lookupState;
  if (record.text && !record.text->empty()) {
    lookup.endingClass = record.endingClass;
    lookup.flags |= kLookupEndingSplit;
    request.wordEnd = record.end;
    ClearSuggestions(request);
    (void)AddSuggestion(
        stem.substr(0, std::min<size_t>(stem.size(),
                                        static_cast<size_t>(std::max<int16_t>(record.end, 0)))),
        request);
    request.suffixText = *record.text;
  }
  request.checkInfo |= kCheckFormDoubt;
  return kSpellDoubtful;
}

// Runs after the stem was found. SplitEnding has by then moved wordEnd back to the stem, so a
// branch that judges the whole word has to put savedEnd back.
int16_t CheckSplit(std::string_view stem, std::string_view ending, SpellRequest& request,
                   SplitRecord& record, int16_t savedEnd, bool prefixFound) {
  LookupState& lookup = *request.lookupState;
  if (request.checkInfo & kCheckExcluded) {
    if (request.language != kLanguageFrench) request.wordEnd = savedEnd;
    return kSpellNotFound;
  }
  int16_t result = kSpellCorrect;
  // The prefix was split off before the stem was known, so its class can be tested only here. A
  // mismatch lowers the verdict to doubtful, which the French and Italian branches pass on.
  if (prefixFound) {
    if ((lookup.prefixClass & lookup.stemPrefixClasses) || (request.wordInfo & kWordInUserList)) {
      lookup.flags2 |= kLookupElisionSplit;
    } else {
      request.checkInfo |= kCheckElisionDoubt;
      result = kSpellDoubtful;
    }
  }
  switch (request.language) {
    case kLanguageFrench: return CheckPronoun5(stem, ending, request, lookup.endingClass, result);
    case kLanguageSpanish: {
      EndingFlags flags;
      const uint8_t low = static_cast<uint8_t>(lookup.endingClass);
      if ((low & 0x01) && stem.ends_with('s')) flags.plural = true;
      const int16_t clitic = CheckClitic8(std::string(stem), low, flags, request);
      // Any verdict but kSpellNotFound covers stem and pronoun together, so the end returns to
      // that of the whole word.
      if (clitic != kSpellNotFound) request.wordEnd = savedEnd;
      return clitic;
    }
    case kLanguageItalian:
      request.wordEnd = savedEnd;
      if (lookup.stemEndingClasses != 0) {
        // The infinitive loses its final e before a pronoun: "dare" with "lo" gives the correction
        // "darlo".
        if (stem.ends_with("re")) {
          const std::string corrected =
              std::string(stem.substr(0, stem.size() - 1)) + std::string(ending);
          MarkCorrected(request, corrected, kCheck2EndingCorrected);
          return kSpellCorrected;
        }
        if (prefixFound) {
          request.checkInfo |= kCheckElisionDoubt;
          return kSpellDoubtful;
        }
        return result;
      }
      // The stem takes no endings. With three letters or more the split is kept and kSplitFails
      // asks for a shorter ending; a shorter one that also fails falls back on the kept split.
      if (ending.size() >= 3) {
        // The endings come longest first: the first usable one is kept.
        if (record.text && record.text->empty()) {
          record.text = std::string(ending);
          record.endingClass = lookup.endingClass;
          record.end = request.wordEnd;
        }
        return kSplitFails;
      }
      return TakeOverSplit(stem, record, request);
    case kLanguagePortuguese:
      request.wordEnd = static_cast<int16_t>(stem.size() - 1);
      return CheckClitic12(std::string(stem), std::string(ending), request);
    default: return result;
  }
}

// Runs when the stem was not found and tries to reach it through a changed form. The result
// kSplitFails tells SplitEnding to try a shorter ending; other results end its loop.
int16_t FallbackForms(std::string_view stem, SpellRequest& request, SplitRecord& record,
                      int16_t savedEnd) {
  LookupState& lookup = *request.lookupState;
  switch (request.language) {
    case kLanguageSpanish: {
      EndingFlags flags;
      const uint8_t low = static_cast<uint8_t>(lookup.endingClass);
      const int16_t forms = SuggestFromAnalysis(stem, request);
      if (forms > 0) {
        flags.throughAnalysis = true;
        const std::string first(request.Suggestion(0));
        if ((low & 0x01) && first.ends_with('s')) flags.plural = true;
        for (size_t i = 0; i < static_cast<size_t>(request.suggestionCount); ++i) {
          if (forms > 1) {
            // Each form brings its own classes in the low four bits and its stress position in the
            // top four. For 0x3005 these are 5 and 3. The mask after the shift matters because the
            // value is signed: 0xB005 shifts to -5, and the mask gives 11. With a single form the
            // values already in the lookup state are used.
            const int16_t info = lookup.entries[std::min<size_t>(i, kMostFoundEntries - 1)].info;
            lookup.stemEndingClasses = info & 0x0F;
            lookup.stressPosition = static_cast<uint8_t>((info >> 12) & 0x0F);
          }
          const int16_t clitic =
              CheckClitic8(std::string(request.Suggestion(i)), low, flags, request);
          if (clitic != kSpellNotFound) {
            request.wordEnd = savedEnd;
            return clitic;
          }
        }
        return kSplitFails;
      }
      // Bit 0x01 of the ending class allows for a stem that lost its final s before the pronoun.
      // If "nos" has it, "vámonos" leaves "vámo", which is tried as "vámos".
      if (!(low & 0x01)) return kSplitFails;
      const std::string plural = std::string(stem) + "s";
      flags.plural = flags.appendedS = true;
      if (LookUpInPages(plural, request) != kSpellCorrect &&
          SuggestFromAnalysis(plural, request) == 0)
        return kSplitFails;
      flags.throughAnalysis = true;
      const int16_t clitic = CheckClitic8(plural, low, flags, request);
      if (clitic != kSpellNotFound) request.wordEnd = savedEnd;
      return clitic;
    }
    case kLanguageItalian:
      // A longer ending with a known stem was kept earlier, and it wins over an unknown stem here.
      if (record.text && !record.text->empty()) return TakeOverSplit(stem, record, request);
      // The reverse of the rule in CheckSplit: for "darlo" the stem "dar" is tried as "dare",
      // which must exist and take endings.
      if (stem.ends_with('r') && LookUpInPages(std::string(stem) + "e", request) == kSpellCorrect &&
          lookup.stemEndingClasses != 0) {
        request.wordEnd = savedEnd;
        return kSpellCorrect;
      }
      // After a final r the search ends with kNoRule; after other letters a shorter ending is
      // tried.
      return stem.ends_with('r') ? kNoRule : kSplitFails;
    case kLanguageFrench:
      if ((request.variant & 0x80) && lookup.wordClass != kLowerCase)
        return RestoreCapitalAccents(stem, request) == kSpellCorrect ? kSpellCorrect : kSplitFails;
      return kSplitFails;
    case kLanguagePortuguese: return PortugueseFallback(std::string(stem), request);
    default: return kNoRule;
  }
}

// Tries the endings from the longest to the shortest, where g is the length of the ending. In
// "va-t-il" the ending "-t-il" is tried before "-il", whose stem would be "va-t". The result
// kNoRule or kSplitFails means that no split settled the word.
int16_t SplitEnding(std::string_view word, SpellRequest& request, SplitRecord& record,
                    int16_t savedEnd, bool prefixFound) {
  LookupState& lookup = *request.lookupState;
  const uint8_t language = request.language;
  const bool hyphenated = language == kLanguageFrench || language == kLanguagePortuguese;
  if (hyphenated && request.hyphenMask.FirstPositions(kHyphenReach).empty()) return kSplitFails;
  int16_t result = kNoRule;
  size_t g = word.size();
  // Spanish and Italian endings carry no hyphen to mark their start, so each length from 6 down to
  // 2 is tried.
  if (language == kLanguageSpanish || language == kLanguageItalian) g = std::min<size_t>(g, 6);
  // The empty string switches the record on; without a value nothing would be kept.
  if (KeepsSplits(language)) record.text = std::string();
  for (; g >= 1; --g) {
    const size_t at = word.size() - g;
    if (hyphenated && word[at] != '-') continue;
    if (g == 1 && language != kLanguagePortuguese) break;
    const std::string_view ending = word.substr(at);
    AffixEntry entry;
    if (LookUpAffix(ending, true, request, &entry) != kSpellCorrect) {
      result = kSplitFails;
      continue;
    }
    const std::string_view stem = word.substr(0, at);
    // One letter is too short for a stem. The next round has a longer one, so the loop goes on.
    if (stem.size() == 1) {
      result = kSpellNotFound;
      continue;
    }
    // Counted from savedEnd and not from the current end, which an earlier round may have changed.
    request.wordEnd = static_cast<int16_t>(savedEnd - static_cast<int16_t>(g));
    lookup.flags |= kLookupEndingSplit;
    request.suffixText = std::string(ending);
    lookup.endingClass = entry.classWord;
    // French keeps the first known ending before its stem is looked up, so that CheckWordForms can
    // still report the split when the stem is unknown.
    if (language == kLanguageFrench && record.text && record.text->empty()) {
      record.text = std::string(ending);
      record.endingClass = entry.classWord;
      record.end = request.wordEnd;
    }
    if (stem.empty()) {
      if (language == kLanguagePortuguese) {
        request.checkInfo |= kCheckElisionDoubt;
      } else {
        request.wordEnd = static_cast<int16_t>(ending.size());
      }
      request.checkInfo |= kCheckDoubtful;
      return kSpellDoubtful;
    }
    int16_t found = LookUpWithLists(stem, request);
    // For these class combinations a known Portuguese stem is treated as unknown, which sends it
    // to PortugueseFallback instead of CheckClitic12.
    if (language == kLanguagePortuguese && found == kSpellCorrect &&
        (lookup.stemEndingClasses & 0xFF80) && (lookup.endingClass & 0x44))
      found = kSpellNotFound;
    if (found == kSpellCorrect) {
      result = CheckSplit(stem, ending, request, record, savedEnd, prefixFound);
      // Once a split is kept, French and Italian go on to shorter endings unless the verdict is
      // correct or doubtful. The other languages return the first verdict on a known stem.
      const bool goOn = KeepsSplits(language) && result != kSpellCorrect &&
                        result != kSpellDoubtful && record.text && !record.text->empty();
      if (!goOn) return result;
    } else {
      result = FallbackForms(stem, request, record, savedEnd);
      if (result != kSplitFails) return result;
    }
  }
  return result;
}

}  // namespace

// With 1 the elided prefix is forgotten, with another value the split-off ending. The class words
// and the word bounds stay, so callers reset those themselves where it matters.
void ClearSplitState(SpellRequest& request, int which) {
  LookupState& lookup = *request.lookupState;
  if (which == 1) {
    lookup.flags2 &= static_cast<uint8_t>(~kLookupElisionSplit);
    for (FoundEntry& entry : lookup.entries)
      entry.info = static_cast<int16_t>(entry.info & ~0x0100);
    request.prefixText.clear();
  } else {
    lookup.flags &= static_cast<uint8_t>(~kLookupEndingSplit);
    for (FoundEntry& entry : lookup.entries)
      entry.info = static_cast<int16_t>(entry.info & ~0x0200);
    request.suffixText.clear();
  }
}

// Runs the rules in a fixed order: edge marks, the whole word, accents or elided prefix, split
// endings, and last the two repairs of a missing or needless apostrophe. The state is cleared
// first because the rules leave their splits in the request, where those of the previous word
// would be read as this one's.
int16_t CheckWordForms(std::string_view given, SpellRequest& request) {
  LookupState& lookup = *request.lookupState;
  ClearSplitState(request, 1);
  ClearSplitState(request, 0);
  ClearSuggestions(request);
  request.checkInfo &= static_cast<uint8_t>(~(0x01 | 0x02 | 0x04 | 0x10));
  request.checkInfo2 &= static_cast<uint8_t>(~(0x04 | 0x10 | 0x20));
  request.dictionaryState->workingFlags &= static_cast<uint8_t>(~0x02);
  lookup.stressPosition = 0;
  lookup.prefixClass = lookup.endingClass = lookup.savedEndingClass = 0;
  lookup.savedSuffix.clear();
  for (FoundEntry& entry : lookup.entries) entry.info = 0;

  std::string word(given);
  if (request.edgeFlags[2]) {
    const int16_t apostrophe = CheckTrailingApostrophe(word, request);
    if (apostrophe != 0) return apostrophe;
  }
  if (request.edgeFlags[1]) {
    const int16_t hyphen = CheckLeadingHyphen(word, request);
    if (hyphen != kSpellNotFound) return hyphen;
  }
  const int16_t lookedUp = LookUpWord(word, request);
  if (lookedUp == kSpellCorrect) return kSpellCorrect;
  std::string rest;
  bool prefixFound = false;
  if (request.language == kLanguageSpanish) {
    const int16_t accents = CheckAccents8(word, request, lookedUp);
    if (accents != 0) return accents;
  } else if (request.language != kLanguagePortuguese) {
    const int16_t elided = CheckElidedPrefix(word, rest, request, prefixFound);
    if (elided != 0 && elided != kSpellNotFound) return elided;
  }
  const int16_t savedEnd = request.wordEnd;
  SplitRecord record;
  const int16_t split =
      SplitEnding(prefixFound ? rest : word, request, record, savedEnd, prefixFound);
  if (split != kNoRule && split != kSplitFails) return split;
  // The word stays unknown, but the request is left with the longest known French ending and the
  // end of its stem.
  if (request.language == kLanguageFrench && record.text && !record.text->empty()) {
    request.suffixText = *record.text;
    request.wordEnd = record.end;
    lookup.endingClass = record.endingClass;
    return kSpellNotFound;
  }
  request.wordEnd = savedEnd;
  ClearSplitState(request, 0);
  const bool elisionLanguage = KeepsSplits(request.language);
  // Tries the first letter as a prefix that lacks its apostrophe: "lami" is tested as "l'" and
  // "ami". More than two letters are required, so the remainder has at least two and its first
  // letter can be read below.
  if (elisionLanguage && !prefixFound && word.size() > 2 &&
      kElisionLetters.find(word[0]) != std::string_view::npos) {
    request.prefixText = word.substr(0, 1) + "'";
    const std::string after = word.substr(1);
    AffixEntry entry;
    if (LookUpWithLists(after, request) == kSpellCorrect &&
        LookUpAffix(request.prefixText, false, request, &entry) == kSpellCorrect &&
        entry.elidedPrefix) {
      lookup.prefixClass = entry.classWord;
      bool fits =
          ((entry.classWord & lookup.stemPrefixClasses) || (request.wordInfo & kWordInUserList)) &&
          CheckElision(after, request) == kSpellCorrect;
      if (fits && request.language == kLanguageItalian) {
        const bool vowelNext = after.size() > 1 && IsVowel(static_cast<uint8_t>(after[1]));
        // The Italian rules of CheckElisionRest, but stricter: the remainder must begin with a
        // vowel or h.
        fits = !(entry.classWord & 0x40) && IsVowelOrH(after[0]) &&
               !(after[0] == 'i' && vowelNext) &&
               (HasClass(after[0], kFrontVowel) || request.prefixText != "c'");
      }
      if (fits) {
        ClearSplitState(request, 1);
        MarkCorrected(request, after, kCheck2ElisionCorrected);
        return kSpellCorrected;
      }
      // The lookup of the remainder may have set this bit. It must not stand for the whole word or
      // let a later class test pass.
      request.wordInfo &= static_cast<uint8_t>(~kWordInUserList);
    }
    ClearSplitState(request, 1);
  }
  // The opposite repair: the apostrophe is dropped and the parts are joined. Unlike the attempt in
  // CheckRestForms it serves French too and also searches the word lists.
  if (elisionLanguage && prefixFound && request.prefixText.size() == 2 &&
      request.prefixText[1] == '\'' && rest.size() >= 2) {
    const std::string joined = request.prefixText.substr(0, 1) + rest;
    if (LookUpWithLists(joined, request) == kSpellCorrect) {
      ClearSplitState(request, 1);
      MarkCorrected(request, joined, kCheck2ElisionCorrected);
      return kSpellCorrected;
    }
  }
  request.wordEnd = savedEnd;
  return kSpellNotFound;
}

}  // namespace crv
