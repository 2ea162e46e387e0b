// Patterns with '?' (any one character) and '*' (any run, possibly empty), as user lists and the
// main dictionary's listing apply them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace crv {

inline constexpr size_t kLongestPatternMatch = 64;

struct PatternBounds {
  size_t minLength = 0;  // the characters that are not '*'
  size_t maxLength = 0;  // 64 once a '*' occurs
};

PatternBounds PrepareWordPattern(std::string_view pattern);

// Turns "*?" into "?*" and runs of '*' into one, so that no '?' directly follows a '*'.
std::string NormalizeWildcards(std::string_view pattern);

// Whether the whole text matches the whole pattern. Runs in time linear in the text for each
// '*' that has to be moved, never exponential.
bool MatchWildcard(std::string_view text, std::string_view pattern);

}  // namespace crv
