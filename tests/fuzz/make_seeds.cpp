// Writes the seeds of the fuzz targets whose input is not a drawing file as it stands, into
// tests/fuzz/corpus/<target>/:
//   kq8_records        the decoded sheets chunk of every sample drawing
//   scene_conversion   the decoded object chunk of a transfer of each scene drawing's objects
//   metafile           the metafile that the import filter records of every sample drawing
//   text_stream        linked frames with a region, several paragraphs and formats, as saved
//   dictionary         a small main dictionary (first byte 0) and a hyphenation file (1)
// Run from the source tree's root: build/sanitize/bin/fuzz_seeds
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/global_block.h"
#include "crvrendr/crvrendr.h"
#include "crvrendr/mmio.h"
#include "crvrendr/system.h"
#include "library/startup.h"
#include "model/drawing_object.h"
#include "model/memory_transfer.h"
#include "model/riff/riff_stream.h"
#include "model/section_loader.h"
#include "model/sheets.h"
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
    HGLOBAL block = 0;
    if (!WriteObjectsToMemory(block, kWriteRaw, 0, 0, objects)) continue;
    CRiffStream stream(kWriteLzw12, kStreamMemoryFile, 0, 0, 0);
    if (stream.AllocateBuffers() && stream.OpenForRead({}, block)) {
      const Bytes items = ChunkData(stream, 0, mmioFOURCC('d', 'r', 'w', 'l'));
      stream.Close(false, nullptr);
      if (!items.empty()) Write("scene_conversion", path.stem().string(), items);
    }
    GlobalFree(block);
  }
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
}

}  // namespace
}  // namespace crv

int main() {
  if (!crv::StartLibrary()) return 1;
  crv::WriteRecordSeeds();
  crv::WriteSceneSeeds();
  crv::WriteMetafileSeeds();
  crv::WriteTextStreamSeed();
  crv::WriteDictionarySeeds();
  crv::StopLibrary();
  return 0;
}
