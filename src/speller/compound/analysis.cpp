/*
 * Reads a word as a compound of a head and a tail when a plain look-up is not enough, and builds
 * the correction or the break marks that follow from the split. CheckCompound drives the work: it
 * looks the word up, then tries AnalyseCompound, the hyphenated form and the special forms, and
 * lets FinishCompoundCheck settle the result. The steps talk through request.analysisState and
 * request.lookupState, so flags, suggestions and saved positions left by one step steer the next.
 * Steps that put another text in request.word for a trial restore it afterwards. A break at
 * position p lies behind character p.
 */
#include "speller/compound/analysis.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "speller/character_classes.h"
#include "speller/check/alternate_spelling.h"
#include "speller/compound/parts.h"
#include "speller/dictionary/entry_flags.h"
#include "speller/dictionary/look_up.h"
#include "speller/dictionary/main_dictionary.h"
#include "speller/dictionary/prepare_word.h"
#include "speller/hyphen/command.h"
#include "speller/spell_request.h"

namespace crv {
namespace {

constexpr size_t kLinkingTextSize = 4;

// A corrected or doubtful word counts as a hit here, so callers go on to other readings only when
// the look-up gave nothing usable.
bool Found(int16_t result) {
  return result == kSpellCorrect || result == kSpellCorrected || result == kSpellDoubtful;
}

// Forgets the head and tail of the previous try. positionsSaved and the two saved positions stay,
// because AnalyseCompound comes through here on every attempt at the same word, while
// CheckCompound resets positionsSaved once per word.
void ClearCurrentSplit(AnalysisState& analysis) {
  analysis.current = {};
  analysis.tailStart = 0;
  analysis.tailClass = 0;
  analysis.tailInfo = 0;
  analysis.tailFlags = 0;
  analysis.tailBreaks = {};
  analysis.changedTail.clear();
  analysis.changedTailMask = {};
}

// The linking text that follows a head of this class in a written compound.
std::string LinkingText(const SpellRequest& request, uint8_t classNibble) {
  const auto table = request.dictionaryState->section(Section::kAnalysis3);
  const size_t at = size_t{classNibble} * kLinkingTextSize;
  // A class beyond the end of the table has no linking text. Class 3, for example, uses bytes 12
  // to 15 and so needs a table of at least 16 bytes.
  if (at + kLinkingTextSize > table.size()) return {};
  const auto* text = reinterpret_cast<const char*>(&table[at]);
  // A text that fills all four bytes has no terminating zero, so the length search must be
  // bounded.
  return std::string(text, strnlen(text, kLinkingTextSize));
}

void AcceptAsCompound(SpellRequest& request) { request.lookupState->source |= kSourceCompound; }

// A seam with a linking text between the saved split positions takes the break its class code
// asks for; without one the code means nothing.
void MarkSavedSeam(AnalysisState& analysis) {
  CompoundSplit& head = analysis.current;
  if (analysis.positionsSaved && analysis.savedHeadEnd != analysis.savedTailStart &&
      head.classCode != 0) {
    MarkBreakByType(head.breaks, head.classCode, analysis.savedHeadEnd);
  } else {
    // The zero matters later on: MarkSplitBreak sets a break for a class code that is not zero,
    // and would otherwise act on this one.
    head.classCode = 0;
  }
}

// Step 5 of the analysis: the corrected form that a linking element makes.
int16_t CorrectedForm(SpellRequest& request, const CompoundSplit& split, size_t linkingIndex,
                      size_t skip, bool keep) {
  request.analysisState->compoundFlags |= 0x01;
  // The index counts from 1, with 0 for no element at all: index 1 fetches element 0, while index
  // 0 joins head and rest with nothing put between them.
  const std::string element = linkingIndex == 0
                                  ? std::string()
                                  : LinkingElement(request, split.linkingCode, linkingIndex - 1);
  return BuildCompoundText(split.headLength, element, skip, keep, request);
}

// A head written before a shared tail ("Haus- und Hofarbeit") is accepted as it stands.
int16_t AcceptWholeHead(SpellRequest& request) {
  request.analysisState->compoundFlags |= 0x04;
  // The word stands as written, so change flags that an earlier look-up left must go;
  // CompoundBreaks would otherwise file the breaks under the changed spelling.
  request.wordInfo &=
      static_cast<uint8_t>(~(kWordChangeOptionA | kWordChangeOptionB | kWordSpellingChanges));
  return kSpellCorrect;
}

// Step 6: the Dutch seam's correction, with a linking element put in when the rest then is a
// word. The correction stands either way.
int16_t DutchCorrection(SpellRequest& request, const CompoundSplit& split) {
  AnalysisState& analysis = *request.analysisState;
  // A seam that is right as written ("zeeïjs") leaves no correction to build on.
  if (analysis.correction.empty()) return kSpellCorrected;
  // A copy, because request.word is replaced by the corrected text for the next look-up and has to
  // be back in place on return.
  const std::string word = request.word;
  ClearSuggestions(request);
  (void)AddSuggestion(word, request);
  // Kept aside because CorrectedForm and the look-up work on the same analysis state that holds
  // the correction.
  const std::string corrected = analysis.correction;
  request.word = corrected;
  size_t linkingLength = 0, linkingIndex = 0;
  // The seam correction may still lack a linking element, so the rest is looked up once more, this
  // time in the corrected text. A hit builds a second correction on top of the first.
  if (LookUpLinkedRest(request, split, true, linkingLength, linkingIndex) == kSpellCorrect) {
    analysis.correctionFlags |= 0x10;
    (void)CorrectedForm(request, split, linkingIndex, 0, true);
  } else {
    analysis.correction = corrected;
  }
  request.word = word;
  return kSpellCorrected;
}

// Step 4a: a head that is the whole word, written before a shared tail.
int16_t WholeWordHead(SpellRequest& request, const CompoundSplit& split) {
  // Accepted when the head is an abbreviation in capitals, when its record allows a direct join,
  // or when its class is one that Dutch (4) or the Scandinavian language (12) lets stand before a
  // hyphen.
  AnalysisState& analysis = *request.analysisState;
  const bool accepted = split.caseClass == kAllCapitals || split.joinAllowed ||
                        (request.language == kLanguageDutch && split.classNibble == 4) ||
                        (request.language == kLanguageScandinavian7 && split.classNibble == 12);
  if (accepted) return AcceptWholeHead(request);
  // The refusal ends the walk over the records, since it answers kSpellNotFound and not
  // kNextRecord. The 0x01 set here outlives AnalyseCompound, and CheckCompound reads it to keep
  // the word from passing merely because its entry can start a compound.
  request.breakMask = {};
  request.changedBreakMask = {};
  analysis.correctionFlags |= 0x01;
  return kSpellNotFound;
}

// Step 4 for one split record; kNoRule goes on with the next record.
constexpr int16_t kNextRecord = 888;

// Tries the head and the rest with no linking text skipped. When the rest is a known tail the
// answer is final, even if it is kSpellNotFound; when it is not, a failed join only moves on to
// the next record.
int16_t TryJoin(SpellRequest& request, const CompoundSplit& split, bool textMatched) {
  AnalysisState& analysis = *request.analysisState;
  const std::string& word = request.word;
  const size_t s = split.headLength;
  if (!split.joinAllowed) return kNextRecord;
  size_t linkingLength = 0, linkingIndex = 0;
  if (LookUpCompoundTail(request, s, word.size()) == kSpellCorrect) {
    // The missing element is looked for before the plain join, so a compound that needs one is
    // corrected and not accepted as written.
    if (LookUpLinkedRest(request, split, true, linkingLength, linkingIndex) == kSpellCorrect)
      return CorrectedForm(request, split, linkingIndex, 0, true);
    const int16_t joined = JoinCompoundParts(request, split, true);
    if (joined == kSpellCorrect) analysis.compoundFlags |= 0x02;
    return joined;
  }
  // With the linking text matched, TrySplit makes its own vowel seam attempt for classes 2 and 8,
  // so it is not repeated here.
  if (request.language == kLanguageDutch && !textMatched) {
    const int16_t seam = JoinVowelSeam(request, split, false);
    if (seam == kSpellCorrected) return DutchCorrection(request, split);
    if (seam == kSpellCorrect) return seam;
  }
  const int16_t checked = JoinCompoundParts(request, split, false);
  return checked == kSpellNotFound ? kNextRecord : checked;
}

// Tests one head against what follows it. There are three situations: the head is the whole word,
// the linking text of its class follows, or that text is absent. The written linking text is tried
// first, and TryJoin is the fallback for letters that belong to the tail itself.
int16_t TrySplit(SpellRequest& request, const CompoundSplit& split, size_t records) {
  AnalysisState& analysis = *request.analysisState;
  const std::string& word = request.word;
  const size_t s = split.headLength;
  const bool trailingHyphen = request.edgeFlags[kTrailingHyphen];
  // Nothing is left for a tail. Only a word that ended in a hyphen can be a bare head; otherwise a
  // shorter head from another record may still fit.
  if (s >= word.size()) return trailingHyphen ? WholeWordHead(request, split) : kNextRecord;
  const std::string linking = LinkingText(request, split.classNibble);
  const bool dutchSeam =
      request.language == kLanguageDutch && (split.classNibble == 2 || split.classNibble == 8);
  if (!linking.empty() && word.compare(s, linking.size(), linking) == 0) {
    const size_t after = s + linking.size();
    // Head and linking text use up the word, as in "Arbeits-": head length 6 plus "s" gives 7, the
    // size of the word without its hyphen. The entry takes over the head's case class, since the
    // whole word was not looked up.
    if (after == word.size() && trailingHyphen) {
      request.lookupState->entries[0].capitals.caseClass = split.caseClass;
      return AcceptWholeHead(request);
    }
    size_t linkingLength = linking.size(), linkingIndex = 0;
    if (LookUpCompoundTail(request, after, word.size()) == kSpellCorrect) {
      // The tail is known, yet the split may call for a different element. The written linking
      // text is then skipped and replaced, which is why its length is passed on and the keep
      // argument is false.
      if (LookUpLinkedRest(request, split, true, linkingLength, linkingIndex) == kSpellCorrect)
        return CorrectedForm(request, split, linkingIndex, linking.size(), false);
      // In these two Dutch classes the letters at the seam decide, so a known tail alone is not
      // enough. If the vowel seam finds nothing, control falls through to TryJoin below.
      if (dutchSeam) {
        const int16_t seam = JoinVowelSeam(request, split, true);
        if (seam != kSpellNotFound) return seam;
      } else {
        analysis.compoundFlags |= 0x02;
        return kSpellCorrect;
      }
    } else if (dutchSeam) {
      const int16_t seam = JoinVowelSeam(request, split, false);
      if (seam == kSpellCorrected) return DutchCorrection(request, split);
      if (seam == kSpellCorrect) return seam;
    }
    // The letters that looked like linking text may be the start of the tail, so the split is
    // tried again directly behind the head.
    return TryJoin(request, split, true);
  }
  // The class has a linking text but the word does not show it. The order is: insert an element
  // that makes the rest fit, accept a direct join where the record allows one, and only then give
  // up or go on.
  if (!linking.empty()) {
    size_t linkingLength = 0, linkingIndex = 0;
    const bool tail = LookUpCompoundTail(request, s, word.size()) == kSpellCorrect;
    if (tail &&
        LookUpLinkedRest(request, split, true, linkingLength, linkingIndex) == kSpellCorrect)
      return CorrectedForm(request, split, linkingIndex, 0, true);
    if (split.joinAllowed) {
      const int16_t joined =
          dutchSeam ? JoinVowelSeam(request, split, tail) : JoinCompoundParts(request, split, tail);
      if (joined == kSpellCorrect || joined == kSpellCorrected) {
        // The flag is set before DutchCorrection runs, so it stands beside whatever that step adds
        // to compoundFlags.
        analysis.compoundFlags |= 0x02;
        if (dutchSeam && !tail && joined == kSpellCorrected) return DutchCorrection(request, split);
        return joined;
      }
    }
    // With a single record there is no other head to turn to. Dutch then gets a correction with
    // the class's own linking text inserted at s: a head of 4 letters and "s" puts the "s" at
    // position 4. Other languages reject the word.
    if (records == 1) {
      if (tail && request.language == kLanguageDutch) {
        analysis.correctionFlags |= 0x0A;
        return BuildCompoundText(s, linking, 0, true, request);
      }
      return kSpellNotFound;
    }
  }
  return TryJoin(request, split, false);
}

}  // namespace

void MarkBreakByType(BreakMask& mask, uint8_t type, size_t end) {
  // The type says how many characters before the end the break character lies. Type 2 with end 6
  // marks position 4, so the break comes before the last character. Other types mark nothing, and
  // neither does an end too small to step back from.
  const size_t back = type == 1 ? 1 : type == 2 ? 2 : type == 4 ? 3 : 0;
  if (back == 0 || end < back) return;
  mask.Set(end - back);
}

// Resets the state, finds the possible heads and takes the first record that gives an answer. A
// kSpellNotFound from TrySplit also ends the search and keeps its flags; only when every record
// passed are the flags and breaks wiped.
int16_t AnalyseCompound(SpellRequest& request) {
  AnalysisState& analysis = *request.analysisState;
  ClearCurrentSplit(analysis);
  analysis.correction.clear();
  analysis.compoundFlags = 0;
  analysis.correctionFlags = 0;
  const std::string& word = request.word;
  // After a leading hyphen the whole word may itself be a tail, so this is asked before a head is
  // looked for.
  if (request.edgeFlags[kLeadingHyphen] &&
      LookUpCompoundTail(request, 0, word.size()) == kSpellCorrect) {
    analysis.compoundFlags |= 0x08;
    return kSpellCorrect;
  }
  const size_t records = FindCompoundHeads(request);
  if (records == 0) return kSpellNotFound;
  // The loop hands out references into this copy, so they stay valid whatever the look-ups do to
  // analysis.splits.
  const std::vector<CompoundSplit> splits = analysis.splits;
  // The records are tried from the last to the first. The decrement sits in the condition because
  // r is unsigned and could not go below zero to end the loop.
  for (size_t r = records; r-- > 0;) {
    analysis.current = splits[r];
    const int16_t result = TrySplit(request, splits[r], records);
    if (result != kNextRecord) return result;
  }
  analysis.compoundFlags = 0;
  analysis.correctionFlags = 0;
  request.breakMask = {};
  return kSpellNotFound;
}

// Splits at the first hyphen only, so a second one stays in the rest. A word that begins with a
// hyphen is refused. With an abbreviation in front the hyphen is right and the word can be
// accepted as written; otherwise the parts are joined, and success means a correction that drops
// the hyphen.
int16_t AnalyseHyphenatedCompound(SpellRequest& request) {
  AnalysisState& analysis = *request.analysisState;
  LookupState& lookup = *request.lookupState;
  const std::string word = request.word;
  const size_t h = word.find('-');
  if (h == std::string::npos || h == 0) return kSpellNotFound;
  const std::string first = word.substr(0, h), rest = word.substr(h + 1);
  lookup.entryCount = 0;
  // Only an abbreviation before the hyphen keeps it; any other first part is joined to the rest.
  const bool abbreviation =
      LookUpInPages(first, request) == kSpellCorrect &&
      std::any_of(lookup.entries.begin(), lookup.entries.begin() + lookup.entryCount,
                  [](const FoundEntry& entry) { return entry.capitals.caseClass == kAllCapitals; });
  if (abbreviation) {
    int16_t answer = kSpellNotFound;
    // Copied because the tail look-up shares the lookup state, and because entries[0] is
    // overwritten inside the loop.
    const auto entries = lookup.entries;
    const size_t count = lookup.entryCount;
    for (size_t i = 0; i < count; ++i) {
      if (entries[i].capitals.caseClass != kAllCapitals) {
        answer = kSpellNotFound;
        continue;
      }
      if (LookUpCompoundTail(request, h + 1, word.size()) != kSpellCorrect) {
        request.breakMask = {};
        return kSpellNotFound;
      }
      analysis.current.headLength = h;
      analysis.tailStart = h + 1;
      // One entry now describes the whole word. With h = 2 the capitals are expected at positions
      // 0 and 1, and in German also at 3, where the noun behind the hyphen starts.
      FoundEntry kept;
      kept.capitals.caseClass = kMixedCase;
      kept.capitals.caseMask = BreakMask{~uint64_t{0}}.FirstPositions(h);
      if (request.language == kLanguageGerman) kept.capitals.caseMask.Set(h + 1);
      lookup.entries[0] = kept;
      lookup.entryCount = 1;
      lookup.entryFlags = 0;
      AcceptAsCompound(request);
      answer = kSpellCorrect;
    }
    if (answer == kSpellCorrect) MarkSavedSeam(analysis);
    return answer;
  }
  std::string joined = first + rest;
  // AnalyseCompound reads request.word, so the joined form is swapped in for the call and the
  // hyphenated one put back straight after it.
  request.word = joined;
  const int16_t result = AnalyseCompound(request);
  request.word = word;
  // The correction here is a changed spelling of the joined word, so the joined word becomes the
  // suggestion. The correction itself goes to changedWord further down, steered by the flag set
  // here.
  if (result == kSpellCorrected && (analysis.compoundFlags & 0x80)) {
    ClearSuggestions(request);
    (void)AddSuggestion(joined, request);
    request.wordInfo |= kWordSpellingChanges;
    if (analysis.compoundFlags & 0x20) request.wordInfo |= kWordChangeOptionA;
  }
  if (result == kSpellNotFound) {
    request.breakMask = {};
    return kSpellNotFound;
  }
  FoundEntry kept;
  if (request.language == kLanguageGerman) {
    kept.capitals.caseClass = kInitialCapital;
    kept.capitals.caseMask.Set(0);
  }
  // Entries found for single parts say nothing about the joined word, so one fresh entry replaces
  // them, with a capital first letter for a German noun.
  lookup.entries[0] = kept;
  lookup.entryCount = 1;
  lookup.entryFlags = 0;
  if (result == kSpellCorrect) {
    ClearSuggestions(request);
    (void)AddSuggestion(joined, request);
    AcceptAsCompound(request);
  } else {
    // This flag marks a correction that German does not offer; TakeCompoundCorrection rejects it
    // in the same way.
    if (request.language == kLanguageGerman && (analysis.correctionFlags & 0x02))
      return kSpellNotFound;
    if (request.wordInfo & kWordSpellingChanges) {
      request.changedWord = analysis.correction;
    } else {
      ClearSuggestions(request);
      (void)AddSuggestion(analysis.correction, request);
    }
  }
  analysis.compoundFlags &= static_cast<uint8_t>(~0x02);
  // From here on the answer is a correction even if the joined form was right, since the hyphen
  // was wrong. This mark makes CheckCompound pass over TakeCompoundCorrection and makes
  // FinishCompoundCheck hold the result at kSpellCorrected.
  request.checkInfo2 |= kCheck2FromAnalysis;
  lookup.source |= kSourceCorrected;
  // Positions that were already saved take precedence over the current split.
  if (!analysis.positionsSaved) {
    analysis.positionsSaved = true;
    analysis.savedHeadEnd = analysis.current.headLength;
    analysis.savedTailStart = analysis.tailStart;
  }
  analysis.correctionFlags |= 0x10;
  if (analysis.compoundFlags & 0x01) AcceptAsCompound(request);
  MarkSavedSeam(analysis);
  return kSpellCorrected;
}

namespace {

// Each position p >= at moved to p + 1: the breaks of the "ss" spelling of a word with 0xDF at
// `at`.
BreakMask MovedRight(BreakMask mask, size_t at) {
  // The two letters of "ss" take positions at and at + 1, so a break behind the 0xDF must move
  // behind the second "s". With at = 4, a break at 3 stays and one at 4 becomes 5.
  const BreakMask low = mask.FirstPositions(at);
  return {low.bits | ((mask.bits & ~low.bits) >> 1)};
}

// The "ss" spelling of a text that writes 0xDF.
std::string WithSs(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\xDF') {
      out += "ss";
    } else {
      out += c;
    }
  }
  return out;
}

// The word with its "ss" at `at` written 0xDF is a dictionary word.
int16_t AcceptSharpS(const std::string& word, size_t at, SpellRequest& request) {
  LookupState& lookup = *request.lookupState;
  lookup.source |= kSourcePages;
  request.breakMask = MovedRight(request.breakMask, at);
  request.word = word;
  // The changed spelling came from the same entry and needs the same conversion, but at its own
  // position of 0xDF, which can differ from the one in the word.
  if (request.wordInfo & kWordSpellingChanges) {
    const size_t sharp = request.changedWord.find('\xDF');
    if (sharp != std::string::npos) {
      request.changedWord.replace(sharp, 1, "ss");
      request.changedBreakMask = MovedRight(request.changedBreakMask, sharp);
    }
  }
  if (request.hyphenate && lookup.givenBreaks.first() != 0 &&
      lookup.givenBreaks.first() != request.breakMask.first())
    request.checkInfo |= kCheckBadBreakMark;
  return kSpellCorrect;
}

// A compound found for the 0xDF spelling: its correction is written with "ss" again, and the seam
// moves behind the 0xDF by one.
void CorrectSharpSCompound(size_t at, SpellRequest& request) {
  AnalysisState& analysis = *request.analysisState;
  analysis.correction = WithSs(analysis.correction);
  if (request.checkInfo2 & kCheck2FromAnalysis) {
    // The texts are collected before the clearing, because Suggestion reads from the list that
    // ClearSuggestions empties.
    std::vector<std::string> suggestions;
    for (int16_t i = 0; i < request.suggestionCount; ++i)
      suggestions.push_back(WithSs(request.Suggestion(static_cast<size_t>(i))));
    ClearSuggestions(request);
    for (const std::string& suggestion : suggestions) (void)AddSuggestion(suggestion, request);
  }
  if (!analysis.positionsSaved) {
    analysis.positionsSaved = true;
    analysis.savedHeadEnd = analysis.current.headLength;
    analysis.savedTailStart = analysis.tailStart;
  }
  // These are boundaries between characters and not break positions, so one equal to at lies
  // before the 0xDF and stays. With at = 3, a head end of 4 takes in the 0xDF and becomes 5.
  if (analysis.savedHeadEnd > at) ++analysis.savedHeadEnd;
  if (analysis.savedTailStart > at) ++analysis.savedTailStart;
}

// Step 1 of AnalyseSpecialForms: a word written with "ss" that the dictionary writes with 0xDF.
int16_t AnalyseSharpS(const std::string& word, SpellRequest& request) {
  LookupState& lookup = *request.lookupState;
  // One "ss" at a time is replaced, from left to right, and the first success wins. Searching on
  // from at + 1 lets "sss" be tried at both places. "Strasse" has its "ss" at 4, so the trial is
  // "Stra", 0xDF, "e".
  for (size_t at = word.find("ss"); at != std::string::npos; at = word.find("ss", at + 1)) {
    request.word = word.substr(0, at) + '\xDF' + word.substr(at + 2);
    lookup.entryCount = 0;
    if (LookUpInPages(request.word, request) == kSpellCorrect)
      return AcceptSharpS(word, at, request);
    // The compound analysis runs with the 0xDF spelling still in request.word; the typed word
    // returns only once a reading is found or all places have failed.
    int16_t compound = AnalyseCompound(request);
    if (compound == kSpellNotFound && request.word.find('-') != std::string::npos) {
      compound = AnalyseHyphenatedCompound(request);
      if (compound == kSpellCorrect) lookup.entries[0].capitals.caseClass = kLowerCase;
    }
    if (compound == kSpellNotFound) continue;
    AcceptAsCompound(request);
    request.word = word;
    if (compound == kSpellCorrected) CorrectSharpSCompound(at, request);
    return compound;
  }
  request.word = word;
  return kSpellNotFound;
}

// The two words a listed-wrong entry splits into are capitalised like the entry: a lower-case
// entry stays lower case.
uint8_t SplitCapitalisation(const Capitalisation& entry) {
  if (entry.caseClass == kAllCapitals) return kAllCapitals;
  const bool capitalFirst = entry.caseClass == kInitialCapital ||
                            (entry.caseClass == kMixedCase && entry.caseMask.Test(0));
  return capitalFirst ? kInitialCapital : kLowerCase;
}

}  // namespace

// Handles three special cases in a fixed order: the "ss" spelling, digits before a word, and an
// entry listed as wrong whose break marks where two words belong. A word that starts with a digit
// is settled in its own branch and does not reach the last case.
int16_t AnalyseSpecialForms(SpellRequest& request) {
  LookupState& lookup = *request.lookupState;
  const std::string word = request.word;
  if (lookup.flags & kLookupSsSpelling) {
    const int16_t sharp = AnalyseSharpS(word, request);
    if (sharp != kSpellNotFound) return sharp;
  }
  if (!word.empty() && word[0] >= '0' && word[0] <= '9') {
    size_t digits = 0;
    while (digits < word.size() && word[digits] >= '0' && word[digits] <= '9') ++digits;
    lookup.entryCount = 0;
    request.breakMask = {};
    // The part behind the digits must be a dictionary word whose entry carries this flag; being a
    // word alone is not enough. Digits with nothing behind them fail here.
    if (digits < word.size() && LookUpInPages(word.substr(digits), request) == kSpellCorrect &&
        (lookup.entryFlags & kEntryDoubtfulUse)) {
      lookup.source |= kSourcePages;
      if (request.wordInfo & kWordSpellingChanges)
        request.changedWord = word.substr(0, digits) + request.changedWord;
      // The look-up counted positions from the end of the digits. With two digits in front, a
      // break at 1 moves to 3.
      request.breakMask.bits >>= digits;
      request.changedBreakMask.bits >>= digits;
      return kSpellCorrect;
    }
    request.breakMask = {};
    return kSpellNotFound;
  }
  if ((request.wordInfo & kWordListedAsWrong) && request.breakMask.first() != 0) {
    // For a listed-wrong word the first break shows where to write a space, not a hyphen. A break
    // at position 2 gives three letters, a space and the rest.
    size_t split = 0;
    while (split < word.size() && !request.breakMask.Test(split)) ++split;
    const uint8_t wanted = lookup.wordClass;
    const bool capitalFirst = lookup.caseMask.Test(0);
    // The split is offered when the typed capitals rule out another reading or when there is just
    // one entry. A capitalised word with several entries falls through and is accepted as the
    // other entry.
    if (wanted == kLowerCase || (wanted == kMixedCase && !capitalFirst) || lookup.entryCount == 1) {
      std::string two = word.substr(0, split + 1) + " " + word.substr(split + 1);
      ApplyCapitalisation(two, SplitCapitalisation(lookup.entries[0].capitals), {}, kLowerCase);
      ClearSuggestions(request);
      (void)AddSuggestion(two, request);
      // Another entry exists, so the lower-case word may only lack its capital; that form becomes
      // the second suggestion.
      if (lookup.entryCount > 1 && wanted == kLowerCase) {
        std::string capital = word;
        ApplyCapitalisation(capital, kInitialCapital, {}, kLowerCase);
        (void)AddSuggestion(capital, request);
      }
      lookup.source |= kSourceCorrected;
      request.breakMask = {};
      lookup.flags &= static_cast<uint8_t>(~kLookupSsSpelling);
      return kSpellCorrected;
    }
    // The wrong mark belonged to the other entry and would spoil the accepted word. The break went
    // with it, so real hyphenation has to be worked out anew.
    request.wordInfo &= static_cast<uint8_t>(~kWordListedAsWrong);
    lookup.entryFlags &= static_cast<uint8_t>(~kEntryWrong);
    request.breakMask = {};
    if (request.hyphenate) (void)HyphenateIntoRequest(word, request);
    return kSpellCorrect;
  }
  request.breakMask = {};
  lookup.flags &= static_cast<uint8_t>(~kLookupSsSpelling);
  // Without a break there is no split to offer. The answer is still a correction, which
  // FinishCompoundCheck keeps even with no suggestion.
  if (request.wordInfo & kWordListedAsWrong) {
    lookup.source |= kSourceCorrected;
    return kSpellCorrected;
  }
  return kSpellNotFound;
}

// Builds the mask of the whole compound from the breaks of its parts. For head length 4 and tail
// start 5, head breaks below 4 stay, a tail break at 1 moves to 6, and the seam break is 4, behind
// the linking letter. The text serves only to see whether a hyphen stands before the tail.
void CompoundBreaks(std::string_view text, SpellRequest& request) {
  const LookupState& lookup = *request.lookupState;
  const AnalysisState& analysis = *request.analysisState;
  if (!(lookup.source & (kSourceCorrected | kSourceCompound))) return;
  const size_t head = analysis.current.headLength;
  const size_t tail = analysis.positionsSaved && !(analysis.compoundFlags & 0x10)
                          ? analysis.savedTailStart
                          : analysis.tailStart;
  BreakMask mask;
  if (!(analysis.current.info & kEntryChangesAtBreak))
    mask.bits |= analysis.current.breaks.FirstPositions(head).bits;
  // A shift of a 64-bit value by 64 or more is undefined, so a tail starting that far out adds no
  // breaks.
  if (!(analysis.tailInfo & kEntryChangesAtBreak) && tail < 64)
    mask.bits |= analysis.tailBreaks.bits >> tail;
  // There is no seam break without a head or behind a written hyphen, and the flags tested here
  // also suppress it.
  const bool noSeam = head == 0 || (tail > 0 && tail - 1 < text.size() && text[tail - 1] == '-') ||
                      (analysis.correctionFlags & 0x80) || (analysis.compoundFlags & 0x70);
  if (!noSeam && tail > 0) mask.Set(tail - 1);
  // Both flags are needed to file the mask under the changed spelling, so callers must set them
  // before this call.
  if ((request.wordInfo & kWordSpellingChanges) && (request.wordInfo & kWordChangeOptionA)) {
    request.changedBreakMask = mask;
  } else {
    request.breakMask = mask;
  }
}

namespace {

std::string SuggestionText(const SpellRequest& request) {
  return std::string(request.suggestionCount > 0 ? request.Suggestion(0) : std::string_view());
}

// The break that the head's compound class code sets at the current split.
void MarkSplitBreak(AnalysisState& analysis) {
  CompoundSplit& head = analysis.current;
  if (head.classCode != 0 && head.headLength != 0)
    MarkBreakByType(head.breaks, head.classCode, head.headLength);
}

// A corrected compound: its correction becomes the changed spelling or the first suggestion.
// Answers the result to return, or kNextRecord to go on with the final checks.
int16_t TakeCompoundCorrection(SpellRequest& request) {
  AnalysisState& analysis = *request.analysisState;
  LookupState& lookup = *request.lookupState;
  if (request.language == kLanguageGerman && (analysis.correctionFlags & 0x02)) {
    analysis.correctionFlags &= static_cast<uint8_t>(~0x02);
    return kSpellNotFound;
  }
  if (analysis.compoundFlags & 0x20) request.wordInfo |= kWordChangeOptionA;
  if (analysis.compoundFlags & 0x10) request.wordInfo |= kWordChangeOptionB;
  // A changed spelling leaves the typed word correct, so kSourceCorrected is not set for it. A
  // true correction sets it, and the result below is read from that bit.
  if (analysis.compoundFlags & 0x80) {
    request.changedWord = analysis.correction;
    request.wordInfo |= kWordSpellingChanges;
  } else {
    ClearSuggestions(request);
    (void)AddSuggestion(analysis.correction, request);
    request.wordLength = static_cast<int16_t>(analysis.correction.size());
    request.checkInfo2 |= kCheck2FromAnalysis;
    lookup.source |= kSourceCorrected;
  }
  if (request.edgeFlags[kTrailingHyphen]) request.checkInfo |= kCheckNextToHyphen;
  AcceptAsCompound(request);
  // An inserted or replaced linking element is a finished correction, so no breaks are set for the
  // typed word.
  if (analysis.compoundFlags & 0x01) return kSpellCorrected;
  const bool corrected = lookup.source & kSourceCorrected;
  const int16_t result = corrected ? kSpellCorrected : kSpellCorrect;
  if (request.hyphenate) {
    MarkSplitBreak(analysis);
    // Picks the text that the tail position refers to: the changed spelling, the suggestion or the
    // typed word. A wrong choice would test the wrong character for the hyphen.
    const bool overChanged = ((request.wordInfo & kWordChangeOptionA) && corrected) ||
                             (!corrected && (analysis.compoundFlags & 0x10));
    CompoundBreaks(overChanged ? request.changedWord
                   : corrected ? SuggestionText(request)
                               : request.word,
                   request);
    return result;
  }
  // A part that changes at the seam is recombined first.
  if ((analysis.current.flags & kEntryChangesAtBreak) ||
      (analysis.tailFlags & kEntryChangesAtBreak))
    return kNextRecord;
  return result;
}

// The final checks: recombined parts or the alternative spelling, and the breaks.
int16_t FinishCompoundCheck(int16_t result, const std::string& word, SpellRequest& request) {
  AnalysisState& analysis = *request.analysisState;
  LookupState& lookup = *request.lookupState;
  // CorrectedForm has set this flag, and its correction is final.
  if (result == kSpellCorrected && (analysis.compoundFlags & 0x01)) return result;
  if ((lookup.source & kSourceCompound) || (request.checkInfo2 & kCheck2FromAnalysis)) {
    const int16_t recombined = RecombineCompound(request);
    // Doubt is kept: neither this step nor the alternative spelling may turn a doubtful word into
    // an accepted one.
    if (recombined != kSpellNotFound && result != kSpellDoubtful) result = recombined;
  } else if (result != kSpellNotFound && !request.hyphenate) {
    const int16_t alternate = CheckAlternateForm(request);
    if (alternate != kSpellNotFound && result != kSpellDoubtful) result = alternate;
  }
  if (result != kSpellNotFound) {
    const bool corrected = lookup.source & kSourceCorrected;
    const std::string text = corrected ? SuggestionText(request) : word;
    // Only words that no dictionary look-up found need their breaks put together from the parts.
    if (request.hyphenate && !(lookup.source & (kSourceCache | kSourcePages | kSourceHash))) {
      if (analysis.compoundFlags & 0x80) {
        // The breaks of the parts do not fit the changed spelling, so only the seam can remain.
        // The option is set before CompoundBreaks because it decides which mask is written.
        analysis.current.breaks = {};
        analysis.tailBreaks = {};
        request.wordInfo |= kWordChangeOptionA;
      }
      CompoundBreaks(text, request);
    } else if (request.hyphenate) {
      if ((lookup.source & kSourceCompound) && (analysis.compoundFlags & 0x80)) {
        CompoundBreaks(text, request);
        // Set after the call on purpose of order: the breaks go by the options as they were before
        // this point.
        request.wordInfo |= kWordChangeOptionA;
      }
    } else if (request.breakMask.first() != 0 && ((request.wordInfo & kWordListedAsWrong) ||
                                                  !(request.wordInfo & kWordSpellingChanges))) {
      // No hyphenation was asked for, so leftover breaks are dropped, except those of a word that
      // merely changes its spelling.
      request.breakMask = {};
    }
  }
  if (request.checkInfo2 & kCheck2FromAnalysis) result = kSpellCorrected;
  // A join that is right as written (a letter shared by head and tail, a diaeresis already in
  // place) answers 2 without a correction: a corrected answer must offer one. A word the
  // dictionary lists as wrong keeps its 2, offered or not.
  if (result == kSpellCorrected && request.suggestionCount == 0 &&
      !(request.wordInfo & (kWordSpellingChanges | kWordListedAsWrong)))
    result = kSpellCorrect;
  return result;
}

}  // namespace

// The word is looked up in a way that depends on its edges: a trailing hyphen puts compound
// analysis first, a trailing apostrophe is tried with and without, and other words go to the
// dictionary first. Misses then pass through the hyphenated, German and Dutch fallbacks.
int16_t CheckCompound(SpellRequest& request) {
  AnalysisState& analysis = *request.analysisState;
  LookupState& lookup = *request.lookupState;
  ClearCurrentSplit(analysis);
  analysis.positionsSaved = false;
  analysis.correction.clear();
  analysis.compoundFlags = 0;
  analysis.correctionFlags = 0;
  const std::string word = request.word;
  int16_t result = kSpellNotFound;
  if (request.edgeFlags[kTrailingHyphen]) {
    result = AnalyseCompound(request);
    if (result == kSpellCorrect) {
      if (analysis.compoundFlags & 0x72) request.checkInfo |= kCheckNextToHyphen;
      AcceptAsCompound(request);
    } else if (result == kSpellNotFound) {
      if (Found(LookUpWord(word, request))) {
        // A dictionary word before a hyphen passes if it can start a compound and WholeWordHead
        // did not refuse it, or if one of its first two entries is an abbreviation. Otherwise it
        // is doubtful.
        const bool whole =
            !(analysis.correctionFlags & 0x01) && (lookup.entryFlags & kEntryStartsCompound);
        const bool capitals =
            lookup.entries[0].capitals.caseClass == kAllCapitals ||
            (lookup.entryCount > 1 && lookup.entries[1].capitals.caseClass == kAllCapitals);
        if (whole || capitals) return kSpellCorrect;
        request.checkInfo |= kCheckNextToHyphen;
        return kSpellDoubtful;
      }
    } else if ((analysis.compoundFlags & 0x01) && analysis.correction == word) {
      // The correction equals what was typed, so there is nothing to offer; the word becomes
      // doubtful and the correction flag is exchanged for the join flag.
      analysis.compoundFlags = static_cast<uint8_t>((analysis.compoundFlags & ~0x01) | 0x02);
      ClearSuggestions(request);
      request.checkInfo |= kCheckNextToHyphen;
      return kSpellDoubtful;
    }
  } else if (word.ends_with('\'')) {
    // A word that kept its trailing apostrophe, with it or without it.
    result = LookUpWord(word, request);
    if (Found(result)) {
      // The apostrophe turned out to be part of the word, so it no longer counts as an edge mark.
      request.edgeFlags[kTrailingApostrophe] = 0;
    } else {
      request.word.pop_back();
      result = LookUpWord(request.word, request);
      // On success request.word stays without the apostrophe; only a failure brings it back.
      if (!Found(result)) request.word = word;
    }
    if (request.wordInfo & kWordInUserList) return result;
  } else {
    const bool leadingHyphen = request.edgeFlags[kLeadingHyphen];
    const uint8_t wanted = lookup.wordClass;
    // A German part behind a hyphen is looked up as if capitalised, because nouns are listed that
    // way. The real class returns right after the look-up, as later steps compare against it.
    if (request.language == kLanguageGerman && leadingHyphen) lookup.wordClass = kInitialCapital;
    result = LookUpWord(word, request);
    lookup.wordClass = wanted;
    const bool digit = !word.empty() && word[0] >= '0' && word[0] <= '9';
    // German compounds are nouns: a lower-case word is no compound.
    if (request.language == kLanguageGerman && !Found(result) && wanted == kLowerCase &&
        !leadingHyphen && !(request.wordInfo & kWordListedAsWrong) && !digit)
      return kSpellNotFound;
    if (request.wordInfo & kWordInUserList) return result;
    if (request.trailingPeriod && word.ends_with('.')) return result;
    if (!Found(result)) {
      if (request.wordInfo & kWordListedAsWrong) {
        result = AnalyseSpecialForms(request);
      } else if (request.checkInfo & kCheckExcluded) {
        // An excluded word must not come back as a compound, so the analysis is skipped.
        return kSpellNotFound;
      } else {
        result = AnalyseCompound(request);
        if (result == kSpellCorrect) {
          AcceptAsCompound(request);
          if (request.language == kLanguageDutch) lookup.flags &= static_cast<uint8_t>(~0x10);
          if (leadingHyphen) lookup.entries[0].capitals.caseMask.Clear(0);
        }
      }
    }
  }
  // A plain dictionary word already has its breaks from the look-up, and the compound steps below
  // have nothing to add.
  if (result == kSpellCorrect && !(lookup.source & kSourceCompound) && request.hyphenate)
    return result;
  if (result == kSpellNotFound) {
    // Entries and flags of the failed tries are cleared, since the fallbacks test the same bits
    // and would take old ones for their own.
    lookup.entryCount = 0;
    lookup.entryFlags = 0;
    analysis.compoundFlags = 0;
    analysis.correctionFlags = 0;
    if (word.find('-') != std::string::npos) {
      result = AnalyseHyphenatedCompound(request);
      if (result == kSpellCorrect || result == kSpellCorrected) {
        if (request.edgeFlags[kTrailingHyphen]) AcceptAsCompound(request);
        if (analysis.compoundFlags & 0x01) return kSpellCorrected;
        // These flags mean a change at the seam, which is settled here with its breaks and does
        // not go through the final checks.
        if (analysis.compoundFlags & 0x30) {
          const bool corrected = lookup.source & kSourceCorrected;
          if (request.hyphenate) {
            MarkSplitBreak(analysis);
            CompoundBreaks(corrected                         ? SuggestionText(request)
                           : (analysis.compoundFlags & 0x10) ? request.changedWord
                                                             : word,
                           request);
          }
          return corrected ? kSpellCorrected : kSpellCorrect;
        }
      }
    }
    if (result == kSpellNotFound && request.language == kLanguageGerman)
      result = AnalyseSpecialForms(request);
    if (result == kSpellNotFound && request.language == kLanguageDutch) {
      ClearSuggestions(request);
      if (!(lookup.flags & 0x10)) return kSpellNotFound;
      // An accent was folded: the word with it may still be a compound.
      (void)AddSuggestion(word, request);
      // The suggestion is already in place, so a compound found now is reported as a correction.
      // Without one the flag is cleared and the word fails.
      result = AnalyseCompound(request);
      request.word = word;
      if (result == kSpellCorrect || result == kSpellCorrected) {
        AcceptAsCompound(request);
        lookup.flags |= kLookupAccentFolded;
        return kSpellCorrected;
      }
      lookup.flags &= static_cast<uint8_t>(~0x10);
      return kSpellNotFound;
    }
    if (result == kSpellNotFound) return kSpellNotFound;
  }
  // Only a correction made by the compound analysis itself is taken here; the hyphenated path has
  // already stored its own.
  if (result == kSpellCorrected && !(request.checkInfo2 & kCheck2FromAnalysis) &&
      !analysis.correction.empty()) {
    const int16_t taken = TakeCompoundCorrection(request);
    if (taken != kNextRecord) return taken;
  }
  return FinishCompoundCheck(result, word, request);
}

}  // namespace crv
