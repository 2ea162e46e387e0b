/*
 * Builds small main dictionaries in memory, often damages chosen bytes, writes them to scratch
 * files and checks how opening and looking up words respond. The tests depend on the file layout:
 * a 1024-byte header, pages of 1024 bytes, then the sections, with 16-bit numbers stored high byte
 * first. Open serves the tests that only need the outcome of opening; the others keep their
 * SpellRequest, because later commands work on the dictionary it holds. Byte positions written
 * into the tests must move along with the layout if that changes.
 */
#include "speller/dictionary/main_dictionary.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "speller/spell_command.h"
#include "speller/word_hash.h"
#include "support/speller/test_dictionaries.h"

namespace crv {
namespace {

// The words mix capitalisation on purpose: "apple" and "Apple" are separate entries, while "NASA"
// and "pH" exist in one form only, which the capitalisation cases further down rely on.
Bytes SmallDictionary(uint8_t language = 16) {
  std::vector<DictionaryWord> words;
  for (const char* word : {"apple", "Apple", "banana", "cherry", "date", "Paris", "NASA", "pH"})
    words.push_back({word});
  MainDictionaryOptions options;
  options.language = language;
  return WriteMainDictionary(words, options).bytes;
}

struct Opened {
  int16_t result;
  uint8_t openStatus;
  uint8_t dictionaryInfo;
};

// The request ends with this function, so the status bytes are copied out and nothing stays open
// for the caller. The default language 16 matches SmallDictionary's default, so a test that
// changes just one of the two gets a mismatch.
Opened Open(const Bytes& bytes, uint8_t language = 16, int16_t variant = 0x10) {
  SpellRequest request;
  const int16_t result =
      OpenRequest(request, WriteScratch("open.dic", bytes), {}, language, variant);
  return {result, request.openStatus, request.dictionaryInfo};
}

// Stores the high byte first: 9999 is 0x270F, so 0x27 goes to at and 0x0F to at + 1. Both
// positions must already exist in bytes.
void Put16(Bytes& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value >> 8);
  bytes[at + 1] = static_cast<uint8_t>(value);
}

TEST(MainDictionary, OpenFailuresSayWhy) {
  const Bytes good = SmallDictionary();
  // One byte less than the 1024-byte header.
  Bytes cut(good.begin(), good.begin() + 1023);
  Bytes wrongMagic = good;
  wrongMagic[0] = 'X';
  Bytes wideKeys = good;
  wideKeys[501] = 5;
  Bytes manyPages = good;
  // At 1024 bytes a page, 9999 pages would need about 10 MB, far more than the file has. The
  // header is consistent in itself, so the failure counts as a read error and not as a bad header.
  Put16(manyPages, 502, 9999);
  Bytes smallIndex = good;
  Put16(smallIndex, 490, 0);
  Bytes shortSections = good;
  shortSections.resize(good.size() - 10);
  const struct {
    const char* name;
    Bytes bytes;
    uint8_t status;
  } cases[] = {{"a header cut short", cut, kOpenReadError},
               {"not a dictionary", wrongMagic, kOpenBadHeader},
               {"keys longer than 4", wideKeys, kOpenBadHeader},
               {"pages beyond the end", manyPages, kOpenReadError},
               {"more pages than the index has", smallIndex, kOpenBadHeader},
               {"sections cut short", shortSections, kOpenReadError}};
  for (const auto& [name, bytes, status] : cases) {
    const Opened opened = Open(bytes);
    EXPECT_EQ(opened.result, kSpellError) << name;
    EXPECT_EQ(opened.openStatus, status) << name;
  }
  SpellRequest request;
  EXPECT_EQ(OpenRequest(request, ScratchPath("absent.dic")), kSpellError);
  EXPECT_EQ(request.openStatus, kOpenFileNotOpened);
  EXPECT_EQ(request.dictionaryState, nullptr) << "nothing stays after a failed open";

  // A file of language 6 is opened with the default request language 16.
  const Opened german = Open(SmallDictionary(6));
  EXPECT_EQ(german.openStatus, kOpenLanguageMismatch);
  // 24 is 16 + 8, two bits, which is reported but still opens. 8 is a single bit, yet too low, and
  // that refuses the file.
  EXPECT_EQ(Open(SmallDictionary(6), 6, 24).dictionaryInfo, kInfoVariantNotABit);
  EXPECT_EQ(Open(SmallDictionary(6), 6, 24).result, 0);
  EXPECT_EQ(Open(SmallDictionary(6), 6, 8).dictionaryInfo, kInfoVariantTooLow);
  EXPECT_EQ(Open(SmallDictionary(6), 6, 8).result, kSpellError);
}

TEST(MainDictionary, PairCodesThatHoldThemselvesAreRefused) {
  std::vector<DictionaryWord> words = {{"apple"}, {"banana"}};
  MainDictionaryOptions options;
  // Twelve-bit codes give 4096 of them, so the top code is 4095 and both arrays patched below have
  // 4096 entries.
  options.codeWidth = 12;
  Bytes bytes = WriteMainDictionary(words, options).bytes;
  // Shows that the file opens before it is patched, so the refusal at the end comes from the
  // changed bytes alone.
  ASSERT_EQ(Open(bytes).result, 0);
  // The top code is a pair; make its first half itself.
  const size_t pages = bytes[503];
  const size_t offsetsAt = 1024 * (1 + pages) + 255;  // after the fragment text
  const size_t top = 4095;
  // The low four bits of this byte and the eight bits of the length entry together make one 12-bit
  // half of the pair. Setting all of them gives 0xFFF, which is 4095, the top code itself;
  // following it would never reach plain text.
  bytes[offsetsAt + top * 2 + 1] = static_cast<uint8_t>(bytes[offsetsAt + top * 2 + 1] | 0x0F);
  const size_t lengthsAt = offsetsAt + 4096 * 2;
  bytes[lengthsAt + top] = 0xFF;
  const Opened opened = Open(bytes);
  EXPECT_EQ(opened.result, kSpellError);
  EXPECT_EQ(opened.openStatus, kOpenBadHeader);
}

TEST(MainDictionary, APageIsReadOnceForWordsOnIt) {
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, WriteScratch("small.dic", SmallDictionary())), 0);
  request.function = SF_CHECK;
  EXPECT_EQ(SpellCommand("apple", request), kSpellCorrect);
  request.function = SF_CHECK;
  EXPECT_EQ(SpellCommand("cherry", request), kSpellCorrect);
  // Both words lie on one page, so the second lookup must be served from the page already held.
  // The counter would be 2 if each check read it again.
  EXPECT_EQ(request.dictionaryState->pageReads, 1u);
  // "APPLE" passes because capitals are accepted for a lower-case entry, but "PH" is only
  // corrected, since the stored "pH" has a capitalisation of its own.
  const struct {
    const char* word;
    int16_t result;
  } cases[] = {{"Apple", kSpellCorrect},  {"APPLE", kSpellCorrect}, {"NASA", kSpellCorrect},
               {"nasa", kSpellCorrected}, {"pH", kSpellCorrect},    {"PH", kSpellCorrected},
               {"ph", kSpellCorrected},   {"aple", kSpellNotFound}};
  for (const auto& [word, result] : cases) {
    request.function = SF_CHECK;
    EXPECT_EQ(SpellCommand(word, request), result) << word;
  }
}

TEST(MainDictionary, DialectBytesChooseTheEntries) {
  // The request's variant is 0x11. Dialect 0x12 shares only 0x10 with it, 0x31 shares both 0x10
  // and 0x01. One common bit is therefore not enough for an entry to count.
  std::vector<DictionaryWord> words = {{.spelling = "colour", .dialect = 0x12},
                                       {.spelling = "color", .dialect = 0x31}};
  SpellRequest request;
  ASSERT_EQ(OpenRequest(request, WriteScratch("dialect.dic", WriteMainDictionary(words).bytes), {},
                        16, 0x11),
            0);
  request.function = SF_CHECK;
  EXPECT_EQ(SpellCommand("colour", request), kSpellNotFound);
  request.function = SF_CHECK;
  EXPECT_EQ(SpellCommand("color", request), kSpellCorrect);
}

// A file is a stranger: damaged and cut dictionaries answer, and answer soon.
// The hash section as its fields say: three arrays of S bytes (the length, the second check byte,
// the first check byte c0), probed from hash & (S - 1); after a miss the step 3 - c0 grows by
// 2 x c0 and the slot moves on by it, modulo S. A word that only the hash section holds is found
// on the second probe only where that sequence puts it.
TEST(MainDictionary, TheHashSectionIsProbedAsItsFieldsSay) {
  constexpr size_t kSlots = 64;
  std::string word;
  WordHash hash;
  for (char c = 'a'; c <= 'z'; ++c) {
    word = std::string("zqx") + c + "v";
    hash = HashWord(word);
    // The two candidate slots are 2 x c0 apart, so they coincide when c0 is a multiple of 32. With
    // c0 = 32, +35 and -29 are the same slot modulo 64, and the test could not tell the orders
    // apart.
    if ((2 * (hash.check & 0xFF)) % kSlots != 0) break;  // the two orders part ways
  }
  const size_t c0 = hash.check & 0xFF, c1 = hash.check >> 8;
  const size_t first = hash.hash & (kSlots - 1);
  // With first = 60 and c0 = 10, the right order probes (60 + 13) % 64 = 9, the wrong one (60 - 7)
  // % 64 = 53. Adding kSlots * 4 = 256 keeps the subtraction from going below zero, as c0 is at
  // most 255.
  const struct {
    size_t slot;
    int16_t result;
  } cases[] = {{(first + 3 + c0) % kSlots, kSpellCorrect},
               {(first + kSlots * 4 + 3 - c0) % kSlots, kSpellNotFound}};
  for (const auto& [slot, result] : cases) {
    MainDictionaryOptions options;
    options.hashSection.assign(3 * kSlots, 0);
    const auto put = [&](size_t at, uint8_t check0) {
      options.hashSection[at] = static_cast<uint8_t>(word.size());
      options.hashSection[kSlots + at] = static_cast<uint8_t>(c1);
      options.hashSection[2 * kSlots + at] = check0;
    };
    // Length and second check byte agree with the word, so only the first check byte shows that
    // this entry is another word and sends the probe onward.
    put(first, static_cast<uint8_t>(c0 ^ 0x55));  // another word of the same length
    put(slot, static_cast<uint8_t>(c0));
    SpellRequest request;
    ASSERT_EQ(OpenRequest(request, WriteScratch("hashed.dic",
                                                WriteMainDictionary({{"apple"}}, options).bytes)),
              0);
    request.function = SF_CHECK;
    EXPECT_EQ(SpellCommand(word, request), result) << "slot " << slot;
  }
}

TEST(MainDictionary, DamagedFilesEndPromptly) {
  const Bytes good = SmallDictionary();
  // The fixed seed makes the same damage in each run, so a failing round can be repeated.
  std::mt19937 random(9);
  for (int round = 0; round < 900; ++round) {
    Bytes bytes = good;
    if (round % 3 == 0) {
      // The remainder is below the full size, so the file always loses at least one byte and may
      // end up empty.
      bytes.resize(random() % bytes.size());
    } else if (round % 3 == 1) {
      // The sizes, counts and widths of the header.
      for (int n = 0; n < 2; ++n)
        bytes[392 + random() % (526 - 392)] = static_cast<uint8_t>(random());
    } else {
      for (int n = 0; n < 8; ++n)
        bytes[1024 + random() % (bytes.size() - 1024)] = static_cast<uint8_t>(random());
    }
    SpellRequest request;
    // Refusing a damaged file is a fine answer. The commands below run only on files that still
    // open, and they expect no particular result: returning at all is the test.
    if (OpenRequest(request, WriteScratch("damaged.dic", bytes)) != 0) continue;
    for (const char* word : {"apple", "banana", "zzz", "Paris", "a?p*"}) {
      request.function = SF_CHECK;
      SpellCommand(word, request);
      request.function = SF_SUGGEST;
      // The empty word asks for the next step of suggestions. Twelve steps are the ceiling, since
      // damaged data may never lead to kSpellNotFound.
      for (int step = 0; step < 12 && SpellCommand("", request) != kSpellNotFound; ++step) {
      }
      request.function = SF_MATCH;
      SpellCommand(word, request);
      request.function = SF_LETTERS;
      SpellCommand(word, request);
    }
  }
}

}  // namespace
}  // namespace crv
