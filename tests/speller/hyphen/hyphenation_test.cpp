/*
 * Checks where words may be broken, first through HyphenationCommand and a HyphenationBlock, then
 * through a spelling session as the text engine uses it. A block must have opened its dictionary
 * before it is given words, which OpenBlock takes care of; afterwards it holds the results of the
 * latest word. Break positions count from 0 and name the character before the break, and position
 * 0 is the highest bit of a mask's first 32 bits. Where a break alters the spelling, the block
 * also carries the changed word with a mask of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "speller/hyphen/command.h"
#include "speller/spell_command.h"
#include "speller/spell_session.h"
#include "support/speller/test_dictionaries.h"

namespace crv {
namespace {

// Turns a list of positions into the form the command answers in: {1, 5} becomes 0x40000000 +
// 0x04000000 = 0x44000000.
BreakMask MaskOf(const Breaks& breaks) {
  BreakMask mask;
  for (const size_t p : breaks) mask.Set(p);
  return mask;
}

// Counts y as a vowel, without which the "hy" of "hyphenation" would fail. Capitals are not
// recognised, so the part must be in lower case.
bool HasVowel(std::string_view part) {
  return part.find_first_of("aeiouy") != std::string_view::npos;
}

// Whether every part between the breaks holds a vowel, so that no break is removed for want of one.
bool PartsHaveVowels(const std::string& word, const Breaks& breaks) {
  // For "hyphenation" with breaks {1, 5} the parts are "hy", "phen" and "ation": each runs from
  // start up to and including p, and the last one, which no break closes, is tested after the
  // loop. A word without breaks is tested as a whole.
  size_t start = 0;
  for (const size_t p : breaks) {
    if (!HasVowel(std::string_view(word).substr(start, p + 1 - start))) return false;
    start = p + 1;
  }
  return HasVowel(std::string_view(word).substr(start));
}

// Leaves the block set to kHyphenWord, so callers can pass words at once. A failed opening is
// recorded by EXPECT_EQ but does not stop the calling test.
HyphenationBlock OpenBlock(const std::string& path, uint8_t language = 16) {
  HyphenationBlock block;
  block.dictionaryPath = path;
  block.language = language;
  block.command = kHyphenOpen;
  EXPECT_EQ(HyphenationCommand({}, block), 0);
  block.command = kHyphenWord;
  return block;
}

TEST(Hyphenation, BreaksStoredWordsAsTheTexPatternsDo) {
  const AmericanHyphenation& american = AmericanBreaks();
  // Makes sure that more than half of the words were really stored, as the loop below looks at
  // stored words only.
  EXPECT_GT(american.stored.size(), american.breaks.size() / 2);
  std::map<std::string, Breaks> expected(american.breaks.begin(), american.breaks.end());
  HyphenationBlock block = OpenBlock(american.path);
  size_t compared = 0;
  for (const std::string& word : american.stored) {
    // A word missing from the map gets an empty list here, which means that no breaks are
    // expected.
    const Breaks& breaks = expected[word];
    // The command drops breaks that leave a part without a vowel, so its answer for such a word
    // may rightly differ from the patterns. The count after the loop keeps these skips below a
    // tenth.
    if (!PartsHaveVowels(word, breaks)) continue;
    ++compared;
    ASSERT_EQ(HyphenationCommand(word, block), 0) << word;
    ASSERT_EQ(block.breakMask, MaskOf(breaks)) << word;
  }
  EXPECT_GT(compared, american.stored.size() * 9 / 10);
  ASSERT_EQ(HyphenationCommand("hyphenation", block), 0);
  EXPECT_EQ(block.breakMask.first(), 0x44000000u);
}

TEST(Hyphenation, VotesOfFragmentsAndTheCacheAgree) {
  HyphenationBlock block = OpenBlock(AmericanBreaks().path);
  // The hand-made fragment "qx" votes for a break between its letters.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(HyphenationCommand("aaqxaaaaaaaa", block), 0);
    EXPECT_EQ(block.breakMask.first(), 0x20000000u) << "round " << round;
  }
  EXPECT_EQ(HyphenationCommand("aaqxaaa", block), 0) << "too short for the cache";
  EXPECT_EQ(block.breakMask.first(), 0x20000000u);
  // The break would leave only "xa" behind it, whereas "aaqxaaa" above keeps four letters there.
  EXPECT_EQ(HyphenationCommand("aaqxa", block), 0);
  EXPECT_TRUE(block.breakMask.empty()) << "too near the end";
}

TEST(Hyphenation, WordsThatAreNotBroken) {
  HyphenationBlock block = OpenBlock(AmericanBreaks().path);
  // These words come back without breaks but also without an error: the result is 0, and a full
  // stop shows only in wordFlags.
  const struct {
    const char* word;
    int16_t result;
    uint8_t wordFlags;
  } cases[] = {{"ab", 0, 0}, {"3.5", 0, kHyphenHasStop}, {"e.g.", 0, kHyphenHasStop}};
  for (const auto& [word, result, flags] : cases) {
    EXPECT_EQ(HyphenationCommand(word, block), result) << word;
    EXPECT_TRUE(block.breakMask.empty()) << word;
    EXPECT_EQ(block.wordFlags, flags) << word;
  }
  // One character more than 64 is an error, with result 8 and a reason in errorFlags, unlike the
  // words above.
  EXPECT_EQ(HyphenationCommand(std::string(65, 'a'), block), 8);
  EXPECT_EQ(block.errorFlags, kHyphenTooLong);
  ASSERT_EQ(HyphenationCommand("well-known", block), 0);
  EXPECT_TRUE(block.breakMask.Test(4)) << "a break after the hyphen";
  // The only vowel is the e, so a break anywhere would leave one side without a vowel.
  EXPECT_EQ(HyphenationCommand("strength", block), 0);
  EXPECT_TRUE(block.breakMask.empty());
}

TEST(Hyphenation, DictionariesThatCannotBeUsedAreRefused) {
  HyphenationOptions options;
  options.language = 6;
  const std::string german = WriteScratch("german.hyp", WriteHyphenationDictionary(options).bytes);
  HyphenationBlock block;
  block.dictionaryPath = german;
  block.language = 16;
  // The file is intact but of language 6, while the block asks for 16. It is refused and no
  // dictionary stays attached to the block.
  EXPECT_EQ(HyphenationCommand({}, block), 8);
  EXPECT_EQ(block.errorFlags, kHyphenNoDictionary);
  EXPECT_EQ(block.dictionary, nullptr);
  // The same block is used again with no path at all, and then for a word although nothing was
  // opened. Both must end in error 8.
  block.dictionaryPath.clear();
  EXPECT_EQ(HyphenationCommand({}, block), 8);
  block.command = kHyphenWord;
  EXPECT_EQ(HyphenationCommand("word", block), 8);
  EXPECT_EQ(block.errorFlags, kHyphenNoDictionary);
}

TEST(Hyphenation, GermanCkBreaksAsKk) {
  // The options name no entry for "zucker", so the change from ck to kk has to come from the
  // language alone.
  HyphenationOptions options;
  options.language = 6;
  HyphenationBlock block =
      OpenBlock(WriteScratch("de.hyp", WriteHyphenationDictionary(options).bytes), 6);
  ASSERT_EQ(HyphenationCommand("zucker", block), 0);
  EXPECT_EQ(block.changedWord, "zukker");
  EXPECT_TRUE(block.spellingChanges);
  // The mask counts in the changed word: position 2 is the first k of "zukker".
  EXPECT_EQ(block.changedBreakMask.first(), 0x20000000u) << "zuk-ker";
  ASSERT_EQ(HyphenationCommand("Zucker", block), 0);
  EXPECT_EQ(block.changedWord, "Zukker");
}

TEST(Hyphenation, TripledLettersComeBackAtTheirBreak) {
  HyphenationOptions options;
  // The value is 104 plus the number of characters before the break, here 108. The mask counts
  // from 0, so that break is bit 3, 0x10000000.
  options.language = 7;
  // "Stalllampe": the entry says the spelling changes at the break after the 4th character.
  options.wordEntries = {{"stalllampe", 104 + 4}};
  HyphenationBlock block =
      OpenBlock(WriteScratch("no.hyp", WriteHyphenationDictionary(options).bytes), 7);
  // The word is looked up with two l's although the entry has three, so the command must restore
  // the dropped letter to find it.
  ASSERT_EQ(HyphenationCommand("stallampe", block), 0);
  EXPECT_EQ(block.changedWord, "stalllampe");
  EXPECT_EQ(block.changedBreakMask.first(), 0x10000000u);
  // The entry's own word has no tripled letter at its change: it claims no change it cannot give.
  ASSERT_EQ(HyphenationCommand("stalllampe", block), 0);
  EXPECT_EQ(block.spellingChanges, 0);
  EXPECT_EQ(block.changedWord, "");
}

TEST(Hyphenation, DutchSpellingChangesAtABreakGoBothWays) {
  HyphenationOptions options;
  options.language = 11;
  // "idee-en" and "zee-en": broken after their 4th and 3rd characters, the diaeresis goes.
  options.wordEntries = {{"ideeen", 104 + 4}, {"zeeen", 104 + 3}};
  HyphenationBlock block =
      OpenBlock(WriteScratch("nl.hyp", WriteHyphenationDictionary(options).bytes), 11);
  // Each pair is tried from both sides. The break belongs to the spelling without the diaeresis:
  // given "idee\xEBn" it shows in the changed mask, given "ideeen" in the word's own mask, and the
  // other mask stays empty.
  const struct {
    const char* word;
    const char* changed;
    uint32_t breaks, changedBreaks;
  } cases[] = {
      {"idee\xEBn", "ideeen", 0, 0x10000000u},
      {"ideeen", "idee\xEBn", 0x10000000u, 0},
      {"zee\xEBn", "zeeen", 0, 0x20000000u},
      {"zeeen", "zee\xEBn", 0x20000000u, 0},
  };
  for (const auto& [word, changed, breaks, changedBreaks] : cases) {
    ASSERT_EQ(HyphenationCommand(word, block), 0) << word;
    EXPECT_TRUE(block.spellingChanges) << word;
    EXPECT_EQ(block.changedWord, changed) << word;
    EXPECT_EQ(block.breakMask.first(), breaks) << word;
    EXPECT_EQ(block.changedBreakMask.first(), changedBreaks) << word;
  }
}

TEST(Hyphenation, TheSessionGivesBreaksToTheTextEngine) {
  SpellRequest request;
  OpenSpellSession({.language = 16,
                    .variant = 0x10,
                    .mainPath = American().path,
                    .hyphPath = AmericanBreaks().path,
                    .useHyphenation = 1},
                   0, request);
  ASSERT_TRUE(request.sessionOpen);
  uint8_t flags[64] = {};
  // The session only points to the request, so the request has to outlive it.
  const SpellSession session{&request};
  ASSERT_EQ(GetHyphenationPoints("hyphenation", flags, &session), 1);
  // One byte for each letter: the ones at 1 and 5 are the same breaks as the mask 0x44000000
  // further down.
  const uint8_t expected[11] = {0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  EXPECT_TRUE(std::equal(expected, expected + 11, flags));
  // Without a session there is nothing to hyphenate with, and the answer is 0 instead of a
  // failure.
  EXPECT_EQ(GetHyphenationPoints("hyphenation", flags, nullptr), 0);

  request.function = SF_HYPHENATE;
  EXPECT_EQ(SpellCommand("Hyphenation", request), kSpellCorrect);
  EXPECT_EQ(request.breakMask.first(), 0x44000000u);
  request.function = SF_CHECK;
  EXPECT_EQ(SpellCommand("hyphenation", request), kSpellCorrect);
  EXPECT_EQ(request.breakMask.first(), 0x44000000u) << "a found word gets its breaks";

  // A check turns hyphenation off for the session.
  EXPECT_EQ(CheckSpelling("hyphenation", -1, request), 1);
  EXPECT_EQ(HyphenateForText("hyphenation", flags, request), 0);
  CloseSpellSession(request);
}

TEST(Hyphenation, TheTextEngineHearsWhereTheSpellingChanges) {
  HyphenationOptions options;
  options.language = 6;
  // "zuk-ker": the word itself may break after its 3rd letter, where "ck" becomes "kk".
  options.exceptions = {{"zucker", {2}}};
  const std::string hyphPath =
      WriteScratch("de-text.hyp", WriteHyphenationDictionary(options).bytes);
  MainDictionaryOptions german;
  // The main dictionary and the hyphenation file must both carry the session's language, as either
  // kind is refused on a mismatch.
  german.language = 6;
  const std::string mainPath =
      WriteScratch("de-text.dic", WriteMainDictionary({{.spelling = "zucker"}}, german).bytes);
  SpellRequest request;
  OpenSpellSession({.language = 6,
                    .variant = 0x10,
                    .mainPath = mainPath,
                    .hyphPath = hyphPath,
                    .useHyphenation = 1},
                   0, request);
  ASSERT_TRUE(request.sessionOpen);
  uint8_t flags[6] = {};
  ASSERT_EQ(HyphenateForText("Zucker", flags, request), 1);
  EXPECT_EQ(request.changedWord, "Zukker");
  // A plain break is 1, as in the test before. Here the byte of the c, position 2, also has 0x40
  // set, which tells the text engine that breaking there changes the spelling to
  // request.changedWord.
  const uint8_t expected[6] = {0, 0, 0x41, 0, 0, 0};
  EXPECT_TRUE(std::equal(expected, expected + 6, flags));
  CloseSpellSession(request);
}

}  // namespace
}  // namespace crv
