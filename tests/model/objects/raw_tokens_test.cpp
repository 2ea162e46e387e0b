// Records of classes that nothing here reads, kept as raw tokens: what they nest is read live and
// numbered afresh when written, and they survive a load and a save item for item.
#include <gtest/gtest.h>

#include "model/object_factory.h"
#include "model/object_list.h"
#include "model/objects/group.h"
#include "model/objects/path_shape.h"
#include "model/objects/raw_tokens.h"
#include "model/objects/unknown_object.h"
#include "model/primitives/unknown_primitive.h"
#include "model/riff/riff_stream.h"
#include "support/model/drawing_builder.h"
#include "support/model/scoped_registry.h"
#include "support/model/stream_fixtures.h"

namespace crv {
namespace {

// No reader is registered for this class tag, so a record that carries it is read as a
// CUnknownObject.
constexpr uint32_t kUnknownClass = 0x800000F0;

// Adds the closing tag 0x80000047 behind the items, the same tag at which the frame reader is told
// to stop. Callers therefore pass the bare frames.
CObjectList ReadObjects(const Bytes& items) {
  MemoryStreamReader reader(ItemFile(Concat({items, Tag(0x80000047)})));
  EXPECT_TRUE(reader.EnterFirstChunk());
  CObjectList list;
  EXPECT_TRUE(ReadObjectFrames(reader.stream(), 0x80000047, list));
  return list;
}

// All objects go through one stream, so indices are numbered across the whole list and a later
// object can refer back to an earlier one. No closing tag is written, which lets the result be
// compared with, or handed back to, what ReadObjects takes.
Bytes WriteObjects(const CObjectList& list) {
  return WrittenItems([&](CRiffStream& stream) {
    for (const auto& object : list) EXPECT_TRUE(object->Write(stream));
  });
}

// Matches at any byte offset, so it proves that the bytes are there but not where they stand.
bool Contains(const Bytes& bytes, const Bytes& part) {
  return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

TEST(RawTokens, NestedObjectsAreLiveAndWrittenWithFreshIndices) {
  const ScopedRegistry registry;
  // The last argument is the stored index, 7 here and 9 for the nested shape. The gaps are on
  // purpose wider than a fresh numbering would leave, so a kept old index would show in the
  // written bytes.
  const Bytes shared = Shape(RectPrimitive({0, 0, 10, 10}), {}, 7);
  const Bytes nested = Shape(RectPrimitive({5, 5, 20, 20}), {}, 9);
  const Bytes unknown =
      Frame(0xC0000050, 0, kUnknownClass,
            Concat({Item(0x777, Word(1)), BackReference(0xC0000050, 7, 0x8000005C), nested,
                    Group(0x80000700, {Item(0x778, Half(2))})}));
  // The group names the shape nested in the unknown record.
  const Bytes group = GroupObject({BackReference(0xC0000050, 9, 0x8000005C)});
  const CObjectList list = ReadObjects(Concat({shared, unknown, group}));
  ASSERT_EQ(list.size(), 3u);
  const auto object = [](const CObjectList& objects, size_t at) {
    const auto& record = dynamic_cast<const CUnknownObject&>(*objects[1]);
    return std::get<RefPtr<CDrawingObject>>(record.tokens().at(at).value).get();
  };
  const auto child = [](const CObjectList& objects) {
    return dynamic_cast<const CGroupObject&>(*objects[2]).children()[0].get();
  };
  // Tokens 5 and 6 of the unknown record are its two shapes, behind three tokens of the frame's
  // head and two of item 0x777. Comparing addresses shows that the back-reference was resolved to
  // the first shape in the list, and that the group's child is the very shape nested in the
  // record.
  EXPECT_EQ(object(list, 5), list[0].get());
  EXPECT_EQ(object(list, 6), child(list));

  // Written again, the shapes take indices 2 and 3 in writing order, and what named them still
  // finds them.
  const Bytes written = WriteObjects(list);
  // A back-reference is stored as the negated index: -2 stands where the record named shape 7, and
  // -3 where the group named shape 9.
  EXPECT_TRUE(Contains(written, Concat({Tag(0xC0000050), Word(static_cast<uint32_t>(-2))})));
  EXPECT_TRUE(Contains(written, Concat({Tag(0xC0000050), Word(static_cast<uint32_t>(-3))})));
  EXPECT_TRUE(Contains(written, Concat({Item(0x777, Word(1))})));
  EXPECT_TRUE(Contains(written, Group(0x80000700, {Item(0x778, Half(2))})));
  const CObjectList again = ReadObjects(written);
  ASSERT_EQ(again.size(), 3u);
  EXPECT_EQ(object(again, 5), again[0].get());
  EXPECT_EQ(object(again, 6), child(again));
  // The first writing has already put the indices in writing order, so a second load and save must
  // change nothing.
  EXPECT_EQ(WriteObjects(again), written);
}

TEST(RawTokens, ARecordNamingAnObjectOfAnotherTagWritesThatObjectsNewIndex) {
  const ScopedRegistry registry;
  const Bytes shared = Shape(RectPrimitive({0, 0, 10, 10}), {}, 5);
  // A group with a value that names the shape: the shape writes its own frame there.
  const Bytes unknown = Frame(0xC0000050, 0, kUnknownClass,
                              Concat({Tag(0xC00000A0), Word(static_cast<uint32_t>(-5)),
                                      Item(1, Half(1)), Tag(0xC00000A1)}));
  const CObjectList list = ReadObjects(Concat({shared, unknown}));
  ASSERT_EQ(list.size(), 2u);
  const auto& record = dynamic_cast<const CUnknownObject&>(*list[1]);
  // Guards the two accesses by position below; without the fifth token they would read past the
  // end.
  ASSERT_GE(record.tokens().size(), 5u);
  EXPECT_EQ(record.tokens()[3].kind, RawTokenKind::Open);
  EXPECT_EQ(std::get<RefPtr<CDrawingObject>>(std::get<RawTokenTarget>(record.tokens()[4].value)),
            list[0]);
  // The reference that was read as -5 comes out as a complete frame of the shape: index -2, its
  // class tag with an empty body, and the closing tag. The item and the closing tag 0xC00000A1
  // that followed the reference keep their places behind it.
  const Bytes written = WriteObjects(list);
  EXPECT_TRUE(Contains(
      written, Concat({Tag(0xC0000050), Word(static_cast<uint32_t>(-2)), Tag(0x8000005C),
                       Tag(0x8000005D), Tag(0xC0000051), Item(1, Half(1)), Tag(0xC00000A1)})));
}

TEST(RawTokens, ARegisteredClassWithoutItsServiceKeepsTheIdAsAValue) {
  const ScopedRegistry registry;
  const Bytes unknown =
      Frame(0xC0000050, 0, 0x88000050, Concat({Word(0x00990001), Item(0x80, Half(9))}));
  // A known shape follows the unknown record to show that the reader ended the record in the right
  // place. Had it taken the id for a tag, it would have lost its position, and the shape would not
  // be read as one.
  const CObjectList list = ReadObjects(Concat({unknown, Shape(RectPrimitive({1, 1, 2, 2}))}));
  ASSERT_EQ(list.size(), 2u);
  const auto& record = dynamic_cast<const CUnknownObject&>(*list[0]);
  ASSERT_GE(record.tokens().size(), 4u);
  EXPECT_EQ(record.tokens()[3].kind, RawTokenKind::Value);
  EXPECT_EQ(std::get<uint32_t>(record.tokens()[3].value), 0x00990001u);
  EXPECT_EQ(list[1]->kind(), ObjectKind::PathShape);
  const Bytes written = WriteObjects(list);
  // The comparison covers as many bytes as the unknown record has, because the shape's bytes come
  // after it in the written items.
  EXPECT_TRUE(std::equal(unknown.begin(), unknown.end(), written.begin()));
}

TEST(RawTokens, ARegisteredAttributeKeepsItsIdAsAValue) {
  const ScopedRegistry registry;
  // The id follows the registered attribute's tag, whose flags carry no value.
  const Bytes unknown = Frame(0xC0000050, 0, kUnknownClass,
                              Concat({Tag(0x800000C0), Tag(0x800000C2), Word(0x00170008),
                                      Item(5, Half(2)), Tag(0x800000C3), Tag(0x800000C1)}));
  const CObjectList list = ReadObjects(Concat({unknown, Shape(RectPrimitive({1, 1, 2, 2}))}));
  ASSERT_EQ(list.size(), 2u);
  // As with the service id, the shape can be recognised just when the attribute's id was consumed
  // as a plain value.
  EXPECT_EQ(list[1]->kind(), ObjectKind::PathShape);
  const Bytes written = WriteObjects(list);
  EXPECT_TRUE(std::equal(unknown.begin(), unknown.end(), written.begin()));
}

TEST(RawTokens, ASharedUnknownObjectIsWrittenWholeAgainWithIndexZero) {
  const ScopedRegistry registry;
  const Bytes items = Item(0x777, Word(42));
  const CObjectList list = ReadObjects(Concat(
      {Frame(0xC0000050, 4, kUnknownClass, items), BackReference(0xC0000050, 4, kUnknownClass)}));
  ASSERT_EQ(list.size(), 2u);
  // The back-reference to index 4 gives the same object twice, not a second record with equal
  // items.
  EXPECT_EQ(list[0], list[1]);
  // Unlike a known shape, the second entry is no back-reference: its items are repeated in full
  // under index 0, while the first entry gets the new index 2 in place of 4.
  EXPECT_EQ(WriteObjects(list), Concat({Frame(0xC0000050, 2, kUnknownClass, items),
                                        Frame(0xC0000050, 0, kUnknownClass, items)}));
}

TEST(RawTokens, AnUnknownPrimitiveKeepsItsItems) {
  const ScopedRegistry registry;
  const Bytes shape = Shape(Frame(0xC0000070, 0, 0x800000F2, Item(9, Word(77))));
  const CObjectList list = ReadObjects(shape);
  ASSERT_EQ(list.size(), 1u);
  const CPathPrimitive* primitive = GetShapePrimitive(list[0].get());
  ASSERT_TRUE(primitive);
  // The shape itself is of a known class and still loads; its primitive is replaced by one that
  // holds the unread items, has no extent and writes them back unchanged.
  EXPECT_EQ(primitive->type(), PRIM_UNKNOWN);
  EXPECT_EQ(primitive->GetBounds(CMatrix{}), kEmptyLongRect);
  EXPECT_TRUE(Contains(WriteObjects(list), Frame(0xC0000070, 0, 0x800000F2, Item(9, Word(77)))));
}

TEST(RawTokens, AnUnknownObjectHasNoBoundsAndCountsAsOne) {
  CUnknownObject object;
  // Starts out as a filled rectangle, so that the check fails if the call leaves it untouched.
  LongRect bounds{1, 2, 3, 4};
  object.ComputeBounds(nullptr, bounds, BoundsMode::Drawn, 0);
  EXPECT_EQ(bounds, kEmptyLongRect);
  EXPECT_EQ(object.CountObjects(), 1u);
  EXPECT_EQ(object.GetFlags(), 0u);
}

TEST(RawTokens, ACopyHasItsOwnNestedRecordsAndSharesItsObjects) {
  const ScopedRegistry registry;
  const CObjectList list =
      ReadObjects(Frame(0xC0000050, 0, kUnknownClass,
                        Concat({Shape(RectPrimitive({0, 0, 1, 1})), Tag(0xC0000700), Word(0),
                                Item(3, Half(3)), Tag(0xC0000701)})));
  ASSERT_EQ(list.size(), 1u);
  const auto& record = dynamic_cast<const CUnknownObject&>(*list[0]);
  const CUnknownObject copy(record);
  ASSERT_EQ(copy.tokens().size(), record.tokens().size());
  const auto find = [](const CRawTokenList& tokens, RawTokenKind kind) -> const RawToken& {
    for (const RawToken& token : tokens.tokens())
      if (token.kind == kind) return token;
    // The function returns a reference into the list, so there is nothing to return for a missing
    // kind; throwing ends the test there. The list must outlive the reference.
    throw std::logic_error("no such token");
  };
  EXPECT_EQ(std::get<RefPtr<CDrawingObject>>(find(copy, RawTokenKind::Object).value),
            std::get<RefPtr<CDrawingObject>>(find(record, RawTokenKind::Object).value));
  const auto& nested = std::get<RefPtr<CNestedTokenList>>(find(copy, RawTokenKind::Nested).value);
  EXPECT_NE(nested, std::get<RefPtr<CNestedTokenList>>(find(record, RawTokenKind::Nested).value));
  // Opening tag, index, the item's tag and its value, and the closing tag.
  EXPECT_EQ(nested->tokens().size(), 5u);
  EXPECT_EQ(list[0]->nestingHeight(), 2u);
}

// Token form: the frame tag has been read; `items` follow it.
Bytes TokenFormRoundTrip(ItemTag frame, const Bytes& items, bool& read) {
  MemoryStreamReader reader(ItemFile(items));
  EXPECT_TRUE(reader.EnterFirstChunk());
  // The frame's tag is given to the list up front because it is not among the items, yet it has to
  // come first when the list is written.
  auto list = MakeRef<CNestedTokenList>(frame);
  // The outcome goes to the caller instead of being checked here, since one case expects a
  // failure. What was gathered by then is written all the same.
  read = ReadTokenForm(reader.stream(), *list, *list);
  return WrittenItems(
      [&](CRiffStream& stream) { EXPECT_TRUE(WriteRawTokens(stream, *list, *list)); });
}

TEST(RawTokens, TheTokenFormKeepsItsSpecialItems) {
  const ScopedRegistry registry;
  // For tags 0x1000 and 0x1070 the stored length does not tell how many bytes follow: 20 stands
  // before 38 bytes, and 0 before 28. Written again, the items carry their real lengths, 38 and
  // 28.
  Bytes long1000(38, 0x5A);
  Bytes long1070(28, 0x17);
  // These items must come out byte for byte as they went in. The tag 0xC0001F01 stands on both
  // sides of an item, with a word behind it the first time and none the second.
  const Bytes after =
      Concat({Tag(0x8000008A), Word(0x12345678), Tag(0xC000103C), Word(0x103C), Word(2), Half(5),
              Tag(0xC0001F01), Word(0), Item(1, Half(1)), Tag(0xC0001F01), Tag(0x8000008B)});
  const Bytes stored = Concat({Word(0), Tag(0x1000), Word(20), long1000, Tag(0x1070), Word(0),
                               long1070, after, Tag(0xC0000701)});
  bool read = false;
  const Bytes written = TokenFormRoundTrip(0xC0000700, stored, read);
  EXPECT_TRUE(read);
  EXPECT_EQ(written, Concat({Tag(0xC0000700), Word(0), Item(0x1000, long1000),
                             Item(0x1070, long1070), after, Tag(0xC0000701)}));

  // In a frame tagged 0xC0001150, 104 bytes follow the index without a tag or length of their own.
  // Read as ordinary items, they would be taken for tags of 0x33333333.
  const Bytes header(104, 0x33);
  const Bytes headed =
      TokenFormRoundTrip(0xC0001150, Concat({Word(0), header, Tag(0xC0001151)}), read);
  EXPECT_TRUE(read);
  EXPECT_EQ(headed, Concat({Tag(0xC0001150), Word(0), header, Tag(0xC0001151)}));
  (void)TokenFormRoundTrip(0xC0001150, Concat({Word(0), header, Tag(0xC0001153)}), read);
  // The frame opened with 0xC0001150 must close with 0xC0001151; the tag 0xC0001153 does not end
  // it, and the read fails.
  EXPECT_FALSE(read);
}

TEST(RawTokens, DamagedRecordsFailTheReadWithoutGrowing) {
  const ScopedRegistry registry;
  // A length far beyond the bytes there are.
  const Bytes huge = Frame(0xC0000050, 0, kUnknownClass, Concat({Tag(0x777), Word(0xFFFFFFF0)}));
  MemoryStreamReader reader(ItemFile(huge));
  ASSERT_TRUE(reader.EnterFirstChunk());
  CObjectList list;
  EXPECT_FALSE(ReadObjectFrames(reader.stream(), 0x80000047, list));

  // Records nested in records without end.
  Bytes deep = Item(1, Half(1));
  // Built from the inside out: each pass wraps the bytes so far in an opening tag, an index and a
  // matching closing tag, so that every level is balanced.
  for (int level = 0; level < 1000; ++level)
    deep = Concat({Tag(0xC0000700), Word(0), deep, Tag(0xC0000701)});
  MemoryStreamReader nested(ItemFile(Frame(0xC0000050, 0, kUnknownClass, deep)));
  ASSERT_TRUE(nested.EnterFirstChunk());
  EXPECT_FALSE(ReadObjectFrames(nested.stream(), 0x80000047, list));
  // The same list was passed to both reads, so this shows that neither left a partly read object
  // behind.
  EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace crv
