// Walks over a text's chain of paragraphs: appending, copying, counting, destroying, the
// distinct formats of a text and the instance's frames by host data.
#include <algorithm>

#include "text/engine/engine_internal.h"

namespace crv {

int16_t AppendParagraphChain(TextParagraph* first, TextParagraph* other) {
  // A null `other` is reported as lack of memory before `first` is touched. Numbering follows only
  // once the chains are linked.
  if (!other) return TE_ERR_MEMORY;
  if (const int16_t status = AppendChain(first, other)) return status;
  NumberParagraphs(first);
  return TE_OK;
}

int16_t CopyParagraphChain(TextEngine& engine, TextParagraph** copy, TextParagraph* first) {
  TextParagraph* head = nullptr;
  TextParagraph* tail = nullptr;
  // Starts from the head, so the whole chain is copied even when `first` stands in its middle. An
  // empty chain leaves `*copy` null with TE_OK.
  for (TextParagraph* p = ChainHead(first); p; p = p->Next()) {
    TextParagraph* paragraph = CopyParagraph(engine, *p);
    if (tail) {
      InsertAfter(tail, paragraph);
    } else {
      head = paragraph;
    }
    tail = paragraph;
  }
  if (head) NumberParagraphs(head);
  *copy = head;
  return TE_OK;
}

// Counts from the given paragraph onward, without end items. The sum is kept in 64 bits and capped
// at INT32_MAX.
int32_t ChainItemCount(TextParagraph* first) {
  int64_t count = 0;
  for (TextParagraph* p = first; p; p = p->Next()) count += p->ItemCount();
  return static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
}

// Must run before the paragraph's memory is freed, as DestroyParagraph does, or the stored carets
// would point at a dead object. Line and frame are cleared together with the paragraph.
void ClearPositionsOf(TextEngine& engine, TextParagraph* paragraph) {
  if (engine.selectionParagraph == paragraph) {
    engine.selectionParagraph = nullptr;
    engine.lastPointX = engine.lastPointY = kBeforeAll;
  }
  for (TextCaret* caret : {&engine.current.anchor, &engine.current.active, &engine.selection.anchor,
                           &engine.selection.active})
    if (caret->paragraph == paragraph) {
      caret->paragraph = nullptr;
      caret->line = nullptr;
      caret->frame = nullptr;
    }
}

void DestroyParagraphChain(TextEngine& engine, TextParagraph* first) {
  TextParagraph* p = ChainHead(first);
  while (p) {
    // Read first, because DestroyParagraph unlinks and frees `p`.
    TextParagraph* next = p->Next();
    DestroyParagraph(engine, p);
    p = next;
  }
}

int16_t FindFrameByHostData(TextEngine& engine, uintptr_t hostData, TextFrame** frame) {
  for (TextFrame* f = FirstFrame(engine); f; f = NextFrame(f))
    if (f->hostData == hostData) {
      *frame = f;
      return TE_OK;
    }
  // `*frame` is left as it was when no frame matches.
  return TE_ERR_FAILED;
}

int16_t AddFormatToSet(TextEngine& engine, FormatHandle format) {
  if (std::find(engine.formatSet.begin(), engine.formatSet.end(), format) == engine.formatSet.end())
    engine.formatSet.push_back(format);
  return TE_OK;
}

void CollectTextFormats(TextEngine& engine, TextParagraph* first) {
  engine.formatSet.clear();
  for (TextParagraph* p = first; p; p = p->Next())
    for (size_t i = 0; i + 1 < p->runs.size(); ++i) (void)AddFormatToSet(engine, p->runs[i].format);
}

}  // namespace crv
