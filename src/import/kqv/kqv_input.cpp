/*
 * Delivers a file or a locked memory block as a sequence of records, header first and body second.
 * ReadRecordHeader sets opcode_ and length_; a nonzero opcode_ marks the record as pending until
 * ReadRecordBody or SkipRecord clears it, and until then the same opcode is answered again.
 * Beneath this, ReadRaw copies from the buffer and Refill loads it from either source. The end of
 * the data and a failure are kept apart: only a failed read or seek sets dead_, which lasts until
 * the next OpenInput.
 */
#include "import/kqv/kqv_input.h"

#include <algorithm>
#include <cstring>

namespace crv {
namespace {

constexpr uint8_t kRunMarker = 0xFF;
constexpr uint8_t kExtendedLength = 255;
// Bodies of these opcodes are stored plain even in version 2.
constexpr uint8_t kFirstPlainOpcode = 0x60;
constexpr uint8_t kLastPlainOpcode = 0xA0;

uint16_t ClampVersion(uint16_t highest) { return highest < 1 || highest > 2 ? 2 : highest; }

}  // namespace

KqvInput::KqvInput(ReadProgressHook* progress) : progress_(progress) {}

KqvInput::~KqvInput() { Release(); }

// Marks both sources as closed after releasing them, so a repeated call does nothing.
void KqvInput::Release() {
  if (memory_) GlobalUnlock(memory_);
  memory_ = 0;
  data_ = nullptr;
  if (file_ != HFILE_ERROR) _lclose(file_);
  file_ = HFILE_ERROR;
}

namespace {

// A run of three stored bytes unpacks to at most 255: no record holds more than 85 bytes for
// each of its stored bytes.
constexpr size_t kMostUnpackedPerStoredByte = 85;

// The size of an open file, the file put back at its start; 0 when it cannot tell.
size_t FileSize(HFILE file) {
  // The seek to the end answers the size. If this function gives 0, the file reads as empty and
  // OpenInput fails at the version record.
  const int32_t size = _llseek(file, 0, 2);
  if (_llseek(file, 0, 0) != 0) return 0;
  return size > 0 ? static_cast<size_t>(size) : 0;
}

}  // namespace

// The budget is set in OpenInput and nothing is given back: a 100-byte input can back 8500 bytes
// over all reservations together. This keeps a small input from claiming storage that its records
// could never fill.
bool KqvInput::ReserveUnpackedBytes(size_t bytes) {
  if (bytes > unpackedBytesLeft_) return false;
  unpackedBytesLeft_ -= bytes;
  return true;
}

bool KqvInput::OpenInput(const std::string& fileName, HGLOBAL memory, uint16_t highestVersion) {
  Release();
  buffer_.assign(kBufferSize, 0);
  bufferCount_ = 0;
  bufferPosition_ = 0;
  dead_ = false;
  opcode_ = 0;
  memoryMode_ = fileName.empty();
  if (memoryMode_) {
    // The header gives the data's length and, in two words, its distance from the header: both
    // must lie within the block.
    const auto* block = static_cast<const uint8_t*>(GlobalLock(memory));
    if (!block) return false;
    memory_ = memory;
    const size_t size = GlobalSize(memory);
    if (size < kMemoryHeaderSize) return Release(), false;
    // The values are stored low byte first. Distance words of 3 and 2 put the data at 9 + 3 + 2 =
    // 14.
    const uint32_t length = block[1] | block[2] << 8 | block[3] << 16 | uint32_t{block[4]} << 24;
    const size_t start =
        kMemoryHeaderSize + (block[5] | block[6] << 8) + (block[7] | block[8] << 8);
    // The first test keeps `size - start` in the second from wrapping.
    if (start > size || length > size - start) return Release(), false;
    data_ = block + start;
    dataSize_ = length;
    dataFilled_ = 0;
    unpackedBytesLeft_ = dataSize_ * kMostUnpackedPerStoredByte;
  } else {
    file_ = _lopen(fileName.c_str(), OF_READ);
    if (file_ == HFILE_ERROR) return false;
    fileFilled_ = 0;
    fileSize_ = FileSize(file_);
    unpackedBytesLeft_ = fileSize_ * kMostUnpackedPerStoredByte;
  }
  mode_ = ORM_AS_READ_V2;
  // While version_ is 0 no body counts as packed, so the version byte is read plain. The real
  // version may be set only after that read.
  version_ = 0;
  uint8_t version = 0;
  const bool opened = ReadRecordHeader() == kOpcodeVersion && length_ == 1 &&
                      ReadRecordBody(std::span(&version, 1)) && version >= 1 &&
                      version <= ClampVersion(highestVersion);
  if (!opened) return Release(), false;
  version_ = version;
  if (version_ == 1) mode_ = ORM_VERSION1;
  return true;
}

bool KqvInput::Close() {
  // The file is closed here because Release drops the result of closing. file_ is then cleared so
  // that Release does not close it a second time.
  const bool closed = memoryMode_ || file_ == HFILE_ERROR || _lclose(file_) != HFILE_ERROR;
  file_ = HFILE_ERROR;
  Release();
  buffer_.clear();
  return closed;
}

bool KqvInput::Refill() {
  bufferPosition_ = 0;
  if (dead_) return false;
  if (memoryMode_) {
    const size_t count = std::min(kBufferSize, dataSize_ - dataFilled_);
    if (count) std::memcpy(buffer_.data(), data_ + dataFilled_, count);
    dataFilled_ += count;
    bufferCount_ = static_cast<int32_t>(count);
  } else {
    // SkipRecord may have moved fileFilled_ past the end; the inner minimum then makes the count 0
    // instead of letting the subtraction wrap.
    const size_t count =
        std::min(kBufferSize, fileSize_ - std::min<size_t>(fileFilled_, fileSize_));
    bufferCount_ = file_ == HFILE_ERROR ? -1
                   : count == 0         ? 0
                                : _lread(file_, buffer_.data(), static_cast<uint32_t>(count));
    if (bufferCount_ > 0) fileFilled_ += static_cast<uint32_t>(bufferCount_);
  }
  // A read error leaves the input dead: every later read fails.
  if (bufferCount_ < 0) dead_ = true;
  return bufferCount_ > 0;
}

// A count below the requested one means that the data ended, and -1 that the input is dead. With a
// null `out` the bytes are consumed but not stored. The hook is told the requested count, even
// when fewer bytes are left.
int32_t KqvInput::ReadRaw(uint8_t* out, size_t count) {
  if (progress_) progress_(static_cast<uint32_t>(count));
  size_t copied = 0;
  while (copied < count) {
    if (bufferPosition_ >= static_cast<size_t>(std::max(bufferCount_, 0)) && !Refill())
      return dead_ ? -1 : static_cast<int32_t>(copied);
    const size_t n = std::min(count - copied, static_cast<size_t>(bufferCount_) - bufferPosition_);
    if (out) std::memcpy(out + copied, buffer_.data() + bufferPosition_, n);
    bufferPosition_ += n;
    copied += n;
  }
  return static_cast<int32_t>(copied);
}

bool KqvInput::ReadByte(uint8_t& byte) { return ReadRaw(&byte, 1) == 1; }

// The buffer runs ahead of the reader: with 32767 bytes filled and 100 of them taken, the position
// is 100. In memory mode it counts from the start of the record data, not of the block.
uint32_t KqvInput::Position() const {
  const size_t filled = memoryMode_ ? dataFilled_ : fileFilled_;
  const size_t unread = static_cast<size_t>(std::max(bufferCount_, 0)) - bufferPosition_;
  return static_cast<uint32_t>(filled - unread);
}

uint8_t KqvInput::ReadRecordHeader() {
  if (opcode_) return opcode_;
  uint8_t length = 0;
  const int32_t got = ReadRaw(&length, 1);
  if (got < 0) return kOpcodeError;
  if (got == 0) return kOpcodeEnd;
  length_ = length;
  // A record is stored as length, optional extension, opcode and body. Lengths up to 254 fit the
  // first byte; 255 announces the wider field, in which 2C 01 stands for 300.
  if (length == kExtendedLength) {
    uint8_t extended[4] = {};
    const size_t size = version_ == 1 ? 4 : 2;
    if (ReadRaw(extended, size) != static_cast<int32_t>(size)) return kOpcodeEnd;
    // Only the low 16 bits count.
    length_ = static_cast<uint16_t>(extended[0] | extended[1] << 8);
  }
  uint8_t opcode = 0;
  // A stored opcode of 0 ends the input just as missing data does, since 0 in opcode_ means that
  // nothing is pending.
  if (ReadRaw(&opcode, 1) != 1 || opcode == 0) return dead_ ? kOpcodeError : kOpcodeEnd;
  opcode_ = opcode;
  ++serial_;
  return opcode_;
}

uint8_t KqvInput::NextOpcode(uint8_t wanted) {
  for (;;) {
    const uint8_t opcode = ReadRecordHeader();
    if (!wanted || opcode == wanted || opcode == kOpcodeEnd || opcode == kOpcodeError)
      return opcode;
    if (!SkipRecord()) return kOpcodeError;
  }
}

bool KqvInput::IsPacked() const {
  return version_ == 2 && (opcode_ < kFirstPlainOpcode || opcode_ > kLastPlainOpcode);
}

// Consumes the whole body even when only `kept` bytes are stored, so that the next read starts at
// a header. In a packed body a byte other than FF stands for itself, while FF is followed by a
// count and a value: FF 04 00 gives four zeros, and a single FF has to be written as FF 01 FF.
bool KqvInput::ReadBody(uint8_t* out, size_t kept, size_t length) {
  if (!IsPacked()) {
    if (ReadRaw(out, kept) != static_cast<int32_t>(kept)) return false;
    const size_t rest = length - kept;
    return ReadRaw(nullptr, rest) == static_cast<int32_t>(rest);
  }
  size_t produced = 0;
  while (produced < length) {
    uint8_t byte = 0;
    if (!ReadByte(byte)) return false;
    size_t count = 1;
    if (byte == kRunMarker) {
      uint8_t run[2] = {};
      if (ReadRaw(run, 2) != 2) return false;
      // A run is cut to the bytes the body still misses.
      count = std::min<size_t>(run[0], length - produced);
      byte = run[1];
    }
    if (out && produced < kept) std::memset(out + produced, byte, std::min(count, kept - produced));
    produced += count;
  }
  return true;
}

bool KqvInput::ReadRecordBody(std::span<uint8_t> destination) {
  if (!opcode_) return false;
  const size_t kept = std::min(destination.size(), size_t{length_});
  const bool read = ReadBody(destination.data(), kept, length_);
  // Cleared after a failed read too, so a body cannot be asked for twice.
  opcode_ = 0;
  if (read) lastRecordEnd_ = Position();
  return read;
}

std::vector<uint8_t> KqvInput::ReadRecordBody(bool& ok) {
  // Call this with a record pending: length_ keeps its value after a body was read, so the vector
  // would get the old size and `ok` would be false.
  std::vector<uint8_t> body(length_);
  ok = ReadRecordBody(std::span(body));
  return body;
}

bool KqvInput::SkipRecord() {
  if (!opcode_) return !dead_;
  // The stored size of a packed body shows only while unpacking it, whereas a plain body can be
  // jumped over. A body cut short by the end of the data does not fail here; the next header read
  // reports the end.
  if (IsPacked()) {
    (void)ReadBody(nullptr, 0, length_);
  } else {
    const size_t available = static_cast<size_t>(std::max(bufferCount_, 0)) - bufferPosition_;
    if (length_ <= available) {
      bufferPosition_ += length_;
    } else if (memoryMode_) {
      // Capped at the data's size because Refill subtracts dataFilled_ from it in unsigned
      // arithmetic.
      const size_t target = std::min<size_t>(Position() + size_t{length_}, dataSize_);
      dataFilled_ = target;
      bufferCount_ = 0;
      bufferPosition_ = 0;
    } else {
      const uint32_t target = Position() + length_;
      bufferCount_ = 0;
      bufferPosition_ = 0;
      if (_llseek(file_, static_cast<int32_t>(target), 0) < 0) dead_ = true;
      fileFilled_ = target;
    }
  }
  opcode_ = 0;
  return !dead_;
}

uint16_t KqvInput::SetRecordMode(uint16_t mode) {
  const uint16_t previous = mode_;
  const uint16_t fallback = version_ == 1 ? ORM_VERSION1 : ORM_AS_READ_V2;
  mode_ = mode ? mode : fallback;
  return previous;
}

}  // namespace crv
