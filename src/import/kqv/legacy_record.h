// The intermediate object record of both importers: the 83 bytes of a KQV object record, decoded
// by offset, with what the record owns (name, points, text, text block, bitmap bits, children,
// tile) kept in typed members rather than in handles. The record converter turns records into
// drawing objects.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image/dib_image.h"

namespace crv {

constexpr size_t kLegacyRecordSize = 83;

// Record types; 4, 7 and 21 do not occur, 31 and above are not types.
enum LegacyType : uint8_t {
  LR_ARC = 0,
  LR_POLYGON = 1,
  LR_GROUP = 2,
  LR_ELLIPSE = 3,
  LR_TEXT = 5,
  LR_LINE = 6,
  LR_POLYLINE = 8,
  LR_PIE = 9,
  LR_RECT = 10,
  LR_ROUND_RECT = 11,
  LR_TEXT_V1 = 12,
  LR_CHORD = 13,
  LR_ARC_BACKWARD = 14,
  LR_CLOSED_CURVE3 = 15,
  LR_CLOSED_CURVE = 16,
  LR_COMPOUND = 17,
  LR_OPEN_CURVE3 = 18,
  LR_OPEN_CURVE = 19,
  LR_OPEN_COMPOUND = 20,
  LR_DEVICE_BITMAP = 22,
  LR_OPEN_BEZIER = 23,
  LR_CLOSED_BEZIER = 24,
  LR_TEXT_BLOCK = 25,
  LR_STRIP_BITMAP = 26,
  LR_PATTERN_COMPOUND = 27,
  LR_PATTERN_COMPOUND_ALIGNED = 28,
  LR_PATH_TEXT = 29,
  LR_HANDLE_ONLY = 30,
  LR_FREE = 255,
};

// Offsets of the fields that more than one part reads.
enum LegacyOffset : size_t {
  LO_TYPE = 0,
  LO_FLAGS = 1,
  LO_ORIGIN = 2,
  LO_BOUNDS = 6,
  LO_ANGLE = 14,
  LO_EXTRA_WIDTH = 16,
  LO_EXTRA_HEIGHT = 18,
  LO_OUTLINE_COLOR = 20,
  LO_NAME = 24,
  LO_FILL = 34,
  LO_FILL_COLOR = 35,
  LO_GROUP_COUNT = 38,
  LO_POINTS = 39,
  LO_CHILD_RECT = 41,
  LO_POINT_COUNT = 41,
  LO_CHAIN_COUNT = 43,
  LO_BACK_COLOR = 56,
  LO_PEN_WIDTH = 60,
  LO_ARROWHEADS = 62,
  LO_ARROW_ALLOWANCE = 63,
  LO_OFFSET_X = 64,
  LO_OFFSET_Y = 66,
  LO_PEN_HEIGHT = 68,
  LO_LINE_PARAMETER = 70,
  LO_CAP_JOIN = 72,
  LO_INSETS = 73,
};

// Bits of the flag byte.
enum LegacyFlag : uint8_t {
  LF_LINE_STYLE = 0x07,
  LF_WINDING = 0x08,
  LF_NAME_IS_NUMBER = 0x40,
  LF_NORMALISED = 0x80,  // on bitmaps: may become a raster image
};
constexpr uint8_t kNoOutlineStyle = 5;

// {left, top, right, bottom}, 16-bit file units.
struct Rect16 {
  int16_t left = 0;
  int16_t top = 0;
  int16_t right = 0;
  int16_t bottom = 0;
  friend bool operator==(const Rect16&, const Rect16&) = default;
};
// The start of every accumulation: right and bottom 0x8001.
inline constexpr Rect16 kEmptyRect16{0x7FFF, 0x7FFF, -0x7FFF, -0x7FFF};

struct Point16 {
  int16_t x = 0;
  int16_t y = 0;
  friend bool operator==(const Point16&, const Point16&) = default;
};

// The bits of a strip bitmap as a record carries them (sub-records 20, 32, 35, 36, or a played
// metafile): rows top first, each `rowBytes` long, and a palette of COLORREFs.
struct LegacyBitmap {
  int16_t width = 0;
  int16_t height = 0;
  uint8_t planes = 1;
  uint8_t bitsPerPixel = 1;
  uint16_t rowBytes = 0;
  std::vector<uint8_t> bits;
  std::vector<uint32_t> palette;
};

struct LegacyRecord;
// A group's children or a compound path's figures, in order.
using LegacyRecordChain = std::vector<std::unique_ptr<LegacyRecord>>;

// A text block (types 25, 29): the 18-byte header, 39-byte entries each with its data, and the
// objects embedded in the first entry's data with how often it refers to each.
struct LegacyTextBlock {
  static constexpr size_t kHeaderSize = 18;
  static constexpr size_t kEntrySize = 39;
  struct Entry {
    std::array<uint8_t, kEntrySize> bytes{};
    std::vector<uint8_t> data;
  };
  struct Embedded {
    std::unique_ptr<LegacyRecord> record;
    uint16_t references = 0;
  };
  std::array<uint8_t, kHeaderSize> header{};
  std::vector<Entry> entries;
  std::vector<Embedded> embedded;
};

struct LegacyRecord {
  std::array<uint8_t, kLegacyRecordSize> bytes{};
  // Offset 24 unless the name is a number.
  std::optional<std::string> name;
  // Offsets 39 and 41 (44 and 46 for type 29).
  std::vector<Point16> points;
  // Types 5 and 12.
  std::optional<std::string> text;
  std::unique_ptr<LegacyTextBlock> textBlock;
  std::unique_ptr<LegacyBitmap> bitmap;
  LegacyRecordChain children;
  // Types 27 and 28.
  std::unique_ptr<LegacyRecord> tile;
  // The tile of a played metafile's pattern brush, which fills the record in place of its fill
  // colour; shared by the records drawn with one brush.
  std::shared_ptr<const CDibImage> fillPattern;

  uint8_t type() const { return bytes[LO_TYPE]; }
  void setType(uint8_t type) { bytes[LO_TYPE] = type; }
  uint8_t flags() const { return bytes[LO_FLAGS]; }
  void setFlags(uint8_t flags) { bytes[LO_FLAGS] = flags; }
  uint8_t Byte(size_t offset) const { return bytes[offset]; }
  void SetByte(size_t offset, uint8_t value) { bytes[offset] = value; }
  int16_t Int16(size_t offset) const;
  void SetInt16(size_t offset, int16_t value);
  uint16_t UInt16(size_t offset) const { return static_cast<uint16_t>(Int16(offset)); }
  uint32_t UInt32(size_t offset) const;
  void SetUInt32(size_t offset, uint32_t value);
  Point16 Point(size_t offset) const { return {Int16(offset), Int16(offset + 2)}; }
  void SetPoint(size_t offset, Point16 point);
  Rect16 Rect(size_t offset) const;
  void SetRect(size_t offset, const Rect16& rect);

  Point16 origin() const { return Point(LO_ORIGIN); }
  Rect16 bounds() const { return Rect(LO_BOUNDS); }
  Rect16 insets() const { return Rect(LO_INSETS); }
};

// Type classes.
bool HasPenInsets(uint8_t type);
bool IsFillable(uint8_t type);
bool IsTextType(uint8_t type);
// Types whose children follow them: group, compound paths.
bool HasChildren(uint8_t type);
// The offset of the child count for such a type.
size_t ChildCountOffset(uint8_t type);

// Hands out records for one import. The records own everything they hold, so freeing one frees
// its whole tree; the pool keeps only the sizing of its blocks and a count of what is live.
class CLegacyRecordPool {
 public:
  static constexpr size_t kMaxSlotsPerBlock = 48;
  static constexpr size_t kDefaultSlotsPerBlock = 24;

  // Blocks of at most 48 slots, sized so that `expected` records fill whole blocks.
  static size_t SlotsPerBlock(int32_t expected);

  explicit CLegacyRecordPool(int32_t expected = 0) : slotsPerBlock_(SlotsPerBlock(expected)) {}

  // A zeroed record.
  std::unique_ptr<LegacyRecord> AllocRecord();
  // Releases the record and all it owns; false for none.
  bool FreeRecord(std::unique_ptr<LegacyRecord>& record);

  size_t slotsPerBlock() const { return slotsPerBlock_; }

 private:
  size_t slotsPerBlock_;
};

// Frees every record of a chain and clears it.
void FreeRecordChain(LegacyRecordChain& chain);
void AppendRecord(LegacyRecordChain& chain, std::unique_ptr<LegacyRecord> record);
// Takes `record` out of the chain; null when it is not there.
std::unique_ptr<LegacyRecord> UnlinkRecord(const LegacyRecord* record, LegacyRecordChain& chain);
// Appends the source's records to the target and clears the source.
void ConcatChains(LegacyRecordChain& target, LegacyRecordChain& source);
// Calls `visit` with each record in order; the first record for which it answers false, or null
// after the last.
LegacyRecord* WalkChain(const std::function<bool(LegacyRecord&)>& visit,
                        const LegacyRecordChain& chain);
// The chain is a ring: the record after the last is the first, and before the first the last.
LegacyRecord* NextRecord(const LegacyRecordChain& chain, const LegacyRecord* record);
LegacyRecord* PreviousRecord(const LegacyRecordChain& chain, const LegacyRecord* record);
// 255 (a free slot) for none.
uint8_t RecordType(const LegacyRecord* record);
// The empty accumulator for none.
Rect16 RecordBounds(const LegacyRecord* record);

// Removes or adds the insets, for types with pen insets only.
void DeflateByInsets(const LegacyRecord& record, Rect16& rect);
void InflateByInsets(const LegacyRecord& record, Rect16& rect);
// Unites the record's bounds into `outer` and its geometry (bounds less insets; a group's child
// rectangle moved by its origin) into `inner`.
void AccumulateRecordBounds(const LegacyRecord& record, Rect16& outer, Rect16& inner);
// The union into `result`; whether it is non-empty.
bool UnionRect16(Rect16& result, const Rect16& a, const Rect16& b);
// Moves the sides inwards by `amount`; sides that cross meet near the middle.
void ShrinkRect16(Rect16& rect, int16_t amount);
bool IsEmptyRect16(const Rect16& rect);

}  // namespace crv
