/*
 * Checks the wildcard matcher against fixed cases and against the C library's fnmatch on random
 * input, then the normal form of patterns, their length bounds and the cost of many stars.
 */
#include "speller/wildcard.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

namespace crv {
namespace {

TEST(Wildcard, MatchesAsTheShellDoes) {
  const struct {
    const char* text;
    const char* pattern;
    bool match;
  } cases[] = {{"a", "a*", true},    {"xab", "*a*b", true},    {"ab", "*a*b", true},
               {"ac", "a?c", false}, {"abc", "a?c", true},     {"", "*", true},
               {"abc", "*", true},   {"hello", "h?ll?", true}, {"hallo", "h*o", true}};
  for (const auto& [text, pattern, match] : cases)
    EXPECT_EQ(MatchWildcard(text, pattern), match) << text << " " << pattern;

  std::mt19937 random(3);
  for (int round = 0; round < 20000; ++round) {
    std::string text, pattern;
    for (size_t n = random() % 8; n > 0; --n) text.push_back("abc"[random() % 3]);
    for (size_t n = random() % 6; n > 0; --n) pattern.push_back("abc?*"[random() % 5]);
    // fnmatch gets the raw pattern and the matcher the normalised one, so a normalisation that
    // changed the meaning would show here. The alphabet leaves out brackets and backslashes, which
    // fnmatch treats specially.
    const std::string normal = NormalizeWildcards(pattern);
    ASSERT_EQ(MatchWildcard(text, normal), fnmatch(pattern.c_str(), text.c_str(), 0) == 0)
        << text << " " << pattern << " " << normal;
  }
}

TEST(Wildcard, NormalisingMovesQuestionMarksBeforeStars) {
  EXPECT_EQ(NormalizeWildcards("a**?b*"), "a?*b*");
  EXPECT_EQ(NormalizeWildcards("*?*?"), "??*");
  const auto bounds = PrepareWordPattern("h*l?o");
  // The letters h, l and o and the question mark each need one character, and the star may be
  // empty.
  EXPECT_EQ(bounds.minLength, 4u);
  EXPECT_EQ(bounds.maxLength, 64u);
  EXPECT_EQ(PrepareWordPattern("h?llo").maxLength, 5u);
}

TEST(Wildcard, ManyStarsDoNotTakeExponentialTime) {
  // The text has no b, so the match must fail, and a matcher that retried every star's position in
  // combination would hardly finish.
  const std::string text(64, 'a');
  EXPECT_FALSE(MatchWildcard(text, "*a*a*a*a*a*a*a*a*a*a*a*a*b"));
}

}  // namespace
}  // namespace crv
