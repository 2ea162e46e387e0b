/*
 * Decides the result of checking one word. CheckWordDecision takes a first result from the
 * compound analysis, the prepared word forms or a plain look-up; a found word goes on to
 * CheckAfterLookUp, and one not found may be tried as an ordinal, with its period, as a dotted
 * possessive and in hyphenated parts. The steps share the request and its look-up state:
 * kSourceCorrected means that Suggestion(0) holds a corrected form, which later steps may judge
 * instead of the word. Looking up another form changes the found entries, so the order of the
 * steps matters.
 */
#include "speller/check/decision.h"

#include <string>

#include "speller/accent_fold.h"
#include "speller/character_classes.h"
#include "speller/check/add_suggestion.h"
#include "speller/check/alternate_spelling.h"
#include "speller/check/check_capitals.h"
#include "speller/compound/analysis.h"
#include "speller/dictionary/entry_flags.h"
#include "speller/dictionary/look_up.h"
#include "speller/dictionary/main_dictionary.h"
#include "speller/dictionary/prepare_word.h"
#include "speller/spell_request.h"

namespace crv {
namespace {

bool Found(int16_t result) {
  return result == kSpellCorrect || result == kSpellCorrected || result == kSpellDoubtful;
}

// Looks a form up as though it had been given with the capitalisation `as`.
int16_t LookUpAs(std::string_view form, const Capitalisation& as, SpellRequest& request) {
  LookupState& lookup = *request.lookupState;
  // Only the capitalisation is put back; the entries stay those of this look-up, and the callers
  // read them.
  const Capitalisation saved{lookup.wordClass, lookup.caseMask};
  lookup.wordClass = as.caseClass;
  lookup.caseMask = as.caseMask;
  const int16_t found = LookUpWord(form, request);
  lookup.wordClass = saved.caseClass;
  lookup.caseMask = saved.caseMask;
  return found;
}

// Step 3 of the check: hyphens of a found word take no break of their own after them.
void RemoveBreaksAfterHyphens(std::string_view word, SpellRequest& request) {
  const LookupState& lookup = *request.lookupState;
  const bool corrected = lookup.source & kSourceCorrected;
  const std::string_view suggestion = request.Suggestion(0);
  const size_t shift = request.edgeFlags[kLeadingApostrophe] || word.starts_with('\'') ? 1 : 0;
  for (size_t i = 0; i < word.size(); ++i) {
    if (word[i] != '-') continue;
    // A correction may have no hyphen at this position, and then the break there stays.
    if (corrected && (i >= suggestion.size() || suggestion[i] != '-')) continue;
    request.breakMask.Clear(i + shift);
  }
  if (request.wordInfo & kWordSpellingChanges)
    for (size_t i = 0; i < request.changedWord.size(); ++i)
      if (request.changedWord[i] == '-') request.changedBreakMask.Clear(i + shift);
  if ((request.wordInfo & kWordHadBreakMarks) &&
      lookup.givenBreaks.first() != request.breakMask.first() && !(request.wordInfo & 0x10)) {
    const BreakMask marks = lookup.givenBreaks;
    const bool afterFirst = marks.Test(0);
    // Marks at 2 and 5 against permitted breaks at 3 and 5 leave position 2, so the word is
    // flagged. A mark after the first letter is flagged even where a break is permitted.
    const bool unpermitted = (marks.bits & ~request.breakMask.bits) != 0;
    if (afterFirst || unpermitted) request.checkInfo |= kCheckBadBreakMark;
  }
}

// Step 5 of the check, for the languages other than English.
int16_t CheckEdges(int16_t answer, SpellRequest& request) {
  LookupState& lookup = *request.lookupState;
  const DictionaryState& state = *request.dictionaryState;
  const uint8_t flags = lookup.entryFlags;
  if ((flags & kEntryNotAlone) && (lookup.flags2 & kLookupElisionSplit))
    request.checkInfo |= kCheckCapitalisation;
  const bool compound = lookup.source & kSourceCompound;
  const bool split = (lookup.flags & kLookupEndingSplit) || (lookup.flags2 & kLookupElisionSplit);
  // The entry's doubt counts for a whole word only; it does not lower the answer for a compound or
  // a split word.
  if ((flags & kEntryDoubtful) && !compound && !split) {
    request.checkInfo |= kCheckDoubtful;
    lookup.source |= kSourceDoubtful;
    answer = (lookup.source & kSourceCorrected) ? kSpellCorrected : kSpellDoubtful;
  }
  if (request.edgeFlags[kLeadingHyphen]) {
    // A word after a hyphen must be able to end a compound, and either of two entries will do. An
    // allowed word with an initial or mixed capital is corrected, a lower-case one is accepted at
    // once, and one in all capitals goes on to the trailing hyphen.
    const bool allowed =
        (compound && state.has(Section::kAnalysis2)) ||
        MayEndCompound(lookup.entries[0].info, lookup.entries[0].flags) ||
        (lookup.entryCount == 2 && MayEndCompound(lookup.entries[1].info, lookup.entries[1].flags));
    if (!allowed) {
      request.checkInfo |= kCheckCapitalisation;
      answer = kSpellDoubtful;
    } else if (lookup.wordClass == kInitialCapital || lookup.wordClass == kMixedCase) {
      request.checkInfo2 |= kCheck2Corrected;
      if (!(lookup.source & kSourceCorrected)) SetCorrection(request.word, request);
      return kSpellCorrected;
    } else if (lookup.wordClass == kLowerCase) {
      return kSpellCorrect;
    }
  }
  if (request.edgeFlags[kTrailingHyphen]) {
    const bool corrected = lookup.source & kSourceCorrected;
    // With compound analysis and no word forms, a compound becomes doubtful only if it is
    // uncorrected and already marked as next to a hyphen. With word forms the answer is doubtful
    // in each case. The last branch replaces even a doubtful answer from above.
    if (state.has(Section::kAnalysis2) && !state.has(Section::kAnalysis1) && compound) {
      if (corrected && (request.checkInfo2 & kCheck2FromAnalysis)) {
        request.checkInfo |= kCheckNextToHyphen;
      } else if ((request.checkInfo & kCheckNextToHyphen) && !corrected) {
        answer = kSpellDoubtful;
      }
    } else if (state.has(Section::kAnalysis1)) {
      request.checkInfo |= kCheckNextToHyphen;
      answer = kSpellDoubtful;
    } else {
      answer = corrected ? kSpellCorrected : kSpellCorrect;
    }
  }
  return answer;
}

// Step 6 of the check: the tail of a German compound written with a hyphen is a noun.
void CapitaliseHyphenatedTail(SpellRequest& request) {
  LookupState& lookup = *request.lookupState;
  FoundEntry& entry = lookup.entries[0];
  // With a capital at 0 and a tail at 6, the entry then has capitals at 0 and 6. The count of 1
  // keeps CheckFoundCapitalisation from accepting the word by a second entry.
  entry.capitals.caseMask.Set(request.analysisState->tailStart);
  entry.capitals.caseClass = kMixedCase;
  lookup.entryCount = 1;
}

// Step 7 of the check: a Dutch word that begins with "ij" capitalises both letters.
int16_t CheckDutchIj(SpellRequest& request) {
  LookupState& lookup = *request.lookupState;
  const FoundEntry& entry = lookup.entries[0];
  BreakMask ij = entry.capitals.caseMask;
  ij.Set(0);
  ij.Set(1);
  // Against a lower-case entry, "Ijs" has its capital at 0 but not at 1 and becomes "IJs"; "ijs",
  // "IJs" and "IJS" pass.
  if (lookup.wordClass == entry.capitals.caseClass || lookup.wordClass == kAllCapitals ||
      ij == lookup.caseMask)
    return kSpellCorrect;
  std::string corrected = request.word;
  ApplyCapitalisation(corrected, kMixedCase, ij, kLowerCase);
  SetCorrection(corrected, request);
  return kSpellCorrected;
}

// Step 7 of the decision: "U.S.A.'s" as the possessive of an abbreviation stored in capitals.
int16_t CheckDottedPossessive(SpellRequest& request) {
  const std::string& word = request.word;
  const bool apostrophe = word.ends_with("'s");
  if (!word.ends_with('s')) return kSpellNotFound;
  // "U.S.A.'s" has 8 characters, so partLength is 6 and letters becomes "usa". An odd length
  // cannot be made of letter and period pairs.
  const size_t partLength = word.size() - (apostrophe ? 2 : 1);
  if (partLength < 2 || partLength % 2 != 0) return kSpellNotFound;
  std::string letters;
  BreakMask pattern;
  for (size_t i = 0; i < partLength; i += 2) {
    if (!IsLetter(static_cast<uint8_t>(word[i])) || word[i + 1] != '.') return kSpellNotFound;
    letters.push_back(word[i]);
    pattern.Set(i);
  }
  // Here capitals must stand at 0, 2 and 4 and nowhere else in that part, so "u.S.A.'s" is not
  // taken.
  if (request.lookupState->caseMask.FirstPositions(partLength) != pattern) return kSpellNotFound;
  const std::string ending = apostrophe ? "'s" : "s";
  std::vector<std::string> forms;
  // With this variant "usas" is tried first and gives "USAs". Next come "usa's" and the bare
  // "usa", which has the ending added below; both give "USA's".
  if (apostrophe && (request.variant & 0x80)) forms.push_back(letters + "s");
  forms.push_back(letters + ending);
  forms.push_back(letters);
  BreakMask capitals = BreakMask{~uint64_t{0}}.FirstPositions(letters.size());
  for (const std::string& form : forms) {
    if (LookUpAs(form, {kAllCapitals, capitals}, request) != kSpellCorrect) continue;
    const LookupState& lookup = *request.lookupState;
    if (lookup.entries[0].capitals.caseClass != kAllCapitals) continue;
    std::string corrected = form.size() == letters.size() ? form + ending : form;
    ApplyCapitalisation(corrected, kMixedCase, capitals, kLowerCase);
    SetCorrection(corrected, request);
    request.wordInfo |= kWordAbbreviationPossessive;
    return kSpellCorrected;
  }
  return kSpellNotFound;
}

// Step 6 of the decision: the word with its stripped period put back.
int16_t CheckWithPeriod(int16_t keptAside, SpellRequest& request) {
  LookupState& lookup = *request.lookupState;
  // CheckEdges reads this bit, so it must not describe the bare word while the form with the
  // period is judged. It is put back if the trial fails.
  const uint8_t fromAnalysis = request.checkInfo2 & kCheck2FromAnalysis;
  request.checkInfo2 &= static_cast<uint8_t>(~kCheck2FromAnalysis);
  const std::string plain = request.word;
  request.word += '.';
  if (Found(LookUpWord(request.word, request))) {
    // The correction of the bare word has to go, or CheckAfterLookUp would judge Suggestion(0)
    // instead of the word with its period.
    if (keptAside == kSpellCorrected) {
      request.checkInfo2 &= static_cast<uint8_t>(~kCheck2Corrected);
      lookup.source &= static_cast<uint8_t>(~kSourceCorrected);
      ClearSuggestions(request);
    }
    request.trailingPeriod = 0;
    return CheckAfterLookUp(request.word, request);
  }
  request.word = plain;
  if (fromAnalysis) {
    request.checkInfo2 |= fromAnalysis;
    lookup.source |= kSourceCorrected;
  }
  if (keptAside == kSpellCorrected || keptAside == kSpellCorrect) return keptAside;
  return kSpellNotFound;
}

// The capitalisation of a word whose prefix or suffix the word-form rules split off: each part is
// judged against the core's entry, and re-capitalised parts make a correction.
int16_t CheckSplitCapitalisation(SpellRequest& request) {
  LookupState& lookup = *request.lookupState;
  const bool corrected = lookup.source & kSourceCorrected;
  std::string core(corrected ? request.Suggestion(0) : std::string_view(request.word));
  const bool suffixInCore =
      request.language == kLanguageSpanish || request.language == kLanguageItalian;
  // The ending is cut off so that the steps below capitalise the core alone; resizing by an empty
  // suffix changes nothing.
  if ((corrected || suffixInCore) && core.ends_with(request.suffixText))
    core.resize(core.size() - request.suffixText.size());
  Capitalisation w{lookup.wordClass, lookup.caseMask};
  Capitalisation e = lookup.entries[0].capitals;
  // A sum of 1 means one entry of each of the two lowest classes; the lower-case one is taken, as
  // it allows more.
  if (lookup.entryCount == 2 &&
      lookup.entries[0].capitals.caseClass + lookup.entries[1].capitals.caseClass == 1)
    e = {kLowerCase, {}};
  Capitalisation p = lookup.prefixCase, s = lookup.suffixCase;
  const bool differ = w.caseMask.first() != e.caseMask.first();
  bool changed = false;
  // Only a real change of class sets the flag, which decides at the end between accepting the word
  // and correcting it.
  const auto set = [&](Capitalisation& part, uint8_t caseClass) {
    if (part.caseClass != caseClass) changed = true;
    part.caseClass = caseClass;
    part.caseMask = {};
  };
  if (!request.suffixText.empty()) {
    // The ending follows the core: all capitals raise a lower-case ending, and a lower-case core
    // lowers a capitalised one. An Italian ending with 0x8000 in its class takes an initial
    // capital instead, unless the core is in all capitals.
    if (!differ || e.caseClass < w.caseClass) {
      const bool pronoun = request.language == kLanguageItalian && (lookup.endingClass & 0x8000);
      if (s.caseClass == kLowerCase && w.caseClass == kAllCapitals) {
        set(s, kAllCapitals);
      } else if (!(s.caseClass == kInitialCapital && pronoun) &&
                 !(w.caseClass == kAllCapitals && s.caseClass == kAllCapitals)) {
        set(s, w.caseClass == kAllCapitals ? kAllCapitals : pronoun ? kInitialCapital : kLowerCase);
      }
    } else if (w.caseClass == kMixedCase) {
      w = e;
      changed = true;
      if (s.caseClass != kLowerCase) set(s, kLowerCase);
    } else if (w.caseClass == kAllCapitals) {
      set(s, kAllCapitals);
    } else if (w.caseClass == kInitialCapital) {
      set(s, kLowerCase);
    }
  }
  // The core falls back to the entry's capitals but keeps a given first capital: "WoRd", with
  // capitals at 0 and 2, becomes "Word" against a lower-case entry.
  if ((differ && w.caseClass < e.caseClass) ||
      (w.caseClass == kMixedCase && e.caseClass != kMixedCase) ||
      (w.caseClass == kMixedCase && e.caseClass == kMixedCase && differ)) {
    const bool firstCapital = w.caseMask.Test(0);
    w = e;
    if (w.caseClass == kLowerCase && firstCapital) w.caseClass = kInitialCapital;
    changed = true;
  }
  // "DELL'" in all capitals before a lower-case core becomes "Dell'"; before a core in all
  // capitals it stays.
  if (!request.prefixText.empty() &&
      (p.caseClass == kMixedCase || (p.caseClass == kAllCapitals && w.caseClass != kAllCapitals))) {
    set(p, (p.caseClass == kAllCapitals || p.caseMask.Test(0)) ? kInitialCapital : kLowerCase);
  }
  std::string lowerCore = LowerCaseCopy(core);
  ApplyCapitalisation(lowerCore, w.caseClass, w.caseMask, kLowerCase);
  if (!changed) {
    // A correction the word-form rules made (with its ending, in Spanish and Italian) takes the
    // word's own capitalisation.
    if (corrected) {
      std::string again = LowerCaseCopy(request.Suggestion(0));
      ApplyCapitalisation(again, w.caseClass, w.caseMask, kLowerCase);
      ClearSuggestions(request);
      (void)AddSuggestion(again, request);
    }
    return kSpellCorrect;
  }
  ApplyCapitalisation(request.prefixText, p.caseClass, p.caseMask, kLowerCase);
  ApplyCapitalisation(request.suffixText, s.caseClass, s.caseMask, kLowerCase);
  lookup.prefixCase = p;
  lookup.suffixCase = s;
  if (request.language == kLanguageFrench && (request.variant & 0x80)) {
    FoldAccents(lowerCore, kFoldAccentedCapitals);
    // In a suffix such as "-LÀ" the third byte is 0xC0, and its accent is folded like those of the
    // core.
    if (request.suffixText.size() > 2 && static_cast<uint8_t>(request.suffixText[2]) == 0xC0)
      FoldAccents(request.suffixText, kFoldOnePosition, 2);
  }
  request.checkInfo2 |= kCheck2Corrected;
  // Only the core goes into the list; the prefix and suffix carry their new capitals in the
  // request.
  SetCorrection(lowerCore, request);
  return kSpellCorrected;
}

}  // namespace

// Judges a found word in a fixed order: article, repetition, breaks, edges, language rules and
// then capitals. A correction for the leading hyphen, or either result of the Dutch "ij" rule,
// ends it early. Otherwise a split word has its parts judged together, unless it is marked
// doubtful, and other words go to CheckFoundCapitalisation. If the capitals are accepted, the
// answer from the edges stands.
int16_t CheckAfterLookUp(std::string_view word, SpellRequest& request) {
  LookupState& lookup = *request.lookupState;
  int16_t answer = kSpellCorrect;
  // This has to precede CheckRepeatedWord, which overwrites previousLower and clears articleInfo
  // for a word that may be repeated.
  if (request.language == kLanguageEnglish && !request.previousLower.empty()) {
    if (request.previousLower == "a" && (lookup.articleByte & 1))
      request.articleInfo |= kArticleAMarkedAn;
    if (request.previousLower == "an" && lookup.articleByte == 0)
      request.articleInfo |= kArticleAnNotMarked;
  }
  CheckRepeatedWord(request);
  if (request.hyphenate) RemoveBreaksAfterHyphens(word, request);
  if ((request.wordInfo & kWordChangeOptionA) && !(request.wordInfo & 0x10) &&
      lookup.givenBreaks.first() != request.breakMask.first() && !lookup.givenBreaks.empty())
    request.checkInfo |= kCheckBadBreakMark;
  if (request.language != kLanguageEnglish) {
    answer = CheckEdges(answer, request);
    if (answer == kSpellCorrected && (request.checkInfo2 & kCheck2Corrected) &&
        request.edgeFlags[kLeadingHyphen])
      return answer;
    if (request.language == kLanguageGerman && request.analysisState &&
        (request.analysisState->compoundFlags & 0x02) &&
        request.word.find('-') != std::string::npos)
      CapitaliseHyphenatedTail(request);
    if (request.language == kLanguageDutch && request.word.starts_with("ij"))
      return CheckDutchIj(request);
  }
  const bool split = !request.prefixText.empty() || !request.suffixText.empty();
  if (split && !(request.checkInfo & kCheckDoubtful)) {
    const int16_t parts = CheckSplitCapitalisation(request);
    return parts != kSpellCorrect ? parts : answer;
  }
  const bool corrected = lookup.source & kSourceCorrected;
  // While a stripped period may still belong to the word, the given word is judged and not its
  // correction; CheckWordDecision tries the period afterwards.
  const bool periodCorrection = (request.checkInfo2 & kCheck2Corrected) && request.trailingPeriod;
  const std::string_view subject =
      corrected && !periodCorrection ? request.Suggestion(0) : std::string_view(request.word);
  const int16_t capitals =
      CheckFoundCapitalisation(subject.empty() ? request.word : subject, request);
  return capitals != kSpellCorrect ? capitals : answer;
}

// Looks each part up with its own capitals and answers correct only if all parts are found. It
// goes on after a failure, so later parts can still add suggestions. On success wordClass sums up
// the parts; on failure it gets its old value back.
int16_t CheckWordParts(std::string_view text, char separator, SpellRequest& request) {
  LookupState& lookup = *request.lookupState;
  const Capitalisation whole{lookup.wordClass, lookup.caseMask};
  BreakMask breaks;
  bool all = true;
  size_t capitalisedParts = 0, allCapitalParts = 0, parts = 0;
  bool firstOnly = true;
  // The "less than or equal" lets a text that ends in the separator yield a last, empty part,
  // which counts as not found.
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    const std::string part = LowerCaseCopy(text.substr(start, end - start));
    std::string given = part;
    // Position 0 is the highest bit. "Jean-Paul" has capitals at 0 and 5, and a left shift by 5
    // puts the one of "paul" at 0. The test against 64 avoids a shift as wide as the mask, which
    // C++ leaves undefined.
    const BreakMask partMask =
        BreakMask{start < 64 ? whole.caseMask.bits << start : 0}.FirstPositions(part.size());
    ApplyCapitalisation(given, kMixedCase, partMask, kLowerCase);
    const Capitalisation partCase = CapitalisationPattern(given);
    if (partCase.caseClass != kLowerCase) {
      ++capitalisedParts;
      if (parts > 0) firstOnly = false;
    }
    if (partCase.caseClass == kAllCapitals) ++allCapitalParts;
    ++parts;
    // Cleared for each part, so that the breaks of one part are not merged again at the next
    // part's offset.
    request.breakMask = {};
    const bool found = !part.empty() && Found(LookUpAs(part, partCase, request));
    if (found) {
      // A break at 1 in a part that starts at 5 becomes a break at 6 in the whole word.
      breaks.bits |= request.breakMask.bits >> start;
      if (request.function >= SF_SUGGEST) {
        const FoundEntry& entry = lookup.entries[0];
        const bool standsAlone =
            request.language != kLanguageEnglish || !(entry.flags & kEntryNotAlone);
        if (standsAlone) (void)AddAnalysedSuggestion(part, entry.capitals, entry.flags, request);
      }
    } else {
      all = false;
    }
    start = end + 1;
  }
  request.breakMask = breaks;
  // "X-ray" counts as an initial capital, "USA-UK" as all capitals and "Jean-Paul" as mixed.
  lookup.wordClass = capitalisedParts == 0                ? kLowerCase
                     : firstOnly && capitalisedParts == 1 ? kInitialCapital
                     : allCapitalParts == parts           ? kAllCapitals
                                                          : kMixedCase;
  if (!all) {
    lookup.wordClass = whole.caseClass;
    return kSpellNotFound;
  }
  return kSpellCorrect;
}

// Tries "to-day" as "today" first and, if that is found, offers it as the correction. Otherwise
// each part must be a word, and even then the result is doubtful and not correct.
int16_t CheckHyphenatedWord(std::string_view word, SpellRequest& request) {
  std::string joined;
  for (const char c : word)
    if (c != '-') joined.push_back(c);
  LookupState& lookup = *request.lookupState;
  const Capitalisation whole{lookup.wordClass, lookup.caseMask};
  if (!joined.empty() && LookUpWord(joined, request) == kSpellCorrect) {
    std::string corrected = joined;
    ApplyCapitalisation(corrected, lookup.entries[0].capitals.caseClass,
                        lookup.entries[0].capitals.caseMask, whole.caseClass);
    SetCorrection(corrected, request);
    request.wordInfo2 |= kWordHyphenatedParts;
    return kSpellCorrected;
  }
  const int16_t parts = CheckWordParts(word, '-', request);
  // CheckWordParts may leave the parts' summary in wordClass, so the capitals as given are put
  // back for the steps that follow.
  lookup.wordClass = whole.caseClass;
  lookup.caseMask = whole.caseMask;
  if (parts != kSpellCorrect) return parts;
  request.wordInfo2 |= kWordHyphenatedParts;
  return kSpellDoubtful;
}

int16_t CheckWordDecision(SpellRequest& request) {
  LookupState& lookup = *request.lookupState;
  const DictionaryState& state = *request.dictionaryState;
  // With word forms the preparation has already filled these fields and its answer is used below.
  // Otherwise they are cleared, so that nothing left by an earlier look-up counts for this word.
  if (!state.has(Section::kAnalysis1)) {
    lookup.entryFlags = 0;
    lookup.source = 0;
    lookup.entryCount = 0;
    lookup.articleByte = 0;
    for (FoundEntry& entry : lookup.entries) entry.info = 0;
  }
  if (state.has(Section::kAnalysis2) && request.analysisState) {
    request.analysisState->compoundFlags = 0;
    request.analysisState->correctionFlags = 0;
  }
  // Compound dictionaries answer through their analysis; dictionaries with word forms have
  // answered during the preparation.
  int16_t first = state.has(Section::kAnalysis2)   ? CheckCompound(request)
                  : state.has(Section::kAnalysis1) ? lookup.formsResult
                                                   : LookUpWord(request.word, request);
  // In "'tis" the apostrophe belongs to the word. Once the longer form is found, wordStart moves
  // back by one and the edge flag is cleared, so that the apostrophe is not treated as an edge
  // too.
  if (!Found(first) && request.edgeFlags[kLeadingApostrophe] &&
      (request.language == kLanguageEnglish || request.language == kLanguageDutch)) {
    const std::string withApostrophe = "'" + request.word;
    if (Found(LookUpWord(withApostrophe, request))) {
      request.edgeFlags[kLeadingApostrophe] = 0;
      --request.wordStart;
      request.word = withApostrophe;
      first = kSpellCorrect;
    }
  }
  if (Found(first)) {
    if (request.language == kLanguageScandinavian13 && !request.hyphenate)
      (void)CheckAlternateForm(request);
    // With this variant a capital first letter may carry no accent: "École" is answered as not
    // found even though "école" was.
    if (request.language == kLanguageFrench && (request.variant & 0x80) && request.wordStart >= 0) {
      const uint8_t c = static_cast<uint8_t>(request.word.empty() ? 0 : request.word[0]);
      if (lookup.caseMask.Test(0) &&
          HasClass(c, kAcuteAccent | kGraveAccent | kCircumflex | kDiaeresis))
        return kSpellNotFound;
    }
    const int16_t after = CheckAfterLookUp(request.word, request);
    // Before a correction stands, the word is tried with its period. If that form is found, its
    // own result counts; if not, the correction is returned.
    if (after == kSpellCorrected && request.trailingPeriod && request.suffixText.empty())
      return CheckWithPeriod(kSpellCorrected, request);
    if (request.language == kLanguageGerman && request.trailingPeriod &&
        (request.checkInfo & kCheckDoubtful))
      return CheckWithPeriod(kSpellCorrect, request);
    // A correction from either stage outweighs a doubt. If the later checks accept the word, the
    // first result stands, doubtful included.
    if (first == kSpellCorrected || after == kSpellCorrected) return kSpellCorrected;
    return after == kSpellCorrect ? first : after;
  }
  if (request.language == kLanguageEnglish) {
    std::string ordinal;
    // A right ordinal such as "2nd" leaves the string empty and is accepted; for a wrong one such
    // as "2th" the string holds the correction.
    if (CheckOrdinalSuffix(request.word, ordinal)) {
      if (ordinal.empty()) {
        lookup.flags |= kLookupOrdinal;
        return kSpellCorrect;
      }
      SetCorrection(ordinal, request);
      request.checkInfo2 |= kCheck2WrongOrdinal;
      return kSpellCorrected;
    }
  }
  if (request.trailingPeriod && request.suffixText.empty()) {
    const int16_t period = CheckWithPeriod(kSpellNotFound, request);
    if (period != kSpellNotFound) return period;
  }
  const int16_t possessive = CheckDottedPossessive(request);
  if (possessive != kSpellNotFound) return possessive;
  if (request.word.find('-') != std::string::npos &&
      (request.language == kLanguageEnglish || request.language == kLanguageItalian ||
       request.language == kLanguageSpanish)) {
    const int16_t hyphenated = CheckHyphenatedWord(request.word, request);
    if (hyphenated != kSpellNotFound) return hyphenated;
  }
  // A word that no step accepted must still be compared with the previous word and take its place;
  // for found words CheckAfterLookUp does this.
  CheckRepeatedWord(request);
  return kSpellNotFound;
}

}  // namespace crv
