#include "model/riff/riff_stream.h"

#include <gtest/gtest.h>

#include <random>

#include "base/global_block.h"
#include "crvrendr/system.h"
#include "support/model/riff_builder.h"
#include "support/model/scoped_registry.h"

namespace crv {
namespace {

const uint32_t kDids = mmioFOURCC('d', 'i', 'd', 's');
const uint32_t kDrad = mmioFOURCC('d', 'r', 'a', 'd');

// A stream reading a copy of `bytes` in memory.
class MemoryReader {
 public:
  explicit MemoryReader(const Bytes& bytes)
      : block_(CopyToGlobalBlock(bytes)), stream_(0, kStreamMemoryFile, 0, 0, 0) {
    EXPECT_TRUE(stream_.AllocateBuffers());
    opened_ = stream_.OpenForRead("", block_);
  }
  ~MemoryReader() {
    stream_.Close(true, nullptr);
    GlobalFree(block_);
  }

  bool opened() const { return opened_; }
  CRiffStream& stream() { return stream_; }

  // Into the first chunk of the next LIST.
  bool EnterFirstChunk() {
    bool isList = false;
    uint32_t id = 0;
    do {
      isList = false;
      if (!stream_.AscendTo(0, false) || stream_.NextChunk(isList, id) != ChunkResult::Entered)
        return false;
    } while (!isList);
    isList = false;
    return stream_.NextChunk(isList, id) == ChunkResult::Entered && !isList;
  }

  Bytes ReadAll() {
    Bytes bytes;
    while (const auto byte = stream_.ReadUInt8()) bytes.push_back(*byte);
    return bytes;
  }

 private:
  HGLOBAL block_;
  CRiffStream stream_;
  bool opened_ = false;
};

Bytes Sample(size_t count) {
  Bytes bytes(count);
  std::mt19937 random(count);
  // Runs and repeats, so that every method has something to do.
  for (size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<uint8_t>(i % 700 < 300 ? i / 50 : random() % 4 + 0xFC);
  return bytes;
}

Bytes OneChunkFile(const Bytes& chunkData, uint16_t version = 0) {
  return Kq8File(version, {Chunk("prop", {}), List("dids", {Chunk("drad", chunkData)})});
}

TEST(RiffStream, ReadsBlocksOfEveryMethodFromAnIndependentWriter) {
  const Bytes data = Sample(20000);
  for (const uint8_t method : {0, 1, 2, 3}) {
    MemoryReader reader(OneChunkFile(Blocks(method, data, 5000)));
    ASSERT_TRUE(reader.opened());
    ASSERT_TRUE(reader.EnterFirstChunk());
    EXPECT_EQ(reader.ReadAll(), data) << int{method};
    EXPECT_EQ(reader.stream().status(), kStatusNone);
  }
}

// A memory file with one LIST "dids" holding a "drad" chunk for each of `chunks`.
Bytes WriteMemoryFile(uint16_t method, std::initializer_list<Bytes> chunks, uint16_t version = 0) {
  CRiffStream writer(method, kStreamMemoryFile, 0, 0, version);
  EXPECT_TRUE(writer.AllocateBuffers());
  EXPECT_TRUE(writer.OpenForWrite(""));
  bool isList = true;
  uint32_t id = kDids;
  EXPECT_EQ(writer.NextChunk(isList, id), ChunkResult::Entered);
  for (const Bytes& data : chunks) {
    isList = false;
    id = kDrad;
    EXPECT_EQ(writer.NextChunk(isList, id), ChunkResult::Entered);
    EXPECT_TRUE(writer.Write(data.data(), data.size()));
    EXPECT_TRUE(writer.AscendTo(1, false));
  }
  HGLOBAL block = 0;
  EXPECT_TRUE(writer.Close(true, &block));
  Bytes file = CopyFromGlobalBlock(block);
  EXPECT_TRUE(GlobalFree(block));
  return file;
}

// The data of the n-th chunk `id` found by scanning, independently of the stream.
Bytes ChunkData(const Bytes& file, std::string_view id, int n) {
  const Bytes name(id.begin(), id.end());
  for (auto at = file.begin();
       (at = std::search(at, file.end(), name.begin(), name.end())) != file.end(); ++at) {
    if (n-- > 0) continue;
    const uint32_t size = LoadLittle<uint32_t>(&*(at + 4));
    return Bytes(at + 8, at + 8 + size);
  }
  return {};
}

TEST(RiffStream, WritesWhatItReadsWithEveryMethod) {
  const Bytes data = Sample(30000);
  for (const uint16_t method : {kWriteLzw12, kWriteRaw, kWriteRunLength, kWriteLzw11}) {
    const Bytes file = WriteMemoryFile(method, {data, FromHex("07")}, 0x0104);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 24),
              Concat({FromHex("52494646"), Word(LoadLittle<uint32_t>(&file[4])),
                      FromHex("43525620 69747064 04000000 0401 0080")}));
    const Bytes second = ChunkData(file, "drad", 1);
    // One byte is not worth a code, but run-length blocks are never replaced.
    EXPECT_EQ(second, method == kWriteRunLength ? FromHex("01000020 07") : FromHex("01000010 07"));

    MemoryReader reader(file);
    ASSERT_TRUE(reader.opened());
    EXPECT_EQ(reader.stream().version(), 0x0104);
    EXPECT_EQ(reader.stream().status(), kStatusMinorVersion);
    ASSERT_TRUE(reader.EnterFirstChunk());
    EXPECT_EQ(reader.ReadAll(), data) << method;
  }
}

TEST(RiffStream, LzwStoresRandomDataRawAndEqualBytesShort) {
  std::mt19937 random(9);
  Bytes noise(8192);
  for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
  for (const uint16_t method : {kWriteLzw12, kWriteLzw11}) {
    const Bytes file = WriteMemoryFile(method, {Bytes(8192, 0x41), noise});
    const Bytes equal = ChunkData(file, "drad", 0);
    EXPECT_EQ(LoadLittle<uint32_t>(equal.data()) >> 28, method >> 12u);
    EXPECT_LT(equal.size(), 300u);
    EXPECT_EQ(ChunkData(file, "drad", 1), Concat({Word(0x10000000 | 8192), noise}));

    MemoryReader reader(file);
    ASSERT_TRUE(reader.EnterFirstChunk());
    EXPECT_EQ(reader.ReadAll(), Bytes(8192, 0x41));
  }
}

}  // namespace
}  // namespace crv
