/*
 * Builds a table of named drawings that strain the reading and drawing code, each with the outcome
 * expected of it: deep nesting, sharing that multiplies objects, coordinates at the 32-bit limits,
 * extreme matrices, and sizes that announce more than they bring. Some helpers write stored items
 * straight as bytes, others build model objects and let these write themselves. HostileDrawings
 * wraps such items with OneSheetDrawing; StretchedBlits and KqvBitmaps return whole streams and go
 * in as they are.
 */
#include "support/library/hostile_drawings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "import/kqv/legacy_record.h"
#include "model/attribute_block.h"
#include "model/attributes/object_pattern.h"
#include "model/objects/group.h"
#include "model/objects/metafile_picture.h"
#include "model/objects/path_shape.h"
#include "model/objects/picture_holder.h"
#include "model/primitives/line_primitive.h"
#include "model/primitives/rect_primitive.h"
#include "paint/default_attributes.h"
#include "render/attributes/hatch_fill.h"
#include "render/attributes/pens.h"
#include "scene3d/objects/scene_object.h"
#include "support/import/kqv_builder.h"
#include "support/library/sample_objects.h"
#include "support/library/sheets_file.h"
#include "support/model/drawing_builder.h"
#include "support/model/stream_fixtures.h"
#include "support/platform/metafile_scene.h"

namespace crv {
namespace {

constexpr int32_t kLow = std::numeric_limits<int32_t>::min();
constexpr int32_t kHigh = std::numeric_limits<int32_t>::max();
// From edge to edge this is 2^32 − 1 units, which a signed 32-bit width cannot hold: kHigh − kLow
// overflows int32_t.
constexpr Rect32 kWhole{kLow, kLow, kHigh, kHigh};

constexpr uint32_t kObjectOpen = 0xC0000050;
constexpr uint32_t kPrimitiveOpen = 0xC0000070;
constexpr uint32_t kGroupClass = 0x80000056;
constexpr uint32_t kShapeClass = 0x8000005C;
constexpr uint32_t kCompoundClass = 0x80000078;

Bytes Square(int32_t side = 1000) { return Shape(RectPrimitive({0, 0, side, side})); }

// A group shared under index `levels` + 1 that holds the group of the level below twice: 2^levels
// squares in a few bytes a level.
Bytes DoublingGroup(int levels) {
  // Index 1 is the square itself and index n + 1 the group of level n. Counted with its groups,
  // level n stands for 2^(n+1) − 1 objects: level 1 holds two squares and counts 3, level 2 counts
  // 7.
  Bytes group = Shape(RectPrimitive({0, 0, 1000, 1000}), {}, 1);
  uint32_t below = kShapeClass;
  for (int32_t index = 2; index <= levels + 1; ++index) {
    group = Frame(kObjectOpen, index, kGroupClass,
                  Group(0x80000046, {group, BackReference(kObjectOpen, index - 1, below)}));
    // From the second round on, the level below is a group and no longer a shape, and the
    // reference to it has to say so.
    below = kGroupClass;
  }
  return group;
}

// The same with path shapes whose compound primitive holds the shape below twice.
Bytes DoublingCompound(int levels) {
  Bytes shape = Shape(RectPrimitive({0, 0, 1000, 1000}), {}, 1);
  for (int32_t index = 2; index <= levels + 1; ++index) {
    // The full shape comes first and the reference second, so that index − 1 is defined before it
    // is named. Unlike the groups, each level here is a path shape, so the class in the reference
    // stays the same.
    const Bytes twice = ObjectList({shape, BackReference(kObjectOpen, index - 1, kShapeClass)});
    shape = Shape(Frame(kPrimitiveOpen, 0, kCompoundClass, Concat({Item(115, Half(0)), twice})), {},
                  index);
  }
  return shape;
}

// The doubling group, then `copies` more references to it in the same list.
Bytes SharedGroupCopies(int levels, int copies) {
  Bytes items = DoublingGroup(levels);
  // `levels` has to be at least 1: with 0 the doubling group is a bare square, and the class given
  // here would not match it. The list holds copies + 1 uses in all, so (18, 1) stands for two
  // groups of 2^19 − 1 objects each.
  const Bytes reference = BackReference(kObjectOpen, levels + 1, kGroupClass);
  for (int i = 0; i < copies; ++i) items.insert(items.end(), reference.begin(), reference.end());
  return items;
}

// `core` inside `depth` wrappings, each made as `wrap` makes one, in time linear in the depth.
Bytes Nested(const std::function<Bytes(const Bytes&)>& wrap, const Bytes& core, int depth) {
  // `wrap` runs once, on a marker, and its bytes before and after the marker are each repeated
  // `depth` times. If it put "(" and ")" round the marker, depth 3 and a core of x would give
  // "(((x)))". This works only while the wrapping is the same whatever it encloses, so `wrap` must
  // write no length of its content, and the marker must not occur earlier in the wrapper's own
  // bytes.
  const Bytes marker = {'<', 'c', 'o', 'r', 'e', '>'};
  const Bytes once = wrap(marker);
  const auto at = std::search(once.begin(), once.end(), marker.begin(), marker.end());
  Bytes nested;
  for (int i = 0; i < depth; ++i) nested.insert(nested.end(), once.begin(), at);
  nested.insert(nested.end(), core.begin(), core.end());
  for (int i = 0; i < depth; ++i) nested.insert(nested.end(), at + std::ssize(marker), once.end());
  return nested;
}

Bytes NestedGroups(int depth) {
  return Nested(
      [](const Bytes& inner) { return Frame(kObjectOpen, 0, kGroupClass, ObjectList({inner})); },
      Square(), depth);
}

// Path shapes whose compound primitive holds the shape of the level below.
Bytes NestedCompounds(int depth) {
  return Nested(
      [](const Bytes& inner) {
        return Shape(Frame(kPrimitiveOpen, 0, kCompoundClass,
                           Concat({Item(115, Half(0)), ObjectList({inner})})));
      },
      Square(), depth);
}

Bytes ItemsOfAll(std::initializer_list<RefPtr<CDrawingObject>> objects) {
  Bytes items;
  for (const auto& object : objects) {
    const Bytes own = ItemsOf(*object);
    items.insert(items.end(), own.begin(), own.end());
  }
  return items;
}

RefPtr<CPathShape> FilledRect(Rect32 r, const AttributeRecord& fill) {
  auto shape =
      MakeRef<CPathShape>(MakeRef<CRectPrimitive>(LongRect{r.left, r.top, r.right, r.bottom}, 0));
  // With no line, only the fill paints, so the outcome of such a drawing turns on its fill.
  const auto line = AttributeRecordOf<CLineStyle>(Defaults().noLine, kAttributeCodeLineStyle);
  shape->SetFill(&fill, 0);
  shape->SetLineStyle(&*line, 0);
  return shape;
}

// Custom sets of lines one world unit apart, each at its own angle.
AttributeRecord HairFineHatch(int sets) {
  std::vector<HatchLineSet> lines;
  // Set i stands at 0.7 × i degrees, wrapped at 360: set 999 gets 6993 mod 3600 = 3393 tenths, or
  // 339.3 degrees. As 7 and 3600 share no factor, no two of the first 3,600 sets have the same
  // angle.
  for (int i = 0; i < sets; ++i)
    lines.push_back(
        {.style = HS_CUSTOM, .angle = static_cast<AngleTenths>(i * 7 % 3600), .spacing = 1});
  const CHatchFill hatch(lines, kBlackColor, RgbRecord(255, 255, 255));
  return *AttributeRecordOf<CFill>(&hatch, kAttributeCodeFill);
}

AttributeRecord PatternOf(CDrawingObject& tile) {
  CObjectPattern pattern;
  pattern.SetObject(&tile);
  pattern.tileMode = kTileRows;
  const Bytes items = WrittenItems([&](CRiffStream& s) { EXPECT_TRUE(pattern.Write(s)); });
  // The record after its code and size.
  return {.service = SVC_OBJECT_PATTERN, .data = Bytes(items.begin() + 8, items.end())};
}

RefPtr<CDrawingObject> TinySquare() {
  return MakeRef<CPathShape>(MakeRef<CRectPrimitive>(LongRect{0, 0, 2, 2}, 0));
}

// A shape over the whole plane filled with tiles of a shape filled with tiles, `depth` deep.
RefPtr<CDrawingObject> NestedPatterns(int depth) {
  // Built from the inside out, as PatternOf writes the finished tile of the level below. Depth 1
  // gives a 4 x 4 rectangle tiled with 2 x 2 squares, and the plane tiled with that rectangle.
  // Depth n thus uses n + 1 pattern fills, 9 for the depth of 8 in the table.
  RefPtr<CDrawingObject> tile = TinySquare();
  for (int i = 0; i < depth; ++i) tile = FilledRect({0, 0, 4, 4}, PatternOf(*tile));
  return FilledRect(kWhole, PatternOf(*tile));
}

// Each primitive at the 32-bit limits, beside a square that gives the page a size.
struct LimitPrimitive {
  std::string name;
  Bytes primitive;
  HostileOutcome outcome = HostileOutcome::Drawn;
};

std::vector<LimitPrimitive> PrimitivesAtTheLimits() {
  const auto polygon = [](uint16_t sides, Rect32 r) {
    return Frame(kPrimitiveOpen, 0, 0x80000076,
                 Item(114, Concat({Half(0), Half(50), Half(sides), Word(r.left), Word(r.top),
                                   Word(r.right), Word(r.bottom)})));
  };
  return {
      {"a rectangle", RectPrimitive(kWhole)},
      {"a rectangle with round corners", RectPrimitive(kWhole, kHigh)},
      {"a rectangle turned inside out", RectPrimitive({kHigh, kHigh, kLow, kLow}, kLow)},
      {"an ellipse", EllipsePrimitive(kWhole)},
      {"an arc", EllipsePrimitive({kHigh, kLow, kLow, kHigh}, 3)},
      {"a line", LinePrimitive(kLow, kLow, kHigh, kHigh)},
      {"a polygon",
       PolyPrimitive({{kLow, kLow}, {kHigh, kLow}, {kHigh, kHigh}, {kLow, kHigh}, {kLow, kLow}},
                     {0x01, 0x10, 0x10, 0x10, 0x80})},
      {"a curve", PolyPrimitive({{kLow, kLow},
                                 {kHigh, kHigh},
                                 {kLow, kHigh},
                                 {kHigh, kLow},
                                 {0, 0},
                                 {kHigh, 0},
                                 {kLow, kLow}},
                                {1, 2, 3, 1, 2, 3, 1})},
      {"a regular polygon", polygon(5, {0, 0, 0, kLow})},
      // More points than an outline holds, wherever it stands.
      {"a regular polygon of 32,767 sides", polygon(0x7FFF, {kHigh, kHigh, kLow, kHigh}),
       HostileOutcome::Failed},
  };
}

// A picture whose metafile stretches an 8 x 1 bitmap of 8-bit pixels over 32,000 x 8,000
// pixels, `count` times: 256 MB of converted bitmap each.
Bytes StretchedBlits(int count) {
  // Metafile parameters stand in the reverse order of StretchBlt's arguments: after the raster
  // operation, low word first, come the source's height 1 and width 8, its y and x, then the
  // target's height 8000 and width 32000 and its y and x. The bitmap follows: 8 wide, 1 high, 8
  // bytes a row, then 0x0801 with one plane in its low byte and 8 bits a pixel in its high byte.
  // The last four words are its 8 pixels.
  constexpr uint32_t kSourceCopy = 0x00CC0020;
  const std::vector<uint16_t> blit = {META_STRETCHBLT,
                                      uint16_t(kSourceCopy),
                                      uint16_t(kSourceCopy >> 16),
                                      1,
                                      8,
                                      0,
                                      0,
                                      8000,
                                      32000,
                                      0,
                                      0,
                                      0,
                                      8,
                                      1,
                                      8,
                                      0x0801,
                                      0,
                                      0,
                                      0x1122,
                                      0x3344,
                                      0x5566,
                                      0x7788};
  const std::vector<uint8_t> bits = MetafileOf(std::vector(size_t(count), blit), 0);
  HMETAFILE metafile = SetMetaFileBitsEx(static_cast<uint32_t>(bits.size()), bits.data());
  auto picture = MakeRef<CMetafilePicture>();
  picture->SetMetafile(metafile, MM_ANISOTROPIC, 32000, 8000);
  picture->SetBounds({0, 0, 32000, 8000});
  // The picture keeps its metafile in a chunk of its own: only the writer of files makes it.
  CObjectList objects;
  objects.AddTail(MakeRef<CPictureHolder>(picture));
  const TemporaryFolder folder;
  // The result is a whole file, not items, so the table must not pass it through OneSheetDrawing.
  const std::string path = folder / "picture.kq8";
  EXPECT_TRUE(WriteOneLayerFile(path, objects));
  return ReadWholeFile(path);
}

// KQV bitmaps of 4,000 24-bit pixels a row, each announcing `rows` rows and bringing at most
// two, in one record of bits.
Bytes KqvBitmaps(int count, int16_t rows) {
  constexpr uint8_t kObjectRecord = 7;
  constexpr uint8_t kBitsRecord = 20;
  constexpr int16_t kWidth = 4000;
  // 4,000 pixels of 3 bytes make 12,000 bytes a row, so two rows are 24,000. As all are equal,
  // Record packs them into 95 runs, 285 bytes, and the stream stays small whatever `rows`
  // announces: 200 rows mean 2.4 million bytes, 20,000 rows 240 million. The cap also keeps the
  // body within the 16-bit length that Record passes on; six rows, 72,000 bytes, would not fit.
  const std::vector<uint8_t> bits(size_t{kWidth} * 3 * std::min<int16_t>(rows, 2), 0x80);
  KqvBuilder builder;
  builder.Words(27, {4800, 3600, 0, 0, 0, 0});
  for (int i = 0; i < count; ++i) {
    // The rectangle at 36 ends at the last pixel, 3,999 and rows − 1, while the words at 50 and 52
    // hold the full counts. A change to one has to be made in the other.
    builder
        .Record(kObjectRecord, ObjectBody(LR_DEVICE_BITMAP)
                                   .Bounds(0, 0, 4800, 3600)
                                   .Rect(36, 0, 0, kWidth - 1, static_cast<int16_t>(rows - 1))
                                   .Word(44, 24)
                                   .Word(46, kWidth * 3)
                                   .Word(48, 1)
                                   .Word(50, rows)
                                   .Word(52, kWidth)
                                   .bytes())
        .Record(kBitsRecord, bits);
  }
  return builder.bytes();
}

// A square and a copy of it under `matrix`.
Bytes TransformedSquare(const CMatrix& matrix) {
  const auto line = AttributeRecordOf<CLineStyle>(Defaults().blackPen, kAttributeCodeLineStyle);
  auto square = MakeRef<CPathShape>(MakeRef<CRectPrimitive>(LongRect{0, 0, 1000, 1000}, 0));
  square->SetLineStyle(&*line, 0);
  square->Transform(matrix);
  // The plain square goes in untouched, so the drawing has one shape of ordinary size whatever the
  // matrix does to the other.
  return Concat({Square(), ItemsOf(*square)});
}

// Dotted outlines around the whole plane and across it.
Bytes DottedOutlines() {
  const CDashedLineStyle dots(kBlackColor, 1);
  const auto pen = *AttributeRecordOf<CLineStyle>(&dots, kAttributeCodeLineStyle);
  Bytes items;
  // The two primitives differ in class, so each is converted to the base pointer to give the list
  // one element type.
  for (const RefPtr<CPathPrimitive>& outline :
       {RefPtr<CPathPrimitive>(MakeRef<CRectPrimitive>(LongRect{kLow, kLow, kHigh, kHigh}, 0)),
        RefPtr<CPathPrimitive>(
            MakeRef<CLinePrimitive>(LongPoint{kLow, kLow}, LongPoint{kHigh, kHigh}))}) {
    auto shape = MakeRef<CPathShape>(outline);
    shape->SetLineStyle(&pen, 0);
    const Bytes own = ItemsOf(*shape);
    items.insert(items.end(), own.begin(), own.end());
  }
  return Concat({Square(), items});
}

// A hairline down the whole plane in a dash style that neither a surface nor PostScript draws
// itself: the stepper sets its pixels one by one.
Bytes SteppedHairline() {
  const CDashedLineStyle dashes(kBlackColor, 43);
  const auto pen = *AttributeRecordOf<CLineStyle>(&dashes, kAttributeCodeLineStyle);
  auto shape =
      MakeRef<CPathShape>(MakeRef<CLinePrimitive>(LongPoint{0, kLow}, LongPoint{0, kHigh}));
  shape->SetLineStyle(&pen, 0);
  return Concat({Square(), ItemsOf(*shape)});
}

// A lit cube drawn as a shaded image and stretched down the plane, beside a line that spans it:
// the page's height wraps, so its clip is nearly the whole plane, and the cube is 87 million
// pixels tall on an 800 x 600 surface.
Bytes ShadedImageDownThePlane() {
  auto scene = SampleCubeScene({0, 0});
  auto& object = static_cast<CSceneObject&>(*scene);
  object.SetRenderMode(kSceneModeImage, true);
  object.Transform({.d = 1e5});
  return Concat({Shape(LinePrimitive(0, kLow, 0, kHigh)), ItemsOf(object)});
}

// Copies the bytes themselves, with no references between the copies, so the size grows with
// `count`. The 400 shapes in the table stand for 400 × 2^15, about 13 million, squares in their
// tiles.
Bytes Repeated(const Bytes& items, int count) {
  Bytes repeated;
  for (int i = 0; i < count; ++i) repeated.insert(repeated.end(), items.begin(), items.end());
  return repeated;
}

// The file with the size word after the first `id` (a chunk's id, or a LIST's "LIST") set to
// `size`.
Bytes WithChunkSize(Bytes file, std::string_view id, uint32_t size) {
  // Only the 4 bytes after the id change; the file keeps its length, so the size word promises
  // more than follows. The first match anywhere in the file counts, so `id` must not occur earlier
  // in other data. The table gives its plain chunks ~0u − 1, an even size, as RIFF pads chunks of
  // odd size by a byte.
  const auto at = std::search(file.begin(), file.end(), id.begin(), id.end());
  if (at + 8 <= file.end()) {
    const Bytes word = Word(size);
    std::copy(word.begin(), word.end(), at + 4);
  }
  return file;
}

}  // namespace

std::vector<HostileDrawing> HostileDrawings() {
  using enum HostileOutcome;
  // At a spacing of one, an area 2^20 units a side needs at least 2^20 lines for each set, so
  // 1,000 sets ask for more than 10^9 lines.
  auto hatched = [](Rect32 area, int sets) {
    return ItemsOf(*FilledRect(area, HairFineHatch(sets)));
  };
  auto patterned = [](Rect32 area, RefPtr<CDrawingObject> tile) {
    return ItemsOf(*FilledRect(area, PatternOf(*tile)));
  };
  // A group of 2^levels tiny squares, shared within.
  auto doublingTile = [](int levels) {
    // Each round adds the same group twice to a new one, so the squares double while memory grows
    // by one group: 20 levels give 1,048,576 squares from 21 groups and a single square object.
    auto group = MakeRef<CGroupObject>();
    group->AddChild(TinySquare());
    for (int i = 0; i < levels; ++i) {
      auto twice = MakeRef<CGroupObject>();
      twice->AddChild(group);
      twice->AddChild(group);
      group = twice;
    }
    return group;
  };
  // The shared groups stand on both sides of a limit that counts groups too. Two uses of level 18
  // are 2 × (2^19 − 1) = 1,048,574 objects, one fewer than level 19 has; three uses are 1,572,861.
  // The 2^16 squares shared 30,000 times count 30,001 × 131,071, about 3.9 billion, which is past
  // a signed 32-bit integer, and level 40 is past an unsigned one, so a counter has to be wider or
  // stop early.
  std::vector<HostileDrawing> drawings = {
      {"plain square", OneSheetDrawing(Square()), Drawn},
      {"a form that says it holds 4 GB", WithChunkSize(OneSheetDrawing(Square()), "RIFF", ~0u),
       Drawn},
      {"a LIST that says it holds 4 GB", WithChunkSize(OneSheetDrawing(Square()), "LIST", ~0u),
       Drawn},
      {"a sheets chunk that says it holds 4 GB",
       WithChunkSize(OneSheetDrawing(Square()), "drst", ~0u - 1), Drawn},
      {"a properties chunk that says it holds 4 GB",
       WithChunkSize(OneSheetDrawing(Square()), "prop", ~0u - 1), Drawn},
      {"shared group of 2^12 squares", OneSheetDrawing(DoublingGroup(12)), Drawn},
      // With its groups, 2^20 - 1 objects: the most a drawing may stand for.
      {"shared group of 2^19 squares", OneSheetDrawing(DoublingGroup(19)), Drawn, true},
      {"shared group of 2^20 squares", OneSheetDrawing(DoublingGroup(20)), Refused},
      {"a group of 2^18 squares named twice", OneSheetDrawing(SharedGroupCopies(18, 1)), Drawn,
       true},
      {"a group of 2^18 squares named three times", OneSheetDrawing(SharedGroupCopies(18, 2)),
       Refused},
      {"shared group of 2^40 squares", OneSheetDrawing(DoublingGroup(40)), Refused},
      {"a compound of 2^10 squares", OneSheetDrawing(DoublingCompound(10)), Drawn},
      {"a compound of 2^30 squares", OneSheetDrawing(DoublingCompound(30)), Refused},
      {"2^16 squares shared 30,000 times", OneSheetDrawing(SharedGroupCopies(16, 30'000)), Refused},
      {"groups nested 60 deep", OneSheetDrawing(NestedGroups(60)), Drawn},
      {"groups nested 20,000 deep", OneSheetDrawing(NestedGroups(20'000)), Failed},
      {"compound primitives nested 10,000 deep", OneSheetDrawing(NestedCompounds(10'000)), Failed},
      {"hair-fine hatch over the plane", OneSheetDrawing(hatched(kWhole, 1)), Failed},
      {"1,000 hair-fine hatch sets", OneSheetDrawing(hatched({0, 0, 1 << 20, 1 << 20}, 1000)),
       Failed},
      {"tiny pattern tiles over the plane", OneSheetDrawing(patterned(kWhole, TinySquare())),
       Drawn},
      {"pattern tiles of 2^20 squares",
       OneSheetDrawing(patterned({0, 0, 10, 10}, doublingTile(20))), Refused},
      {"pattern tiles of 2^10 squares over the plane",
       OneSheetDrawing(patterned(kWhole, doublingTile(10))), Failed},
      {"400 shapes whose tiles are groups of 2^15 squares",
       OneSheetDrawing(Repeated(patterned({0, 0, 2, 2}, doublingTile(15)), 400)), Failed},
      {"patterns nested 8 deep", OneSheetDrawing(ItemsOf(*NestedPatterns(8))), Drawn},
      {"a picture of one stretched blit", StretchedBlits(1), Drawn},
      {"a picture of 20 stretched blits", StretchedBlits(20), Drawn},
      {"a KQV bitmap of 4,000 x 2 pixels", KqvBitmaps(1, 2), Drawn},
      {"a KQV bitmap announcing 2.4 MB and bringing 24 KB", KqvBitmaps(1, 200), Refused},
      {"a KQV bitmap announcing 240 MB", KqvBitmaps(1, 20'000), Refused},
      {"60 KQV bitmaps announcing 24 MB each", KqvBitmaps(60, 2'000), Refused},
      {"a square scaled by 10^300", OneSheetDrawing(TransformedSquare({.a = 1e300, .d = 1e300})),
       Drawn},
      {"a square moved by 10^300", OneSheetDrawing(TransformedSquare({.tx = 1e300, .ty = -1e300})),
       Drawn},
      {"a square squeezed to 10^-300",
       OneSheetDrawing(TransformedSquare({.a = 1e-300, .b = 1e300, .c = -1e300, .d = 1e-300})),
       Drawn},
      {"a square under a matrix of no numbers",
       OneSheetDrawing(TransformedSquare({.a = std::numeric_limits<double>::quiet_NaN(),
                                          .tx = std::numeric_limits<double>::infinity()})),
       Drawn},
      {"dotted outlines over the plane", OneSheetDrawing(DottedOutlines()), Drawn},
      {"a stepped hairline down the plane", OneSheetDrawing(SteppedHairline()), Drawn},
      {"text at the 32-bit limits",
       OneSheetDrawing(ItemsOfAll({SamplePointText("At the limits", kHigh, {kHigh - 10, kLow + 10}),
                                   SamplePointText("Huge", 1 << 30, {0, 0})})),
       Drawn},
      {"dimension lines at the 32-bit limits",
       OneSheetDrawing(ItemsOfAll(
           {SampleDimension(DimensionKind::Aligned, {kLow, kLow}, {kHigh, kHigh}, {kLow, kHigh}),
            SampleDimension(DimensionKind::Horizontal, {kLow, 0}, {kHigh, 0}, {0, kHigh}),
            SampleDimension(DimensionKind::Vertical, {0, kHigh}, {0, kLow}, {kHigh, 0})})),
       Drawn},
      {"scenes at the 32-bit limits",
       OneSheetDrawing(
           ItemsOfAll({SampleCubeScene({kHigh, kHigh}), SampleCubeScene({kLow, kLow})})),
       Drawn},
      {"a shaded scene image down the plane", OneSheetDrawing(ShadedImageDownThePlane()), Drawn},
  };
  // Each primitive gets a drawing of its own, so that one outcome cannot hide another.
  for (const auto& [name, primitive, outcome] : PrimitivesAtTheLimits())
    drawings.push_back({name + " at the 32-bit limits",
                        OneSheetDrawing(Concat({Square(), Shape(primitive)})), outcome});
  return drawings;
}

}  // namespace crv
