/*
 * Proposes dictionary words for a misspelt word by working through a table of rules.
 * SuggestByRules adjusts each rule to the word and language, and for most types generates likely
 * beginnings, scans the pages that hold them and ranks what was added; types 4 and 5 draw on word
 * analysis and the alternates table instead. The cursor, the end of the rule run and the key-pair
 * matches live in the dictionary state, so a later call resumes where the last one stopped. The
 * matches must belong to the request's word, since both the generators and the word tests read
 * them.
 */
#include "speller/suggest/rules.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "speller/character_classes.h"
#include "speller/check/add_suggestion.h"
#include "speller/check/analysis.h"
#include "speller/dictionary/look_up.h"
#include "speller/dictionary/main_dictionary.h"
#include "speller/forms/affixes.h"
#include "speller/spell_request.h"
#include "speller/suggest/ranking.h"
#include "speller/suggest/similarity.h"

namespace crv {
namespace {

constexpr size_t kMostCandidates = 500;
// An index into the rule table, not a rule type. From a fresh start, rules before it run with an
// empty match list.
constexpr size_t kKeyPairRule = 2;

// The table is stored by columns: field j of every rule lies together. With 16 rules, the type
// (field 1) of rule 3 is at 3 + 1 * 16 = 19. The index must be below ruleCount.
SuggestionRule ReadRule(const DictionaryState& state, size_t i) {
  const auto table = state.section(Section::kRules);
  const size_t r = state.ruleCount;
  const auto field = [&](size_t j) { return table[i + j * r]; };
  SuggestionRule rule;
  rule.mode = field(0);
  rule.type = field(1);
  for (size_t j = 0; j < 4; ++j) rule.wordTest[j] = field(2 + j);
  rule.slack = field(6);
  for (size_t j = 0; j < 4; ++j) rule.prefixTest[j] = field(7 + j);
  rule.shortWords = field(11);
  return rule;
}

EditBudget PrefixBudget(const SuggestionRule& rule) {
  return {rule.prefixTest[0], rule.prefixTest[1], rule.prefixTest[2], rule.prefixTest[3]};
}

// The word's character j, a space beyond its end as in the prefix table.
struct Letters {
  std::string_view word;
  uint8_t operator()(size_t j) const {
    return j < word.size() ? static_cast<uint8_t>(word[j]) : uint8_t{' '};
  }
};

// Gathers the beginnings one rule accepts, up to the limit. It keeps references to the rule and
// the request, so it must not outlive either.
class CandidateList {
 public:
  CandidateList(const SuggestionRule& rule, const SpellRequest& request)
      : rule_(rule), request_(request), state_(*request.dictionaryState) {}

  bool full() const { return prefixes_.size() >= kMostCandidates; }
  // Adds the prefix when it passes the rule's prefix test, or without the test.
  void Offer(const Prefix& prefix, bool test = true) {
    // A full list drops the offer silently; the generators check full() after offering and end
    // their walk.
    if (full()) return;
    if (test) {
      const std::string_view text(reinterpret_cast<const char*>(prefix.data()), prefix.size());
      if (MatchSimilarPrefix(state_, state_.keyPairMatches, text, request_.word,
                             PrefixBudget(rule_)) != 10)
        return;
    }
    prefixes_.push_back(prefix);
  }
  // Moves the vector out, so it belongs at the end of generation.
  std::vector<Prefix> Take() { return std::move(prefixes_); }

 private:
  const SuggestionRule& rule_;
  const SpellRequest& request_;
  const DictionaryState& state_;
  std::vector<Prefix> prefixes_;
};

// Accepts beginnings that differ from the word's by an exchange, a doubling or a dropped
// character. For "hte" the beginning "the" passes: its first two characters are the word's in
// reverse and the third agrees.
void GenerateLeadTranspositions(const SpellRequest& request, CandidateList& list) {
  const Letters w{request.word};
  WalkPrefixes(
      *request.dictionaryState,
      [&](uint8_t d0, uint8_t d1) {
        return (d0 == w(1) && d1 == w(0)) ||
               (d0 == w(0) && (d1 == w(2) || d1 == w(1) || d1 == w(0)));
      },
      [&](const Prefix& d) {
        const size_t plen = PrefixLength(d);
        bool accept = false;
        // With the first character kept, a word starting "abcde" admits aabc, abbc and abcc
        // (doubled), abdc and acbd (exchanged), abce, abde and acde (one dropped), and abcd
        // itself, for errors further on.
        if (d[0] == w(0)) {
          accept =
              (d[1] == w(0) && d[2] == w(1) && d[3] == w(2)) ||
              (d[1] == w(1) && ((d[2] == w(1) && d[3] == w(2)) ||
                                (d[2] == w(2) && (d[3] == w(2) || d[3] == w(3) || d[3] == w(4))) ||
                                (d[2] == w(3) && (d[3] == w(2) || d[3] == w(4))))) ||
              (d[1] == w(2) &&
               ((d[2] == w(1) && (d[3] == w(3) || plen < 4)) || (d[2] == w(3) && d[3] == w(4))));
        }
        if (!accept && d[0] == w(1)) {
          accept = (d[1] == w(0) && (plen == 2 || (d[2] == w(2) && (plen < 4 || d[3] == w(3))))) ||
                   (d[1] == w(2) && d[2] == w(3) && d[3] == w(4));
        }
        if (accept) list.Offer(d);
        return !list.full();
      });
}

// The mode says how many leading characters must agree. Modes 1 and 2 also require the next one to
// differ, so for "table" mode 2 admits "tack" but not "tabl", while mode 3 admits both "tabl" and
// "tabo". Mode 0 requires a different first character.
void GenerateLeadEdits(const SuggestionRule& rule, const SpellRequest& request,
                       CandidateList& list) {
  const Letters w{request.word};
  const uint8_t m = rule.mode;
  WalkPrefixes(
      *request.dictionaryState,
      [&](uint8_t d0, uint8_t d1) {
        if (m > 0 && d0 != w(0)) return false;
        if (m >= 2 && d1 != w(1)) return false;
        if (m == 1 && d1 == w(1)) return false;
        if (m == 0 && d0 == w(0)) return false;
        // The three shapes tested below for mode 0 have the word's first, second or third
        // character in this place, so other pairs can be refused early.
        if (m == 0 && d1 != w(0) && d1 != w(1) && d1 != w(2)) return false;
        return true;
      },
      [&](const Prefix& d) {
        const size_t plen = PrefixLength(d);
        if (m > 2 && d[2] != w(2)) return true;
        if (m > 3 && d[3] != w(3)) return true;
        if (m == 2 && d[2] == w(2)) return true;
        if (m == 0) {
          // For "table" the shapes are a character put in front ("stab"), the first one replaced
          // ("cabl") and the first one dropped ("able"). A three-character beginning is excused
          // from the fourth comparison, where it has only padding.
          const bool inFront = d[1] == w(0) && d[2] == w(1) && d[3] == w(2);
          const bool replaced = d[1] == w(1) && d[2] == w(2) && (d[3] == w(3) || plen == 3);
          const bool dropped = d[0] == w(1) && d[1] == w(2) && d[2] == w(3) && d[3] == w(4);
          if (!inFront && !replaced && !dropped) return true;
        }
        list.Offer(d);
        return !list.full();
      });
}

// The matches at positions 0 and 1, for the pair generators.
struct LeadMatches {
  std::vector<const KeyPairMatch*> at0, at1;
};

// A match stores its distance from the word's end, so in a six-letter word distance 6 is position
// 0 and distance 5 is position 1. The pointers refer to the state's match vector, which must not
// change while they are in use.
LeadMatches MatchesAtLead(const SpellRequest& request) {
  LeadMatches lead;
  const int n = static_cast<int>(request.word.size());
  for (const KeyPairMatch& match : request.dictionaryState->keyPairMatches) {
    const int p = n - match.distance;
    if (p == 0) lead.at0.push_back(&match);
    if (p == 1) lead.at1.push_back(&match);
  }
  return lead;
}

// Whether a key-pair match at position 0 or 1 explains the prefix.
bool ExplainedByPair(const Prefix& d, const LeadMatches& lead, const SpellRequest& request) {
  const DictionaryState& state = *request.dictionaryState;
  const std::string& word = request.word;
  const size_t plen = PrefixLength(d);
  const auto explains = [&](const KeyPairMatch* match, size_t p) {
    const KeyPair& pair = state.keyPairs[match->entry];
    if (p == 1 && d[0] != static_cast<uint8_t>(word[0])) return false;
    // The pair's first text stands in the word and its second replaces it. For "fone" and a pair
    // from "f" to "ph" this gives "phone", which explains the beginning "phon".
    std::string expected = word.substr(0, p) + std::string(pair.second);
    if (p + pair.first.size() < word.size()) expected += word.substr(p + pair.first.size());
    // The replaced word may run on past the beginning, but one that is shorter does not explain
    // it.
    for (size_t i = 0; i < plen; ++i)
      if (i >= expected.size() || static_cast<uint8_t>(expected[i]) != d[i]) return false;
    return true;
  };
  for (const KeyPairMatch* match : lead.at0)
    if (explains(match, 0)) return true;
  for (const KeyPairMatch* match : lead.at1)
    if (explains(match, 1)) return true;
  return false;
}

// Characters admitted at the first two positions. The sets are tested separately, so a combination
// that no single pair produced can pass the walk's filter; ExplainedByPair then sorts those out.
struct AllowedLead {
  std::set<uint8_t> first, second;
};

AllowedLead PairLead(const LeadMatches& lead, const SpellRequest& request) {
  const DictionaryState& state = *request.dictionaryState;
  const Letters w{request.word};
  AllowedLead allowed;
  for (const KeyPairMatch* match : lead.at0) {
    const KeyPair& pair = state.keyPairs[match->entry];
    if (pair.second.empty()) continue;
    allowed.first.insert(static_cast<uint8_t>(pair.second[0]));
    // After a one-character replacement, the second place holds whatever follows the replaced
    // text. In "phone" with "ph" to "f" that is w(2), the o, so "fo" is admitted.
    allowed.second.insert(pair.second.size() > 1 ? static_cast<uint8_t>(pair.second[1])
                                                 : w(pair.first.size()));
  }
  for (const KeyPairMatch* match : lead.at1) {
    const KeyPair& pair = state.keyPairs[match->entry];
    // A match at position 1 leaves the word's first character in place, and its replacement starts
    // at the second.
    allowed.first.insert(w(0));
    if (!pair.second.empty()) allowed.second.insert(static_cast<uint8_t>(pair.second[0]));
  }
  return allowed;
}

// Walks the beginnings that key-pair matches at the word's start can explain. Type 8 also tries
// the word with one character or its periods removed.
void GeneratePairs(const SuggestionRule& rule, const SpellRequest& request, CandidateList& list) {
  const LeadMatches lead = MatchesAtLead(request);
  const Letters w{request.word};
  AllowedLead allowed = PairLead(lead, request);
  const bool vowelStart = rule.type == 6 && IsVowel(w(0));
  bool vowelSecond = false;
  if (rule.type == 6) {
    for (const KeyPairMatch* match : lead.at0)
      if (request.dictionaryState->keyPairs[match->entry].first.size() == 1 && IsVowel(w(1)))
        vowelSecond = true;
  }
  if (rule.type == 8) {
    allowed.first.insert({w(0), w(1)});
    allowed.second.insert({w(1), w(2), uint8_t{'.'}});
  }
  if (lead.at0.empty() && lead.at1.empty() && !vowelStart && rule.type != 8) return;
  const auto firstAllowed = [&](uint8_t c) {
    return allowed.first.count(c) || (vowelStart && IsVowel(c));
  };
  const auto secondAllowed = [&](uint8_t c) {
    return allowed.second.count(c) || (vowelSecond && IsVowel(c));
  };
  const std::string& word = request.word;
  WalkPrefixes(
      *request.dictionaryState,
      [&](uint8_t d0, uint8_t d1) { return firstAllowed(d0) && secondAllowed(d1); },
      [&](const Prefix& d) {
        const size_t plen = PrefixLength(d);
        const std::string text(d.begin(), d.begin() + static_cast<ptrdiff_t>(plen));
        // SkipsRule limits type 8 to words of at most four characters, so a beginning can be
        // compared with the word as a whole. "thhe" less one h gives "the", and "a.m" without its
        // period gives "am".
        if (rule.type == 8) {
          std::string withoutPeriods;
          for (const char c : word)
            if (c != '.') withoutPeriods.push_back(c);
          bool dropped = false;
          for (size_t i = 0; i < word.size() && word.size() == plen + 1; ++i)
            dropped |= word.substr(0, i) + word.substr(i + 1) == text;
          // These comparisons are exact, so the beginning goes in without the budget test.
          if (ExplainedByPair(d, lead, request) || dropped || withoutPeriods == text)
            list.Offer(d, false);
          return !list.full();
        }
        bool accept = ExplainedByPair(d, lead, request);
        if (!accept && vowelStart && IsVowel(d[0]) && d[0] != w(0)) {
          accept = true;
          for (size_t i = 1; i < plen; ++i) accept &= d[i] == w(i);
        }
        // Full four-character beginnings go in untested, while shorter ones must also pass the
        // rule's prefix budget.
        if (accept) list.Offer(d, plen < 4);
        return !list.full();
      });
}

// Types 3, 6 and 8 share one walk; the type decides which beginnings its matches allow.
void GeneratePairSubstitutions(const SuggestionRule& rule, const SpellRequest& request,
                               CandidateList& list) {
  GeneratePairs(rule, request, list);
}
void GenerateVowelStarts(const SuggestionRule& rule, const SpellRequest& request,
                         CandidateList& list) {
  GeneratePairs(rule, request, list);
}
void GenerateSwappedPairs(const SuggestionRule& rule, const SpellRequest& request,
                          CandidateList& list) {
  GeneratePairs(rule, request, list);
}

// A text shorter than count fails even if the characters it has agree.
bool LastCharactersAgree(std::string_view a, std::string_view b, size_t count) {
  if (a.size() < count || b.size() < count) return false;
  return a.substr(a.size() - count) == b.substr(b.size() - count);
}

// Whether a page word passes the rule's tests against the word.
bool Similar(const PageRecord& record, const SuggestionRule& rule, const SpellRequest& request) {
  const std::string& word = request.word;
  const std::string& text = record.text;
  const int difference = static_cast<int>(text.size()) - static_cast<int>(word.size());
  // The cheap tests come before the recursive search. With slack 1, a five-letter word goes on
  // only with candidates of four to six letters.
  if (std::abs(difference) > rule.slack) return false;
  if (record.capitals.caseClass == kAllCapitals && request.lookupState->wordClass == kLowerCase)
    return false;
  // Mode 0 already changes the first character, so the last one has to hold.
  if (rule.type == 2 && rule.mode == 0 && !LastCharactersAgree(text, word, 1)) return false;
  // A candidate of seven or more letters that shares the last three is exempt. Otherwise mode 0
  // needs the last two characters to agree, mode 1 the last one, and higher modes neither.
  if (rule.type == 7 && !(text.size() >= 7 && LastCharactersAgree(text, word, 3))) {
    if (rule.mode < 2 && !LastCharactersAgree(text, word, 1)) return false;
    if (rule.mode == 0 && !LastCharactersAgree(text, word, 2)) return false;
  }
  const DictionaryState& state = *request.dictionaryState;
  if (rule.type == 8) return MatchShortWord(state, state.keyPairMatches, text, word) == 10;
  const EditBudget budget{rule.wordTest[0], rule.wordTest[1], rule.wordTest[2], rule.wordTest[3]};
  return MatchSimilarWord(state, state.keyPairMatches, text, word, budget, rule.slack,
                          rule.type == 4) == 10;
}

}  // namespace

// Each page is scanned once for all the candidates it holds.
int16_t ScanCandidates(const std::vector<Prefix>& candidates, const SuggestionRule& rule,
                       SpellRequest& request) {
  DictionaryState& state = *request.dictionaryState;
  // The set removes duplicate beginnings and later answers whether a record's own beginning was
  // asked for.
  const std::set<Prefix> wanted(candidates.begin(), candidates.end());
  std::set<size_t> scanned;
  for (const Prefix& prefix : wanted) {
    const std::string text(prefix.begin(),
                           prefix.begin() + static_cast<ptrdiff_t>(PrefixLength(prefix)));
    const PageRange range = FindPagesBetween(PageKey(text, 0, state.keyLength, '\0'),
                                             PageKey(text, 0, state.keyLength, '\xFF'), state);
    // The count is the distance to the last page, not the number of pages, so a count of 0 still
    // scans one page.
    for (size_t page = range.first; page <= range.first + range.count; ++page) {
      // Neighbouring beginnings often share a page; a second scan would offer its words again.
      if (!scanned.insert(page).second) continue;
      const auto records = LoadPage(state, page);
      if (!records) return kSpellNotFound;
      for (const PageRecord& record : *records) {
        // A page also holds words with other beginnings. The record's first four characters,
        // padded so that "at" becomes "at" and two spaces, are looked up among all the wanted
        // ones, which is why one scan per page is enough.
        Prefix key = {' ', ' ', ' ', ' '};
        std::memcpy(key.data(), record.text.data(), std::min<size_t>(4, record.text.size()));
        if (!wanted.count(key) || !RecordCounts(record, request) || !Similar(record, rule, request))
          continue;
        if (DropsListedWord(record, request)) continue;
        // The word-form rules read the classes of the candidate they are offered.
        if (state.has(Section::kAnalysis1)) {
          // The class byte has to be stored before decoding, and both must precede the offer
          // below.
          request.lookupState->entryClassByte = record.beforeDialect();
          int16_t info = 0;
          (void)DecodeEntryClasses(info, request);
        }
        if (AddAnalysedSuggestion(record.text, record.capitals, EntryFlagsOf(record, request),
                                  request) == kSpellError)
          return kSpellError;
        if (request.suggestionCount >= static_cast<int16_t>(kMostSuggestions)) return kSpellCorrect;
      }
    }
  }
  return kSpellCorrect;
}

namespace {

// Step 5: the rule as this word and this language use it.
void AdjustRule(SuggestionRule& rule, size_t index, const SpellRequest& request) {
  // The third word test limits edits other than those charged to vowels. A value of 2 survives
  // only for words of nine or more characters while the list is empty.
  if ((request.suggestionCount > 0 || request.word.size() < 9) && rule.wordTest[2] == 2)
    rule.wordTest[2] = 1;
  // Runs after the reduction above, so at index 14 a 2 lowered to 1 ends as 0, while a long word
  // with no suggestions yet keeps its 2.
  if (index == 14 && rule.wordTest[2] == 1) rule.wordTest[2] = 0;
  if (request.language == kLanguageEnglish || request.language == kLanguageFrench) return;
  if (rule.type == 1) {
    rule.slack = 3;
  } else if (rule.type != 8 && rule.slack != 0) {
    // Outside English and French, a slack that is not 0 becomes 1 below index 12 and 2 at indexes
    // 12 and 13; from 14 on the table's value stands. A slack of 0 still demands equal length.
    if (index < 12)
      rule.slack = 1;
    else if (index < 14)
      rule.slack = 2;
  }
}

// Type 7 serves words of two to six characters and type 8 those of up to four. The last test
// applies to these types too, so a type 8 rule with shortWords 0 is left with four-character
// words.
bool SkipsRule(const SuggestionRule& rule, size_t length) {
  if (rule.type == 7 && (length < 2 || length > 6)) return true;
  if (rule.type == 8 && length > 4) return true;
  return rule.shortWords == 0 && length < 4;
}

}  // namespace

// The rule comes back as the table holds it, without the changes AdjustRule makes for the word and
// language.
std::optional<SuggestionRule> FirstRuleOfType(const SpellRequest& request, uint8_t type) {
  const DictionaryState& state = *request.dictionaryState;
  for (size_t i = 0; i < state.ruleCount; ++i) {
    const SuggestionRule rule = ReadRule(state, i);
    if (rule.type == type) return rule;
  }
  return std::nullopt;
}

std::vector<Prefix> GenerateCandidates(const SuggestionRule& rule, const SpellRequest& request) {
  CandidateList list(rule, request);
  switch (rule.type) {
    case 1: GenerateLeadTranspositions(request, list); break;
    case 2:
    case 7: GenerateLeadEdits(rule, request, list); break;
    case 3: GeneratePairSubstitutions(rule, request, list); break;
    case 6: GenerateVowelStarts(rule, request, list); break;
    case 8: GenerateSwappedPairs(rule, request, list); break;
    // Types 4 and 5 reach this branch and yield an empty list; SuggestByRules handles them without
    // generating.
    default: break;
  }
  return list.Take();
}

int16_t SuggestFromAlternates(SpellRequest& request) {
  const auto table = request.dictionaryState->section(Section::kAlternates);
  const auto* text = reinterpret_cast<const char*>(table.data());
  size_t at = 0;
  const auto next = [&]() -> std::optional<std::string_view> {
    if (at >= table.size()) return std::nullopt;
    const size_t length = strnlen(text + at, table.size() - at);
    if (at + length >= table.size()) return std::nullopt;  // unterminated
    const std::string_view word(text + at, length);
    at += length + 1;
    return word;
  };
  for (;;) {
    // Strings are read two at a time, so the word is compared with the first of each pair and
    // never with an alternate. A first string without a partner ends the search.
    const auto first = next();
    const auto second = next();
    if (!first || !second) return kSpellNotFound;
    if (*first != request.word) continue;
    std::string alternate(*second);
    ApplyCapitalisation(alternate, kLowerCase, {}, request.lookupState->wordClass);
    // The first matching pair decides: if its alternate is not added, later pairs are not tried.
    return AddSuggestion(alternate, request) == kSpellCorrect ? kSpellCorrect : kSpellNotFound;
  }
}

int16_t SuggestByRules(SpellRequest& request) {
  DictionaryState& state = *request.dictionaryState;
  if (request.suggestionCount > static_cast<int16_t>(kMostSuggestions)) return kSpellNotFound;
  const std::string word = request.word;
  const int16_t atEntry = request.suggestionCount;
  // A negative cursor marks a fresh start. Otherwise the cursor, end, early-return flag and
  // matches carry over from the previous call.
  if (state.ruleCursor < 0) {
    state.ruleEnd = state.ruleCount;
    state.earlyReturn = false;
    state.keyPairMatches.clear();
  }
  for (;;) {
    const int32_t limit = std::min<int32_t>(state.ruleCount, state.ruleEnd);
    // The cursor stays on the last rule taken, so the next call goes on with the one after it.
    if (state.ruleCursor + 1 >= limit) return kSpellNotFound;
    const size_t index = static_cast<size_t>(++state.ruleCursor);
    // Done before the skip test below, so the matches are there for later rules even when this
    // rule does not suit the word's length.
    if (index == kKeyPairRule) state.keyPairMatches = FindKeyPairMatches(word, state);
    SuggestionRule rule = ReadRule(state, index);
    AdjustRule(rule, index, request);
    if (SkipsRule(rule, word.size())) continue;
    const int16_t before = request.suggestionCount;
    if (rule.type == 5) {
      (void)SuggestFromAlternates(request);
    } else if (rule.type == 4) {
      if (request.language != kLanguageEnglish) (void)SuggestFromAnalysis(word, request);
    } else {
      const auto candidates = GenerateCandidates(rule, request);
      // Only the error result stops the run. After an unreadable page the suggestions added so far
      // are ranked and the next rule follows.
      if (ScanCandidates(candidates, rule, request) == kSpellError) return kSpellNotFound;
    }
    // The range starts at this rule's first addition, so suggestions from earlier rules keep their
    // places ahead of it.
    if (request.suggestionCount > before)
      (void)RankSuggestions(word, static_cast<size_t>(before),
                            static_cast<size_t>(request.suggestionCount - 1), request);
    if (request.suggestionCount >= static_cast<int16_t>(kMostSuggestions)) return kSpellNotFound;
    // When a call that began with an empty list gets its first suggestions, the remaining run is
    // shortened once. At cursor 2 the end becomes 10, so rules 3 to 9 may still run; at cursor 5
    // it becomes 9, leaving rules 6 to 8.
    if (atEntry == 0 && request.suggestionCount > 0 && state.ruleEnd == state.ruleCount)
      state.ruleEnd = state.ruleCursor + (state.ruleCursor <= 3 ? 8 : 4);
    // The first rule that adds something returns at once. With the flag set, later calls run on
    // until the rules end or the list fills, and then answer kSpellNotFound even if they added
    // suggestions.
    if (request.suggestionCount > before && !state.earlyReturn) {
      state.earlyReturn = true;
      return kSpellCorrect;
    }
  }
}

}  // namespace crv
