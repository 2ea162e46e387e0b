/*
 * Runs the listing commands of the speller, SF_MATCH for wildcard patterns and SF_LETTERS for
 * words built from given letters, and compares the suggestions with sets worked out from the word
 * list itself. Each test opens its own SpellRequest, sets the function, calls SpellCommand and
 * reads the answers through Suggestions. The request carries state from call to call: with a user
 * list attached, a repeated pattern goes on to that list, so the order of the calls is part of
 * what is tested. Comparisons go through lower-cased sets, which makes them blind to order,
 * capitals and duplicates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "speller/character_classes.h"
#include "speller/spell_command.h"
#include "speller/user/word_list.h"
#include "speller/wildcard.h"
#include "support/speller/test_dictionaries.h"

namespace crv {
namespace {

// Two entries that differ only in capitals fall together here, so a size taken from this set can
// be smaller than the number of words that went in.
std::set<std::string> Lowered(const std::vector<std::string>& words) {
  std::set<std::string> lowered;
  for (const std::string& word : words) lowered.insert(LowerCaseCopy(word));
  return lowered;
}

TEST(Listing, PatternsListTheMatchingWords) {
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, American().path), 0);
  for (const char* pattern : {"h?ll?", "*zzle", "qu?ck", "x*"}) {
    std::set<std::string> expected;
    // MatchWildcard gets the normalized pattern while SpellCommand gets the raw one, so the
    // command has to arrive at the same meaning by itself.
    const std::string normal = NormalizeWildcards(pattern);
    for (const std::string& word : Lowered(AmericanWords()))
      if (MatchWildcard(word, normal)) expected.insert(word);
    request.function = SF_MATCH;
    const int16_t result = SpellCommand(pattern, request);
    const auto listed = Suggestions(request);
    request.function = SF_MATCH;
    EXPECT_EQ(SpellCommand(pattern, request), result) << "no user list: the dictionary again";
    EXPECT_EQ(Suggestions(request), listed) << pattern;
    // Past the limit only the count of 20 is checked. Which of the matches make the list is left
    // open, so the result code and the contents are skipped for such a pattern.
    if (expected.size() > kMostSuggestions) {
      EXPECT_EQ(listed.size(), 20u) << pattern;
      continue;
    }
    EXPECT_EQ(result, expected.empty() ? kSpellNotFound : kSpellCorrect) << pattern;
    EXPECT_EQ(Lowered(listed), expected) << pattern;
  }
  // The set below is written out by hand, so it still catches a mistake that MatchWildcard would
  // share with the command.
  request.function = SF_MATCH;
  SpellCommand("h?ll?", request);
  EXPECT_EQ(Lowered(Suggestions(request)),
            (std::set<std::string>{"halls", "hello", "hells", "hills", "hilly", "holly", "hulls"}));
}

TEST(Listing, TheSecondCallListsTheUserLists) {
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, American().path), 0);
  // "hxllx" fits h?ll? but is missing from the dictionary's seven matches, so its presence shows
  // which source answered.
  UserDictRequest list = OpenUserList({"hxllx"});
  request.userLists = {&list};
  request.function = SF_MATCH;
  EXPECT_EQ(SpellCommand("h?ll?", request), kSpellCorrect);
  EXPECT_EQ(SpellCommand("h?ll?", request), kSpellCorrect);
  EXPECT_EQ(Suggestions(request), std::vector<std::string>{"hxllx"});
  // A new pattern, or any other command in between, starts again with the dictionary.
  const std::set<std::string> dictionary = {"halls", "hello", "hells", "hills",
                                            "hilly", "holly", "hulls"};
  const auto check = [&request] {
    request.function = SF_CHECK;
    (void)SpellCommand("hello", request);
  };
  const auto otherPattern = [&request] {
    request.function = SF_MATCH;
    (void)SpellCommand("ab*t", request);
  };
  // The two lambdas have different types; wrapping both in std::function lets them share one
  // initializer list.
  for (const auto& between : {std::function<void()>(check), std::function<void()>(otherPattern)}) {
    request.function = SF_MATCH;
    ASSERT_EQ(SpellCommand("h?ll?", request), kSpellCorrect);
    between();
    request.function = SF_MATCH;
    EXPECT_EQ(SpellCommand("h?ll?", request), kSpellCorrect);
    EXPECT_EQ(Lowered(Suggestions(request)), dictionary);
    // The empty word stands for the pattern of the call before, so this counts as the second call
    // and reaches the user list.
    EXPECT_EQ(SpellCommand("", request), kSpellCorrect) << "no word: the same pattern again";
    EXPECT_EQ(Suggestions(request), std::vector<std::string>{"hxllx"});
  }
}

TEST(Listing, LettersBuildTheirWords) {
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, American().path), 0);
  // With a minimum of six letters and six letters to draw on, only full anagrams can qualify. That
  // is why comparing sorted letters, "eilnst" for "listen", gives the exact expected set.
  request.minLetters = 6;
  request.function = SF_LETTERS;
  EXPECT_EQ(SpellCommand("listen", request), kSpellCorrect);
  std::set<std::string> expected;
  for (const std::string& word : AmericanWords()) {
    std::string letters = LowerCaseCopy(word);
    std::sort(letters.begin(), letters.end());
    if (letters == "eilnst") expected.insert(LowerCaseCopy(word));
  }
  // Guards the comparison below: if the word list lacked these anagrams, two empty sets could
  // agree and prove nothing.
  EXPECT_TRUE(expected.count("tinsel") && expected.count("enlist"));
  EXPECT_EQ(Lowered(Suggestions(request)), expected);
  // The minimum again equals the number of letters given, so each listed word must use all three
  // and sort to "act".
  request.minLetters = 3;
  request.function = SF_LETTERS;
  EXPECT_EQ(SpellCommand("tca", request), kSpellCorrect);
  for (const std::string& word : Suggestions(request)) {
    std::string letters = LowerCaseCopy(word);
    std::sort(letters.begin(), letters.end());
    EXPECT_EQ(letters, "act") << word;
  }
  request.function = SF_LETTERS;
  EXPECT_EQ(SpellCommand(std::string(30, 'q') + "zz", request), kSpellNotFound)
      << "long words scan the pages between their smallest and largest letter";
}

// Words of up to 24 characters find their words through the prefix table's keys, longer ones
// through the pages between their smallest and largest letter, with a prefix table or without.
TEST(Listing, ShortWordsListLettersThroughThePrefixTable) {
  const std::vector<DictionaryWord> words = {{"bad"}, {"cab"}, {"enlist"}, {"listen"}, {"tinsel"}};
  // It holds seven a's and six each of b, c and d. That is enough for "bad" and "cab", while the
  // other three words need letters it lacks.
  const std::string longWord = "abcdabcdabcdabcdabcdabcda";  // 25 letters
  for (const bool prefixTable : {true, false}) {
    MainDictionaryOptions options;
    options.prefixTable = prefixTable;
    SpellRequest request;
    ASSERT_EQ(OpenRequest(request,
                          WriteScratch("letters.dic", WriteMainDictionary(words, options).bytes)),
              0);
    request.minLetters = 3;
    request.function = SF_LETTERS;
    // Six letters take the route through the prefix table, so without the table nothing is found,
    // although the three anagrams are still in the file.
    EXPECT_EQ(SpellCommand("silent", request), prefixTable ? kSpellCorrect : kSpellNotFound);
    const std::set<std::string> anagrams = {"enlist", "listen", "tinsel"};
    EXPECT_EQ(Lowered(Suggestions(request)), prefixTable ? anagrams : std::set<std::string>{});
    request.function = SF_LETTERS;
    EXPECT_EQ(SpellCommand(longWord, request), kSpellCorrect) << prefixTable;
    EXPECT_EQ(Lowered(Suggestions(request)), (std::set<std::string>{"bad", "cab"})) << prefixTable;
  }
}

}  // namespace
}  // namespace crv
