/*
 * Walks and builds the chunk tree of a RIFF file or memory block and serves the item bytes inside
 * it. `chunks_` is the stack of open chunks with the form at depth 0, and reads draw on decoded
 * bytes in `block_`. The buffers must be allocated before item data moves, and a successful open
 * must precede any walk through chunks. While reading, `blockBytes_` counts bytes not yet
 * consumed; while writing, bytes not yet encoded. Leaving a chunk flushes waiting bytes before its
 * size is fixed. Problems are gathered in one status whose class only rises.
 */
#include "model/riff/riff_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "base/byte_order.h"
#include "crvrendr/system.h"

namespace crv {
namespace {

// What "itpd" holds after the version.
constexpr uint16_t kVersionMark = 0x8000;
constexpr size_t kVersionChunkSize = 4;
// A memory file being written starts this large and grows by as much.
constexpr size_t kMemoryFileStep = 4096;
// Sizes that chunks are created with, fixed when they are left.
constexpr uint32_t kUnknownSize = 0x12345678;
// Empty plain chunks met one after another before the rest of the parent is taken for no chunks
// at all. A writer makes no empty chunks of its own; a run of them is a zero-filled tail, left by
// a crash or a failed copy, where each 8 zero bytes read as one chunk. Walking it chunk by chunk
// would cost time in proportion to the damage.
constexpr uint32_t kMostEmptyChunksInARow = 1024;

}  // namespace

// The hooks are looked up once, here, and each may be absent. `version` matters for writing;
// opening for reading replaces it with the stored one.
CRiffStream::CRiffStream(uint16_t writeMethod, uint16_t mode, uint32_t clientValue1,
                         uint32_t clientValue2, uint16_t version)
    : clientValue1_(clientValue1),
      clientValue2_(clientValue2),
      version_(version),
      writeMethod_(writeMethod),
      flags_(mode & kStreamMemoryFile ? kMemoryFile : 0),
      pollHook_(LookupService<StreamPollHook>(SVC_STREAM_POLL)),
      errorHook_(LookupService<StreamErrorHook>(SVC_STREAM_ERROR)),
      progressHook_(LookupService<StreamProgressHook>(SVC_STREAM_PROGRESS)) {}

// Chunks are left while the file is still open, since that is when their sizes are written. A
// stream destroyed without Close hands no memory over: a written block is freed. After Close
// nothing remains to be done here.
CRiffStream::~CRiffStream() {
  LeaveEveryChunk();
  if (file_) mmioClose(file_, 0);
  ReleaseMemory(false, nullptr);
}

// Until this succeeds `block_` is empty, so ReadBlock returns -1 and Write returns false.
// `encoded_` is only reserved because the encoders set its length.
bool CRiffStream::AllocateBuffers() {
  try {
    stored_.assign(kBlockBufferSize, 0);
    block_.assign(kBlockBufferSize, 0);
    encoded_.reserve(kBlockBufferSize);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Opening and closing.

bool CRiffStream::OpenForRead(const std::string& fileName, HGLOBAL memory) {
  // A stream holds one file at a time, so a second open is refused without disturbing the first.
  if (file_) return false;
  if (flags_ & kMemoryFile) {
    OpenMemoryForRead(memory);
  } else {
    file_ = mmioOpen(fileName.c_str(), nullptr, MMIO_READ | MMIO_ALLOCBUF | MMIO_DENYWRITE);
  }
  if (!file_) {
    SetError(kStatusFileError);
    return false;
  }
  if (FindForm()) {
    uint8_t bytes[kVersionChunkSize];
    if (ReadPlain(bytes, sizeof bytes) == sizeof bytes) {
      ApplyVersion(LoadLittle<uint16_t>(bytes));
    } else {
      SetError(kStatusFileError);
    }
  }
  // Only ApplyVersion sets the reading flag, so a missing form, a short version chunk and a future
  // version all end here. On success the position is still inside the version chunk, and a caller
  // ascends to depth 0 before it looks for others.
  if (!IsReading()) Close(true, nullptr);
  return IsReading();
}

void CRiffStream::OpenMemoryForRead(HGLOBAL memory) {
  const size_t size = GlobalSize(memory);
  auto* bytes = static_cast<uint8_t*>(GlobalLock(memory));
  if (!bytes) {
    SetError(kStatusNoMemory);
    return;
  }
  // Noted before anything else can fail, so that ReleaseMemory undoes the lock on every later
  // path. The file works directly on this memory, which must therefore outlive the stream's use of
  // it.
  readMemory_ = memory;
  // The buffer length is a signed 32-bit field. A larger block leaves `file_` null, which
  // OpenForRead reports as a file error.
  if (size > std::numeric_limits<int32_t>::max()) return;
  MMIOINFO info{
      .fccIOProc = FOURCC_MEM, .pchBuffer = bytes, .cchBuffer = static_cast<int32_t>(size)};
  file_ = mmioOpen(nullptr, &info, MMIO_READWRITE);
}

// Leaves the stream inside "itpd" when the form has one with a version.
bool CRiffStream::FindForm() {
  try {
    // The record goes on the stack before the descent and is marked entered only after it. Ascend
    // thus pops a record whose descent failed without moving the file position.
    chunks_.push_back({.info = {.fccType = kFormType}});
    if (mmioDescend(file_, &chunks_.back().info, nullptr, MMIO_FINDRIFF) != 0) return false;
    chunks_.back().entered = true;
    chunks_.push_back({.info = {.ckid = kVersionChunk}});
    OpenChunk& version = chunks_.back();
    if (mmioDescend(file_, &version.info, &chunks_[0].info, MMIO_FINDCHUNK) != 0) return false;
    version.entered = true;
    return version.info.cksize >= kVersionChunkSize;
  } catch (const std::bad_alloc&) {
    SetError(kStatusNoMemory);
    return false;
  }
}

// A future version leaves the reading flag unset, so the open fails with a fatal status. Below
// that limit a low byte other than zero, as in 0x0301 against 0x0300, only warns and reading goes
// on.
void CRiffStream::ApplyVersion(uint16_t version) {
  version_ = version;
  if (version >= kFirstFutureVersion) {
    SetError(kStatusFutureVersion);
    return;
  }
  if (version & 0xFF) SetError(kStatusMinorVersion);
  flags_ |= kReading;
}

bool CRiffStream::OpenForWrite(const std::string& fileName) {
  if (file_) return false;
  const bool memory = flags_ & kMemoryFile;
  if (memory) {
    OpenMemoryForWrite();
  } else {
    file_ = mmioOpen(fileName.c_str(), nullptr, MMIO_CREATE | MMIO_WRITE | MMIO_ALLOCBUF);
    if (!file_) SetError(kStatusFileError);
  }
  if (file_ && CreateForm()) {
    // The flag is set before the ascent because Ascend reports a failure only while writing. The
    // ascent fixes the size of the version chunk and stays in the form; if it fails it clears the
    // flag again, which the next test sees.
    flags_ |= kWriting;
    AscendTo(0, false);
  }
  if (IsWriting()) return true;
  // Only a file made here is removed: one that could not be opened is not ours.
  const bool created = file_ && !memory;
  if (file_) Close(false, nullptr);
  if (created) std::remove(fileName.c_str());
  return false;
}

void CRiffStream::OpenMemoryForWrite() {
  const HGLOBAL block = GlobalAlloc(kMemoryFileStep);
  auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
  if (!bytes) {
    SetError(kStatusNoMemory);
    GlobalFree(block);
    return;
  }
  MMIOINFO info{.fccIOProc = FOURCC_MEM,
                .pchBuffer = bytes,
                .cchBuffer = kMemoryFileStep,
                .growBy = kMemoryFileStep,
                .hMemory = block};
  file_ = mmioOpen(nullptr, &info, MMIO_READWRITE);
  if (!file_) {
    GlobalUnlock(block);
    GlobalFree(block);
    SetError(kStatusFileError);
    return;
  }
  // The stream owns the block only from here on; the failures above free it themselves.
  writtenMemory_ = block;
}

bool CRiffStream::CreateForm() {
  try {
    // The size is a placeholder that mmioAscend replaces when the chunk is left.
    chunks_.push_back({.info = {.cksize = kUnknownSize, .fccType = kFormType}});
    if (mmioCreateChunk(file_, &chunks_.back().info, MMIO_CREATERIFF) != 0) {
      SetError(kStatusFileError);
      return false;
    }
    chunks_.back().entered = true;
    chunks_.push_back({.info = {.ckid = kVersionChunk, .cksize = kUnknownSize}});
    if (mmioCreateChunk(file_, &chunks_.back().info, 0) != 0) {
      SetError(kStatusFileError);
      return false;
    }
    chunks_.back().entered = true;
  } catch (const std::bad_alloc&) {
    SetError(kStatusNoMemory);
    return false;
  }
  // The version goes out as plain bytes without a block header, just as OpenForRead reads it.
  // Version 0x0100 gives the bytes 00 01 00 80.
  uint8_t bytes[kVersionChunkSize];
  StoreLittle(bytes, version_);
  StoreLittle(bytes + 2, kVersionMark);
  if (WritePlain(bytes, sizeof bytes)) return true;
  SetError(kStatusFileError);
  return false;
}

// Answers whether the data was committed, not merely whether the file closed: with `commit` false
// the result is false. The chunks must be left before the flags are cleared, because Ascend
// flushes waiting bytes only while writing.
bool CRiffStream::Close(bool commit, HGLOBAL* handle) {
  LeaveEveryChunk();
  flags_ &= ~(kReading | kWriting);
  if (!file_) return false;
  if (mmioFlush(file_, 0) != 0) {
    commit = false;
    SetError(kStatusMemoryFile);
  }
  bool informed = true;
  if (writtenMemory_) {
    // The file may have grown its memory, so the handle it now reports must still be the one held
    // here before it can be given away. This has to be asked before mmioClose ends the file.
    MMIOINFO info{};
    informed = mmioGetInfo(file_, &info, 0) == 0 && info.hMemory == writtenMemory_;
    if (!informed) SetError(kStatusMemoryFile);
  }
  const bool closed = mmioClose(file_, 0) == 0;
  if (!closed) SetError(kStatusFileError);
  file_ = nullptr;
  const bool succeeded = commit && closed && informed;
  ReleaseMemory(succeeded, handle);
  return succeeded;
}

// A memory file read is unlocked; one written is handed over or freed.
void CRiffStream::ReleaseMemory(bool handOver, HGLOBAL* handle) {
  if (readMemory_) GlobalUnlock(std::exchange(readMemory_, 0));
  if (!writtenMemory_) return;
  // Emptying the member first makes a second call, such as the destructor's after Close, do
  // nothing. From here the block is either given to the caller, who must free it, or freed below.
  const HGLOBAL block = std::exchange(writtenMemory_, 0);
  GlobalUnlock(block);
  if (handOver && handle) {
    *handle = block;
  } else {
    GlobalFree(block);
  }
}

// Chunks.

ChunkResult CRiffStream::NextChunk(bool& isList, uint32_t& id) {
  if (!IsReading() && !IsWriting()) return ChunkResult::Failed;
  // Waiting bytes belong to the chunk that is open now and must reach the file before a new header
  // does.
  if (IsWriting() && blockBytes_ > 0) (void)WriteBlock();
  try {
    // The record stays on the stack even when the answer is NoMore or a descent fails, so a caller
    // leaves it by ascending, just like an entered chunk.
    chunks_.emplace_back();
  } catch (const std::bad_alloc&) {
    SetError(kStatusNoMemory);
    return ChunkResult::Failed;
  }
  OpenChunk& chunk = chunks_.back();
  if (IsWriting()) {
    chunk.info.cksize = kUnknownSize;
    (isList ? chunk.info.fccType : chunk.info.ckid) = id;
    if (mmioCreateChunk(file_, &chunk.info, isList ? MMIO_CREATELIST : 0) != 0) {
      SetError(kStatusFileError);
      return ChunkResult::Failed;
    }
    chunk.entered = true;
    return ChunkResult::Entered;
  }
  chunkBytesTaken_ = 0;
  // Taken after the push, which may move the vector's elements. With no parent on the stack the
  // descent is unbounded.
  const MMCKINFO* parent = chunks_.size() >= 2 ? &chunks_[chunks_.size() - 2].info : nullptr;
  // When reading, `isList` and `id` work both ways: a true `isList` searches for a list of type
  // `id`, while false takes whatever chunk comes next. Both are then overwritten with what was
  // entered.
  if (isList) chunk.info.fccType = id;
  const MMRESULT result = mmioDescend(file_, &chunk.info, parent, isList ? MMIO_FINDLIST : 0);
  if (result == MMIOERR_CHUNKNOTFOUND) return ChunkResult::NoMore;
  if (result != 0) return ChunkResult::Failed;
  isList = chunk.info.ckid == FOURCC_LIST;
  // Any list or filled chunk restarts the count. The limit itself is tolerated: 1024 empty chunks
  // in a row are entered, the next one is not.
  if (isList || chunk.info.cksize > 0) {
    emptyChunksInARow_ = 0;
  } else if (++emptyChunksInARow_ > kMostEmptyChunksInARow) {
    // Not entered: leaving the record moves nothing, and the walk ends here at every level.
    SetError(kStatusSkipped);
    return ChunkResult::NoMore;
  }
  chunk.entered = true;
  id = isList ? chunk.info.fccType : chunk.info.ckid;
  // The size of a list includes its four type bytes, which the descent has already passed: a list
  // of size 100 leaves 96 bytes, a plain chunk of that size 100.
  chunkBytesLeft_ = int64_t{chunk.info.cksize} - (isList ? 4 : 0);
  // Zero means that nothing is buffered but a block may follow, so the first read decodes one; a
  // negative value would make it fail.
  blockBytes_ = 0;
  blockPosition_ = 0;
  return ChunkResult::Entered;
}

bool CRiffStream::AscendTo(int depth, bool quiet) {
  if (IsReading()) chunkBytesTaken_ = 0;
  // A negative depth is relative: from depth 2, -1 leaves one chunk and stops at 1. The floor of
  // -1 stands for an empty stack.
  const int target = depth < 0 ? std::max(this->depth() + depth, -1) : depth;
  // In the loop Ascend comes first in the test, so a failure does not keep the remaining chunks
  // from being left.
  bool succeeded = true;
  while (this->depth() > target) succeeded = Ascend(quiet) && succeeded;
  return succeeded;
}

// A relative ascent to -1 leaves one chunk; a stream that ends leaves them all, so that the
// form of a written file gets its real size and not the placeholder.
void CRiffStream::LeaveEveryChunk() {
  if (IsReading()) chunkBytesTaken_ = 0;
  while (depth() >= 0) (void)Ascend(true);
}

bool CRiffStream::Ascend(bool quiet) {
  // The flush must come before mmioAscend, which computes the chunk's size from the current
  // position.
  if (IsWriting() && blockBytes_ > 0) (void)WriteBlock();
  bool succeeded = true;
  OpenChunk& chunk = chunks_.back();
  if (chunk.entered && file_) {
    const MMRESULT result = mmioAscend(file_, &chunk.info, 0);
    // Failures to leave count only while writing and only when not quiet, and a file that cannot
    // seek is tolerated. Otherwise the writing flag is dropped, so Write refuses further data.
    if (result != 0 && IsWriting() && !quiet && result != MMIOERR_CANNOTSEEK) {
      SetError(kStatusFileError);
      flags_ &= ~kWriting;
      succeeded = false;
    }
  }
  chunks_.pop_back();
  // What the chunk left in the block buffer is not the parent's.
  if (IsReading()) {
    // The minus one makes reads fail until NextChunk enters another chunk, so data of a parent
    // behind its child is not taken for a block.
    blockBytes_ = -1;
    chunkBytesLeft_ = 0;
  }
  return succeeded;
}

bool CRiffStream::GetChunkInfo(uint32_t& offset, uint32_t& size) const {
  if (!IsReading() || chunks_.empty()) {
    offset = 0x0FFFFFFF;
    size = 0;
    return false;
  }
  offset = chunks_.back().info.dwDataOffset;
  size = chunks_.back().info.cksize;
  return true;
}

void CRiffStream::SetError(uint32_t code) {
  // After a skip (0x00010002) a bad block (0x00020004) is recorded, but a file error (0x00020006)
  // after that is not: its class is no higher. The hook hears only of changes that are recorded.
  if (StatusClass(code) <= StatusClass(status_)) return;
  if (errorHook_) errorHook_(code);
  status_ = code;
}

// The item stream.

bool CRiffStream::Poll() {
  if (cancelled_) return false;
  if (!pollHook_) return true;
  // The hook is asked on the first read and then once in kPollInterval reads. An answer other than
  // zero cancels for good, as `cancelled_` makes every later poll fail.
  if (readCount_ == 0 && pollHook_() != 0) {
    cancelled_ = true;
    return false;
  }
  readCount_ = static_cast<uint16_t>((readCount_ + 1) % kPollInterval);
  return true;
}

bool CRiffStream::ReadThroughHooks(void* buffer, size_t count) {
  return IsReading() && Poll() && Consume(static_cast<uint8_t*>(buffer), count);
}

std::optional<std::span<const uint8_t>> CRiffStream::ReadView(size_t count,
                                                              std::vector<uint8_t>& spare) {
  // A view into the buffer is possible only when it holds the whole count; otherwise the base
  // class takes over with `spare`.
  if (count == 0 || blockBytes_ <= 0 || count > static_cast<size_t>(blockBytes_))
    return ByteStream::ReadView(count, spare);
  // As one read: polled once, and recorded.
  if (!IsReading() || !Poll()) return std::nullopt;
  // Taken before Consume moves the position on. The view lasts only until the buffer is refilled
  // or shifted by a later read or Peek.
  const std::span<const uint8_t> bytes(block_.data() + blockPosition_, count);
  (void)Consume(nullptr, count);
  return bytes;
}

// Delivers the next decoded bytes to `buffer`, or just passes over them when it is null. A failure
// can come after part of the count was consumed. Recorded bytes include skipped ones, so a
// recording has no gaps.
bool CRiffStream::Consume(uint8_t* buffer, size_t count) {
  // Most reads are of a field that the block buffer holds whole.
  if (blockBytes_ > 0 && count <= static_cast<size_t>(blockBytes_)) {
    const uint8_t* from = block_.data() + blockPosition_;
    if (recording_) recording_->insert(recording_->end(), from, from + count);
    if (buffer) {
      // Copies of a constant size let the compiler use a plain load and store for the common field
      // widths.
      switch (count) {
        case 1: *buffer = *from; break;
        case 2: std::memcpy(buffer, from, 2); break;
        case 4: std::memcpy(buffer, from, 4); break;
        case 8: std::memcpy(buffer, from, 8); break;
        default: std::memcpy(buffer, from, count);
      }
    }
    blockPosition_ += count;
    chunkBytesTaken_ += static_cast<uint32_t>(count);
    blockBytes_ -= static_cast<int32_t>(count);
    return true;
  }
  // With 3 bytes buffered and 8 wanted, 3 are copied, a block is decoded, and the other 5 follow.
  // A block that decodes to nothing just causes another round.
  while (count > 0) {
    if (blockBytes_ < 0) return false;
    const size_t step = std::min(static_cast<size_t>(blockBytes_), count);
    const uint8_t* from = block_.data() + blockPosition_;
    if (recording_) recording_->insert(recording_->end(), from, from + step);
    if (buffer) {
      std::memcpy(buffer, from, step);
      buffer += step;
    }
    blockPosition_ += step;
    chunkBytesTaken_ += static_cast<uint32_t>(step);
    blockBytes_ -= static_cast<int32_t>(step);
    count -= step;
    if (count > 0) {
      blockBytes_ = ReadBlock(0);
      blockPosition_ = 0;
    }
  }
  return true;
}

std::optional<std::span<const uint8_t>> CRiffStream::Peek(size_t count) {
  return Ahead(count, false);
}

std::optional<std::span<const uint8_t>> CRiffStream::Take(size_t count) {
  return Ahead(count, true);
}

// The bytes ahead may lie in blocks still to be decoded: what is left moves to the front, once,
// and further blocks are decoded behind it while there is room for a whole one.
std::optional<std::span<const uint8_t>> CRiffStream::Ahead(size_t count, bool consume) {
  if (!IsReading() || count > block_.size()) return std::nullopt;
  if (blockBytes_ == 0) {
    blockBytes_ = ReadBlock(0);
    blockPosition_ = 0;
  }
  while (blockBytes_ >= 0 && static_cast<size_t>(blockBytes_) < count &&
         static_cast<size_t>(blockBytes_) <= block_.size() - kWriteBlockSize) {
    // With 100 bytes left at position 8092 and 200 wanted, the 100 move to the front and the next
    // block is decoded at offset 100; if it holds 8192 bytes, 8292 are then buffered.
    if (blockPosition_ != 0) {
      std::memmove(block_.data(), block_.data() + blockPosition_, static_cast<size_t>(blockBytes_));
      blockPosition_ = 0;
    }
    const int32_t more = ReadBlock(static_cast<size_t>(blockBytes_));
    // The bytes already buffered stay counted, so after a failed look ahead they can still be read
    // normally.
    if (more < 0) return std::nullopt;
    blockBytes_ += more;
  }
  if (blockBytes_ < 0 || static_cast<size_t>(blockBytes_) < count) return std::nullopt;
  const std::span<const uint8_t> bytes(block_.data() + blockPosition_, count);
  if (consume) {
    if (recording_) recording_->insert(recording_->end(), bytes.begin(), bytes.end());
    blockPosition_ += count;
    blockBytes_ -= static_cast<int32_t>(count);
    chunkBytesTaken_ += static_cast<uint32_t>(count);
  }
  return bytes;
}

// Records a warning even for a count of zero, so callers that may have nothing to skip test for it
// first.
bool CRiffStream::SkipBytes(uint32_t count) {
  SetError(kStatusSkipped);
  return IsReading() && Consume(nullptr, count);
}

bool CRiffStream::ReadSizedItem(void* buffer, uint32_t count, bool skipRest) {
  const auto length = ReadUInt32();
  if (!length) return false;
  uint32_t rest = *length;
  bool succeeded = true;
  // A stored length of 10 for a count of 4 reads 4 and leaves 6 to skip. A length of 2 leaves
  // `buffer` untouched and still succeeds, so a caller sets its defaults beforehand.
  if (rest != 0 && rest >= count) {
    succeeded = Read(buffer, count);
    rest -= count;
  }
  if (succeeded && skipRest && rest != 0) succeeded = SkipBytes(rest);
  return succeeded;
}

// Passes over whatever `tag`, already read, begins. Every path answers true, even when the data
// ends within the item; a caller notices that end at its next read.
bool CRiffStream::SkipItem(ItemTag tag) {
  SetError(kStatusSkipped);
  // The groups open around the position; the skip ends when the first one closes.
  std::vector<ItemTag> open;
  for (;;) {
    bool succeeded = true;
    if (IsGroupTag(tag) && (tag & 1)) {
      // A closing tag of another group is passed over.
      if (!open.empty() && ClosesGroup(open.back(), tag)) open.pop_back();
    } else if (IsGroupTag(tag)) {
      open.push_back(tag);
      // The value behind the tag must be consumed, or it would be taken for the next tag. For
      // 0xC0000050 four more bytes are read before the group's contents.
      if (CarriesValue(tag)) succeeded = ReadUInt32().has_value();
    } else if (tag & kTagContinuation) {
      succeeded = ContinueInNextChunk();
    } else {
      const auto length = ReadUInt32();
      succeeded = length && SkipBytes(*length);
    }
    if (!succeeded || open.empty()) return true;
    const auto next = ReadTag();
    if (!next) return true;
    tag = *next;
  }
}

// A record goes on past the chunk that follows its own, unless that one is a LIST.
bool CRiffStream::ContinueInNextChunk() {
  bool isList = false;
  uint32_t id = 0;
  // `isList` is false here, so the next chunk of either kind is taken. From the first chunk of a
  // parent the record goes on in the third, or in the second if that is a LIST.
  if (!AscendTo(-1, false) || NextChunk(isList, id) != ChunkResult::Entered) return false;
  if (isList) return true;
  return AscendTo(-1, false) && NextChunk(isList, id) == ChunkResult::Entered;
}

// The file below the blocks.

int32_t CRiffStream::ReadPlain(void* buffer, int32_t count) {
  // A missing file gives the same -1 as a failed read, so ReadBlock reports both as a file error.
  return file_ ? mmioRead(file_, buffer, count) : -1;
}

bool CRiffStream::WritePlain(const void* buffer, int32_t count) {
  return file_ && mmioWrite(file_, buffer, count) == count;
}

bool CRiffStream::SeekPlain(uint32_t offset) {
  // The seek takes a signed 32-bit offset; a larger value would turn negative.
  return file_ && offset <= std::numeric_limits<int32_t>::max() &&
         mmioSeek(file_, static_cast<int32_t>(offset), SEEK_SET) >= 0;
}

// Shared objects.

bool CRiffStream::AddObject(int32_t index, const RefPtr<CRefObject>& object) {
  if (index <= 0 || !object) return false;
  // Entered as unfinished, so that a back-reference met while the object's own contents are read
  // gets null and not a half-read object.
  objects_.Put(index, object, false);
  return true;
}

void CRiffStream::FinishObject(int32_t index) {
  if (SharedObjectTable::Entry* entry = objects_.Find(index)) entry->finished = true;
}

RefPtr<CRefObject> CRiffStream::GetObject(int32_t index) {
  // The smallest integer has no positive counterpart and must be refused before the negation
  // below. Otherwise -3 looks up entry 3.
  if (index >= 0 || index == std::numeric_limits<int32_t>::min()) return nullptr;
  const SharedObjectTable::Entry* entry = objects_.Find(-index);
  return entry && entry->finished ? entry->object : nullptr;
}

int32_t CRiffStream::FindObject(const CRefObject& object) {
  return -objects_.HighestIndexOf(object);
}

int32_t CRiffStream::FindOrAddObject(CRefObject& object) {
  // The first object written gets 1, the second 2, and writing the first again gives -1. Zero
  // means not found here, which works because indices start at 1.
  if (const int32_t known = FindObject(object)) return known;
  // Zero tells the caller that no index is left, instead of letting the counter overflow.
  if (nextIndex_ == std::numeric_limits<int32_t>::max()) return 0;
  const int32_t index = nextIndex_++;
  objects_.Put(index, RefPtr<CRefObject>(&object), true);
  return index;
}

// Table and counter go back together; numbering from 1 over old entries would mix new objects with
// earlier ones.
void CRiffStream::ResetObjectTable() {
  objects_.Clear();
  nextIndex_ = 1;
}

}  // namespace crv
