// Reading chunk data: LZW blocks against raw ones, through the small reads that records make.
#include <random>

#include "base/global_block.h"
#include "comparison.h"
#include "crvrendr/system.h"
#include "model/riff/riff_stream.h"
#include "support/model/stream_fixtures.h"

namespace crv {
namespace {

// Two megabytes of what records hold: small integers, repeated tags and some noise.
const Bytes& RecordLikeData() {
  static const Bytes data = [] {
    std::mt19937 engine(1);
    const auto random = [&engine] { return static_cast<uint32_t>(engine()); };
    Bytes bytes;
    while (bytes.size() < (2u << 20)) {
      const uint32_t fields[] = {
          0x80000052,       14,      random() % 100, 0, 0x00010000, 82, 16, random() % 25400,
          random() % 25400, random()};
      for (const uint32_t field : fields)
        for (int shift = 0; shift < 32; shift += 8)
          bytes.push_back(static_cast<uint8_t>(field >> shift));
    }
    return bytes;
  }();
  return data;
}

Comparison::Workload ReadAll(uint16_t method) {
  return [method](benchmark::State& state) {
    const Bytes file = WriteMemoryFile(
        method, {[](CRiffStream& stream) { (void)stream.WriteBytes(RecordLikeData()); }});
    const HGLOBAL block = CopyToGlobalBlock(file);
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

const Comparison kLzw("Reading 2 MB of LZW blocks in 4-byte reads : raw blocks",
                      ReadAll(kWriteLzw12), ReadAll(kWriteRaw), 2.0);

}  // namespace
}  // namespace crv
