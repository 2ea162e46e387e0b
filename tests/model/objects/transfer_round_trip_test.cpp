// Every class through a memory transfer: read from hand-made bytes, written, read and written
// again, the two writings equal, and what was shared still shared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/global_block.h"
#include "crvrendr/system.h"
#include "model/memory_transfer.h"
#include "model/objects/group.h"
#include "model/objects/path_shape.h"
#include "model/objects/unknown_object.h"
#include "model/primitives/compound_primitive.h"
#include "model/primitives/ellipse_primitive.h"
#include "model/primitives/line_primitive.h"
#include "model/primitives/poly_primitive.h"
#include "model/primitives/rect_primitive.h"
#include "model/primitives/regular_polygon_primitive.h"
#include "model/riff/riff_stream.h"
#include "support/model/drawing_builder.h"
#include "support/model/scoped_registry.h"
#include "support/test_files.h"

namespace crv {
namespace {

// The objects arrive already joined end to end, so the list gets them as one run of bytes. The
// reader still finds each one, as the checks for 15 objects show.
Bytes TransferImage(const Bytes& objects) {
  return Kq8File(0, {Chunk("drwl", Blocks(1, ObjectList({objects})))});
}

// The block is freed before the list is returned, so the objects read must not lean on its memory.
// The check is an EXPECT because an ASSERT cannot stand in a function that returns a value. After
// a failed read the caller's own size check stops the test.
CObjectList ReadTransfer(const Bytes& image) {
  CObjectList list;
  const HGLOBAL block = CopyToGlobalBlock(image);
  EXPECT_TRUE(ReadObjectsFromMemory(block, list));
  GlobalFree(block);
  return list;
}

// The writer allocates the block and hands it back through `block`; the bytes are copied out so
// that it can be freed here and the caller has nothing to release.
Bytes WriteTransfer(const CObjectList& list, uint16_t method = kWriteRaw) {
  HGLOBAL block = 0;
  EXPECT_TRUE(WriteObjectsToMemory(block, method, 0, 0, list));
  Bytes bytes = CopyFromGlobalBlock(block);
  GlobalFree(block);
  return bytes;
}

// One object of every class, a primitive shared by two shapes, a shape listed twice, and
// classes that nothing here knows.
Bytes EveryClass() {
  // The two points are (0, 0) and (0, -100), and the 5 comes back as the 10 nodes expected at
  // index 6 below.
  const Bytes polygonItems =
      Item(114, Concat({Half(0), Half(50), Half(5), Word(0), Word(0), Word(0), Word(-100)}));
  const Bytes clip = Item(210, Concat({Word(0), Word(0), Word(50), Word(50)}));
  // The tests address these objects by position, 0 to 14, so a new one belongs at the end or every
  // index below moves. The frame indexes must agree too: the ellipse is numbered 2 and the fourth
  // shape refers back to 2, the line's shape is numbered 3 and the entry after it refers back to
  // 3. Frames that nothing refers to carry 0.
  return Concat({
      Shape(RectPrimitive({0, 0, 100, 50})),
      Shape(RectPrimitive({0, 0, 100, 50}, 20)),
      Shape(EllipsePrimitive({10, 10, 90, 70}, 4, 2)),
      Shape(BackReference(0xC0000070, 2, 0x80000072)),
      Shape(LinePrimitive(0, 0, 300, 200), {}, 3),
      BackReference(0xC0000050, 3, 0x8000005C),
      Shape(Frame(0xC0000070, 0, 0x80000076, polygonItems)),
      Shape(PolyPrimitive({{0, 0}, {10, 20}, {30, 20}, {40, 0}, {0, 0}},
                          {0x01, 0x10, 0x10, 0x01, 0x80})),
      Shape(Frame(0xC0000070, 0, 0x80000078,
                  Concat({Item(115, Half(0)), ObjectList({Shape(RectPrimitive({0, 0, 5, 5}))})}))),
      Frame(0xC0000050, 0, 0x80000066, Concat({RectPrimitive({0, 0, 80, 80}), clip})),
      GroupObject({Shape(RectPrimitive({1, 2, 3, 4}))}),
      Frame(0xC0000050, 0, 0x80000062, Concat({ObjectList({}), clip})),
      // An unknown object class, an unregistered class, and an unknown primitive class.
      Frame(0xC0000050, 0, 0x800000F0, Concat({Item(7, Word(1234)), Group(0x80000010, {})})),
      Frame(0xC0000050, 0, 0x88000000 | 0x0050, Concat({Word(0x00990001), Item(3, Half(9))})),
      Shape(Frame(0xC0000070, 0, 0x800000F2, Item(9, Word(77)))),
  });
}

TEST(TransferRoundTrip, EveryClassWritesBackTheSameBytesAndKeepsItsSharing) {
  const ScopedRegistry registry;
  const CObjectList first = ReadTransfer(TransferImage(EveryClass()));
  ASSERT_EQ(first.size(), 15u);

  // The writing is compared with a second writing and not with the hand-made image, whose layout
  // differs: that one has a drwl chunk alone, a written one puts itpd before it.
  const Bytes written = WriteTransfer(first);
  const CObjectList second = ReadTransfer(written);
  EXPECT_EQ(WriteTransfer(second), written);

  // Both lists are examined, since sharing could be lost in the first reading or in the writing
  // that the second list comes from.
  for (const CObjectList* list : {&first, &second}) {
    const auto* pie = dynamic_cast<CPathShape*>((*list)[2].get());
    const auto* shared = dynamic_cast<CPathShape*>((*list)[3].get());
    ASSERT_TRUE(pie && shared);
    EXPECT_EQ(pie->primitive(), shared->primitive());
    EXPECT_EQ((*list)[4], (*list)[5]);
    // The frame's tag and index come first, then the class tag and, when registered, its id.
    const auto token = [&](size_t object, size_t at) {
      // A wrong class, a missing token or a token holding another type throws here, which gtest
      // reports as a failure of the test.
      const RawToken& found = dynamic_cast<CUnknownObject&>(*(*list)[object]).tokens().at(at);
      return std::pair(found.kind, std::get<uint32_t>(found.value));
    };
    // In object 12 the frame's tag is token 0, its index token 1 and the class tag token 2. Object
    // 13 has the class tag 0x88000050 at 2, so its id 0x00990001 stands at 3.
    EXPECT_EQ(token(12, 2), std::pair(RawTokenKind::Open, 0x800000F0u));
    EXPECT_EQ(token(13, 3), std::pair(RawTokenKind::Value, 0x00990001u));
    // An unknown primitive leaves its shape a known one: the object is still a CPathShape, and
    // just the primitive inside it reports PRIM_UNKNOWN.
    const auto* unknown = dynamic_cast<CPathShape*>((*list)[14].get());
    EXPECT_EQ(GetPrimitiveType(unknown->primitive()), PRIM_UNKNOWN);
  }
}

TEST(TransferRoundTrip, ReadsEachClassWithItsValues) {
  const ScopedRegistry registry;
  const CObjectList list = ReadTransfer(TransferImage(EveryClass()));
  ASSERT_EQ(list.size(), 15u);
  const auto primitive = [&](size_t i) { return dynamic_cast<CPathShape&>(*list[i]).primitive(); };
  // Rounding the corners takes the rectangle from 4 nodes to 8. The poly is given 5 points, but
  // the last repeats the first, so it answers 4. Indexes 3 and 5 are missing because they repeat 2
  // and 4.
  const struct {
    size_t index;
    PrimitiveType type;
    uint16_t nodes;
  } rows[] = {{0, PRIM_RECT, 4},     {1, PRIM_RECT, 8}, {2, PRIM_ELLIPSE, 3}, {4, PRIM_LINE, 2},
              {6, PRIM_POLYGON, 10}, {7, PRIM_POLY, 4}, {8, PRIM_COMPOUND, 4}};
  for (const auto& [index, type, nodes] : rows) {
    EXPECT_EQ(GetPrimitiveType(primitive(index)), type) << index;
    EXPECT_EQ(primitive(index)->GetNodeCount(), nodes) << index;
  }
  EXPECT_EQ(dynamic_cast<CRectPrimitive&>(*primitive(1)).cornerSize(), 20);
  // This follows from the 0 in the compound's item 115, not from the rectangle within it.
  EXPECT_FALSE(primitive(8)->IsClosed());
  EXPECT_EQ(dynamic_cast<CClippedShape&>(*list[9]).clip(), (LongRect{0, 0, 50, 50}));
  EXPECT_EQ(dynamic_cast<CGroupObject&>(*list[10]).children().size(), 1u);
  EXPECT_EQ(dynamic_cast<CGroupObjectVariant&>(*list[11]).clip(), (LongRect{0, 0, 50, 50}));
  // The group counts itself as well as its one child.
  EXPECT_EQ(list[10]->CountObjects(), 2u);
}

TEST(TransferRoundTrip, ObjectsMadeInCodeSurviveEveryBlockMethod) {
  const ScopedRegistry registry;
  CObjectList list;
  // One rectangle serves two shapes, and the first shape is listed twice. After reading, entries 0
  // and 2 must therefore be one object, while 0 and 1 are two objects with one primitive.
  auto rect = MakeRef<CRectPrimitive>(LongRect{0, 0, 1000, 500}, 0);
  auto shape = MakeRef<CPathShape>(rect);
  shape->Offset(LongPoint{25, 50});
  list.AddTail(shape);
  list.AddTail(MakeRef<CPathShape>(rect));
  list.AddTail(shape);
  for (const uint16_t method :
       std::initializer_list<uint16_t>{kWriteRaw, kWriteRunLength, kWriteLzw11, kWriteLzw12}) {
    // The reader is not told the method, so it has to learn from the block how the data was
    // packed.
    const CObjectList read = ReadTransfer(WriteTransfer(list, method));
    ASSERT_EQ(read.size(), 3u) << method;
    EXPECT_EQ(read[0], read[2]) << method;
    EXPECT_EQ(dynamic_cast<CPathShape&>(*read[0]).primitive(),
              dynamic_cast<CPathShape&>(*read[1]).primitive())
        << method;
    EXPECT_EQ(read[0]->GetTransform().matrix.tx, 25) << method;
  }
}

// The top byte is widened before its shift because 0x80 or more moved up by 24 would run into the
// sign of an int. The bytes 34 12 00 80 give 0x80001234. The caller must know that four bytes are
// there.
uint32_t Little32(const Bytes& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}

std::string Tag(const Bytes& bytes, size_t at) {
  return {reinterpret_cast<const char*>(bytes.data() + at), 4};
}

// Walked as any RIFF reader would: a form whose size covers exactly its chunks, each padded to
// an even length, within the block that holds it.
TEST(TransferRoundTrip, AWrittenTransferIsAFormOfItsTrueSize) {
  const ScopedRegistry registry;
  const CObjectList list = ReadTransfer(TransferImage(EveryClass()));
  for (const uint16_t method : {kWriteRaw, kWriteLzw12}) {
    const Bytes image = WriteTransfer(list, method);
    ASSERT_GE(image.size(), size_t{12});
    EXPECT_EQ(Tag(image, 0), "RIFF");
    EXPECT_EQ(Tag(image, 8), "CRV ");
    // The size field counts neither itself nor the tag before it, hence the 8. The block may be
    // longer than the form, so the walk below stops at `end` and not at the end of the image.
    const size_t end = size_t{8} + Little32(image, 4);
    ASSERT_LE(end, image.size()) << method;
    std::vector<std::string> chunks;
    size_t at = 12;
    while (at + 8 <= end) {
      chunks.push_back(Tag(image, at));
      // A chunk takes its 8 header bytes and its size rounded up to even: a size of 5 moves on by
      // 14, and so does a size of 6.
      at += 8 + ((size_t{Little32(image, at + 4)} + 1) & ~size_t{1});
    }
    EXPECT_EQ(at, end) << method;
    EXPECT_EQ(chunks, (std::vector<std::string>{"itpd", "drwl"})) << method;
    // Cut to its stated size, the form must still read whole, which shows that nothing needed lies
    // behind it.
    const Bytes form(image.begin(), image.begin() + static_cast<ptrdiff_t>(end));
    EXPECT_EQ(ReadTransfer(form).size(), list.size()) << method;
  }
}

TEST(TransferRoundTrip, ALimitedTransferOf64KbOrMoreNeedsAllowLargeClipboardObjects) {
  const ScopedRegistry registry;
  CObjectList list;
  // Each shape has a primitive of its own, so no back references shorten the writing. Over 2000
  // shapes, some 33 bytes apiece are enough to reach 65536.
  for (int32_t i = 0; i < 2000; ++i)
    list.AddTail(MakeRef<CPathShape>(MakeRef<CRectPrimitive>(LongRect{i, 0, i + 10, 10}, 0)));
  ASSERT_GE(WriteTransfer(list).size(), size_t{65536});
  const struct {
    const char* settings;
    bool written;
  } cases[] = {{"", false}, {"[corvane]\nAllowLargeClipboardObjects=1\n", true}};
  for (const auto& [settings, written] : cases) {
    const ScopedSettings files({{"crv.ini", settings}});
    HGLOBAL block = 0;
    EXPECT_EQ(WriteObjectsToMemory(block, kWriteRaw, 0, kTransferLimitSize, list), written)
        << settings;
    // A refused write leaves the handle 0, so there is a block to free just when the write
    // succeeded.
    EXPECT_EQ(block != 0, written) << settings;
    if (block) GlobalFree(block);
  }
}

}  // namespace
}  // namespace crv
