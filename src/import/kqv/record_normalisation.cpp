/*
 * Rewrites the fields of a record in place so that pen width, insets, flags and bounds follow one
 * convention. NormaliseRecord picks the path by mode: version 1 records go through a text or a
 * shape step and then a shared tail, while the inset modes only recompute insets and clear line
 * fields. Groups of version 1 take their bounds from their children through RebuildGroupBounds, so
 * the children must be attached beforehand.
 */
#include <algorithm>

#include "base/arithmetic.h"
#include "import/kqv/kqv_input.h"
#include "import/kqv/kqv_object_reader.h"

namespace crv {
namespace {

// Version 1 names the pen width by an index into this table, in file units. The flag bits can
// name entries 10 to 31 too, which the table lacks: they draw with the cosmetic pen.
constexpr int16_t kVersion1PenWidths[] = {0, 15, 30, 48, 60, 120, 19, 38, 57, 76};
constexpr int16_t kVersion1CornerRadius = 120;
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kBlack = 0x00000000;
constexpr size_t kCornerRadius = 47;
constexpr size_t kLineStart = 38;
constexpr size_t kLineLabel = 42;
constexpr uint8_t kTextFlagMask = 0x0F;

int16_t Clamp16(int64_t value) { return Wrap<int16_t>(value); }

// The index is the top five flag bits: flags 0x23 give 35 >> 3 = 4, a width of 60, and 0x50 gives
// 10, past the table, so 0.
int16_t Version1PenWidth(uint8_t flags) {
  const size_t index = flags >> 3;
  return index < std::size(kVersion1PenWidths) ? kVersion1PenWidths[index] : 0;
}

void SetAllInsets(LegacyRecord& record, int16_t inset) {
  record.SetRect(LO_INSETS, {inset, inset, inset, inset});
}

// x = (x - low) * stretched / max(span, 1) + low, in 32 bits, truncated.
int16_t Rescale(int16_t value, int16_t low, int32_t stretched, int32_t span) {
  // With value 150, low 100, stretched 300 and span 200 the result is 50 * 300 / 200 + 100 = 175.
  // The lower limit of 1 avoids dividing by zero for an empty rectangle.
  return Clamp16(int64_t{value - low} * stretched / std::max(span, 1) + low);
}

Rect16 Offset(const Rect16& r, int16_t dx, int16_t dy) {
  return {Clamp16(r.left + dx), Clamp16(r.top + dy), Clamp16(r.right + dx), Clamp16(r.bottom + dy)};
}

void NormaliseVersion1Text(LegacyRecord& record) {
  record.setFlags(record.flags() & kTextFlagMask);
  // Four words and the byte after them clear bytes 43 to 51 without a gap.
  for (size_t offset : {43, 45, 47, 49}) record.SetInt16(offset, 0);
  record.SetByte(51, 0);
  record.setType(LR_TEXT);
}

void NormaliseVersion1Shape(LegacyRecord& record) {
  // Read the pen first: its index sits in flags that are overwritten below.
  const int16_t pen = Version1PenWidth(record.flags());
  record.SetInt16(LO_PEN_WIDTH, pen);
  // Half the pen, rounded up: a width of 15 gives 8, and 0 stays 0.
  const auto inset = static_cast<int16_t>((pen + 1) / 2);
  SetAllInsets(record, inset);
  Rect16 bounds = record.bounds();
  ShrinkRect16(bounds, inset);
  record.SetRect(LO_BOUNDS, bounds);
  if (record.type() == LR_GROUP) {
    // Returns early because the rebuild sets the group's flags and pen width to 0 itself.
    RebuildGroupBounds(record);
    return;
  }
  record.setFlags((record.flags() & LF_LINE_STYLE) | LF_NORMALISED);
  if (record.type() == LR_ROUND_RECT) record.SetInt16(kCornerRadius, kVersion1CornerRadius);
  if (record.type() == LR_LINE) record.SetPoint(kLineStart, {0, 0});
}

void NormaliseVersion1(LegacyRecord& record) {
  if (IsTextType(record.type())) {
    NormaliseVersion1Text(record);
  } else {
    NormaliseVersion1Shape(record);
  }
  // The main colour is the fill if the record has one, else the outline; the back colour is then
  // chosen to contrast, black for white and white for the rest.
  const bool filled = IsFillable(record.type()) && record.Byte(LO_FILL);
  const uint32_t main = (filled ? record.UInt32(LO_FILL_COLOR) : record.UInt32(LO_OUTLINE_COLOR));
  record.SetUInt32(LO_BACK_COLOR,
                   (main & 0x00FFFFFF) == kWhite && main == kWhite ? kBlack : kWhite);
  record.SetByte(LO_ARROWHEADS, 0);
  record.SetByte(LO_ARROW_ALLOWANCE, 0);
  record.SetInt16(LO_OFFSET_X, 0);
  record.SetInt16(LO_OFFSET_Y, 0);
  record.SetInt16(LO_PEN_HEIGHT, 0);
  record.SetInt16(LO_LINE_PARAMETER, 0);
  record.SetByte(LO_CAP_JOIN, 0);
  Rect16 bounds = record.bounds();
  // Relies on the insets that the shape step stored.
  InflateByInsets(record, bounds);
  record.SetRect(LO_BOUNDS, bounds);
}

void NormaliseInsets(LegacyRecord& record) {
  int16_t inset = 0;
  if (HasPenInsets(record.type())) {
    // Rounded down, unlike version 1: a pen of 15 gives 7, and an arrow allowance of 20 makes that
    // 27.
    inset = static_cast<int16_t>(record.Int16(LO_PEN_WIDTH) / 2);
    // A labelled line makes room for its label, any open outline for its arrowheads.
    const bool arrows = (record.type() == LR_LINE && record.Byte(kLineLabel) != 0) ||
                        (!IsFillable(record.type()) && record.Byte(LO_ARROWHEADS) != 0);
    if (arrows) inset = Clamp16(inset + record.Byte(LO_ARROW_ALLOWANCE));
  }
  SetAllInsets(record, inset);
  record.SetByte(LO_CAP_JOIN, 0);
  record.SetInt16(LO_LINE_PARAMETER, 0);
  record.SetInt16(LO_PEN_HEIGHT, 0);
}

}  // namespace

// Child rectangles are relative to the group's origin. The origin is first stretched to the size
// with the extras, the child bounds are moved by it, and the extras are then taken off again. For
// bounds 0 to 100, origin 50, extra width 20 and children from -60 to 60, the origin becomes 60,
// the bounds 0 to 120 and then 0 to 100, the origin 50 again, and the child rectangle -50 to 50.
void RebuildGroupBounds(LegacyRecord& group) {
  if (!group.children.empty()) {
    Rect16 bounds = group.bounds();
    const int16_t extraWidth = group.Int16(LO_EXTRA_WIDTH);
    const int16_t extraHeight = group.Int16(LO_EXTRA_HEIGHT);
    Point16 origin = group.origin();
    const int32_t width = bounds.right - bounds.left;
    const int32_t height = bounds.bottom - bounds.top;
    origin.x = Rescale(origin.x, bounds.left, width + extraWidth, width);
    origin.y = Rescale(origin.y, bounds.top, height + extraHeight, height);
    Rect16 outer = kEmptyRect16;
    Rect16 inner = kEmptyRect16;
    for (const auto& child : group.children) AccumulateRecordBounds(*child, outer, inner);
    bounds = Offset(outer, origin.x, origin.y);
    if (extraWidth || extraHeight) {
      inner = Offset(inner, origin.x, origin.y);
      // Measured before the right and bottom edges are trimmed, since the rescaling below divides
      // by the untrimmed size.
      const int32_t childWidth = inner.right - inner.left;
      const int32_t childHeight = inner.bottom - inner.top;
      bounds.right = Clamp16(bounds.right - extraWidth);
      bounds.bottom = Clamp16(bounds.bottom - extraHeight);
      inner.right = Clamp16(inner.right - extraWidth);
      inner.bottom = Clamp16(inner.bottom - extraHeight);
      origin.x = Rescale(origin.x, inner.left, childWidth - extraWidth, childWidth);
      origin.y = Rescale(origin.y, inner.top, childHeight - extraHeight, childHeight);
      inner = Offset(inner, Clamp16(-origin.x), Clamp16(-origin.y));
    }
    group.SetRect(LO_BOUNDS, bounds);
    group.SetRect(LO_CHILD_RECT, inner);
    group.SetPoint(LO_ORIGIN, origin);
  }
  // Done for a group without children too, whose bounds stay as they were.
  group.setFlags(0);
  group.SetInt16(LO_PEN_WIDTH, 0);
}

// Modes not listed leave the record as it is. Pass a version 1 shape through only once: a second
// pass would take its pen index from flags already rewritten.
void NormaliseRecord(LegacyRecord& record, uint16_t mode) {
  switch (mode) {
    case ORM_VERSION1: NormaliseVersion1(record); break;
    case ORM_INSETS:
    case ORM_INSETS_SHORT: NormaliseInsets(record); break;
    default: break;
  }
}

}  // namespace crv
