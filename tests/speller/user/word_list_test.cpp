/*
 * Drives the user word list through its one entry point and checks the result, the detail code and
 * the request's fields. A command answers 0 for success and 8 for a refusal, and `detail` tells
 * which case it was. The same request goes through a whole test, so earlier commands and settings
 * shape later answers. The tests cover sizes, spelling variants, break masks, enumeration,
 * matching and eviction one at a time, and the last compares the list with a std::map under random
 * commands.
 */
#include "speller/user/word_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "speller/capitalisation.h"

namespace crv {
namespace {

using Detail = UserDictDetail;

// Settings such as breakMask, excludeNew and evictWhenFull stay in the request between calls, so a
// test must reset what it no longer wants. Leaving out the word passes length zero.
int16_t Command(UserDictRequest& list, int16_t command, std::string_view word = {},
                int language = 0) {
  list.command = command;
  return UserDictionaryCommand(word, static_cast<int>(word.size()), language, list);
}

// EXPECT is used because gtest's ASSERT macros do not compile in a function that returns a value;
// a refused open is reported and the request is still handed back.
UserDictRequest OpenList(int32_t budget = 4096) {
  UserDictRequest list;
  list.byteBudget = budget;
  EXPECT_EQ(Command(list, UD_OPEN), 0);
  return list;
}

// The limit is the present word count, since a larger one is refused. The loop stops at the first
// nonzero result, so the check on `detail` shows that it ran out of words and met no other error.
// The enumeration must be ended because additions are refused while one is open.
std::vector<std::string> Enumerate(UserDictRequest& list, int16_t order, int16_t direction = 'f') {
  list.enumOrder = order;
  list.enumDirection = direction;
  list.enumLimit = list.stats[0];
  EXPECT_EQ(Command(list, UD_BEGIN_ENUM), 0);
  std::vector<std::string> words;
  while (Command(list, UD_NEXT) == 0) words.push_back(list.enumWord);
  EXPECT_EQ(list.detail, Detail::kEnumerationExhausted);
  EXPECT_EQ(Command(list, UD_END_ENUM), 0);
  return words;
}

TEST(UserWordList, BudgetsGiveTheirSizesAndOutOfRangeBudgetsAreRefused) {
  // Free word places and entry bytes of a new list at both ends of the accepted range; one byte
  // beyond either end is refused below.
  const struct {
    int32_t budget;
    uint16_t words, bytes;
  } cases[] = {{512, 39, 344}, {97276, 7938, 65512}};
  for (const auto& [budget, words, bytes] : cases) {
    const UserDictRequest list = OpenList(budget);
    EXPECT_EQ(list.stats[1], words) << budget;
    EXPECT_EQ(list.stats[2], bytes) << budget;
    EXPECT_EQ(list.openMark, kUserListOpenMark);
  }
  for (const int32_t budget : {511, 97277}) {
    UserDictRequest list;
    list.byteBudget = budget;
    EXPECT_EQ(Command(list, UD_OPEN), 8);
    EXPECT_EQ(list.detail, Detail::kNotOpen);
  }
  UserDictRequest list = OpenList();
  EXPECT_EQ(Command(list, UD_OPEN), 8) << "opened twice";
  EXPECT_EQ(Command(list, UD_CLOSE), 0);
  EXPECT_EQ(Command(list, UD_ADD, "word"), 8);
  EXPECT_EQ(list.detail, Detail::kNotOpen);
}

TEST(UserWordList, RefusesBadLengthsAndAttributesFirst) {
  UserDictRequest list = OpenList();
  EXPECT_EQ(Command(list, UD_ADD, std::string(65, 'a')), 8);
  EXPECT_EQ(list.detail, Detail::kBadLength);
  EXPECT_EQ(Command(list, UD_ADD, "word", 32), 8);
  EXPECT_EQ(list.detail, Detail::kBadAttribute);
  EXPECT_EQ(Command(list, UD_ADD, ""), 8);
  EXPECT_EQ(list.detail, Detail::kBadLength);
  // The word is empty here too, yet the answer is kUnknownCommand and not kBadLength.
  EXPECT_EQ(Command(list, 9), 8);
  EXPECT_EQ(list.detail, Detail::kUnknownCommand);
}

TEST(UserWordList, CaseVariantsAreSeparateEntries) {
  UserDictRequest list = OpenList();
  EXPECT_EQ(Command(list, UD_ADD, "hello"), 0);
  EXPECT_EQ(list.detail, Detail::kAdded);
  EXPECT_EQ(Command(list, UD_ADD, "Hello"), 0);
  EXPECT_EQ(Command(list, UD_ADD, "hello"), 8);
  EXPECT_EQ(list.detail, Detail::kAlreadyStored);

  // A lookup succeeds if any capitalisation is stored. Two variants answer to HELLO but neither is
  // spelt so, hence index -1 and kFound, where an exact hit gives kDone.
  EXPECT_EQ(Command(list, UD_LOOKUP, "HELLO"), 0);
  EXPECT_EQ(list.variantCount, 2);
  EXPECT_EQ(list.exactIndex, -1);
  EXPECT_EQ(list.detail, Detail::kFound);
  EXPECT_EQ(list.wordCase, kAllCapitals);

  EXPECT_EQ(Command(list, UD_LOOKUP, "Hello"), 0);
  EXPECT_EQ(list.detail, Detail::kDone);
  EXPECT_EQ(list.variantCase[static_cast<size_t>(list.exactIndex)], kInitialCapital);

  // Deletion needs the exact spelling, although a lookup of HELLO succeeds.
  EXPECT_EQ(Command(list, UD_DELETE, "HELLO"), 8);
  EXPECT_EQ(list.detail, Detail::kNothingToDelete);
  EXPECT_EQ(Command(list, UD_DELETE, "hello"), 0);
  EXPECT_EQ(Command(list, UD_LOOKUP, "hello"), 0);
  EXPECT_EQ(list.variantCount, 1);
  EXPECT_EQ(Command(list, UD_LOOKUP, "other"), 8);
  EXPECT_EQ(list.detail, Detail::kNotFound);
}

// Three letters give 2 * 2 * 2 = 8 capitalisations, and two spellings stored again with breaks
// bring the word to ten variants, the most it may have.
TEST(UserWordList, TheEleventhVariantIsRefused) {
  UserDictRequest list = OpenList();
  int added = 0;
  for (const char* word : {"abc", "Abc", "aBc", "abC", "ABc", "AbC", "aBC", "ABC"})
    added += Command(list, UD_ADD, word) == 0;
  EXPECT_EQ(added, 8) << "every capitalisation is a variant of its own";
  list.breakMask.Set(0);
  EXPECT_EQ(Command(list, UD_ADD, "abc"), 0)
      << "a stored spelling with other breaks is another entry";
  list.breakMask.Set(1);
  EXPECT_EQ(Command(list, UD_ADD, "Abc"), 0);
  list.breakMask = {};
  // With ten variants held, a duplicate is still reported as such; the limit answers for an entry
  // that would be new.
  EXPECT_EQ(Command(list, UD_ADD, "aBC"), 8);
  EXPECT_EQ(list.detail, Detail::kAlreadyStored);
  list.breakMask.Set(1);
  EXPECT_EQ(Command(list, UD_ADD, "ABc"), 8);
  EXPECT_EQ(list.detail, Detail::kTooManyVariants);
}

TEST(UserWordList, BreakMarksTravelAsMasks) {
  UserDictRequest list = OpenList();
  list.breakMask.Set(0);
  EXPECT_EQ(Command(list, UD_ADD, "hello"), 0);
  list.breakMask = {};
  ASSERT_EQ(Enumerate(list, 'u'), std::vector<std::string>{"hello"});
  list.enumLimit = 1;
  ASSERT_EQ(Command(list, UD_BEGIN_ENUM), 0);
  ASSERT_EQ(Command(list, UD_NEXT), 0);
  // UD_NEXT writes the entry's mask into the request, with break 0 as the topmost bit. The
  // request's mask was emptied after the addition, so this bit comes from the list.
  EXPECT_EQ(list.breakMask.first(), 0x80000000u);
  EXPECT_EQ(Command(list, UD_ADD, "other"), 8);
  EXPECT_EQ(list.detail, Detail::kEnumerating);
  EXPECT_EQ(Command(list, UD_END_ENUM), 0);
  EXPECT_EQ(Command(list, UD_END_ENUM), 8);
  EXPECT_EQ(list.detail, Detail::kNoEnumerationToEnd);
  EXPECT_EQ(Command(list, UD_NEXT), 8);
  EXPECT_EQ(list.detail, Detail::kNoEnumeration);

  // A lookup that asks for a break the entry lacks says so.
  list.breakMask.Set(2);
  EXPECT_EQ(Command(list, UD_LOOKUP, "hello"), 0);
  EXPECT_EQ(list.detail, Detail::kBreaksDiffer);
  list.breakMask = {};
  EXPECT_EQ(Command(list, UD_LOOKUP, "hel=lo"), 0) << "marks in the given word do not count";
  EXPECT_EQ(list.detail, Detail::kDone);
}

TEST(UserWordList, EnumeratesInStorageAndSortedOrderBothWays) {
  UserDictRequest list = OpenList();
  for (const char* word : {"b", "A", "c"}) ASSERT_EQ(Command(list, UD_ADD, word), 0);
  EXPECT_EQ(Enumerate(list, 's'), (std::vector<std::string>{"A", "b", "c"}));
  EXPECT_EQ(Enumerate(list, 'u', 'b'), (std::vector<std::string>{"c", "A", "b"}));
  list.enumOrder = 'x';
  EXPECT_EQ(Command(list, UD_BEGIN_ENUM), 8);
  EXPECT_EQ(list.detail, Detail::kBadEnumeration);
  list.enumOrder = 'u';
  // One more than the three words held.
  list.enumLimit = 4;
  EXPECT_EQ(Command(list, UD_BEGIN_ENUM), 8);
  EXPECT_EQ(Command(list, UD_LOOKUP, "a"), 0) << "the index survives enumerations";
}

TEST(UserWordList, MatchesPatternsInStorageOrderAndResumes) {
  UserDictRequest list = OpenList();
  for (const char* word : {"hello", "Hero", "help"}) ASSERT_EQ(Command(list, UD_ADD, word), 0);
  // The flag applies to words as they are added, so it is set for halo alone, which fits h*o and
  // would otherwise be delivered.
  list.excludeNew = 1;
  ASSERT_EQ(Command(list, UD_ADD, "halo"), 0);
  list.excludeNew = 0;
  ASSERT_EQ(Command(list, UD_ADD, "hippo", 16), 0);
  EXPECT_EQ(Command(list, UD_MATCH, "h*o"), 0);
  ASSERT_EQ(list.matchCount, 2) << "excluded and other-language words are not delivered";
  EXPECT_EQ(list.Match(0), "hello");
  EXPECT_EQ(list.Match(1), "Hero");
  // Asking with language 16 adds hippo to the words of language 0, while halo stays out: 2 + 1 =
  // 3.
  EXPECT_EQ(Command(list, UD_MATCH, "h*o", 16), 0);
  EXPECT_EQ(list.matchCount, 3);
  EXPECT_EQ(Command(list, UD_MATCH, "x*"), 8);
  EXPECT_EQ(list.detail, Detail::kNotFound);

  UserDictRequest many = OpenList(8192);
  for (int i = 0; i < 30; ++i) ASSERT_EQ(Command(many, UD_ADD, "word" + std::to_string(i)), 0);
  size_t delivered = 0;
  // Batches are summed until a call finds nothing more, so a word lost between two calls would
  // leave the total short of 30.
  for (int16_t result = Command(many, UD_MATCH, "w*"); result == 0;
       result = Command(many, UD_MATCH))
    delivered += static_cast<size_t>(many.matchCount);
  EXPECT_EQ(delivered, 30u) << "an empty pattern goes on where the last call stopped";
}

// A budget of 512 bytes gives 55 slots, 39 word places and an entry area of 344 bytes.
TEST(UserWordList, EvictsOlderWordsWhenFull) {
  UserDictRequest list = OpenList(512);
  for (int i = 0; i < 39; ++i) ASSERT_EQ(Command(list, UD_ADD, "w" + std::to_string(i)), 0) << i;
  EXPECT_EQ(Command(list, UD_ADD, "extra"), 8) << "full by word count";
  EXPECT_EQ(list.detail, Detail::kListFull);
  // With eviction on, the 159 free bytes hold the word: nothing goes, it takes a spare slot.
  list.evictWhenFull = 1;
  EXPECT_EQ(Command(list, UD_ADD, "extra"), 0);
  EXPECT_EQ(list.evictedCount, 0);
  // The words w0 to w9 take 2 + 2 bytes and w10 to w38 take 3 + 2, together 40 + 145 = 185; extra
  // takes 5 + 2 = 7, which leaves 152.
  EXPECT_EQ(list.stats, (std::array<uint16_t, 4>{40, 0, 344 - 185 - 7, 0}));
  for (int i = 0; i < 39; ++i) EXPECT_EQ(Command(list, UD_LOOKUP, "w" + std::to_string(i)), 0) << i;
  EXPECT_EQ(Command(list, UD_LOOKUP, "extra"), 0);

  // Words of 24 letters take 26 bytes: 13 of them leave 6 bytes free. The 14th needs 26, and the
  // entry after the last terminator before the middle (169) begins at 156: the 7th word goes.
  UserDictRequest bytes = OpenList(512);
  bytes.evictWhenFull = 1;
  const auto word = [](int i) { return std::string(24, static_cast<char>('a' + i)); };
  for (int i = 0; i < 13; ++i) ASSERT_EQ(Command(bytes, UD_ADD, word(i)), 0) << i;
  EXPECT_EQ(bytes.stats[2], 6);
  ASSERT_EQ(Command(bytes, UD_ADD, word(13)), 0);
  EXPECT_EQ(bytes.evictedCount, 1);
  // The evicted entry comes back whole: a leading byte, 24 letters and a zero, the 26 bytes
  // counted above. The zero is built by length because a literal would end at it and add nothing.
  EXPECT_EQ(bytes.evicted, std::string(1, '\x80') + word(6) + std::string(1, '\0'));
  for (int i = 0; i < 14; ++i) EXPECT_EQ(Command(bytes, UD_LOOKUP, word(i)), i == 6 ? 8 : 0) << i;
  EXPECT_EQ(bytes.stats[0], 13);
}

// Random commands against a model: what the list says it holds is what it holds.
TEST(UserWordList, AgreesWithAMapUnderRandomCommands) {
  UserDictRequest list = OpenList(4096);
  std::map<std::string, bool> model;  // the word and its exclude flag
  std::mt19937 random(12);
  const char* stems[] = {"cat", "Cat", "dog", "DOG", "emu", "fox", "gnu", "Hen", "ibis", "jay"};
  for (int round = 0; round < 3000; ++round) {
    // Ten stems and forty numbers give 400 words, few enough that commands often meet a word
    // already held. Stems differing only in case put variants of one word side by side.
    const std::string word = std::string(stems[random() % 10]) + std::to_string(random() % 40);
    switch (random() % 3) {
      case 0: {
        list.excludeNew = static_cast<int16_t>(random() % 2);
        const bool added = Command(list, UD_ADD, word) == 0;
        // A refusal is taken to mean that the word is held already, so the budget must be large
        // enough for the list not to fill during the run.
        EXPECT_EQ(added, !model.count(word)) << word;
        if (added) model[word] = list.excludeNew != 0;
        break;
      }
      case 1: {
        const bool deleted = Command(list, UD_DELETE, word) == 0;
        EXPECT_EQ(deleted, model.erase(word) == 1) << word;
        break;
      }
      default: {
        Command(list, UD_LOOKUP, word);
        const bool exact = list.result == 0 && list.exactIndex >= 0;
        EXPECT_EQ(exact, model.count(word) == 1) << word;
        if (exact) {
          EXPECT_EQ(list.variantExclude[static_cast<size_t>(list.exactIndex)] != 0, model[word]);
        }
      }
    }
    ASSERT_EQ(list.stats[0], static_cast<int16_t>(model.size()));
  }
  std::vector<std::string> expected;
  for (const auto& [word, excluded] : model) expected.push_back(word);
  std::vector<std::string> listed = Enumerate(list, 's');
  // The map orders its keys by byte value. Sorting the listing likewise compares contents only,
  // whatever place the list gives to capitals.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, expected);
}

}  // namespace
}  // namespace crv
