// Writes the seeds of the fuzz targets whose input is not a drawing file as it stands, into
// tests/fuzz/corpus/<target>/:
//   kq8_records        the decoded sheets chunk of every sample drawing
//   scene_conversion   the decoded object chunk of a transfer of each scene drawing's objects,
//                      and of shapes with an object pattern and symbol line ends
//   metafile           the metafile that the import filter records of every sample drawing, one
//                      of every call that the platform records, and older records it never writes
//   text_stream        linked frames with a region, several paragraphs and formats, as saved
//   dictionary         a small main dictionary (first byte 0), a hyphenation file (1), and
//                      German compounds and French word forms (the language shifted left by 1)
// Run from the source tree's root: build/sanitize/bin/fuzz_seeds
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/global_block.h"
#include "crvrendr/crvrendr.h"
#include "crvrendr/gdi.h"
#include "crvrendr/mmio.h"
#include "crvrendr/system.h"
#include "import/convert/convert_record.h"
#include "library/startup.h"
#include "model/attribute_block.h"
#include "model/attributes/object_pattern.h"
#include "model/attributes/symbol_line_end.h"
#include "model/drawing_object.h"
#include "model/memory_transfer.h"
#include "model/objects/group.h"
#include "model/objects/path_shape.h"
#include "model/primitives/line_primitive.h"
#include "model/primitives/rect_primitive.h"
#include "model/riff/riff_stream.h"
#include "model/section_loader.h"
#include "model/sheets.h"
#include "render/attributes/plain_fills.h"
#include "support/platform/metafile_scene.h"
#include "support/speller/hyphenation_writer.h"
#include "support/speller/main_dictionary_writer.h"
#include "support/test_files.h"
#include "text_stream_seed.h"

namespace crv {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = "tests/fuzz/corpus";
const fs::path kDrawings = "tests/drawings";
// Far too slow to mutate: thousands of figures.
const std::string kSkipped = "crowd";
constexpr size_t kEveryNthWord = 40;
// Seeds stay small files in the tree, and quick to mutate.
constexpr size_t kLargestSeed = 128 * 1024;

}  // namespace

void Write(const std::string& target, const std::string& name, std::span<const uint8_t> bytes) {
  fs::create_directories(kCorpus / target);
  WriteWholeFile((kCorpus / target / name).string(), bytes);
}

namespace {

std::vector<fs::path> SampleDrawings() {
  std::vector<fs::path> drawings;
  for (const auto& entry : fs::directory_iterator(kDrawings)) {
    const fs::path& path = entry.path();
    if ((path.extension() == ".kq8" || path.extension() == ".kqv") &&
        path.stem().string() != kSkipped)
      drawings.push_back(path);
  }
  std::sort(drawings.begin(), drawings.end());
  return drawings;
}

// The decoded bytes of the first chunk `id` at the top of the stream, or of the first one inside
// a LIST `listType` there when `listType` is not 0.
Bytes ChunkData(CRiffStream& stream, uint32_t listType, uint32_t id) {
  // The stream finds the chunk of the id it is given, and any chunk for 0.
  bool isList = listType != 0;
  uint32_t found = listType ? listType : id;
  if (!stream.AscendTo(0, true) || stream.NextChunk(isList, found) != ChunkResult::Entered)
    return {};
  isList = false;
  found = id;
  if (listType && stream.NextChunk(isList, found) != ChunkResult::Entered) return {};
  Bytes data;
  uint8_t byte = 0;
  while (stream.Read(&byte, 1)) data.push_back(byte);
  return data;
}

void WriteRecordSeeds() {
  for (const fs::path& path : SampleDrawings()) {
    if (path.extension() != ".kq8") continue;
    CRiffStream stream(kWriteLzw12, 0, 0, 0, 0);
    if (!stream.AllocateBuffers() || !stream.OpenForRead(path.string())) continue;
    const Bytes items =
        ChunkData(stream, mmioFOURCC('d', 'i', 'd', 's'), mmioFOURCC('d', 'r', 's', 't'));
    stream.Close(false, nullptr);
    if (!items.empty()) Write("kq8_records", path.stem().string(), items);
  }
}

// The object chunk of a memory transfer of the objects, as the scene conversion target takes it.
void WriteTransferSeed(const std::string& name, const CObjectList& objects) {
  HGLOBAL block = 0;
  if (!WriteObjectsToMemory(block, kWriteRaw, 0, 0, objects)) return;
  CRiffStream stream(kWriteLzw12, kStreamMemoryFile, 0, 0, 0);
  if (stream.AllocateBuffers() && stream.OpenForRead({}, block)) {
    const Bytes items = ChunkData(stream, 0, mmioFOURCC('d', 'r', 'w', 'l'));
    stream.Close(false, nullptr);
    if (!items.empty()) Write("scene_conversion", name, items);
  }
  GlobalFree(block);
}

void WriteSceneSeeds() {
  for (const fs::path& path : SampleDrawings()) {
    if (path.stem().string().rfind("scene", 0) != 0) continue;
    CDrawingDocument document;
    document.SetFileName(path.string());
    if (!LoadDrawingSections(document, {}) || document.sections().empty()) continue;
    const auto* sheets = dynamic_cast<CSheetSet*>(document.sections().front().get());
    if (!sheets) continue;
    CObjectList objects;
    for (const auto& sheet : sheets->sheets())
      for (const auto& layer : sheet->layers())
        for (const auto& object : layer->objects()) objects.AddTail(object);
    WriteTransferSeed(path.stem().string(), objects);
  }
}

RefPtr<CPathShape> Rectangle(LongRect rect, const std::optional<AttributeRecord>& fill) {
  auto shape = MakeRef<CPathShape>(MakeRef<CRectPrimitive>(rect, 0));
  if (fill) shape->SetFill(&*fill, 0);
  return shape;
}

RefPtr<CPathShape> Rectangle(LongRect rect, ColorRecord color) {
  const CSolidFill fill(color);
  return Rectangle(rect, AttributeRecordOf<CFill>(&fill, kAttributeCodeFill));
}

// Attributes that no sample drawing holds: a fill of an object pattern, and symbols at the ends
// of a line.
void WriteAttributeSeeds() {
  auto tile = MakeRef<CGroupObject>();
  tile->children().AddTail(Rectangle({0, 0, 10, 20}, RgbRecord(255, 0, 0)));
  tile->children().AddTail(Rectangle({10, 0, 20, 20}, RgbRecord(0, 0, 255)));
  CObjectPattern pattern;
  pattern.SetObject(tile.get());
  pattern.tileMode = kTileRows;
  CObjectList objects;
  objects.AddTail(Rectangle({0, 0, 400, 300}, ObjectPatternRecord(pattern)));
  auto line =
      MakeRef<CPathShape>(MakeRef<CLinePrimitive>(LongPoint{100, 100}, LongPoint{300, 150}));
  if (const auto ends = StandardSymbolLineEndRecord(CSymbolLineEnd(2, 10)))
    line->SetLineEnds(&*ends, 0);
  objects.AddTail(line);
  WriteTransferSeed("pattern-and-symbol-ends", objects);
}

// Every kind of call that a metafile records, as the platform records it.
void WriteRecordedScene() {
  const MetafileSource source;
  const HMETAFILE metafile = RecordScene(source.canvas.dc());
  if (!metafile) return;
  Bytes bits(GetMetaFileBitsEx(metafile, 0, nullptr));
  if (GetMetaFileBitsEx(metafile, static_cast<uint32_t>(bits.size()), bits.data()) == bits.size())
    Write("metafile", "every-call", bits);
  DeleteMetaFile(metafile);
}

// Records that the platform never writes but metafiles of the time hold: a bitmap of four planes,
// blits without a source, bitmaps with the older 12-byte header, the first pattern brush record,
// a framed region and palette changes.
void WriteOlderRecords() {
  constexpr uint16_t kFrameRegion = 0x0429;
  // A 2 by 2 bitmap of one bit with the older header, its two colours and its rows.
  const std::vector<uint16_t> olderDib = {12,     0,      2,      2, 1,      1, 0x0000,
                                          0x00FF, 0x00FF, 0x0080, 0, 0x0040, 0};
  const auto with = [](std::vector<uint16_t> record, const std::vector<uint16_t>& dib) {
    record.insert(record.end(), dib.begin(), dib.end());
    return record;
  };
  std::vector<uint16_t> patternBrush = {META_CREATEPATTERNBRUSH, 0, 8, 8, 2, 0x0101};
  patternBrush.resize(1 + 16, 0);  // pointer and reserved
  for (int row = 0; row < 8; ++row) patternBrush.push_back(row % 2 ? 0x00F0 : 0x000F);
  const std::vector<std::vector<uint16_t>> records = {
      {META_STRETCHBLT, 0x0020, 0x00CC, 1,      2,     0, 0, 10, 20, 5, 5, 0, 2, 1, 2,
       0x0104,          0x0040, 0x0040, 0x0080, 0x0080},
      {META_DIBBITBLT, 0x0042, 0x0000, 0, 0, 0, 5, 10, 2, 2},
      {META_BITBLT, 0x0009, 0x0055, 0, 0, 0, 5, 10, 2, 15},
      {META_DIBSTRETCHBLT, 0x0042, 0x0000, 9, 9, 0, 0, 0, 3, 3, 15, 25},
      with({META_STRETCHDIB, 0x0020, 0x00CC, DIB_RGB_COLORS, 2, 2, 0, 0, 20, 40, 0, 0}, olderDib),
      with({META_SETDIBTODEV, DIB_RGB_COLORS, 2, 0, 0, 0, 2, 2, 30, 30}, olderDib),
      with({META_DIBCREATEPATTERNBRUSH, BS_DIBPATTERN, DIB_RGB_COLORS}, olderDib),
      {META_SELECTOBJECT, 0},
      {META_PATBLT, 0x0021, 0x00F0, 16, 16, 40, 0},
      patternBrush,
      {META_SELECTOBJECT, 1},
      {META_SETTEXTCOLOR, 0x00FF, 0},
      {META_PATBLT, 0x0021, 0x00F0, 16, 16, 0, 40},
      {META_CREATEREGION, 0, 6, 0, 0, 34, 1, 2, 1, 1, 11, 9, 2, 1, 9, 1, 11, 2},
      {kFrameRegion, 2, 0, 1, 2},
      {META_CREATEPALETTE, 0x300, 2, 0x0000, 0x0000, 0x00FF, 0x0000},
      {META_SELECTPALETTE, 3},
      {META_SETPALENTRIES, 1, 1, 0x0000, 0x00FF},
      {META_CREATEBRUSHINDIRECT, BS_SOLID, 0x0001, 0x0100, 0},
      {META_SELECTOBJECT, 4},
      {META_PATBLT, 0x0021, 0x00F0, 4, 8, 50, 50}};
  Write("metafile", "older-records", MetafileOf(records, 5));
}

void WriteMetafileSeeds() {
  for (const fs::path& path : SampleDrawings()) {
    ImportFileSpec spec{};
    const std::string name = path.string();
    if (name.size() >= sizeof spec.path) continue;
    std::memcpy(spec.path, name.c_str(), name.size());
    ImportPictureInfo info{};
    if (OUTPUTGR(nullptr, 0, &spec, nullptr, &info, 0, 0, 0) != FILTER_OK || !info.metafileBits)
      continue;
    const Bytes bits = CopyFromGlobalBlock(info.metafileBits);
    if (bits.size() <= kLargestSeed) Write("metafile", path.stem().string(), bits);
    GlobalFree(info.metafileBits);
  }
  WriteRecordedScene();
  WriteOlderRecords();
}

// A main dictionary as the dictionary target takes it: the language's code shifted left by one.
Bytes InLanguage(uint8_t language, const Bytes& dictionary) {
  Bytes seed{static_cast<uint8_t>(language << 1)};
  seed.insert(seed.end(), dictionary.begin(), dictionary.end());
  return seed;
}

void WriteDictionarySeeds() {
  std::vector<DictionaryWord> words;
  std::vector<std::pair<std::string, Breaks>> exceptions;
  const TexHyphenator tex;
  const auto& american = AmericanWords();
  for (size_t i = 0; i < american.size(); i += kEveryNthWord) {
    words.push_back({.spelling = american[i]});
    if (Breaks breaks = tex.Hyphenate(american[i]); !breaks.empty())
      exceptions.emplace_back(american[i], std::move(breaks));
  }
  Bytes main{0};
  const Bytes written = WriteMainDictionary(std::move(words), SuggestingOptions()).bytes;
  main.insert(main.end(), written.begin(), written.end());
  Write("dictionary", "main", main);
  HyphenationOptions options;
  options.exceptions = std::move(exceptions);
  Bytes hyphenation{1};
  const Bytes patterns = WriteHyphenationDictionary(options).bytes;
  hyphenation.insert(hyphenation.end(), patterns.begin(), patterns.end());
  Write("dictionary", "hyphenation", hyphenation);
  Write("dictionary", "german-compounds", InLanguage(6, GermanCompounds().bytes));
  // Class byte 0x20: the verb takes the endings of class 0x0100; 0x01 takes the elided "l'".
  MainDictionaryOptions forms{.language = 5, .wordForms = true};
  forms.affixes = {{"-t-il", 0x8100}, {"-il", 0x8100}, {"-elles", 0x8100}, {"l'", 0x0001, true}};
  std::vector<DictionaryWord> verbs = {{.spelling = "parle", .article = 0x20},
                                       {.spelling = "finissent", .article = 0x20},
                                       {.spelling = "ami", .article = 0x01}};
  for (DictionaryWord& verb : verbs) verb.withArticle = true;
  Write("dictionary", "french-forms", InLanguage(5, WriteMainDictionary(verbs, forms).bytes));
}

}  // namespace
}  // namespace crv

int main() {
  if (!crv::StartLibrary()) return 1;
  crv::WriteRecordSeeds();
  crv::WriteSceneSeeds();
  crv::WriteAttributeSeeds();
  crv::WriteMetafileSeeds();
  crv::WriteTextStreamSeed();
  crv::WriteDictionarySeeds();
  crv::StopLibrary();
  return 0;
}
