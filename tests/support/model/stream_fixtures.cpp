/*
 * Runs the library's stream over files held in global memory blocks instead of on disk.
 * WrittenItems joins the two halves: it lets a callback write into a memory file, then reads the
 * item bytes back out of the first chunk. Failures of the writing steps are reported as test
 * failures without stopping the test.
 */
#include "support/model/stream_fixtures.h"

#include <gtest/gtest.h>

#include "base/global_block.h"
#include "crvrendr/system.h"
#include "support/model/riff_builder.h"

namespace crv {

MemoryStreamReader::MemoryStreamReader(const Bytes& file)
    : block_(CopyToGlobalBlock(file)), stream_(0, kStreamMemoryFile, 0, 0, 0) {
  EXPECT_TRUE(stream_.AllocateBuffers());
  // The outcome is kept, not expected, so a test can also hand in a file that is to be refused.
  opened_ = stream_.OpenForRead("", block_);
}

MemoryStreamReader::~MemoryStreamReader() {
  // The stream reads from the block, so it is closed before the block is freed.
  stream_.Close(true, nullptr);
  GlobalFree(block_);
}

bool MemoryStreamReader::EnterFirstChunk() {
  bool isList = false;
  uint32_t id = 0;
  do {
    isList = false;
    // Going back to level 0 leaves the chunk entered last, so chunks ahead of the list, such as
    // "prop", are passed over. It answers false if no list follows.
    if (!stream_.AscendTo(0, false) || stream_.NextChunk(isList, id) != ChunkResult::Entered)
      return false;
  } while (!isList);
  // NextChunk reports through both arguments, so the flag is cleared before it is used again. A
  // list found directly inside the list counts as failure.
  isList = false;
  return stream_.NextChunk(isList, id) == ChunkResult::Entered && !isList;
}

Bytes MemoryStreamReader::ReadAll() {
  Bytes bytes;
  while (const auto byte = stream_.ReadUInt8()) bytes.push_back(*byte);
  return bytes;
}

Bytes ItemFile(const Bytes& items) {
  return Kq8File(0, {Chunk("prop", {}), List("dids", {Chunk("drad", Blocks(1, items))})});
}

Bytes WriteMemoryFile(uint16_t method, const std::vector<std::function<void(CRiffStream&)>>& chunks,
                      uint16_t version) {
  CRiffStream writer(method, kStreamMemoryFile, 0, 0, version);
  EXPECT_TRUE(writer.AllocateBuffers());
  EXPECT_TRUE(writer.OpenForWrite(""));
  // For a writer the two arguments say what to open: here a list of type "dids", below a plain
  // chunk.
  bool isList = true;
  uint32_t id = mmioFOURCC('d', 'i', 'd', 's');
  EXPECT_EQ(writer.NextChunk(isList, id), ChunkResult::Entered);
  for (const auto& write : chunks) {
    isList = false;
    id = mmioFOURCC('d', 'r', 'a', 'd');
    EXPECT_EQ(writer.NextChunk(isList, id), ChunkResult::Entered);
    write(writer);
    // Back to level 1 ends this chunk but stays in the list, where the next one belongs.
    EXPECT_TRUE(writer.AscendTo(1, false));
  }
  HGLOBAL block = 0;
  // Close hands over the finished block, which is then this function's to free once the bytes are
  // copied.
  EXPECT_TRUE(writer.Close(true, &block));
  Bytes file = CopyFromGlobalBlock(block);
  EXPECT_TRUE(GlobalFree(block));
  return file;
}

Bytes WrittenItems(const std::function<void(CRiffStream&)>& write) {
  MemoryStreamReader reader(WriteMemoryFile(kWriteRaw, {write}));
  EXPECT_TRUE(reader.EnterFirstChunk());
  return reader.ReadAll();
}

}  // namespace crv
