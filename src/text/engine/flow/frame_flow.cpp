// Flowing the lines of a text through the frames of a chain: where each next line goes in a
// rectangle, an auto-sized frame or a shaped frame, what happens when a frame is full, and what
// is done when a frame is entered and left.
#include <algorithm>

#include "base/arithmetic.h"
#include "text/engine/flow/flow_state.h"

namespace crv {

namespace {

// The region built from an outline gets this step; a MODE_REGION shape brings a step of its own.
inline constexpr int32_t kOutlineRowStep = 1053;

bool HasFlowRegion(const FrameFlowState& flow) { return flow.region != nullptr; }

// Frees the lines behind the cursor, or the whole line list of the frame when there is no cursor.
// The cursor line itself stays.
void DropLinesAfter(TextEngine& engine, TextFrame* frame, TextLine* cursor) {
  TextLine* line = cursor ? cursor->Next() : frame->lines;
  while (line) {
    TextLine* next = line->Next();
    // A paragraph must not keep pointing at a line that is about to be freed.
    if (line->paragraph && line->paragraph->firstLine == line) line->paragraph->firstLine = nullptr;
    UnlinkObject(line);
    if (frame->lines == line) frame->lines = next;
    FreeObject(engine, line);
    line = next;
  }
}

int32_t WidestLine(const TextFrame& frame) {
  int32_t widest = 0;
  for (const TextLine* line = frame.lines; line; line = line->Next())
    widest = line == frame.lines ? line->usedWidth : std::max(widest, line->usedWidth);
  return widest;
}

}  // namespace

// Sizes in the automatic directions come from the composed lines, the others from the frame
// itself. The height is the last line's y plus its offset, never below 0, and 0 without lines.
Box MeasureContent(const TextFrame& frame) {
  Box box{0, 0, frame.width, frame.height};
  const uint16_t mode = frame.mode;
  if (mode == MODE_AUTO_WIDTH || mode == MODE_AUTO_BITS) box.width = WidestLine(frame);
  if (mode == MODE_AUTO_HEIGHT || mode == MODE_AUTO_BITS) {
    const TextLine* last = LastLine(const_cast<TextFrame*>(&frame));
    box.height = last ? std::max<int32_t>(0, SaturateAdd(last->y, last->offset)) : 0;
  }
  return box;
}

// Opens a frame for filling and is paired with EndFrame. Lines up to the cursor are kept; the
// region that NextLineSlot searches is built here for shaped frames.
void BeginFrame(TextEngine& engine, TextFrame* frame, FrameFlowState& flow, TextLine* cursor) {
  frame->stateFlags |= STATE_FILLING;
  engine.currentFrame = frame;
  flow.frame = frame;
  flow.lastY = kNoLineYet;
  flow.rightEdge = kBeforeAll;
  flow.nextPieceX = kBeforeAll;
  (void)SnapshotLines(engine, frame);
  // Has to follow SnapshotLines, because the lines behind the cursor are freed here.
  DropLinesAfter(engine, frame, cursor);
  // When filling resumes behind a kept line, its stored row and right edge let the next piece
  // continue in the same row.
  if (cursor && cursor->frame == frame) {
    flow.lastY = cursor->flowLastY;
    flow.rightEdge = cursor->flowRightEdge;
  }
  flow.region.reset();
  if (frame->ShapeKind() == MODE_OUTLINE) {
    flow.region = CreateSpanRegion(kOutlineRowStep);
    if (flow.region && BuildSpanRegion(flow.region.get(), frame->outline) != TE_OK)
      flow.region.reset();
  } else if (frame->ShapeKind() == MODE_REGION && frame->region) {
    flow.region = CreateSpanRegion(frame->region->step);
    if (flow.region && CopySpanRegion(flow.region.get(), frame->region.get()) != TE_OK)
      flow.region.reset();
  }
  // A shape whose region cannot be built is dropped: the frame fills as a rectangle.
  if ((frame->ShapeKind() == MODE_OUTLINE || frame->ShapeKind() == MODE_REGION) && !flow.region)
    FreeFrameShape(frame);
}

// Closes the frame. Automatic sizes are settled before the lines are placed, and the old size is
// kept to tell whether the frame has to be reported.
void EndFrame(TextEngine& engine, TextFrame* frame, FrameFlowState& flow) {
  frame->stateFlags &= static_cast<uint16_t>(~STATE_FILLING);
  engine.currentFrame = nullptr;
  const int32_t oldWidth = frame->width, oldHeight = frame->height;
  if (frame->ShapeKind() == MODE_OUTLINE || frame->ShapeKind() == MODE_REGION) {
    (void)PlaceLinesInFrame(engine, frame);
    flow.region.reset();
  } else {
    if (frame->mode & MODE_AUTO_BITS) {
      const Box content = MeasureContent(*frame);
      if (frame->mode & MODE_AUTO_HEIGHT)
        frame->height = Saturate<int32_t>(int64_t{content.y} + content.height);
      if (frame->mode & MODE_AUTO_WIDTH) {
        frame->width = Saturate<int32_t>(int64_t{content.x} + content.width);
        for (TextLine* line = frame->lines; line; line = line->Next())
          PlaceLineHorizontally(engine, line, frame->width);
      }
    }
    (void)PlaceLinesInFrame(engine, frame);
  }
  CompareLines(engine, frame);
  if (frame->width != oldWidth || frame->height != oldHeight) frame->stateFlags |= STATE_REPORT;
  frame->textBounds = TextBoundsOf(*frame);
  flow.frame = nullptr;
}

// Finds the place of the next line or line piece and leaves it in state.slot; false means that the
// frame takes no more. With refit set, the search is repeated from where the previous call began.
bool NextLineSlot(TextEngine& engine, TextFrame* frame, ParagraphFlowState& state, bool refit,
                  FrameFlowState& flow) {
  LineSlot& slot = state.slot;
  if (slot.y == kBeforeAll || state.previousKind == TE_BREAK_CODE11) return false;
  const MeasuringState& m = engine.measuring;
  const FormatMeasures& measures = m.measures;
  // A shape without a region counts as mode 0 and fills as a rectangle, since the shape case below
  // dereferences the region.
  const uint16_t mode = HasFlowRegion(flow) || frame->ShapeKind() == 0 ? frame->mode : 0;
  slot.flags = static_cast<uint8_t>(mode);
  // A first attempt saves its starting point. A refit must not overwrite it, because the attempt
  // before has already moved lastY and rightEdge on to the piece it found.
  if (!refit) {
    flow.nextPieceX = flow.rightEdge;
    flow.previousY = flow.lastY;
    flow.savedAscent = slot.ascent;
  }
  const int32_t leftIndent = measures.leftIndent;
  // Only the mark for "no line yet" is replaced; a y that is already set stays.
  auto firstBaseline = [&] {
    if (slot.y == kNoLineYet) slot.y = m.size;
  };
  switch (mode) {
    case MODE_OUTLINE:
    case MODE_REGION: {
      const SpanRegion& region = *flow.region;
      // The least width is 1 even when the step is 0.
      const int32_t leastWidth = std::max(region.step, 1);
      const bool first = slot.y == kNoLineYet && !refit;
      const int32_t ascent = refit ? flow.savedAscent : slot.ascent;
      if (refit) slot.y = flow.previousY;
      int32_t searchY = 0, height = 0, x = kBeforeAll;
      // The first line searches from the top of the spans, with the size as its height above the
      // baseline. Later lines search from y plus ascent: y 1000, ascent -80 and descent 20 give a
      // search from 920 with height 100.
      if (first) {
        searchY = SaturateSub(region.spanBox.y, region.offsetY);
        height = SaturateAdd(m.size, slot.descent);
        x = flow.nextPieceX;
      } else {
        searchY = SaturateAdd(slot.y, ascent);
        height = SaturateSub(slot.descent, ascent);
        // Still in the same row, the search goes on right of the last piece; in a new row x stays
        // at kBeforeAll and the search is not tied to that piece.
        if (flow.previousY == slot.y || refit) x = flow.nextPieceX;
      }
      const Box found =
          FindLineSlot({0, 0, leastWidth, height}, &region, searchY, x, slot.lineSpacing);
      if (found.width == 0 && found.height == 0) return false;
      // Turns the top of the found place back into a baseline: found at 920 with ascent -80, the
      // baseline is 1000.
      const int64_t y = first ? int64_t{found.y} + m.size : int64_t{found.y} - ascent;
      if (y > int64_t{region.box.y} + region.box.height) return false;
      slot.y = Saturate<int32_t>(y);
      slot.x = SaturateAdd(leftIndent, found.x);
      slot.available = leftIndent ? SaturateSub(found.width, leftIndent) : found.width;
      // The edge leaves the indent out. A place at 200, 300 wide, with indent 50 gives x 250 and
      // 250 available, and the next piece starts from 500.
      flow.rightEdge = SaturateAdd(found.x, found.width);
      flow.lastY = slot.y;
      return true;
    }
    // There is no test of y, because EndFrame fits the height to the lines; only an indent that
    // uses up the width fails.
    case MODE_AUTO_HEIGHT:
      slot.x = leftIndent;
      slot.available = SaturateSub(frame->width, leftIndent);
      firstBaseline();
      return slot.available > 0;
    case MODE_AUTO_WIDTH:
    case MODE_AUTO_BITS:
      slot.x = leftIndent;
      slot.available = kUnboundedWidth;
      firstBaseline();
      // With both directions automatic no y is too low; with a fixed height the baseline must not
      // pass it.
      return mode == MODE_AUTO_BITS || slot.y <= frame->height;
    default:
      slot.x = leftIndent;
      slot.available = SaturateSub(frame->width, leftIndent);
      firstBaseline();
      // The baseline alone decides, and one exactly at the frame height still fits.
      return slot.y <= frame->height;
  }
}

// Returns 0 only when the last line ends the last paragraph of the text. Without lines, a frame
// with sequence 0 answers by whether it has text, the others by whether the next frame has lines.
uint16_t TextContinues(const TextFrame& frame) {
  if (const TextLine* last = ChainTail(frame.lines)) {
    return last->paragraph && !last->paragraph->next && last->lastOfParagraph ? 0 : 1;
  }
  if (frame.sequence == 0) return frame.text ? 1 : 0;
  const TextFrame* next = frame.Next();
  return next && next->lines ? 1 : 0;
}

// Marks the paragraphs the frame shows as changed and returns the first. For a frame without lines
// it takes the nearest paragraph shown earlier in the chain, then later, then the head of the
// text; null means there was none.
TextParagraph* MarkFrameParagraphs(TextFrame* frame) {
  auto mark = [](TextParagraph* from, TextParagraph* to) {
    for (TextParagraph* p = from; p; p = p->Next()) {
      p->stateFlags |= STATE_CHANGED;
      if (p == to) break;
    }
    return from;
  };
  if (frame->lines) return mark(frame->lines->paragraph, LastLine(frame)->paragraph);
  for (TextFrame* f = frame->Previous(); f; f = f->Previous())
    if (f->lines) return mark(LastLine(f)->paragraph, LastLine(f)->paragraph);
  for (TextFrame* f = frame->Next(); f; f = f->Next())
    if (f->lines) return mark(f->lines->paragraph, f->lines->paragraph);
  if (frame->text) return mark(frame->text, frame->text);
  return nullptr;
}

}  // namespace crv
