// Dictionaries that another program wrote from the file formats alone (tests/speller/data): where
// our own writers and the reader share a misreading, these still disagree with the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "speller/character_classes.h"
#include "speller/hyphen/command.h"
#include "speller/spell_command.h"
#include "speller/spell_session.h"
#include "support/speller/test_dictionaries.h"
#include "support/test_files.h"

namespace crv {
namespace {

std::string DataPath(std::string_view name) {
  return SourcePath("tests/speller/data/" + std::string(name));
}

int16_t Command(SpellRequest& request, std::string_view word, int16_t function = SF_CHECK) {
  request.function = function;
  return SpellCommand(word, request);
}

// Runs the suggestion steps to their end, as a caller does; answers every suggestion made.
std::vector<std::string> SuggestAll(SpellRequest& request) {
  std::vector<std::string> all;
  request.function = SF_SUGGEST;
  for (int calls = 0; calls < 20; ++calls) {
    const int16_t result = SpellCommand("", request);
    for (const std::string& s : Suggestions(request))
      if (std::find(all.begin(), all.end(), s) == all.end()) all.push_back(s);
    if (result == kSpellNotFound || result == kSpellError) break;
  }
  return all;
}

std::vector<std::string> EnglishWords() {
  std::ifstream file(DataPath("english-words.txt"));
  std::vector<std::string> words;
  for (std::string line; std::getline(file, line);)
    if (!line.empty()) words.push_back(line);
  return words;
}

struct Answer {
  const char* word;
  int16_t result;
  const char* first = nullptr;  // the first suggestion, where the answer is 2
};

void ExpectAnswers(SpellRequest& request, std::span<const Answer> answers) {
  for (const auto& [word, result, first] : answers) {
    request.previousLower.clear();
    EXPECT_EQ(Command(request, word), result) << word;
    if (first) {
      EXPECT_EQ(request.suggestionCount > 0 ? request.Suggestion(0) : "", first) << word;
    }
  }
}

TEST(IndependentDictionaries, EnglishChecksAsItsWriterSays) {
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, DataPath("english.dic")), 0);
  const Answer answers[] = {
      {"about", kSpellCorrect},          {"paris", kSpellCorrected, "Paris"},
      {"etc.", kSpellCorrect},           {"22th", kSpellCorrected, "22nd"},
      {"11st", kSpellCorrected, "11th"}, {"co-operate", kSpellCorrected, "cooperate"},
      {"well-known", kSpellDoubtful},    {"recieve", kSpellNotFound},
      {"thisis", kSpellNotFound},
  };
  ExpectAnswers(request, answers);
  request.punctuation = 1;
  // A lone letter and a trailing period are punctuation only with the option on.
  const Answer punctuated[] = {
      {"'about", kSpellCorrect}, {"paris.", kSpellCorrected, "Paris"}, {"i", kSpellCorrected, "I"}};
  ExpectAnswers(request, punctuated);
}

TEST(IndependentDictionaries, EnglishAcceptsEveryWordOfItsList) {
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, DataPath("english.dic")), 0);
  const auto words = EnglishWords();
  ASSERT_EQ(words.size(), 545u);
  // Three words belong to other dialects (below).
  const std::set<std::string> dialects = {"aluminium", "aluminum", "colour"};
  for (const std::string& word : words) {
    if (word.size() < 2 || dialects.count(word)) continue;
    request.previousLower.clear();
    const int16_t result = Command(request, word);
    EXPECT_TRUE(result == kSpellCorrect || result == kSpellDoubtful) << word << " " << result;
  }
}

// English dialect bytes: bits 4-7 must meet the variant's bits 4-7 and, when bits 0-3 are set,
// they must meet the variant's bits 0-3. Stored: aluminium 0x12, aluminum 0x31, colour 0x20.
TEST(IndependentDictionaries, EnglishDialectWordsCountForTheirVariants) {
  const struct {
    int16_t variant;
    const char* found;
  } cases[] = {{0x10, nullptr}, {0x11, "aluminum"}, {0x12, "aluminium"}, {0x20, "colour"}};
  for (const auto& [variant, found] : cases) {
    SpellRequest request;
    ASSERT_EQ(OpenRequest(request, DataPath("english.dic"), {}, kLanguageEnglish, variant), 0);
    for (const char* word : {"aluminium", "aluminum", "colour"}) {
      const bool expected = found && std::string_view(found) == word;
      EXPECT_EQ(Command(request, word), expected ? kSpellCorrect : kSpellNotFound)
          << word << " with variant " << variant;
    }
  }
}

TEST(IndependentDictionaries, EnglishSuggestsWordsAndNoSplitIntoNonWords) {
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, DataPath("english.dic")), 0);
  const std::set<std::string> known = [] {
    const auto words = EnglishWords();
    return std::set<std::string>(words.begin(), words.end());
  }();
  const struct {
    const char* misspelt;
    const char* wanted;
  } cases[] = {{"recieve", "receive"},     {"beautful", "beautiful"}, {"abuot", "about"},
               {"improtant", "important"}, {"unlce", "uncle"},        {"aple", "apple"},
               {"wellknown", "well known"}};
  for (const auto& [misspelt, wanted] : cases) {
    request.previousLower.clear();
    ASSERT_EQ(Command(request, misspelt), kSpellNotFound) << misspelt;
    const auto suggested = SuggestAll(request);
    EXPECT_NE(std::find(suggested.begin(), suggested.end(), wanted), suggested.end())
        << misspelt << " did not propose " << wanted;
    for (const std::string& s : suggested) {
      std::istringstream parts(s);
      for (std::string part; parts >> part;)
        EXPECT_TRUE(known.count(part)) << misspelt << ": " << s;
    }
    // The suggestion steps leave nothing behind that a new check would take for a word.
    request.previousLower.clear();
    EXPECT_EQ(Command(request, misspelt), kSpellNotFound) << misspelt << " checked again";
  }
}

// A text's misspellings are reported once each with suggestions made of words: the parts of a
// split looked up for one word are no words of the next.
TEST(IndependentDictionaries, EnglishTextReportsItsMisspellingsWithWords) {
  SpellRequest request;
  OpenSpellSession(
      {.language = kLanguageEnglish, .variant = 0x10, .mainPath = DataPath("english.dic")}, 0,
      request);
  ASSERT_TRUE(request.sessionOpen);
  const std::set<std::string> known = [] {
    const auto words = EnglishWords();
    return std::set<std::string>(words.begin(), words.end());
  }();
  std::vector<std::string> reported;
  CheckTextSpelling(
      "We recieve thisis about the well-knwon uncle.",
      [&](std::string_view word, const std::vector<std::string>& suggestions, int16_t, int16_t,
          int32_t, int32_t) -> int16_t {
        reported.emplace_back(word);
        for (const std::string& s : suggestions) {
          std::istringstream parts(s);
          for (std::string part; parts >> part;)
            EXPECT_TRUE(known.count(LowerCaseCopy(part))) << word << ": " << s;
        }
        return 1;
      },
      0, 0, request);
  EXPECT_EQ(reported, (std::vector<std::string>{"recieve", "thisis", "knwon"}));
  CloseSpellSession(request);
}

TEST(IndependentDictionaries, EnglishHyphenationBreaksAsItsWriterSays) {
  HyphenationBlock block;
  block.dictionaryPath = DataPath("english.hyp");
  block.language = kLanguageEnglish;
  block.command = kHyphenOpen;
  ASSERT_EQ(HyphenationCommand({}, block), 0);
  block.command = kHyphenWord;
  std::ifstream file(DataPath("english-breaks.tsv"));
  size_t compared = 0;
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    const std::string word = line.substr(0, tab);
    const auto mask = static_cast<uint32_t>(std::stoul(line.substr(tab + 1), nullptr, 16));
    // The dictionary's own breaks, before the command takes off those that leave a part without
    // a vowel.
    block.breakMask = {};
    (void)FindWordBreaks(" " + word + " ", block);
    EXPECT_EQ(block.breakMask.first(), mask) << word;
    ++compared;
  }
  EXPECT_EQ(compared, 519u);
  // Exception words toggle the breaks of their code; other words are not in the pages.
  for (const char* word : {"foreign", "headgear", "precluding", "restructure", "about", "uncle"}) {
    const bool exception = std::string_view(word) != "about" && std::string_view(word) != "uncle";
    block.breakMask = {};
    ASSERT_EQ(LookupExceptionPages(word, block), 0) << word;
    EXPECT_EQ(block.breakMask.first() != 0, exception) << word;
  }
}

// The command takes off the breaks that leave a part without a vowel: "butte|r|ies" and
// "preclu|d|ing" lose both of theirs, "mc|don|ald" its first, "tele|g|ra|phers" the two around g.
TEST(IndependentDictionaries, EnglishHyphenationLeavesNoPartWithoutAVowel) {
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, DataPath("english.dic"), DataPath("english.hyp")), 0);
  const struct {
    const char* word;
    uint32_t breaks;
  } cases[] = {
      {"butteries", 0}, {"mcdonald", 0x08000000}, {"precluding", 0}, {"telegraphers", 0x02000000}};
  for (const auto& [word, breaks] : cases) {
    request.function = SF_HYPHENATE;
    ASSERT_EQ(SpellCommand(word, request), kSpellCorrect) << word;
    EXPECT_EQ(request.breakMask.first(), breaks) << word;
  }
}

TEST(IndependentDictionaries, CompoundsEndWithATailThatMayEndOne) {
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, DataPath("compounds.dic"), {}, kLanguageEnglish, 0x40), 0);
  // Heads alone make no compound: theirs is a linking code of none, not the tail's mark.
  const Answer answers[] = {
      {"sun", kSpellCorrect},       {"flower", kSpellCorrect},    {"USA", kSpellCorrect},
      {"sunflower", kSpellCorrect}, {"football", kSpellCorrect},  {"bookcase", kSpellCorrect},
      {"rainbow", kSpellCorrect},   {"newspaper", kSpellCorrect}, {"airport", kSpellCorrect},
      {"doorbell", kSpellCorrect},  {"USA-port", kSpellCorrect},  {"sunhouse", kSpellNotFound},
      {"sunsun", kSpellNotFound},   {"sunfoot", kSpellNotFound},  {"footsun", kSpellNotFound},
      {"bookrain", kSpellNotFound},
  };
  ExpectAnswers(request, answers);
}

TEST(IndependentDictionaries, FrenchElisionAndEnglishPossessive) {
  SpellRequest french;
  ASSERT_EQ(OpenRequest(french, DataPath("french.dic"), {}, kLanguageFrench, 0x10), 0);
  const Answer elided[] = {
      {"parle-t-il", kSpellCorrect}, {"parle-il", kSpellDoubtful}, {"l'arbre", kSpellCorrect}};
  ExpectAnswers(french, elided);
  SpellRequest english;
  ASSERT_EQ(OpenRequest(english, DataPath("english-forms.dic")), 0);
  // The possessive ending splits off and the stem is found as written, capitals and all: nothing
  // is re-capitalised, so the answer is 10 with the ending kept aside.
  // A core re-capitalised is the correction; the ending stays in suffixText.
  const Answer possessive[] = {{"John's", kSpellCorrect}, {"john's", kSpellCorrected, "John"}};
  ExpectAnswers(english, possessive);
  EXPECT_EQ(Command(english, "John's"), kSpellCorrect);
  EXPECT_EQ(english.suffixText, "'s");
}

}  // namespace
}  // namespace crv
