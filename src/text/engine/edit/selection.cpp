// The position calls of the interface: carets from points, mouse selection, selection units,
// moves and the selection highlight.
#include <algorithm>
#include <optional>

#include "base/arithmetic.h"
#include "text/engine/engine_internal.h"

namespace crv {

namespace {

// A unit outside these four values is accepted too: TESelectAtPoint then leaves a plain caret at
// the hit, so 2 or 5 acts like a click.
enum SelectionUnit : uint16_t {
  UNIT_WORD = 1,
  UNIT_PARAGRAPH = 3,
  UNIT_LINE = 4,
  UNIT_WHOLE_TEXT = 6,
};

// The host gets the address of the engine's own current position, not a copy, so what it reads
// there changes with the next call that sets the position.
void Hand(TextEngine& engine, const TextPosition** position) {
  if (position) *position = &engine.current;
}

// Takes only the first frame of a chain. An empty frame is given a composed paragraph first, since
// the hit test needs a line to land on.
int16_t PlaceCaret(TextEngine& engine, TextFrame* frame, FormatHandle format,
                   const TextPosition** position, int32_t x, int32_t y) {
  if (!FindFrame(engine, frame)) return TE_ERR_BAD_OBJECT;
  if (frame->previous) return TE_ERR_MISSING;
  TextParagraph* made = nullptr;
  if (!frame->text) {
    // A zero format means the frame's default. The paragraph starts a chain of its own, with no
    // predecessor and number 0.
    made = CreateParagraph(engine, format ? format : frame->defaultFormat, nullptr, 0);
    SetFrameText(frame, made);
    ResetUpdateList(engine);
    (void)RecomposeChain(engine, frame, made);
  }
  TextCaret caret;
  if (!FindPositionAtPoint(engine, frame, x, y, caret)) {
    // Undoes only the text made above; text the frame already had stays. The frame lets go of the
    // paragraph before it is destroyed, so it is not left pointing at freed memory.
    if (made) {
      SetFrameText(frame, nullptr);
      DestroyParagraphChain(engine, made);
    }
    return TE_ERR_NO_POSITION;
  }
  TextPosition result;
  result.anchor = result.active = caret;
  (void)SetCurrentPosition(engine, result);
  Hand(engine, position);
  return TE_OK;
}

// The rectangle of one line covered between two x positions, offset by nothing: the host adds
// the frame origin that its host data names.
Box LinePart(const TextLine& line, int32_t from, int32_t to) {
  Box box = LineBox(line);
  // The ends may come in either order: from 300 to 120 gives x 120 and width 180.
  const int32_t left = std::min(from, to), right = std::max(from, to);
  box.x = left;
  box.width = SaturateSub(right, left);
  return box;
}

int32_t LineEndX(TextEngine& engine, TextLine& line) {
  return CaretX(engine, line, line.endItem, false);
}

TextPosition Between(const TextCaret& anchor, const TextCaret& active) {
  TextPosition position;
  position.anchor = anchor;
  position.active = active;
  return position;
}

// The position in order, anchor first; nothing unless both of its lines are live.
std::optional<TextPosition> LiveSelection(TextEngine& engine, const TextPosition& position) {
  // Ordering is done on a copy, so the caller's position still tells which end the user dragged.
  TextPosition normal = position;
  NormalisePosition(normal);
  TextLine* first = normal.anchor.line;
  TextLine* last = normal.active.line;
  if (!first || !last || !IsLive(engine, first, TE_KIND_LINE) ||
      !IsLive(engine, last, TE_KIND_LINE))
    return std::nullopt;
  return normal;
}

}  // namespace

TextPosition SelectWordAt(TextEngine& engine, const TextCaret& hit) {
  TextParagraph* paragraph = hit.paragraph;
  return Between(CaretAt(engine, paragraph, WordStart(*paragraph, hit.itemIndex)),
                 CaretAt(engine, paragraph, WordEnd(*paragraph, hit.itemIndex)));
}

// The end caret sits at the item count, one past the last item; in an empty paragraph both ends
// are at 0 and the result is a caret.
TextPosition SelectParagraphAt(TextEngine& engine, const TextCaret& hit) {
  return Between(CaretAt(engine, hit.paragraph, 0),
                 CaretAt(engine, hit.paragraph, hit.paragraph->ItemCount()));
}

// Needs a hit with a line, unlike the other units. The end caret carries the after-break flag only
// where the line ends at a break and more of the paragraph follows.
TextPosition SelectLineAt(TextEngine& engine, const TextCaret& hit) {
  TextLine& line = *hit.line;
  return Between(
      CaretAt(engine, hit.paragraph, line.firstItem),
      CaretAt(engine, hit.paragraph, line.endItem, !line.lastOfParagraph && LineEndsAtBreak(line)));
}

// Reads nothing of the hit but its paragraph, which is why TESelectAtPoint can pass a caret with
// no line or index.
TextPosition SelectWholeText(TextEngine& engine, const TextCaret& hit) {
  TextParagraph* tail = ChainTail(hit.paragraph);
  return Between(CaretAt(engine, ChainHead(hit.paragraph), 0),
                 CaretAt(engine, tail, tail->ItemCount()));
}

// Keeps no record of what is highlighted. Callers take a highlight off by running the same range
// through here again, so the host's procedure has to invert what it is given.
void ShowSelection(TextEngine& engine, const TextPosition& position, HighlightProcedure highlight) {
  const auto selection = LiveSelection(engine, position);
  if (!selection) return;
  const TextPosition& normal = *selection;
  TextLine* first = normal.anchor.line;
  TextLine* last = normal.active.line;
  for (TextLine* line = first; line; line = NextLine(line)) {
    // Over three lines this covers the first from the anchor to its end, the middle one whole, and
    // the last from its start to the active caret. On a single line both carets bound the range.
    const int32_t from = line == first ? normal.anchor.x : line->x;
    const int32_t to = line == last ? normal.active.x : LineEndX(engine, *line);
    if (engine.highlightMode) {
      // A null caret stands for the line's own start or end. The host's procedure is not called in
      // this mode.
      InvertLineRange(engine, *line, line == first ? &normal.anchor : nullptr,
                      line == last ? &normal.active : nullptr, nullptr);
    } else {
      Box box = LinePart(*line, from, to);
      // A caret, or an empty line inside a selection, has no width; one unit keeps it visible.
      if (box.width == 0) box.width = 1;
      highlight(line->frame->hostData, box);
    }
    if (line == last) break;
  }
}

// Marks whole lines, including the first and last when the selection covers only part of them.
void MarkSelectionLines(TextEngine& engine, const TextPosition& position, uint16_t flags) {
  const auto selection = LiveSelection(engine, position);
  if (!selection) return;
  TextLine* first = selection->anchor.line;
  TextLine* last = selection->active.line;
  for (TextLine* line = first; line; line = NextLine(line)) {
    MarkLine(line, flags);
    if (line == last) break;
  }
}

int16_t TEPlaceCaretAtStart(TextEngine& engine, TextFrame* frame, FormatHandle format,
                            const TextPosition** position) {
  return GuardedCall(
      [&]() -> int16_t { return PlaceCaret(engine, frame, format, position, 0, 0); });
}

int16_t TEPlaceCaretAtPoint(TextEngine& engine, TextFrame* frame, FormatHandle format,
                            const TextPosition** position, int32_t x, int32_t y) {
  return GuardedCall(
      [&]() -> int16_t { return PlaceCaret(engine, frame, format, position, x, y); });
}

// Works on any frame of a chain, and makes no text in an empty one as PlaceCaret does.
int16_t TEBeginSelection(TextEngine& engine, TextFrame* frame, int32_t x, int32_t y,
                         HighlightProcedure highlight, const TextPosition** position) {
  return GuardedCall([&]() -> int16_t {
    if (!FindFrame(engine, frame)) return TE_ERR_BAD_OBJECT;
    TextCaret caret;
    if (!FindPositionAtPoint(engine, frame, x, y, caret)) return TE_ERR_NO_POSITION;
    // The old highlight has to go before the current position is replaced, because afterwards its
    // range is no longer known. A missed hit has returned by now, with highlight and selection
    // untouched.
    ShowSelection(engine, engine.current, highlight);
    engine.selection = EmptyPosition();
    engine.selection.anchor = engine.selection.active = caret;
    // TEExtendSelection compares against this paragraph to keep a drag within one text.
    engine.selectionParagraph = caret.paragraph;
    engine.lastPointX = x;
    engine.lastPointY = y;
    (void)SetCurrentPosition(engine, engine.selection);
    Hand(engine, position);
    return TE_OK;
  });
}

int16_t TEExtendSelection(TextEngine& engine, TextFrame* frame, int32_t x, int32_t y,
                          HighlightProcedure highlight, const TextPosition** position) {
  return GuardedCall([&]() -> int16_t {
    if (!FindFrame(engine, frame)) return TE_ERR_BAD_OBJECT;
    // Handed out before the checks below, so the host has the current position even when the drag
    // changes nothing or fails.
    Hand(engine, position);
    if (!frame->text) return TE_OK;
    // Repeated mouse events at one point end here, which spares erasing and redrawing the same
    // highlight.
    if (x == engine.lastPointX && y == engine.lastPointY) return TE_OK;
    TextCaret caret;
    if (!FindPositionAtPoint(engine, frame, x, y, caret)) return TE_ERR_NO_POSITION;
    // Two paragraphs belong to the same text when their chains have the same head, so a drag may
    // cross paragraphs and linked frames but not enter another text.
    if (!engine.selectionParagraph ||
        ChainHead(caret.paragraph) != ChainHead(engine.selectionParagraph))
      return TE_ERR_MISSING;
    engine.lastPointX = x;
    engine.lastPointY = y;
    // The order is erase, move, draw: the first call needs the old range still in the current
    // position, the second the new one.
    ShowSelection(engine, engine.current, highlight);
    // The anchor stays where TEBeginSelection put it. Dragging back past it leaves the active end
    // first in the text, and LiveSelection puts the two in order for drawing.
    engine.selection.active = caret;
    (void)SetCurrentPosition(engine, engine.selection);
    ShowSelection(engine, engine.current, highlight);
    return TE_OK;
  });
}

int16_t TEEndSelection(TextEngine& engine, TextFrame* frame, const TextPosition** position) {
  return GuardedCall([&]() -> int16_t {
    if (!FindFrame(engine, frame)) return TE_ERR_BAD_OBJECT;
    if (position) *position = frame->text ? &engine.current : nullptr;
    // Forgets the last point, so that a later drag event there is not mistaken for a repeat.
    engine.lastPointX = engine.lastPointY = kBeforeAll;
    return TE_OK;
  });
}

int16_t TEGetSelectionInfo(TextEngine& engine, const TextPosition* position, CaretInfo* anchor,
                           CaretInfo* active) {
  return GuardedCall([&]() -> int16_t {
    if (!PositionValid(engine, position)) {
      // Both answers are cleared on failure, so the host does not read values left from an earlier
      // call. Either pointer may be null.
      if (anchor) *anchor = {};
      if (active) *active = {};
      return TE_ERR_BAD_OBJECT;
    }
    if (anchor) *anchor = GetCaretInfo(engine, position->anchor);
    if (active) *active = GetCaretInfo(engine, position->active);
    return TE_OK;
  });
}

int16_t TESetSelectionInfo(TextEngine& engine, const CaretInfo& anchor, const CaretInfo& active,
                           const TextPosition** position) {
  return GuardedCall([&]() -> int16_t {
    TextPosition result = EmptyPosition();
    result.anchor = SetCaretFromInfo(engine, anchor);
    result.active = SetCaretFromInfo(engine, active);
    (void)SetCurrentPosition(engine, result);
    Hand(engine, position);
    return TE_OK;
  });
}

int16_t TESelectAtPoint(TextEngine& engine, TextFrame* frame, int32_t x, int32_t y, uint16_t unit,
                        const TextPosition** position) {
  return GuardedCall([&]() -> int16_t {
    if (!FindFrame(engine, frame)) return TE_ERR_BAD_OBJECT;
    // A frame without lines has nothing to hit, so only the whole-text unit can go on from here.
    if (!frame->text || (!frame->lines && unit != UNIT_WHOLE_TEXT)) return TE_ERR_NO_HIT;
    TextCaret caret;
    if (unit == UNIT_WHOLE_TEXT) {
      // The whole text is the same from any of the frame's lines, none need be hit, and a frame
      // not composed yet has it as well.
      caret.paragraph = frame->lines ? frame->lines->paragraph : frame->text;
    } else if (!FindPositionAtPoint(engine, frame, x, y, caret)) {
      return TE_ERR_NO_HIT;
    }
    TextPosition result;
    result.anchor = result.active = caret;
    switch (unit) {
      case UNIT_WORD: result = SelectWordAt(engine, caret); break;
      case UNIT_PARAGRAPH: result = SelectParagraphAt(engine, caret); break;
      case UNIT_LINE: result = SelectLineAt(engine, caret); break;
      case UNIT_WHOLE_TEXT: result = SelectWholeText(engine, caret); break;
      default: break;
    }
    (void)SetCurrentPosition(engine, result);
    Hand(engine, position);
    return TE_OK;
  });
}

int16_t TEMovePosition(TextEngine& engine, const TextPosition** position, uint16_t code) {
  return GuardedCall([&]() -> int16_t {
    if (!position || !PositionValid(engine, *position)) return TE_ERR_BAD_OBJECT;
    // The move is tried on a copy; if it fails, the host's pointer and the current position both
    // stay as they were.
    TextPosition moved = **position;
    const int16_t status = MovePosition(engine, moved, code);
    if (status != TE_OK) return status;
    (void)SetCurrentPosition(engine, moved);
    *position = &engine.current;
    return TE_OK;
  });
}

int16_t TESelectParagraph(TextEngine& engine, const TextPosition** position, TextParagraph* text,
                          uint16_t index) {
  return GuardedCall([&]() -> int16_t {
    if (!IsParagraph(engine, text)) return TE_ERR_BAD_OBJECT;
    TextPosition result = EmptyPosition();
    const int16_t status = SelectParagraphByIndex(engine, result, text, index);
    if (status != TE_OK) return status;
    (void)SetCurrentPosition(engine, result);
    Hand(engine, position);
    return TE_OK;
  });
}

int16_t TEShowSelection(TextEngine& engine, const TextPosition* position,
                        HighlightProcedure highlight) {
  return GuardedCall([&]() -> int16_t {
    if (!PositionValid(engine, position)) return TE_ERR_BAD_OBJECT;
    ShowSelection(engine, *position, highlight);
    return TE_OK;
  });
}

int16_t TEHideSelection(TextEngine& engine, const TextPosition* position,
                        HighlightProcedure highlight) {
  // Showing and hiding are the same inversion, so calls must alternate over an unchanged position.
  return GuardedCall([&]() -> int16_t { return TEShowSelection(engine, position, highlight); });
}

int16_t TEInvertCaret(TextEngine& engine, const TextPosition* position,
                      HighlightProcedure highlight) {
  return GuardedCall([&]() -> int16_t {
    if (!PositionValid(engine, position)) return TE_ERR_BAD_OBJECT;
    // A range is refused rather than inverted, which keeps a blinking caret from flashing a whole
    // selection.
    if (!IsCaret(*position)) return TE_NOTHING_DONE;
    ShowSelection(engine, *position, highlight);
    return TE_OK;
  });
}

}  // namespace crv
