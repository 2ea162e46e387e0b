/*
 * Composes drawings as plain byte strings from the inside out: primitives go into shapes, shapes
 * into object lists, layers and sheets, and these into a file. Nearly all of it rests on Group and
 * Frame, which put matching open and close tags around what they are given. Nothing checks the
 * values, so extreme or inconsistent drawings can be built as easily as good ones.
 */
#include "support/model/drawing_builder.h"

namespace crv {
namespace {

Bytes Words(std::initializer_list<int32_t> values) {
  Bytes all;
  for (int32_t value : values) {
    // Negative numbers keep their two's complement form: -1 becomes FF FF FF FF.
    const Bytes word = Word(static_cast<uint32_t>(value));
    all.insert(all.end(), word.begin(), word.end());
  }
  return all;
}

}  // namespace

Bytes Group(uint32_t open, std::initializer_list<Bytes> parts) {
  // The closing tag is always the opening one plus one: a layer opens with 0x80000040 and closes
  // with 0x80000041.
  return Concat({Tag(open), Concat(parts), Tag(open + 1)});
}

Bytes Frame(uint32_t open, int32_t index, uint32_t classTag, const Bytes& items) {
  return Concat(
      {Tag(open), Word(static_cast<uint32_t>(index)), Group(classTag, {items}), Tag(open + 1)});
}

Bytes BackReference(uint32_t open, int32_t index, uint32_t classTag) {
  // Index 3 is stored as -3 with an empty class group. Pass a positive index, since 0 has no
  // negative and would give the same index as an unshared frame.
  return Frame(open, -index, classTag, {});
}

Bytes RectPrimitive(Rect32 r, int32_t corner, int32_t index) {
  return Frame(0xC0000070, index, 0x8000007C,
               Item(117, Words({corner, r.left, r.top, r.right, r.bottom})));
}

Bytes EllipsePrimitive(Rect32 r, int16_t subtype, int32_t index) {
  // The width is taken in 64 bits because it can exceed 32: from -2000000000 to 2000000000 it is
  // 4000000000, and the middle comes out as 0.
  const auto middle = static_cast<int32_t>(r.left + (int64_t{r.right} - r.left) / 2);
  return Frame(
      0xC0000070, index, 0x80000072,
      Item(112, Concat({Half(static_cast<uint16_t>(subtype)),
                        Words({middle, r.top, middle, r.top, r.left, r.top, r.right, r.bottom})})));
}

Bytes LinePrimitive(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return Frame(0xC0000070, 0, 0x80000074, Item(113, Words({x1, y1, x2, y2})));
}

Bytes PolyPrimitive(const std::vector<std::pair<int32_t, int32_t>>& points, const Bytes& types) {
  // The count has 16 bits, so 65535 points are the most it can tell. `types` is written as given
  // and not compared with the count.
  Bytes array = Half(static_cast<uint16_t>(points.size()));
  for (const auto& [x, y] : points) array = Concat({array, Words({x, y})});
  return Frame(0xC0000070, 0, 0x8000007A, Concat({Item(212, array), Item(116, types)}));
}

Bytes Shape(const Bytes& primitive, const Bytes& more, int32_t index) {
  return Frame(0xC0000050, index, 0x8000005C, Concat({primitive, more}));
}

Bytes ObjectList(std::initializer_list<Bytes> objects) { return Group(0x80000046, objects); }

Bytes GroupObject(std::initializer_list<Bytes> children, int32_t index) {
  return Frame(0xC0000050, index, 0x80000056, ObjectList(children));
}

Bytes Layer(std::initializer_list<Bytes> objects) {
  return Group(0x80000040, {ObjectList(objects)});
}

Bytes Sheet(std::initializer_list<Bytes> layers) { return Group(0x80000030, {Concat(layers)}); }

Bytes SheetsFile(std::initializer_list<Bytes> sheets) {
  // The sheets lie in one group behind the item for the current sheet, 0 being the first.
  const Bytes items = Group(0x80000020, {Item(32, Half(0)), Concat(sheets)});
  return Kq8File(0x0200, {List("dids", {Chunk("drst", Blocks(1, items))})});
}

Bytes OneSheetDrawing(const Bytes& objects) {
  const Bytes properties = Chunk("prop", Block(1, Concat({Tag(0x80000010), Tag(0x80000011)})));
  // `objects` may be several objects end to end: joining puts nothing between parts, so the layer
  // has the same bytes as if they were listed one by one.
  const Bytes sheets = Group(0x80000020, {Item(32, Half(0)), Sheet({Layer({objects})})});
  return Kq8File(0x0200, {properties, List("dids", {Chunk("drst", Blocks(1, sheets))})});
}

}  // namespace crv
