// Item ranges of paragraphs: deleting, formatting, changing case, inserting texts, and finding
// the composed line that shows an item.
#include <algorithm>

#include "text/engine/engine_internal.h"

namespace crv {

// Returns true only when this call emptied the paragraph; one that was empty before gives false.
bool DeleteParagraphItems(TextEngine& engine, TextParagraph* paragraph, int32_t start,
                          int32_t end) {
  const int32_t count = paragraph->ItemCount();
  start = std::clamp(start, 0, count);
  // The end is held at or above the start, so a reversed range deletes nothing.
  end = std::clamp(end, start, count);
  // Decided before the deletion, while endItem still matches the item numbers. If the first line
  // ends at 12 and items 0 to 20 go, nothing of that line is left, and it is unlinked below.
  const bool pastFirstLine =
      start == 0 && paragraph->firstLine && end > paragraph->firstLine->endItem;
  DeleteItems(paragraph->items, start, end);
  // DeleteItems has run by now, so the count passed here is already the new one.
  DeleteRunRange(paragraph->runs, start, end, paragraph->ItemCount());
  RemeasureAround(engine, *paragraph, start);
  paragraph->stateFlags |= STATE_CHANGED;
  if (pastFirstLine) UnlinkLine(engine, paragraph->firstLine);
  return paragraph->ItemCount() == 0 && count > 0;
}

// The ends may come in either order, and kBeforeAll and kAfterAll stand for the start and end of
// the paragraph.
void SetFormatOnRange(TextEngine& engine, TextParagraph* paragraph, int32_t start, int32_t end,
                      FormatHandle format) {
  if (start > end) std::swap(start, end);
  const int32_t count = paragraph->ItemCount();
  if (start == kBeforeAll) start = 0;
  if (end == kAfterAll) end = count;
  start = std::clamp(start, 0, count);
  end = std::clamp(end, start, count);
  // An empty range does nothing except at item 0, where the format still reaches the runs; that is
  // how an empty paragraph gets one.
  if (start == end && start != 0) return;
  SetRunFormat(paragraph->runs, paragraph->runCapacity, count, start, end, format);
  // Measures from the start of the range to the end of the paragraph, not just to the end of the
  // range.
  if (paragraph->runs.front().format) MeasureItems(engine, *paragraph, start, count);
  paragraph->stateFlags |= STATE_CHANGED;
}

// Unlike SetFormatOnRange, an empty range does nothing at item 0 either, and only the range itself
// is measured again.
void ApplyVariantOnRange(TextEngine& engine, TextParagraph* paragraph, int32_t start, int32_t end,
                         int operation, uint16_t variant) {
  if (start > end) std::swap(start, end);
  if (start == end) return;
  const int32_t count = paragraph->ItemCount();
  if (start == kBeforeAll) start = 0;
  if (end == kAfterAll) end = count;
  ApplyCaseOrVariant(paragraph->items, start, end, operation, variant);
  if (paragraph->runs.front().format)
    MeasureItems(engine, *paragraph, std::clamp(start, 0, count), std::clamp(end, 0, count));
  paragraph->stateFlags |= STATE_CHANGED;
}

// Inserts the whole chain that text belongs to. Afterwards paragraph and index point behind the
// inserted text, so a caller can go on from there.
int16_t InsertTextInParagraph(TextEngine& engine, TextParagraph** paragraph, TextParagraph* text,
                              int32_t& index) {
  TextParagraph* target = *paragraph;
  TextParagraph* textHead = ChainHead(text);
  TextParagraph* textTail = ChainTail(text);
  if (textHead == textTail) {
    // One paragraph goes into the middle of the target.
    const int32_t count = textHead->ItemCount();
    InsertItems(target->items, target->itemCapacity,
                std::span(textHead->items).first(static_cast<size_t>(count)), index);
    InsertRuns(target->runs, target->runCapacity, target->ItemCount(), textHead->runs, count,
               index);
    // As when the text is appended to the first half: its runs take the target's paragraph
    // format.
    UnifyParagraphFormats(engine, target);
    // The measured range reaches one item beyond the new text on both sides: 5 items inserted at 3
    // are measured from 2 to 9, as far as the paragraph goes.
    if (target->runs.front().format)
      MeasureItems(engine, *target, std::max(0, index - 1),
                   std::min(target->ItemCount(), index + count + 1));
    index += count;
    target->stateFlags |= STATE_CHANGED;
    return TE_OK;
  }
  int32_t at = index;
  // The target keeps the items before index and tail takes the rest. Inserting paragraphs A, B and
  // C into xyz behind y gives xyA, B and Cz.
  TextParagraph* tail = SplitParagraph(engine, target, at);
  int32_t ignored = 0;
  AppendParagraph(engine, target, *textHead, ignored);
  TextParagraph* previous = target;
  for (TextParagraph* p = textHead->Next(); p && p != textTail; p = p->Next()) {
    TextParagraph* copy = CopyParagraph(engine, *p);
    InsertAfter(previous, copy);
    previous = copy;
  }
  TextParagraph* last = CopyParagraph(engine, *textTail);
  InsertAfter(previous, last);
  // Must be read before tail is joined on, because it marks the end of the inserted text.
  index = last->ItemCount();
  int32_t joined = 0;
  JoinParagraphs(engine, last, tail, joined);
  NumberParagraphs(target);
  *paragraph = last;
  return TE_OK;
}

TextLine* LineOfItem(TextParagraph* paragraph, int32_t index, bool* atLineEnd) {
  TextLine* found = nullptr;
  for (TextLine* line = paragraph ? paragraph->firstLine : nullptr;
       line && line->paragraph == paragraph; line = NextLine(line)) {
    found = line;
    if (index < line->endItem || line->lastOfParagraph) break;
    if (index == line->endItem && atLineEnd) {
      *atLineEnd = true;
      return line;
    }
  }
  if (atLineEnd) *atLineEnd = false;
  return found;
}

void MarkLinesOfRange(TextParagraph* paragraph, int32_t start, int32_t end) {
  for (TextLine* line = paragraph->firstLine; line && line->paragraph == paragraph;
       line = NextLine(line)) {
    if (line->firstItem <= end && start <= line->endItem) MarkLine(line, STATE_REPORT);
    if (line->lastOfParagraph) break;
  }
}

// Takes a paragraph out of its text without freeing it. Its lines are released first, and the
// following paragraphs are numbered again.
void UnlinkParagraph(TextEngine& engine, TextParagraph* paragraph) {
  ReleaseParagraphLines(engine, paragraph);
  // The head of a text is also held by a frame, which has to move on to the next paragraph while
  // the link to it still exists.
  if (!paragraph->previous) {
    if (TextFrame* frame = FindFrameOfText(engine, paragraph))
      SetFrameText(frame, paragraph->Next());
  }
  TextParagraph* next = paragraph->Next();
  UnlinkObject(paragraph);
  if (next) NumberParagraphs(next);
}

}  // namespace crv
