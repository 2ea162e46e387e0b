// The small records and numbers that the text composition engine and its host share: result
// codes, item codes, boxes, and the sentinels that stand for "before" and "after everything".
#pragma once

#include <algorithm>
#include <cstdint>

namespace crv {

// The host's opaque format handle (its format object); 0 means none.
using FormatHandle = uintptr_t;

// Results of the engine's calls: 0 success, 1 "nothing done", else one of these.
inline constexpr int16_t TE_OK = 0;
inline constexpr int16_t TE_NOTHING_DONE = 1;
inline constexpr int16_t TE_ERR_FAILED = -1;
inline constexpr int16_t TE_ERR_STREAM = -2;
inline constexpr int16_t TE_ERR_MEMORY = -3;
inline constexpr int16_t TE_ERR_BAD_OBJECT = -4;
inline constexpr int16_t TE_ERR_MISSING = -5;
inline constexpr int16_t TE_ERR_NO_POSITION = -6;
inline constexpr int16_t TE_ERR_BAD_ARG = -7;
inline constexpr int16_t TE_ERR_NO_HIT = -8;

// Caret indices, line numbers and x positions before everything and after everything.
inline constexpr int32_t kBeforeAll = static_cast<int32_t>(0x80000001u);
inline constexpr int32_t kAfterAll = 0x7FFFFFFF;
// A line position when no line has been placed in the frame yet.
inline constexpr int32_t kNoLineYet = static_cast<int32_t>(0x80000002u);
// An available width at or beyond this is unbounded: such a line is never justified.
inline constexpr int32_t kUnboundedWidth = 0x7FFFEF8B;
// The start of the terminator run.
inline constexpr int32_t kRunEnd = 0x7FFFFFFF;

// A box of the engine: x, y, width, height in frame units.
struct Box {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;

  friend bool operator==(const Box&, const Box&) = default;
};

// Item codes as paragraphs store them, and the edit codes that never are stored.
enum ItemCode : uint16_t {
  CODE_END = 0,
  CODE_CARET_LEFT = 1,
  CODE_CARET_RIGHT = 2,
  CODE_CARET_UP = 3,
  CODE_CARET_DOWN = 4,
  CODE_PARAGRAPH_SPLIT = 5,
  CODE_DELETE_BACKWARD = 6,
  CODE_MARKER = 7,
  CODE_TAB = 9,
  CODE_LINE_BREAK = 10,
  CODE_FRAME_BREAK = 11,
  CODE_DELETE_FORWARD = 12,
  CODE_GRAPHIC = 16,
  CODE_PARAGRAPH_END = 18,
  CODE_BREAK_CENTRE = 19,
  CODE_BREAK_LEFT = 20,
  CODE_BREAK_RIGHT = 21,
  CODE_BREAK_JUSTIFY = 22,
  CODE_FIXED_SPACE = 23,
  CODE_OFFSET = 24,
  CODE_JUSTIFY_POINT = 25,
  CODE_SOFT_HYPHEN = 26,
  CODE_HYPHEN_POINT = 27,
  CODE_DIGIT_SPACE = 28,
  CODE_THIN_SPACE = 29,
  CODE_HALF_SPACE = 30,
  CODE_EM_SPACE = 31,
  CODE_SPACE = 32,
  CODE_HYPHEN = 45,
  CODE_PERIOD = 46,
};

// Item flags.
inline constexpr uint8_t ITEM_HYPHEN_TYPE = 0x03;  // the composer's two-bit hyphenation type
inline constexpr uint8_t ITEM_HYPHEN_POINT = 0x04;
inline constexpr uint8_t ITEM_KERNED = 0x10;
inline constexpr uint8_t ITEM_LEADING_GRAPHIC = 0x20;
inline constexpr uint8_t ITEM_LINE_END = 0x40;
// Measuring clears these: they are composition state.
inline constexpr uint8_t ITEM_MEASURING_FLAGS = 0x01 | 0x02 | 0x10 | 0x20;

// Object state flags of the header.
inline constexpr uint16_t STATE_MEASURE = 0x0001;
inline constexpr uint16_t STATE_CHANGED = 0x0002;
inline constexpr uint16_t STATE_RECOMPOSE = 0x0010;
inline constexpr uint16_t STATE_REPLACE = 0x0020;
inline constexpr uint16_t STATE_REPORT = 0x0040;  // frame: report it; line: redraw it
inline constexpr uint16_t STATE_FILLING = 0x0100;
// Frame, beside 0x10: while updates were off, more than the marked paragraphs (0x01, 0x02) of
// its text changed, so that resuming must compose its whole chain, not just from the first of them.
inline constexpr uint16_t STATE_RECOMPOSE_WHOLE = 0x0200;
// Load flag: the object's stored links have been resolved.
inline constexpr uint16_t LOAD_RESOLVED = 0x0004;

// Frame modes.
inline constexpr uint16_t MODE_RECTANGLE = 0;
inline constexpr uint16_t MODE_OUTLINE = 1;
inline constexpr uint16_t MODE_REGION = 4;
inline constexpr uint16_t MODE_SHAPE_BITS = 0x07;
inline constexpr uint16_t MODE_AUTO_HEIGHT = 0x10;
inline constexpr uint16_t MODE_AUTO_WIDTH = 0x20;
inline constexpr uint16_t MODE_AUTO_BITS = 0x30;

// Frame vertical alignments.
inline constexpr int32_t VALIGN_TOP = 0;
inline constexpr int32_t VALIGN_CENTRE = 1;
inline constexpr int32_t VALIGN_BOTTOM = 3;
inline constexpr int32_t VALIGN_JUSTIFY_LINKED = 4;
inline constexpr int32_t VALIGN_JUSTIFY = 5;

// Line alignment word: the low four bits, and the bit that justifies a paragraph's last line.
inline constexpr uint16_t ALIGN_CENTRE = 0;
inline constexpr uint16_t ALIGN_LEFT = 1;
inline constexpr uint16_t ALIGN_RIGHT = 2;
inline constexpr uint16_t ALIGN_JUSTIFY = 3;
inline constexpr uint16_t ALIGN_KIND_MASK = 0x0F;
inline constexpr uint16_t ALIGN_JUSTIFY_LAST = 0x10;

// Break kinds of the composer.
enum BreakKind : uint8_t {
  TE_BREAK_END = 0,
  TE_BREAK_CODE11 = 1,
  TE_BREAK_HYPHENATION = 2,
  TE_BREAK_WORD = 3,
  TE_BREAK_FORCED = 4,
  TE_BREAK_AFTER_HYPHEN = 5,
};

// The union that ignores a box of zero width or height.
constexpr Box UnionTextRect(const Box& a, const Box& b) {
  if (b.width == 0 || b.height == 0) return a;
  if (a.width == 0 || a.height == 0) return b;
  const int64_t left = a.x < b.x ? a.x : b.x;
  const int64_t top = a.y < b.y ? a.y : b.y;
  const int64_t right = std::max<int64_t>(int64_t{a.x} + a.width, int64_t{b.x} + b.width);
  const int64_t bottom = std::max<int64_t>(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
  return {static_cast<int32_t>(left), static_cast<int32_t>(top),
          static_cast<int32_t>(std::min<int64_t>(right - left, INT32_MAX)),
          static_cast<int32_t>(std::min<int64_t>(bottom - top, INT32_MAX))};
}

}  // namespace crv
