#include <gtest/gtest.h>

#include <string>

#include "speller/character_classes.h"
#include "speller/spell_command.h"
#include "speller/word_hash.h"
#include "support/speller/test_dictionaries.h"

namespace crv {
namespace {

// The entry flags byte: bit 4 starts a compound, bit 5 ends one; its low nibble is the class.
constexpr uint8_t kStarts = 0x10;
constexpr uint8_t kEnds = 0x20;
constexpr uint8_t kJoin = 0x80;
constexpr uint8_t kNoLink = 31;

// Puts a head's tag into the head table, hashed with its first letter as a capital.
void AddHead(Bytes& table, std::string head, bool capital = true) {
  if (capital) head[0] = static_cast<char>(UpperLetter(static_cast<uint8_t>(head[0])));
  uint16_t h = 0;
  uint32_t x = 0;
  for (const char c : head) {
    h = NextHash(h, static_cast<uint8_t>(c));
    x ^= h;
  }
  const uint8_t tag = static_cast<uint8_t>(x);
  ASSERT_NE(tag, 0) << head;
  uint32_t slot = h & 0x1FFF;
  int64_t step = 3 - int64_t{tag};
  while (table[slot] != 0) {
    step += 2 * int64_t{tag};
    slot = static_cast<uint32_t>((slot + step) & 0x1FFF);
  }
  table[slot] = tag;
}

std::string GermanDictionary() {
  MainDictionaryOptions options;
  options.language = 6;
  options.analysis2.assign(8192, 0);
  AddHead(options.analysis2, "haus");
  AddHead(options.analysis2, "arbeit");
  options.analysis3.assign(64, 0);
  options.analysis3[2 * 4] = 's';  // heads of class 2 are followed by "s"
  options.analysis4.assign(16, 1);
  options.analysis5.assign(32 * 3 * 4, 0);
  options.analysis5[0] = 's';  // linking code 0: "s"
  std::vector<DictionaryWord> words = {
      {.spelling = "Haus", .info = {kStarts | 1, kJoin | kNoLink}},
      {.spelling = "Arbeit", .info = {kStarts | 2, kJoin | 0}},
      {.spelling = "T\xFCr", .info = {kEnds, 0}},
      {.spelling = "Zimmer", .info = {kEnds, 0}},
      {.spelling = "EU", .info = {0, 0}},
      {.spelling = "Staaten", .info = {kEnds, 0}},
      {.spelling = "Frau", .info = {0, 0}},
  };
  return WriteScratch("de.dic", WriteMainDictionary(words, options).bytes);
}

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
  options.analysis3.assign(64, 0);
  options.analysis3[2 * 4] = 'e';
  options.analysis4.assign(16, 1);
  const std::vector<DictionaryWord> words = {
      {.spelling = "auto", .info = {kStarts | 2, kJoin | kNoLink}},
      {.spelling = "ongeluk", .info = {kEnds, 0}},
      {.spelling = "band", .info = {kEnds, 0}}};
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, WriteScratch("nl.dic", WriteMainDictionary(words, options).bytes),
                        {}, 11, 0x10),
            0);
  Check(request, "autoongeluk");
  EXPECT_EQ(request.changedWord, "auto-ongeluk");
  EXPECT_TRUE(request.wordInfo & kWordSpellingChanges);
  EXPECT_EQ(Check(request, "autoband"), kSpellCorrect) << "a consonant at the seam";
}

}  // namespace
}  // namespace crv
