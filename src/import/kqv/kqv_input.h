// The input of the KQV reader: a file, or the record data of a global memory block, read through
// one buffer as length-prefixed records whose bodies version 2 files pack with runs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "crvrendr/system.h"
#include "crvrendr/types.h"

namespace crv {

// Opcodes that the record header answers besides the record kinds.
constexpr uint8_t kOpcodeError = 0;
constexpr uint8_t kOpcodeEnd = 254;
constexpr uint8_t kOpcodeVersion = 255;

// Object record modes: how object records are normalised after reading.
enum ObjectRecordMode : uint16_t {
  ORM_VERSION_DEFAULT = 0,
  ORM_VERSION1 = 1,
  ORM_INSETS = 2,
  ORM_INSETS_SHORT = 3,
  ORM_AS_READ = 4,
  ORM_AS_READ_V2 = 5,
};

// Called with the number of bytes about to be read.
using ReadProgressHook = void(uint32_t);

class KqvInput {
 public:
  // The buffer through which every byte passes.
  static constexpr size_t kBufferSize = 0x7FFF;
  // The memory block's header before the record data.
  static constexpr size_t kMemoryHeaderSize = 9;

  explicit KqvInput(ReadProgressHook* progress = nullptr);
  KqvInput(const KqvInput&) = delete;
  KqvInput& operator=(const KqvInput&) = delete;
  ~KqvInput();

  // Opens the file, or with an empty name the block, and reads the version record; versions
  // above `highestVersion` (outside 1..2: 2) are refused. Fails once, closing what it opened.
  [[nodiscard]] bool OpenInput(const std::string& fileName, HGLOBAL memory,
                               uint16_t highestVersion);
  // False when closing the file failed.
  bool Close();

  // The opcode of the next record, which stays pending; with `wanted`, other records are
  // skipped until that opcode or the end.
  uint8_t NextOpcode(uint8_t wanted = 0);
  // The unpacked length of the pending record.
  uint16_t pendingLength() const { return length_; }
  // Reads the pending body, of pendingLength() bytes, into `destination` (the first bytes only
  // when it is shorter). False on a short read.
  [[nodiscard]] bool ReadRecordBody(std::span<uint8_t> destination);
  [[nodiscard]] std::vector<uint8_t> ReadRecordBody(bool& ok);
  // Passes over the pending record; false when the input died.
  bool SkipRecord();

  uint16_t version() const { return version_; }
  uint16_t objectRecordMode() const { return mode_; }
  // The previous mode; 0 selects the version's default.
  uint16_t SetRecordMode(uint16_t mode);
  // Position just after the last complete record.
  uint32_t lastRecordEnd() const { return lastRecordEnd_; }
  bool dead() const { return dead_; }
  // Whether a record's header was read and its body not yet; each header read counts.
  bool pending() const { return opcode_ != 0; }
  uint32_t recordSerial() const { return serial_; }
  // Takes `bytes` from what the input's records can unpack to at most, for storage that they
  // are to fill: false, taking nothing, when the input is too short to fill it.
  [[nodiscard]] bool ReserveUnpackedBytes(size_t bytes);

 private:
  uint8_t ReadRecordHeader();
  bool IsPacked() const;
  // Up to `count` raw bytes; answers how many were had, or -1 after a read error.
  int32_t ReadRaw(uint8_t* out, size_t count);
  bool ReadByte(uint8_t& byte);
  bool Refill();
  // The body bytes one by one, unpacked; into nothing when `out` is null.
  bool ReadBody(uint8_t* out, size_t kept, size_t length);
  uint32_t Position() const;
  void Release();

  ReadProgressHook* progress_;
  bool memoryMode_ = false;
  HFILE file_ = HFILE_ERROR;
  HGLOBAL memory_ = 0;
  const uint8_t* data_ = nullptr;
  size_t dataSize_ = 0;
  size_t dataFilled_ = 0;
  uint32_t fileFilled_ = 0;
  // The file's size when opened: no read goes past it, whatever the file does meanwhile.
  size_t fileSize_ = 0;
  std::vector<uint8_t> buffer_;
  int32_t bufferCount_ = 0;
  size_t bufferPosition_ = 0;
  bool dead_ = false;
  uint16_t version_ = 0;
  uint8_t opcode_ = 0;
  uint16_t length_ = 0;
  uint32_t lastRecordEnd_ = 0;
  uint16_t mode_ = ORM_AS_READ_V2;
  uint32_t serial_ = 0;
  // What the stored bytes of the whole input unpack to at most, less what was reserved.
  size_t unpackedBytesLeft_ = 0;
};

}  // namespace crv
