/*
 * Builds small legacy drawings in memory, imports them and checks the resulting document model. A
 * test fills a KqvBuilder with records, or writes a raw byte stream; an Import overload wraps the
 * bytes in a global memory block, passes it to ImportLegacyFile and returns the document together
 * with the result flag. The tests then go through sheets, layers and objects to primitives,
 * attributes and text. Expected sizes follow from 480 file units an inch against 25400 world
 * units, with the fraction cut off, so 100 units become 5291. Damaged or oversized input has to
 * return, in several tests within a time limit.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>

#include "base/scope_guard.h"
#include "crvrendr/system.h"
#include "import/kqv/kqv_import.h"
#include "import/kqv/kqv_object_reader.h"
#include "import/kqv/legacy_record.h"
#include "model/attributes/object_pattern.h"
#include "model/attributes/symbol_line_end.h"
#include "model/document.h"
#include "model/objects/bitmap_object.h"
#include "model/objects/group.h"
#include "model/objects/path_shape.h"
#include "model/primitives/poly_primitive.h"
#include "model/primitives/rect_primitive.h"
#include "model/sheets.h"
#include "render/attributes/image_fill_image.h"
#include "render/attributes/readers.h"
#include "support/import/kqv_builder.h"
#include "support/model/scoped_registry.h"
#include "support/test_files.h"
#include "text/engine/text_engine.h"
#include "text/objects/run_format.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"
#include "text/objects/text_object.h"

namespace crv {
namespace {

// The record type that holds a drawing object. Its payload is an ObjectBody, and the first
// argument of Byte, Word, DWord and Rect on that body is a byte offset: a rectangle of four words
// at 39 ends where the corner size at 47 begins.
constexpr uint8_t kObject = 7;

// The outcome of one import. The document exists from the start and stays here when the import
// fails, so a test can also check what a failure left behind.
struct Imported {
  std::unique_ptr<CDrawingDocument> document = std::make_unique<CDrawingDocument>();
  bool ok = false;
  // Gives null when the document has no section or its first one is not a sheet set.
  CSheetSet* sheets() const {
    return document->sections().empty()
               ? nullptr
               : dynamic_cast<CSheetSet*>(document->sections().front().get());
  }
  // Looks in the first layer of the sheet and checks no index and no null sheet set, so a test has
  // to assert that the import succeeded before calling it.
  CDrawingObject* Object(size_t sheet, size_t index = 0) const {
    return sheets()->sheets()[sheet]->layers()[0]->objects()[index].get();
  }
};

// The block remains the caller's: it is freed here whether or not the import succeeded, and the
// returned document is used after that.
Imported Import(const KqvBuilder& builder) {
  Imported imported;
  HGLOBAL block = builder.ToMemoryBlock();
  imported.ok = ImportLegacyFile(*imported.document, nullptr, block);
  GlobalFree(block);
  return imported;
}

// Takes raw stream bytes, so that tests can pass cut, damaged or handmade data the builder would
// not write. The stream length goes at byte 1 of the block and the stream itself starts at byte 9.
Imported Import(std::span<const uint8_t> stream) {
  Imported imported;
  HGLOBAL block = GlobalAlloc(9 + stream.size());
  auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
  const auto size = uint32_t(stream.size());
  // Copied bytewise because offset 1 is not aligned for a 32-bit value.
  std::memcpy(bytes + 1, &size, 4);
  std::copy(stream.begin(), stream.end(), bytes + 9);
  GlobalUnlock(block);
  imported.ok = ImportLegacyFile(*imported.document, nullptr, block);
  GlobalFree(block);
  return imported;
}

// The plain object of these tests, with its bounds equal to its rectangle. It returns the body
// rather than its bytes so that a test can still set more fields, such as the fill byte at 34.
ObjectBody Rectangle(int16_t right, int16_t bottom) {
  ObjectBody body(LR_RECT);
  body.Bounds(0, 0, right, bottom).Rect(39, 0, 0, right, bottom);
  return body;
}

// Decodes the fill from the serialized attribute of the object. Null means that the object has no
// fill attribute or that reading made none; a failed read is also reported through EXPECT_TRUE,
// since the ASSERT macros cannot be used in a function that returns a value.
std::unique_ptr<CFill> FillOf(const CDrawingObject& object) {
  std::unique_ptr<CFill> fill;
  if (!object.attributes().fill) return fill;
  ByteReader reader(object.attributes().fill->data);
  EXPECT_TRUE(ReadFill(reader, fill));
  return fill;
}

TEST(KqvImport, AFileOfOnlyTheVersionGivesOneEmptyPage) {
  const Imported imported = Import(KqvBuilder());
  ASSERT_TRUE(imported.ok);
  ASSERT_EQ(imported.document->sections().size(), 1u);
  CSheetSet& sheets = *imported.sheets();
  ASSERT_EQ(sheets.sheets().size(), 1u);
  EXPECT_EQ(sheets.sheets()[0]->layers().size(), 1u);
  // No record gave a page size, so the width stays 0 instead of taking some default paper size.
  EXPECT_EQ(sheets.sheets()[0]->pageSetup().width, 0);
  int16_t role = 0;
  EXPECT_TRUE(sheets.properties().GetValue(kPropertySectionRole, role));
  EXPECT_EQ(role, 1);
}

TEST(KqvImport, AFailedImportLeavesNoSection) {
  KqvBuilder builder;
  // The word at 41 is the point count: the polygon announces 4000 points but only two follow. The
  // import must fail, and the section must not stay in the document half filled.
  builder.Record(kObject, ObjectBody(LR_POLYGON).Word(41, 4000).bytes()).Points({{0, 0}, {1, 1}});
  const Imported imported = Import(builder);
  EXPECT_FALSE(imported.ok);
  EXPECT_TRUE(imported.document->sections().empty());
}

// A name record may have no payload at all. The layer name comes before the objects and the object
// name follows its object, so both places are tried.
TEST(KqvImport, EmptyNamesReadAsEmptyText) {
  constexpr uint8_t kLayerName = 23;
  constexpr uint8_t kObjectName = 4;
  KqvBuilder builder;
  builder.Record(kLayerName, {})
      .Record(kObject, Rectangle(100, 100).bytes())
      .Record(kObjectName, {});
  const Imported imported = Import(builder);
  ASSERT_TRUE(imported.ok);
  EXPECT_EQ(imported.sheets()->sheets()[0]->layers()[0]->objects().size(), 1u);
}

TEST(KqvImport, LayerNumbersAreClampedAndSelectTheirLayer) {
  KqvBuilder builder;
  // Layer 70 lies beyond the 64 layers a sheet can get here, so it is clamped to the last one,
  // index 63. The layers below it are created as well, and the object must land in layer 63 and
  // not in the first.
  builder.Words(5, {70, 0}).Record(kObject, Rectangle(100, 100).bytes());
  const Imported imported = Import(builder);
  ASSERT_TRUE(imported.ok);
  const auto& layers = imported.sheets()->sheets()[0]->layers();
  ASSERT_EQ(layers.size(), 64u);
  EXPECT_EQ(layers[63]->objects().size(), 1u);
}

// 480 file units are one inch, or 25400 world units, so 240 give 12700. The corner size of 10
// gives 10 x 25400 / 480 = 529.17, which is stored as 529.
TEST(KqvImport, FileUnitsBecomeWorldUnitsTruncated) {
  KqvBuilder builder;
  builder.Record(kObject, Rectangle(480, 240).bytes())
      .Record(
          kObject,
          ObjectBody(LR_ROUND_RECT).Bounds(0, 0, 9, 9).Rect(39, 0, 0, 9, 9).Word(47, 10).bytes());
  const Imported imported = Import(builder);
  ASSERT_TRUE(imported.ok);
  const auto* rect = dynamic_cast<const CRectPrimitive*>(
      dynamic_cast<CPathShape*>(imported.Object(0, 0))->primitive());
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->rect(), (LongRect{0, 0, 25400, 12700}));
  const auto* round = dynamic_cast<const CRectPrimitive*>(
      dynamic_cast<CPathShape*>(imported.Object(0, 1))->primitive());
  ASSERT_NE(round, nullptr);
  EXPECT_EQ(round->cornerSize(), 529);
}

// A Bezier outline needs 1 + 3n points. Five points are one whole segment and one point over, so
// the last point is repeated until there are 7, which makes points 4, 5 and 6 equal.
TEST(KqvImport, ABezierIsPaddedToWholeSegments) {
  KqvBuilder builder;
  builder.Record(kObject, ObjectBody(LR_OPEN_BEZIER).Bounds(0, 0, 50, 50).Word(41, 5).bytes())
      .Points({{0, 0}, {10, 0}, {20, 10}, {30, 30}, {40, 50}});
  const Imported imported = Import(builder);
  ASSERT_TRUE(imported.ok);
  const auto* poly = dynamic_cast<const CPolyPrimitive*>(
      dynamic_cast<CPathShape*>(imported.Object(0))->primitive());
  ASSERT_NE(poly, nullptr);
  ASSERT_EQ(poly->pointCount(), 7u);
  EXPECT_EQ(poly->GetPoint(4), poly->GetPoint(6));
  EXPECT_EQ(poly->GetPoint(5), poly->GetPoint(6));
}

// Whether an outline is closed is its record type's alone: open ones whose ends meet stay open,
// so that they are neither filled nor given a closing side.
TEST(KqvImport, OpenOutlinesWhoseEndsMeetStayOpen) {
  const struct {
    uint8_t type;
    bool closed;
  } cases[] = {{LR_POLYLINE, false}, {LR_OPEN_CURVE, false},  {LR_OPEN_BEZIER, false},
               {LR_POLYGON, true},   {LR_CLOSED_CURVE, true}, {LR_CLOSED_BEZIER, true}};
  for (const auto& [type, closed] : cases) {
    KqvBuilder builder;
    // Four points with equal ends suit all six types: they form exactly one Bezier segment (1 +
    // 3), so no padding is added and the same point count can be expected in each case.
    builder.Record(kObject, ObjectBody(type).Bounds(0, 0, 50, 50).Word(41, 4).bytes())
        .Points({{0, 0}, {50, 0}, {50, 50}, {0, 0}});
    const Imported imported = Import(builder);
    ASSERT_TRUE(imported.ok) << int(type);
    const auto* poly = dynamic_cast<const CPolyPrimitive*>(
        dynamic_cast<CPathShape*>(imported.Object(0))->primitive());
    ASSERT_NE(poly, nullptr) << int(type);
    EXPECT_EQ(poly->IsClosed(), closed) << int(type);
    EXPECT_EQ(poly->pointCount(), 4u) << int(type);
  }
}

// The byte at 34 selects the kind of fill and the value at 35 is its colour. 0x9F and 0xA0 are
// neighbours that must both give a bitmap fill.
TEST(KqvImport, TheFillByteChoosesTheFill) {
  // Bitmap fills read their images through the maker the library installs.
  SetFillImageMaker(&MakeImageFillImage);
  // The maker is set through a free function and would outlive the test. The guard removes it on
  // every way out, also when an ASSERT returns early from the loop.
  const ScopeExit uninstall([] { SetFillImageMaker(nullptr); });
  const struct {
    uint8_t fill;
    uint16_t type;
  } cases[] = {{0x00, FT_NONE},   {0x40, FT_SOLID},  {0x41, FT_GRADIENT},
               {0x9F, FT_BITMAP}, {0xA0, FT_BITMAP}, {0xC7, FT_HATCH}};
  for (const auto& [fill, type] : cases) {
    KqvBuilder builder;
    builder.Record(kObject, Rectangle(100, 100).Byte(34, fill).DWord(35, 0x0000FF).bytes());
    const Imported imported = Import(builder);
    ASSERT_TRUE(imported.ok);
    const auto made = FillOf(*imported.Object(0));
    ASSERT_NE(made, nullptr) << int(fill);
    EXPECT_EQ(made->type, type) << int(fill);
  }
}

// The tiles are 4800 units wide and the object spans x 4000 to 5000, so it crosses the edge at
// 4800 and has to appear on both pages.
TEST(KqvImport, AnObjectOverTwoTileColumnsGoesOnTwoPagesMovedByOneTile) {
  KqvBuilder builder;
  builder.Words(27, {4800, 4800, 0, 0, 0, 0})
      .Record(kObject, ObjectBody(LR_RECT)
                           .Bounds(4000, 100, 5000, 200)
                           .Rect(39, 0, 0, 1000, 100)
                           .Word(2, 4000)
                           .Word(4, 100)
                           .bytes());
  const Imported imported = Import(builder);
  ASSERT_TRUE(imported.ok);
  const auto& sheets = imported.sheets()->sheets();
  // Page = row + (32768 / tile height) x column: pages 0 and 6; those between hold no layer.
  ASSERT_EQ(sheets.size(), 2u);
  const CMatrix& first = imported.Object(0)->GetTransform().matrix;
  const CMatrix& second = imported.Object(1)->GetTransform().matrix;
  // 4000 units x 25400 / 480 = 211666.67, truncated. The copy on the second page is moved left by
  // one tile width, 4800 units or 254000 world units, so that its remaining part shows there.
  EXPECT_DOUBLE_EQ(first.tx, 211666);
  EXPECT_DOUBLE_EQ(second.tx - first.tx, -254000);
}

TEST(KqvImport, DegenerateTilesEndPromptly) {
  {
    KqvBuilder builder;
    // A tile width of 0 cannot be divided by or stepped with; the import must still succeed.
    builder.Words(27, {0, 100, 0, 0, 0, 0}).Record(kObject, Rectangle(5000, 5000).bytes());
    EXPECT_TRUE(Import(builder).ok);
  }
  {
    KqvBuilder builder;
    // With tiles of 1 x 1 an object of 5000 x 5000 would cover about 25 million pages. The import
    // has to give up early instead of creating them, hence the time limit.
    builder.Words(27, {1, 1, 0, 0, 0, 0}).Record(kObject, Rectangle(5000, 5000).bytes());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Import(builder).ok);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  }
}

// Every group announces one child (the word at 38), so the records form a single chain 10000
// levels deep. A reader that recursed without a limit could use up the stack; this one has to
// return false.
TEST(KqvImport, DeeplyNestedGroupsFail) {
  KqvBuilder builder;
  for (int i = 0; i < 10000; ++i)
    builder.Record(kObject, ObjectBody(LR_GROUP).Bounds(0, 0, 10, 10).Word(38, 1).bytes());
  builder.Record(kObject, Rectangle(10, 10).bytes());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Import(builder).ok);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// The stream `01 FF 02` and then `count` object records of no bytes.
std::vector<uint8_t> EmptyObjects(size_t count) {
  std::vector<uint8_t> stream = {0x01, 0xFF, 0x02};
  for (size_t i = 0; i < count; ++i) stream.insert(stream.end(), {0x00, kObject});
  return stream;
}

// The limit is inclusive: kMaxLegacyObjects objects still import and one more fails. An empty
// object record takes only two bytes, so a small stream is enough to reach the limit, and only the
// refused import is timed.
TEST(KqvImport, ADrawingOfTooManyObjectsFailsPromptly) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Import(EmptyObjects(kMaxLegacyObjects + 1)).ok);
  // A few seconds under the sanitizers on a busy machine, under a second in a release build.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_TRUE(Import(EmptyObjects(kMaxLegacyObjects)).ok);
}

// The group announces three children, and the text object counts as one of them although no text
// record follows it and it is dropped. Two rectangles remain.
TEST(KqvImport, GroupsKeepTheirChildrenButNotEmptyTextLines) {
  KqvBuilder builder;
  builder.Record(kObject, ObjectBody(LR_GROUP).Bounds(0, 0, 100, 100).Word(38, 3).bytes())
      .Record(kObject, Rectangle(50, 50).bytes())
      .Record(kObject, ObjectBody(LR_TEXT).Bounds(0, 0, 10, 10).bytes())
      .Record(kObject, Rectangle(100, 100).bytes());
  const Imported imported = Import(builder);
  ASSERT_TRUE(imported.ok);
  const auto* group = dynamic_cast<CGroupObject*>(imported.Object(0));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->children().size(), 2u);
}

TEST(KqvImport, Version1RecordsTakeTheirPenFromTheTable) {
  // Flags: pen index 5 (120 units), line style 0.
  KqvBuilder builder(1);
  // The pen index sits above the low three bits of the byte at 1, hence 5 << 3. No corner size is
  // written at 47, and the corner is expected to equal the pen width: 120 x 25400 / 480 = 6350.
  builder.Record(kObject, ObjectBody(LR_ROUND_RECT)
                              .Byte(1, 5 << 3)
                              .Bounds(0, 0, 480, 480)
                              .Rect(39, 0, 0, 480, 480)
                              .bytes());
  const Imported imported = Import(builder);
  ASSERT_TRUE(imported.ok);
  const auto* shape = dynamic_cast<CPathShape*>(imported.Object(0));
  const auto* round = dynamic_cast<const CRectPrimitive*>(shape->primitive());
  ASSERT_NE(round, nullptr);
  EXPECT_EQ(round->cornerSize(), 6350);  // 120 file units
  std::unique_ptr<CLineStyle> pen;
  ByteReader reader(shape->attributes().lineStyle->data);
  ASSERT_TRUE(ReadLineStyle(reader, pen));
  EXPECT_EQ(pen->Describe().widthX, 6350);
}

// Text with one font and one run needs no text engine and has no holder; a second text item in the
// entry is enough to make it engine text.
TEST(KqvImport, TextBlocksOfOnePlainRunStayPlainAndOthersBecomeEngineText) {
  // An item is a type byte, a 16-bit length with the low byte first, and that many payload bytes.
  // Here type 1 has 6 bytes, the last two being the height 100.
  const std::vector<uint8_t> font = {1, 6, 0, 0, 0, 0, 0, 100, 0};
  auto items = font;
  const auto text = KqvTextItem("Hello");
  items.insert(items.end(), text.begin(), text.end());
  auto twoRuns = items;
  const auto second = KqvTextItem("\x12World");
  twoRuns.insert(twoRuns.end(), second.begin(), second.end());
  KqvBuilder builder;
  builder.TextBlock(0x10, {items}).TextBlock(0x10, {twoRuns});
  const Imported imported = Import(builder);
  ASSERT_TRUE(imported.ok);
  auto* plain = dynamic_cast<CTextObject*>(imported.Object(0, 0));
  auto* engine = dynamic_cast<CTextObject*>(imported.Object(0, 1));
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(plain->GetBody()->holder(), nullptr);
  EXPECT_EQ(plain->GetBody()->GetTextString(), "Hello");
  EXPECT_NE(engine->GetBody()->holder(), nullptr);
  // A code 18 inside a text run shows as '.'.
  EXPECT_EQ(engine->GetBody()->GetTextString(), "Hello.World");
}

// Each paragraph of an engine text: its characters, and the run font height and line spacing of
// its first run and the character spacing it got from the run offsets.
struct ParagraphSummary {
  std::string text;
  int32_t height = 0;
  int32_t spaceWidth = 0;
  int32_t letterSpacing = 0;
  int32_t spaceAfter = 0;
};
// Walks the paragraph list of the body's frame. The result is empty when the body has no engine
// text or the engine returns an error, and formats that are not set leave their values at 0. The
// paragraph end code and codes of 256 and above are left out of the text.
std::vector<ParagraphSummary> Paragraphs(CTextBody& body) {
  std::vector<ParagraphSummary> out;
  TextParagraph* text = nullptr;
  if (!body.holder() || TEGetFrameText(body.holder()->engine(), body.engineFrame(), &text) != TE_OK)
    return out;
  for (const TextParagraph* p = text; p; p = p->Next()) {
    ParagraphSummary summary;
    for (int32_t i = 0; i < p->ItemCount(); ++i) {
      const uint16_t code = p->items[size_t(i)].code;
      if (code != CODE_PARAGRAPH_END && code < 256) summary.text.push_back(char(code));
    }
    if (!p->runs.empty() && p->runs[0].format) {
      const CTextFormat* format = CTextFormat::FromHandle(p->runs[0].format);
      summary.height = format->RunFont().height;
      if (format->paragraphFormat) summary.spaceAfter = format->paragraphFormat->spaceAfter;
      if (format->charFormat) {
        summary.spaceWidth = format->charFormat->spaceWidth;
        summary.letterSpacing = format->charFormat->letterSpacing;
      }
    }
    out.push_back(summary);
  }
  return out;
}

// Each run of an engine text with the height of its font.
std::vector<std::pair<std::string, int32_t>> RunHeights(CTextBody& body) {
  std::vector<std::pair<std::string, int32_t>> out;
  TextParagraph* text = nullptr;
  if (!body.holder() || TEGetFrameText(body.holder()->engine(), body.engineFrame(), &text) != TE_OK)
    return out;
  for (const TextParagraph* p = text; p; p = p->Next()) {
    for (size_t r = 0; r + 1 < p->runs.size(); ++r) {
      std::string run;
      for (int32_t i = p->runs[r].start; i < p->runs[r + 1].start && i < p->ItemCount(); ++i) {
        const uint16_t code = p->items[size_t(i)].code;
        if (code >= 'A' && code <= 'z') run.push_back(char(code));
      }
      if (!run.empty() && p->runs[r].format)
        out.emplace_back(run, CTextFormat::FromHandle(p->runs[r].format)->RunFont().height);
    }
  }
  return out;
}

// A font item (type 1) of a text block entry: font 0, no style, the given height.
std::vector<uint8_t> FontItem(uint8_t height) { return {1, 6, 0, 0, 0, 0, 0, height, 0}; }

std::vector<uint8_t> JoinItems(std::initializer_list<std::vector<uint8_t>> items) {
  std::vector<uint8_t> out;
  for (const auto& item : items) out.insert(out.end(), item.begin(), item.end());
  return out;
}

// The record flag picks the insertion mode, and both modes have to give the same texts, run
// heights and character spacing. Only the spacing after paragraphs may differ.
TEST(KqvImport, LaterParagraphsOfATextBlockKeepTheirOwnFormatsInBothInsertionModes) {
  // Entry 1: font of height 100, "One", a paragraph break, "Two"; entry 2: height 200, run
  // offsets 10 and 30, "Three", and a later run "Four" of height 150.
  const std::vector<uint8_t> paragraph = {3, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const auto first = JoinItems({FontItem(100), KqvTextItem("One"), paragraph, KqvTextItem("Two")});
  // Type 16 with 4 payload bytes: two words, 10 and then 30. The first ends up as the letter
  // spacing and the second as the width of a space.
  const std::vector<uint8_t> offsets = {16, 4, 0, 10, 0, 30, 0};
  const auto second =
      JoinItems({FontItem(200), offsets, KqvTextItem("Three"), FontItem(150), KqvTextItem("Four")});
  for (const uint8_t recordFlags : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(recordFlags);
    KqvBuilder builder;
    builder.TextBlock(0x10, {first, second}, recordFlags);
    const Imported imported = Import(builder);
    ASSERT_TRUE(imported.ok);
    auto* object = dynamic_cast<CTextObject*>(imported.Object(0, 0));
    ASSERT_NE(object, nullptr);
    const auto paragraphs = Paragraphs(*object->GetBody());
    std::vector<std::string> texts;
    for (const auto& p : paragraphs)
      if (!p.text.empty()) texts.push_back(p.text);
    // At least three and not exactly three, because empty paragraphs are dropped from the list and
    // their number is not what is tested.
    ASSERT_GE(texts.size(), 3u);
    // Compares only the start of the text since "Four" continues the paragraph of "Three". When
    // nothing matches, a summary of zeros comes back and the height checks fail.
    const auto find = [&](std::string_view text) {
      for (const auto& p : paragraphs)
        if (p.text.starts_with(text)) return p;
      return ParagraphSummary{};
    };
    // 100 and 200 file units at 480 units an inch.
    EXPECT_EQ(find("One").height, 5291);
    EXPECT_EQ(find("Two").height, 5291);
    EXPECT_EQ(find("Three").height, 10583);
    // The later run takes its own font and leaves the text before it as it was.
    const std::vector<std::pair<std::string, int32_t>> runs = {
        {"One", 5291}, {"Two", 5291}, {"Three", 10583}, {"Four", 7937}};
    EXPECT_EQ(RunHeights(*object->GetBody()), runs);
    // The offsets become the paragraph's character format: 30 and 10 file units.
    EXPECT_EQ(find("Three").spaceWidth, 1587);
    EXPECT_EQ(find("Three").letterSpacing, 529);
    EXPECT_EQ(find("One").spaceWidth, 0);
    EXPECT_EQ(find("One").letterSpacing, 0);
    // The editor adds the run's line height to the spacing of each paragraph that starts an entry.
    if (recordFlags) {
      EXPECT_GT(find("One").spaceAfter, 0);
      EXPECT_GT(find("Three").spaceAfter, find("One").spaceAfter);
    } else {
      for (const auto& p : paragraphs) EXPECT_EQ(p.spaceAfter, 0) << p.text;
    }
  }
}

// What the lines of a frame hold, for comparing two compositions.
std::vector<std::vector<int32_t>> LineValues(const TextFrame& frame) {
  std::vector<std::vector<int32_t>> out;
  for (const TextLine* l = frame.lines; l; l = l->Next())
    out.push_back({l->paragraph->sequence, l->firstItem, l->endItem, l->y, l->x, l->offset,
                   l->usedWidth, l->box.x, l->box.y, l->box.width, l->box.height, l->ascentY,
                   l->descentY, l->lastOfParagraph});
  return out;
}

// Inserting text run by run updates the layout in steps. The lines that leaves must equal, value
// for value, those of a full recomposition of the same frame.
TEST(KqvImport, TypingABlockThroughTheEditorComposesItAsAWholeRecompositionWould) {
  // Entries of different heights; some with a second run, some with a paragraph item.
  const std::vector<uint8_t> paragraph = {3, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<std::vector<uint8_t>> entries;
  for (int i = 0; i < 40; ++i) {
    // The heights cycle through 60, 90, 120 and 150. The conditions below overlap in places: entry
    // 7 has height 150, a second run and a paragraph break (7 % 3 = 1, 7 % 5 = 2).
    std::vector<uint8_t> entry = {1, 6, 0, 0, 0, 0, 0, uint8_t(60 + i % 4 * 30), 0};
    const auto add = [&](const std::vector<uint8_t>& item) {
      entry.insert(entry.end(), item.begin(), item.end());
    };
    add(KqvTextItem("Entry " + std::to_string(i) + " of a block typed through the editor"));
    if (i % 3 == 1) add(KqvTextItem(" and its second run"));
    if (i % 5 == 2) {
      add(paragraph);
      add(KqvTextItem("after a break"));
    }
    entries.push_back(std::move(entry));
  }
  // The block's frame is full long before its last entry: later runs are typed beyond it.
  std::vector<uint8_t> arial(51, 0);
  // The font name starts at byte 19 of the record; the zeros already in the vector end it.
  std::memcpy(arial.data() + 19, "Arial", 5);
  KqvBuilder builder;
  builder.Record(21, arial).TextBlock(0, entries, 1);
  const Imported imported = Import(builder);
  ASSERT_TRUE(imported.ok);
  auto* object = dynamic_cast<CTextObject*>(imported.Object(0, 0));
  ASSERT_NE(object, nullptr);
  CTextBody& body = *object->GetBody();
  ASSERT_NE(body.holder(), nullptr);
  TextFrame* frame = body.engineFrame();
  ASSERT_NE(frame, nullptr);
  // Taken before TERecomposeFrameNow, which works on the same frame. The check for more than 10
  // lines keeps the comparison from passing on an almost empty layout.
  const auto lines = LineValues(*frame);
  ASSERT_GT(lines.size(), 10u);
  const FrameUpdate* updates = nullptr;
  ASSERT_EQ(TERecomposeFrameNow(body.holder()->engine(), frame, &updates), TE_OK);
  EXPECT_EQ(LineValues(*frame), lines);
}

TEST(KqvImport, BitmapsBecomeCachedImagesWhenMarkedAndStripBitmapsOtherwiseWithTheirColours) {
  // Two 24-bit pixels a row, two rows: red, green over blue, white; rows of 6 bytes.
  const auto bitmap = [](uint8_t flags) {
    return ObjectBody(LR_DEVICE_BITMAP)
        .Byte(1, flags)
        .Bounds(0, 0, 20, 20)
        .Rect(36, 0, 0, 1, 1)
        .Word(44, 24)
        .Word(46, 6)
        .Word(48, 1)
        .Word(50, 2)
        .Word(52, 2);
  };
  // The samples are in red, green, blue order with the upper row first, and the 6-byte rows have
  // no padding to a multiple of four. The pixel checks below would show swapped channels or
  // flipped rows.
  const std::vector<uint8_t> bits = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  KqvBuilder builder;
  builder.Record(kObject, bitmap(0x80).bytes()).Record(20, bits);
  builder.Record(kObject, bitmap(0x00).bytes()).Record(20, bits);
  const Imported imported = Import(builder);
  ASSERT_TRUE(imported.ok);
  const auto* raster = dynamic_cast<CBitmapObject*>(imported.Object(0, 0));
  const auto* dib = dynamic_cast<CBitmapObject*>(imported.Object(0, 1));
  ASSERT_NE(raster, nullptr);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(raster->payload()->image().kind(), IMAGE_KIND_CACHED);
  const CImageRef& image = dib->payload()->image();
  ASSERT_EQ(image.kind(), IMAGE_KIND_VBM);
  const struct {
    LongPoint at;
    uint8_t r, g, b;
  } pixels[] = {
      {{0, 0}, 255, 0, 0}, {{1, 0}, 0, 255, 0}, {{0, 1}, 0, 0, 255}, {{1, 1}, 255, 255, 255}};
  for (const auto& [at, r, g, b] : pixels) {
    ColorRecord expected{};
    // The packed colour has red in its lowest byte, then green, then blue.
    SetColorFromColorRef(uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16, expected);
    EXPECT_EQ(image.GetPixel(at), expected) << at.x << "," << at.y;
  }
  // The destination keeps the bounds' size in world units.
  EXPECT_EQ(dib->destination(), (LongRect{0, 0, 1058, 1058}));

  // ImportBMPAsVBM keeps the marked bitmap a strip bitmap as well.
  const ScopedSettings settings({{"crv.ini", "[corvane]\nImportBMPAsVBM=1\n"}});
  const Imported kept = Import(builder);
  ASSERT_TRUE(kept.ok);
  const auto* strip = dynamic_cast<CBitmapObject*>(kept.Object(0, 0));
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->payload()->image().kind(), IMAGE_KIND_VBM);
}

// A compound path of one square, filled with a tile of one small square.
KqvBuilder PatternedCompound(uint8_t type, uint8_t fill) {
  KqvBuilder builder;
  builder
      .Record(kObject, ObjectBody(type)
                           .Bounds(0, 0, 100, 100)
                           .Word(43, 1)
                           .Byte(34, fill)
                           .DWord(35, 0x00FF00)
                           .bytes())
      .Record(kObject, Rectangle(100, 100).bytes())
      .Record(kObject, Rectangle(10, 10).bytes());
  return builder;
}

// Opcode 44 passes over whole object trees: children, a pattern's tile, a text block's embedded
// objects; only the rectangle after them is imported.
TEST(KqvImport, SkippedObjectsTakeTheirWholeTreesWithThem) {
  // An item of type 13 with 4 payload bytes announces an embedded object. The object itself is the
  // record after the text block, so skipping the block has to include that record.
  std::vector<uint8_t> embedding = {13, 4, 0, 1, 0, 0, 0};
  const auto text = KqvTextItem("A");
  embedding.insert(embedding.end(), text.begin(), text.end());
  const struct {
    const char* tree;
    std::function<void(KqvBuilder&)> build;
  } cases[] = {
      {"rectangle", [](KqvBuilder& b) { b.Record(kObject, Rectangle(10, 10).bytes()); }},
      {"nested group",
       [](KqvBuilder& b) {
         b.Record(kObject, ObjectBody(LR_GROUP).Bounds(0, 0, 10, 10).Word(38, 2).bytes())
             .Record(kObject, ObjectBody(LR_GROUP).Bounds(0, 0, 10, 10).Word(38, 1).bytes())
             .Record(kObject, Rectangle(10, 10).bytes())
             .Record(kObject, Rectangle(10, 10).bytes());
       }},
      {"patterned compound",
       [](KqvBuilder& b) {
         b.Record(kObject, ObjectBody(LR_PATTERN_COMPOUND).Bounds(0, 0, 10, 10).Word(43, 1).bytes())
             .Record(kObject, Rectangle(10, 10).bytes())
             .Record(kObject, Rectangle(10, 10).bytes());
       }},
      {"text block with an embedded object",
       [&](KqvBuilder& b) {
         b.TextBlock(0, {embedding}).Record(kObject, Rectangle(10, 10).bytes());
       }},
  };
  for (const auto& [tree, build] : cases) {
    KqvBuilder builder;
    // Asks for one object to be passed over, so the rectangle of 77 after the tree must be
    // imported again.
    builder.Words(44, {1});
    build(builder);
    builder.Record(kObject, Rectangle(77, 77).bytes());
    const Imported imported = Import(builder);
    ASSERT_TRUE(imported.ok) << tree;
    const auto& objects = imported.sheets()->sheets()[0]->layers()[0]->objects();
    EXPECT_EQ(objects.size(), 1u) << tree;
    // EXPECT_EQ does not stop the test, so an empty layer has to be handled before the first
    // object is touched.
    EXPECT_NE(objects.empty() ? nullptr : dynamic_cast<const CPathShape*>(objects[0].get()),
              nullptr)
        << tree;
  }
}

TEST(KqvImport, PatternedCompoundsFillWithTheirTileOrCarryItOnACopy) {
  ScopedRegistry registry;
  // realized() builds the pattern from its stored record through this service, so it has to be
  // registered before the calls below.
  RegisterService<std::unique_ptr<CFill>(CRiffStream&)>(SVC_OBJECT_PATTERN, &CreateObjectPattern);
  {
    // A solid fill fits into the pattern as its back colour, so one object is enough.
    const Imported imported = Import(PatternedCompound(LR_PATTERN_COMPOUND, 0x40));
    ASSERT_TRUE(imported.ok);
    ASSERT_EQ(imported.sheets()->sheets()[0]->layers()[0]->objects().size(), 1u);
    const auto* pattern =
        dynamic_cast<const CObjectPattern*>(imported.Object(0)->realized().fill.get());
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->tileMode, kTileOnce);
    EXPECT_EQ(pattern->backColorOn, 1);
    ASSERT_NE(pattern->tile(), nullptr);
  }
  {
    // A hatch cannot serve as a back colour. The first object keeps the hatch, and a copy after it
    // carries the pattern with the back colour off. The aligned type also changes the tile mode to
    // rows.
    const Imported imported = Import(PatternedCompound(LR_PATTERN_COMPOUND_ALIGNED, 0xC3));
    ASSERT_TRUE(imported.ok);
    ASSERT_EQ(imported.sheets()->sheets()[0]->layers()[0]->objects().size(), 2u);
    EXPECT_EQ(FillOf(*imported.Object(0, 0))->type, FT_HATCH);
    const auto* pattern =
        dynamic_cast<const CObjectPattern*>(imported.Object(0, 1)->realized().fill.get());
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->tileMode, kTileRows);
    EXPECT_EQ(pattern->backColorOn, 0);
  }
}

// The byte at 62 holds both ends: in 0xE4 the high half, 14, selects the start style and the low
// half, 4, the end style, each through the table T. The rectangle has the same byte but is closed,
// so it gets no line ends.
TEST(KqvImport, ArrowheadsBecomeSymbolLineEndsOnOpenOutlinesOnly) {
  KqvBuilder builder;
  builder
      .Record(kObject,
              ObjectBody(LR_LINE).Bounds(0, 0, 100, 10).Word(34, 100).Byte(62, 0xE4).bytes())
      .Record(kObject, Rectangle(100, 100).Byte(62, 0xE4).bytes());
  const Imported imported = Import(builder);
  ASSERT_TRUE(imported.ok);
  const auto& line = imported.Object(0)->attributes().lineEnds;
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->service, SVC_SYMBOL_LINE_END);
  // The settings item: its tag and length, then the start style T[14] and, eight words on, the
  // end style T[4].
  ASSERT_GE(line->data.size(), 8u + 18);
  EXPECT_EQ(line->data[8], 8);
  EXPECT_EQ(line->data[8 + 16], 4);
  EXPECT_FALSE(imported.Object(0, 1)->attributes().lineEnds.has_value());
  // The record makes its line ends through the class's factory.
  ScopedRegistry registry;
  RegisterService<std::unique_ptr<CLineEnd>(CRiffStream&)>(SVC_SYMBOL_LINE_END,
                                                           &CreateSymbolLineEnd);
  const auto* ends =
      dynamic_cast<const CSymbolLineEnd*>(imported.Object(0)->realized().lineEnds.get());
  ASSERT_NE(ends, nullptr);
  EXPECT_EQ(ends->start.style, 8);
  EXPECT_EQ(ends->end.style, 4);
  EXPECT_EQ(ends->sizeFactor, kAutoSizeFactor);
}

// One drawing written as version 1, as packed version 2, and padded past the input buffer.
TEST(KqvImport, BothVersionsAndLongBlocksGiveTheSameGeometry) {
  const auto drawing = [](uint8_t version, int padding) {
    KqvBuilder builder(version);
    const std::vector<uint8_t> filler(1000, 0x5A);
    // The filler adds over 40000 bytes of records that draw nothing, so the polygon is read only
    // after the input buffer has been refilled, and its points must not change.
    for (int i = 0; i < padding; ++i) builder.Record(0x70, filler);
    builder.Record(33, {4, 0})
        .Record(kObject, ObjectBody(LR_POLYGON)
                             .Bounds(0, 0, 300, 200)
                             .Word(41, 3)
                             .DWord(35, 0xFF)
                             .Byte(34, 0x40)
                             .bytes())
        .Points({{0, 0}, {300, 0}, {150, 200}});
    return Import(builder);
  };
  const Imported results[] = {drawing(1, 0), drawing(2, 0), drawing(2, 40)};
  std::vector<LongPoint> first;
  for (const Imported& imported : results) {
    ASSERT_TRUE(imported.ok);
    const auto* poly = dynamic_cast<const CPolyPrimitive*>(
        dynamic_cast<CPathShape*>(imported.Object(0))->primitive());
    ASSERT_NE(poly, nullptr);
    const std::vector<LongPoint> points(poly->points().begin(), poly->points().end());
    // The version 1 result comes first and is the reference for the other two.
    if (first.empty()) first = points;
    EXPECT_EQ(points, first);
  }
  // Without this check, three imports that all gave no points would compare equal and pass.
  EXPECT_EQ(first.size(), 3u);
}

// The stream mixes a tiled page, a group, a gradient, a polygon, a compound path and a text block,
// so that cuts and damage reach many readers. The results are ignored; the imports only have to
// return.
TEST(KqvImport, EveryPrefixAndDamagedByteEndsPromptly) {
  KqvBuilder builder;
  builder.Words(27, {4800, 4800, 10, 10, 10, 10})
      .Record(kObject, ObjectBody(LR_GROUP).Bounds(0, 0, 100, 100).Word(38, 2).bytes())
      .Record(kObject, Rectangle(50, 50).Byte(34, 0x41).bytes())
      .Record(kObject, ObjectBody(LR_POLYGON).Bounds(0, 0, 50, 50).Word(41, 3).bytes())
      .Points({{0, 0}, {50, 0}, {0, 50}})
      .Record(kObject,
              ObjectBody(LR_COMPOUND).Bounds(0, 0, 50, 50).Word(43, 1).Byte(34, 0xC3).bytes())
      .Record(kObject, Rectangle(40, 40).bytes());
  std::vector<uint8_t> items = {1, 6, 0, 0, 0, 0, 0, 100, 0};
  const auto text = KqvTextItem("Hello");
  items.insert(items.end(), text.begin(), text.end());
  items.insert(items.end(), {3, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  items.insert(items.end(), text.begin(), text.end());
  builder.TextBlock(0, {items});
  const auto& bytes = builder.bytes();
  for (size_t size = 0; size <= bytes.size(); ++size) (void)Import(std::span(bytes).first(size));
  std::vector<uint8_t> damaged = bytes;
  uint32_t seed = 12345;
  for (int round = 0; round < 300; ++round) {
    // A fixed seed and unsigned arithmetic that wraps make the same damage in every run, so a
    // failure can be repeated.
    seed = seed * 1103515245 + 12345;
    // The first three bytes stay as they are, so that the damage hits the records after the
    // stream's opening. Damage adds up over the 300 rounds since the copy is never restored.
    damaged[3 + (seed >> 8) % (damaged.size() - 3)] ^= uint8_t(seed >> 20);
    (void)Import(damaged);
  }
  // Shows that the undamaged stream is a valid drawing, so the loops above began from one that
  // gets through all its records.
  EXPECT_TRUE(Import(bytes).ok);
}

TEST(KqvImport, TextLinesBreakParagraphsAtLineFeedsAndDeriveTheirWidth) {
  KqvBuilder builder;
  // The byte at 37 is the number of characters in the text record that follows, carriage return
  // and line feed included, and the word at 39 is the height. No width is given.
  builder
      .Record(kObject, ObjectBody(LR_TEXT).Bounds(0, 0, 400, 100).Byte(37, 4).Word(39, 70).bytes())
      .Record(8, {'A', '\r', '\n', 'B'})
      .Record(kObject, ObjectBody(LR_TEXT).Bounds(0, 0, 400, 100).Byte(37, 2).Word(39, 70).bytes())
      .Record(8, {'H', 'i'});
  const Imported imported = Import(builder);
  ASSERT_TRUE(imported.ok);
  auto* two = dynamic_cast<CTextObject*>(imported.Object(0, 0));
  auto* one = dynamic_cast<CTextObject*>(imported.Object(0, 1));
  ASSERT_NE(two, nullptr);
  ASSERT_NE(one, nullptr);
  // The carriage return and line feed together give one paragraph break, which GetTextString shows
  // as code 18. The literal is split because B is a hex digit and would otherwise be read as part
  // of the escape.
  EXPECT_EQ(two->GetBody()->GetTextString(),
            "A\x12"
            "B");
  EXPECT_EQ(one->GetBody()->GetTextString(), "Hi");
  // Width 0 becomes height x 4 / 7: 40 file units.
  EXPECT_EQ(one->GetBody()->GetFontRecord()->width, 2116);
  EXPECT_EQ(one->GetBody()->GetFontRecord()->height, 3704);
}

}  // namespace
}  // namespace crv
