#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "speller/spell_command.h"
#include "speller/spell_session.h"
#include "support/speller/test_dictionaries.h"

namespace crv {
namespace {

int16_t Check(SpellRequest& request, std::string_view word) {
  request.function = SF_CHECK;
  return SpellCommand(word, request);
}

// French words with accents; the key pair puts an acute on an 'e' for the capitals' look-up.
std::string FrenchDictionary() {
  MainDictionaryOptions options;
  options.language = 5;
  options.keyPairs = {{"e", "\xE9"}, {"\xE9", "e"}};
  SuggestionRuleBytes analysis;
  analysis.type = 4;
  analysis.wordTest[0] = 1;  // one edit, spent on a key pair
  analysis.wordTest[3] = 1;
  analysis.prefixTest[0] = 1;
  analysis.prefixTest[3] = 1;
  options.rules = {analysis};
  const std::vector<DictionaryWord> words = {{"\xE9tat"},
                                             {"\xE9t\xE9"},
                                             {"Paris"},
                                             {"\xC9lys\xE9"
                                              "e"},
                                             {"f\xEAte"},
                                             {"ami"}};
  return WriteScratch("fr.dic", WriteMainDictionary(words, options).bytes);
}

TEST(AccentChecks, AFrenchVariantWritesItsCapitalsWithoutAccents) {
  const std::string elysee = std::string("\xE9lys\xE9") + "e";
  const struct {
    int16_t variant;  // bit 7: capitals carry no accents
    std::string word;
    int16_t result;
    std::string suggestion;  // the only one, when corrected
  } cases[] = {
      {0x90, "\xE9tat", kSpellCorrect, ""},
      {0x90, "Etat", kSpellCorrect, ""},  // the capital stands for an accented letter
      {0x90, "ETAT", kSpellCorrect, ""},
      {0x90, "Etet", kSpellNotFound, ""},
      {0x90, "\xC9tat", kSpellNotFound, ""},  // an accented capital is wrong here
      {0x90, "Ami", kSpellCorrect, ""},
      {0x90, "F\xEAte", kSpellCorrect, ""},
      {0x90, "paris", kSpellCorrected, "Paris"},
      // A capitalised suggestion loses the accents of its capitals and keeps the others.
      {0x90, elysee, kSpellCorrected,
       "Elys\xE9"
       "e"},
      {0x10, "\xC9tat", kSpellCorrect, ""},
      {0x10, "Etat", kSpellNotFound, ""},
      {0x10, elysee, kSpellCorrected,
       "\xC9lys\xE9"
       "e"},
  };
  for (const auto& [variant, word, result, suggestion] : cases) {
    SpellRequest request;
    ASSERT_EQ(OpenRequest(request, FrenchDictionary(), {}, 5, variant), 0);
    ASSERT_EQ(Check(request, word), result) << word << " " << variant;
    if (result == kSpellCorrected) {
      EXPECT_EQ(Suggestions(request), std::vector<std::string>{suggestion}) << word;
    }
  }
}

// A Dutch word found only with its grave and acute accents folded is accepted in the dictionary's
// form, which stands first in the suggestions.
std::string DutchDictionary() {
  const std::vector<DictionaryWord> words = {{"cafe"}, {"Parijs"}, {"het"}, {"huis"}};
  return WriteScratch("nl.dic", WriteMainDictionary(words, {.language = 11}).bytes);
}

TEST(AccentChecks, ADutchWordFoundWithoutItsAccentsSuggestsTheDictionarysForm) {
  const std::string path = DutchDictionary();
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, path, {}, 11, 0x10), 0);
  const struct {
    std::string word;
    int16_t result;
    std::vector<std::string> suggestions;
  } cases[] = {
      {"caf\xE8", kSpellCorrected, {"cafe"}},
      {"caf\xE9", kSpellCorrected, {"cafe"}},
      {"Caf\xE9", kSpellCorrected, {"Cafe"}},
      {"CAF\xC9", kSpellCorrected, {"CAFE"}},
      {"par\xEDjs", kSpellCorrected, {"Parijs"}},
      {"cafe", kSpellCorrect, {}},
      {"caf\xEA", kSpellNotFound, {}},  // a circumflex is not folded
  };
  for (const auto& [word, result, suggestions] : cases) {
    EXPECT_EQ(Check(request, word), result) << word;
    EXPECT_EQ(Suggestions(request), suggestions) << word;
    if (result == kSpellCorrected) {
      EXPECT_TRUE(request.checkInfo2 & 0x04) << word;
    }
  }
}

// A text reports such a word with the dictionary's form as its first suggestion.
TEST(AccentChecks, ATextReportsTheDictionarysFormFirst) {
  SpellRequest request;
  OpenSpellSession({.language = 11, .variant = 0x10, .mainPath = DutchDictionary()}, 0, request);
  ASSERT_TRUE(request.sessionOpen);
  std::vector<std::pair<std::string, std::vector<std::string>>> reported;
  CheckTextSpelling(
      "het caf\xE8 huis",
      [&](std::string_view word, const std::vector<std::string>& suggestions, int16_t, int16_t,
          int32_t, int32_t) -> int16_t {
        reported.emplace_back(word, suggestions);
        return 1;
      },
      0, 0, request);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].first, "caf\xE8");
  ASSERT_FALSE(reported[0].second.empty());
  EXPECT_EQ(reported[0].second[0], "cafe");
  CloseSpellSession(request);
}

}  // namespace
}  // namespace crv
