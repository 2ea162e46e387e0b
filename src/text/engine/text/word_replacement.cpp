// Host-driven replacement of words: each run of letters is offered to the host, which may hand
// back another spelling.
#include <algorithm>

#include "text/engine/engine_internal.h"

namespace crv {

// Offers the letter runs of a paragraph or selection to the host's procedure and swaps in the
// spellings it returns. The selection call normalises the position, walks the paragraphs from
// anchor to active end and has the single-paragraph routine edit items and format runs together.
// Recomposition follows once, after the last paragraph; until then the edits only remeasure and
// mark what they touch.
int32_t LetterRunStart(const TextParagraph& paragraph, int32_t index) {
  return WordStart(paragraph, index, CLASS_LETTER);
}

int32_t LetterRunEnd(const TextParagraph& paragraph, int32_t index) {
  return WordEnd(paragraph, index, CLASS_LETTER);
}

int16_t ReplaceWords(TextEngine& engine, TextParagraph* paragraph, WordProcedure procedure,
                     int32_t from, int32_t& to) {
  to = std::min(to, paragraph->ItemCount());
  std::vector<uint16_t> word, replacement;
  for (int32_t i = std::max(0, from); i < to;) {
    if (!HasClass(paragraph->items[static_cast<size_t>(i)].code, CLASS_LETTER)) {
      ++i;
      continue;
    }
    // Cut at `to`, so a word crossing the end of the range is offered only up to there.
    const int32_t start = i, end = std::min(LetterRunEnd(*paragraph, i), to);
    word.clear();
    for (int32_t k = start; k < end; ++k)
      word.push_back(paragraph->items[static_cast<size_t>(k)].code);
    // The procedure is given no length, so the word has to end in a zero.
    word.push_back(0);
    replacement.clear();
    const int16_t answer = procedure(word.data(), replacement);
    i = end;
    if ((answer == 0 || answer == 2) && !replacement.empty()) {
      // Looked up before the deletion changes the runs; the whole replacement takes the format at
      // the word's first letter.
      const FormatHandle format = TEFindRunFormat(paragraph->runs, start);
      std::vector<TextItem> items;
      items.reserve(replacement.size());
      for (uint16_t code : replacement) items.push_back({code, 0, 0, 0});
      DeleteItems(paragraph->items, start, end);
      DeleteRunRange(paragraph->runs, start, end, paragraph->ItemCount());
      InsertItems(paragraph->items, paragraph->itemCapacity, items, start);
      const TextRun run[] = {{0, format}, {kRunEnd, 0}};
      InsertRuns(paragraph->runs, paragraph->runCapacity, paragraph->ItemCount(), run,
                 static_cast<int32_t>(items.size()), start);
      // The range end and the index both move by the change in length, so new text is not offered
      // again: a word at 4 to 9 replaced by seven letters gives 2, a `to` of 20 becomes 22 and the
      // walk goes on at 11.
      const auto grown = static_cast<int32_t>(items.size()) - (end - start);
      to += grown;
      i = end + grown;
      RemeasureChange(engine, *paragraph, start, i);
      paragraph->stateFlags |= STATE_CHANGED;
    }
    if (answer == 2) break;
  }
  return TE_OK;
}

int16_t ReplaceWordsInSelection(TextEngine& engine, const TextPosition& position,
                                WordProcedure procedure, const FrameUpdate** updates) {
  TextPosition normal = position;
  NormalisePosition(normal);
  if (!normal.anchor.paragraph || !IsParagraph(engine, normal.anchor.paragraph) ||
      !normal.active.paragraph || !IsParagraph(engine, normal.active.paragraph))
    return TE_ERR_BAD_OBJECT;
  // An empty selection is refused before the update list is reset.
  if (normal.anchor.paragraph == normal.active.paragraph &&
      normal.anchor.itemIndex == normal.active.itemIndex)
    return TE_ERR_NO_POSITION;
  ResetUpdateList(engine);
  TextParagraph* first = normal.anchor.paragraph;
  for (TextParagraph* p = first; p; p = p->Next()) {
    int32_t to = p == normal.active.paragraph ? normal.active.itemIndex : p->ItemCount();
    (void)ReplaceWords(engine, p, procedure, p == first ? normal.anchor.itemIndex : 0, to);
    if (p == normal.active.paragraph) break;
  }
  int16_t status = TE_OK;
  if (TextFrame* frame = FindFrameOfText(engine, first))
    status = RecomposeChain(engine, frame, first);
  RefreshCurrentPosition(engine);
  if (updates) *updates = UpdateList(engine);
  return status;
}

}  // namespace crv
