/*
 * Builds one object tree out of the flat record stream. ReadObjectRecord reads the fixed part,
 * then the sub-records behind it until another opcode turns up, and calls itself one level deeper
 * for children, a pattern's tile and the objects embedded in a text block. Counts and sizes from
 * the fixed part are checked against the sub-record bodies before these are copied. A part that
 * fails makes the whole tree fail, so the caller gets null and not half an object; children that
 * KeepsChild rejects are left out without an error.
 */
#include "import/kqv/kqv_object_reader.h"

#include <algorithm>
#include <cstring>

#include "import/kqv/legacy_reader.h"
#include "import/kqv/record_bytes.h"

namespace crv {
namespace {

enum SubRecord : uint8_t {
  SR_NAME = 4,
  SR_POINTS = 6,
  SR_TEXT = 8,
  SR_BITS = 20,
  SR_TEXT_BLOCK = 31,
  SR_ROWS = 32,
  SR_TEXT_DATA = 34,
  SR_PALETTE = 35,
  SR_PALETTE_ALT = 36,
};

// SR_TEXT_DATA is not listed, because ReadTextBlock reads those records itself; one found
// elsewhere ends the object's sub-records.
bool IsSubRecord(uint8_t opcode) {
  switch (opcode) {
    case SR_NAME:
    case SR_POINTS:
    case SR_TEXT:
    case SR_BITS:
    case SR_TEXT_BLOCK:
    case SR_ROWS:
    case SR_PALETTE:
    case SR_PALETTE_ALT: return true;
    default: return false;
  }
}

// Offsets of the text line and the bitmap description.
constexpr size_t kTextHandle = 34;
constexpr size_t kTextLength = 37;
constexpr size_t kTextHeight = 39;
constexpr size_t kTextWidth = 41;
constexpr size_t kBitsPerPixel = 44;
constexpr size_t kRowBytes = 46;
constexpr size_t kPlanes = 48;
constexpr size_t kBitmapHeight = 50;
constexpr size_t kBitmapWidth = 52;
constexpr size_t kPathPoints = 44;
constexpr size_t kPathPointCount = 46;
constexpr size_t kTileRef = 45;
constexpr size_t kRowsHeader = 8;
constexpr size_t kTextBlockFileHeader = 14;
constexpr size_t kTextBlockFileEntry = 31;
constexpr uint8_t kItemEmbeddedTable = 13;
constexpr uint8_t kItemEmbeddedReference = 12;

// Takes no handle from the file: the fields the writer's handles occupied are cleared.
void ClearStoredHandles(LegacyRecord& record) {
  // With the flag set the field holds a number instead of a handle and is kept.
  if (!(record.flags() & LF_NAME_IS_NUMBER)) record.SetInt16(LO_NAME, 0);
  switch (record.type()) {
    case LR_POLYGON:
    case LR_POLYLINE:
    case LR_CLOSED_CURVE:
    case LR_OPEN_CURVE:
    case LR_OPEN_BEZIER:
    case LR_CLOSED_BEZIER: record.SetInt16(LO_POINTS, 0); break;
    case LR_GROUP: record.SetUInt32(LO_FILL, 0); break;
    case LR_TEXT:
    case LR_TEXT_V1:
    case LR_DEVICE_BITMAP:
    case LR_STRIP_BITMAP:
    case LR_HANDLE_ONLY: record.SetInt16(kTextHandle, 0); break;
    case LR_COMPOUND:
    case LR_OPEN_COMPOUND:
    case LR_PATTERN_COMPOUND:
    case LR_PATTERN_COMPOUND_ALIGNED:
      record.SetUInt32(LO_POINTS, 0);
      record.SetUInt32(kTileRef, 0);
      break;
    case LR_TEXT_BLOCK:
    case LR_PATH_TEXT:
      record.SetInt16(kTextHandle, 0);
      record.SetInt16(kPathPoints, 0);
      break;
    default: break;
  }
}

bool ReadPoints(LegacyRecord& record, std::span<const uint8_t> body) {
  // The fixed part's count must agree with the body at 4 bytes a point: 3 points need exactly 12
  // bytes. Path text keeps its count at another offset than the other types.
  const int16_t count =
      record.Int16(record.type() == LR_PATH_TEXT ? kPathPointCount : LO_POINT_COUNT);
  if (count < 0 || body.size() != 4 * size_t(count)) return false;
  record.points.resize(size_t(count));
  for (size_t i = 0; i < record.points.size(); ++i)
    record.points[i] = {static_cast<int16_t>(WordAt(body, 4 * i)),
                        static_cast<int16_t>(WordAt(body, 4 * i + 2))};
  return true;
}

bool ReadText(LegacyRecord& record, std::span<const uint8_t> body) {
  // A width of 0 is replaced by 4/7 of the height, so 14 gives 8. This comes before the test for
  // an empty body, so a record without text gets its width too.
  if (record.Int16(kTextWidth) == 0)
    record.SetInt16(kTextWidth, static_cast<int16_t>(record.UInt16(kTextHeight) * 4u / 7u));
  if (body.empty()) return true;
  // The length byte decides; surplus bytes of the body are dropped, and a body shorter than it is
  // refused.
  const size_t length = record.Byte(kTextLength);
  if (body.size() < length) return false;
  record.text = std::string(reinterpret_cast<const char*>(body.data()), length);
  return true;
}

// The strip bitmap that the record's description announces; rows are even in length. Its rows
// come from the records that follow, so the input must be able to hold them.
bool CreateBitmap(KqvInput& input, LegacyRecord& record) {
  // The first bits or rows record creates the bitmap, and later ones write into the same one.
  if (record.bitmap) return true;
  auto bitmap = std::make_unique<LegacyBitmap>();
  bitmap->width = record.Int16(kBitmapWidth);
  bitmap->height = record.Int16(kBitmapHeight);
  const int16_t planes = record.Int16(kPlanes);
  const int16_t depth = record.Int16(kBitsPerPixel);
  const int16_t rowBytes = record.Int16(kRowBytes);
  if (bitmap->width <= 0 || bitmap->height <= 0 || planes != 1 || rowBytes <= 0) return false;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 24) return false;
  bitmap->planes = 1;
  bitmap->bitsPerPixel = static_cast<uint8_t>(depth);
  bitmap->rowBytes = static_cast<uint16_t>((rowBytes + 1) & ~1);
  const size_t size = size_t(bitmap->height) * bitmap->rowBytes;
  // A row must have room for its pixels: 10 pixels of 4 bits are 40 bits and need 5 bytes. The
  // reservation is the last test because it uses up the input's budget, which a bitmap refused for
  // another reason must not do.
  if (size > kMaxLegacyBitmapBytes || bitmap->rowBytes * 8u < uint32_t(bitmap->width) * depth ||
      !input.ReserveUnpackedBytes(size))
    return false;
  bitmap->bits.assign(size, 0);
  record.bitmap = std::move(bitmap);
  // ReadPalette needs both this type and the bitmap, so a palette that comes before the bits has
  // no effect.
  record.setType(LR_STRIP_BITMAP);
  return true;
}

bool ReadBits(KqvInput& input, LegacyRecord& record, std::span<const uint8_t> body) {
  if (!CreateBitmap(input, record)) return false;
  LegacyBitmap& bitmap = *record.bitmap;
  if (body.size() > bitmap.bits.size()) return false;
  // Odd rows are not padded again: the bits go in as they come, and the tail stays 0xFF.
  if (record.Int16(kRowBytes) & 1) {
    // With 3 rows of 5 bytes, 15 bytes go into a store of 18 and the last 3 become 0xFF. Writing
    // the even row size back to the record also keeps a second bits record from filling the tail
    // again.
    std::fill(bitmap.bits.begin() + std::ptrdiff_t(body.size()), bitmap.bits.end(), 0xFF);
    record.SetInt16(kRowBytes, static_cast<int16_t>(bitmap.rowBytes));
  }
  std::copy(body.begin(), body.end(), bitmap.bits.begin());
  return true;
}

bool ReadRows(KqvInput& input, LegacyRecord& record, std::span<const uint8_t> body) {
  if (body.size() < kRowsHeader || !CreateBitmap(input, record)) return false;
  LegacyBitmap& bitmap = *record.bitmap;
  // Bytes 2 and 6 of the header give the first row and the number of rows: with 6-byte rows, first
  // 10 and count 5 place 30 bytes at offset 60. The range test adds in size_t, so 65535 + 1 does
  // not wrap round to a row that would pass.
  const uint16_t first = WordAt(body, 2);
  const uint16_t count = WordAt(body, 6);
  const size_t rowBytes = bitmap.rowBytes;
  const auto rows = body.subspan(kRowsHeader);
  if (first + size_t{count} > size_t(bitmap.height) || rows.size() < count * rowBytes) return false;
  std::copy_n(rows.begin(), count * rowBytes,
              bitmap.bits.begin() + std::ptrdiff_t(first * rowBytes));
  return true;
}

bool ReadPalette(LegacyRecord& record, std::span<const uint8_t> body) {
  // A palette for an object without a strip bitmap is accepted and ignored.
  if (record.type() != LR_STRIP_BITMAP || !record.bitmap) return true;
  LegacyBitmap& bitmap = *record.bitmap;
  // A body of 8 to 11 bytes stands for two colours, which come from the record's own colour fields
  // and not from the body. This has to be tested before the multiple of 4, which 9 to 11 would
  // fail.
  if (body.size() >= 8 && body.size() <= 11) {
    bitmap.palette = {record.UInt32(LO_BACK_COLOR), record.UInt32(LO_OUTLINE_COLOR)};
    return true;
  }
  if (body.size() % 4) return false;
  // Entries beyond the depth's range are dropped: 4 bits allow 16, and 24 bits none. A palette
  // shorter than the present one replaces only its first entries.
  const size_t limit = bitmap.bitsPerPixel >= 24 ? 0 : size_t{1} << bitmap.bitsPerPixel;
  const size_t count = std::min(body.size() / 4, limit);
  if (bitmap.palette.size() < count) bitmap.palette.resize(count);
  for (size_t i = 0; i < count; ++i)
    bitmap.palette[i] = uint32_t{WordAt(body, 4 * i)} | uint32_t{WordAt(body, 4 * i + 2)} << 16;
  return true;
}

// The first entry's items: how many objects are embedded and how often each is named.
bool CountEmbeddedReferences(std::span<const uint8_t> data, std::vector<uint16_t>& references) {
  // An item is a type byte, a length word and that many bytes. The leading table fixes the number
  // of counters, and a reference beyond it is an error, while an item cut off by the end of the
  // data merely stops the scan. A table of 2 with references to 0, 0 and 1 gives the counts 2 and
  // 1.
  references.assign(EmbeddedObjectCount(data), 0);
  size_t at = 0;
  while (at + 3 <= data.size()) {
    const uint8_t type = data[at];
    const size_t length = WordAt(data, at + 1);
    if (length > data.size() - at - 3) break;
    const auto body = data.subspan(at + 3, length);
    if (type == kItemEmbeddedReference && length >= 2) {
      const uint16_t index = WordAt(body, 0);
      if (index >= references.size()) return false;
      ++references[index];
    }
    at += 3 + length;
  }
  return true;
}

bool ReadTextBlockExtras(CLegacyReader& reader, LegacyTextBlock& block) {
  KqvInput& input = *reader.input();
  const uint8_t opcode = input.NextOpcode();
  // The extras are optional: any other opcode stays pending for whoever reads next.
  if (opcode != SR_PALETTE && opcode != SR_PALETTE_ALT) return true;
  bool ok = false;
  const auto body = input.ReadRecordBody(ok);
  if (!ok || body.size() < 4) return false;
  const size_t a = WordAt(body, 0);
  const size_t b = WordAt(body, 2);
  const size_t n = block.entries.size();
  // With a = 4, b = 8 and 2 entries the body must have 4 + 4 + 16 = 24 bytes. Larger values of a
  // and b are accepted, but only the first 4 and 8 bytes of each part are copied.
  if (body.size() != 4 + a + b * n) return false;
  std::copy_n(body.begin() + 4, std::min<size_t>(a, 4), block.header.begin() + 14);
  for (size_t i = 0; i < n; ++i) {
    const auto extras = body.begin() + std::ptrdiff_t(4 + a + b * i);
    std::copy_n(extras, std::min<size_t>(b, 8), block.entries[i].bytes.begin() + 31);
  }
  return true;
}

// The stored order is fixed: the table, one data record per entry, the optional extras, then the
// embedded objects. SkipObjects in the importer relies on the same layout, so a change here must
// be matched there. The block is attached to the record only after everything was read.
bool ReadTextBlock(CLegacyReader& reader, LegacyRecord& record, std::span<const uint8_t> body,
                   size_t depth) {
  if (record.type() != LR_TEXT_BLOCK && record.type() != LR_PATH_TEXT) return false;
  if (body.size() < kTextBlockFileHeader) return false;
  const size_t n = WordAt(body, 12);
  if (body.size() != kTextBlockFileHeader + kTextBlockFileEntry * n) return false;
  auto block = std::make_unique<LegacyTextBlock>();
  std::copy_n(body.begin(), kTextBlockFileHeader, block->header.begin());
  KqvInput& input = *reader.input();
  for (size_t i = 0; i < n; ++i) {
    LegacyTextBlock::Entry& entry = block->entries.emplace_back();
    const auto from =
        body.subspan(kTextBlockFileHeader + kTextBlockFileEntry * i, kTextBlockFileEntry);
    std::copy(from.begin(), from.end(), entry.bytes.begin());
    // These two bytes lie beyond the 31 that the file stores. Extras of 8 bytes cover 31 to 38 and
    // overwrite them, so the defaults must be set before ReadTextBlockExtras runs.
    entry.bytes[37] = entry.bytes[17];
    entry.bytes[38] = entry.bytes[18];
    entry.bytes[23] = entry.bytes[24] = 0;
  }
  for (auto& entry : block->entries) {
    // The data records must follow without a gap, so no opcode is passed to skip to: another
    // record here, or a length other than the entry announces, fails the block.
    if (input.NextOpcode() != SR_TEXT_DATA || input.pendingLength() != WordAt(entry.bytes, 25))
      return false;
    bool ok = false;
    entry.data = input.ReadRecordBody(ok);
    if (!ok) return false;
  }
  std::vector<uint16_t> references;
  if (!block->entries.empty() && !CountEmbeddedReferences(block->entries[0].data, references))
    return false;
  if (!ReadTextBlockExtras(reader, *block)) return false;
  // An embedded object that no item refers to has a count of 0 but is read all the same, as its
  // records stand in the input.
  for (const uint16_t count : references) {
    auto embedded = ReadObjectRecord(reader, depth + 1);
    if (!embedded) return false;
    block->embedded.push_back({std::move(embedded), count});
  }
  record.textBlock = std::move(block);
  return true;
}

bool ReadSubRecord(CLegacyReader& reader, LegacyRecord& record, uint8_t opcode, size_t depth) {
  bool ok = false;
  // The body is read before the opcode is looked at, because ReadTextBlock goes on with the
  // records behind it.
  const auto body = reader.input()->ReadRecordBody(ok);
  if (!ok) return false;
  switch (opcode) {
    case SR_NAME: record.name = TextOf(body); return true;
    case SR_POINTS: return ReadPoints(record, body);
    case SR_TEXT: return ReadText(record, body);
    case SR_BITS: return ReadBits(*reader.input(), record, body);
    case SR_ROWS: return ReadRows(*reader.input(), record, body);
    case SR_PALETTE:
    case SR_PALETTE_ALT: return ReadPalette(record, body);
    case SR_TEXT_BLOCK: return ReadTextBlock(reader, record, body, depth);
    default: return true;
  }
}

// Applied to children only; a tile or an embedded object is kept whatever its bounds. The child
// has been read with its whole subtree by then, so dropping it does not disturb the position in
// the input.
bool KeepsChild(const LegacyRecord& child) {
  if (IsTextType(child.type()) && (!child.text || child.text->empty())) return false;
  return !IsEmptyRect16(child.bounds());
}

bool ReadChildren(CLegacyReader& reader, LegacyRecord& record, size_t depth) {
  const int16_t count = record.Int16(ChildCountOffset(record.type()));
  if (count < 0) return false;
  for (int16_t i = 0; i < count; ++i) {
    auto child = ReadObjectRecord(reader, depth + 1);
    if (!child) return false;
    if (KeepsChild(*child)) AppendRecord(record.children, std::move(child));
  }
  // The tile comes after the last child as an object of its own and is not part of the child
  // count; ObjectsInTree in the importer adds 1 for it.
  if (record.type() == LR_PATTERN_COMPOUND || record.type() == LR_PATTERN_COMPOUND_ALIGNED) {
    record.tile = ReadObjectRecord(reader, depth + 1);
    if (!record.tile) return false;
  }
  return true;
}

}  // namespace

size_t EmbeddedObjectCount(std::span<const uint8_t> data) {
  // Only a complete table item at the very start counts: type 13, a length of at least 2 that fits
  // the data, then the count. The size is tested first so that both words can be read.
  if (data.size() < 5 || data[0] != kItemEmbeddedTable || WordAt(data, 1) < 2 ||
      WordAt(data, 1) > data.size() - 3)
    return 0;
  return WordAt(data, 3);
}

// Two limits apply: `depth` bounds the recursion, and reader.objectsRead bounds the total, nested
// objects included. After success the first record that does not belong to the tree is left
// pending for the caller.
std::unique_ptr<LegacyRecord> ReadObjectRecord(CLegacyReader& reader, size_t depth) {
  KqvInput* input = reader.input();
  if (!input || depth >= kMaxRecordNesting) return nullptr;
  // Other records in front of the object are skipped and not dispatched, so a layer record between
  // a parent and its children has no effect.
  if (input->NextOpcode(kOpcodeObject) != kOpcodeObject) return nullptr;
  if (++reader.objectsRead > kMaxLegacyObjects) return nullptr;
  // One short object record in as-read mode switches the input over, and the new mode stays for
  // the objects after it.
  if (input->pendingLength() < kLegacyRecordSize && input->objectRecordMode() == ORM_AS_READ)
    (void)input->SetRecordMode(ORM_INSETS_SHORT);
  auto record = reader.pool.AllocRecord();
  if (!input->ReadRecordBody(record->bytes)) return nullptr;
  ClearStoredHandles(*record);
  for (uint8_t opcode = input->NextOpcode(); IsSubRecord(opcode); opcode = input->NextOpcode()) {
    if (!ReadSubRecord(reader, *record, opcode, depth)) return nullptr;
  }
  if (HasChildren(record->type()) && !ReadChildren(reader, *record, depth)) return nullptr;
  // The mode is asked for only now, so a switch made while the children were read applies to this
  // record as well.
  NormaliseRecord(*record, input->objectRecordMode());
  // The version-1 text line is a text line in every mode.
  if (record->type() == LR_TEXT_V1) record->setType(LR_TEXT);
  return record;
}

}  // namespace crv
