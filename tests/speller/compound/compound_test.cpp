#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "speller/character_classes.h"
#include "speller/compound/analysis.h"
#include "speller/spell_command.h"
#include "support/speller/test_dictionaries.h"

namespace crv {
namespace {

void AddHead(Bytes& table, const std::string& head, bool capital = true) {
  ASSERT_TRUE(AddCompoundHead(table, head, capital)) << head;
}

std::string GermanDictionary() { return WriteScratch("de.dic", GermanCompounds().bytes); }

int16_t Check(SpellRequest& request, const char* word) {
  request.function = SF_CHECK;
  return SpellCommand(word, request);
}

TEST(Compounds, HeadsAndTailsJoin) {
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, GermanDictionary(), {}, 6, 0x10), 0);
  EXPECT_EQ(Check(request, "Haus"), kSpellCorrect);
  EXPECT_EQ(Check(request, "Haust\xFCr"), kSpellCorrect);
  EXPECT_TRUE(request.lookupState->source & kSourceCompound);
  EXPECT_EQ(Check(request, "Arbeitszimmer"), kSpellCorrect) << "with its linking s";
  EXPECT_EQ(Check(request, "haust\xFCr"), kSpellNotFound) << "German compounds are nouns";
  EXPECT_EQ(Check(request, "Hausfrau"), kSpellNotFound) << "Frau does not end compounds";
  EXPECT_EQ(Check(request, "Hausgarten"), kSpellNotFound);
}

TEST(Compounds, AnAbbreviationMayStartAHyphenatedCompound) {
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, GermanDictionary(), {}, 6, 0x10), 0);
  EXPECT_EQ(Check(request, "EU-Staaten"), kSpellCorrect);
  EXPECT_EQ(request.lookupState->entryCount, 1);
  EXPECT_EQ(request.lookupState->entries[0].capitals.caseClass, kMixedCase);
}

TEST(Compounds, DutchVowelsMeetingAtASeamTakeAHyphen) {
  MainDictionaryOptions options;
  options.language = 11;
  options.analysis2.assign(8192, 0);
  AddHead(options.analysis2, "auto", false);
  AddHead(options.analysis2, "zee", false);
  options.analysis3.assign(64, 0);
  options.analysis3[2 * 4] = 'e';
  options.analysis4.assign(16, 1);
  const std::vector<DictionaryWord> words = {
      {.spelling = "auto", .info = {kStartsCompound | 2, kJoinsCompound | kNoLinkingCode}},
      {.spelling = "ongeluk", .info = {0, kEndsCompound}},
      {.spelling = "band", .info = {0, kEndsCompound}},
      {.spelling = "zee", .info = {kStartsCompound | 2, kJoinsCompound | kNoLinkingCode}},
      {.spelling = "ijs", .info = {0, kEndsCompound}},
      // Its spelling changes at the break after the 3rd letter: "beëindigen" when written whole.
      {.spelling = "beeindigen", .dialect = 0x40 | 0x20 | 3, .info = {0, 0}},
      {.spelling = "bee\xEFndigen", .info = {0, 0}}};
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, WriteScratch("nl.dic", WriteMainDictionary(words, options).bytes),
                        {}, 11, 0x50),
            0);
  Check(request, "autoongeluk");
  EXPECT_EQ(request.changedWord, "auto-ongeluk");
  EXPECT_TRUE(request.wordInfo & kWordSpellingChanges);
  EXPECT_EQ(Check(request, "autoband"), kSpellCorrect) << "a consonant at the seam";
  // e before i takes a diaeresis on the i.
  Check(request, "zeeijs");
  EXPECT_EQ(request.changedWord, "zee\xEFjs");
  EXPECT_TRUE(request.wordInfo & kWordSpellingChanges);
  EXPECT_EQ(Check(request, "autoijs"), kSpellCorrect) << "o before i needs nothing";
  // A word whose spelling changes at its break gives the other spelling: the vowel after the
  // break takes a diaeresis.
  ASSERT_EQ(Check(request, "beeindigen"), kSpellCorrect);
  EXPECT_EQ(request.changedWord, "bee\xEFndigen");
  EXPECT_TRUE(request.wordInfo & kWordSpellingChanges);
}

// A dialect byte with a stored break after the 3rd character (bit 5 with E = 3): the entry's
// spelling changes at that break. Its dialect bit is 0x40, so the variant asks for 0x50.
constexpr uint8_t kChangesAfter3 = 0x40 | 0x20 | 3;

// Written with 0xDF; "Strassenbahn" with the variant that spells it "ss".
const std::string kStreetcar = std::string("Stra\xDF") + "enbahn";

std::string Lower(std::string text) {
  text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

std::string GermanHyphenation() {
  HyphenationOptions options;
  options.language = 6;
  options.exceptions = {{Lower(kStreetcar), {3, 6}}};
  return WriteScratch("de-compounds.hyp", WriteHyphenationDictionary(options).bytes);
}

// Heads whose spelling changes when they are broken, and words that German writes with 0xDF.
std::string GermanChangingDictionary() {
  MainDictionaryOptions options;
  options.language = 6;
  options.analysis2.assign(8192, 0);
  AddHead(options.analysis2, "zucker");
  AddHead(options.analysis2, "fuss");  // 0xDF counts as "ss" in the head hash
  AddHead(options.analysis2, "bett");
  options.analysis3.assign(64, 0);
  options.analysis4.assign(16, 1);
  options.analysis5.assign(32 * 3 * 4, 0);
  const std::vector<DictionaryWord> words = {
      {.spelling = "Zucker",
       .dialect = kChangesAfter3,
       .info = {kStartsCompound | 1, kJoinsCompound | kNoLinkingCode}},
      {.spelling = "Dose", .info = {0, kEndsCompound}},
      {.spelling = "Bett", .info = {kStartsCompound | 1, kJoinsCompound | kNoLinkingCode}},
      {.spelling = "Decke", .dialect = kChangesAfter3, .info = {0, kEndsCompound}},
      {.spelling = "Fu\xDF", .info = {kStartsCompound | 1, kJoinsCompound | kNoLinkingCode}},
      {.spelling = "Ball", .info = {0, kEndsCompound}},
      {.spelling = kStreetcar, .info = {0, 0}},
  };
  return WriteScratch("de-changing.dic", WriteMainDictionary(words, options).bytes);
}

TEST(Compounds, AHeadThatChangesAtItsBreakIsRecombinedInItsBrokenSpelling) {
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, GermanChangingDictionary(), GermanHyphenation(), 6, 0x50), 0);
  ASSERT_EQ(Check(request, "Zuckerdose"), kSpellCorrected);
  EXPECT_EQ(Suggestions(request), std::vector<std::string>{"Zukkerdose"});
  EXPECT_TRUE(request.lookupState->source & kSourceCorrected);
  EXPECT_TRUE(request.wordInfo & 0x10);
  EXPECT_FALSE(request.wordInfo & (kWordChangeOptionA | kWordChangeOptionB | kWordSpellingChanges));
  EXPECT_TRUE(request.checkInfo & kCheckBadBreakMark) << "the word carried no break marks";
  // Zuk-ker-dose: the head's changed break and the seam; nothing between them.
  EXPECT_TRUE(request.breakMask.Test(2));
  EXPECT_TRUE(request.breakMask.Test(5));
  EXPECT_FALSE(request.breakMask.Test(3) || request.breakMask.Test(4));

  // A tail that changes is appended in its broken spelling: Bett-dek-ke.
  ASSERT_EQ(Check(request, "Bettdecke"), kSpellCorrected);
  EXPECT_EQ(Suggestions(request), std::vector<std::string>{"Bettdekke"});
  EXPECT_EQ(request.lookupState->entryCount, 1);
  EXPECT_TRUE(request.breakMask.Test(3));
  EXPECT_TRUE(request.breakMask.Test(6));

  // Without hyphenation the head keeps its spelling and the compound stands as written.
  SpellRequest plain;
  ASSERT_EQ(OpenRequest(plain, GermanChangingDictionary(), {}, 6, 0x50), 0);
  EXPECT_EQ(Check(plain, "Zuckerdose"), kSpellCorrect);
  EXPECT_EQ(Check(plain, "Zuckerball"), kSpellCorrect) << "Ball ends compounds";
}

TEST(Compounds, MarkBreakByTypeCountsBackFromTheSeam) {
  const struct {
    uint8_t type;
    int position;  // -1: no break
  } cases[] = {{1, 5}, {2, 4}, {4, 3}, {0, -1}, {3, -1}};
  for (const auto& [type, position] : cases) {
    BreakMask mask;
    MarkBreakByType(mask, type, 6);
    EXPECT_EQ(mask.bits, position < 0 ? 0 : BreakMask{}.bits | (uint64_t{1} << (63 - position)))
        << int{type};
  }
}

TEST(Compounds, SsSpellingsOfSharpSWordsAndCompoundsAreAccepted) {
  // Variant bit 7 asks for the "ss" spelling of words stored with 0xDF.
  SpellRequest strict;
  ASSERT_EQ(OpenRequest(strict, GermanChangingDictionary(), {}, 6, 0x50), 0);
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, GermanChangingDictionary(), GermanHyphenation(), 6, 0xD0), 0);
  ASSERT_EQ(Check(request, "Strassenbahn"), kSpellCorrect);
  EXPECT_TRUE(request.lookupState->source & kSourcePages);
  // Stra-ßen-bahn breaks as Stra-ssen-bahn: the breaks after the 0xDF's place move one to the
  // right, those before it stay.
  EXPECT_EQ(request.breakMask.first(), 0x11000000u);
  EXPECT_EQ(Check(request, "Fussball"), kSpellCorrect);
  EXPECT_TRUE(request.lookupState->source & kSourceCompound);
  EXPECT_EQ(Check(request, "Strasenbahn"), kSpellNotFound);

  EXPECT_EQ(Check(strict, "Strassenbahn"), kSpellNotFound) << "without the variant bit";
}

// Bit 6 of the entry flags byte: for a lower-case German word, one that may follow a number.
constexpr uint8_t kFollowsNumber = 0x40;

TEST(Compounds, GermanWordsAfterDigitsAndHeadsBeforeAHyphen) {
  MainDictionaryOptions options;
  options.language = 6;
  options.analysis2.assign(8192, 0);
  AddHead(options.analysis2, "haus");
  options.analysis3.assign(64, 0);
  options.analysis4.assign(16, 1);
  const std::vector<DictionaryWord> words = {
      {.spelling = "fach", .info = {kFollowsNumber, 0}},
      {.spelling = "Haus", .info = {kStartsCompound | 1, kNoLinkingCode}},
      {.spelling = "Tor", .info = {0, kEndsCompound}},
  };
  const std::string path = WriteScratch("de-digits.dic", WriteMainDictionary(words, options).bytes);
  const std::string breaks = [] {
    HyphenationOptions hyphenation;
    hyphenation.language = 6;
    return WriteScratch("de-digits.hyp", WriteHyphenationDictionary(hyphenation).bytes);
  }();
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, path, breaks, 6, 0x10), 0);
  EXPECT_EQ(Check(request, "3fach"), kSpellCorrect);
  EXPECT_TRUE(request.lookupState->source & kSourcePages);
  EXPECT_EQ(Check(request, "12fach"), kSpellCorrect);
  EXPECT_EQ(Check(request, "3tor"), kSpellNotFound) << "Tor may not follow a number";
  EXPECT_EQ(Check(request, "fach"), kSpellDoubtful) << "on its own";

  // "Haus-" before a shared tail: a head of case class 1 without the join flag is no word of its
  // own, and its breaks go.
  SpellRequest plain;
  ASSERT_EQ(OpenRequest(plain, path, {}, 6, 0x10), 0);
  plain.punctuation = 1;
  EXPECT_EQ(Check(plain, "Haus-"), kSpellDoubtful) << "found as a word, doubtful before a hyphen";
  EXPECT_TRUE(plain.analysisState->correctionFlags & 0x01);
  EXPECT_TRUE(plain.checkInfo & kCheckNextToHyphen);
  EXPECT_EQ(Check(plain, "Haustor"), kSpellNotFound) << "Haus may not join";
}

TEST(Compounds, AHeadAndTailSharingTheirSeamLetterBreakOnceAfterTheHead) {
  MainDictionaryOptions options;
  options.language = 6;
  options.analysis2.assign(8192, 0);
  AddHead(options.analysis2, "schiff");
  options.analysis3.assign(64, 0);
  options.analysis4.assign(16, 1);
  constexpr uint8_t kSharedLetter = 1 << 5;  // join type 1
  const std::vector<DictionaryWord> words = {
      {.spelling = "Schiff",
       .info = {kStartsCompound | 1, kJoinsCompound | kSharedLetter | kNoLinkingCode}},
      {.spelling = "Fahrt", .info = {0, kEndsCompound}},
  };
  SpellRequest request;
  ASSERT_EQ(
      OpenRequest(request, WriteScratch("de-shared.dic", WriteMainDictionary(words, options).bytes),
                  GermanHyphenation(), 6, 0x10),
      0);
  EXPECT_EQ(Check(request, "Schiffahrt"), kSpellCorrect);
  EXPECT_TRUE(request.analysisState->compoundFlags & 0x20);
  EXPECT_EQ(request.breakMask.first(), 0x04000000u) << "Schiff-ahrt, and no other break";
}

TEST(Compounds, AWordTheDictionaryListsAsWrongIsNeverAccepted) {
  MainDictionaryOptions options;
  options.language = 6;
  options.analysis2.assign(8192, 0);
  options.analysis3.assign(64, 0);
  options.analysis4.assign(16, 0);
  options.analysis5.assign(384, 0);
  constexpr uint8_t kListedWrong = 0x80;  // the first info byte's bit 7: entry flag 0x20
  constexpr uint8_t kVariant = 0x40;
  constexpr uint8_t kStoredBreakAfter3 = kVariant | 0x20 | 3;
  const std::vector<DictionaryWord> words = {
      {.spelling = "falsch", .dialect = kVariant, .info = {kListedWrong, 0}},
      {.spelling = "garnicht", .dialect = kStoredBreakAfter3, .info = {kListedWrong, 0}},
      {.spelling = "gehen", .dialect = kVariant, .info = {0, 0}},
  };
  SpellRequest request;
  ASSERT_EQ(
      OpenRequest(request, WriteScratch("de-wrong.dic", WriteMainDictionary(words, options).bytes),
                  {}, 6, kVariant),
      0);
  // Without a stored break a listed-wrong word answers 2 with nothing to offer; with one it is
  // split there into two words, capitalised like its lower-case entry.
  const struct {
    SpellFunction function;
    const char* word;
    int16_t result;
    std::vector<std::string> suggestions;
  } cases[] = {
      {SF_CHECK, "gehen", kSpellCorrect, {}},
      {SF_CHECK, "falsch", kSpellCorrected, {}},
      {SF_CHECK, "Falsch", kSpellCorrected, {}},
      {SF_CHECK_PLAIN, "falsch", kSpellCorrected, {}},
      {SF_CHECK, "garnicht", kSpellCorrected, {"gar nicht"}},
  };
  for (const auto& [function, word, result, suggestions] : cases) {
    request.function = function;
    EXPECT_EQ(SpellCommand(word, request), result) << word;
    EXPECT_EQ(request.wordInfo & kWordListedAsWrong, result == kSpellCorrect ? 0 : 1) << word;
    EXPECT_EQ(Suggestions(request), suggestions) << word;
  }
}

// English compound data: the given heads in the head table, no linking texts, class 1 may join.
MainDictionaryOptions EnglishCompoundOptions(std::initializer_list<const char*> heads) {
  MainDictionaryOptions options;
  options.language = 16;
  options.analysis2.assign(8192, 0);
  for (const char* head : heads) AddHead(options.analysis2, head, false);
  options.analysis3.assign(64, 0);
  options.analysis4.assign(16, 0);
  options.analysis4[1] = 1;
  options.analysis5.assign(384, 0);
  return options;
}

constexpr uint8_t kHead = kStartsCompound | 1;

TEST(Compounds, AHyphenatedCompoundIsWrittenAsOneWordUnlessItStartsWithAnAbbreviation) {
  const MainDictionaryOptions options = EnglishCompoundOptions({"sun", "foot", "usa"});
  const std::vector<DictionaryWord> words = {
      {.spelling = "sun", .info = {kHead, kJoinsCompound | kNoLinkingCode}},
      {.spelling = "foot", .info = {kHead, kJoinsCompound | kNoLinkingCode}},
      {.spelling = "USA", .info = {kHead, kJoinsCompound | kNoLinkingCode}},
      {.spelling = "flower", .info = {0, kEndsCompound}},
      {.spelling = "ball", .info = {0, kEndsCompound}},
      {.spelling = "port", .info = {0, kEndsCompound}},
  };
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request,
                        WriteScratch("en-compounds.dic", WriteMainDictionary(words, options).bytes),
                        {}, 16, 0x10),
            0);
  const struct {
    const char* word;
    int16_t result;
    std::vector<std::string> suggestions;
  } cases[] = {
      {"sunflower", kSpellCorrect, {}},
      {"sun-flower", kSpellCorrected, {"sunflower"}},
      {"foot-ball", kSpellCorrected, {"football"}},
      {"sunf-lower", kSpellCorrected, {"sunflower"}},
      {"USA-port", kSpellCorrect, {}},
  };
  for (const auto& [word, result, suggestions] : cases) {
    EXPECT_EQ(Check(request, word), result) << word;
    EXPECT_EQ(Suggestions(request), suggestions) << word;
  }
}

// A head without a linking element has all five bits of its linking code set, the tail's mark among
// them: it is no tail for that. A head whose linking code leaves the mark clear may carry it.
TEST(Compounds, TwoHeadsMakeNoCompound) {
  const MainDictionaryOptions options = EnglishCompoundOptions({"sun", "foot", "ball"});
  // Info bytes: the flags byte (bit 4 starts a compound, low nibble the class), then the low byte
  // of the info word: 0x80 joins, 0x08 may end a compound, the low five bits the linking code.
  const std::vector<DictionaryWord> words = {
      {.spelling = "sun", .info = {0x11, 0x80 | 0x1F}},
      {.spelling = "foot", .info = {0x11, 0x80 | 0x1F}},
      {.spelling = "ball", .info = {0x11, 0x80 | 0x08}},  // linking code 8, and a tail
      {.spelling = "flower", .info = {0x01, 0x08}},
      {.spelling = "house", .info = {0x01, 0x00}},
  };
  SpellRequest request;
  ASSERT_EQ(
      OpenRequest(request, WriteScratch("en-heads.dic", WriteMainDictionary(words, options).bytes),
                  {}, 16, 0x10),
      0);
  const struct {
    const char* word;
    int16_t result;
  } cases[] = {
      {"sunflower", kSpellCorrect},  {"football", kSpellCorrect},  {"sunball", kSpellCorrect},
      {"ballflower", kSpellCorrect}, {"sunsun", kSpellNotFound},   {"sunfoot", kSpellNotFound},
      {"footsun", kSpellNotFound},   {"sunhouse", kSpellNotFound}, {"flowersun", kSpellNotFound},
  };
  for (const auto& [word, result] : cases) EXPECT_EQ(Check(request, word), result) << word;
}

}  // namespace
}  // namespace crv
