// Compound paths filled with an object pattern (types 27 and 28): the tile record becomes a
// group, and the group the tile of a pattern fill, placed as the record says.
#include <memory>
#include <optional>

#include "import/convert/convert_record.h"
#include "import/kqv/legacy_reader.h"
#include "model/attribute_block.h"
#include "model/attributes/object_pattern.h"
#include "model/object_geometry.h"
#include "model/objects/group.h"
#include "model/primitives/compound_primitive.h"
#include "model/riff/item_capture.h"
#include "model/riff/riff_stream.h"

namespace crv {
namespace {

constexpr FOURCC kListId = mmioFOURCC('d', 'i', 'd', 's');
constexpr FOURCC kChunkId = mmioFOURCC('d', 'r', 'a', 'd');
constexpr int32_t kPercent = 100;

// What `write` puts into a chunk of a memory file, as a block the caller frees.
HGLOBAL WriteChunk(const CObjectPattern& pattern) {
  CRiffStream writer(kWriteRaw, kStreamMemoryFile, 0, 0, 0);
  if (!writer.AllocateBuffers() || !writer.OpenForWrite("")) return 0;
  bool isList = true;
  uint32_t id = kListId;
  bool written = writer.NextChunk(isList, id) == ChunkResult::Entered;
  isList = false;
  id = kChunkId;
  written = written && writer.NextChunk(isList, id) == ChunkResult::Entered &&
            pattern.Write(writer) && writer.AscendTo(1, false);
  HGLOBAL block = 0;
  if (!writer.Close(written, &block) || !written) {
    if (block) GlobalFree(block);
    return 0;
  }
  return block;
}

// The part of `a` over the whole of `b`, in percent; 0 for a side of no length.
int32_t PercentOf(int64_t a, int64_t b) { return b ? static_cast<int32_t>(a * kPercent / b) : 0; }

}  // namespace

// The record of a pattern as an attribute block keeps it: the class data after its service id.
std::optional<AttributeRecord> ObjectPatternRecord(const CObjectPattern& pattern) {
  const HGLOBAL block = WriteChunk(pattern);
  if (!block) return std::nullopt;
  std::optional<AttributeRecord> record;
  {
    CRiffStream reader(kWriteRaw, kStreamMemoryFile, 0, 0, 0);
    bool isList = false;
    uint32_t id = 0;
    if (reader.AllocateBuffers() && reader.OpenForRead({}, block) && reader.AscendTo(0, true) &&
        reader.NextChunk(isList, id) == ChunkResult::Entered && isList) {
      isList = false;
      const auto tag = reader.NextChunk(isList, id) == ChunkResult::Entered
                           ? reader.ReadTag()
                           : std::optional<ItemTag>();
      const auto service = tag == kTagRegisteredAttribute ? reader.ReadUInt32() : std::nullopt;
      AttributeRecord captured{.service = SVC_OBJECT_PATTERN};
      ByteWriter closing;
      if (service == SVC_OBJECT_PATTERN &&
          CaptureItemsUntil(reader, kTagRegisteredAttributeEnd, captured.data) &&
          closing.WriteFields(kTagRegisteredAttributeEnd)) {
        captured.data.insert(captured.data.end(), closing.bytes().begin(), closing.bytes().end());
        record = std::move(captured);
      }
    }
    reader.Close(false, nullptr);
  }
  GlobalFree(block);
  return record;
}

void SetUpObjectPattern(CObjectPattern& pattern, const LegacyRecord& record,
                        const CCompoundPrimitive& path, CGroupObject& tile,
                        const CLegacyReader& reader) {
  pattern.SetObject(&tile);
  pattern.SetBackColorOn(0);
  pattern.SetStyle(0);
  const LegacyRecord& tileRecord = *record.tile;
  const Rect16 tileBounds = tileRecord.bounds();
  const Point16 origin = record.origin();
  if (record.type() == LR_PATTERN_COMPOUND) {
    const LongPoint shift = ToWorld(origin, reader);
    LongRect tileRect = ToWorld(tileBounds, reader);
    LongRect pathRect = path.GetBounds(kIdentityMatrix);
    OffsetLongRect(tileRect, shift);
    OffsetLongRect(pathRect, shift);
    pathRect.right += ToWorld(record.Int16(LO_EXTRA_WIDTH), reader);
    pathRect.bottom += ToWorld(record.Int16(LO_EXTRA_HEIGHT), reader);
    pattern.SetTileMode(kTileOnce);
    // A path of no width or height would divide by zero: the offset is then 0.
    pattern.SetTileOffset(static_cast<int16_t>(PercentOf(int64_t{tileRect.left} - pathRect.left,
                                                         int64_t{pathRect.right} - pathRect.left)),
                          static_cast<int16_t>(PercentOf(int64_t{tileRect.top} - pathRect.top,
                                                         int64_t{pathRect.bottom} - pathRect.top)));
    return;
  }
  pattern.SetTileMode(kTileRows);
  const int32_t w = int32_t{tileBounds.right} - tileBounds.left;
  const int32_t h = int32_t{tileBounds.bottom} - tileBounds.top;
  const Rect16 bounds = record.bounds();
  const Point16 tileOrigin = tileRecord.origin();
  // The remainder takes the dividend's sign; a tile of no size gives no offset.
  const int32_t x = w ? PercentOf((int32_t{bounds.left} - tileOrigin.x - origin.x) % w, w) : 0;
  const int32_t y = h ? PercentOf((int32_t{bounds.top} - tileOrigin.y - origin.y) % h, h) : 0;
  pattern.SetTileOffset(static_cast<int16_t>(-x), static_cast<int16_t>(-y));
}

}  // namespace crv
