#include "speller/wildcard.h"

#include <algorithm>

namespace crv {

PatternBounds PrepareWordPattern(std::string_view pattern) {
  PatternBounds bounds;
  bool star = false;
  for (const char c : pattern) {
    if (c == '*') {
      star = true;
      continue;
    }
    ++bounds.minLength;
  }
  bounds.maxLength = star ? kLongestPatternMatch : bounds.minLength;
  return bounds;
}

std::string NormalizeWildcards(std::string_view pattern) {
  std::string moved(pattern);
  // A '?' that follows a '*' moves in front of it, as often as it takes.
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = 0; i + 1 < moved.size(); ++i) {
      if (moved[i] == '*' && moved[i + 1] == '?') {
        std::swap(moved[i], moved[i + 1]);
        changed = true;
      }
    }
  }
  std::string result;
  result.reserve(moved.size());
  for (const char c : moved)
    if (c != '*' || result.empty() || result.back() != '*') result.push_back(c);
  return result;
}

bool MatchWildcard(std::string_view text, std::string_view pattern) {
  // The classic two-pointer match: on a mismatch, go back to the last '*' and let it take one
  // more character.
  size_t t = 0, p = 0;
  size_t starPattern = std::string_view::npos, starText = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++t;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starPattern = p++;
      starText = t;
    } else if (starPattern != std::string_view::npos) {
      p = starPattern + 1;
      t = ++starText;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace crv
