/*
 * Exercises a property bag in memory and through its stream form: flags, numbered and named
 * entries, copying, and what reading keeps or drops. Written and Read are the two halves of a
 * round trip, but Read takes the items without the opening tag and wants Tag(0x99) behind them to
 * show where the reading stopped. Names turn into keys through the registry, so a test that uses
 * them holds a ScopedRegistry, and a bag and the one read back must share it to compare equal.
 */
#include "model/property_bag.h"

#include <gtest/gtest.h>

#include "model/riff/riff_stream.h"
#include "support/model/riff_builder.h"
#include "support/model/scoped_registry.h"
#include "support/model/stream_fixtures.h"

namespace crv {
namespace {

Bytes Written(const CPropertyBag& bag) {
  return WrittenItems([&](CRiffStream& stream) { EXPECT_TRUE(WritePropertyBag(stream, bag)); });
}

// Reads a bag from `items`, which follow its opening tag.
CPropertyBag Read(const Bytes& items) {
  // The caller ends `items` with Tag(0x99). Finding just that tag left over proves that the reader
  // took the bag's closing tag and nothing beyond it.
  MemoryStreamReader reader(ItemFile(items));
  EXPECT_TRUE(reader.EnterFirstChunk());
  CPropertyBag bag;
  EXPECT_TRUE(ReadPropertyBag(reader.stream(), bag));
  EXPECT_EQ(reader.ReadAll(), Tag(0x99)) << "the bag ends at its closing tag";
  return bag;
}

TEST(PropertyBag, FlagsAnswerForOneAndTwoAndTheMapForTheRest) {
  CPropertyBag bag;
  // The value starts at 5, which neither flag can answer, so a call that left it alone would show.
  int16_t value = 5;
  EXPECT_TRUE(bag.GetValue(kPropertyVisible, value));
  EXPECT_EQ(value, 1);
  EXPECT_TRUE(bag.GetValue(kPropertyFlag, value));
  EXPECT_EQ(value, 0);
  // 2 has bit 0 clear, so it turns the visible flag off and flags() becomes 0.
  EXPECT_TRUE(bag.SetValue(kPropertyVisible, 2)) << "bit 0 counts";
  EXPECT_EQ(bag.flags(), 0);

  bag.SetValue(40, 7);
  bag.SetValue(13, -1);
  bag.SetString(41, "text");
  std::string text;
  // A number can be read as a string and comes out as its decimal text, but not the other way
  // round, as key 41 shows below.
  EXPECT_TRUE(bag.GetString(40, text));
  EXPECT_EQ(text, "7");
  EXPECT_TRUE(bag.GetString(13, text));
  EXPECT_EQ(text, "-1");
  EXPECT_FALSE(bag.GetValue(41, value)) << "a string is not a number";
  EXPECT_FALSE(bag.GetString(42, text));

  // Setting nullopt removes an entry, whether it was stored as a number or as a string.
  bag.SetString(40, std::nullopt);
  bag.SetString(13, std::nullopt);
  bag.SetString(41, std::nullopt);
  EXPECT_TRUE(bag.entries().empty());
  EXPECT_FALSE(bag.GetValue(40, value));

  CPropertyBag copy;
  bag.SetString(50, "kept");
  CPropertyBag::CopyFrom(bag, copy);
  // A new bag is visible, so the 0 here shows that the flags were copied along with the entries.
  EXPECT_EQ(copy.flags(), 0);
  EXPECT_TRUE(copy.GetString(50, text));
  EXPECT_EQ(text, "kept");
}

TEST(PropertyBag, CopiesHoldTheirOwnEntriesAndAnEmptySourceClearsTheTarget) {
  CPropertyBag bag;
  bag.SetValue(40, 7);
  CPropertyBag copy = bag;
  copy.SetValue(40, 8);
  copy.SetString(41, "more");
  int16_t value = 0;
  EXPECT_TRUE(bag.GetValue(40, value));
  EXPECT_EQ(value, 7);
  EXPECT_EQ(bag.entries().size(), 1u);
  EXPECT_EQ(copy.entries().size(), 2u);

  CPropertyBag::CopyFrom(CPropertyBag{}, copy);
  EXPECT_TRUE(copy.entries().empty());
  EXPECT_TRUE(copy.IsDefault());
  EXPECT_FALSE(copy.GetValue(40, value));
  bag.Destroy();
  EXPECT_TRUE(bag.IsDefault());
  std::string text;
  EXPECT_FALSE(bag.GetString(40, text));
}

TEST(PropertyBag, WritesOnlyWhatDiffersFromTheDefault) {
  CPropertyBag bag;
  // A default bag writes nothing at all, not even the opening and closing tags of an empty group.
  EXPECT_EQ(Written(bag), Bytes{});
  bag.SetValue(kPropertyVisible, 0);
  EXPECT_EQ(Written(bag), Concat({Tag(0x80000010), Item(16, Half(0)), Tag(0x80000011)}));
}

TEST(PropertyBag, RoundTripsNumberedAndNamedEntries) {
  const ScopedRegistry registry;
  CPropertyBag bag;
  bag.SetValue(133, 0x0200);
  bag.SetString(7, "seven");
  ASSERT_TRUE(bag.SetValueByName("Weight", -3));
  ASSERT_TRUE(bag.SetStringByName("Author", "Ann"));
  const Bytes items = Written(bag);
  // The groups come out in a fixed order, not that of the calls above: numbered strings, numbered
  // values, named values, named strings. Within each, item 17 is the key and item 18 the value; -3
  // is written as the 16 bits 0xFFFD.
  EXPECT_EQ(items,
            Concat({Tag(0x80000010), Tag(0x80000016), Item(17, Half(7)),
                    Item(18, Bytes{'s', 'e', 'v', 'e', 'n'}), Tag(0x80000017), Tag(0x80000018),
                    Item(17, Half(133)), Item(18, Half(0x0200)), Tag(0x80000019), Tag(0x80000014),
                    Item(17, Bytes{'W', 'e', 'i', 'g', 'h', 't'}), Item(18, Half(0xFFFD)),
                    Tag(0x80000015), Tag(0x80000012), Item(17, Bytes{'A', 'u', 't', 'h', 'o', 'r'}),
                    Item(18, Bytes{'A', 'n', 'n'}), Tag(0x80000013), Tag(0x80000011)}));

  // The first four bytes are the bag's opening tag, which Read does not expect.
  const CPropertyBag read = Read(Concat({Bytes(items.begin() + 4, items.end()), Tag(0x99)}));
  EXPECT_EQ(read.entries(), bag.entries());
  std::string author;
  EXPECT_TRUE(read.GetString(CServiceRegistry::FindOrAddPropertyName("Author", false), author));
  EXPECT_EQ(author, "Ann");

  // Number 133 gets a name without an entry being touched, and the walk below then meets it ahead
  // of the two names the bag added. Number 7 has none and does not appear.
  SetNumberedName(133, "Version");
  CPropertyNameTable::Position position;
  std::vector<std::string> names;
  for (auto name = FirstPropertyName(position); name; name = NextPropertyName(position))
    names.emplace_back(name->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Version", "Weight", "Author"}));
  EXPECT_EQ(GetPropertyName(133), "Version");
  EXPECT_EQ(GetPropertyName(0x10000 + 7), std::nullopt);
}

TEST(PropertyBag, ReadingKeepsWhatItCanAndSkipsTheRest) {
  // One entry survives. Key 20 has a value of one byte where a number needs two, key 21 sits in an
  // unknown group, and key 22's group is closed by the wrong tag. The name is cut at its
  // terminator and becomes "A". Of the flags item just the first half counts, giving 3.
  const Bytes items =
      Concat({Item(16, Concat({Half(0x0003), Half(0xFFFF)})),
              // A number item too short to hold one, and an unknown item inside the group.
              Tag(0x80000018), Item(17, Half(20)), Item(5, Half(1)), Item(18, FromHex("09")),
              Tag(0x80000019),
              // A name with a terminator inside it, and an unknown group.
              Tag(0x80000012), Item(17, Bytes{'A', 0, 'B'}), Item(18, Bytes{'x'}), Tag(0x80000013),
              Tag(0x80000040), Item(17, Half(21)), Tag(0x80000041),
              // Closed by another group's tag: dropped.
              Tag(0x80000016), Item(17, Half(22)), Item(18, Bytes{'y'}), Tag(0x80000019),
              Tag(0x80000011), Tag(0x99)});
  {
    const ScopedRegistry registry;
    const CPropertyBag bag = Read(items);
    EXPECT_EQ(bag.flags(), 3);
    EXPECT_EQ(bag.entries().size(), 1u);
    std::string text;
    EXPECT_TRUE(bag.GetString(CServiceRegistry::FindOrAddPropertyName("A", false), text));
    EXPECT_EQ(text, "x");
  }
  // The registry went with the scope above, so the same items now lose the entry for "A" too.
  EXPECT_TRUE(Read(items).entries().empty()) << "without a registry names have no key";
}

}  // namespace
}  // namespace crv
