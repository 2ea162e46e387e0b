/*
 * Exercises a spell session from opening to closing: which paths open one, how user word lists
 * join and leave it, and how their words change a check's answer. A request is opened from a spec,
 * lists are attached by pointer, words are checked through CheckSpelling or SpellCommand, and the
 * session is closed. A list therefore has to stay alive while its session uses it. The last test
 * leaves sessions aside and feeds damaged files straight to the hyphenation command.
 */
#include "speller/spell_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "speller/hyphen/command.h"
#include "speller/spell_command.h"
#include "speller/user/word_list.h"
#include "speller/user/word_list_section.h"
#include "support/speller/test_dictionaries.h"
#include "support/test_files.h"

namespace crv {
namespace {

// Tests that need a failing path take this spec and replace mainPath alone, so language and
// variant cannot be the reason that nothing opens.
SpellSessionSpec English() {
  return {.language = 16, .variant = 0x10, .mainPath = American().path};
}

// Both fields are written on every call because the request keeps them: after an excluded word,
// excludeNew would otherwise still hold for the next plain one.
void Add(UserDictRequest& list, std::string_view word, bool exclude = false) {
  list.command = UD_ADD;
  list.excludeNew = exclude;
  ASSERT_EQ(UserDictionaryCommand(word, static_cast<int>(word.size()), 0, list), 0) << word;
}

// One request goes through a failed open, a good open and two closes, so a failed open must leave
// it fit for another try and a second close must do no harm.
TEST(SpellSession, OpensOnlyOnAReadableDictionary) {
  SpellRequest request;
  SpellSessionSpec spec = English();
  spec.mainPath = ScratchPath("none.dic");
  OpenSpellSession(spec, 0, request);
  EXPECT_FALSE(request.sessionOpen);
  EXPECT_EQ(CheckSpelling("hello", -1, request), 0);
  OpenSpellSession(English(), 0, request);
  EXPECT_TRUE(request.sessionOpen);
  // The length 5 limits the check to "hello"; -1, as below, takes the whole string.
  EXPECT_EQ(CheckSpelling("hello there", 5, request), 1);
  EXPECT_EQ(CheckSpelling("aardvark\x92s", -1, request), 1) << "a right quote is an apostrophe";
  CloseSpellSession(request);
  EXPECT_FALSE(request.sessionOpen);
  CloseSpellSession(request);
}

// A dictionary or hyphenation file that is a pipe nobody writes, a device that never ends or a
// folder opens nothing, and at once.
TEST(SpellSession, DictionariesThatAreNoPlainFilesOpenNothingAtOnce) {
  const TemporaryFolder folder;
  const std::string pipe = folder / "pipe.dic";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // The watch is set before the first open, so the final count of 0 shows that the pipe was turned
  // down without being opened. Opening a pipe for reading normally blocks until a writer comes.
  OpenWatch watch(pipe);
  const Deadline deadline(10, "opening dictionaries that are not plain files");
  for (const std::string& path : {pipe, std::string("/dev/zero"), folder.path()}) {
    SpellRequest request;
    SpellSessionSpec spec = English();
    spec.mainPath = path;
    OpenSpellSession(spec, 0, request);
    EXPECT_FALSE(request.sessionOpen) << path;
    HyphenationBlock block;
    block.dictionaryPath = path;
    block.language = 16;
    EXPECT_EQ(HyphenationCommand({}, block), 8) << path;
  }
  EXPECT_EQ(watch.Opens(), 0);
}

// An id stays with its list for the whole session and is not an index. After id 2 is removed the
// ids are 1, 3, 4, 5, so index 1 now holds id 3, which is lists[2].
TEST(SpellSession, ListsGrowAndKeepTheirIds) {
  SpellRequest request;
  OpenSpellSession(English(), 2, request);
  // The session is opened for 2 lists and has room for 3; the fourth and fifth additions must make
  // it grow.
  EXPECT_EQ(request.listCapacity, 3);
  UserDictRequest lists[5];
  for (auto& list : lists) list = OpenUserList();
  for (int16_t i = 0; i < 5; ++i) EXPECT_EQ(AddUserWordList(lists[i], request), i + 1);
  EXPECT_EQ(request.listCapacity, 5);
  // Removing an id that was never given out answers 0 and changes nothing.
  EXPECT_EQ(RemoveUserWordList(9, request), 0);
  EXPECT_EQ(RemoveUserWordList(2, request), 1);
  EXPECT_EQ(request.listIds, (std::vector<int16_t>{1, 3, 4, 5}));
  EXPECT_EQ(request.userLists[1], &lists[2]);
  CloseSpellSession(request);
  EXPECT_EQ(AddUserWordList(lists[0], request), 0);
}

// The session points at the request inside the section's own list, with no copy between them, so
// the section must outlive the session's use of it.
TEST(SpellSession, TheListOfADrawingsSectionJoinsTheSession) {
  SpellRequest request;
  OpenSpellSession(English(), 0, request);
  CSpellerSection section(4096);
  ASSERT_TRUE(section.list().AddWord("Zorblax"));
  EXPECT_EQ(AddUserWordList(section, request), 1);
  EXPECT_EQ(request.userLists.front(), &section.GetRequest());
  EXPECT_EQ(CheckSpelling("Zorblax", -1, request), 1);
  CloseSpellSession(request);
}

TEST(SpellSession, UserListsAddAndExcludeWords) {
  SpellRequest request;
  OpenSpellSession(English(), 0, request);
  UserDictRequest list = OpenUserList();
  Add(list, "Zorblax");
  // The main dictionary knows "hello", as the first test shows, so the exclusion has to win over
  // it.
  Add(list, "hello", true);
  AddUserWordList(list, request);
  request.function = SF_CHECK;
  EXPECT_EQ(SpellCommand("Zorblax", request), kSpellCorrect);
  EXPECT_TRUE(request.wordInfo & kWordInUserList);
  request.function = SF_CHECK;
  EXPECT_EQ(SpellCommand("hello", request), kSpellNotFound);
  EXPECT_TRUE(request.checkInfo & kCheckExcluded);
  request.function = SF_CHECK;
  EXPECT_EQ(SpellCommand("x", request), kSpellNothingToCheck);
  // The word is added after the list has joined, and the next check must already see it.
  Add(list, "q");
  request.function = SF_CHECK;
  EXPECT_EQ(SpellCommand("q", request), kSpellCorrect) << "a list may know a one-letter word";
  CloseSpellSession(request);
}

// A listed word in another capitalisation is found with the capitals it is listed with, and the
// check then judges them: a lower-case entry may stand capitalised or in capitals, a capitalised
// one is corrected when written in lower case.
TEST(SpellSession, UserListWordsTakeOtherCapitalisationsAsTheirEntryAllows) {
  SpellRequest request;
  OpenSpellSession(English(), 0, request);
  UserDictRequest list = OpenUserList();
  Add(list, "zettabyte");
  Add(list, "Qwertyx");
  AddUserWordList(list, request);
  const struct {
    const char* word;
    int16_t result;
    const char* correction;
  } cases[] = {{"zettabyte", kSpellCorrect, nullptr},
               {"Zettabyte", kSpellCorrect, nullptr},
               {"ZETTABYTE", kSpellCorrect, nullptr},
               {"Qwertyx", kSpellCorrect, nullptr},
               {"qwertyx", kSpellCorrected, "Qwertyx"}};
  // The cases repeat a word in other capitals, so what the last check left in previousLower is
  // cleared to keep them independent.
  for (const auto& [word, result, correction] : cases) {
    request.function = SF_CHECK;
    request.previousLower.clear();
    EXPECT_EQ(SpellCommand(word, request), result) << word;
    EXPECT_TRUE(request.wordInfo & kWordInUserList) << word;
    if (correction) {
      EXPECT_EQ(request.Suggestion(0), correction) << word;
    }
  }
  CloseSpellSession(request);
}

TEST(SpellSession, DamagedHyphenationFilesEndPromptly) {
  const Bytes good = ReadWholeFile(AmericanBreaks().path);
  // The fixed seed gives the same 300 damaged files on each run, 100 for each kind of damage.
  std::mt19937 random(4);
  for (int round = 0; round < 300; ++round) {
    Bytes bytes = good;
    if (round % 3 == 0) {
      // The remainder is below the old size, so the file always gets shorter and may end up empty.
      bytes.resize(random() % bytes.size());
    } else if (round % 3 == 1) {
      // The table header's probe limits, lengths, slot counts and masks.
      const size_t tables = 512 * (1 + (size_t{good[396]} << 8 | good[397]));
      for (int n = 0; n < 2; ++n)
        bytes[tables + 2 + random() % 30] = static_cast<uint8_t>(random());
    } else {
      // Random bytes may hit the same place twice, so up to 64 differ. The first byte is set to
      // 'C' afterwards, so a hit there cannot decide the round.
      for (int n = 0; n < 64; ++n) bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
      bytes[0] = 'C';
    }
    HyphenationBlock block;
    block.dictionaryPath = WriteScratch("damaged.hyp", bytes);
    block.language = 16;
    // Refusing a damaged file is a good outcome. One that still opens must get through the lookups
    // below, whose answers do not matter as long as they return.
    if (HyphenationCommand({}, block) != 0) continue;
    block.command = kHyphenWord;
    for (const char* word : {"hyphenation", "aaqxaaaaaaaa", "dictionary", "extraordinarily"})
      (void)HyphenationCommand(word, block);
  }
}

}  // namespace
}  // namespace crv
