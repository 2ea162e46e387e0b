// Reading chunk data through the small reads that records make: the LZW blocks of an independent
// writer's drawing against the same bytes stored raw.
#include "base/global_block.h"
#include "comparison.h"
#include "crvrendr/system.h"
#include "model/riff/riff_stream.h"
#include "support/model/stream_fixtures.h"

namespace crv {
namespace {

// 5,000 figures in 11-bit LZW blocks.
const Bytes& LzwDrawing() {
  static const Bytes file = ReadWholeFile(DrawingPath("crowd.kq8"));
  return file;
}

const Bytes& RawDrawing() {
  static const Bytes file = [] {
    MemoryStreamReader reader(LzwDrawing());
    (void)reader.EnterFirstChunk();
    const Bytes data = reader.ReadAll();
    return WriteMemoryFile(kWriteRaw,
                           {[&](CRiffStream& stream) { (void)stream.WriteBytes(data); }});
  }();
  return file;
}

// Reads the first chunk of the sheets section in 4-byte fields.
Comparison::Workload ReadFields(const Bytes& (*drawing)()) {
  return [drawing](benchmark::State& state) {
    const HGLOBAL block = CopyToGlobalBlock(drawing());
    for (auto _ : state) {
      CRiffStream stream(0, kStreamMemoryFile, 0, 0, 0);
      (void)stream.AllocateBuffers();
      (void)stream.OpenForRead("", block);
      (void)stream.AscendTo(0, false);
      bool isList = true;
      uint32_t id = mmioFOURCC('d', 'i', 'd', 's');
      (void)stream.NextChunk(isList, id);
      isList = false;
      (void)stream.NextChunk(isList, id);
      uint32_t sum = 0;
      while (const auto word = stream.ReadUInt32()) sum += *word;
      benchmark::DoNotOptimize(sum);
      stream.Close(true, nullptr);
    }
    GlobalFree(block);
  };
}

const Comparison kLzw("Reading crowd.kq8's LZW blocks in 4-byte fields : the same raw",
                      ReadFields(LzwDrawing), ReadFields(RawDrawing), 2.0);

}  // namespace
}  // namespace crv
