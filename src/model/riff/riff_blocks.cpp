// The blocks of a chunk's data, read and written by the stream.
#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "model/riff/riff_stream.h"

namespace crv {
namespace {

constexpr size_t kHeaderSize = 4;

}  // namespace

void CRiffStream::CallProgress(uint32_t bytes) const {
  if (progressHook_) progressHook_(bytes);
}

// Ends the data of the current chunk for good. The -1 is stored by callers as `blockBytes_`, which
// makes later reads fail, and with no stored bytes left ReadBlock returns before it touches the
// file.
int32_t CRiffStream::EndChunkData(uint32_t status) {
  if (status) SetError(status);
  chunkBytesLeft_ = 0;
  return -1;
}

// Decodes the next block into `block_` from `offset` on and returns its decoded length, or -1. The
// offset lets Ahead append a block behind bytes not yet consumed. Running out of chunk data is a
// normal end and sets no status.
int32_t CRiffStream::ReadBlock(size_t offset) {
  if (chunkBytesLeft_ <= 0 || offset >= block_.size()) return -1;
  uint8_t header[kHeaderSize];
  const int32_t got = ReadPlain(header, kHeaderSize);
  if (got != kHeaderSize) return EndChunkData(got < 0 ? kStatusFileError : kStatusNone);
  CallProgress(kHeaderSize);
  const uint32_t word = LoadLittle<uint32_t>(header);
  const auto method = static_cast<BlockMethod>(word >> kBlockMethodShift);
  const uint32_t size = word & kBlockSizeMask;
  const std::span<uint8_t> destination(block_.data() + offset, block_.size() - offset);
  // A block lies inside its chunk, and a stored block inside its buffer.
  if (size > chunkBytesLeft_ - int64_t{kHeaderSize}) return EndChunkData(kStatusBadBlock);

  if (method == BlockMethod::Raw) {
    if (size > destination.size()) return EndChunkData(kStatusBadBlock);
    const int32_t read = ReadPlain(destination.data(), static_cast<int32_t>(size));
    // A short read of raw data still yields the bytes that came; an encoded block below must be
    // complete, since its code cannot be decoded in part.
    if (read <= 0) return EndChunkData(read < 0 ? kStatusFileError : kStatusNone);
    CallProgress(static_cast<uint32_t>(read));
    chunkBytesLeft_ -= kHeaderSize + static_cast<size_t>(read);
    return read;
  }
  if (method != BlockMethod::Lzw12 && method != BlockMethod::Lzw11 &&
      method != BlockMethod::RunLength) {
    return EndChunkData(kStatusBadBlock);
  }
  if (size > stored_.size()) return EndChunkData(kStatusBadBlock);
  const int32_t read = ReadPlain(stored_.data(), static_cast<int32_t>(size));
  if (read != static_cast<int32_t>(size))
    return EndChunkData(read < 0 ? kStatusFileError : kStatusNone);
  CallProgress(size);
  // This counter runs in stored bytes, header included, and not in decoded ones: a block of 100
  // stored bytes takes 104, whatever length it decodes to.
  chunkBytesLeft_ -= kHeaderSize + size;

  const std::span<const uint8_t> stored(stored_.data(), size);
  std::optional<size_t> length;
  if (method == BlockMethod::RunLength) {
    length = RunLengthDecode(stored, destination);
  } else {
    SetCompression(MethodValue(method));
    length = lzw_.LzwDecode(stored, destination);
  }
  if (!length) return EndChunkData(kStatusBadBlock);
  return static_cast<int32_t>(*length);
}

bool CRiffStream::WriteEncoded(uint32_t methodValue, std::span<const uint8_t> bytes) {
  uint8_t header[kHeaderSize];
  StoreLittle(header, methodValue | static_cast<uint32_t>(bytes.size()));
  if (!WritePlain(header, kHeaderSize) ||
      !WritePlain(bytes.data(), static_cast<int32_t>(bytes.size()))) {
    SetError(kStatusFileError);
    return false;
  }
  return true;
}

bool CRiffStream::WriteBlock() {
  if (blockBytes_ <= 0) return true;
  const std::span<const uint8_t> waiting(block_.data(), static_cast<size_t>(blockBytes_));
  // The top four bits of the 16-bit method word choose the code: 0x2000 >> 12 is 2, RunLength.
  // Values above 3 match no case and end in the error below.
  const auto method = static_cast<BlockMethod>(writeMethod_ >> 12);
  switch (method) {
    case BlockMethod::Lzw12:
    case BlockMethod::Lzw11:
      SetCompression(MethodValue(method));
      lzw_.LzwEncode(waiting, encoded_);
      // Cleared before the write, so that a block whose write fails is not sent a second time when
      // the chunk is left.
      blockBytes_ = 0;
      // A code that does not save a byte is not worth its decoding.
      if (encoded_.size() < waiting.size()) return WriteEncoded(MethodValue(method), encoded_);
      return WriteEncoded(MethodValue(BlockMethod::Raw), waiting);
    case BlockMethod::RunLength:
      // RunLengthEncode appends, unlike LzwEncode, so the previous block must be cleared first. At
      // worst 0x2000 bytes become 0x4000, which still fits the stored buffer of a reader.
      encoded_.clear();
      RunLengthEncode(waiting, encoded_);
      blockBytes_ = 0;
      return WriteEncoded(MethodValue(method), encoded_);
    case BlockMethod::Raw: blockBytes_ = 0; return WriteEncoded(MethodValue(method), waiting);
  }
  SetError(kStatusBadBlock);
  return false;
}

// Success may mean only that the bytes wait in `block_`; a partial block goes out when the next
// chunk is made or this one is left.
bool CRiffStream::Write(const void* buffer, size_t count) {
  if (!IsWriting() || block_.empty()) return false;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  while (count > 0) {
    // With 8000 bytes waiting and 500 to add, 192 fill the block to 8192, it is written, and the
    // other 308 start the next one.
    const size_t step = std::min(count, kWriteBlockSize - static_cast<size_t>(blockBytes_));
    std::memcpy(block_.data() + blockBytes_, bytes, step);
    blockBytes_ += static_cast<int32_t>(step);
    bytes += step;
    count -= step;
    if (static_cast<size_t>(blockBytes_) == kWriteBlockSize && !WriteBlock()) return false;
  }
  return true;
}

}  // namespace crv
