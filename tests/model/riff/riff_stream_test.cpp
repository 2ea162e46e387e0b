/*
 * Checks the stream that reads and writes drawings as RIFF files, on disk or in global memory.
 * Chunk data is a series of blocks, each led by a little-endian word with the compression method
 * in its top four bits and the stored size in the low ones. The tests build files with separate
 * helpers, walk them with AscendTo and NextChunk, and read bytes, tags and items across block
 * borders. Others cover error status, service hooks, the table of shared objects and who owns the
 * memory, and the mutation tests ask only that reading ends.
 */
#include "model/riff/riff_stream.h"

#include <gtest/gtest.h>

#include <random>

#include "base/global_block.h"
#include "crvrendr/system.h"
#include "support/model/riff_builder.h"
#include "support/model/scoped_registry.h"
#include "support/model/stream_fixtures.h"

namespace crv {
namespace {

const uint32_t kDids = mmioFOURCC('d', 'i', 'd', 's');
const uint32_t kDrad = mmioFOURCC('d', 'r', 'a', 'd');

using MemoryReader = MemoryStreamReader;

// The count is also the seed, so the same count gives the same bytes. In every 700 bytes, the
// first 300 are runs of 50 equal bytes, and the rest are random values from FC to FF, which
// include the run-length escape FE.
Bytes Sample(size_t count) {
  Bytes bytes(count);
  std::mt19937 random(count);
  // Runs and repeats, so that every method has something to do.
  for (size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<uint8_t>(i % 700 < 300 ? i / 50 : random() % 4 + 0xFC);
  return bytes;
}

// The empty prop chunk fills the place straight after the version, so that the LIST with the data
// comes second.
Bytes OneChunkFile(const Bytes& chunkData, uint16_t version = 0) {
  return Kq8File(version, {Chunk("prop", {}), List("dids", {Chunk("drad", chunkData)})});
}

TEST(RiffStream, ReadsBlocksOfEveryMethodFromAnIndependentWriter) {
  const Bytes data = Sample(20000);
  // The numbers are those in the top four bits of a block word: 0 is 12-bit LZW, 1 raw, 2
  // run-length and 3 11-bit LZW.
  for (const uint8_t method : {0, 1, 2, 3}) {
    MemoryReader reader(OneChunkFile(Blocks(method, data, 5000)));
    ASSERT_TRUE(reader.opened());
    ASSERT_TRUE(reader.EnterFirstChunk());
    EXPECT_EQ(reader.ReadAll(), data) << int{method};
    EXPECT_EQ(reader.stream().status(), kStatusNone);
  }
}

// Writes each of `chunks` as it stands.
Bytes WriteMemoryFile(uint16_t method, std::initializer_list<Bytes> chunks, uint16_t version = 0) {
  std::vector<std::function<void(CRiffStream&)>> writers;
  for (const Bytes& data : chunks)
    writers.push_back([data](CRiffStream& stream) { EXPECT_TRUE(stream.WriteBytes(data)); });
  // The qualified name reaches the function of that name in crv itself, not this helper.
  return crv::WriteMemoryFile(method, writers, version);
}

// The data of the n-th chunk `id` found by scanning, independently of the stream.
Bytes ChunkData(const Bytes& file, std::string_view id, int n) {
  const Bytes name(id.begin(), id.end());
  // The search compares bytes only and resumes one byte after a match it passed over, so the data
  // before the wanted chunk must not spell the id itself.
  for (auto at = file.begin();
       (at = std::search(at, file.end(), name.begin(), name.end())) != file.end(); ++at) {
    if (n-- > 0) continue;
    // The size follows the four bytes of the id, and the data begins after both, at 8.
    const uint32_t size = LoadLittle<uint32_t>(&*(at + 4));
    return Bytes(at + 8, at + 8 + size);
  }
  return {};
}

TEST(RiffStream, WritesWhatItReadsWithEveryMethod) {
  const Bytes data = Sample(30000);
  for (const uint16_t method : {kWriteLzw12, kWriteRaw, kWriteRunLength, kWriteLzw11}) {
    const Bytes file = WriteMemoryFile(method, {data, FromHex("07")}, 0x0104);
    // The RIFF size is copied from the file under test, so this comparison pins the other header
    // bytes but not the size. The version 0x0104 is stored low byte first, as 04 01.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 24),
              Concat({FromHex("52494646"), Word(LoadLittle<uint32_t>(&file[4])),
                      FromHex("43525620 69747064 04000000 0401 0080")}));
    const Bytes second = ChunkData(file, "drad", 1);
    // One byte is not worth a code, but run-length blocks are never replaced.
    EXPECT_EQ(second, method == kWriteRunLength ? FromHex("01000020 07") : FromHex("01000010 07"));

    MemoryReader reader(file);
    ASSERT_TRUE(reader.opened());
    EXPECT_EQ(reader.stream().version(), 0x0104);
    // A minor version only leaves a notice in the status; the file still opens and reads whole.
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
    // The write methods keep the method number in bits 12 to 15 and the block word keeps it in
    // bits 28 to 31, so both shifts give the same number.
    EXPECT_EQ(LoadLittle<uint32_t>(equal.data()) >> 28, method >> 12u);
    EXPECT_LT(equal.size(), 300u);
    // A raw block is its word and the bytes unchanged, here one full block of 8192.
    EXPECT_EQ(ChunkData(file, "drad", 1), Concat({Word(0x10000000 | 8192), noise}));

    MemoryReader reader(file);
    ASSERT_TRUE(reader.EnterFirstChunk());
    EXPECT_EQ(reader.ReadAll(), Bytes(8192, 0x41));
  }
}

// Both kinds of refusal leave the stream closed, and only the status tells them apart: it stays
// clear for a file that is no drawing and is set for a drawing of a later version. The second form
// lacks the version chunk, and the third has one of two bytes instead of four.
TEST(RiffStream, RefusesWhatIsNotAReadableDrawing) {
  const struct {
    Bytes file;
    uint32_t status;
  } cases[] = {
      {RiffForm("WAVE", {Chunk("itpd", Version(0))}), kStatusNone},
      {RiffForm("CRV ", {Chunk("prop", {})}), kStatusNone},
      {RiffForm("CRV ", {Chunk("itpd", Half(0))}), kStatusNone},
      {FromHex("52494646"), kStatusNone},
      {Kq8File(0x0300, {}), kStatusFutureVersion},
      {Kq8File(0xFFFF, {}), kStatusFutureVersion},
  };
  for (const auto& [file, status] : cases) {
    MemoryReader reader(file);
    EXPECT_FALSE(reader.opened());
    EXPECT_EQ(reader.stream().status(), status);
    EXPECT_FALSE(reader.stream().IsReading());
  }
  MemoryReader minor(Kq8File(0x0201, {}));
  EXPECT_TRUE(minor.opened());
  EXPECT_EQ(minor.stream().status(), kStatusMinorVersion);

  // Without kStreamMemoryFile the stream works on a disk file. Its buffers are allocated before it
  // is opened, as everywhere in these tests.
  CRiffStream disk(0, 0, 0, 0, 0);
  ASSERT_TRUE(disk.AllocateBuffers());
  EXPECT_FALSE(disk.OpenForRead("/nonexistent/drawing.kq8"));
  EXPECT_EQ(disk.status(), kStatusFileError);
}

// The good block in front must still be delivered. The errors are, in order, an unknown method 5,
// nine raw bytes promised and one present, a run without its value, LZW without an end code, and a
// size above the limit although all 0x4001 bytes are there. An empty block and a cut block word
// end the data without an error.
TEST(RiffStream, DamagedBlocksEndTheChunkData) {
  const Bytes good = Block(1, FromHex("41 42"));
  const struct {
    Bytes blocks;
    Bytes delivered;
    uint32_t status;
  } cases[] = {
      {Concat({good, Word(0x50000001), FromHex("00")}), FromHex("41 42"), kStatusBadBlock},
      {Concat({good, Word(0x10000009), FromHex("43")}), FromHex("41 42"), kStatusBadBlock},
      {Concat({good, Word(0x20000002), FromHex("FE 05")}), FromHex("41 42"), kStatusBadBlock},
      {Concat({good, Word(0x00000002), FromHex("04 10")}), FromHex("41 42"), kStatusBadBlock},
      {Concat({good, Word(0x10004001), Bytes(0x4001)}), FromHex("41 42"), kStatusBadBlock},
      {Concat({good, Word(0x10000000)}), FromHex("41 42"), kStatusNone},
      {Concat({good, FromHex("01 00")}), FromHex("41 42"), kStatusNone},
  };
  for (const auto& [blocks, delivered, status] : cases) {
    MemoryReader reader(OneChunkFile(blocks));
    ASSERT_TRUE(reader.EnterFirstChunk());
    EXPECT_EQ(reader.ReadAll(), delivered);
    EXPECT_EQ(reader.stream().status(), status);
    // Once the data has ended, asking for another block fails, with or without an error.
    EXPECT_EQ(reader.stream().ReadBlock(0), -1);
  }
}

// The data lies in blocks of 5000, 5000 and 2000 bytes. Taking 4990 leaves ten, so a Peek of 5000
// must append the whole second block, and the buffer then holds 5010. Peeking never moves the
// position, which is why 4990 bytes still count as taken afterwards.
TEST(RiffStream, PeekAndTakeJoinBlocksAndSizedItemsKeepDefaults) {
  const Bytes data = Sample(12000);
  MemoryReader reader(OneChunkFile(
      Concat({Blocks(2, data, 5000), Block(1, Item(16, Half(7))),
              Block(1, Item(17, FromHex("01 02 03"))), Block(1, Item(18, FromHex("05")))})));
  ASSERT_TRUE(reader.EnterFirstChunk());
  CRiffStream& stream = reader.stream();
  const auto first = stream.Take(4990);
  ASSERT_TRUE(first);
  EXPECT_EQ(Bytes(first->begin(), first->end()), Bytes(data.begin(), data.begin() + 4990));
  const auto joined = stream.Peek(5000);
  ASSERT_TRUE(joined) << "ten bytes left, and the next block behind them";
  EXPECT_EQ(Bytes(joined->begin(), joined->end()), Bytes(data.begin() + 4990, data.begin() + 9990));
  EXPECT_FALSE(stream.Peek(kBlockBufferSize + 1));
  EXPECT_FALSE(stream.Peek(kBlockBufferSize)) << "no room for a block behind 5000 bytes";
  EXPECT_EQ(stream.chunkBytesTaken(), 4990u);
  // Passes the rest of the sample, so that the next read starts at the tag of item 16.
  ASSERT_TRUE(stream.SkipBytes(12000 - 4990));

  uint16_t value = 1;
  // The tag is read first; ReadSizedItem then starts at the size word behind it.
  EXPECT_TRUE(stream.ReadTag());
  EXPECT_TRUE(stream.ReadSizedItem(&value, 2, true));
  EXPECT_EQ(value, 7);
  uint16_t longer = 1;
  EXPECT_TRUE(stream.ReadTag());
  EXPECT_TRUE(stream.ReadSizedItem(&longer, 2, true));
  EXPECT_EQ(longer, 0x0201) << "what a longer item adds is ignored";
  uint16_t shorter = 1;
  EXPECT_TRUE(stream.ReadTag());
  EXPECT_TRUE(stream.ReadSizedItem(&shorter, 2, true));
  EXPECT_EQ(shorter, 1) << "a shorter item keeps the default";
  EXPECT_FALSE(stream.ReadTag());
  EXPECT_EQ(stream.status(), kStatusSkipped);
}

// With blocks of 100 bytes, the view of 60 covers bytes 1 to 60 and lies within the first block.
// The view of 80 covers 61 to 140 and crosses into the second, so its bytes are gathered in
// `spare`. Such a view stays good only as long as `spare` is left alone.
TEST(RiffStream, ReadViewLendsTheBlockBufferAndCopiesOnlyAcrossBlocks) {
  const Bytes data = Sample(300);
  MemoryReader reader(OneChunkFile(Blocks(1, data, 100)));
  ASSERT_TRUE(reader.EnterFirstChunk());
  CRiffStream& stream = reader.stream();
  Bytes recorded;
  stream.RecordReads(&recorded);
  EXPECT_EQ(stream.ReadUInt8(), data[0]);
  Bytes spare;
  const auto inBlock = stream.ReadView(60, spare);
  ASSERT_TRUE(inBlock);
  EXPECT_EQ(Bytes(inBlock->begin(), inBlock->end()), Bytes(data.begin() + 1, data.begin() + 61));
  EXPECT_TRUE(spare.empty()) << "the block buffer held them";
  const auto across = stream.ReadView(80, spare);
  ASSERT_TRUE(across);
  EXPECT_EQ(Bytes(across->begin(), across->end()), Bytes(data.begin() + 61, data.begin() + 141));
  EXPECT_EQ(across->data(), spare.data());
  EXPECT_EQ(stream.chunkBytesTaken(), 141u);
  // Recording sees each byte once, whether it was read singly, lent or copied.
  EXPECT_EQ(recorded, Bytes(data.begin(), data.begin() + 141));
  EXPECT_FALSE(stream.ReadView(160, spare)) << "159 bytes are left";
  // The stream holds a pointer to `recorded`, which is destroyed before the reader, so recording
  // is switched off first.
  stream.RecordReads(nullptr);

  ByteReader bytes(data);
  const auto lent = bytes.ReadView(300, spare);
  ASSERT_TRUE(lent);
  // A ByteReader lends the caller's own bytes and copies nothing, so `data` must outlive the view.
  EXPECT_EQ(lent->data(), data.data());
  EXPECT_FALSE(bytes.ReadView(1, spare));
}

// An item is a tag, a size word and its data, while a group runs from an opening tag to its
// closing one. In the nested case the words after 0xC0000050 and 0x88000062 belong to those tags,
// and the unpaired 0x80000033 must not end the group that 0x80000020 opened. Skipping too little
// or too much shows at once, because exactly the item 99 must remain.
TEST(RiffStream, SkipItemPassesOverExactlyOneItemOrGroup) {
  const Bytes after = Item(99, FromHex("AA"));
  const struct {
    const char* what;
    Bytes item;
  } cases[] = {
      {"plain", Item(5, FromHex("01 02 03"))},
      {"nested frames", Concat({Tag(0x80000020), Tag(0xC0000050), Word(3), Tag(0x88000062),
                                Word(0x00170008), Item(1, FromHex("00")), Tag(0x88000063),
                                Tag(0xC0000051), Tag(0x80000033), Tag(0x80000021)})},
      {"a dimension closed by 183", Concat({Tag(0x800000B8), Item(3, {}), Tag(0x800000B7)})},
      {"another closed by 183", Concat({Tag(0x800000BA), Tag(0x800000B7)})},
      {"a stray close", Tag(0x80000047)},
      // The service id after a registered attribute's tag is no tag of its own.
      {"an attribute block with a registered fill",
       Concat({Tag(0x800000C0), Tag(0x800000C2), Word(0x00170008), Item(5, FromHex("02 00")),
               Tag(0x800000C3), Tag(0x800000C1)})},
  };
  for (const auto& [what, item] : cases) {
    MemoryReader reader(OneChunkFile(Block(1, Concat({item, after}))));
    ASSERT_TRUE(reader.EnterFirstChunk());
    const auto tag = reader.stream().ReadTag();
    ASSERT_TRUE(tag);
    EXPECT_TRUE(reader.stream().SkipItem(*tag));
    EXPECT_EQ(reader.ReadAll(), Concat({Word(99), Word(1), FromHex("AA")})) << what;
    EXPECT_EQ(reader.stream().status(), kStatusSkipped);
  }
}

// The group opened by 0x80000056 has no end in its own chunk. The tag 0x20000000 sends the skip
// past drbb into the second drad, where item 1 is passed over and 0x80000057 closes the group.
// Item 99 is then next, still at depth 2, inside a chunk of the LIST.
TEST(RiffStream, ContinuationSkipsToTheChunkAfterNext) {
  const Bytes file =
      Kq8File(0, {List("dids", {Chunk("drad", Block(1, Concat({Tag(0x80000056), Tag(0x20000000)}))),
                                Chunk("drbb", Block(1, FromHex("EE EE"))),
                                Chunk("drad", Block(1, Concat({Item(1, {}), Tag(0x80000057),
                                                               Item(99, FromHex("AA"))})))})});
  MemoryReader reader(file);
  ASSERT_TRUE(reader.EnterFirstChunk());
  const auto tag = reader.stream().ReadTag();
  EXPECT_TRUE(reader.stream().SkipItem(*tag));
  EXPECT_EQ(reader.ReadAll(), Item(99, FromHex("AA")));
  EXPECT_EQ(reader.stream().depth(), 2);
}

// The services are plain functions and cannot capture, so what they see is kept in these globals,
// which the test resets before use.
int pollCalls = 0;
// Counts the call and answers 1, which asks the stream to cancel.
uint16_t CancelAtOnce() { return ++pollCalls, 1; }
std::vector<uint32_t> reported;
void Report(uint32_t status) { reported.push_back(status); }
uint32_t progress = 0;
void Progress(uint32_t bytes) { progress += bytes; }

TEST(RiffStream, HooksSeeProgressErrorsOnceAndCanCancel) {
  const ScopedRegistry registry;
  RegisterService(SVC_STREAM_ERROR, &Report);
  RegisterService(SVC_STREAM_PROGRESS, &Progress);
  reported.clear();
  progress = 0;
  {
    MemoryReader reader(OneChunkFile(Concat({Block(1, FromHex("41 42 43")), Word(0x50000000)})));
    ASSERT_TRUE(reader.EnterFirstChunk());
    EXPECT_EQ(reader.ReadAll(), FromHex("41 42 43"));
    // Of these three, only the last reaches the hook; the first two add nothing to the bad block
    // already reported.
    reader.stream().SetError(kStatusNoMemory);
    reader.stream().SetError(kStatusSkipped);
    reader.stream().SetError(kStatusFutureVersion);
  }
  EXPECT_EQ(reported, (std::vector<uint32_t>{kStatusBadBlock, kStatusFutureVersion}));
  // Two block words of four bytes and three bytes of data make 11; opening the file and entering
  // the chunk count nothing.
  EXPECT_EQ(progress, 4u + 3 + 4);

  RegisterService(SVC_STREAM_POLL, &CancelAtOnce);
  pollCalls = 0;
  MemoryReader reader(OneChunkFile(Block(1, FromHex("41 42 43"))));
  ASSERT_TRUE(reader.EnterFirstChunk());
  EXPECT_FALSE(reader.stream().ReadUInt8());
  // The cancellation lasts: the second read fails without polling again.
  EXPECT_FALSE(reader.stream().ReadUInt8());
  EXPECT_EQ(pollCalls, 1);
}

// Two unrelated classes, so that a lookup by type can be tried with the right and the wrong one.
class Shared final : public CRefObject {
 public:
  RefPtr<CRefObject> Clone() const override { return MakeRef<Shared>(); }
};
class Other final : public CRefObject {
 public:
  RefPtr<CRefObject> Clone() const override { return MakeRef<Other>(); }
};

// A positive index introduces an object and its negative refers back to it. An object is found
// only after FinishObject, so a reference from within an object still being read gets nothing.
// INT32_MIN has no positive counterpart in 32 bits and must be answered without negating it.
TEST(RiffStream, BackReferencesFindOnlyFinishedObjectsOfTheirFamily) {
  CRiffStream stream(0, kStreamMemoryFile, 0, 0, 0);
  const auto object = MakeRef<Shared>();
  EXPECT_TRUE(stream.AddObject(70000, object));
  EXPECT_EQ(object->referenceCount(), 2u) << "the table holds its own reference";
  EXPECT_EQ(stream.GetObject(-70000), nullptr) << "not read whole yet";
  stream.FinishObject(70000);
  EXPECT_EQ(stream.GetObject(-70000), object);
  EXPECT_EQ(stream.GetObjectOf<Shared>(-70000), object);
  EXPECT_EQ(stream.GetObjectOf<Other>(-70000), nullptr);
  for (const int32_t index : {70000, 0, -1, INT32_MIN}) EXPECT_EQ(stream.GetObject(index), nullptr);
  EXPECT_FALSE(stream.AddObject(0, object));
  EXPECT_FALSE(stream.AddObject(-5, object));
  EXPECT_EQ(stream.FindObject(*object), -70000);

  const auto written = MakeRef<Other>();
  stream.ResetObjectTable();
  EXPECT_EQ(object->referenceCount(), 1u);
  // The first call adds the object and answers its new positive index; the second finds it and
  // answers the negative one.
  EXPECT_EQ(stream.FindOrAddObject(*written), 1);
  EXPECT_EQ(stream.FindOrAddObject(*written), -1);
  EXPECT_EQ(stream.FindOrAddObject(*object), 2);

  CRiffStream fresh(0, kStreamMemoryFile, 0, 0, 0);
  EXPECT_EQ(fresh.FindOrAddObject(*written), 2) << "a new table begins with two empty entries";
}

TEST(RiffStream, DiskFilesRoundTripAndAFailedCreateLeavesNothing) {
  const TemporaryFolder folder;
  CRiffStream writer(kWriteLzw11, 0, 0, 0, 0);
  ASSERT_TRUE(writer.AllocateBuffers());
  ASSERT_TRUE(writer.OpenForWrite(folder / "out.kq8"));
  bool isList = true;
  uint32_t id = kDids;
  // When writing, the two variables say what chunk to create; when reading, NextChunk puts what it
  // found into them.
  ASSERT_EQ(writer.NextChunk(isList, id), ChunkResult::Entered);
  isList = false;
  id = kDrad;
  ASSERT_EQ(writer.NextChunk(isList, id), ChunkResult::Entered);
  const Bytes data = Sample(9000);
  ASSERT_TRUE(writer.WriteBytes(data));
  ASSERT_TRUE(writer.Close(true, nullptr));

  CRiffStream reader(0, 0, 0, 0, 0);
  ASSERT_TRUE(reader.AllocateBuffers());
  ASSERT_TRUE(reader.OpenForRead(folder / "out.kq8"));
  // Back to the top level, so that the next chunk is looked for beside the version chunk and not
  // inside it.
  ASSERT_TRUE(reader.AscendTo(0, false));
  isList = true;
  id = kDids;
  ASSERT_EQ(reader.NextChunk(isList, id), ChunkResult::Entered);
  isList = false;
  ASSERT_EQ(reader.NextChunk(isList, id), ChunkResult::Entered);
  EXPECT_EQ(id, kDrad);
  uint32_t offset = 0;
  uint32_t size = 0;
  EXPECT_TRUE(reader.GetChunkInfo(offset, size));
  // The form header takes 12 bytes, the version chunk 12, the LIST header with its type 12 and the
  // drad header 8, which makes 44.
  EXPECT_EQ(offset, 44u);
  EXPECT_EQ(reader.ReadBytes(9000), data);
  EXPECT_FALSE(reader.ReadUInt8());
  ASSERT_EQ(reader.NextChunk(isList, id), ChunkResult::NoMore);

  CRiffStream failed(0, 0, 0, 0, 0);
  ASSERT_TRUE(failed.AllocateBuffers());
  EXPECT_FALSE(failed.OpenForWrite(folder / "absent/out.kq8"));
  EXPECT_EQ(failed.status(), kStatusFileError);
  // A stream that failed to open must refuse writes as well.
  EXPECT_FALSE(failed.Write("x", 1));
}

// Reads every item of every chunk, as a reader that knows none of them would.
void SkipEverything(const Bytes& file) {
  MemoryReader reader(file);
  if (!reader.opened()) return;
  CRiffStream& stream = reader.stream();
  // The limit ends the walk even if damaged sizes should lead to the same place over and over.
  for (int lists = 0; lists < 100 && stream.AscendTo(0, false); ++lists) {
    bool isList = false;
    uint32_t id = 0;
    if (stream.NextChunk(isList, id) != ChunkResult::Entered) return;
    while (isList) {
      isList = false;
      if (stream.NextChunk(isList, id) != ChunkResult::Entered) break;
      (void)stream.Peek(100);
      while (const auto tag = stream.ReadTag()) stream.SkipItem(*tag);
      // Leaves the chunk but stays in the LIST, so that the next chunk is its neighbour. NextChunk
      // has overwritten `isList`, so it is set again to keep the loop going.
      stream.AscendTo(1, false);
      isList = true;
    }
  }
}

// The items hold nested groups and a continuation tag, and the three chunks use different methods
// and block sizes, so damage can hit each of these. Nothing is expected of the results: a cut or
// mutated file passes if the walk returns.
TEST(RiffStream, CutAndMutatedFilesEndCleanly) {
  const Bytes items = Concat({Tag(0x80000020), Tag(0xC0000050), Word(3), Tag(0x88000062),
                              Word(0x00170008), Item(1, Sample(3000)), Tag(0x88000063),
                              Tag(0xC0000051), Tag(0x20000000), Tag(0x80000021)});
  const Bytes file = Kq8File(
      0, {Chunk("prop", Block(2, Item(16, Half(2)))),
          List("dids", {Chunk("drad", Blocks(0, items, 1000)), Chunk("drbb", Blocks(2, items, 700)),
                        Chunk("drad", Blocks(3, items, 2000))})});
  for (size_t length = 0; length < file.size(); length += 7)
    SkipEverything(Bytes(file.begin(), file.begin() + static_cast<ptrdiff_t>(length)));
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    Bytes mutated = file;
    for (int flips = 0; flips < 3; ++flips)
      mutated[random() % mutated.size()] ^= static_cast<uint8_t>(1 << random() % 8);
    SkipEverything(mutated);
  }
}

// When reading, the stream only borrows the caller's block: it keeps it locked while open and
// leaves the freeing to the caller. When writing, it owns the memory until a committing Close
// hands it over.
TEST(RiffStream, MemoryFilesAreLeftAsTheyWereFoundOrHandedOver) {
  const size_t blocks = CountGlobalBlocks();
  const HGLOBAL block = CopyToGlobalBlock(OneChunkFile(Block(1, FromHex("41"))));
  {
    CRiffStream stream(0, kStreamMemoryFile, 0, 0, 0);
    ASSERT_TRUE(stream.AllocateBuffers());
    ASSERT_TRUE(stream.OpenForRead("", block));
    EXPECT_EQ(GlobalReAlloc(block, 100), 0) << "locked while it is read";
    EXPECT_TRUE(stream.Close(true, nullptr));
  }
  EXPECT_EQ(GlobalReAlloc(block, 100), block) << "unlocked when closed";
  GlobalFree(block);

  for (const bool commit : {true, false}) {
    CRiffStream writer(kWriteRaw, kStreamMemoryFile, 0, 0, 0);
    ASSERT_TRUE(writer.AllocateBuffers());
    ASSERT_TRUE(writer.OpenForWrite(""));
    HGLOBAL written = 0;
    // Close answers whether a file was handed over, so discarding answers false and leaves the
    // handle 0.
    EXPECT_EQ(writer.Close(commit, &written), commit);
    EXPECT_EQ(written != 0, commit);
    GlobalFree(written);
  }
  {
    // This stream is never closed, so its destructor has to release the memory; the count below
    // would show a block left behind.
    CRiffStream abandoned(kWriteRaw, kStreamMemoryFile, 0, 0, 0);
    ASSERT_TRUE(abandoned.AllocateBuffers());
    ASSERT_TRUE(abandoned.OpenForWrite(""));
  }
  EXPECT_EQ(CountGlobalBlocks(), blocks) << "nothing leaked";
}

// With three bytes to a block, a Peek of 12 has to join four blocks, not just the current one and
// the next.
TEST(RiffStream, PeekJoinsAsManySmallBlocksAsItNeeds) {
  const Bytes data = Sample(40);
  MemoryReader reader(OneChunkFile(Blocks(1, data, 3)));
  ASSERT_TRUE(reader.EnterFirstChunk());
  const auto ahead = reader.stream().Peek(12);
  ASSERT_TRUE(ahead);
  EXPECT_EQ(Bytes(ahead->begin(), ahead->end()), Bytes(data.begin(), data.begin() + 12));
  ASSERT_TRUE(reader.stream().Take(40));
  // Asking beyond the end is a plain refusal and leaves no error in the status.
  EXPECT_FALSE(reader.stream().Peek(1));
  EXPECT_EQ(reader.stream().status(), kStatusNone);
}

}  // namespace
}  // namespace crv
