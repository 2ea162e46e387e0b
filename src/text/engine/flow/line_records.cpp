// Composed lines: their records, links, comparison, marks and horizontal placement.
#include <algorithm>

#include "base/arithmetic.h"
#include "text/engine/engine_internal.h"

namespace crv {

// Puts the new line behind previous, or at the head of the frame's list if there is none. The
// paragraph's firstLine is not set here.
TextLine* CreateLine(TextEngine& engine, TextParagraph* paragraph, TextFrame* frame,
                     TextLine* previous) {
  auto* line = NewObject<TextLine>(engine);
  (void)InitEngineObject(*line, TE_KIND_LINE, kLineSize);
  line->paragraph = paragraph;
  line->frame = frame;
  if (previous) {
    InsertAfter(previous, line);
  } else {
    // The old head must be linked back to the new line before the frame's pointer is replaced.
    line->next = frame->lines;
    if (frame->lines) frame->lines->previous = line;
    frame->lines = line;
  }
  return line;
}

// Only frees: the line has to be out of its lists already, as UnlinkLine arranges.
void DestroyLine(TextEngine& engine, TextLine* line) { FreeObject(engine, line); }

// Assigning the record overwrites the links too, so they are saved and put back; the destination
// keeps its place in its own list.
void CopyLineRecord(TextLine& destination, const TextLine& source) {
  EngineObjectHeader links = destination;
  destination = source;
  destination.next = links.next;
  destination.previous = links.previous;
}

TextLine* CloneLine(TextEngine& engine, const TextLine& line, TextLine* previous) {
  TextLine* clone = CreateLine(engine, line.paragraph, line.frame, previous);
  CopyLineRecord(*clone, line);
  return clone;
}

bool LineIsLastOfParagraph(const TextLine& line) { return line.lastOfParagraph != 0; }

// Removes a line and frees it. The area and the paragraph's next line are worked out while the
// line is still linked, since both depend on it.
void UnlinkLine(TextEngine& engine, TextLine* line) {
  TextFrame* frame = line->frame;
  TextParagraph* paragraph = line->paragraph;
  if (frame) {
    if (frame->lines == line) frame->lines = line->Next();
    Box box = LineBox(*line);
    // A line without width still leaves a box one unit wide to be reported.
    if (box.width == 0) box.width = 1;
    frame->removedArea = UnionTextRect(frame->removedArea, box);
    frame->stateFlags |= STATE_REPORT;
  }
  if (paragraph && paragraph->firstLine == line) {
    // NextLine goes on into later frames, so a paragraph that continues there gets its first line
    // from there.
    TextLine* next = NextLine(line);
    paragraph->firstLine = next && next->paragraph == paragraph ? next : nullptr;
  }
  UnlinkObject(line);
  DestroyLine(engine, line);
}

TextLine* LastLine(TextFrame* frame) { return frame ? ChainTail(frame->lines) : nullptr; }

// Crosses frame borders: at the head of a frame it takes the last line of the nearest earlier
// frame that has lines, passing over empty ones.
TextLine* PreviousLine(const TextLine* line) {
  if (!line) return nullptr;
  if (line->previous) return line->Previous();
  for (TextFrame* f = line->frame ? line->frame->Previous() : nullptr; f; f = f->Previous())
    if (f->lines) return LastLine(f);
  return nullptr;
}

TextLine* NextLine(const TextLine* line) {
  if (!line) return nullptr;
  if (line->next) return line->Next();
  for (TextFrame* f = line->frame ? line->frame->Next() : nullptr; f; f = f->Next())
    if (f->lines) return f->lines;
  return nullptr;
}

int32_t LineCount(const TextFrame* frame) {
  int32_t count = 0;
  for (const TextLine* line = frame ? frame->lines : nullptr; line; line = line->Next()) ++count;
  return count;
}

// Compares the number of items and not their positions. After three items are inserted further up,
// a line with items 10 to 20 still equals one with 13 to 23 if the rest matches.
bool LinesEqual(const TextLine& a, const TextLine& b) {
  return a.frame == b.frame && a.paragraph == b.paragraph && a.y == b.y && a.offset == b.offset &&
         a.endItem - a.firstItem == b.endItem - b.firstItem && a.x == b.x &&
         a.usedWidth == b.usedWidth && a.indexInParagraph == b.indexInParagraph &&
         a.letterSpacing == b.letterSpacing && a.box == b.box &&
         a.lastOfParagraph == b.lastOfParagraph && a.ascentY == b.ascentY &&
         a.descentY == b.descentY;
}

// The stored box does not include the line's offset; it is added here for callers that need the
// shown position.
Box LineBox(const TextLine& line) {
  Box box = line.box;
  box.y = WrapAdd(box.y, line.offset);
  return box;
}

// STATE_REPORT also goes to the frame and adds the line's box to the area to be reported, so the
// box has to be up to date before the call.
void MarkLine(TextLine* line, uint16_t flags) {
  line->stateFlags |= flags;
  if ((flags & STATE_REPORT) && line->frame) {
    line->frame->removedArea = UnionTextRect(line->frame->removedArea, LineBox(*line));
    line->frame->stateFlags |= STATE_REPORT;
  }
}

void SetLineOffset(TextLine* line, int32_t offset) {
  if (line->offset == offset) return;
  line->offset = offset;
  MarkLine(line, STATE_REPORT);
}

bool LineEndsAtBreak(const TextLine& line) {
  // An empty shown range is turned away here, because the next line reads the item before its end.
  if (!line.paragraph || ShownEnd(line) <= ShownFirst(line)) return false;
  const TextItem& last = line.paragraph->items[ShownEnd(line) - 1];
  return (last.flags & (ITEM_HYPHEN_TYPE | ITEM_HYPHEN_POINT)) || last.code == CODE_HYPHEN;
}

// With 500 available and 300 used, a centred line goes to 100, a right-aligned one to 200, and the
// others to 0. A line wider than the space has negative slack and can start left of 0.
void PlaceLineHorizontally(TextEngine& engine, TextLine* line, int32_t available) {
  const int64_t slack = int64_t{available} - line->usedWidth;
  int64_t x = line->x;
  switch (line->alignment) {
    case ALIGN_CENTRE: x = slack / 2; break;
    case ALIGN_RIGHT: x = slack; break;
    case ALIGN_JUSTIFY:
      // The last line of a paragraph is not stretched, and the line is marked only if
      // DistributeSpaces reports a change.
      if (!LineIsLastOfParagraph(*line) && line->paragraph &&
          DistributeSpaces(line->paragraph->items, line->firstItem, line->endItem, available))
        MarkLine(line, STATE_REPORT);
      x = 0;
      break;
    default: x = 0; break;
  }
  (void)engine;
  // The line's x and its box move by the same difference: from 30 to 100, both shift by 70. A
  // difference of 0 reports nothing.
  const int32_t delta =
      static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)) - line->x;
  if (delta == 0) return;
  line->x += delta;
  line->box.x = WrapAdd(line->box.x, delta);
  MarkLine(line, STATE_REPORT);
}

}  // namespace crv
