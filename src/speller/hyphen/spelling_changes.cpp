// The spellings that words of some languages take when they are broken: a tripled consonant in
// German and the Scandinavian languages, "ck" broken as "k-k" in German, and the Dutch letters
// that change at a break.
#include <algorithm>
#include <string>

#include "speller/character_classes.h"
#include "speller/hyphen/command.h"
#include "speller/hyphen/pattern_file.h"
#include "speller/spell_request.h"

namespace crv {
namespace {

constexpr size_t kLongestFixedChange = 22;

std::string_view TriplingLetters(uint8_t language) {
  switch (language) {
    case kLanguageGerman: return "tlfmnp";
    case kLanguageScandinavian7: return "gtlfsbp";
    case kLanguageScandinavian13: return "stlkpr";
    default: return {};
  }
}

// \374 is the u with diaeresis: an octal escape ends after three digits, where a hex one would
// take the "c" too.
constexpr std::string_view kCkBeginnings[] = {"dreck", "fleck", "scheck", "zur\374ck", "druck"};
constexpr std::string_view kKkContexts[] = {
    "kki",  "\xFCkku", "ukke", "ukku",    "\xFCkke", "okke",  "akke",  "\xF6kke", "ikku",
    "ikke", "ekko",    "ekku", "\xE4kke", "ekke",    "akkun", "okkun", "okkad",   "ekkar"};

struct ReplacementPair {
  std::string_view written, broken;
};
constexpr ReplacementPair kDutchPairs[] = {
    {"oot", "ott"},   {"eet", "ert"},   {"iert", "irt"}, {"j't", "jt"},   {"i\xEB", "ie"},
    {"e\xEB", "ee"},  {"a\xEF", "ai"},  {"u\xEF", "ui"}, {"e\xEF", "ei"}, {"i\xEF", "ii"},
    {"o\xEF", "oi"},  {"o\xEB", "oe"},  {"\xEBl", "el"}, {"o\xF6", "oo"}, {"a\xEB", "ae"},
    {"e\xFC", "eu"},  {"u\xFC", "uu"},  {"a\xE4", "aa"}, {"u\xEB", "ue"}, {"nie", "ni"},
    {"dee", "d\xE9"}, {"ier", "ir"},    {"y't", "yt"},   {"iet", "it"},   {"oot", "ot"},
    {"uut", "ut"},    {"eet", "\xE9t"}, {"aat", "at"},   {"t", "tt"}};

// A break after character c, 1..32, as a first mask word; 0 outside that range.
uint32_t BreakAfter(size_t c) { return c >= 1 && c <= 32 ? uint32_t{1} << (32 - c) : 0; }

// Whether a "kk" context begins at some position 0..p of the text.
bool ContextBeginsBy(std::string_view text, size_t p) {
  for (const std::string_view context : kKkContexts) {
    const size_t found = text.find(context);
    if (found != std::string_view::npos && found <= p) return true;
  }
  return false;
}

// Whether the form is a word entry with a spelling change; it then leaves spellingChanges set.
bool ChangesSpelling(std::string_view form, HyphenationBlock& block) {
  block.spellingChanges = 0;
  (void)LookupWordEntry(form, block);
  return block.spellingChanges != 0;
}

void ComputeChangedBreaks(HyphenationBlock& block) {
  const BreakMask saved = block.breakMask;
  block.breakMask = {};
  const uint8_t mode = block.dictionary->exceptionMode;
  block.dictionary->exceptionMode = 0;
  (void)FindWordBreaks(" " + block.changedWord + " ", block);
  block.dictionary->exceptionMode = mode;
  block.changedBreakMask = block.breakMask;
  block.breakMask = saved;
}

void TripledLetters(std::string_view word, HyphenationBlock& block) {
  const std::string_view letters = TriplingLetters(block.language);
  const size_t c = block.dictionary->changePosition;
  if (block.spellingChanges) {
    // An entry whose letters are not tripled there has no spelling to give: the word then breaks
    // as it is written, rather than claiming a change without a changed spelling.
    if (c < 2 || c >= word.size() || word[c - 2] != word[c - 1] || word[c - 1] != word[c] ||
        letters.find(word[c]) == std::string_view::npos) {
      block.spellingChanges = 0;
      return;
    }
    block.breakMask.SetFirst(BreakAfter(c));
    block.changedWord = std::string(word.substr(0, c)) + std::string(word.substr(c + 1));
    ComputeChangedBreaks(block);
    return;
  }
  for (size_t p = 0; p + 1 < word.size(); ++p) {
    if (word[p] != word[p + 1] || letters.find(word[p]) == std::string_view::npos) continue;
    const std::string tripled =
        std::string(word.substr(0, p + 2)) + word[p] + std::string(word.substr(p + 2));
    if (!ChangesSpelling(tripled, block)) continue;
    block.changedBreakMask.SetFirst(BreakAfter(block.dictionary->changePosition));
    block.changedWord = tripled;
    return;
  }
}

void GermanCk(std::string_view word, HyphenationBlock& block) {
  size_t from = 0;
  for (const std::string_view beginning : kCkBeginnings)
    if (word.starts_with(beginning)) from = std::max(from, beginning.size());
  const size_t kk = word.find("kk", from);
  if (kk != std::string_view::npos && ContextBeginsBy(word, kk)) {
    block.breakMask.SetFirst(uint32_t{1} << (31 - std::min<size_t>(kk, 31)));
    block.changedWord = std::string(word);
    block.changedWord[kk] = 'c';
    block.spellingChanges = 1;
    ComputeChangedBreaks(block);
    return;
  }
  const size_t ck = word.find("ck");
  if (ck == std::string_view::npos) return;
  std::string form(word);
  form[ck] = 'k';
  if (!ContextBeginsBy(form, ck)) return;
  block.changedBreakMask.SetFirst(uint32_t{1} << (31 - std::min<size_t>(ck, 31)));
  block.changedWord = form;
  block.spellingChanges = 1;
}

void DutchPairs(std::string_view word, HyphenationBlock& block) {
  const size_t c = block.dictionary->changePosition;
  if (block.spellingChanges) {
    // The broken form straddles the break after character c: it ends with the word's character
    // c (counted from 0), the first one after the break, as in "idee-en" for "idee\xEBn".
    for (const auto& pair : kDutchPairs) {
      const size_t end = c + 1;
      if (end < pair.broken.size() || end > word.size() ||
          word.substr(end - pair.broken.size(), pair.broken.size()) != pair.broken)
        continue;
      block.breakMask.SetFirst(BreakAfter(c));
      block.changedWord = std::string(word.substr(0, end - pair.broken.size())) +
                          std::string(pair.written) + std::string(word.substr(end));
      ComputeChangedBreaks(block);
      return;
    }
    block.spellingChanges = 0;
    return;
  }
  for (size_t p = 0; p < word.size(); ++p) {
    for (const auto& pair : kDutchPairs) {
      if (word.substr(p, pair.written.size()) != pair.written) continue;
      const std::string form = std::string(word.substr(0, p)) + std::string(pair.broken) +
                               std::string(word.substr(p + pair.written.size()));
      if (form.size() > kMaxWordLength || !ChangesSpelling(form, block)) continue;
      block.changedBreakMask.SetFirst(BreakAfter(block.dictionary->changePosition));
      block.changedWord = form;
      return;
    }
  }
}

}  // namespace

int16_t HyphenateWord(std::string_view word, HyphenationBlock& block) {
  HyphenationDictionary& d = *block.dictionary;
  block.changedBreakMask = {};
  block.spellingChanges = 0;
  (void)LookupWordEntry(word, block);
  if (d.mode == 'i' && block.spellingChanges) {
    block.changedWord = std::string(word);
    const size_t c = d.changePosition;
    if (c >= 1 && c <= 20) block.changedBreakMask.SetFirst(BreakAfter(c));
    if (c == 21) block.changedBreakMask.SetFirst(0x50000000);
    if (c == kLongestFixedChange) block.changedBreakMask.SetFirst(0x24000000);
    return 1;
  }
  switch (block.language) {
    case kLanguageGerman:
    case kLanguageScandinavian7:
    case kLanguageScandinavian13:
      TripledLetters(word, block);
      if (block.language == kLanguageGerman && !block.spellingChanges && block.changedWord.empty())
        GermanCk(word, block);
      break;
    case kLanguageDutch: DutchPairs(word, block); break;
    default: break;
  }
  return 1;
}

}  // namespace crv
