/*
 * Sends words through SpellCommand and compares the answer codes, flags and suggestions with what
 * the dictionaries should give. A dictionary has to be opened on the request first, since without
 * one the answer is kSpellError. The request carries state from one word to the next, such as the
 * previous word and the current suggestions, so some tests depend on the order of their calls and
 * one clears that state between cases. The larger tests draw on the American word list, on altered
 * words from it and on random text, with fixed seeds so that a failing run can be repeated.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "speller/character_classes.h"
#include "speller/spell_command.h"
#include "support/speller/test_dictionaries.h"

namespace crv {
namespace {

// The function is set again on each call, so a different command run on the same request earlier
// does not carry over.
int16_t Check(SpellRequest& request, std::string_view word, int16_t function = SF_CHECK) {
  request.function = function;
  return SpellCommand(word, request);
}

size_t Letters(const std::string& word) {
  // The cast keeps accented bytes above 0x7F from reaching IsLetter as negative values where char
  // is signed.
  return static_cast<size_t>(std::count_if(
      word.begin(), word.end(), [](char c) { return IsLetter(static_cast<uint8_t>(c)); }));
}

TEST(Check, AcceptsEveryWordOfTheList) {
  const AmericanDictionary& american = American();
  // The message is built only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(american.written.lost.empty())
      << american.written.lost.size() << " words lost, " << american.written.lost.front();
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, american.path), 0);
  size_t checked = 0;
  for (const std::string& word : AmericanWords()) {
    // Words with fewer than two letters are left out because they can get another answer: "a"
    // yields kSpellNothingToCheck in the punctuation test.
    if (Letters(word) < 2) continue;
    ++checked;
    ASSERT_EQ(Check(request, word), kSpellCorrect) << word;
  }
  // The exact count guards the loop itself: a shortened list or a filter that skips too much would
  // otherwise pass unnoticed.
  EXPECT_EQ(checked, 104282u);
}

TEST(Check, RejectsMisspellingsThatAreNotInTheList) {
  const AmericanDictionary& american = American();
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, american.path), 0);
  const auto& words = AmericanWords();
  std::set<std::string> known;
  // The list is folded to lower case so that a change that turns "parts" into "paris" counts as
  // known. Such a word would be corrected to "Paris" rather than answered with kSpellNotFound.
  for (const std::string& word : words) known.insert(LowerCaseCopy(word));
  std::mt19937 random(5);
  size_t seeded = 0;
  while (seeded < 3000) {
    std::string word = words[random() % words.size()];
    // Only words made wholly of letters, at least three long and without a leading capital are
    // altered, which keeps the special handling of punctuation, short words and names out of the
    // result.
    if (Letters(word) != word.size() || word.size() < 3 ||
        IsUpperLetter(static_cast<uint8_t>(word[0])))
      continue;
    // The right side of an assignment is evaluated first since C++17, so the two draws come in a
    // fixed order and the seed gives the same words everywhere.
    word[random() % word.size()] = static_cast<char>('a' + random() % 26);
    // The draw may pick the letter already there or happen to form another listed word; neither is
    // a misspelling, so the round is not counted.
    if (known.count(word)) continue;
    ++seeded;
    ASSERT_EQ(Check(request, word), kSpellNotFound) << word;
  }
}

TEST(Check, WiderCodesWithPairsAnswerAsTheirPlainTwin) {
  std::vector<DictionaryWord> words;
  for (size_t i = 0; i < AmericanWords().size(); i += 37) words.push_back({AmericanWords()[i]});
  MainDictionaryOptions wide;
  wide.codeWidth = 12;
  const auto paired = WriteMainDictionary(words, wide);
  // Switched off only after the paired dictionary is written, so that the next one differs in the
  // pairs alone and its page count shows what they save.
  wide.pairCodes = false;
  EXPECT_LT(paired.pages, WriteMainDictionary(words, wide).pages) << "the pairs are used";
  const auto plain = WriteMainDictionary(words);
  SpellRequest a, b;
  ASSERT_EQ(OpenRequest(a, WriteScratch("plain.dic", plain.bytes)), 0);
  ASSERT_EQ(OpenRequest(b, WriteScratch("paired.dic", paired.bytes)), 0);
  // The dictionaries hold every 37th word and the look-ups take every 5th, so they meet at
  // multiples of 185. The comparison thus covers both stored words and words left out.
  for (size_t i = 0; i < AmericanWords().size(); i += 5) {
    const std::string& word = AmericanWords()[i];
    ASSERT_EQ(Check(a, word), Check(b, word)) << word;
  }
}

TEST(Check, PunctuationCapitalsOrdinalsAndHyphens) {
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, American().path), 0);
  request.punctuation = 1;
  const struct {
    const char* word;
    int16_t result;
    const char* suggestion;
  } cases[] = {
      {"paris", kSpellCorrected, "Paris"},
      {"Paris", kSpellCorrect, nullptr},
      {"PARIS", kSpellCorrect, nullptr},
      {"pARIS", kSpellCorrected, "Paris"},
      {"well-known", kSpellDoubtful, nullptr},
      {"(hello),", kSpellCorrect, nullptr},
      {"22th", kSpellCorrected, "22nd"},
      {"21st", kSpellCorrect, nullptr},
      {"11st", kSpellCorrected, "11th"},
      {"113rd", kSpellCorrected, "113th"},
      {"i", kSpellCorrected, "I"},
      {"a", kSpellNothingToCheck, nullptr},
      {"hel=lo", kSpellCorrect, nullptr},
      {"helo", kSpellNotFound, nullptr},
      {"U.S.'s", kSpellCorrected, "US's"},
      {"", kSpellNotFound, nullptr},
  };
  for (const auto& [word, result, suggestion] : cases) {
    // Without this, "Paris" right after "paris" would be compared with the word before it and
    // could be flagged as repeated.
    request.previousLower.clear();
    EXPECT_EQ(Check(request, word), result) << word;
    // Cases without a suggestion check the answer code alone.
    if (suggestion) {
      EXPECT_EQ(request.Suggestion(0), suggestion) << word;
      EXPECT_TRUE(request.checkInfo2 & kCheck2Corrected) << word;
    }
  }
  // A word of 65 characters is refused with an error instead of being looked up.
  EXPECT_EQ(Check(request, std::string(65, 'a')), kSpellError);
  EXPECT_EQ(Check(request, "hy=phen=ation"), kSpellCorrect);
  EXPECT_TRUE(request.wordInfo & kWordHadBreakMarks);
}

// A repeat does not change the answer, which stays kSpellCorrect; it shows only in checkInfo2. The
// calls must keep their order, because each word is judged against the one checked just before it.
TEST(Check, RepeatedWordsAreReportedUnlessTheyMayRepeat) {
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, American().path), 0);
  request.punctuation = 1;
  EXPECT_EQ(Check(request, "the"), kSpellCorrect);
  EXPECT_EQ(Check(request, "the"), kSpellCorrect);
  EXPECT_TRUE(request.checkInfo2 & kCheck2Repeated);
  EXPECT_EQ(Check(request, "cat,"), kSpellCorrect);
  EXPECT_EQ(Check(request, "cat"), kSpellCorrect);
  EXPECT_FALSE(request.checkInfo2 & kCheck2Repeated) << "punctuation followed the previous one";
  EXPECT_EQ(Check(request, "had"), kSpellCorrect);
  EXPECT_EQ(Check(request, "had"), kSpellCorrect);
  EXPECT_FALSE(request.checkInfo2 & kCheck2Repeated) << "the dictionary lets it repeat";
}

TEST(Check, CommandsNeedAnOpenDictionary) {
  SpellRequest request;
  EXPECT_EQ(Check(request, "hello"), kSpellError);
  EXPECT_EQ(request.checkInfo2, kCheck2NotOpen);
  ASSERT_EQ(OpenRequest(request, American().path), 0);
  // The dictionary is open, but OpenRequest was given no hyphenation path, so this command alone
  // fails.
  EXPECT_EQ(Check(request, "hello", SF_HYPHENATE), kSpellError) << "no hyphenation file";
  request.function = SF_CLOSE;
  EXPECT_EQ(SpellCommand("", request), 0);
  // Closing puts the request back to refusing words, as before it was opened.
  EXPECT_EQ(Check(request, "hello"), kSpellError);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// Whatever a caller passes, every command answers with one of its codes.
TEST(Check, AnyTextGetsAnAnswer) {
  SpellRequest request;
  // The hyphenation file is opened too, since SF_HYPHENATE is among the commands drawn and would
  // otherwise only answer with an error.
  ASSERT_EQ(OpenRequest(request, American().path, AmericanBreaks().path), 0);
  std::mt19937 random(21);
  // The space after \xC9 also ends that escape: written directly before it, the digits 12 would be
  // read as part of the hexadecimal number.
  const std::string alphabet = "abcdeAE'-.=?*()\",;:/\x83\x92\xDF\xE9\xC9 12";
  const int16_t functions[] = {SF_CHECK, SF_CHECK_PLAIN, SF_MATCH, SF_LETTERS, SF_HYPHENATE};
  for (int round = 0; round < 3000; ++round) {
    std::string word;
    // Lengths run from 0 to 11, so empty words are tried as well.
    for (size_t n = random() % 12; n > 0; --n) word.push_back(alphabet[random() % alphabet.size()]);
    request.punctuation = static_cast<int16_t>(random() % 2);
    request.function = functions[random() % std::size(functions)];
    const int16_t result = SpellCommand(word, request);
    ASSERT_TRUE(result == 0 || result == 2 || result == 3 || result == 4 || result == 8 ||
                result == 10 || result == 11)
        << word << " " << result;
    // Every tenth round goes on to ask for suggestions, starting from whatever state the last
    // command left in the request. The loop ends when they run out or fail, and after 12 steps at
    // the latest, so an endless supply cannot hang the test.
    if (round % 10 == 0) {
      request.function = SF_SUGGEST;
      for (int step = 0; step < 12; ++step) {
        const int16_t next = SpellCommand("", request);
        if (next == kSpellNotFound || next == kSpellError) break;
      }
    }
  }
}

}  // namespace
}  // namespace crv
