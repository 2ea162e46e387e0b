/*
 * Follows a misspelt word through the suggestion steps, from the check that rejects it to the list
 * a caller receives. The tests first run the steps by hand through SpellCommand, then look at the
 * two scoring functions alone, and last use CheckTextSpelling and CollectSuggestions, which run
 * the steps themselves and hand the result to a callback. The steps work on what the preceding
 * check left in the request, so a check has to come first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "speller/spell_command.h"
#include "speller/spell_session.h"
#include "speller/suggest/ranking.h"
#include "speller/suggest/similarity.h"
#include "speller/user/word_list.h"
#include "support/speller/test_dictionaries.h"

namespace crv {
namespace {

// Runs the steps as a caller does, gathering what each step leaves.
std::vector<std::string> Suggest(SpellRequest& request, const std::string& word) {
  // The check comes first because the steps below are called with an empty word and take the
  // misspelling from the request.
  request.function = SF_CHECK;
  SpellCommand(word, request);
  std::vector<std::string> all;
  // Set once, ahead of the loop: the request's function moves on as the steps run, and setting it
  // again inside would start over.
  request.function = SF_SUGGEST;
  // The limit of 20 ends the test even if no step ever reports the end.
  for (int steps = 0; steps < 20; ++steps) {
    const int16_t result = SpellCommand("", request);
    // The suggestions are gathered before the result is looked at, so those of the last step count
    // too. Repeats are dropped and the order of first appearance is kept.
    for (const std::string& s : Suggestions(request))
      if (std::find(all.begin(), all.end(), s) == all.end()) all.push_back(s);
    if (result == kSpellNotFound || result == kSpellError) break;
  }
  return all;
}

bool Contains(const std::vector<std::string>& list, const std::string& word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

// Besides the wanted word, every one-word suggestion must itself pass a check. "Recieve" must come
// back as "Receive", with its capital.
TEST(Suggestions, NearSpellingsComeFromTheRules) {
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, American().path), 0);
  const struct {
    const char* word;
    const char* wanted;
  } cases[] = {{"recieve", "receive"}, {"teh", "the"},         {"fone", "phone"},
               {"thier", "their"},     {"Recieve", "Receive"}, {"acommodate", "accommodate"}};
  for (const auto& [word, wanted] : cases) {
    const auto suggestions = Suggest(request, word);
    EXPECT_TRUE(Contains(suggestions, wanted)) << word;
    for (const std::string& suggestion : suggestions) {
      // A suggestion with a space comes from a split and is no single word to look up.
      if (suggestion.find(' ') != std::string::npos) continue;
      // A fresh request, so that nothing the suggestion steps left behind can make a suggestion
      // look correct.
      SpellRequest checker;
      ASSERT_EQ(OpenRequest(checker, American().path), 0);
      checker.function = SF_CHECK;
      EXPECT_EQ(SpellCommand(suggestion, checker), kSpellCorrect) << word << " -> " << suggestion;
    }
  }
}

// One cut is tried for a word: "catdogs" gives "cat dogs", while "this is" would need a cut after
// the fourth letter of "thisis".
TEST(Suggestions, TheSplitStepProposesTwoWords) {
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, American().path), 0);
  const auto split = Suggest(request, "catdogs");
  EXPECT_TRUE(Contains(split, "cat dogs")) << "k = 3 splits after the third letter";
  EXPECT_FALSE(Contains(Suggest(request, "thisis"), "this is")) << "only 'thi sis' is tried";
  // These calls are made directly because Suggest stops at an error without telling its caller.
  request.function = SF_CHECK;
  SpellCommand("x", request);
  request.function = SF_SUGGEST;
  EXPECT_EQ(SpellCommand("", request), kSpellError) << "one character";
}

// The four misspellings of the listed word are a swap (lb), a missing a, a doubled b and a wrong
// letter (i for a). All are in lower case, yet the entry's capital must come back.
TEST(Suggestions, EditStepsFindUserListWords) {
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, American().path), 0);
  UserDictRequest list = OpenUserList({"Zorblax"});
  request.userLists = {&list};
  for (const char* word : {"zorlbax", "zorblx", "zorbblax", "zorblix"})
    EXPECT_TRUE(Contains(Suggest(request, word), "Zorblax")) << word;
}

TEST(Suggestions, SimilarityAndDistance) {
  const DictionaryState state;
  EXPECT_EQ(MatchSimilarWord(state, {}, "the", "teh", {}, 0), 10) << "a swap costs nothing";
  EXPECT_EQ(MatchSimilarWord(state, {}, "then", "teh", {}, 1), 11);
  EXPECT_EQ(MatchSimilarWord(state, {}, "better", "beter", {}, 1), 10) << "a repeated letter";
  EXPECT_EQ(MatchSimilarWord(state, {}, "cat", "cot", {1, 1, 0, 0}, 0), 10);
  EXPECT_EQ(MatchSimilarWord(state, {}, "cat", "cut", {1, 0, 0, 0}, 0), 11);
  // A smaller distance means a nearer word, so the missing t has to count less than the changed
  // vowel.
  EXPECT_LT(SuggestionDistance("beter", "better"), SuggestionDistance("beter", "bitter"));
  // The double letter counts once: only the length (2 x 2) less the longest common run (3).
  EXPECT_EQ(SuggestionDistance("beter", "better"), 1);
}

TEST(Suggestions, CollectedSuggestionsReachTheCallback) {
  SpellRequest request;
  OpenSpellSession({.language = 16, .variant = 0x10, .mainPath = American().path}, 0, request);
  ASSERT_TRUE(request.sessionOpen);
  std::vector<std::string> words, firstSuggestions;
  std::vector<std::pair<int16_t, int16_t>> places;
  const auto callback = [&](std::string_view word, const std::vector<std::string>& suggestions,
                            int16_t start, int16_t end, int32_t, int32_t) -> int16_t {
    words.emplace_back(word);
    firstSuggestions.push_back(suggestions.empty() ? "" : suggestions[0]);
    places.push_back({start, end});
    return 1;
  };
  CheckTextSpelling("I recieve  it -- well-knwon, teh end.", callback, 0, 0, request);
  EXPECT_EQ(words, (std::vector<std::string>{"recieve", "knwon", "teh"}));
  ASSERT_EQ(places.size(), 3u);
  // Both offsets count from 0 and the end is the word's last letter: "recieve" covers 2 to 8. In
  // "well-knwon" the part "knwon" alone is reported, at 22 to 26, with the double space and the
  // dashes counted.
  EXPECT_EQ(places[0], (std::pair<int16_t, int16_t>{2, 8}));
  EXPECT_EQ(places[1], (std::pair<int16_t, int16_t>{22, 26}));
  EXPECT_EQ(firstSuggestions[0], "receive");

  // The steps run only while a call adds suggestions: the table step offers "about", and the call
  // after it adds nothing, so the edit steps that would find the user list's "abuto" by a
  // transposition never run.
  UserDictRequest list = OpenUserList({"abuto"});
  ASSERT_EQ(AddUserWordList(list, request), 1);
  std::vector<std::string> handed;
  const auto keep = [&](std::string_view, const std::vector<std::string>& suggestions, int16_t,
                        int16_t, int32_t, int32_t) -> int16_t {
    handed = suggestions;
    return 1;
  };
  // CollectSuggestions relies on this check having just rejected the word.
  ASSERT_EQ(CheckSpelling("abuot", -1, request), 0);
  EXPECT_EQ(CollectSuggestions("abuot", 6, keep, 0, 0, request), 1);
  // The callback gets exactly what the request holds at the end.
  EXPECT_EQ(handed, Suggestions(request));
  EXPECT_TRUE(Contains(handed, "about"));
  EXPECT_FALSE(Contains(handed, "abuto"));
  EXPECT_LT(request.function, 104) << "no edit step ran";
  CloseSpellSession(request);
}

}  // namespace
}  // namespace crv
