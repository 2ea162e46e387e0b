/*
 * Reads and writes the fields of an 83-byte object record by offset, sorts record types into
 * classes, and handles chains of records and their 16-bit rectangles. The byte array is the single
 * store for bounds, origin and insets, so each accessor decodes it afresh and nothing is cached. A
 * chain owns its records through unique pointers; the ring and walk functions hand out plain
 * pointers that stay good only while the record lives. Rectangle accumulation starts from
 * kEmptyRect16, and the type class decides how a record's geometry is derived from its bounds.
 */
#include "import/kqv/legacy_record.h"

#include <algorithm>

#include "base/arithmetic.h"

namespace crv {

// Low byte first: 0x34, 0x12 gives 0x1234, and 0xFF, 0xFF gives -1. The offset is not checked, so
// offset + 1 must stay below 83.
int16_t LegacyRecord::Int16(size_t offset) const {
  return static_cast<int16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

void LegacyRecord::SetInt16(size_t offset, int16_t value) {
  const auto v = static_cast<uint16_t>(value);
  bytes[offset] = static_cast<uint8_t>(v);
  bytes[offset + 1] = static_cast<uint8_t>(v >> 8);
}

uint32_t LegacyRecord::UInt32(size_t offset) const {
  // Both halves go through UInt16, because a sign-extended low half of 0x8000 or more would fill
  // the upper 16 bits with ones.
  return uint32_t{UInt16(offset)} | uint32_t{UInt16(offset + 2)} << 16;
}

void LegacyRecord::SetUInt32(size_t offset, uint32_t value) {
  SetInt16(offset, static_cast<int16_t>(value & 0xFFFF));
  SetInt16(offset + 2, static_cast<int16_t>(value >> 16));
}

void LegacyRecord::SetPoint(size_t offset, Point16 point) {
  SetInt16(offset, point.x);
  SetInt16(offset + 2, point.y);
}

Rect16 LegacyRecord::Rect(size_t offset) const {
  return {Int16(offset), Int16(offset + 2), Int16(offset + 4), Int16(offset + 6)};
}

void LegacyRecord::SetRect(size_t offset, const Rect16& rect) {
  SetInt16(offset, rect.left);
  SetInt16(offset + 2, rect.top);
  SetInt16(offset + 4, rect.right);
  SetInt16(offset + 6, rect.bottom);
}

bool HasPenInsets(uint8_t type) {
  switch (type) {
    case LR_GROUP:
    case LR_TEXT:
    case LR_DEVICE_BITMAP:
    case LR_TEXT_BLOCK:
    case LR_STRIP_BITMAP:
    case LR_PATH_TEXT:
    case LR_HANDLE_ONLY: return false;
    // Every value not listed has insets, including numbers that are no type and LR_FREE.
    default: return true;
  }
}

bool IsFillable(uint8_t type) {
  switch (type) {
    case LR_POLYGON:
    case LR_ELLIPSE:
    case LR_PIE:
    case LR_RECT:
    case LR_ROUND_RECT:
    case LR_CHORD:
    case LR_CLOSED_CURVE3:
    case LR_CLOSED_CURVE:
    case LR_COMPOUND:
    case LR_CLOSED_BEZIER:
    case LR_PATTERN_COMPOUND:
    case LR_PATTERN_COMPOUND_ALIGNED: return true;
    default: return false;
  }
}

bool IsTextType(uint8_t type) { return type == LR_TEXT || type == LR_TEXT_V1; }

bool HasChildren(uint8_t type) {
  switch (type) {
    case LR_GROUP:
    case LR_COMPOUND:
    case LR_OPEN_COMPOUND:
    case LR_PATTERN_COMPOUND:
    case LR_PATTERN_COMPOUND_ALIGNED: return true;
    default: return false;
  }
}

// Any type but a group gets offset 43, even one without children, so the answer means something
// only where HasChildren is true.
size_t ChildCountOffset(uint8_t type) { return type == LR_GROUP ? LO_GROUP_COUNT : LO_CHAIN_COUNT; }

size_t CLegacyRecordPool::SlotsPerBlock(int32_t expected) {
  if (expected <= 0) return kDefaultSlotsPerBlock;
  const auto count = static_cast<uint32_t>(expected);
  // Rounding up the share keeps it within 48: 100 records make 100 / 48 + 1 = 3 blocks of 34
  // slots, while exactly 48 make 2 blocks of 24.
  const uint32_t blocks = count / kMaxSlotsPerBlock + 1;
  return (count + blocks - 1) / blocks;
}

std::unique_ptr<LegacyRecord> CLegacyRecordPool::AllocRecord() {
  return std::make_unique<LegacyRecord>();
}

bool CLegacyRecordPool::FreeRecord(std::unique_ptr<LegacyRecord>& record) {
  if (!record) return false;
  // The caller's pointer becomes null, so a second call returns false.
  record.reset();
  return true;
}

void FreeRecordChain(LegacyRecordChain& chain) { chain.clear(); }

void AppendRecord(LegacyRecordChain& chain, std::unique_ptr<LegacyRecord> record) {
  // Dropping null here matters because WalkChain dereferences each entry without a test.
  if (record) chain.push_back(std::move(record));
}

std::unique_ptr<LegacyRecord> UnlinkRecord(const LegacyRecord* record, LegacyRecordChain& chain) {
  const auto found = std::find_if(chain.begin(), chain.end(),
                                  [&](const auto& entry) { return entry.get() == record; });
  if (found == chain.end()) return nullptr;
  // Ownership moves out before the erase, which would otherwise destroy the record with its
  // children.
  auto unlinked = std::move(*found);
  chain.erase(found);
  return unlinked;
}

void ConcatChains(LegacyRecordChain& target, LegacyRecordChain& source) {
  for (auto& record : source) target.push_back(std::move(record));
  // The moves leave null entries behind, so the source must be emptied. It must be a different
  // chain from the target, as appending to the vector being walked would invalidate the loop.
  source.clear();
}

LegacyRecord* WalkChain(const std::function<bool(LegacyRecord&)>& visit,
                        const LegacyRecordChain& chain) {
  // The visitor may change a record but must not add to or remove from this chain during the walk.
  for (const auto& record : chain)
    if (!visit(*record)) return record.get();
  return nullptr;
}

namespace {

// The record's place in the chain, or the chain's size.
size_t PlaceOf(const LegacyRecordChain& chain, const LegacyRecord* record) {
  const auto found = std::find_if(chain.begin(), chain.end(),
                                  [&](const auto& entry) { return entry.get() == record; });
  return static_cast<size_t>(found - chain.begin());
}

}  // namespace

LegacyRecord* NextRecord(const LegacyRecordChain& chain, const LegacyRecord* record) {
  const size_t place = PlaceOf(chain, record);
  // Covers a record that is not in the chain and also an empty chain, where the modulo below would
  // divide by zero.
  if (place >= chain.size()) return nullptr;
  // A lone record is its own successor, so a loop around the ring has to stop at its starting
  // record.
  return chain[(place + 1) % chain.size()].get();
}

LegacyRecord* PreviousRecord(const LegacyRecordChain& chain, const LegacyRecord* record) {
  const size_t place = PlaceOf(chain, record);
  if (place >= chain.size()) return nullptr;
  // Adding the size first keeps the unsigned value from going below zero: place 0 of 3 gives (0 +
  // 3 - 1) % 3 = 2, the last.
  return chain[(place + chain.size() - 1) % chain.size()].get();
}

uint8_t RecordType(const LegacyRecord* record) {
  return record ? record->type() : uint8_t{LR_FREE};
}

Rect16 RecordBounds(const LegacyRecord* record) { return record ? record->bounds() : kEmptyRect16; }

namespace {

int16_t Add16(int16_t a, int16_t b) { return Wrap<int16_t>(int32_t{a} + b); }
int16_t Sub16(int16_t a, int16_t b) { return Wrap<int16_t>(int32_t{a} - b); }

Rect16 OffsetRect16(const Rect16& r, Point16 by) {
  return {Add16(r.left, by.x), Add16(r.top, by.y), Add16(r.right, by.x), Add16(r.bottom, by.y)};
}

}  // namespace

void DeflateByInsets(const LegacyRecord& record, Rect16& rect) {
  if (!HasPenInsets(record.type())) return;
  const Rect16 insets = record.insets();
  // Insets are four separate widths: bounds {10, 10, 50, 50} with insets {2, 2, 3, 3} become {12,
  // 12, 47, 47}. InflateByInsets reverses this as long as the record's type and insets are
  // unchanged.
  rect = {Add16(rect.left, insets.left), Add16(rect.top, insets.top),
          Sub16(rect.right, insets.right), Sub16(rect.bottom, insets.bottom)};
}

void InflateByInsets(const LegacyRecord& record, Rect16& rect) {
  if (!HasPenInsets(record.type())) return;
  const Rect16 insets = record.insets();
  rect = {Sub16(rect.left, insets.left), Sub16(rect.top, insets.top),
          Add16(rect.right, insets.right), Add16(rect.bottom, insets.bottom)};
}

void AccumulateRecordBounds(const LegacyRecord& record, Rect16& outer, Rect16& inner) {
  const Rect16 bounds = record.bounds();
  (void)UnionRect16(outer, outer, bounds);
  Rect16 geometry = bounds;
  if (record.type() == LR_GROUP) {
    // A group has no insets to take off; its child rectangle is relative to its origin and must be
    // moved before it can be united with others. Offset 41 holds that rectangle only in groups.
    geometry = OffsetRect16(record.Rect(LO_CHILD_RECT), record.origin());
  } else {
    DeflateByInsets(record, geometry);
  }
  (void)UnionRect16(inner, inner, geometry);
}

// Equal sides do not count as empty, so a horizontal line or a single point still has bounds.
bool IsEmptyRect16(const Rect16& rect) { return rect.right < rect.left || rect.bottom < rect.top; }

bool UnionRect16(Rect16& result, const Rect16& a, const Rect16& b) {
  // The new value is complete before it is assigned, so result may be the same object as a or b,
  // as in accumulation. The inputs are not tested for emptiness: an inverted rectangle other than
  // kEmptyRect16 can still stretch the union.
  result = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
  return !IsEmptyRect16(result);
}

void ShrinkRect16(Rect16& rect, int16_t amount) {
  const auto shrink = [amount](int16_t& low, int16_t& high) {
    // 32 bits hold the intermediate values, so the crossing test sees true positions.
    int32_t lo = int32_t{low} + amount;
    int32_t hi = int32_t{high} - amount;
    if (lo > hi) {
      // Sides 0 and 5 shrunk by 4 cross at 4 and 1; half is (3 + 1) / 2 = 2, giving 2 and 3.
      // Rounding up ensures that the sides end in order, at most one unit apart.
      const int32_t half = (lo - hi + 1) / 2;
      lo -= half;
      hi += half;
    }
    low = Wrap<int16_t>(lo);
    high = Wrap<int16_t>(hi);
  };
  shrink(rect.left, rect.right);
  shrink(rect.top, rect.bottom);
}

}  // namespace crv
