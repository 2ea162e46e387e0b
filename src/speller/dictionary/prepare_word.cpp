/*
 * Prepares a given text for look-up. PrepareWord trims the edges, takes out break marks,
 * lower-cases the rest and records capitals, counts and punctuation positions in the request and
 * the look-up state. For a check with a dictionary that has the first analysis section, it also
 * runs the word-form rules and cuts off the affixes they report. The order matters, because each
 * step counts positions in what the previous one left. CheckOrdinalSuffix stands apart and judges
 * forms such as "22nd".
 */
#include "speller/dictionary/prepare_word.h"

#include "speller/accent_fold.h"
#include "speller/capitalisation.h"
#include "speller/character_classes.h"
#include "speller/dictionary/main_dictionary.h"
#include "speller/forms/affixes.h"
#include "speller/spell_request.h"

namespace crv {
namespace {

bool IsWildcard(char c) { return c == '?' || c == '*'; }

}  // namespace

WordEdges TrimWordEdges(std::string_view text) {
  WordEdges edges;
  size_t end = text.size();
  // The end is trimmed before the start, and the start stops at that end, so a text of delimiters
  // alone gives an empty range at 0.
  while (end > 0 && HasClass(text[end - 1], kWordDelimiter)) {
    if (!HasClass(text[end - 1], kAfterWord | kSentenceEnd)) edges.flags |= kEdgeOddPunctuation;
    --end;
  }
  if (end < text.size()) {
    // Only the character right after the word counts: "word.'" sets the period flag, "word'." the
    // apostrophe flag.
    const char next = text[end];
    if (next == '.') edges.flags |= kEdgeTrailingPeriod;
    if (next == '\'') edges.flags |= kEdgeTrailingApostrophe;
    // Two hyphens in a row are read as a dash and set no hyphen flag.
    if (next == '-' && (end + 1 >= text.size() || text[end + 1] != '-'))
      edges.flags |= kEdgeTrailingHyphen;
  }
  size_t start = 0;
  while (start < end && HasClass(text[start], kWordDelimiter)) {
    if (!HasClass(text[start], kBeforeWord)) edges.flags |= kEdgeOddPunctuation;
    ++start;
  }
  if (start > 0) {
    const char before = text[start - 1];
    if (before == '\'') edges.flags |= kEdgeLeadingApostrophe;
    if (before == '-' && (start < 2 || text[start - 2] != '-')) edges.flags |= kEdgeLeadingHyphen;
  }
  edges.start = start;
  edges.end = end;
  // A word needs at least two characters; PrepareWord deals with single ones itself.
  edges.found = end - start > 1;
  return edges;
}

PunctuationMasks RecordPunctuationMasks(std::string_view word) {
  PunctuationMasks masks;
  for (size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    if (c == '-') {
      // A hyphen beside another one counts as a dash: "a--b" marks 1 and 2 as dashes, while
      // "well-known" marks 4 as a hyphen.
      const bool run = (i > 0 && word[i - 1] == '-') || (i + 1 < word.size() && word[i + 1] == '-');
      (run ? masks.dash : masks.hyphen).Set(i);
    } else if (c == '\x83') {
      masks.dash.Set(i);
    } else if (c == '/') {
      masks.slash.Set(i);
    } else if (c == '.') {
      size_t runEnd = i;
      while (runEnd < word.size() && word[runEnd] == '.') ++runEnd;
      // Only three or more periods make an ellipsis: "a...b" marks 1 to 3, "a..b" nothing.
      if (runEnd - i >= 3)
        for (size_t j = i; j < runEnd; ++j) masks.ellipsis.Set(j);
      // Continues after the run, so that its tail is not measured again as a shorter run.
      i = runEnd - 1;
    }
  }
  return masks;
}

namespace {

// Step 3: which stripped apostrophes belong to the word after all.
void KeepApostrophes(std::string_view text, WordEdges& edges, const SpellRequest& request) {
  const bool leading = edges.flags & kEdgeLeadingApostrophe;
  const bool trailing = edges.flags & kEdgeTrailingApostrophe;
  // Apostrophes on both sides are taken as quotation marks, and both stay off.
  if (leading && trailing) return;
  const uint8_t language = request.language;
  if (trailing && edges.end < text.size()) {
    const char last = edges.end > 0 ? LowerLetter(text[edges.end - 1]) : 0;
    // French and Italian keep a trailing apostrophe after any letter and English and Spanish never
    // do. The others keep it after z or x, and after s only if the dictionary has the second
    // analysis section.
    bool keep = language == kLanguageFrench || language == kLanguageItalian;
    if (language != kLanguageEnglish && language != kLanguageSpanish && !keep) {
      keep = last == 'z' || last == 'x' ||
             (last == 's' && request.dictionaryState->has(Section::kAnalysis2));
    }
    // The apostrophe stands right at the end position, so moving the end by one takes it into the
    // word.
    if (keep) ++edges.end;
  }
  // A leading apostrophe alone stays off the word: English and Dutch look the word up with it in
  // front only when the word is not found without it.
}

// Step 8: the word-form rules, and the word narrowed to what they leave of it.
void RunWordForms(const std::string& given, SpellRequest& request) {
  LookupState& lookup = *request.lookupState;
  if (request.language == kLanguageFrench && (request.variant & 0x80)) {
    for (const char c : given) {
      const uint8_t u = static_cast<uint8_t>(c);
      // In this French variant, a capital vowel that has a folded letter ends the step as not
      // found, before any rule runs.
      if (IsUpperLetter(u) && IsVowel(u) && FoldedLetter(u)) {
        lookup.formsResult = kSpellNotFound;
        return;
      }
    }
  }
  lookup.formsResult = CheckWordForms(request.word, request);
  if (lookup.formsResult == kSpellDoubtful) lookup.source |= kSourceDoubtful;
  // The lengths are cut to the word, the suffix to what the prefix leaves, so the two can never
  // overlap in the core taken below.
  const size_t prefix = std::min(request.prefixText.size(), given.size());
  const size_t suffix = std::min(request.suffixText.size(), given.size() - prefix);
  if (prefix == 0 && suffix == 0) return;
  lookup.prefixCase = CapitalisationPattern(std::string_view(given).substr(0, prefix));
  lookup.suffixCase = CapitalisationPattern(std::string_view(given).substr(given.size() - suffix));
  const std::string core = given.substr(prefix, given.size() - prefix - suffix);
  // Class and mask are taken again from the core, so that position 0 is its first character and no
  // longer that of the prefix.
  const Capitalisation capitals = CapitalisationPattern(core);
  lookup.wordClass = capitals.caseClass;
  lookup.caseMask = capitals.caseMask;
  // The lower-case word can differ in length from the given one, as with the Dutch ij, so it is
  // measured and cut on its own.
  if (request.word.size() >= prefix + suffix)
    request.word = request.word.substr(prefix, request.word.size() - prefix - suffix);
}

}  // namespace

int16_t PrepareWord(std::string_view text, SpellRequest& request) {
  // OpenMainDictionary creates both states, so it must have succeeded before this runs.
  LookupState& lookup = *request.lookupState;
  const DictionaryState& dictionary = *request.dictionaryState;
  request.wordInfo = 0;
  request.wordInfo2 = 0;
  lookup.flags = 0;
  lookup.flags2 = 0;
  request.word.clear();
  request.trailingPeriod = 0;
  request.edgeFlags = {};

  WordEdges edges{.start = 0, .end = text.size(), .flags = 0, .found = true};
  if (request.punctuation) {
    edges = TrimWordEdges(text);
    // A lone wildcard is too short to count as found but is still let through.
    const bool wildcard = edges.end > edges.start && IsWildcard(text[edges.start]);
    if (!edges.found && !wildcard) {
      const std::string_view core = text.substr(edges.start, edges.end - edges.start);
      // A single "i" in English is answered at once with the suggestion "I", unless a period
      // follows it.
      if (request.language == kLanguageEnglish && core == "i" &&
          !(edges.flags & kEdgeTrailingPeriod)) {
        request.checkInfo2 |= kCheck2Corrected;
        ClearSuggestions(request);
        (void)AddSuggestion("I", request);
        request.word.assign(1, 'i');
        return kSpellNothingToCheck;
      }
      // Other short texts end here if a period follows, if no edge was flagged or if nothing is
      // left. "a" stops here, while "a-" goes on with its hyphen flag.
      if ((edges.flags & kEdgeTrailingPeriod) || edges.flags == 0 || core.empty()) {
        request.word = LowerCaseCopy(core);
        return kSpellNothingToCheck;
      }
    }
    request.trailingPeriod = (edges.flags & kEdgeTrailingPeriod) ? 1 : 0;
    // The order must match the indexes, such as kTrailingHyphen and kLeadingHyphen, that read this
    // array.
    request.edgeFlags = {static_cast<uint8_t>((edges.flags & kEdgeTrailingHyphen) != 0),
                         static_cast<uint8_t>((edges.flags & kEdgeLeadingHyphen) != 0),
                         static_cast<uint8_t>((edges.flags & kEdgeTrailingApostrophe) != 0),
                         static_cast<uint8_t>((edges.flags & kEdgeLeadingApostrophe) != 0)};
    if (edges.flags & kEdgeOddPunctuation) request.articleInfo |= kArticleOddPunctuation;
    KeepApostrophes(text, edges, request);
    if (request.edgeFlags[kTrailingHyphen] && request.edgeFlags[kLeadingHyphen] &&
        !dictionary.has(Section::kAnalysis1))
      return kSpellNotFound;
  }
  // Set after KeepApostrophes, so that a kept apostrophe lies inside the range. The end is that of
  // the last character, hence the guard against 0 - 1.
  request.wordStart = static_cast<int16_t>(edges.start);
  request.wordEnd = static_cast<int16_t>(edges.end == 0 ? 0 : edges.end - 1);

  // Break marks: skipped at the start, dropped at the end, recorded inside.
  std::string_view core = text.substr(edges.start, edges.end - edges.start);
  const char mark = static_cast<char>(request.breakMarkChar);
  if (!core.empty() && core.front() == mark) {
    if (request.hyphenate) request.checkInfo |= kCheckBadBreakMark;
    while (!core.empty() && core.front() == mark) core.remove_prefix(1);
  }
  while (!core.empty() && core.back() == mark) core.remove_suffix(1);
  std::string given;
  lookup.givenBreaks = {};
  for (const char c : core) {
    if (c == mark) {
      // A mark is recorded on the character before it: "hy=phen" sets position 1. Marks in a row
      // set the same position again.
      if (!given.empty()) lookup.givenBreaks.Set(given.size() - 1);
      continue;
    }
    given.push_back(c);
  }
  // The length is counted without the break marks.
  if (given.size() > kMaxWordLength) return kSpellError;

  // Lower-case it and count what it holds.
  lookup.letterCount = 0;
  lookup.wildcardCount = 0;
  bool doubleS = false;
  for (size_t i = 0; i < given.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(given[i]);
    // One character of the given word becomes two here but counts as one letter, which makes
    // request.word longer than the given word.
    if (request.language == kLanguageDutch && c == 0xFD) {
      request.word += "ij";
      ++lookup.letterCount;
      continue;
    }
    if (IsLetter(c)) ++lookup.letterCount;
    if (IsWildcard(given[i])) ++lookup.wildcardCount;
    if (c == '\'') lookup.flags2 |= kLookupApostrophe;
    if (i > 0 && LowerLetter(c) == 's' && LowerLetter(given[i - 1]) == 's') doubleS = true;
    request.word.push_back(static_cast<char>(LowerLetter(c)));
  }
  if (request.language == kLanguageGerman && (request.variant & 0x80) && doubleS)
    lookup.flags |= kLookupSsSpelling;
  Capitalisation capitals = CapitalisationPattern(given);
  if (request.word.size() != given.size()) capitals.caseClass = kMixedCase;  // the Dutch ij
  lookup.caseMask = capitals.caseMask;
  lookup.wordClass = capitals.caseClass;
  // Taken from the lower-case word, so these positions match request.word.
  const auto masks = RecordPunctuationMasks(request.word);
  request.hyphenMask = masks.hyphen;
  request.slashMask = masks.slash;
  request.dashMask = masks.dash;
  request.ellipsisMask = masks.ellipsis;
  // Holds when every capital stands at a marked break, and also when there are no capitals. The
  // breaks then serve as the capitals mask and the word counts as all capitals.
  if ((lookup.flags & kLookupSsSpelling) && !lookup.givenBreaks.empty() &&
      (lookup.caseMask.bits & ~lookup.givenBreaks.bits) == 0) {
    lookup.caseMask = lookup.givenBreaks;
    lookup.wordClass = kAllCapitals;
  }

  // A check refuses only words made wholly of wildcards, so "h?t" passes and "**" does not;
  // SF_MATCH refuses any wildcard.
  const bool onlyWildcards = !request.word.empty() && lookup.wildcardCount == request.word.size();
  if ((request.function == SF_CHECK && onlyWildcards) ||
      (request.function == SF_MATCH && lookup.wildcardCount > 0))
    return kSpellOnlyWildcards;
  lookup.formsResult = kSpellNotFound;
  // Cleared even when the rules do not run, so that no affix of the previous word remains.
  request.prefixText.clear();
  request.suffixText.clear();
  if (request.function == SF_CHECK && dictionary.has(Section::kAnalysis1) &&
      lookup.wildcardCount == 0)
    RunWordForms(given, request);
  if (!lookup.givenBreaks.empty()) request.wordInfo |= kWordHadBreakMarks;
  // Without wildcards, at least two letters are needed, so "1234" ends here.
  if (lookup.letterCount <= 1 && lookup.wildcardCount == 0) return kSpellNothingToCheck;
  // This is the ordinary answer for a word that is ready to be looked up.
  return kSpellNotFound;
}

// Answers whether the word is digits with an ordinal ending, right or wrong; the correction stays
// empty when the ending is right.
bool CheckOrdinalSuffix(std::string_view word, std::string& correction) {
  correction.clear();
  const std::string lower = LowerCaseCopy(word);
  size_t digits = 0;
  while (digits < lower.size() && lower[digits] >= '0' && lower[digits] <= '9') ++digits;
  if (digits == 0 || lower.size() != digits + 2) return false;
  const std::string_view suffix = std::string_view(lower).substr(digits);
  if (suffix != "th" && suffix != "st" && suffix != "nd" && suffix != "rd") return false;
  const char last = lower[digits - 1];
  // Numbers ending in 11, 12 or 13 keep "th": "11st" is corrected to "11th" and "112th" is right,
  // while "22th" becomes "22nd".
  const bool teen = digits >= 2 && lower[digits - 2] == '1';
  const char* right = "th";
  if (!teen && last == '1') right = "st";
  if (!teen && last == '2') right = "nd";
  if (!teen && last == '3') right = "rd";
  if (suffix != right) correction = lower.substr(0, digits) + right;
  return true;
}

}  // namespace crv
