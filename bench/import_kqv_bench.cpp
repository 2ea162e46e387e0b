// Loading KQV drawings and converting metafiles: how the time grows with the number of shapes,
// polygons and fonts, and a KQV drawing against the same shapes read as a KQ8 transfer.
#include <string>
#include <vector>

#include "comparison.h"
#include "crvrendr/fonts.h"
#include "crvrendr/gdi.h"
#include "crvrendr/system.h"
#include "import/kqv/kqv_import.h"
#include "import/kqv/legacy_record.h"
#include "import/metafile/metafile_to_objects.h"
#include "model/document.h"
#include "model/memory_transfer.h"
#include "model/riff/riff_stream.h"
#include "model/sheets.h"
#include "support/import/kqv_builder.h"

namespace crv {
namespace {

// Filled rectangles in rows, each with its own colour.
HGLOBAL KqvShapes(int count) {
  KqvBuilder builder;
  for (int i = 0; i < count; ++i) {
    // 200 shapes to a row, 30 units apart and 20 wide, so neighbours in a row do not touch. Shape
    // 201 lies at x 30, y 30.
    const auto x = static_cast<int16_t>(i % 200 * 30);
    // Rows start again at the top after 300, so shape 60,000 covers shape 0. The wrap keeps the
    // largest y at 8,970 and the bottom edge at 8,990, within int16_t whatever the count.
    const auto y = static_cast<int16_t>(i / 200 % 300 * 30);
    builder.Record(7, ObjectBody(LR_RECT)
                          .Word(2, x)
                          .Word(4, y)
                          .Bounds(x, y, int16_t(x + 20), int16_t(y + 20))
                          .Rect(39, 0, 0, 20, 20)
                          .Byte(34, 0x40)
                          .DWord(35, uint32_t(i) & 0xFFFFFF)
                          .Word(60, 2)
                          .bytes());
  }
  return builder.ToMemoryBlock();
}

void LoadKqv(benchmark::State& state, int count) {
  const HGLOBAL block = KqvShapes(count);
  for (auto _ : state) {
    // A new document for each pass, so that shapes do not pile up from one pass to the next;
    // making and destroying it is timed as well.
    CDrawingDocument document;
    benchmark::DoNotOptimize(ImportLegacyFile(document, nullptr, block));
  }
  GlobalFree(block);
}

// The same shapes in the KQ8 transfer form.
void LoadKq8(benchmark::State& state, int count) {
  const HGLOBAL kqv = KqvShapes(count);
  CDrawingDocument document;
  (void)ImportLegacyFile(document, nullptr, kqv);
  GlobalFree(kqv);
  CObjectList list;
  auto* sheets = dynamic_cast<CSheetSet*>(document.sections().front().get());
  // Takes the first layer of the first sheet alone. The two sides of the comparison hold the same
  // shapes only as long as the importer puts them all there.
  for (const auto& object : sheets->sheets()[0]->layers()[0]->objects()) list.AddTail(object);
  HGLOBAL kq8 = 0;
  (void)WriteObjectsToMemory(kq8, kWriteRaw, 0, 0, list);
  for (auto _ : state) {
    // As in LoadKqv, each pass reads into an empty container, and the block is made once, outside
    // the timing.
    CObjectList read;
    benchmark::DoNotOptimize(ReadObjectsFromMemory(kq8, read));
  }
  GlobalFree(kq8);
}

// Polygons drawn with a new font every tenth one.
HMETAFILE Polygons(int count) {
  HDC dc = CreateMetaFile(nullptr);
  for (int i = 0; i < count; ++i) {
    if (i % 10 == 0) {
      LOGFONT font{};
      // i is a multiple of 10 here, so the heights go round 12, 22, 32 and 42.
      font.lfHeight = 12 + i % 40;
      std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "Face %d", i);
      HFONT made = CreateFontIndirect(&font);
      // The font is selected and at once replaced by the old one, because a GDI object must not be
      // deleted while it is selected. The metafile so records a font's whole life before the next
      // polygon.
      HGDIOBJ old = SelectObject(dc, made);
      SelectObject(dc, old);
      DeleteObject(made);
    }
    // Polygon 1,234 starts at x 340, y 120. The grid of 100 x 100 repeats after 10,000 polygons.
    const auto x = static_cast<int16_t>(i % 100 * 10);
    const auto y = static_cast<int16_t>(i / 100 % 100 * 10);
    const POINT points[] = {{x, y}, {int16_t(x + 8), y}, {int16_t(x + 4), int16_t(y + 8)}};
    Polygon(dc, points, 3);
  }
  return CloseMetaFile(dc);
}

// Short labels, a new font every tenth one, each label set in the font made last.
HMETAFILE Labels(int count) {
  HDC dc = CreateMetaFile(nullptr);
  HGDIOBJ first = nullptr;
  HFONT current = nullptr;
  for (int i = 0; i < count; ++i) {
    if (i % 10 == 0) {
      LOGFONT font{};
      font.lfHeight = 12;
      std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "Face %d", i);
      HFONT made = CreateFontIndirect(&font);
      HGDIOBJ old = SelectObject(dc, made);
      // Keeps the object that was selected before any font of this function, to put it back at the
      // end.
      if (!first) first = old;
      // The previous font is deleted only now that the new one has taken its place in the context.
      if (current) DeleteObject(current);
      current = made;
    }
    TextOut(dc, i % 100 * 10, i / 100 % 100 * 10, "A", 1);
  }
  // The last font is still selected, so the first object goes back before the font is deleted.
  // With a count of 0 both are null and neither step runs.
  if (first) SelectObject(dc, first);
  if (current) DeleteObject(current);
  return CloseMetaFile(dc);
}

void ConvertLabels(benchmark::State& state, int count) {
  HMETAFILE metafile = Labels(count);
  for (auto _ : state) benchmark::DoNotOptimize(MetafileToObjects(metafile, 1000, 1000));
  DeleteMetaFile(metafile);
}

void ConvertPolygons(benchmark::State& state, int count) {
  HMETAFILE metafile = Polygons(count);
  for (auto _ : state) benchmark::DoNotOptimize(MetafileToObjects(metafile, 1000, 1000));
  DeleteMetaFile(metafile);
}

// A block of paragraphs, each one entry of a font and a text run; `recordFlags` 1 types the runs
// through the editor.
HGLOBAL TextBlockOf(int entries, uint8_t recordFlags) {
  KqvBuilder builder;
  std::vector<std::vector<uint8_t>> items;
  for (int i = 0; i < entries; ++i) {
    std::vector<uint8_t> entry = {1, 6, 0, 0, 0, 0, 0, 100, 0};
    const auto text = KqvTextItem("A paragraph of the block " + std::to_string(i));
    entry.insert(entry.end(), text.begin(), text.end());
    items.push_back(std::move(entry));
  }
  builder.TextBlock(0, items, recordFlags);
  return builder.ToMemoryBlock();
}

void LoadTextBlock(benchmark::State& state, int entries, uint8_t recordFlags) {
  const HGLOBAL block = TextBlockOf(entries, recordFlags);
  for (auto _ : state) {
    CDrawingDocument document;
    benchmark::DoNotOptimize(ImportLegacyFile(document, nullptr, block));
  }
  GlobalFree(block);
}

// Ten times the entries may take fifteen times as long, where a cost growing with the square of
// the entries would take about a hundred times.
const Comparison kTextBlock(
    "Converting a text block of 1,000 entries : 100",
    [](auto& state) { LoadTextBlock(state, 1000, 0); },
    [](auto& state) { LoadTextBlock(state, 100, 0); }, 15.0);
const Comparison kTypedTextBlock(
    "Typing a text block of 1,000 entries through the editor : 100",
    [](auto& state) { LoadTextBlock(state, 1000, 1); },
    [](auto& state) { LoadTextBlock(state, 100, 1); }, 15.0);
const Comparison kShapes(
    "Loading 100,000 KQV shapes : 10,000", [](auto& state) { LoadKqv(state, 100000); },
    [](auto& state) { LoadKqv(state, 10000); }, 12.0);
// Both sides hold 100,000 shapes, so this limit is on the cost of the format itself and not on
// growth: KQV may take half as long again.
const Comparison kAgainstKq8(
    "Loading 100,000 KQV shapes : the same as a KQ8 transfer",
    [](auto& state) { LoadKqv(state, 100000); }, [](auto& state) { LoadKq8(state, 100000); }, 1.5);
// One font to ten polygons holds on both sides, so polygons and fonts grow tenfold together.
const Comparison kMetafile(
    "Converting a metafile of 20,000 polygons and 2,000 fonts : a tenth of it",
    [](auto& state) { ConvertPolygons(state, 20000); },
    [](auto& state) { ConvertPolygons(state, 2000); }, 12.0);
const Comparison kMetafileLabels(
    "Converting a metafile of 20,000 labels in 2,000 fonts : a tenth of it",
    [](auto& state) { ConvertLabels(state, 20000); },
    [](auto& state) { ConvertLabels(state, 2000); }, 12.0);

}  // namespace
}  // namespace crv
