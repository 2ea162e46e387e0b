// The recomposition driver: from the first changed paragraph of a text, every paragraph is
// composed line by line into the frames of its chain, and each frame whose lines or size
// changed is reported once in the update list.
#include <algorithm>

#include "base/arithmetic.h"
#include "text/engine/flow/flow_state.h"

namespace crv {

namespace {

constexpr uint16_t kRecomposeMarks = STATE_RECOMPOSE | STATE_RECOMPOSE_WHOLE | STATE_REPLACE;

struct ChainFlow {
  FrameFlowState frame;
  TextLine* cursor = nullptr;
  bool stopped = false;
};

void TakeFormatMetrics(const MeasuringState& m, LineSlot& slot) {
  slot.leftOverhang = m.leftOverhang;
  slot.rightOverhang = m.rightOverhang;
  slot.ascent = m.ascent;
  slot.descent = m.descent;
  slot.lineSpacing = m.measures.lineHeight;
  slot.tallest = m.format;
  slot.shift = 0;
}

bool RefitTallerLine(TextEngine& engine, TextFrame* frame, ParagraphFlowState& state,
                     FrameFlowState& flow, int32_t increase) {
  LineSlot& slot = state.slot;
  const LineSlot composed = slot;
  if (frame->ShapeKind() == 0 || !flow.region) {
    slot.y = SaturateAdd(slot.y, increase);
    const bool alwaysFits = frame->mode == MODE_AUTO_HEIGHT || frame->mode == MODE_AUTO_BITS;
    if (alwaysFits || slot.y <= frame->height) return true;
    slot = composed;
    return false;
  }
  if (!NextLineSlot(engine, frame, state, true, flow)) {
    slot = composed;
    return false;
  }
  const int32_t y = slot.y;
  slot = composed;
  slot.y = y;
  return true;
}

// What ComposeLine made of the slot, kept until the line is known to fit.
struct ComposedLine {
  int32_t hyphenatedLines = 0;
  int32_t runIndex = 0;
  FormatHandle format = 0;
  int32_t items = 0;
  int32_t letterSpacing = 0;
  Box box;
  uint8_t kind = TE_BREAK_WORD;
};

// Composes the line of the slot; false when it takes nothing or no longer fits once re-fitted
// to its tallest format. The frame's first line sits one font size down whatever its spacing;
// every other line, the first of a later paragraph too, was placed one spacing below the line
// before it and moves down when a run on it needs more.
bool PlaceComposedLine(TextEngine& engine, TextParagraph& paragraph, ParagraphFlowState& state,
                       TextFrame* frame, FrameFlowState& flow, bool firstInFrame,
                       ComposedLine& line) {
  line.kind =
      ComposeLine(engine, paragraph, state.nextItem, line.items, state.slot, state.lineNumber,
                  line.hyphenatedLines, line.runIndex, line.format, line.box, line.letterSpacing);
  // A line whose indents leave no width takes nothing: the frame counts as full there.
  if (line.items == 0 && line.kind == TE_BREAK_WORD) return false;
  if (firstInFrame || state.slot.lineSpacing <= state.placedSpacing) return true;
  const int32_t before = state.slot.y;
  if (!RefitTallerLine(engine, frame, state, flow, state.slot.lineSpacing - state.placedSpacing))
    return false;
  line.box.y = SaturateAdd(line.box.y, state.slot.y - before);
  return true;
}

void UpdateLine(TextLine* line, const ParagraphFlowState& state, int32_t items, uint8_t kind,
                const Box& box, int32_t letterSpacing) {
  const LineSlot& slot = state.slot;
  line->tallestFormat = slot.tallest;
  line->lastOfParagraph = kind == TE_BREAK_END ? 1 : 0;
  line->y = slot.y;
  line->offset = 0;
  line->x = slot.x;
  line->usedWidth = slot.used;
  line->availableWidth = slot.available;
  line->box = box;
  line->ascentY = SaturateAdd(slot.y, slot.ascent);
  line->descentY = SaturateAdd(slot.y, slot.descent);
  line->letterSpacing = letterSpacing;
  line->firstItem = state.nextItem;
  line->endItem = state.nextItem + items;
  line->indexInParagraph = static_cast<int16_t>(std::min(state.lineNumber, 32767));
  line->alignment = (slot.flags & MODE_AUTO_WIDTH) ? static_cast<int16_t>(slot.alignment) : -1;
}

void MoveToNextFrame(TextEngine& engine, ChainFlow& flow, ParagraphFlowState& state) {
  TextFrame* frame = flow.frame.frame;
  EndFrame(engine, frame, flow.frame);
  BeginFrame(engine, frame->Next(), flow.frame, nullptr);
  flow.cursor = state.cursor = nullptr;
  state.slot.y = kNoLineYet;
  state.linesInFrame = 0;
  state.previousKind = 6;
  state.advance = false;
}

int16_t ComposeParagraph(TextEngine& engine, TextParagraph* paragraph, ChainFlow& flow) {
  const ComposerLease composer(engine);
  paragraph->firstLine = nullptr;
  ParagraphFlowState state;
  state.format = paragraph->runs.front().format;
  // A paragraph without a format has nothing to measure with: nothing of it is shown.
  if (!state.format || TESelectFormat(engine, state.format) != TE_OK) return TE_OK;
  state.cursor = flow.cursor;
  state.placedSpacing = engine.measuring.measures.lineHeight;
  if (const TextParagraph* previous = paragraph->Previous(); previous && flow.cursor) {
    const FormatMeasures before = MeasuresOf(engine, LastRunFormat(*previous));
    const int64_t y =
        int64_t{flow.cursor->y} + engine.measuring.measures.spaceBefore + SpacingAfter(before);
    state.slot.y = Saturate<int32_t>(y);
    // The line spacing the slot was moved by is the previous paragraph's, not this one's.
    state.placedSpacing = before.lineHeight;
  } else {
    state.slot.y = kNoLineYet;
  }
  for (;;) {
    TextFrame* frame = flow.frame.frame;
    if (state.format != engine.measuring.format) (void)TESelectFormat(engine, state.format);
    TakeFormatMetrics(engine.measuring, state.slot);
    if (state.advance && state.slot.y != kNoLineYet) {
      state.slot.y = SaturateAdd(state.slot.y, engine.measuring.measures.lineHeight);
      state.placedSpacing = engine.measuring.measures.lineHeight;
    }
    state.advance = false;
    const bool firstInFrame = state.slot.y == kNoLineYet;
    ComposedLine composed{state.hyphenatedLines, state.runIndex, state.format};
    const bool placed =
        NextLineSlot(engine, frame, state, false, flow.frame) &&
        PlaceComposedLine(engine, *paragraph, state, frame, flow.frame, firstInFrame, composed);
    if (!placed) {
      if (!frame->Next()) {
        flow.stopped = true;
        break;
      }
      MoveToNextFrame(engine, flow, state);
      continue;
    }
    TextLine* line = CreateLine(engine, paragraph, frame, state.cursor);
    const int32_t items = composed.items;
    const uint8_t kind = composed.kind;
    UpdateLine(line, state, items, kind, composed.box, composed.letterSpacing);
    line->flowLastY = flow.frame.lastY;
    line->flowRightEdge = flow.frame.rightEdge;
    if (!paragraph->firstLine) paragraph->firstLine = line;
    state.hyphenatedLines = composed.hyphenatedLines;
    state.runIndex = composed.runIndex;
    state.format = composed.format;
    state.placedSpacing = engine.measuring.measures.lineHeight;
    state.advance = frame->ShapeKind() == 0 || !flow.frame.region;
    state.nextItem += items;
    ++state.lineNumber;
    ++state.linesInFrame;
    state.cursor = flow.cursor = line;
    state.previousKind = kind;
    if (kind == TE_BREAK_END) break;
  }
  paragraph->stateFlags &= static_cast<uint16_t>(~STATE_CHANGED);
  return TE_OK;
}

// Frames before the refilled part whose vertical alignment changed are placed again.
void ReplaceMarkedFrames(TextEngine& engine, TextFrame* head, TextFrame* until) {
  for (TextFrame* f = head; f && f != until; f = f->Next()) {
    if (!(f->stateFlags & STATE_REPLACE)) continue;
    (void)SnapshotLines(engine, f);
    (void)PlaceLinesInFrame(engine, f);
    CompareLines(engine, f);
    f->textBounds = TextBoundsOf(*f);
  }
}

bool ChainMarkedWhole(const TextFrame* head) {
  for (const TextFrame* f = head; f; f = f->Next())
    if (f->stateFlags & STATE_RECOMPOSE_WHOLE) return true;
  return false;
}

// The first marked paragraph, moved back past the paragraphs before it that show nothing, so
// that composing goes on from the last line shown. Null composes the chain from its start.
TextParagraph* FirstChangedParagraph(TextParagraph* text) {
  TextParagraph* p = text;
  while (p && !(p->stateFlags & (STATE_MEASURE | STATE_CHANGED))) p = p->Next();
  if (!p) return nullptr;
  while (p->Previous() && !p->Previous()->firstLine) p = p->Previous();
  return p;
}

void ReportChain(TextEngine& engine, TextFrame* head) {
  for (TextFrame* f = head; f; f = f->Next()) {
    f->stateFlags &= static_cast<uint16_t>(~kRecomposeMarks);
    if (!(f->stateFlags & STATE_REPORT)) continue;
    (void)SetUpdateEntry(engine, f);
  }
}

}  // namespace

TextLine* LastLineOfParagraph(TextParagraph* paragraph) {
  TextLine* line = paragraph ? paragraph->firstLine : nullptr;
  if (!line) return nullptr;
  for (TextLine* next = NextLine(line); next && next->paragraph == paragraph; next = NextLine(next))
    line = next;
  return line;
}

int16_t RecomposeChain(TextEngine& engine, TextFrame* frame, TextParagraph* paragraph) {
  if (!engine.updatesEnabled) {
    // A change from one paragraph on keeps that paragraph's mark, so that resuming composes
    // from it on, as this call would have done; without one the whole chain is composed again.
    frame->stateFlags |= STATE_RECOMPOSE;
    TextParagraph* text = ChainHead(frame)->text;
    if (paragraph && text && ChainContains(text, paragraph))
      paragraph->stateFlags |= STATE_CHANGED;
    else
      frame->stateFlags |= STATE_RECOMPOSE_WHOLE;
    return TE_OK;
  }
  TextFrame* head = ChainHead(frame);
  TextParagraph* text = head->text;
  if (!text) {
    for (TextFrame* f = head; f; f = f->Next())
      if (f->lines) DestroyFrameLines(engine, f, true);
    ReportChain(engine, head);
    return TE_OK;
  }
  TextParagraph* start = paragraph && ChainContains(text, paragraph) ? paragraph : text;
  for (TextParagraph* p = text; p && p != start; p = p->Next())
    if (p->stateFlags & (STATE_MEASURE | STATE_CHANGED)) {
      start = p;
      break;
    }
  // A paragraph that a full frame cut off ends the text shown: composing starts at it again, so
  // that nothing after it shows.
  for (TextParagraph* previous = start->Previous(); previous; previous = start->Previous()) {
    const TextLine* last = LastLineOfParagraph(previous);
    if (!last || last->lastOfParagraph) break;
    start = previous;
  }
  TextLine* cursor = nullptr;
  if (TextParagraph* previous = start->Previous()) {
    cursor = LastLineOfParagraph(previous);
    // Earlier text that shows nowhere leaves no place to continue from: start over.
    if (!cursor || !FindFrame(engine, cursor->frame)) {
      cursor = nullptr;
      start = text;
    }
  }
  for (TextParagraph* p = start; p; p = p->Next()) {
    if (!(p->stateFlags & STATE_MEASURE)) continue;
    if (p->runs.front().format) MeasureItems(engine, *p, 0, p->ItemCount());
    p->stateFlags = static_cast<uint16_t>((p->stateFlags & ~STATE_MEASURE) | STATE_CHANGED);
  }
  TextFrame* first = cursor ? cursor->frame : head;
  ReplaceMarkedFrames(engine, head, first);
  ChainFlow flow;
  BeginFrame(engine, first, flow.frame, cursor);
  flow.cursor = cursor;
  for (TextParagraph* p = start; p; p = p->Next()) {
    if (flow.stopped) {
      p->firstLine = nullptr;
      p->stateFlags &= static_cast<uint16_t>(~STATE_CHANGED);
      continue;
    }
    if (const int16_t status = ComposeParagraph(engine, p, flow)) {
      EndFrame(engine, flow.frame.frame, flow.frame);
      return status;
    }
  }
  TextFrame* last = flow.frame.frame;
  EndFrame(engine, last, flow.frame);
  for (TextFrame* f = last->Next(); f; f = f->Next()) {
    if (f->lines) DestroyFrameLines(engine, f, true);
    f->textBounds = {};
  }
  ReportChain(engine, head);
  return TE_OK;
}

int16_t RecomposeFrom(TextEngine& engine, TextFrame* frame, TextParagraph* paragraph,
                      const TextPosition* position) {
  if (!frame && !paragraph && position && position->anchor.paragraph &&
      IsParagraph(engine, position->anchor.paragraph)) {
    paragraph = position->anchor.paragraph;
    if (!paragraph->firstLine && paragraph->Previous()) paragraph = paragraph->Previous();
  }
  if (paragraph && !frame) frame = FindFrameOfText(engine, paragraph);
  if (!paragraph || !frame) return TE_OK;
  return RecomposeChain(engine, frame, paragraph);
}

int16_t RecomposeFrameChain(TextEngine& engine, TextFrame* frame) {
  if (!engine.updatesEnabled) {
    frame->stateFlags |= STATE_RECOMPOSE | STATE_RECOMPOSE_WHOLE;
    return TE_OK;
  }
  TextParagraph* start = frame->text;
  if (start && (frame->stateFlags & STATE_RECOMPOSE)) start = MarkFrameParagraphs(frame);
  for (TextFrame* f = frame; f; f = f->Next())
    if (f->stateFlags & STATE_RECOMPOSE) (void)MarkFrameParagraphs(f);
  return RecomposeChain(engine, frame, start);
}

int16_t RecomposeAndReport(TextEngine& engine, TextFrame* frame, const FrameUpdate** updates) {
  ResetUpdateList(engine);
  frame->stateFlags |= STATE_RECOMPOSE;
  const int16_t status = RecomposeFrameChain(engine, frame);
  EndUpdateList(engine);
  if (updates) *updates = UpdateList(engine);
  return status;
}

void RecomposeMarked(TextEngine& engine) {
  for (TextFrame* f = FirstFrame(engine); f; f = NextFrame(f)) {
    if (!(f->stateFlags & STATE_RECOMPOSE)) continue;
    TextFrame* head = ChainHead(f);
    if (ChainMarkedWhole(head)) {
      head->stateFlags |= STATE_RECOMPOSE;
      (void)RecomposeFrameChain(engine, head);
    } else {
      (void)RecomposeChain(engine, head, FirstChangedParagraph(head->text));
    }
    for (TextFrame* g = head; g; g = g->Next())
      g->stateFlags &= static_cast<uint16_t>(~kRecomposeMarks);
  }
  for (TextFrame* f = FirstFrame(engine); f; f = NextFrame(f)) {
    if (!(f->stateFlags & STATE_REPLACE)) continue;
    f->stateFlags &= static_cast<uint16_t>(~STATE_REPLACE);
    (void)SnapshotLines(engine, f);
    (void)PlaceLinesInFrame(engine, f);
    CompareLines(engine, f);
    (void)SetUpdateEntry(engine, f);
  }
}

}  // namespace crv
