// The format run list: the runs of a text or a selection, handed to the host to change the
// format handles and handed back to apply them.
#include <algorithm>

#include "text/engine/engine_internal.h"

namespace crv {

namespace {

void AddEntry(TextEngine& engine, const FormatRunEntry& entry) {
  if (engine.formatRuns.size() >= engine.formatRunCapacity) engine.formatRunCapacity += 4;
  engine.formatRuns.push_back(entry);
}

// The entries of one paragraph's item range [first, end), closed by an entry of format 0.
void AddRange(TextEngine& engine, TextParagraph* text, const TextParagraph& paragraph,
              int32_t first, int32_t end) {
  if (first == kBeforeAll) first = 0;
  if (end == kAfterAll) end = paragraph.ItemCount();
  if (first == end) return;
  const size_t run = FindRun(paragraph.runs, first);
  AddEntry(engine, {text, paragraph.sequence, first, paragraph.runs[run].format});
  for (size_t i = run + 1; i + 1 < paragraph.runs.size() && paragraph.runs[i].start < end; ++i)
    if (paragraph.runs[i].start > first)
      AddEntry(engine,
               {text, paragraph.sequence, paragraph.runs[i].start, paragraph.runs[i].format});
  AddEntry(engine, {text, paragraph.sequence, end, 0});
}

}  // namespace

int16_t GetTextFormatRuns(TextEngine& engine, TextParagraph* text, const FormatRunList** list) {
  if (!IsParagraph(engine, text)) return TE_ERR_BAD_OBJECT;
  text = ChainHead(text);
  engine.formatRuns.clear();
  for (TextParagraph* p = text; p; p = p->Next()) AddRange(engine, text, *p, 0, p->ItemCount());
  if (list) *list = &engine.formatRuns;
  return TE_OK;
}

int16_t GetSelectionFormatRuns(TextEngine& engine, const TextPosition* position,
                               const FormatRunList** list) {
  if (!PositionValid(engine, position)) return TE_ERR_BAD_OBJECT;
  engine.formatRuns.clear();
  TextParagraph* text = nullptr;
  const bool valid =
      ForEachSelectedParagraph(engine, *position, [&](TextParagraph* p, int32_t from, int32_t to) {
        if (!text) text = ChainHead(p);
        AddRange(engine, text, *p, std::clamp(from, 0, p->ItemCount()),
                 std::clamp(to, 0, p->ItemCount()));
      });
  if (!valid) return TE_ERR_BAD_OBJECT;
  if (list) *list = &engine.formatRuns;
  return TE_OK;
}

int16_t TEGetTextFormats(TextEngine& engine, TextParagraph* text, const FormatRunList** list) {
  return GuardedCall([&]() -> int16_t { return GetTextFormatRuns(engine, text, list); });
}

int16_t TEGetSelectionFormats(TextEngine& engine, const TextPosition* position,
                              const FormatRunList** list) {
  return GuardedCall([&]() -> int16_t { return GetSelectionFormatRuns(engine, position, list); });
}

int16_t TESetSelectionFormats(TextEngine& engine, const FormatRunList& list,
                              const FrameUpdate** updates) {
  return GuardedCall([&]() -> int16_t {
    ResetUpdateList(engine);
    TextParagraph* firstChanged = nullptr;
    for (size_t i = 0; i + 1 < list.size(); ++i) {
      const FormatRunEntry& entry = list[i];
      if (!entry.format) continue;
      if (!IsParagraph(engine, entry.text)) return TE_ERR_BAD_OBJECT;
      auto* paragraph =
          static_cast<TextParagraph*>(ChainAt(ChainHead(entry.text), entry.paragraphNumber));
      if (!paragraph) return TE_ERR_MISSING;
      const int32_t end = list[i + 1].firstItem;
      SetFormatOnRange(engine, paragraph, entry.firstItem, end, entry.format);
      MarkLinesOfRange(paragraph, entry.firstItem, end);
      if (!firstChanged) firstChanged = paragraph;
    }
    int16_t status = TE_OK;
    if (firstChanged)
      if (TextFrame* frame = FindFrameOfText(engine, firstChanged))
        status = RecomposeChain(engine, frame, firstChanged);
    RefreshCurrentPosition(engine);
    if (updates) *updates = UpdateList(engine);
    return status;
  });
}

}  // namespace crv
