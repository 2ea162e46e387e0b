/*
 * Builds attribute blocks and single items byte by byte, reads them from a stream in memory and
 * compares the values, the bytes written back and the place where reading stopped. ReadBlock
 * serves the block tests and ReadItem the tests of items that vary in length; both consume the
 * opening tag before they call the reader under test. Blocks hold up to five slots: line style,
 * line ends, fill, effect and font. Records of registered classes survive a read only if
 * RegisterService was called for their id beforehand.
 */
#include "model/attribute_block.h"

#include <gtest/gtest.h>

#include "model/attribute_item.h"
#include "model/riff/riff_stream.h"
#include "model/sheets.h"
#include "render/attributes/geometric_line.h"
#include "render/attributes/plain_fills.h"
#include "support/model/riff_builder.h"
#include "support/model/scoped_registry.h"
#include "support/model/stream_fixtures.h"

namespace crv {
namespace {

// Reads a block whose opening tag begins `items`.
AttributeSet ReadBlock(const Bytes& items, uint16_t accept, bool* read = nullptr,
                       Bytes* rest = nullptr) {
  // The opening tag is taken here because ReadAttributeBlock starts behind it. The set is returned
  // even when the read failed, so a caller that cares must pass `read`; `rest` receives the bytes
  // of the chunk that the reader left.
  MemoryStreamReader reader(ItemFile(items));
  EXPECT_TRUE(reader.EnterFirstChunk());
  EXPECT_EQ(reader.stream().ReadTag(), kTagAttributeBlock);
  AttributeSet attributes;
  const bool ok = ReadAttributeBlock(reader.stream(), accept, attributes);
  if (read) *read = ok;
  if (rest) *rest = reader.ReadAll();
  return attributes;
}

const Bytes kLineStyle = Item(192, FromHex("05 00 01 00"));
const Bytes kFill = Item(194, FromHex("02 00 01 00 00 00 00 00 FF 00 00"));
// The inner fill has no slot of its own: it follows a line style and becomes part of that record.
// The two enclosing tags are not stored with it, only the items between them.
const Bytes kInnerFill = Concat({Tag(kTagInnerFill), Item(7, Word(3)), Tag(kTagInnerFillEnd)});
Bytes Font() {
  // The second word is the height, 200, and the last half-word the kind, 3. The face is 31 letters
  // and a zero, 32 bytes in all, so it can still be read as a terminated string.
  return Item(195, Concat({Word(100), Word(200), Half(700), Half(0), FromHex("00 01 00"),
                           Bytes(31, 0x41), Bytes(1, 0), Half(3)}));
}

TEST(AttributeBlock, AnEmptyBlockSetsNothing) {
  bool read = false;
  const AttributeSet set = ReadBlock(Concat({Tag(0x800000C0), Tag(0x800000C1)}), 0x1F, &read);
  EXPECT_TRUE(read);
  EXPECT_FALSE(set.any());
}

TEST(AttributeBlock, TheAcceptMaskPicksTheRecordsAndTheRestIsPassedOver) {
  // Every slot is filled, and item 9 stands behind the closing tag. It must be all that is left
  // after each read, whichever records were accepted.
  const Bytes block =
      Concat({Tag(0x800000C0), kLineStyle, kInnerFill, Item(193, Half(1)), kFill,
              Item(196, Half(4)), Font(), Item(197, Half(0)), Tag(0x800000C1), Item(9, Half(7))});
  // Each slot answers to a bit of the mask: 0x04 takes the fill alone, and 0x11, bits 0 and 4,
  // takes the line style and the font. With 0 the block is still read to its end, but nothing is
  // kept.
  const struct {
    uint16_t accept;
    bool lineStyle, lineEnds, fill, effect, font;
  } rows[] = {{0x1F, true, true, true, true, true},
              {0x04, false, false, true, false, false},
              {0x11, true, false, false, false, true},
              {0, false, false, false, false, false}};
  for (const auto& row : rows) {
    Bytes rest;
    const AttributeSet set = ReadBlock(block, row.accept, nullptr, &rest);
    EXPECT_EQ(set.lineStyle.has_value(), row.lineStyle) << row.accept;
    EXPECT_EQ(set.lineEnds.has_value(), row.lineEnds) << row.accept;
    EXPECT_EQ(set.fill.has_value(), row.fill) << row.accept;
    EXPECT_EQ(set.effect.has_value(), row.effect) << row.accept;
    EXPECT_EQ(set.font.has_value(), row.font) << row.accept;
    EXPECT_EQ(rest, Item(9, Half(7))) << row.accept;
  }
}

TEST(AttributeBlock, ABlockWritesBackAsItWasRead) {
  const Bytes block =
      Concat({Tag(0x800000C0), kLineStyle, kInnerFill, kFill, Font(), Tag(0x800000C1)});
  const AttributeSet set = ReadBlock(block, 0x1F);
  ASSERT_TRUE(set.lineStyle && set.fill && set.font);
  // Only item 7 is kept, without its enclosing tags; the writer has to put them back for the bytes
  // below to match.
  EXPECT_EQ(set.lineStyle->innerFill, Concat({Item(7, Word(3))}));
  EXPECT_EQ(set.font->height, 200);
  EXPECT_EQ(std::string(set.font->face.data()), std::string(31, 'A'));
  EXPECT_EQ(set.font->kind, 3);
  EXPECT_EQ(WrittenItems([&](CRiffStream& s) { EXPECT_TRUE(WriteAttributeBlock(s, set)); }), block);
}

TEST(AttributeBlock, EachMixOfSlotsCopiesComparesWritesAndDrawsAsItself) {
  // The pen and the fill are written out from real objects, because the layer at the end of the
  // loop has to make objects from these records again.
  CGeometricLineStyle pen;
  pen.widths[0] = pen.widths[1] = 100;
  CSolidFill solid;
  const auto penRecord = AttributeRecordOf<CLineStyle>(&pen, kAttributeCodeLineStyle);
  const auto fillRecord = AttributeRecordOf<CFill>(&solid, kAttributeCodeFill);
  ASSERT_TRUE(penRecord && fillRecord);
  // The order is that of the mask bits and also the order of writing, so a block put together from
  // these parts can be compared byte for byte with what the writer produces.
  const Bytes parts[] = {Item(192, penRecord->data), Item(193, Half(1)),
                         Item(194, fillRecord->data), Item(196, Half(4)), Font()};
  const AttributeSet all = ReadBlock(
      Concat({Tag(0x800000C0), parts[0], parts[1], parts[2], parts[3], parts[4], Tag(0x800000C1)}),
      0x1F);
  ASSERT_TRUE(all.lineStyle && all.lineEnds && all.fill && all.effect && all.font);
  // The 32 masks cover every mix of the five slots. Mask 5, for example, gives the opening tag,
  // line style, fill and closing tag; mask 0 gives the two tags alone, and that empty block has to
  // be written back too.
  for (unsigned mask = 0; mask < 32; ++mask) {
    Bytes items = Tag(0x800000C0);
    for (unsigned slot = 0; slot < 5; ++slot)
      if (mask & (1u << slot)) items = Concat({items, parts[slot]});
    items = Concat({items, Tag(0x800000C1)});
    const AttributeSet set = ReadBlock(items, 0x1F);
    EXPECT_EQ(set.any(), mask != 0) << mask;
    EXPECT_EQ(set.fill.has_value(), (mask & 4) != 0) << mask;
    EXPECT_EQ(set.font.has_value(), (mask & 16) != 0) << mask;
    EXPECT_EQ(set == all, mask == 31) << mask;
    EXPECT_EQ(WrittenItems([&](CRiffStream& s) { EXPECT_TRUE(WriteAttributeBlock(s, set)); }),
              items)
        << mask;

    // A copy, and a set assigned over the full one, are equal and hold their own records.
    AttributeSet copy = set;
    // Starting from the full set shows that assignment also empties the slots which `set` lacks,
    // rather than only overwriting those it has.
    AttributeSet assigned = all;
    assigned = set;
    EXPECT_EQ(copy, set) << mask;
    EXPECT_EQ(assigned, set) << mask;
    if (copy.fill) {
      // Flipping one bit of the last byte must make the copy unequal while the original keeps its
      // bytes. Records shared between the two sets would fail the second check.
      copy.fill->data.back() ^= 1;
      EXPECT_NE(copy, set) << mask;
      EXPECT_EQ(set.fill->data, all.fill->data) << mask;
    }
    if (assigned.font) {
      assigned.font->height = 1;
      EXPECT_EQ(set.font->height, 200) << mask;
    }

    // Drawing makes an object of each record it has, and none for an empty slot.
    CLayer layer;
    // SetAttributes both keeps the records and makes the drawing objects, so the two are checked
    // side by side. Of the objects, only the line style and the fill are looked at.
    layer.SetAttributes(set);
    EXPECT_EQ(layer.attributes(), set) << mask;
    EXPECT_EQ(layer.realized().lineStyle != nullptr, (mask & 1) != 0) << mask;
    EXPECT_EQ(layer.realized().fill != nullptr, (mask & 4) != 0) << mask;
    CLayer copied(layer);
    EXPECT_EQ(copied.attributes(), set) << mask;
  }
}

TEST(AttributeBlock, ACutBlockFails) {
  // The data ends after the line style, with no closing tag. Running out of data does not count as
  // the end of a block.
  bool read = true;
  (void)ReadBlock(Concat({Tag(0x800000C0), kLineStyle}), 0x1F, &read);
  EXPECT_FALSE(read);
}

RefPtr<CRefObject> none;

// A registered fill class of the test: item 5 holds its fill rule.
std::unique_ptr<CFill> CreateRuleFill(CRiffStream& stream) {
  // Reads tags until the end tag. An item 5 has a 32-bit length before its 16-bit value, so both
  // are taken; if it comes twice, the later value stays. Any other tag leaves `length` empty,
  // hence `rule` too, and gives null, as does data that stops early.
  auto fill = std::make_unique<CSolidFill>();
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return nullptr;
    if (*tag == kTagRegisteredAttributeEnd) return fill;
    const auto length = *tag == 5 ? stream.ReadUInt32() : std::nullopt;
    const auto rule = length ? stream.ReadUInt16() : std::nullopt;
    if (!rule) return nullptr;
    fill->fillRule = *rule;
  }
}

TEST(AttributeBlock, RegisteredClassesAreKeptAsStoredAndMadeByTheirFactory) {
  const ScopedRegistry registry;
  const Bytes fillData = Concat({Item(5, Half(2)), Tag(kTagRegisteredAttributeEnd)});
  const Bytes block = Concat({Tag(0x800000C0), Tag(0x800000C2), Word(0x00170008), fillData,
                              Tag(0x800000C2), Word(0x00180007), Item(5, Half(1)),
                              Tag(kTagRegisteredAttributeEnd), Tag(0x800000C1)});
  // The same bytes are read before and after the factory is registered: the first time the fill is
  // passed over, the second time it is kept.
  const AttributeSet without = ReadBlock(block, 0x1F);
  EXPECT_FALSE(without.fill);
  RegisterService(0x00170008, &CreateRuleFill);
  const AttributeSet with = ReadBlock(block, 0x1F);
  ASSERT_TRUE(with.fill);
  EXPECT_EQ(with.fill->service, 0x00170008u);
  // The id goes to `service` and everything after it to `data`, including the end tag, which the
  // factory needs to know where to stop when it is run on the stored bytes.
  EXPECT_EQ(with.fill->data, fillData);
  // A class that is not registered is passed over.
  EXPECT_FALSE(with.lineEnds);
  // The record of the class 0x00180007, which was passed over on reading, is absent from the
  // written block.
  EXPECT_EQ(
      WrittenItems([&](CRiffStream& s) { EXPECT_TRUE(WriteAttributeBlock(s, with)); }),
      Concat({Tag(0x800000C0), Tag(0x800000C2), Word(0x00170008), fillData, Tag(0x800000C1)}));

  const auto made = MakeRegisteredFill(*with.fill);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->fillRule, 2);
  EXPECT_FALSE(MakeRegisteredLineEnd(*with.fill));  // the fill slot's id makes no line end
  AttributeRecord cut = *with.fill;
  // The last four bytes are the end tag. Without it the factory still reads its rule, then finds
  // no further tag and returns null.
  cut.data.resize(cut.data.size() - 4);
  EXPECT_FALSE(MakeRegisteredFill(cut));
}

TEST(AttributeBlock, AWidePensRegisteredInnerFillIsKeptAndMadeByItsFactory) {
  const ScopedRegistry registry;
  RegisterService(0x00170008, &CreateRuleFill);
  CGeometricLineStyle pen;
  pen.widths[0] = pen.widths[1] = 100;
  const auto record = AttributeRecordOf<CLineStyle>(&pen, kAttributeCodeLineStyle);
  ASSERT_TRUE(record);
  // The id follows the registered tag, whose flags carry no value.
  const Bytes inner = Concat({Tag(kTagRegisteredAttribute), Word(0x00170008), Item(5, Half(2)),
                              Tag(kTagRegisteredAttributeEnd)});
  // The plain fill behind the inner fill shows that the reader finds its way back to the block:
  // the end tag of the registered class closes only that class, and the inner fill has its own.
  const Bytes block = Concat({Tag(0x800000C0), Item(192, record->data), Tag(kTagInnerFill), inner,
                              Tag(kTagInnerFillEnd), kFill, Tag(0x800000C1)});
  bool read = false;
  const AttributeSet set = ReadBlock(block, 0x1F, &read);
  EXPECT_TRUE(read);
  ASSERT_TRUE(set.lineStyle && set.fill);
  // Unlike a registered record in a slot of its own, an inner fill keeps its opening tag and id
  // within the stored bytes.
  EXPECT_EQ(set.lineStyle->innerFill, inner);
  EXPECT_EQ(WrittenItems([&](CRiffStream& s) { EXPECT_TRUE(WriteAttributeBlock(s, set)); }), block);

  CLayer layer;
  layer.SetAttributes(set);
  const auto* drawn = dynamic_cast<const CGeometricLineStyle*>(layer.realized().lineStyle.get());
  ASSERT_NE(drawn, nullptr);
  ASSERT_NE(drawn->fill, nullptr);
  // The rule 2 can only come from item 5 of the inner bytes, so the factory was run on them when
  // the layer made the pen.
  EXPECT_EQ(drawn->fill->fillRule, 2);
  EXPECT_EQ(drawn->widths[0], 100);
}

// An item read by type, and what is left of the chunk after it.
template <class T>
std::pair<bool, Bytes> ReadItem(uint16_t code, const Bytes& data, T& value) {
  // Item 9 follows as a marker: if the reader consumes exactly the length its item states, the
  // marker is what remains.
  MemoryStreamReader reader(ItemFile(Concat({Item(code, data), Item(9, Half(7))})));
  EXPECT_TRUE(reader.EnterFirstChunk());
  EXPECT_EQ(reader.stream().ReadTag(), code);
  const bool read = ReadAttributeItem(reader.stream(), code, value);
  return {read, reader.ReadAll()};
}

TEST(AttributeItem, ItemsReadTheirTypeAndPassOverWhatANewerWriterAdded) {
  // The matrix starts as something other than the identity, so the check shows that a single zero
  // byte sets it to the identity rather than leaving it alone.
  CMatrix matrix{2, 0, 0, 2, 5, 5};
  EXPECT_EQ(ReadItem(216, {0x00}, matrix), std::pair(true, Item(9, Half(7))));
  EXPECT_EQ(matrix, kIdentityMatrix);

  LongRect rect;
  // The item states 20 bytes and a rectangle takes 16; the fifth word, 99, has to be skipped for
  // the marker to come next.
  EXPECT_EQ(ReadItem(209, Concat({Word(1), Word(2), Word(3), Word(4), Word(99)}), rect).second,
            Item(9, Half(7)));
  EXPECT_EQ(rect, (LongRect{1, 2, 3, 4}));

  LongPoint point{7, 7};
  EXPECT_TRUE(ReadItem(208, Word(1), point).first);
  EXPECT_EQ(point, (LongPoint{7, 7}));  // too short: the point stays

  std::array<uint8_t, 2> word{};
  EXPECT_FALSE(ReadItem(223, Half(1), word).first);
}

TEST(AttributeItem, EachTypeWritesWhatItReads) {
  CObjectTransform transform;
  transform.matrix = {1, 0.5, 0, 1, 100, -200};
  // Negative coordinates here and in the matrix show that signs survive the round trip.
  PointArray points(std::vector<LongPoint>{{1, 2}, {3, 4}, {-5, 6}});
  const Bytes written = WrittenItems([&](CRiffStream& s) {
    EXPECT_TRUE(WriteAttributeItem(s, 219, transform));
    EXPECT_TRUE(WriteAttributeItem(s, 212, points.points()));
    EXPECT_FALSE(WriteAttributeItem(s, 223, LongPoint{}));
  });
  MemoryStreamReader reader(ItemFile(written));
  ASSERT_TRUE(reader.EnterFirstChunk());
  CObjectTransform readTransform;
  PointArray readPoints;
  EXPECT_EQ(reader.stream().ReadTag(), 219u);
  EXPECT_TRUE(ReadAttributeItem(reader.stream(), 219, readTransform));
  EXPECT_EQ(reader.stream().ReadTag(), 212u);
  EXPECT_TRUE(ReadAttributeItem(reader.stream(), 212, readPoints));
  EXPECT_EQ(readTransform, transform);
  EXPECT_TRUE(std::ranges::equal(readPoints.points(), points.points()));
  // Nothing is left over, so the refused write of code 223 put no bytes into the stream.
  EXPECT_TRUE(reader.ReadAll().empty());
}

TEST(AttributeItem, ImagesAndGradientsWriteWhatTheyReadAndPassOverAShortStatedLength) {
  // A row of two 24-bit pixels takes 6 bytes, padded to 8, so two rows make the 16 bytes given.
  CDibImage dib(DibHeader{.width = 2, .height = 2, .bitsPerPixel = 24}, nullptr,
                std::vector<uint8_t>(16, 0x80));
  CCachedImage cached(RIT_RGB, 3, 2, 300);
  cached.FillRect({0, 0, 2, 1}, RgbRecord(10, 20, 30));
  CDibImage forReference(dib);
  const CImageRef reference(forReference, true);
  GradientSpec gradient;
  InitGradientSpec(RgbRecord(255, 0, 0), RgbRecord(0, 0, 255), GRAD_RADIAL, 7, 50, 40, 450, 0,
                   gradient);
  ASSERT_TRUE(SetGradientStops(std::vector<GradientStop>{{RgbRecord(0, 255, 0), 30}}, gradient));
  const Bytes written = WrittenItems([&](CRiffStream& s) {
    EXPECT_TRUE(WriteAttributeItem(s, 224, dib));
    EXPECT_TRUE(WriteAttributeItem(s, 225, cached));
    EXPECT_TRUE(WriteAttributeItem(s, 226, reference));
    EXPECT_TRUE(WriteAttributeItem(s, 229, gradient));
    EXPECT_FALSE(WriteAttributeItem(s, 228, gradient));
    // A bare tag closes the stream. Finding it directly after the gradient shows both that the
    // four records were read to their exact ends and that the refused write of code 228 left
    // nothing behind.
    EXPECT_TRUE(s.WriteFields(uint32_t{7}));
  });
  MemoryStreamReader reader(ItemFile(written));
  ASSERT_TRUE(reader.EnterFirstChunk());
  CDibImage readDib;
  CCachedImage readCached;
  CImageRef readReference;
  GradientSpec readGradient;
  EXPECT_EQ(reader.stream().ReadTag(), 224u);
  EXPECT_TRUE(ReadAttributeItem(reader.stream(), 224, readDib));
  EXPECT_EQ(reader.stream().ReadTag(), 225u);
  EXPECT_TRUE(ReadAttributeItem(reader.stream(), 225, readCached));
  EXPECT_EQ(reader.stream().ReadTag(), 226u);
  EXPECT_TRUE(ReadAttributeItem(reader.stream(), 226, readReference));
  EXPECT_EQ(reader.stream().ReadTag(), 229u);
  EXPECT_TRUE(ReadAttributeItem(reader.stream(), 229, readGradient));
  // Each record ended where it should: the next tag follows.
  EXPECT_EQ(reader.stream().ReadTag(), 7u);
  EXPECT_TRUE(readDib.IsEqual(dib));
  EXPECT_TRUE(readCached.IsEqual(cached));
  // Pixel (1, 0) lies inside the rectangle filled above, so the colours themselves came through,
  // whatever IsEqual compares.
  EXPECT_EQ(readCached.GetPixel({1, 0}), RgbRecord(10, 20, 30));
  EXPECT_TRUE(readReference.IsEqual(reference));
  EXPECT_TRUE(CompareGradientSpecs(readGradient, gradient));
}

}  // namespace
}  // namespace crv
