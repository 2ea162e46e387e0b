// The stored form of a metafile: the 18-byte header, records of a 32-bit size in words, a function
// number and 16-bit parameters, and the 16-bit forms of the objects that records create. All of it
// little-endian and read field by field, so that a record may start at any even offset.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "crvrendr/fonts.h"
#include "crvrendr/gdi.h"
#include "platform/metafile/stored_font.h"
#include "platform/raster/pixel_region.h"

namespace crv::platform {

// mtType of the header.
enum class MetafileType : uint16_t { Memory = 1, Disk = 2 };

constexpr size_t kHeaderBytes = 18;
constexpr uint16_t kHeaderWords = kHeaderBytes / 2;
// Windows 3.0 and later; 0x0100 metafiles number their objects the older way but play alike.
constexpr uint16_t kMetafileVersion = 0x0300;
constexpr uint16_t kOldMetafileVersion = 0x0100;
// A record's size and function before its parameters.
constexpr size_t kRecordHeadWords = 3;
// The record that ends every metafile.
constexpr uint16_t kEndFunction = 0;
// No metafile grows past this, recorded or read: 1 GiB.
constexpr size_t kMaxMetafileBytes = size_t{1} << 30;

struct MetafileHeader {
  MetafileType type = MetafileType::Memory;
  uint16_t version = kMetafileVersion;
  uint32_t sizeWords = kHeaderWords;  // the whole metafile
  uint16_t objectCount = 0;           // slots of the object table
  uint32_t maxRecordWords = 0;
};

inline uint16_t WordAt(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}
inline uint32_t LongAt(std::span<const uint8_t> bytes, size_t offset) {
  return WordAt(bytes, offset) | uint32_t{WordAt(bytes, offset + 2)} << 16;
}
void PutWord(std::vector<uint8_t>& out, uint16_t word);
void PutLong(std::vector<uint8_t>& out, uint32_t value);

// Nothing for bytes that do not begin with a header this layer plays.
std::optional<MetafileHeader> ReadHeader(std::span<const uint8_t> bytes);
void WriteHeader(const MetafileHeader& header, std::span<uint8_t, kHeaderBytes> out);

// The records of a metafile in order, each checked to lie within the bytes; the end record and
// the bytes after it are not visited.
class RecordCursor {
 public:
  explicit RecordCursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  // The next whole record, or nothing at the end.
  std::optional<std::span<const uint8_t>> Next();
  // True once the end record was reached; false when the bytes ran out or a size was damaged.
  bool Complete() const { return complete_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t offset_ = kHeaderBytes;
  bool complete_ = false;
};

// A record's parameters, read only where they are present.
class RecordView {
 public:
  // `record` is one whole record: its size, function and parameters.
  explicit RecordView(std::span<const uint8_t> record) : record_(record) {}
  uint16_t Function() const { return WordAt(record_, 4); }
  size_t Words() const { return (record_.size() - kRecordHeadWords * 2) / 2; }
  bool Has(size_t words) const { return Words() >= words; }
  // Parameter `index`, which must be present.
  uint16_t Word(size_t index) const { return WordAt(record_, 6 + index * 2); }
  int Int(size_t index) const { return static_cast<int16_t>(Word(index)); }
  uint32_t Long(size_t index) const { return LongAt(record_, 6 + index * 2); }
  // The bytes from parameter `index` to the end of the record, empty past it.
  std::span<const uint8_t> BytesFrom(size_t index) const;

 private:
  std::span<const uint8_t> record_;
};

// The 16-bit forms of the objects. LOGFONT keeps 16-bit sizes there: larger ones saturate.
void PutStoredFont(std::vector<uint8_t>& out, const LOGFONT& font);

// A region as its scans of pairs of x edges; nothing when it needs more than 16 bits of size.
std::optional<std::vector<uint8_t>> StoredRegion(const PixelRegion& region);
std::optional<PixelRegion> ReadStoredRegion(std::span<const uint8_t> bytes);

}  // namespace crv::platform
