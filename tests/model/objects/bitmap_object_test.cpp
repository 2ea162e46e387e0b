/*
 * Checks how bitmap objects are stored, drawn, transformed and measured. The storage tests write
 * an object to bytes or assemble its items by hand, then read them into a new object and compare
 * its fields, its payload or the bytes it writes in turn. Several search or patch the bytes
 * between these steps, so they depend on the exact order and size of the stored words. The drawing
 * and bounds tests skip storage and work on a pixel context.
 */
#include "model/objects/bitmap_object.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/byte_order.h"
#include "model/attribute_block.h"
#include "model/object_factory.h"
#include "model/object_geometry.h"
#include "model/riff/riff_stream.h"
#include "support/model/riff_builder.h"
#include "support/model/stream_fixtures.h"
#include "support/render/pixel_device.h"

namespace crv {
namespace {

constexpr uint32_t kRopSourceInvert = 0x00660046;

// A 2 x 2 image of 24-bit pixels, rows padded to four bytes.
RefPtr<CBitmapPayload> SmallPayload() {
  const DibHeader header{.width = 2, .height = 2, .bitsPerPixel = 24};
  // Each row is 2 x 3 = 6 bytes of colour and 2 of padding, so two rows take 16 bytes.
  const Bytes bits{1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  CDibImage image(header, nullptr, bits);
  return MakeRef<CBitmapPayload>(image);
}

Bytes Written(CDrawingObject& object) {
  return WrittenItems([&](CRiffStream& stream) { EXPECT_TRUE(object.Write(stream)); });
}

// Consumes the frame tag itself before calling ReadDrawingObject, so the order of these two reads
// matters. A failure at any step gives null, which callers must assert on before they use the
// result.
RefPtr<CDrawingObject> ReadBack(const Bytes& items) {
  MemoryStreamReader reader(ItemFile(items));
  if (!reader.EnterFirstChunk()) return nullptr;
  const auto tag = reader.stream().ReadTag();
  RefPtr<CDrawingObject> object;
  if (tag != kTagObjectFrame || !ReadDrawingObject(reader.stream(), object)) return nullptr;
  return object;
}

bool Contains(const Bytes& haystack, const Bytes& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
         haystack.end();
}

// The nine words make 36 bytes, which the resize then cuts or pads with zeros. A length of 40 adds
// four zero bytes; a length of 20 keeps the rop and the source but loses the whole destination.
Bytes Placement(uint32_t length, uint32_t rop, const LongRect& source, const LongRect& d) {
  Bytes data =
      Concat({Word(rop), Word(source.left), Word(source.top), Word(source.right),
              Word(source.bottom), Word(d.left), Word(d.top), Word(d.right), Word(d.bottom)});
  data.resize(length, 0);
  return Item(0x53, data);
}

TEST(BitmapObject, AHandMadeBitmapRoundTripsByteForByte) {
  CBitmapObject bitmap(SmallPayload(), {0, 0, 2, 2}, {100, 200, 900, 1000}, kRopSourceInvert);
  const Bytes items = Written(bitmap);
  EXPECT_TRUE(
      Contains(items, Placement(36, kRopSourceInvert, {0, 0, 2, 2}, {100, 200, 900, 1000})));
  EXPECT_TRUE(Contains(items, Concat({Tag(0x80000059), Tag(0xC0000051)})));

  const RefPtr<CDrawingObject> read = ReadBack(items);
  ASSERT_TRUE(read);
  // Has to stop the test on a mismatch, because the static_cast below does no check of its own.
  ASSERT_EQ(read->kind(), ObjectKind::Bitmap);
  const auto& copy = static_cast<CBitmapObject&>(*read);
  EXPECT_EQ(copy.rop(), kRopSourceInvert);
  EXPECT_EQ(copy.destination(), (LongRect{100, 200, 900, 1000}));
  ASSERT_TRUE(copy.payload());
  EXPECT_EQ(copy.payload()->image().kind(), IMAGE_KIND_DIB);
  EXPECT_EQ(copy.payload()->image().GetWidth(), 2);
  // Comparing the whole rewritten stream also covers stored values that the checks above do not
  // name.
  EXPECT_EQ(Written(*read), items);
}

TEST(BitmapObject, APlacementItemTooShortIsSkippedWholeAndALongerOneReadsItsFirst36Bytes) {
  const LongRect source{1, 2, 3, 4}, destination{10, 20, 30, 40};
  const struct {
    uint32_t length;
    // The value expected after reading, not the one stored: both rows store kRopSourceInvert. The
    // 20-byte item still holds its rop word complete, so getting kRopSourceCopy there shows that
    // nothing is taken from an item that is too short.
    uint32_t rop;
  } rows[] = {{40, kRopSourceInvert}, {20, kRopSourceCopy}};
  for (const auto& [length, rop] : rows) {
    const Bytes items = Concat({Tag(kTagObjectFrame), Word(0), Tag(0x80000058),
                                Placement(length, kRopSourceInvert, source, destination),
                                Tag(0x80000059), Tag(0xC0000051)});
    const RefPtr<CDrawingObject> read = ReadBack(items);
    ASSERT_TRUE(read) << length;
    EXPECT_EQ(static_cast<CBitmapObject&>(*read).rop(), rop) << length;
    // No payload frame was put between the placement and the closing tags, and the object still
    // loads, with a null payload.
    EXPECT_FALSE(static_cast<CBitmapObject&>(*read).payload()) << length;
  }
}

TEST(BitmapObject, BitmapsSharingAPayloadWriteTheImageOnce) {
  const RefPtr<CBitmapPayload> payload = SmallPayload();
  CBitmapObject first(payload, {0, 0, 2, 2}, {0, 0, 100, 100}, kRopSourceCopy);
  CBitmapObject second(payload, {0, 0, 2, 2}, {200, 0, 300, 100}, kRopSourceCopy);
  const Bytes items = WrittenItems([&](CRiffStream& stream) {
    EXPECT_TRUE(first.Write(stream));
    EXPECT_TRUE(second.Write(stream));
  });
  const Bytes image = Word(226);
  const auto once = std::search(items.begin(), items.end(), image.begin(), image.end());
  ASSERT_NE(once, items.end());
  // Starts behind the four bytes already matched, so the search cannot find the first image again.
  EXPECT_EQ(std::search(once + 4, items.end(), image.begin(), image.end()), items.end());
  // The second payload frame is a back-reference alone.
  const Bytes frame = Tag(0xC0000060);
  const auto firstFrame = std::search(items.begin(), items.end(), frame.begin(), frame.end());
  const auto secondFrame = std::search(firstFrame + 4, items.end(), frame.begin(), frame.end());
  // A back-reference frame takes 12 bytes: the opening tag, the index and the closing tag, with no
  // image between them.
  ASSERT_LE(secondFrame + 12, items.end());
  // The index word is negative when the frame only names a payload written earlier.
  EXPECT_LT(LoadLittle<int32_t>(&*(secondFrame + 4)), 0);
  EXPECT_EQ(Bytes(secondFrame + 8, secondFrame + 12), Tag(0xC0000061));
}

TEST(BitmapObject, FlagsAndCountAreFixed) {
  CBitmapObject empty(nullptr, {}, {}, kRopSourceCopy);
  CBitmapObject full(SmallPayload(), {0, 0, 2, 2}, {0, 0, 9, 9}, kRopSourceInvert);
  // One bitmap has no payload and the other has everything set, so equal results show that neither
  // value depends on the content.
  for (const CBitmapObject* bitmap : {&empty, &full}) {
    EXPECT_EQ(bitmap->GetFlags(), 73500u);
    EXPECT_EQ(bitmap->CountObjects(), 1u);
  }
}

TEST(BitmapObject, AnImageItemStatingTooShortALengthStillReadsItsWholeImage) {
  CBitmapObject bitmap(SmallPayload(), {0, 0, 2, 2}, {0, 0, 100, 100}, kRopSourceCopy);
  Bytes items = Written(bitmap);
  const Bytes code = Word(226);
  const auto item = std::search(items.begin(), items.end(), code.begin(), code.end());
  ASSERT_NE(item, items.end());
  const Bytes shortLength = Word(4);
  // An item starts with its code in four bytes, followed by its length in four, so offset 4 is the
  // length. It now claims 4 bytes, although the pixels alone take 16.
  std::copy(shortLength.begin(), shortLength.end(), item + 4);
  const RefPtr<CDrawingObject> read = ReadBack(items);
  ASSERT_TRUE(read);
  ASSERT_TRUE(GetPayload(read.get()));
  EXPECT_EQ(GetPayload(read.get())->image().GetHeight(), 2);
}

TEST(BitmapObject, AnEmptyStripBitmapImageOfEitherRecordReadsAsKindFive) {
  // Both stored kinds are expected to come back as IMAGE_KIND_VBM, so the older one must change
  // its kind during the read. The zero word after the kind leaves the image empty, yet a payload
  // is still created, with a width of 0.
  for (const uint16_t kind : {IMAGE_KIND_VBM_OLD, IMAGE_KIND_VBM}) {
    const Bytes items = Concat({Tag(kTagObjectFrame), Word(0), Tag(0x80000058), Tag(0xC0000060),
                                Word(0), Item(226, Concat({Half(kind), Word(0)})), Tag(0xC0000061),
                                Tag(0x80000059), Tag(0xC0000051)});
    const auto read = ReadBack(items);
    ASSERT_TRUE(read) << kind;
    ASSERT_TRUE(GetPayload(read.get()));
    EXPECT_EQ(GetPayload(read.get())->image().kind(), IMAGE_KIND_VBM);
    EXPECT_EQ(GetPayload(read.get())->image().GetWidth(), 0);
  }
}

TEST(BitmapObject, RotationsAreRefusedAndOnlyTheFillIsKept) {
  CBitmapObject bitmap(nullptr, {}, {0, 0, 100, 100}, kRopSourceCopy);
  CObjectTransform turned;
  // A quarter turn, which takes (x, y) to (-y, x). SetTransform must leave the object
  // untransformed rather than keep some part of it.
  turned.matrix = {.a = 0, .b = 1, .c = -1, .d = 0};
  bitmap.SetTransform(turned);
  EXPECT_TRUE(bitmap.IsUntransformed());
  const AttributeRecord record{};
  bitmap.SetLineStyle(&record, 0x0303);
  bitmap.SetEffect(&record, 0x0808);
  EXPECT_FALSE(bitmap.attributes().any());
}

TEST(BitmapObject, InFrameModeABitmapDrawsItsDestinationAndBothDiagonalsEvenWithoutAnImage) {
  const ScopedRealDefaults defaults;
  PixelContext pixels(200, 200);
  CBitmapObject bitmap(nullptr, {}, {20, 20, 180, 180}, kRopSourceCopy);
  // Without an image and outside frame mode there is nothing to paint, but the call still reports
  // success.
  EXPECT_TRUE(bitmap.DrawContent(pixels.context, 0));
  EXPECT_EQ(pixels.device->InkCount(), 0);
  EXPECT_TRUE(bitmap.DrawContent(pixels.context, 0x1000));
  // With a destination of 20 to 180 both ways, (100, 100) is where the diagonals cross, (60, 60)
  // lies on x = y, and (140, 60) and (60, 140) lie on x + y = 200. The last two points are on the
  // top and left edges. (100, 60), tested below, is on none of these lines.
  const struct {
    int x, y;
  } inked[] = {{100, 100}, {60, 60}, {140, 60}, {60, 140}, {100, 20}, {20, 100}};
  for (const auto& [x, y] : inked) EXPECT_TRUE(pixels.device->Inked(x, y)) << x << "," << y;
  EXPECT_FALSE(pixels.device->Inked(100, 60));
}

TEST(BitmapObject, AMirrorMovesTheBitmapButKeepsItUprightAndItsSize) {
  const ScopedRealDefaults defaults;
  PixelContext pixels(400, 400);
  CBitmapObject bitmap(SmallPayload(), {0, 0, 2, 2}, {100, 100, 200, 150}, kRopSourceCopy);
  const LongRect before = bitmap.GetDrawnBounds(&pixels.context);
  // Two empty rectangles would pass the size comparisons below without proving anything.
  ASSERT_FALSE(IsEmptyLongRect(before));
  bitmap.ScaleAbout({300, 125}, -1, 1);
  EXPECT_GT(bitmap.GetTransform().matrix.a, 0);
  // Drops the bounds cached by the first measurement, so that the next call measures with the new
  // transform.
  bitmap.InvalidateBounds();
  const LongRect after = bitmap.GetDrawnBounds(&pixels.context);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
  // Mirroring about x = 300 takes x to 600 - x, so the old right edge becomes the new left one: an
  // edge at 200 lands at 400.
  EXPECT_EQ(after.left, 600 - before.right);
  EXPECT_EQ(after.top, before.top);
}

}  // namespace
}  // namespace crv
