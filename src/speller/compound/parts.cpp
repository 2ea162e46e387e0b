#include "speller/compound/parts.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "base/scope_guard.h"
#include "speller/accent_fold.h"
#include "speller/character_classes.h"
#include "speller/check/alternate_spelling.h"
#include "speller/compound/analysis.h"
#include "speller/dictionary/entry_flags.h"
#include "speller/dictionary/look_up.h"
#include "speller/dictionary/main_dictionary.h"
#include "speller/hash_probe.h"
#include "speller/spell_request.h"
#include "speller/word_hash.h"

namespace crv {
namespace {

constexpr size_t kHeadTableSize = 8192;
constexpr size_t kHeadProbes = 50;
constexpr size_t kElementSize = 4;
constexpr size_t kElementsPerCode = 3;

// The vowels a, e, i, o, u by row (first) and column (second).
constexpr uint8_t kVowelPairs[5][5] = {
    {1, 0, 0, 0, 1}, {0, 2, 2, 0, 1}, {0, 1, 1, 0, 0}, {0, 1, 0, 1, 1}, {0, 0, 1, 0, 1}};

int VowelIndex(char c) {
  const char* vowels = "aeiou";
  const char* found = std::strchr(vowels, c);
  return c != 0 && found ? static_cast<int>(found - vowels) : -1;
}

struct SavedCase {
  uint8_t wordClass;
  BreakMask caseMask;
};

SavedCase SaveCase(const LookupState& lookup) { return {lookup.wordClass, lookup.caseMask}; }
void RestoreCase(LookupState& lookup, const SavedCase& saved) {
  lookup.wordClass = saved.wordClass;
  lookup.caseMask = saved.caseMask;
}

void AskCapitalised(LookupState& lookup) {
  lookup.wordClass = kInitialCapital;
  lookup.caseMask = {};
  lookup.caseMask.Set(0);
}

// The breaks and changed spelling of the word, which the look-up of one of its parts replaces.
struct WordBreaks {
  BreakMask breakMask, changedBreakMask;
  std::string changedWord;
  uint8_t wordInfo = 0;
};

WordBreaks SaveWordBreaks(const SpellRequest& request) {
  return {request.breakMask, request.changedBreakMask, request.changedWord, request.wordInfo};
}

void RestoreWordBreaks(const WordBreaks& saved, SpellRequest& request) {
  request.breakMask = saved.breakMask;
  request.changedBreakMask = saved.changedBreakMask;
  request.changedWord = saved.changedWord;
  request.wordInfo = saved.wordInfo;
}

// A part's look-up reports its own changed spelling, not one left by the word or another part.
void ForgetWordBreaks(SpellRequest& request) {
  request.breakMask = {};
  request.changedBreakMask = {};
  request.changedWord.clear();
  request.wordInfo &=
      static_cast<uint8_t>(~(kWordSpellingChanges | kWordChangeOptionA | kWordChangeOptionB));
}

// Whether the head table holds the tag of this prefix.
bool InHeadTable(std::span<const uint8_t> table, uint32_t h, uint32_t x) {
  if (table.size() < kHeadTableSize) return false;
  const uint32_t tag = x & 0xFF;
  HashProbe probe(h, static_cast<int32_t>(tag), kHeadTableSize, kHeadTableSize - 1);
  for (size_t tries = 0; tries < kHeadProbes; ++tries, probe.Next()) {
    const uint8_t value = table[probe.slot()];
    if (value == 0) return false;
    if (value == tag) return true;
  }
  return false;
}

CompoundSplit SplitFromEntry(size_t length, SpellRequest& request) {
  const LookupState& lookup = *request.lookupState;
  const FoundEntry& entry = lookup.entries[0];
  CompoundSplit split;
  split.headLength = length;
  split.info = entry.info;
  split.classNibble = static_cast<uint8_t>((entry.info & kInfoClassNibble) >> 8);
  split.joinAllowed = entry.info & kInfoJoinAllowed;
  split.linkingCode = static_cast<uint8_t>(entry.info & kInfoLinkingCode);
  split.joinType = static_cast<uint8_t>((entry.info & kInfoJoinType) >> 5);
  split.caseClass = entry.capitals.caseClass;
  // The look-up reports the entry flags; the stored break that changes the spelling is the entry's.
  split.flags = lookup.entryFlags | (entry.flags & kEntryChangesAtBreak);
  split.classCode = entry.classCode;
  split.breaks = request.breakMask;
  if (request.hyphenate && (request.wordInfo & kWordSpellingChanges)) {
    split.changedHead = request.changedWord;
    split.changedHeadMask = request.changedBreakMask;
  }
  const auto perClass = request.dictionaryState->section(Section::kAnalysis4);
  if (split.joinAllowed &&
      (split.classNibble >= perClass.size() || perClass[split.classNibble] == 0)) {
    split.joinAllowed = false;
    split.noLinking = true;
  }
  return split;
}

}  // namespace

size_t FindCompoundHeads(SpellRequest& request) {
  AnalysisState& analysis = *request.analysisState;
  LookupState& lookup = *request.lookupState;
  analysis.splits.clear();
  const std::string word = request.word;
  const SavedCase saved = SaveCase(lookup);
  const WordBreaks breaks = SaveWordBreaks(request);
  const auto table = request.dictionaryState->section(Section::kAnalysis2);
  const int passes = request.language == kLanguageGerman ? 1 : 2;
  for (int pass = 0; pass < passes && analysis.splits.size() < kMostCompoundSplits; ++pass) {
    const bool capital = pass == 0;
    uint16_t h = 0;
    uint32_t x = 0;
    for (size_t k = 0; k < word.size() && analysis.splits.size() < kMostCompoundSplits; ++k) {
      uint8_t c = static_cast<uint8_t>(word[k]);
      if (capital && k == 0) c = UpperLetter(c);
      if (c == 0xDF) {
        h = NextHash(h, 's');
        x ^= h;
        c = 's';
      }
      h = NextHash(h, c);
      x ^= h;
      if (!InHeadTable(table, h, x)) continue;
      if (capital) {
        AskCapitalised(lookup);
      } else {
        RestoreCase(lookup, saved);
      }
      ForgetWordBreaks(request);
      lookup.entryCount = 0;
      if (LookUpInPages(std::string_view(word).substr(0, k + 1), request) != kSpellCorrect)
        continue;
      if (!(lookup.entryFlags & kEntryStartsCompound)) continue;
      analysis.splits.push_back(SplitFromEntry(k + 1, request));
    }
  }
  RestoreCase(lookup, saved);
  RestoreWordBreaks(breaks, request);
  return analysis.splits.size();
}

int16_t LookUpCompoundTail(SpellRequest& request, size_t from, size_t to) {
  AnalysisState& analysis = *request.analysisState;
  LookupState& lookup = *request.lookupState;
  const std::string& word = request.word;
  if (from >= to || to > word.size()) return kSpellNotFound;
  const SavedCase saved = SaveCase(lookup);
  if (request.language == kLanguageGerman) AskCapitalised(lookup);
  const WordBreaks breaks = SaveWordBreaks(request);
  ForgetWordBreaks(request);
  lookup.entryCount = 0;
  int16_t result = kSpellNotFound;
  if (LookUpInPages(std::string_view(word).substr(from, to - from), request) == kSpellCorrect) {
    for (size_t i = 0; i < lookup.entryCount; ++i) {
      const FoundEntry& entry = lookup.entries[i];
      if (!MayEndCompound(entry.info, entry.flags)) continue;
      analysis.tailClass = entry.capitals.caseClass;
      analysis.tailBreaks = request.breakMask;
      analysis.tailStart = from;
      analysis.tailInfo = entry.info;
      analysis.tailFlags = entry.flags;
      if (request.hyphenate && (request.wordInfo & kWordSpellingChanges)) {
        analysis.changedTail = request.changedWord;
        analysis.changedTailMask = request.changedBreakMask;
      }
      result = kSpellCorrect;
      break;
    }
  }
  // A found tail leaves its own changed spelling for the compound text; its breaks are kept in the
  // analysis state.
  if (result == kSpellCorrect) {
    request.breakMask = breaks.breakMask;
  } else {
    RestoreWordBreaks(breaks, request);
  }
  RestoreCase(lookup, saved);
  if (result == kSpellCorrect) analysis.tailClass = lookup.entries[0].capitals.caseClass;
  return result;
}

std::string LinkingElement(const SpellRequest& request, uint8_t code, size_t j) {
  const auto table = request.dictionaryState->section(Section::kAnalysis5);
  const size_t at = (size_t{code} * kElementsPerCode + j) * kElementSize;
  if (code == kNoLinking || at + kElementSize > table.size()) return {};
  const auto* text = reinterpret_cast<const char*>(&table[at]);
  return std::string(text, strnlen(text, kElementSize));
}

int16_t LookUpLinkedRest(SpellRequest& request, const CompoundSplit& split, bool corrective,
                         size_t& linkingLength, size_t& linkingIndex) {
  const std::string& word = request.word;
  const size_t h = split.headLength;
  if (h > word.size()) return kSpellNotFound;
  const std::string head = word.substr(0, h);
  const std::string rest = word.substr(std::min(word.size(), h + linkingLength));
  const auto found = [&](const std::string& text) {
    return text.size() <= kMaxWordLength && LookUpInPages(text, request) == kSpellCorrect;
  };
  if (corrective) {
    if (linkingLength > 0 && split.noLinking && found(head + rest)) {
      linkingIndex = 0;
      return kSpellCorrect;
    }
    for (size_t j = 0; j < kElementsPerCode && split.linkingCode != kNoLinking; ++j) {
      const std::string element = LinkingElement(request, split.linkingCode, j);
      if (element.empty() || !found(std::string(head).append(element).append(rest))) continue;
      linkingIndex = j + 1;
      if (request.hyphenate && element.front() == '-') request.changedBreakMask.Clear(h - 1);
      return kSpellCorrect;
    }
    return kSpellNotFound;
  }
  if (split.linkingCode == kNoLinking || !split.noLinking) return kSpellNotFound;
  for (size_t j = 0; j < kElementsPerCode; ++j) {
    const std::string element = LinkingElement(request, split.linkingCode, j);
    if (element.empty() || word.compare(h, element.size(), element) != 0) continue;
    if (!found(head + word.substr(h + element.size()))) continue;
    linkingLength = element.size();
    linkingIndex = 0;
    return kSpellCorrect;
  }
  return kSpellNotFound;
}

int16_t BuildCompoundText(size_t n, std::string_view joint, size_t skip, bool keep,
                          SpellRequest& request) {
  AnalysisState& analysis = *request.analysisState;
  const std::string& word = request.word;
  n = std::min(n, word.size());
  const size_t from = std::min(word.size(), keep ? n : n + skip);
  std::string text = word.substr(0, n) + std::string(joint);
  const bool tailChanges =
      !analysis.changedTail.empty() && (request.wordInfo & kWordSpellingChanges);
  text += tailChanges ? analysis.changedTail : word.substr(from);
  if (tailChanges && (request.wordInfo & 0x10)) {
    const BreakMask given{request.lookupState->givenBreaks.bits
                          << std::min<size_t>(analysis.tailStart, 63)};
    size_t first = 0;
    while (first < kMaxWordLength && !analysis.changedTailMask.Test(first)) ++first;
    if (first < kMaxWordLength && !given.Test(first)) request.checkInfo |= kCheckBadBreakMark;
  }
  analysis.correction = text.substr(0, kMaxWordLength);
  analysis.seamHead = n;
  analysis.seamTail = n + joint.size();
  if (request.hyphenate && !joint.empty() && joint.front() == '-') request.breakMask.Clear(n);
  return kSpellCorrected;
}

int16_t JoinCompoundParts(SpellRequest& request, const CompoundSplit& split, bool corrective) {
  if (!split.joinAllowed) return kSpellNotFound;
  AnalysisState& analysis = *request.analysisState;
  LookupState& lookup = *request.lookupState;
  const std::string& word = request.word;
  const size_t h = split.headLength;
  if (h == 0 || h >= word.size()) return kSpellNotFound;
  if (split.joinType == 2) {
    if (corrective) {
      if (word[h - 1] != word[h]) return kSpellNotFound;
      analysis.correctionFlags |= 0x80;
      (void)BuildCompoundText(h, "-", 0, true, request);
      lookup.entries[0].breaks.Set(h);
      lookup.entries[0].capitals.caseClass = kMixedCase;
      return kSpellCorrected;
    }
    if (h + 1 >= word.size() || word[h] != '-' || word[h - 1] != word[h + 1]) return kSpellNotFound;
    const int16_t tail = LookUpCompoundTail(request, h + 1, word.size());
    analysis.compoundFlags |= 0x02;
    return tail == kSpellCorrect ? kSpellCorrect : kSpellNotFound;
  }
  if (split.joinType == 1) {
    const bool seam = corrective ? word[h - 1] == word[h]
                                 : LookUpCompoundTail(request, h - 1, word.size()) == kSpellCorrect;
    const bool letterFits =
        request.language != kLanguageGerman || (word[h] != 'l' && word[h] != 'r');
    if (seam && letterFits) {
      analysis.compoundFlags |= 0xA0;
      request.breakMask = {};
      request.changedBreakMask = {};
      request.breakMask.Set(h - 1);
      if ((request.wordInfo & kWordSpellingChanges) && (request.wordInfo & kWordChangeOptionA)) {
        (void)BuildCompoundText(h, "", 1, false, request);
        ClearSuggestions(request);
        (void)AddSuggestion(analysis.correction, request);
        lookup.source |= kSourceCorrected;
        request.wordInfo |= 0x10;
      }
      return kSpellCorrected;
    }
  }
  // Checking means that no tail was found: a plain join has nothing to join.
  if (!corrective) return kSpellNotFound;
  analysis.compoundFlags |= 0x02;
  return kSpellCorrect;
}

int VowelPairRule(char first, char second) {
  const int a = VowelIndex(first), b = VowelIndex(second);
  return a < 0 || b < 0 ? 0 : kVowelPairs[a][b];
}

int16_t JoinVowelSeam(SpellRequest& request, const CompoundSplit& split, bool vowelRule) {
  AnalysisState& analysis = *request.analysisState;
  const std::string word = request.word;
  const size_t s = split.headLength + 1;
  if (s > word.size() || s < 2) return kSpellNotFound;
  const auto vowel = [&](size_t i) {
    return i < word.size() && IsVowel(static_cast<uint8_t>(word[i]));
  };
  if (vowelRule) {
    const size_t tail = s - 1;
    if (!(vowel(tail - 1) && vowel(tail))) {
      analysis.compoundFlags |= 0x02;
      return kSpellCorrect;
    }
    analysis.compoundFlags |= 0x80;
    const int rule = VowelPairRule(word[tail - 1], word[tail]);
    if (rule == 0) return kSpellCorrect;
    if (rule == 1) {
      analysis.correction = word.substr(0, tail) + "-" + word.substr(tail);
      analysis.correctionFlags |= 0x80;
    } else {
      const char c = word[tail];
      if (c != 'e' && c != 'i') {
        analysis.correction.clear();
        return kSpellCorrect;
      }
      analysis.correction = word;
      analysis.correction[tail] = c == 'e' ? '\xEB' : '\xEF';
      analysis.compoundFlags |= 0xC0;
    }
    request.wordInfo |= kWordChangeOptionA;
    request.breakMask.Set(tail - 1);
    return kSpellCorrected;
  }
  if (word[s - 1] == '-') {
    if (LookUpCompoundTail(request, s, word.size()) == kSpellCorrect) {
      if (vowel(s - 2) && vowel(s)) {
        analysis.compoundFlags |= 0x02;
        return kSpellCorrect;
      }
      analysis.correction = word.substr(0, s - 1) + word.substr(s);
      analysis.correctionFlags |= 0x10;
      return kSpellCorrected;
    }
    if (s < word.size() && HasClass(word[s], kDiaeresis)) {
      std::string folded = word;
      FoldAccents(folded, kFoldOnePosition, s);
      request.word = folded;
      const bool found = LookUpCompoundTail(request, s, folded.size()) == kSpellCorrect;
      request.word = word;
      if (found) {
        analysis.correction = folded.substr(0, s - 1) + folded.substr(s);
        analysis.correctionFlags |= 0x10;
        return kSpellCorrected;
      }
    }
    return kSpellNotFound;
  }
  const size_t at = s - 1;
  if (vowel(at - 1) && HasClass(word[at], kDiaeresis)) {
    std::string folded = word;
    FoldAccents(folded, kFoldOnePosition, at);
    request.word = folded;
    const bool found = LookUpCompoundTail(request, at, folded.size()) == kSpellCorrect;
    request.word = word;
    if (!found) return kSpellNotFound;
    if (word[at - 1] == 'e' && (folded[at] == 'e' || folded[at] == 'i')) {
      request.changedBreakMask.Set(at - 1);
      analysis.compoundFlags |= 0xC0;
      request.wordInfo |= kWordChangeOptionB;
      return kSpellCorrected;
    }
    analysis.correction = folded[at] == 'a' || folded[at] == 'o'
                              ? folded
                              : folded.substr(0, at) + "-" + folded.substr(at);
    return kSpellCorrected;
  }
  return kSpellNotFound;
}

int16_t CheckSeamMark(size_t length, BreakMask part, BreakMask given, size_t offset,
                      SpellRequest& request) {
  if (given.first() == 0) {
    request.checkInfo |= kCheckBadBreakMark;
    return 1;
  }
  const size_t limit = length > offset ? length - offset : 0;
  for (size_t p = 0; p < limit; ++p) {
    if (!part.Test(p)) continue;
    if (!given.Test(p + offset)) request.checkInfo |= kCheckBadBreakMark;
    break;
  }
  return 1;
}

namespace {

// The parts of the word that RecombineCompound rebuilds.
struct RebuiltParts {
  std::string head, linking, tail;
  size_t tailStart = 0;
  size_t length = 0;  // of the word they were cut from
};

// The rebuilt word becomes the correction, capitalised as the word was given.
void OfferRecombined(const RebuiltParts& parts, SpellRequest& request) {
  LookupState& lookup = *request.lookupState;
  std::string rebuilt = LowerCaseCopy(parts.head + parts.linking + parts.tail);
  ApplyCapitalisation(rebuilt, lookup.wordClass, lookup.caseMask, kLowerCase);
  ClearSuggestions(request);
  (void)AddSuggestion(rebuilt, request);
  lookup.source |= kSourceCorrected;
}

// Step 4: without hyphenation each changing part takes its alternative spelling.
int16_t RecombineWithoutBreaks(RebuiltParts parts, bool headChanges, bool tailChanges,
                               SpellRequest& request) {
  AnalysisState& analysis = *request.analysisState;
  const BreakMask given = request.lookupState->givenBreaks;
  std::string alternate;
  bool changed = false;
  if (headChanges) {
    (void)CheckSeamMark(parts.head.size(), analysis.current.breaks, given, 0, request);
    if (AlternateSpelling(parts.head, alternate, analysis.current.breaks, true, request) !=
        kSpellNotFound) {
      parts.head = alternate;
      changed = true;
    }
  }
  if (tailChanges) {
    (void)CheckSeamMark(parts.length, analysis.tailBreaks, given, parts.tailStart, request);
    if (AlternateSpelling(parts.tail, alternate, analysis.tailBreaks, true, request) !=
        kSpellNotFound) {
      parts.tail = alternate;
      changed = true;
      if (request.wordInfo & kWordSpellingChanges) {
        // The changed spelling shifts the tail by the letter the head's change gained or lost.
        size_t at = parts.tailStart;
        if (analysis.compoundFlags & 0x10) ++at;
        if ((analysis.compoundFlags & 0x20) && at > 0) --at;
        request.changedWord =
            request.changedWord.substr(0, std::min(at, request.changedWord.size())) + parts.tail;
      }
    }
  }
  // A compound whose parts have no other spelling stands as it is written: offering the word
  // itself as its correction would report a correct word as corrected.
  if (!changed) return kSpellCorrect;
  request.wordInfo |= 0x10;
  OfferRecombined(parts, request);
  return kSpellCorrected;
}

// The first found entry of a look-up of a part, asked as German nouns are; the request's masks and
// changed spelling are those of the word again afterwards.
std::optional<FoundEntry> LookUpPart(std::string_view part, SpellRequest& request) {
  LookupState& lookup = *request.lookupState;
  const SavedCase saved = SaveCase(lookup);
  const ScopedValue breaks(request.breakMask, request.breakMask);
  const ScopedValue changedBreaks(request.changedBreakMask, request.changedBreakMask);
  const ScopedValue changedWord(request.changedWord, request.changedWord);
  const ScopedValue wordInfo(request.wordInfo, request.wordInfo);
  const ScopedValue count(lookup.entryCount, uint8_t{0});
  const ScopedValue entries(lookup.entries, lookup.entries);
  const ScopedValue flags(lookup.entryFlags, lookup.entryFlags);
  if (request.language == kLanguageGerman) AskCapitalised(lookup);
  const bool found = LookUpInPages(part, request) == kSpellCorrect && lookup.entryCount > 0;
  std::optional<FoundEntry> entry;
  if (found) entry = lookup.entries[0];
  RestoreCase(lookup, saved);
  return entry;
}

// Language 6 writes a "ck" that a break turned into "kk" back as "ck": the head's seam letter.
void RestoreGermanCk(std::string& head, SpellRequest& request) {
  for (size_t back = 1; back <= 2 && back <= head.size(); ++back) {
    const size_t at = head.size() - back;
    if (head[at] != 'k') continue;
    std::string trial = head;
    trial[at] = 'c';
    if (LookUpPart(trial, request)) head = trial;
    return;
  }
}

// Step 5: with hyphenation each changing part takes the spelling it has when broken, and the
// seam its break.
int16_t RecombineAtBreaks(RebuiltParts parts, bool headChanges, bool tailChanges,
                          SpellRequest& request) {
  AnalysisState& analysis = *request.analysisState;
  LookupState& lookup = *request.lookupState;
  CompoundSplit& head = analysis.current;
  const BreakMask given = lookup.givenBreaks;
  if (headChanges && request.language == kLanguageGerman && head.changedHead.empty())
    RestoreGermanCk(parts.head, request);
  if (headChanges && !head.changedHead.empty()) {
    const std::string& changed = head.changedHead;
    if (changed.size() == parts.head.size() + 1) {
      ++head.headLength;
      ++analysis.tailStart;
      ++request.wordLength;
    } else if (changed.size() + 1 == parts.head.size()) {
      --head.headLength;
      --analysis.tailStart;
      --request.wordLength;
    }
    (void)CheckSeamMark(parts.head.size(), head.breaks, given, 0, request);
    parts.head = changed;
    head.breaks = head.changedHeadMask;
    head.flags &= static_cast<uint16_t>(~kEntryChangesAtBreak);
    if (!parts.linking.empty()) {
      if (const auto entry = LookUpPart(parts.head, request)) head.classCode = entry->classCode;
    }
  }
  if (parts.linking.empty() || parts.linking == "-") {
    head.classCode = 0;
  } else {
    MarkBreakByType(head.breaks, head.classCode, head.headLength);
    MarkBreakByType(request.breakMask, head.classCode, head.headLength);
  }
  if (tailChanges && !analysis.changedTail.empty()) {
    (void)CheckSeamMark(parts.length, analysis.tailBreaks, given, parts.tailStart, request);
    parts.tail = analysis.changedTail;
    analysis.tailBreaks = analysis.changedTailMask;
    lookup.entryCount = 1;
    analysis.tailFlags &= static_cast<uint8_t>(~kEntryChangesAtBreak);
  }
  request.wordInfo &=
      static_cast<uint8_t>(~(kWordChangeOptionA | kWordChangeOptionB | kWordSpellingChanges));
  if (!headChanges && !tailChanges) return kSpellCorrect;
  OfferRecombined(parts, request);
  request.wordInfo |= 0x10;
  return kSpellCorrected;
}

}  // namespace

int16_t RecombineCompound(SpellRequest& request) {
  AnalysisState& analysis = *request.analysisState;
  LookupState& lookup = *request.lookupState;
  const bool headChanges = analysis.current.flags & kEntryChangesAtBreak;
  const bool tailChanges = analysis.tailFlags & kEntryChangesAtBreak;
  if (!request.hyphenate && !headChanges && !tailChanges) return kSpellCorrect;
  if (request.hyphenate && (lookup.source & kSourceCompound) && (analysis.compoundFlags & 0x80) &&
      !headChanges && !tailChanges) {
    analysis.current.breaks = {};
    analysis.tailBreaks = {};
    request.breakMask = {};
    CompoundBreaks(request.word, request);
    return kSpellCorrect;
  }
  const bool corrected = lookup.source & kSourceCorrected;
  const std::string word(corrected ? request.Suggestion(0) : std::string_view(request.word));
  lookup.source |= kSourceCompound;
  const size_t h = std::min(analysis.current.headLength, word.size());
  const size_t t = std::clamp(analysis.tailStart, h, word.size());
  RebuiltParts parts{.head = word.substr(0, h),
                     .linking = word.substr(h, t - h),
                     .tail = word.substr(t),
                     .tailStart = t,
                     .length = word.size()};
  return request.hyphenate
             ? RecombineAtBreaks(std::move(parts), headChanges, tailChanges, request)
             : RecombineWithoutBreaks(std::move(parts), headChanges, tailChanges, request);
}

}  // namespace crv
