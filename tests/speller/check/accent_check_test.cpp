#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "speller/spell_command.h"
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

}  // namespace
}  // namespace crv
