// The move codes: words, letters, lines, paragraphs and frames, selected or collapsed to.
#include <algorithm>

#include "text/engine/engine_internal.h"

namespace crv {

namespace {

// The numbers matter outside this enum: ApplyEditBatch passes 6 and 7 directly for caret up and
// down, so renumbering the line moves would change what those keys do.
enum MoveCode : uint16_t {
  MOVE_PREVIOUS_WORD = 0,
  MOVE_NEXT_WORD = 1,
  MOVE_PREVIOUS_LETTERS = 2,
  MOVE_NEXT_LETTERS = 3,
  MOVE_WORD_START = 4,
  MOVE_WORD_END = 5,
  MOVE_LINE_UP = 6,
  MOVE_LINE_DOWN = 7,
  MOVE_SELECT_PREVIOUS_LINE = 8,
  MOVE_SELECT_NEXT_LINE = 9,
  MOVE_LINE_START = 10,
  MOVE_LINE_END = 11,
  MOVE_SELECT_PREVIOUS_PARAGRAPH = 12,
  MOVE_SELECT_NEXT_PARAGRAPH = 13,
  MOVE_PARAGRAPH_START = 14,
  MOVE_PARAGRAPH_END = 15,
  MOVE_SELECT_FIRST_PARAGRAPH = 16,
  MOVE_SELECT_LAST_PARAGRAPH = 17,
  MOVE_SELECT_PREVIOUS_FRAME = 18,
  MOVE_SELECT_NEXT_FRAME = 19,
  MOVE_FRAME_TEXT_START = 20,
  MOVE_FRAME_TEXT_END = 21,
};

// A line's end: before a trailing space-like item, else after the last item.
TextCaret LineEnd(TextEngine& engine, TextLine& line) {
  // Works on the shown part of the line. The code read next is 0 when nothing is shown, which
  // keeps end - 1 from reaching in front of the line.
  const int32_t end = ShownEnd(line);
  const uint16_t lastCode = end > ShownFirst(line) ? line.paragraph->items[end - 1].code : 0;
  const bool spaceLast =
      end > ShownFirst(line) && HasClass(lastCode, CLASS_SPACE) && lastCode < 256;
  // With "ab " shown as items 0 to 3, the caret goes to 2, right after the "b".
  if (spaceLast) return CaretAt(engine, line.paragraph, end - 1);
  // The end index is also the start of the following line. Setting afterBreak keeps the caret on
  // this line; a paragraph's last line has no such double meaning.
  return CaretAt(engine, line.paragraph, end, !line.lastOfParagraph);
}

TextPosition Collapse(const TextCaret& caret) {
  TextPosition position;
  position.anchor = position.active = caret;
  return position;
}

TextPosition Select(const TextCaret& from, const TextCaret& to) {
  TextPosition position;
  position.anchor = from;
  position.active = to;
  return position;
}

// Indexes outside the paragraph count as not being in a word, so callers can test both sides of a
// caret at either end without checking bounds.
bool IsWordItem(const TextParagraph& paragraph, int32_t index, uint16_t bits) {
  return index >= 0 && index < paragraph.ItemCount() &&
         HasClass(paragraph.items[static_cast<size_t>(index)].code, bits);
}

// The word before the caret, searched item by item through earlier paragraphs.
bool PreviousWord(TextEngine& engine, const TextCaret& anchor, uint16_t bits,
                  TextPosition& result) {
  TextParagraph* paragraph = anchor.paragraph;
  int32_t index = anchor.itemIndex;
  // A caret inside a word first goes to that word's start, so the word itself is not found again.
  // In "one two" a caret at 5 moves to 4 and the search selects "one", 0 to 3; from 7, the end of
  // "two", it selects "two".
  if (IsWordItem(*paragraph, index - 1, bits) && IsWordItem(*paragraph, index, bits))
    index = WordStart(*paragraph, index, bits);
  for (int32_t i = index - 1;; --i) {
    // An empty paragraph gives i = -1, so the loop goes on to the one before it. Running out of
    // paragraphs means there is no word.
    while (i < 0) {
      paragraph = paragraph->Previous();
      if (!paragraph) return false;
      i = paragraph->ItemCount() - 1;
    }
    if (IsWordItem(*paragraph, i, bits)) {
      result = Select(CaretAt(engine, paragraph, WordStart(*paragraph, i, bits)),
                      CaretAt(engine, paragraph, WordEnd(*paragraph, i, bits)));
      return true;
    }
  }
}

// Mirrors PreviousWord. In "one two" a caret at 1 lies inside "one", skips to 3 and finds "two"; a
// caret at 0 has no word item before it, so "one" itself is selected.
bool NextWord(TextEngine& engine, const TextCaret& active, uint16_t bits, TextPosition& result) {
  TextParagraph* paragraph = active.paragraph;
  int32_t index = active.itemIndex;
  if (IsWordItem(*paragraph, index - 1, bits) && IsWordItem(*paragraph, index, bits))
    index = WordEnd(*paragraph, index, bits);
  for (int32_t i = index;; ++i) {
    // The search carries on from item 0 of the next paragraph and passes over empty ones.
    while (i >= paragraph->ItemCount()) {
      paragraph = paragraph->Next();
      if (!paragraph) return false;
      i = 0;
      if (paragraph->ItemCount() > 0) break;
    }
    if (IsWordItem(*paragraph, i, bits)) {
      result = Select(CaretAt(engine, paragraph, WordStart(*paragraph, i, bits)),
                      CaretAt(engine, paragraph, WordEnd(*paragraph, i, bits)));
      return true;
    }
  }
}

// The stored line is checked for being live, as composing may have discarded it since the caret
// was resolved.
bool LineMove(TextEngine& engine, const TextCaret& caret, bool down, TextPosition& result) {
  if (!caret.line || !IsLive(engine, caret.line, TE_KIND_LINE)) return false;
  TextLine* target = down ? NextLine(caret.line) : PreviousLine(caret.line);
  if (!target) return false;
  // Aims at goalX, not the caret's x, so that a run of up or down moves keeps its column.
  const LineHit hit = HitTestLine(engine, *target, caret.goalX, target->y);
  TextCaret moved = CaretAt(engine, target->paragraph, hit.index,
                            hit.index == target->endItem && !target->lastOfParagraph);
  // CaretAt has just reset goalX to the caret's real x. With a goal of 900 and a short line ending
  // at 300, restoring 900 lets the next long line be entered near 900 again.
  moved.goalX = caret.goalX;
  result = Collapse(moved);
  return true;
}

TextLine* LineOf(TextEngine& engine, const TextCaret& caret) {
  return caret.line && IsLive(engine, caret.line, TE_KIND_LINE) ? caret.line : nullptr;
}

// The selection stops before a trailing space, as LineEnd does.
TextPosition SelectLine(TextEngine& engine, TextLine& line) {
  return Select(CaretAt(engine, line.paragraph, line.firstItem), LineEnd(engine, line));
}

TextPosition SelectParagraph(TextEngine& engine, TextParagraph* paragraph) {
  return Select(CaretAt(engine, paragraph, 0), CaretAt(engine, paragraph, paragraph->ItemCount()));
}

// A null frame or one without lines gives false, so callers can pass a missing neighbour straight
// in. The end is the last line's endItem, without the trimming that LineEnd does.
bool SelectFrameText(TextEngine& engine, TextFrame* frame, TextPosition& result) {
  if (!frame || !frame->lines) return false;
  TextLine* last = LastLine(frame);
  result = Select(CaretAt(engine, frame->lines->paragraph, frame->lines->firstItem),
                  CaretAt(engine, last->paragraph, last->endItem));
  return true;
}

}  // namespace

// Computes the new position apart and assigns it only on success; with TE_NOTHING_DONE the
// caller's position is unchanged. Word, letter and line moves start from the anchor when going
// back and from the active end when going forward, so a selection is left on the side of the move.
int16_t MovePosition(TextEngine& engine, TextPosition& position, uint16_t code) {
  const TextCaret anchor = position.anchor;
  const TextCaret active = position.active;
  if (!anchor.paragraph || !IsParagraph(engine, anchor.paragraph) || !active.paragraph ||
      !IsParagraph(engine, active.paragraph))
    return TE_NOTHING_DONE;
  TextPosition result;
  bool moved = true;
  switch (code) {
    case MOVE_PREVIOUS_WORD: moved = PreviousWord(engine, anchor, CLASS_WORD, result); break;
    case MOVE_NEXT_WORD: moved = NextWord(engine, active, CLASS_WORD, result); break;
    case MOVE_PREVIOUS_LETTERS: moved = PreviousWord(engine, anchor, CLASS_LETTER, result); break;
    case MOVE_NEXT_LETTERS: moved = NextWord(engine, active, CLASS_LETTER, result); break;
    case MOVE_WORD_START:
      result = Collapse(
          CaretAt(engine, anchor.paragraph, WordStart(*anchor.paragraph, anchor.itemIndex)));
      break;
    case MOVE_WORD_END:
      result =
          Collapse(CaretAt(engine, active.paragraph, WordEnd(*active.paragraph, active.itemIndex)));
      break;
    case MOVE_LINE_UP:
      // If the anchor has no line, the active caret's line is used instead.
      moved = LineMove(engine, anchor.line ? anchor : active, false, result);
      break;
    case MOVE_LINE_DOWN:
      moved = LineMove(engine, active.line ? active : anchor, true, result);
      break;
    case MOVE_SELECT_PREVIOUS_LINE: {
      TextLine* line = LineOf(engine, anchor);
      TextLine* previous = line ? PreviousLine(line) : nullptr;
      moved = previous != nullptr;
      if (moved) result = SelectLine(engine, *previous);
      break;
    }
    case MOVE_SELECT_NEXT_LINE: {
      // Prefers the selection's end and falls back to its start when that end has no live line.
      TextLine* line = LineOf(engine, active) ? LineOf(engine, active) : LineOf(engine, anchor);
      TextLine* next = line ? NextLine(line) : nullptr;
      moved = next != nullptr;
      if (moved) result = SelectLine(engine, *next);
      break;
    }
    case MOVE_LINE_START: {
      TextLine* line = LineOf(engine, anchor);
      moved = line != nullptr;
      if (moved) result = Collapse(CaretAt(engine, line->paragraph, line->firstItem));
      break;
    }
    case MOVE_LINE_END: {
      TextLine* line = LineOf(engine, active) ? LineOf(engine, active) : LineOf(engine, anchor);
      moved = line != nullptr;
      if (moved) result = Collapse(LineEnd(engine, *line));
      break;
    }
    case MOVE_SELECT_PREVIOUS_PARAGRAPH:
    case MOVE_SELECT_NEXT_PARAGRAPH: {
      // Both directions count from the anchor's paragraph, even when the selection runs on into
      // later ones.
      TextParagraph* paragraph = code == MOVE_SELECT_PREVIOUS_PARAGRAPH
                                     ? anchor.paragraph->Previous()
                                     : anchor.paragraph->Next();
      moved = paragraph != nullptr;
      if (moved) result = SelectParagraph(engine, paragraph);
      break;
    }
    case MOVE_PARAGRAPH_START: result = Collapse(CaretAt(engine, anchor.paragraph, 0)); break;
    case MOVE_PARAGRAPH_END:
      result = Collapse(CaretAt(engine, active.paragraph, active.paragraph->ItemCount()));
      break;
    case MOVE_SELECT_FIRST_PARAGRAPH:
      result = SelectParagraph(engine, ChainHead(anchor.paragraph));
      break;
    case MOVE_SELECT_LAST_PARAGRAPH:
      result = SelectParagraph(engine, ChainTail(anchor.paragraph));
      break;
    case MOVE_SELECT_PREVIOUS_FRAME:
    case MOVE_SELECT_NEXT_FRAME: {
      // The frame is looked up among the engine's frames before its links are followed, because a
      // caret can outlast the frame it was placed in.
      TextFrame* frame = anchor.frame && FindFrame(engine, anchor.frame) ? anchor.frame : nullptr;
      TextFrame* other =
          frame ? (code == MOVE_SELECT_PREVIOUS_FRAME ? frame->Previous() : frame->Next())
                : nullptr;
      moved = SelectFrameText(engine, other, result);
      break;
    }
    case MOVE_FRAME_TEXT_START:
    case MOVE_FRAME_TEXT_END: {
      const TextCaret& caret = code == MOVE_FRAME_TEXT_START ? anchor : active;
      TextFrame* frame = caret.frame && FindFrame(engine, caret.frame) ? caret.frame : nullptr;
      TextPosition text;
      moved = SelectFrameText(engine, frame, text);
      // The whole frame text is worked out as a selection and just one end of it is kept.
      if (moved) result = Collapse(code == MOVE_FRAME_TEXT_START ? text.anchor : text.active);
      break;
    }
    default: moved = false; break;
  }
  if (!moved) return TE_NOTHING_DONE;
  // PositionValid accepts only positions with this mark, so a result without it would be refused
  // by the next call.
  result.magic = kPositionMagic;
  position = result;
  return TE_OK;
}

}  // namespace crv
