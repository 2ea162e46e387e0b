#include "text/objects/body_records.h"

#include <gtest/gtest.h>

#include <cstring>

#include "model/primitives/path_primitive.h"
#include "model/riff/riff_stream.h"
#include "support/model/scoped_registry.h"
#include "support/model/stream_fixtures.h"
#include "support/text/objects/text_streams.h"
#include "text/objects/text_formats.h"
#include "text/objects/text_object.h"

namespace crv {
namespace {

// Little-endian words, as the stream stores them.
void Put32(Bytes& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void Put16(Bytes& bytes, uint16_t value) {
  bytes.push_back(static_cast<uint8_t>(value));
  bytes.push_back(static_cast<uint8_t>(value >> 8));
}
void PutItem(Bytes& bytes, uint32_t code, const Bytes& data) {
  Put32(bytes, code);
  Put32(bytes, static_cast<uint32_t>(data.size()));
  bytes.insert(bytes.end(), data.begin(), data.end());
}

// A text object record around `body`, with empty base fields.
Bytes TextObjectRecord(const Bytes& body, int32_t index = 0) {
  Bytes record;
  Put32(record, kTagObjectFrame);
  Put32(record, static_cast<uint32_t>(index));
  Put32(record, 0x8000005E);
  Put32(record, kTagBaseFields);
  Put32(record, kTagBaseFieldsEnd);
  record.insert(record.end(), body.begin(), body.end());
  Put32(record, 0x8000005F);
  Put32(record, kTagObjectFrameEnd);
  return record;
}

Bytes PlainBodyGroup(const Bytes& text, uint32_t textLength) {
  Bytes body;
  Put32(body, kTagTextBody);
  Put32(body, 0);
  Put32(body, kItemPlainText);
  Put32(body, textLength);
  body.insert(body.end(), text.begin(), text.end());
  Bytes anchor;
  Put32(anchor, 1000);
  Put32(anchor, 2000);
  PutItem(body, kItemAnchor, anchor);
  Put32(body, kTagTextBodyEnd);
  return body;
}

RefPtr<CTextObject> PlainText(const char* text, LongPoint anchor = {}) {
  FontRecord font;
  font.height = 1000;
  std::strcpy(font.face.data(), "Liberation Sans");
  auto body = MakeRef<CTextBody>(text, &font, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  body->settings().anchor = anchor;
  return MakeRef<CTextObject>(body);
}

CTextBody* BodyOf(const RefPtr<CDrawingObject>& object) {
  auto* text = dynamic_cast<CTextObject*>(object.get());
  return text ? text->GetBody() : nullptr;
}

class TextRecords : public testing::Test {
 protected:
  ScopedRegistry registry_;
  ScopedTextClasses classes_;
};

TEST_F(TextRecords, PlainBodyWritesItsItemsAndReadsBackWhole) {
  // Written as its only holder keeps it: unshared, under index 0.
  std::vector<RefPtr<CDrawingObject>> objects;
  objects.push_back(PlainText("Hello", {100, -200}));
  const Bytes items = WriteObjectItems(objects);
  objects.clear();
  // The body group: shared index 0, the text with its zero byte, anchor, alignments, path
  // adjustment, then the attribute block.
  Bytes expected;
  Put32(expected, kTagTextBody);
  Put32(expected, 0);
  PutItem(expected, kItemPlainText, {'H', 'e', 'l', 'l', 'o', 0});
  Bytes anchor;
  Put32(anchor, 100);
  Put32(anchor, static_cast<uint32_t>(-200));
  PutItem(expected, kItemAnchor, anchor);
  Bytes alignments;
  Put16(alignments, 5);
  Put16(alignments, 2);
  PutItem(expected, kItemAlignments, alignments);
  PutItem(expected, kItemPathAdjust, {0, 0});
  Put32(expected, kTagAttributeBlock);
  const auto at = std::search(items.begin(), items.end(), expected.begin(), expected.end());
  EXPECT_NE(at, items.end());

  std::vector<RefPtr<CDrawingObject>> read;
  ASSERT_TRUE(ReadObjectItems(items, read));
  ASSERT_EQ(read.size(), 1u);
  const CTextBody* body = BodyOf(read[0]);
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->isPlain());
  EXPECT_EQ(body->settings().text, "Hello");
  EXPECT_EQ(body->settings().anchor, (LongPoint{100, -200}));
  ASSERT_NE(body->GetFontRecord(), nullptr);
  EXPECT_EQ(body->GetFontRecord()->height, 1000);
  EXPECT_EQ(body->owner(), read[0].get());
  EXPECT_EQ(WriteObjectItems(read), items);
}

TEST_F(TextRecords, EmptyPlainTextStoresOneZeroByte) {
  const Bytes items = WriteObjectItems({PlainText("")});
  Bytes expected;
  PutItem(expected, kItemPlainText, {0});
  EXPECT_NE(std::search(items.begin(), items.end(), expected.begin(), expected.end()), items.end());
}

TEST_F(TextRecords, PlainTextEndsAtItsZeroByteOrItsLength) {
  const struct {
    Bytes stored;
    std::string text;
  } cases[] = {{{'a', 'b', 0, 'c'}, "ab"}, {{'a', 'b', 'c'}, "abc"}, {{}, ""}};
  for (const auto& [stored, text] : cases) {
    const Bytes items =
        TextObjectRecord(PlainBodyGroup(stored, static_cast<uint32_t>(stored.size())));
    std::vector<RefPtr<CDrawingObject>> read;
    ASSERT_TRUE(ReadObjectItems(items, read));
    ASSERT_EQ(read.size(), 1u);
    ASSERT_NE(BodyOf(read[0]), nullptr);
    EXPECT_EQ(BodyOf(read[0])->settings().text, text);
  }
}

TEST_F(TextRecords, AStoredLengthBeyondTheBytesFailsWithoutReservingIt) {
  // Four gigabytes announced, three bytes there.
  const Bytes items = TextObjectRecord(PlainBodyGroup({'a', 'b', 'c'}, 0xFFFFFFF0u));
  std::vector<RefPtr<CDrawingObject>> read;
  EXPECT_FALSE(ReadObjectItems(items, read));
  Bytes image = TextObjectRecord([] {
    Bytes body;
    Put32(body, kTagTextBody);
    Put32(body, 0);
    Put32(body, kItemEngineImage);
    Put32(body, 0x7FFFFFFF);
    Put32(body, 0);
    return body;
  }());
  read.clear();
  EXPECT_FALSE(ReadObjectItems(image, read));
}

TEST_F(TextRecords, ASharedBodyIsWrittenOnceAndNamedAfter) {
  std::vector<RefPtr<CDrawingObject>> objects;
  objects.push_back(PlainText("shared"));
  objects.push_back(MakeRef<CTextObject>(RefPtr<CTextBody>(BodyOf(objects[0]))));
  const Bytes items = WriteObjectItems(objects);
  objects.clear();
  // The first body group enters the body under a positive index; the second is the negative
  // of it alone.
  Bytes open;
  Put32(open, kTagTextBody);
  const auto first = std::search(items.begin(), items.end(), open.begin(), open.end());
  ASSERT_NE(first, items.end());
  const auto second = std::search(first + 4, items.end(), open.begin(), open.end());
  ASSERT_NE(second, items.end());
  int32_t firstIndex = 0;
  int32_t secondIndex = 0;
  uint32_t closing = 0;
  std::memcpy(&firstIndex, &*(first + 4), 4);
  std::memcpy(&secondIndex, &*(second + 4), 4);
  std::memcpy(&closing, &*(second + 8), 4);
  EXPECT_GT(firstIndex, 0);
  EXPECT_EQ(secondIndex, -firstIndex);
  EXPECT_EQ(closing, kTagTextBodyEnd);

  std::vector<RefPtr<CDrawingObject>> read;
  ASSERT_TRUE(ReadObjectItems(items, read));
  ASSERT_EQ(read.size(), 2u);
  ASSERT_NE(BodyOf(read[0]), nullptr);
  EXPECT_EQ(BodyOf(read[0]), BodyOf(read[1]));
  EXPECT_EQ(BodyOf(read[0])->settings().text, "shared");
  EXPECT_EQ(WriteObjectItems(read), items);
}

TEST_F(TextRecords, ABackReferenceToAnotherKindOfObjectNamesNoBody) {
  // The first record is a text object registered under index 1; the second names index 1 as a
  // body, but what is there is a drawing object.
  Bytes items = TextObjectRecord(PlainBodyGroup({'x', 0}, 2), 1);
  Bytes reference;
  Put32(reference, kTagTextBody);
  Put32(reference, static_cast<uint32_t>(-1));
  Put32(reference, kTagTextBodyEnd);
  const Bytes second = TextObjectRecord(reference);
  items.insert(items.end(), second.begin(), second.end());
  std::vector<RefPtr<CDrawingObject>> read;
  ASSERT_TRUE(ReadObjectItems(items, read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_NE(BodyOf(read[0]), nullptr);
  EXPECT_EQ(BodyOf(read[1]), nullptr);
}

}  // namespace
}  // namespace crv
