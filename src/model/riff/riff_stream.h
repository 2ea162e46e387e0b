// The one reader and writer of the native format: a RIFF file on disk or in a global memory
// block, whose chunks hold blocks of tagged items, stored raw or compressed, and a table of the
// objects shared within a chunk. It records the worst problem met as one status.
//
// Reading: depth 0 is the form "CRV ", depth 1 a section LIST, depth 2 a chunk in it; the item
// operations work on the innermost chunk. Writing: the same, each chunk's waiting bytes written
// as a block before the chunk is closed or another one is made.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "crvrendr/mmio.h"
#include "model/riff/block_codec.h"
#include "model/riff/item_stream.h"
#include "model/riff/item_tags.h"
#include "model/riff/shared_object_table.h"
#include "model/service_registry.h"

namespace crv {

constexpr FOURCC kFormType = mmioFOURCC('C', 'R', 'V', ' ');
constexpr FOURCC kVersionChunk = mmioFOURCC('i', 't', 'p', 'd');
// Versions of this high byte and above are not ours to read.
constexpr uint16_t kFirstFutureVersion = 0x0300;

// The write method word keeps the block method in bits 12-15.
enum : uint16_t {
  kWriteLzw12 = 0x0000,
  kWriteRaw = 0x1000,
  kWriteRunLength = 0x2000,
  kWriteLzw11 = 0x3000,
};
// The mode word: bit 1 makes a memory file.
constexpr uint16_t kStreamMemoryFile = 0x0002;

enum class ChunkResult { Failed = 0, Entered = 1, NoMore = 2 };

class CRiffStream final : public CItemStream {
 public:
  CRiffStream(uint16_t writeMethod, uint16_t mode, uint32_t clientValue1, uint32_t clientValue2,
              uint16_t version);
  CRiffStream(const CRiffStream&) = delete;
  CRiffStream& operator=(const CRiffStream&) = delete;
  // Leaves every open chunk quietly, and closes a file still open without committing it.
  ~CRiffStream() override;

  // Every user calls this right after construction.
  [[nodiscard]] bool AllocateBuffers();

  // True when a KQ8 form was found and its version accepted; the stream then reads inside
  // "itpd", at depth 1. A memory file reads `memory`, a disk file `fileName`.
  [[nodiscard]] bool OpenForRead(const std::string& fileName, HGLOBAL memory = 0);
  // True when the form and "itpd" were written; the stream then writes at depth 0.
  [[nodiscard]] bool OpenForWrite(const std::string& fileName);
  // Enters the next chunk of the current one (when reading with `isList` set, the next LIST of
  // type `id`) and reports what it is; writing, creates that chunk or LIST.
  [[nodiscard]] ChunkResult NextChunk(bool& isList, uint32_t& id);
  // A negative depth counts up from the current one, and never beyond -1. Writing, each chunk
  // left gets its waiting bytes as a block and its real size; a failure stops the writing unless
  // `quiet`. Reading, what is left of a chunk's data is dropped, and failures are ignored.
  bool AscendTo(int depth, bool quiet);
  // Leaves every chunk. A memory file written and committed goes to `handle` when one is given
  // and is freed otherwise; a memory block that was read is unlocked, as it was found.
  bool Close(bool commit, HGLOBAL* handle);
  // Reading only: where the current chunk's data lies in the file, and its size.
  [[nodiscard]] bool GetChunkInfo(uint32_t& offset, uint32_t& size) const;

  uint32_t GetStatusClass() const { return StatusClass(status_); }
  uint32_t status() const { return status_; }
  // Records `code` and tells the error hook, when its class is higher than the status's.
  void SetError(uint32_t code);

  // Reads what begins with `tag`: a plain item alone, a group with everything nested in it.
  // A failure shows in the status only.
  bool SkipItem(ItemTag tag);
  [[nodiscard]] bool SkipBytes(uint32_t count);
  // Reads an item's length and, when the item holds `count` bytes or more, its first `count`
  // bytes; a shorter item leaves `buffer` alone. With `skipRest` the rest is passed over.
  [[nodiscard]] bool ReadSizedItem(void* buffer, uint32_t count, bool skipRest);
  [[nodiscard]] std::optional<ItemTag> ReadTag() { return ReadUInt32(); }

  // As the stream's own, but taken straight from the block buffer when it holds the fields.
  template <Scalar... T>
  [[nodiscard]] bool ReadFields(T&... fields) {
    constexpr size_t size = (sizeof(T) + ...);
    const uint8_t* next = Buffered(size);
    if (!next) return ByteStream::ReadFields(fields...);
    TakeBuffered(size);
    ((fields = LoadLittle<T>(next), next += sizeof(T)), ...);
    return true;
  }
  // The counts and tags that items begin with, through the ReadFields above.
  [[nodiscard]] std::optional<int32_t> ReadInt32() {
    int32_t value = 0;
    return ReadFields(value) ? std::optional(value) : std::nullopt;
  }
  [[nodiscard]] std::optional<uint32_t> ReadUInt32() {
    uint32_t value = 0;
    return ReadFields(value) ? std::optional(value) : std::nullopt;
  }
  // While `bytes` is set, every byte taken from the chunk data is appended to it too: the stored
  // form of a record that only its class can tell the end of. Null stops the recording.
  void RecordReads(std::vector<uint8_t>* bytes) { recording_ = bytes; }

  // The next `count` bytes, when the block buffer holds them whole and reading them would poll
  // no hook and record nothing: they stay until taken by `TakeBuffered` or another read. Else
  // null, and the bytes are to be read.
  const uint8_t* Buffered(size_t count) const {
    const bool held = blockBytes_ > 0 && count != 0 && count <= static_cast<size_t>(blockBytes_);
    return held && (flags_ & kReading) && !cancelled_ && !pollHook_ && !recording_
               ? block_.data() + blockPosition_
               : nullptr;
  }
  // Takes `count` bytes that `Buffered` gave, as a read of them would.
  void TakeBuffered(size_t count) {
    blockPosition_ += count;
    chunkBytesTaken_ += static_cast<uint32_t>(count);
    blockBytes_ -= static_cast<int32_t>(count);
  }

  [[nodiscard]] bool Read(void* buffer, size_t count) override {
    // Most reads are of a field that the block buffer holds whole.
    const uint8_t* from = Buffered(count);
    if (!from) return ReadThroughHooks(buffer, count);
    switch (count) {
      case 1: *static_cast<uint8_t*>(buffer) = *from; break;
      case 2: std::memcpy(buffer, from, 2); break;
      case 4: std::memcpy(buffer, from, 4); break;
      case 8: std::memcpy(buffer, from, 8); break;
      default: std::memcpy(buffer, from, count);
    }
    TakeBuffered(count);
    return true;
  }
  [[nodiscard]] bool Write(const void* buffer, size_t count) override;
  // In place when the block buffer holds the bytes whole.
  [[nodiscard]] std::optional<std::span<const uint8_t>> ReadView(
      size_t count, std::vector<uint8_t>& spare) override;
  [[nodiscard]] std::optional<std::span<const uint8_t>> Peek(size_t count) override;
  [[nodiscard]] std::optional<std::span<const uint8_t>> Take(size_t count) override;

  bool AddObject(int32_t index, const RefPtr<CRefObject>& object) override;
  void FinishObject(int32_t index) override;
  RefPtr<CRefObject> GetObject(int32_t index) override;
  int32_t FindOrAddObject(CRefObject& object) override;
  // The negative index of an object in the table, or 0.
  int32_t FindObject(const CRefObject& object);
  // Forgets every object: the next index is 1.
  void ResetObjectTable();
  // What the drawing objects read at the outermost level stand for once drawn, each counted with
  // its expanse: the object reader bounds it.
  uint64_t expandedObjects() const { return expandedObjects_; }
  void AddExpandedObjects(uint64_t count) { expandedObjects_ += count; }

  // Block compression, as the chunk data stores it.
  void SetCompression(uint32_t methodValue) { lzw_.SetCompression(methodValue); }
  // Decodes the next block of the current chunk to the block buffer at `offset`: its length, or
  // -1 when the chunk's data is exhausted or unreadable.
  int32_t ReadBlock(size_t offset);
  // Encodes and writes the waiting bytes as one block.
  [[nodiscard]] bool WriteBlock();

  // The file itself, below the blocks: for "itpd" and for sections kept as bytes.
  [[nodiscard]] int32_t ReadPlain(void* buffer, int32_t count);
  [[nodiscard]] bool WritePlain(const void* buffer, int32_t count);
  [[nodiscard]] bool SeekPlain(uint32_t offset);

  bool IsReading() const { return flags_ & kReading; }
  bool IsWriting() const { return flags_ & kWriting; }
  uint16_t version() const { return version_; }
  int depth() const { return static_cast<int>(chunks_.size()) - 1; }
  // Bytes handed out of the current chunk since it was entered.
  uint32_t chunkBytesTaken() const { return chunkBytesTaken_; }
  uint32_t clientValue1() const { return clientValue1_; }
  uint32_t clientValue2() const { return clientValue2_; }

 private:
  enum Flags : uint16_t { kReading = 0x10, kWriting = 0x20, kMemoryFile = 0x40 };
  // Reads between two calls of the poll hook.
  static constexpr uint16_t kPollInterval = 1024;

  struct OpenChunk {
    MMCKINFO info{};
    // False for a record whose descent failed: leaving it moves nothing.
    bool entered = false;
  };
  void OpenMemoryForRead(HGLOBAL memory);
  void OpenMemoryForWrite();
  bool FindForm();
  void ApplyVersion(uint16_t version);
  bool CreateForm();
  bool Poll();
  // A read past the block buffer, polled or recorded.
  bool ReadThroughHooks(void* buffer, size_t count);
  bool Ascend(bool quiet);
  void LeaveEveryChunk();
  bool ContinueInNextChunk();
  void ReleaseMemory(bool handOver, HGLOBAL* handle);
  // Consumes `count` bytes, copying them when `buffer` is given.
  bool Consume(uint8_t* buffer, size_t count);
  std::optional<std::span<const uint8_t>> Ahead(size_t count, bool consume);
  void CallProgress(uint32_t bytes) const;
  int32_t EndChunkData(uint32_t status);
  bool WriteEncoded(uint32_t method, std::span<const uint8_t> bytes);

  uint32_t clientValue1_;
  uint32_t clientValue2_;
  uint16_t version_;
  uint16_t writeMethod_;
  uint16_t flags_ = 0;
  HMMIO file_ = nullptr;
  // The block of a memory file being written, or being read.
  HGLOBAL writtenMemory_ = 0;
  HGLOBAL readMemory_ = 0;
  // Reading: the bytes still waiting in block_, or -1 when the chunk's data is exhausted.
  // Writing: the bytes waiting to be written as a block.
  int32_t blockBytes_ = 0;
  size_t blockPosition_ = 0;
  uint32_t chunkBytesTaken_ = 0;
  std::vector<uint8_t>* recording_ = nullptr;
  // Reading: stored bytes of the current chunk not yet read.
  int64_t chunkBytesLeft_ = 0;
  std::vector<OpenChunk> chunks_;
  std::vector<uint8_t> stored_;
  std::vector<uint8_t> block_;
  std::vector<uint8_t> encoded_;
  LzwCodec lzw_;
  uint32_t status_ = kStatusNone;
  bool cancelled_ = false;
  uint16_t readCount_ = 0;
  StreamPollHook* pollHook_;
  StreamErrorHook* errorHook_;
  StreamProgressHook* progressHook_;
  SharedObjectTable objects_;
  int32_t nextIndex_ = 2;
  uint64_t expandedObjects_ = 0;
  uint32_t emptyChunksInARow_ = 0;
};

}  // namespace crv
