// Formats and cases over a selection, formats changed by the host, and the highlight update
// between two positions.
#include <algorithm>

#include "text/engine/engine_internal.h"

namespace crv {

namespace {

// Calls `change` for each paragraph of the selection with its item range.
int16_t ForEachSelected(TextEngine& engine, const TextPosition& position,
                        FunctionRef<void(TextParagraph*, int32_t, int32_t)> change) {
  // Emptied before the changes, so that the host does not see entries of an earlier call among the
  // new ones.
  ResetUpdateList(engine);
  if (!ForEachSelectedParagraph(engine, position, change)) return TE_ERR_BAD_OBJECT;
  // Ordered on a copy to find the earliest paragraph changed. Composition runs once from there,
  // after all paragraphs are changed, not once for each.
  TextPosition normal = position;
  NormalisePosition(normal);
  int16_t status = TE_OK;
  // Text that no frame holds keeps its changes and needs no composing; the status is then TE_OK.
  if (TextFrame* frame = FindFrameOfText(engine, normal.anchor.paragraph))
    status = RecomposeChain(engine, frame, normal.anchor.paragraph);
  RefreshCurrentPosition(engine);
  return status;
}

}  // namespace

int16_t SetSelectionFormat(TextEngine& engine, const TextPosition& position, FormatHandle format,
                           const FrameUpdate** updates) {
  const int16_t status =
      ForEachSelected(engine, position, [&](TextParagraph* p, int32_t from, int32_t to) {
        SetFormatOnRange(engine, p, from, to, format);
        MarkLinesOfRange(p, from, to);
      });
  // The list is handed out even when the status is an error.
  if (updates) *updates = UpdateList(engine);
  return status;
}

int16_t SetSelectionCase(TextEngine& engine, const TextPosition& position, int operation,
                         const FrameUpdate** updates) {
  // Only operation 17 passes a variant other than 0.
  const uint16_t variant = operation == 17 ? 0xFA : 0;
  const int16_t status =
      ForEachSelected(engine, position, [&](TextParagraph* p, int32_t from, int32_t to) {
        ApplyVariantOnRange(engine, p, from, to, operation, variant);
        MarkLinesOfRange(p, from, to);
      });
  if (updates) *updates = UpdateList(engine);
  return status;
}

void UpdateHighlight(TextEngine& engine, const TextPosition& before, const TextPosition& after,
                     HighlightProcedure highlight) {
  // Line and x are left out of the comparison, as they can change with composition while the caret
  // stays at the same place in the text.
  auto same = [](const TextCaret& a, const TextCaret& b) {
    return a.paragraph == b.paragraph && a.itemIndex == b.itemIndex && a.afterBreak == b.afterBreak;
  };
  if (same(before.anchor, after.anchor) && same(before.active, after.active)) return;
  // With a fixed anchor only the stretch between the two active ends is inverted. Anchor 5 and
  // active 9 moving to 12 adds 9 to 12; moving to 2 inverts 2 to 9, which clears 5 to 9 and lights
  // 2 to 5.
  if (same(before.anchor, after.anchor)) {
    TextPosition change;
    change.anchor = before.active;
    change.active = after.active;
    ShowSelection(engine, change, highlight);
    return;
  }
  ShowSelection(engine, before, highlight);
  ShowSelection(engine, after, highlight);
}

int16_t MarkFormatChanged(TextEngine& engine, FormatHandle format, uint16_t how,
                          const FrameUpdate** updates) {
  // Cached measures go first, or the measuring below would use the old ones.
  ForgetFormat(engine, format);
  ResetUpdateList(engine);
  int16_t status = TE_OK;
  for (TextFrame* frame = FirstFrame(engine); frame && status == TE_OK; frame = NextFrame(frame)) {
    // One frame per chain is enough, because the inner loop follows the text through all its
    // paragraphs.
    if (frame->sequence != 0 || !frame->text) continue;
    TextParagraph* firstChanged = nullptr;
    for (TextParagraph* p = frame->text; p; p = p->Next()) {
      // The last run entry is left out of the search, so the array must hold at least one entry.
      const bool uses = std::any_of(p->runs.begin(), p->runs.end() - 1,
                                    [&](const TextRun& run) { return run.format == format; });
      if (!uses) continue;
      if (!firstChanged) firstChanged = p;
      // With updates off, work is only noted: the frame showing the paragraph's first line is
      // marked, or the chain's first frame if it has no line yet.
      if (!engine.updatesEnabled) {
        TextFrame* shown = p->firstLine ? p->firstLine->frame : frame;
        shown->stateFlags |= STATE_RECOMPOSE;
        if (how & 1) p->stateFlags |= STATE_MEASURE;
      } else if (how & 1) {
        MeasureItems(engine, *p, 0, p->ItemCount());
      }
      if (how & 2) p->stateFlags |= STATE_CHANGED;
      if (how & 4) MarkLinesOfRange(p, 0, p->ItemCount());
    }
    // Starts at the first paragraph using the format, once per chain. A failure ends the walk over
    // the frames.
    if (engine.updatesEnabled && firstChanged) status = RecomposeChain(engine, frame, firstChanged);
  }
  EndUpdateList(engine);
  if (status == TE_OK) RefreshCurrentPosition(engine);
  if (updates) *updates = UpdateList(engine);
  return status;
}

}  // namespace crv
