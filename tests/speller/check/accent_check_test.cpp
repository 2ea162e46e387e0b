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
  // Variant bit 7: capitals carry no accents.
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, FrenchDictionary(), {}, 5, 0x90), 0);
  EXPECT_EQ(Check(request, "\xE9tat"), kSpellCorrect);
  EXPECT_EQ(Check(request, "Etat"), kSpellCorrect) << "the capital stands for an accented letter";
  EXPECT_EQ(Check(request, "ETAT"), kSpellCorrect);
  EXPECT_EQ(Check(request, "Etet"), kSpellNotFound);
  EXPECT_EQ(Check(request, "\xC9tat"), kSpellNotFound) << "an accented capital is wrong here";
  EXPECT_EQ(Check(request, "Ami"), kSpellCorrect);
  // A capitalised suggestion loses the accents of its capitals and keeps the others.
  ASSERT_EQ(Check(request,
                  "\xE9lys\xE9"
                  "e"),
            kSpellCorrected);
  EXPECT_EQ(Suggestions(request), std::vector<std::string>{"Elys\xE9"
                                                           "e"});
  ASSERT_EQ(Check(request, "paris"), kSpellCorrected);
  EXPECT_EQ(Suggestions(request), std::vector<std::string>{"Paris"});
  EXPECT_EQ(Check(request, "F\xEAte"), kSpellCorrect);

  // Without the variant bit the capitals keep their accents.
  SpellRequest plain;
  ASSERT_EQ(OpenRequest(plain, FrenchDictionary(), {}, 5, 0x10), 0);
  EXPECT_EQ(Check(plain, "\xC9tat"), kSpellCorrect);
  EXPECT_EQ(Check(plain, "Etat"), kSpellNotFound);
  ASSERT_EQ(Check(plain,
                  "\xE9lys\xE9"
                  "e"),
            kSpellCorrected);
  EXPECT_EQ(Suggestions(plain), std::vector<std::string>{"\xC9lys\xE9"
                                                         "e"});
}

}  // namespace
}  // namespace crv
