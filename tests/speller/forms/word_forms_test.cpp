#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "speller/spell_command.h"
#include "support/speller/test_dictionaries.h"

namespace crv {
namespace {

// A dictionary of a dozen words with its affix table.
std::string FormsDictionary(uint8_t language, std::vector<DictionaryWord> words,
                            std::vector<AffixBytes> affixes, MainDictionaryOptions options = {}) {
  options.language = language;
  options.wordForms = true;
  options.affixes = std::move(affixes);
  for (DictionaryWord& word : words) word.withArticle = true;  // the class byte
  return WriteScratch("forms" + std::to_string(language) + ".dic",
                      WriteMainDictionary(std::move(words), options).bytes);
}

int16_t Check(SpellRequest& request, const char* word) {
  request.function = SF_CHECK;
  return SpellCommand(word, request);
}

TEST(WordForms, FrenchPronounsFitTheirVerb) {
  // Class byte 0x20: the verb takes the endings of class 0x0100.
  const std::string path = FormsDictionary(
      5,
      {{.spelling = "parle", .article = 0x20},
       {.spelling = "finit", .article = 0x20},
       {.spelling = "finissent", .article = 0x20},
       {.spelling = "ami", .article = 0x01}},
      {{"-t-il", 0x8100}, {"-il", 0x8100}, {"-elles", 0x8100}, {"l'", 0x0001, true}});
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, path, {}, 5, 0x10), 0);
  EXPECT_EQ(Check(request, "parle-t-il"), kSpellCorrect);
  EXPECT_EQ(request.suffixText, "-t-il");
  EXPECT_EQ(request.word, "parle");
  EXPECT_EQ(Check(request, "parle-il"), kSpellDoubtful);
  EXPECT_TRUE(request.checkInfo & kCheckFormDoubt);
  EXPECT_EQ(Check(request, "finit-elles"), kSpellDoubtful) << "'elles' wants a verb in -nt";
  EXPECT_EQ(Check(request, "finissent-elles"), kSpellCorrect);
  EXPECT_EQ(Check(request, "l'ami"), kSpellCorrect);
  EXPECT_EQ(request.prefixText, "l'");
  EXPECT_EQ(Check(request, "parlex"), kSpellNotFound);
  EXPECT_EQ(Check(request, "Parle-t-il"), kSpellCorrect);
  EXPECT_EQ(Check(request, "PARLE-T-IL"), kSpellCorrect);
  EXPECT_EQ(Check(request, "PARLE-t-il"), kSpellCorrected) << "the ending follows the verb";
  EXPECT_EQ(request.suffixText, "-T-IL");
}

TEST(WordForms, EachElidedPrefixStartsTheRestAfterItsOwnApostrophe) {
  // "s'l'" and "s'" are both elided prefixes of "s'l'ami": the earlier one, tried last, leaves
  // the rest "l'ami" starting at position 2 of the word.
  const std::string path = FormsDictionary(5, {{.spelling = "ami", .article = 0x01}},
                                           {{"s'l'", 0x0001, true}, {"s'", 0x0001, true}});
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, path, {}, 5, 0x10), 0);
  Check(request, "s'l'ami");
  EXPECT_EQ(request.wordStart, 2);
}

TEST(WordForms, AFoundWordTellsItsSpellingWhenBroken) {
  std::vector<DictionaryWord> words = {{"stallampe"}, {"stalllampe"}};
  MainDictionaryOptions options;
  options.language = 13;
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, WriteScratch("13.dic", WriteMainDictionary(words, options).bytes),
                        {}, 13, 0x10),
            0);
  EXPECT_EQ(Check(request, "stallampe"), kSpellCorrect);
  EXPECT_EQ(request.changedWord, "stalllampe");
  EXPECT_EQ(request.wordInfo & (kWordSpellingChanges | kWordChangeOptionB),
            kWordSpellingChanges | kWordChangeOptionB);
}

TEST(WordForms, ItalianElisionWantsAFrontVowelAfterC) {
  const std::string path = FormsDictionary(9,
                                           {{.spelling = "era", .article = 0x01},
                                            {.spelling = "ama", .article = 0x01},
                                            {.spelling = "amico", .article = 0x01}},
                                           {{"c'", 0x0001, true}, {"l'", 0x0001, true}});
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, path, {}, 9, 0x10), 0);
  EXPECT_EQ(Check(request, "l'amico"), kSpellCorrect);
  EXPECT_EQ(Check(request, "c'era"), kSpellCorrect);
  EXPECT_EQ(Check(request, "c'ama"), kSpellDoubtful);
  EXPECT_TRUE(request.checkInfo & kCheckElisionDoubt);
  EXPECT_EQ(Check(request, "lamico"), kSpellCorrected) << "the apostrophe was left out";
  EXPECT_EQ(request.Suggestion(0), "amico");
}

TEST(WordForms, PortugueseCliticsFitTheirStem) {
  // Class byte 4: the stem takes the endings of class 0x0800; "-no" is a class-16 clitic, which
  // such a stem takes as it is.
  const std::string path =
      FormsDictionary(12, {{.spelling = "fazem", .article = 0x04}}, {{"-no", 0x0010}});
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, path, {}, 12, 0x10), 0);
  EXPECT_EQ(Check(request, "fazem-no"), kSpellCorrect);
  EXPECT_EQ(request.suffixText, "-no");
  EXPECT_EQ(Check(request, "fazer-no"), kSpellNotFound);
}

// Spanish: the class byte's low nibble is how far from the end the stressed vowel stands, bits 4-6
// the ending classes the stem takes. The analysis puts an acute on a vowel or takes it off.
std::string SpanishDictionary() {
  MainDictionaryOptions options;
  options.keyPairs = {{"e", "\xE9"}, {"\xE9", "e"}};
  SuggestionRuleBytes analysis;
  analysis.type = 4;
  analysis.wordTest[0] = analysis.wordTest[3] = 1;
  analysis.prefixTest[0] = analysis.prefixTest[3] = 1;
  options.rules = {analysis};
  return FormsDictionary(8,
                         {{.spelling = "comiendo", .article = 0x14},
                          {.spelling = "casa", .article = 0x00},
                          {.spelling = "antigripal", .article = 0x00},
                          {.spelling = "franco", .article = 0x00},
                          {.spelling = "alem\xE1n", .article = 0x00},
                          {.spelling = "com\xE9s", .article = 0x22}},
                         {{"lo", 0x0200}, {"la", 0x0200}, {"los", 0x0201}}, options);
}

TEST(WordForms, SpanishCliticsPutTheStressAccentOnTheirStem) {
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, SpanishDictionary(), {}, 8, 0x10), 0);
  EXPECT_EQ(Check(request, "comiendo"), kSpellCorrect);
  // The clitic moves the stress: the fourth letter from the stem's end takes its acute.
  ASSERT_EQ(Check(request, "comiendolo"), kSpellCorrected);
  EXPECT_EQ(Suggestions(request), std::vector<std::string>{"comi\xE9ndolo"});
  EXPECT_TRUE(request.checkInfo & kCheckAccentMarked);
  EXPECT_EQ(request.suffixText, "lo");
  // Written with its accent the stem is found through the analysis, and the accent is right.
  EXPECT_EQ(Check(request, "comi\xE9ndolo"), kSpellCorrect);
  EXPECT_EQ(Check(request, "comi\xE9ndola"), kSpellCorrect);
  const struct {
    const char* word;
    const char* correction;
    const char* clitic;
  } capitalised[] = {// The correction takes the word's capitalisation.
                     {"Comiendolo", "Comi\xE9ndolo", "lo"},
                     {"COMIENDOLO", "COMI\xC9NDOLO", "lo"},
                     // A clitic in other capitals than its stem: the stem is the correction,
                     // the clitic is re-capitalised beside it.
                     {"Comi\xE9ndoLO", "Comi\xE9ndo", "lo"}};
  for (const auto& [word, correction, clitic] : capitalised) {
    ASSERT_EQ(Check(request, word), kSpellCorrected) << word;
    EXPECT_EQ(Suggestions(request), std::vector<std::string>{correction}) << word;
    EXPECT_EQ(request.suffixText, clitic) << word;
  }
  // A stem that takes no clitics makes the form doubtful.
  EXPECT_EQ(Check(request, "casalo"), kSpellDoubtful);
  EXPECT_TRUE(request.checkInfo & kCheckFormDoubt);
  // Two acutes, or another accent, in a word that is not found: no forms are tried.
  EXPECT_EQ(Check(request, "c\xF3mi\xE9ndolo"), kSpellNotFound);
  EXPECT_TRUE(request.lookupState->flags & kLookupManyAcutes);
  EXPECT_EQ(Check(request, "comi\xE8ndolo"), kSpellNotFound);
  EXPECT_TRUE(request.lookupState->flags & kLookupOtherAccent);
}

TEST(WordForms, SpanishPluralStemIsFoundThroughTheAnalysis) {
  // "come" + "los": the stem is nowhere, its plural "comes" only through the analysis, as
  // "com\xE9s"; the stress accent is put back and the plural 's' dropped before the clitic.
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, SpanishDictionary(), {}, 8, 0x10), 0);
  ASSERT_EQ(Check(request, "comelos"), kSpellCorrected);
  EXPECT_EQ(Suggestions(request), std::vector<std::string>{"com\xE9los"});
  EXPECT_EQ(request.suffixText, "los");
}

TEST(WordForms, SpanishHyphenatedWordsAreJoinedOrCheckedByParts) {
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, SpanishDictionary(), {}, 8, 0x10), 0);
  ASSERT_EQ(Check(request, "anti-gripal"), kSpellCorrected);
  EXPECT_EQ(Suggestions(request), std::vector<std::string>{"antigripal"});
  EXPECT_TRUE(request.wordInfo2 & kWordHyphenatedParts);
  EXPECT_EQ(Check(request, "franco-alem\xE1n"), kSpellDoubtful);
  EXPECT_TRUE(request.wordInfo2 & kWordHyphenatedParts);
  EXPECT_EQ(Check(request, "franco-alemon"), kSpellNotFound);
}

TEST(WordForms, ItalianKeepsTheLongestEndingToTakeOver) {
  // Both "canta" + "lore" and "cantal" + "ore" leave a stem without ending classes; when the
  // last split's stem is not found the longest of them is taken over as doubtful.
  const std::string path = FormsDictionary(
      9, {{.spelling = "canta", .article = 0x00}, {.spelling = "cantal", .article = 0x00}},
      {{"lore", 0x0001}, {"ore", 0x0001}, {"re", 0x0001}});
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, path, {}, 9, 0x10), 0);
  EXPECT_EQ(Check(request, "cantalore"), kSpellDoubtful);
  EXPECT_TRUE(request.checkInfo & kCheckFormDoubt);
  EXPECT_EQ(request.suffixText, "lore");
}

TEST(WordForms, PortugueseNasalCliticLosesItsN) {
  // Class byte 3: ending class 0x0400, the clitic class 0x04 without 0x01 or 0x02; there the
  // class-16 clitic "-no" is written "-o".
  const std::string path = FormsDictionary(
      12, {{.spelling = "viram", .article = 0x03}, {.spelling = "deram", .article = 0x01}},
      {{"-no", 0x0010}, {"-na", 0x0010}, {"-los", 0x0010}});
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, path, {}, 12, 0x10), 0);
  ASSERT_EQ(Check(request, "viram-no"), kSpellCorrected);
  EXPECT_EQ(request.Suggestion(0), "viram-o");
  EXPECT_EQ(request.suffixText, "-o");
  EXPECT_TRUE(request.articleInfo & kArticleCliticRewritten);
  // Suggesting for the word puts back the clitic it was written with.
  request.function = SF_SUGGEST;
  (void)SpellCommand("", request);
  EXPECT_EQ(request.suffixText, "-no");
  EXPECT_EQ(Check(request, "viram-los"), kSpellDoubtful);
  EXPECT_TRUE(request.checkInfo & kCheckFormDoubt);
  // Class byte 1 (0x0100, clitic class 0x01): the stem drops its last letter and "-na" is "-la".
  ASSERT_EQ(Check(request, "deram-na"), kSpellCorrected);
  EXPECT_EQ(request.Suggestion(0), "dera-la");
}

TEST(WordForms, PortugueseRewrittenCliticIsAnEndingCorrection) {
  // Class byte 5 gives the stem no ending classes; "-la" of class 4 then becomes "-a".
  const std::string path =
      FormsDictionary(12, {{.spelling = "fazer", .article = 0x05}}, {{"-la", 0x0004}});
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, path, {}, 12, 0x10), 0);
  ASSERT_EQ(Check(request, "fazer-la"), kSpellCorrected);
  EXPECT_EQ(request.Suggestion(0), "fazer-a");
  EXPECT_EQ(request.suffixText, "-a");
  EXPECT_TRUE(request.articleInfo & kArticleCliticRewritten);
  EXPECT_TRUE(request.checkInfo2 & kCheck2EndingCorrected);
}

}  // namespace
}  // namespace crv
