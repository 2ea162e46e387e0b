/*
 * Finds the other spelling of a word that changes at a line break, by trying small edits position
 * by position and keeping the first form the dictionary accepts. CheckAlternateForm starts from
 * the first suggestion or, without one, the word, and the entry's own flag decides the direction:
 * from the whole spelling to the broken one, or back. Trial look-ups write to the shared look-up
 * state, which is why the found entry is saved beforehand and put back in some cases.
 */
#include "speller/check/alternate_spelling.h"

#include "speller/accent_fold.h"
#include "speller/character_classes.h"
#include "speller/dictionary/entry_flags.h"
#include "speller/dictionary/look_up.h"
#include "speller/spell_request.h"

namespace crv {
namespace {

bool Vowel(char c) { return IsVowel(static_cast<uint8_t>(c)); }

char WithDiaeresis(char c) {
  switch (c) {
    case 'a': return '\xE4';
    case 'e': return '\xEB';
    case 'i': return '\xEF';
    case 'o': return '\xF6';
    case 'u': return '\xFC';
    default: return 0;
  }
}

// Looks a trial form up; for Dutch the form must itself be marked as a broken spelling.
bool Accepts(const std::string& form, bool needsBrokenFlag, SpellRequest& request) {
  if (CheckFormInLists(form, request) != kSpellCorrected) return false;
  // These are the flags of the trial form, left by the look-up just made, so this test has to come
  // second.
  return !needsBrokenFlag || (request.lookupState->entryFlags & kEntryChangesAtBreak);
}

}  // namespace

int16_t CheckFormInLists(std::string_view form, SpellRequest& request) {
  if (LookUpInPages(form, request) != kSpellCorrect) return kSpellNotFound;
  if (FindInUserLists(form, request, request.lookupState->wordClass) == -1) return kSpellNotFound;
  return kSpellCorrected;
}

int16_t AlternateSpelling(std::string_view text, std::string& out, BreakMask breaks,
                          bool brokenForm, SpellRequest& request) {
  const std::string word(text);
  const uint8_t language = request.language;
  const bool dutch = language == kLanguageDutch;
  for (size_t i = 1; i < word.size(); ++i) {
    std::string form;
    const auto attempt = [&](const std::string& trial, bool flag) {
      // Some edits add a letter, so a word already at kMaxWordLength would grow past it.
      if (trial.size() > kMaxWordLength || !Accepts(trial, flag, request)) return false;
      form = trial;
      return true;
    };
    if (!brokenForm) {
      if (dutch) {
        std::string folded = word;
        if (HasClass(word[i], kDiaeresis) && FoldAccents(folded, kFoldOnePosition, i) &&
            attempt(folded, true)) {
          out = form;
          return kSpellCorrected;
        }
        // "fotootje" at i = 5: the pair "oo" stands at 3 and 4, one "o" goes, and "fototje" is
        // looked up.
        if (i >= 2 && Vowel(word[i - 1]) && word[i - 1] == word[i - 2] &&
            attempt(word.substr(0, i - 1) + word.substr(i), true)) {
          out = form;
          return kSpellCorrected;
        }
        continue;
      }
      if (request.lookupState->source & kSourceCompound) break;
      if (language == kLanguageGerman && word.compare(i - 1, 2, "ck") == 0) {
        std::string kk = word;
        kk[i - 1] = 'k';
        if (attempt(kk, false)) {
          out = form;
          return kSpellCorrected;
        }
      }
      const bool doubled = word[i - 1] == word[i] && IsLetter(static_cast<uint8_t>(word[i]));
      const bool run =
          (i >= 2 && word[i - 2] == word[i]) || (i + 1 < word.size() && word[i + 1] == word[i]);
      // "schiffahrt" at i = 5 is tried as "schifffahrt"; the run test keeps a letter that already
      // stands three times from growing to four.
      if (doubled && !run && attempt(word.substr(0, i + 1) + word[i] + word.substr(i + 1), false)) {
        out = form;
        return kSpellCorrected;
      }
      continue;
    }
    if (dutch) {
      if (!breaks.Test(i)) continue;  // a break after the character at i
      // With a break after position 2, "zeeen" is tried as "zeeën". Only if the next letter cannot
      // take a diaeresis is the vowel before the break doubled: "fototje" with a break after 3
      // gives "fotootje".
      if (i + 1 < word.size() && WithDiaeresis(word[i + 1])) {
        std::string marked = word;
        marked[i + 1] = WithDiaeresis(word[i + 1]);
        if (attempt(marked, false)) {
          out = form;
          return kSpellCorrect;
        }
      } else if (Vowel(word[i]) &&
                 attempt(word.substr(0, i + 1) + word[i] + word.substr(i + 1), false)) {
        out = form;
        return kSpellCorrect;
      }
      continue;
    }
    if (language == kLanguageGerman && word.compare(i - 1, 2, "kk") == 0) {
      std::string ck = word;
      ck[i - 1] = 'c';
      if (attempt(ck, false)) {
        out = form;
        return kSpellCorrect;
      }
      continue;
    }
    // The reverse of the tripling above: "schifffahrt" at i = 5 loses one "f".
    if (i + 1 < word.size() && word[i - 1] == word[i] && word[i] == word[i + 1] &&
        attempt(word.substr(0, i) + word.substr(i + 1), false)) {
      out = form;
      return kSpellCorrect;
    }
  }
  return kSpellNotFound;
}

int16_t CheckAlternateForm(SpellRequest& request) {
  LookupState& lookup = *request.lookupState;
  const FoundEntry savedEntry = lookup.entries[0];
  const uint8_t savedFlags = lookup.entryFlags;
  const uint8_t savedCount = lookup.entryCount;
  const std::string_view suggestion = request.Suggestion(0);
  const std::string text(suggestion.empty() ? std::string_view(request.word) : suggestion);
  std::string alternate;
  const int16_t answer = AlternateSpelling(text, alternate, request.breakMask,
                                           savedFlags & kEntryChangesAtBreak, request);
  const auto restore = [&] {
    lookup.entries[0] = savedEntry;
    lookup.entryFlags = savedFlags;
    lookup.entryCount = savedCount;
  };
  // A word with two entries gets its first one back even when a form was found; otherwise the
  // state goes on describing the form.
  if (answer == kSpellNotFound || savedCount == 2) restore();
  if (answer == kSpellNotFound) return kSpellNotFound;
  request.changedWord = alternate;
  request.wordInfo |= kWordSpellingChanges;
  if (answer == kSpellCorrected) {
    // The word was the whole spelling, so changedWord is the broken one and takes the break
    // positions, leaving the word itself with none.
    request.wordInfo |= kWordChangeOptionB;
    request.changedBreakMask = request.breakMask;
    request.breakMask = {};
  } else {
    request.wordInfo |= kWordChangeOptionA;
    // The trial look-up may have replaced the flags, so the mark of a broken spelling is set
    // again.
    lookup.entryFlags |= kEntryChangesAtBreak;
  }
  return kSpellCorrect;
}

}  // namespace crv
