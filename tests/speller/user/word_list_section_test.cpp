/*
 * Checks how a user word list is stored in a drawing and read back. Lists are written to a memory
 * file, compared byte by byte, read again the way the section loader does it, and enumerated into
 * short strings that show all a word carries. Hand-built records supply the damaged input that the
 * writer would not produce. The last tests go through CSpellerSection and the registered factory,
 * so that loading a whole drawing is covered too.
 */
#include "speller/user/word_list_section.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/global_block.h"
#include "crvrendr/system.h"
#include "model/section_loader.h"
#include "support/model/riff_builder.h"
#include "support/model/scoped_registry.h"
#include "support/model/stream_fixtures.h"

namespace crv {
namespace {

constexpr int32_t kBudget = 4096;

// A memory file holding what the list writes, or nothing when the write fails.
Bytes WrittenFile(CUserWordList& list) {
  // The buffers are allocated before the stream is opened, and the empty file name goes with the
  // memory file flag.
  CRiffStream writer(kWriteRaw, kStreamMemoryFile, 0, 0, 0);
  EXPECT_TRUE(writer.AllocateBuffers());
  EXPECT_TRUE(writer.OpenForWrite(""));
  if (!list.Write(writer)) return {};
  // Close hands the finished file over as a global block, which is then the caller's to free; the
  // bytes are copied out first.
  HGLOBAL block = 0;
  EXPECT_TRUE(writer.Close(true, &block));
  Bytes file = CopyFromGlobalBlock(block);
  EXPECT_TRUE(GlobalFree(block));
  return file;
}

// Reads the file's first LIST into the list, as the section loader does.
bool ReadFile(const Bytes& file, CUserWordList& list) {
  MemoryStreamReader reader(file);
  EXPECT_TRUE(reader.opened());
  CRiffStream& stream = reader.stream();
  bool isList = false;
  uint32_t type = 0;
  // Each pass climbs back to the top level before it asks for the next chunk, so a plain chunk
  // such as "prop" is left behind unread. Running out of chunks before a LIST turns up makes the
  // read fail.
  do {
    isList = false;
    if (!stream.AscendTo(0, false) || stream.NextChunk(isList, type) != ChunkResult::Entered)
      return false;
  } while (!isList);
  return list.Read(stream, type);
}

// The bytes of the "dict" chunk of a written file.
Bytes DictBytes(const Bytes& file) {
  MemoryStreamReader reader(file);
  EXPECT_TRUE(reader.EnterFirstChunk());
  return reader.ReadAll();
}

// Takes one byte past the view to include the terminator, so "abc" gives 4 bytes. The view must
// cover a whole literal or std::string; a cut-out part would pick up its next letter instead.
Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end() + 1); }

// A record is a fixed head, made of language, exclude flag, two break mask words and length,
// followed by the text. The length is passed separately from the text so that a test can make them
// disagree; in a good record it counts the terminator.
Bytes Record(int16_t language, int16_t exclude, uint32_t first, uint32_t second, int16_t length,
             const Bytes& text) {
  return Concat({Half(static_cast<uint16_t>(language)), Half(static_cast<uint16_t>(exclude)),
                 Word(first), Word(second), Half(static_cast<uint16_t>(length)), text});
}

// The "prop" chunk stands before the list so that a reader has to skip it to find the words.
Bytes UserWordsFile(const Bytes& dict, std::string_view chunk = "dict") {
  return Kq8File(0, {Chunk("prop", {}), List("didc", {Chunk(chunk, Blocks(1, dict))})});
}

// Shows each word as text, "!" if excluded, language, and "/" with the mask if it has breaks: an
// excluded "Colour" of language 16 becomes "Colour!16". The words come in storage order, not
// sorted.
std::vector<std::string> Words(CUserWordList& list) {
  UserDictRequest& request = list.request();
  request.enumOrder = 'u';
  request.enumDirection = 'f';
  // The limit is the list's word count, so the enumeration can reach the last word.
  request.enumLimit = request.stats[0];
  request.command = UD_BEGIN_ENUM;
  EXPECT_EQ(UserDictionaryCommand({}, 0, 0, request), 0);
  std::vector<std::string> words;
  request.command = UD_NEXT;
  while (UserDictionaryCommand({}, 0, 0, request) == 0)
    words.push_back(
        request.enumWord + (request.enumExclude ? "!" : "") + std::to_string(request.enumLanguage) +
        (request.breakMask.empty() ? "" : "/" + std::to_string(request.breakMask.bits)));
  // The enumeration is closed before returning, since the tests go on to use the same list.
  request.command = UD_END_ENUM;
  EXPECT_EQ(UserDictionaryCommand({}, 0, 0, request), 0);
  return words;
}

TEST(UserWordListSection, AWordWithABreakIsStoredPlainWithItsMaskBit) {
  CUserWordList list(kBudget);
  ASSERT_TRUE(list.valid());
  UserWordRecord record;
  // Bit 1 is the break after the second letter, hy-phen. Bits count from the top of the first
  // word, which makes it 0x40000000 in the file. The stored length is 7, six letters and the
  // terminator, because the '=' kept in memory is not written.
  record.breaks.Set(1);
  EXPECT_TRUE(list.AddWord("hyphen", &record));
  EXPECT_EQ(list.request().table->area[3], '=') << "stored as hy=phen";
  const Bytes file = WrittenFile(list);
  EXPECT_EQ(DictBytes(file), Concat({Half(1), Record(0, 0, 0x40000000, 0, 7, Text("hyphen"))}));
  CUserWordList back(kBudget);
  ASSERT_TRUE(ReadFile(file, back));
  EXPECT_EQ(Words(back), std::vector<std::string>{"hyphen0/" + std::to_string(record.breaks.bits)});
}

TEST(UserWordListSection, ListsRoundTripByteForByteInStorageOrder) {
  CUserWordList list(kBudget);
  const UserWordRecord excluded{.language = 16, .exclude = kExcludeFlag};
  // The mask's first word is 0 and its second is 1, so this entry shows that the second word
  // survives the trip as well.
  const UserWordRecord french{.language = 5, .breaks = BreakMask::FromWords(0, 1)};
  // 64 letters are the longest word a record can carry: with the terminator its length is 65, and
  // 66 is refused below.
  const std::string longest(64, 'q');
  EXPECT_TRUE(list.AddWord("zebra"));
  EXPECT_TRUE(list.AddWord("Colour", &excluded));
  EXPECT_TRUE(list.AddWord(longest, &french));
  EXPECT_TRUE(list.AddWord("abc"));
  const Bytes file = WrittenFile(list);
  CUserWordList back(kBudget);
  ASSERT_TRUE(ReadFile(file, back));
  EXPECT_TRUE(back.valid());
  EXPECT_EQ(Words(back), Words(list));
  EXPECT_EQ(Words(back).front(), "zebra0");
  // Writing the copy again must give the same bytes, which covers anything that Words does not
  // show.
  EXPECT_EQ(WrittenFile(back), file);
}

TEST(UserWordListSection, AnEmptyListWritesACountAlone) {
  CUserWordList list(kBudget);
  const Bytes file = WrittenFile(list);
  EXPECT_EQ(DictBytes(file), Half(0));
  CUserWordList back(kBudget);
  EXPECT_TRUE(ReadFile(file, back));
  EXPECT_EQ(back.request().stats[0], 0);
}

// The record inside is a good one, so the chunk's name alone must be why no word arrives. The read
// still succeeds and the list stays valid.
TEST(UserWordListSection, AListWhoseFirstChunkIsNotDictReadsAsEmpty) {
  CUserWordList list(kBudget);
  EXPECT_TRUE(
      ReadFile(UserWordsFile(Concat({Half(1), Record(0, 0, 0, 0, 4, Text("abc"))}), "word"), list));
  EXPECT_TRUE(list.valid());
  EXPECT_EQ(list.request().stats[0], 0);
}

TEST(UserWordListSection, CutAndDamagedRecordsFailAndKeepTheWordsBefore) {
  // Each case puts this good record first and a damaged one second under a count of 2, so the
  // failure comes after one word has already been stored.
  const Bytes good = Record(0, 0, 0, 0, 4, Text("abc"));
  const struct {
    const char* name;
    Bytes damaged;
  } cases[] = {
      {"cut head", Bytes(good.begin(), good.begin() + 9)},
      {"cut text", Bytes(good.begin(), good.end() - 1)},
      {"length 0", Record(0, 0, 0, 0, 0, {})},
      {"length 1", Record(0, 0, 0, 0, 1, {0})},
      {"length -2", Record(0, 0, 0, 0, -2, Text("x"))},
      {"length 66", Record(0, 0, 0, 0, 66, Text(std::string(65, 'a')))},
      {"no terminator", Record(0, 0, 0, 0, 3, {'x', 'y', 'z'})},
      {"stored twice", Record(0, 0, 0, 0, 4, Text("abc"))},
      {"language 40", Record(40, 0, 0, 0, 4, Text("xyz"))},
  };
  for (const auto& [name, damaged] : cases) {
    CUserWordList list(kBudget);
    EXPECT_FALSE(ReadFile(UserWordsFile(Concat({Half(2), good, damaged})), list)) << name;
    // A failed read marks the list invalid but does not empty it: "abc" can still be enumerated,
    // and just once where the second record repeats it.
    EXPECT_FALSE(list.valid()) << name;
    EXPECT_EQ(Words(list), std::vector<std::string>{"abc0"}) << name;
  }
  // One byte is too short even for the two-byte count.
  CUserWordList cut(kBudget);
  EXPECT_FALSE(ReadFile(UserWordsFile({0x01}), cut));
}

TEST(UserWordListSection, AFailedWriteEndsTheEnumeration) {
  CUserWordList list(kLargestWordBudget);
  // The records come to about 68 KB: 3000 heads of 14 bytes and nearly 26 KB of text. Write itself
  // must report the failure, before Close is called.
  for (int i = 0; i < 3000; ++i) ASSERT_TRUE(list.AddWord("word" + std::to_string(i)));
  CRiffStream writer(kWriteRaw, 0, 0, 0, 0);
  ASSERT_TRUE(writer.AllocateBuffers());
  // On Linux this device opens normally and refuses every write for lack of space.
  ASSERT_TRUE(writer.OpenForWrite("/dev/full"));
  EXPECT_FALSE(list.Write(writer));
  (void)writer.Close(false, nullptr);
  // Write walks the list with an enumeration of its own. If the failure left that one open, the
  // new enumeration or the addition after it could suffer.
  EXPECT_EQ(Words(list).size(), 3000u);
  EXPECT_TRUE(list.AddWord("later"));
}

TEST(UserWordListSection, TheSpellerSectionForwardsToItsList) {
  CSpellerSection section(kBudget);
  EXPECT_EQ(section.kind(), kSectionUserWords);
  ASSERT_TRUE(ReadFile(UserWordsFile(Concat({Half(1), Record(16, 0, 0, 0, 4, Text("abc"))})),
                       section.list()));
  EXPECT_EQ(section.GetRequest().stats[0], 1);
  EXPECT_EQ(Words(section.list()), std::vector<std::string>{"abc16"});
}

// The parameters are unused but belong to the signature under which section factories are
// registered.
std::unique_ptr<CSection> MakeSpellerSection(CRiffStream&, uint32_t) {
  return std::make_unique<CSpellerSection>(kBudget);
}

TEST(UserWordListSection, ADrawingLoadsItsListThroughTheRegisteredFactory) {
  const ScopedRegistry registry;
  RegisterService(SectionFactoryId(kSectionUserWords), &MakeSpellerSection);
  const TemporaryFolder folder;
  const auto load = [&](const Bytes& dict) {
    // Every call overwrites the same file, so the damaged drawing replaces the good one.
    WriteWholeFile(folder / "words.kq8", UserWordsFile(dict));
    auto document = std::make_unique<CDrawingDocument>();
    document->SetFileName(folder / "words.kq8");
    EXPECT_TRUE(LoadDrawingSections(*document, {}));
    return document;
  };
  const auto good = load(Concat({Half(1), Record(0, 0, 0, 0, 4, Text("abc"))}));
  // The "prop" chunk yields no section, so the word list is the only one.
  ASSERT_EQ(good->sections().size(), 1u);
  auto* section = dynamic_cast<CSpellerSection*>(good->sections().front().get());
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(Words(section->list()), std::vector<std::string>{"abc0"});
  // A length of 70 is over the limit of 65. The load as a whole still succeeds, as the lambda
  // expects, and the drawing just has no word list.
  EXPECT_TRUE(load(Concat({Half(1), Record(0, 0, 0, 0, 70, Text("abc"))}))->sections().empty())
      << "a damaged list is dropped";
}

}  // namespace
}  // namespace crv
