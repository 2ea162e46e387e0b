/*
 * Decides whether a dictionary word or beginning can be reached from the typed word within a
 * budget of edits. Both searches skip the text that agrees, then try each move at the first
 * difference and recurse on the rest with a smaller budget. FindKeyPairMatches runs first, because
 * the searches take its matches as input, and the order of that list matters: two loops stop at
 * the first match lying too far on.
 */
#include "speller/suggest/similarity.h"

#include <cstdlib>
#include <unordered_set>

#include "speller/character_classes.h"
#include "speller/dictionary/main_dictionary.h"

namespace crv {
namespace {

// Further matches are dropped, so in a long word the late positions are the ones that lose theirs.
constexpr size_t kMostKeyPairMatches = 500;

bool Vowel(char c) { return IsVowel(static_cast<uint8_t>(c)); }

// The search over both texts. Failed states are remembered, so that no state is searched twice:
// the budgets and the slack bound the states, and the search stays polynomial.
class WordSearch {
 public:
  WordSearch(const DictionaryState& state, const std::vector<KeyPairMatch>& matches,
             std::string_view q, std::string_view w, bool noSwaps)
      : state_(state), matches_(matches), q_(q), w_(w), noSwaps_(noSwaps) {}

  // A success ends the whole search, so only failures need remembering. The budgets and slack
  // belong to the key because the same positions may succeed with more left to spend.
  bool Run(size_t qi, size_t wi, EditBudget b, int slack) {
    const uint64_t key = Key(qi, wi, b, slack);
    if (failed_.count(key)) return false;
    const bool found = Step(qi, wi, b, slack);
    if (!found) failed_.insert(key);
    return found;
  }

 private:
  // One byte per value; positions must stay below 256 to keep their fields apart. A slack of -1 is
  // stored as 255.
  static uint64_t Key(size_t qi, size_t wi, EditBudget b, int slack) {
    const auto byte = [](int x) { return static_cast<uint64_t>(static_cast<uint8_t>(x)); };
    return uint64_t{qi} | uint64_t{wi} << 8 | byte(b.e) << 16 | byte(b.v) << 24 | byte(b.s) << 32 |
           byte(b.k) << 40 | byte(slack) << 48;
  }

  bool Step(size_t qi, size_t wi, EditBudget b, int slack) {
    const std::string_view q = q_.substr(qi), w = w_.substr(wi);
    const int m = static_cast<int>(q.size()), n = static_cast<int>(w.size());
    // Slack bounds the difference in remaining length, so a branch that can no longer even out is
    // cut before its text is compared.
    if (slack < 0 || std::abs(m - n) > slack) return false;
    size_t i = 0;
    while (i < q.size() && i < w.size() && q[i] == w[i]) ++i;
    if (i == q.size() && i == w.size()) return true;
    // The character before must lie in the stretch just matched, hence i > 0; a repeat across a
    // recursion boundary is not seen.
    const bool qRepeats = i > 0 && i < q.size() && q[i] == q[i - 1];
    const bool wRepeats = i > 0 && i < w.size() && w[i] == w[i - 1];
    const bool swap = i + 1 < q.size() && i + 1 < w.size() && q[i] == w[i + 1] && q[i + 1] == w[i];
    // With no edits left, the search goes on only for an adjacent exchange or a repeated
    // character, which cost no edit.
    if (b.e == 0 && !swap && !qRepeats && !wRepeats) return false;
    const size_t qa = qi + i, wa = wi + i;
    if (b.e > 0 && i < q.size() && i < w.size()) {
      // Two vowels spend the vowel budget while it lasts; other pairs, and vowels after it is
      // spent, use the general one.
      if (b.v > 0 && Vowel(q[i]) && Vowel(w[i])) {
        if (Run(qa + 1, wa + 1, {b.e - 1, b.v - 1, b.s, b.k}, slack)) return true;
      } else if (b.s > 0 && Run(qa + 1, wa + 1, {b.e - 1, b.v, b.s - 1, b.k}, slack)) {
        return true;
      }
    }
    if (!noSwaps_) {
      // Exchanges leave budget and slack untouched, so "the" is reached from "hte" for free.
      if (swap && Run(qa + 2, wa + 2, b, slack)) return true;
      if (i + 2 < q.size() && i + 2 < w.size() && q[i] == w[i + 2] && q[i + 1] == w[i + 1] &&
          q[i + 2] == w[i] && Run(qa + 3, wa + 3, b, slack))
        return true;
    }
    if (i < q.size()) {
      // A repeat costs slack but no edit. With "letter" against "leter" the texts part at index 3,
      // the second t is skipped, and "er" equals "er" with slack 1 reduced to 0.
      if (qRepeats) {
        if (Run(qa + 1, wa, b, slack - 1)) return true;
      } else if (b.e > 0 && b.v > 0 && Vowel(q[i])) {
        if (Run(qa + 1, wa, {b.e - 1, b.v - 1, b.s, b.k}, slack - 1)) return true;
      } else if (b.e > 0 && b.s > 0 && Run(qa + 1, wa, {b.e - 1, b.v, b.s - 1, b.k}, slack - 1)) {
        return true;
      }
    }
    if (i < w.size()) {
      if (wRepeats) {
        if (Run(qa, wa + 1, b, slack - 1)) return true;
      } else if (b.e > 0 && b.v > 0 && Vowel(w[i])) {
        if (Run(qa, wa + 1, {b.e - 1, b.v - 1, b.s, b.k}, slack - 1)) return true;
      } else if (b.e > 0 && b.s > 0 && Run(qa, wa + 1, {b.e - 1, b.v, b.s - 1, b.k}, slack - 1)) {
        return true;
      }
    }
    if (b.e <= 0 || b.k <= 0) return false;
    for (const KeyPairMatch& match : matches_) {
      // Distances count from the word's end, so subtracting from the remaining length gives the
      // position within the rest. A negative one lies in text already passed.
      const int p = n - match.distance;
      // Matches are in ascending position, so the rest lie beyond the difference too. The bound
      // also keeps the substr below within q.
      if (p > static_cast<int>(i)) break;
      if (p < 0) continue;
      const KeyPair& pair = state_.keyPairs[match.entry];
      const size_t at = static_cast<size_t>(p);
      if (q.substr(at, pair.second.size()) != pair.second) continue;
      if (Run(qi + at + pair.second.size(), wi + at + pair.first.size(),
              {b.e - 1, b.v, b.s, b.k - 1}, slack))
        return true;
    }
    return false;
  }

  const DictionaryState& state_;
  const std::vector<KeyPairMatch>& matches_;
  std::string_view q_, w_;
  bool noSwaps_;
  std::unordered_set<uint64_t> failed_;
};

// The same moves on a space-padded prefix, with the prefix's own costs.
class PrefixSearch {
 public:
  PrefixSearch(const DictionaryState& state, const std::vector<KeyPairMatch>& matches,
               std::string_view p, std::string_view w)
      : state_(state), matches_(matches), p_(p), w_(w) {}

  bool Run(size_t pi, size_t wi, EditBudget b) {
    const std::string_view p = p_.substr(pi), w = w_.substr(wi);
    if (p.empty()) return true;
    size_t i = 0;
    while (i < p.size() && i < w.size() && p[i] == w[i]) ++i;
    // Padding reached just as the word ends counts as agreement, and the word may run on past a
    // used-up beginning.
    if (i == p.size() || (p[i] == ' ' && i == w.size())) return true;
    if (b.e <= 0) return false;
    const size_t pa = pi + i, wa = wi + i;
    if (i < w.size()) {
      // Costs are stricter than for whole words. A vowel edit clears b.s, and an edit charged to
      // b.s clears b.e, so the next difference that no other step here absorbs fails.
      if (b.v > 0 && Vowel(p[i]) && Vowel(w[i])) {
        if (Run(pa + 1, wa + 1, {b.e - 1, b.v - 1, 0, b.k})) return true;
      } else if (b.s > 0 && Run(pa + 1, wa + 1, {0, b.v, b.s - 1, b.k})) {
        return true;
      }
      if (i + 1 < p.size() && i + 1 < w.size() && p[i] == w[i + 1] && p[i + 1] == w[i] &&
          Run(pa + 2, wa + 2, b))
        return true;
      if (i + 2 < p.size() && i + 2 < w.size() && p[i] == w[i + 2] && p[i + 1] == w[i + 1] &&
          p[i + 2] == w[i] && Run(pa + 3, wa + 3, b))
        return true;
    }
    const bool pRepeats = i > 0 && p[i] == p[i - 1];
    if (pRepeats) {
      if (Run(pa + 1, wa, {b.e, b.v, 0, b.k})) return true;
    } else if (b.v > 0 && Vowel(p[i])) {
      if (Run(pa + 1, wa, {b.e - 1, b.v - 1, 0, b.k})) return true;
    } else if (b.s > 0 && Run(pa + 1, wa, {0, b.v, b.s - 1, b.k})) {
      return true;
    }
    if (i < w.size()) {
      const bool wRepeats = i > 0 && w[i] == w[i - 1];
      if (wRepeats) {
        // Unlike a repeat in the beginning, one in the word is paid from the vowel budget.
        if (b.v > 0 && Run(pa, wa + 1, {b.e, b.v - 1, 0, b.k})) return true;
      } else if (b.v > 0 && Vowel(w[i])) {
        if (Run(pa, wa + 1, {b.e - 1, b.v - 1, 0, b.k})) return true;
      } else if (b.s > 0 && Run(pa, wa + 1, {0, b.v, b.s - 1, b.k})) {
        return true;
      }
    }
    if (b.k <= 0) return false;
    const int n = static_cast<int>(w.size());
    for (const KeyPairMatch& match : matches_) {
      const int at = n - match.distance;
      if (at < 0 || at > static_cast<int>(i)) continue;
      const KeyPair& pair = state_.keyPairs[match.entry];
      const size_t from = static_cast<size_t>(at);
      // The replacement may run past the end of the beginning, so only the part that fits is
      // compared. For "graf" and "grap" with "f" to "ph", one character remains, "p" agrees, and
      // the beginning is used up.
      const size_t length = std::min(pair.second.size(), p.size() - std::min(from, p.size()));
      if (p.substr(from, length) != pair.second.substr(0, length)) continue;
      if (Run(pi + from + length, wi + from + pair.first.size(), {b.e - 1, b.v, 0, b.k - 1}))
        return true;
    }
    return false;
  }

 private:
  const DictionaryState& state_;
  const std::vector<KeyPairMatch>& matches_;
  std::string_view p_, w_;
};

}  // namespace

// Matches are ordered by position, then by table entry. The distance from the end stays valid when
// the front is cut off: in a six-letter word distance 4 is position 2, and position 0 once two
// letters are gone.
std::vector<KeyPairMatch> FindKeyPairMatches(std::string_view word, const DictionaryState& state) {
  std::vector<KeyPairMatch> matches;
  for (size_t position = 0; position < word.size(); ++position) {
    for (size_t e = 0; e < state.keyPairs.size(); ++e) {
      const std::string_view field = state.keyPairs[e].first;
      if (field.empty() || word.substr(position, field.size()) != field) continue;
      if (matches.size() >= kMostKeyPairMatches) return matches;
      matches.push_back({static_cast<uint8_t>(word.size() - position), static_cast<uint16_t>(e)});
    }
  }
  return matches;
}

int16_t MatchSimilarWord(const DictionaryState& state, const std::vector<KeyPairMatch>& matches,
                         std::string_view candidate, std::string_view word, EditBudget budget,
                         int slack, bool noSwaps) {
  WordSearch search(state, matches, candidate, word, noSwaps);
  return search.Run(0, 0, budget, slack) ? 10 : 11;
}

// Accepts exactly one key-pair replacement, one character dropped from the word, or equality apart
// from periods. No budget applies, and the remaining text must agree exactly.
int16_t MatchShortWord(const DictionaryState& state, const std::vector<KeyPairMatch>& matches,
                       std::string_view candidate, std::string_view word) {
  size_t common = 0;
  while (common < candidate.size() && common < word.size() && candidate[common] == word[common])
    ++common;
  const int n = static_cast<int>(word.size());
  for (const KeyPairMatch& match : matches) {
    const int p = n - match.distance;
    if (p > static_cast<int>(common)) break;
    if (p < 0) continue;
    const KeyPair& pair = state.keyPairs[match.entry];
    const size_t at = static_cast<size_t>(p);
    // The pair may end at or past the candidate's end, so both starts are clamped before the tails
    // are compared.
    if (candidate.substr(at, pair.second.size()) == pair.second &&
        candidate.substr(std::min(candidate.size(), at + pair.second.size())) ==
            word.substr(std::min(word.size(), at + pair.first.size())))
      return 10;
  }
  if (word.size() == candidate.size() + 1) {
    for (size_t i = 0; i < word.size(); ++i)
      if (std::string(word.substr(0, i)) + std::string(word.substr(i + 1)) == candidate) return 10;
  }
  // Periods are removed from both sides, so "a.m." and "am" agree.
  std::string a, b;
  for (const char c : candidate)
    if (c != '.') a.push_back(c);
  for (const char c : word)
    if (c != '.') b.push_back(c);
  return a == b ? 10 : 11;
}

int16_t MatchSimilarPrefix(const DictionaryState& state, const std::vector<KeyPairMatch>& matches,
                           std::string_view prefix, std::string_view word, EditBudget budget) {
  size_t length = 0;
  while (length < prefix.size() && prefix[length] != ' ') ++length;
  // A beginning of nothing but padding rules nothing out.
  if (length == 0) return 10;
  PrefixSearch search(state, matches, prefix, word);
  return search.Run(0, 0, budget) ? 10 : 11;
}

}  // namespace crv
