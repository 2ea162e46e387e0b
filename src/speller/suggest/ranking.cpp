/*
 * Scores suggestions by their distance from the typed word and sorts a span of the suggestion list
 * by that score. The distance adds weighted differences in letters, length and last character, and
 * subtracts the longest shared run, so it can be negative.
 */
#include "speller/suggest/ranking.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "speller/character_classes.h"
#include "speller/spell_request.h"

namespace crv {
namespace {

// A run of the same letter counts once and case is ignored, so "Letter" gives l 1, e 2, t 1, r 1,
// and a doubling error costs nothing here.
std::array<int, 256> CountLetters(std::string_view text) {
  std::array<int, 256> counts{};
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t c = LowerLetter(static_cast<uint8_t>(text[i]));
    if (i + 1 < text.size() && LowerLetter(static_cast<uint8_t>(text[i + 1])) == c) continue;
    ++counts[c];
  }
  return counts;
}

// Two rows suffice because a run ending at j extends the one ending at j - 1 in the row before.
size_t LongestCommonRun(std::string_view a, std::string_view b) {
  size_t best = 0;
  std::vector<size_t> previous(b.size() + 1, 0), current(b.size() + 1, 0);
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      current[j] = a[i - 1] == b[j - 1] ? previous[j - 1] + 1 : 0;
      best = std::max(best, current[j]);
    }
    std::swap(previous, current);
  }
  return best;
}

}  // namespace

int SuggestionDistance(std::string_view text, std::string_view candidate) {
  const auto t = CountLetters(text), s = CountLetters(candidate);
  int d = 0;
  for (size_t c = 0; c < 256; ++c)
    d += std::abs(s[c] - t[c]) * (IsVowel(static_cast<uint8_t>(c)) ? 2 : 3);
  const int c = static_cast<int>(LongestCommonRun(text, candidate));
  const int lengths = std::abs(static_cast<int>(text.size()) - static_cast<int>(candidate.size()));
  const bool lastDiffers = text.empty() || candidate.empty() || text.back() != candidate.back();
  // For "cat" and "cats" the last characters differ (16), lengths is 1, d is 3 and the run is 3:
  // 16 + 2 * (2 + 3) - 3 = 23.
  return (lastDiffers ? 16 : 0) + 2 * (2 * lengths + d) - c;
}

int16_t RankSuggestions(std::string_view word, size_t first, size_t last, SpellRequest& request) {
  if (last >= static_cast<size_t>(request.suggestionCount) || first >= last) return 10;
  const std::string text = request.prefixText + std::string(word) + request.suffixText;
  std::vector<int> scores;
  for (size_t i = first; i <= last; ++i)
    scores.push_back(SuggestionDistance(text, request.Suggestion(i)));
  // Adjacent exchanges: a stable sort.
  for (size_t pass = 0; pass < scores.size(); ++pass) {
    for (size_t i = 0; i + 1 < scores.size(); ++i) {
      if (scores[i] <= scores[i + 1]) continue;
      std::swap(scores[i], scores[i + 1]);
      // Scores and offsets must be exchanged together, or later comparisons would use another
      // suggestion's score.
      std::swap(request.suggestionOffset[first + i], request.suggestionOffset[first + i + 1]);
    }
  }
  return 10;
}

}  // namespace crv
