// The update list an instance hands back from every changing call, and the frame's text bounds.
#include <algorithm>

#include "text/engine/engine_internal.h"

namespace crv {

// A height of zero or less, or a width of zero, counts as 1, so an empty line still adds its place
// to the union. A frame without lines gives the default Box.
Box TextBoundsOf(const TextFrame& frame) {
  Box bounds;
  for (const TextLine* line = frame.lines; line; line = line->Next()) {
    Box box = LineBox(*line);
    if (box.height <= 0) box.height = 1;
    if (box.width == 0) box.width = 1;
    bounds = UnionTextRect(bounds, box);
  }
  return bounds;
}

void InitUpdateList(TextEngine& engine) {
  engine.updateCapacity = 10;
  engine.updates.assign(engine.updateCapacity, {});
  engine.updateCount = 0;
}

void FreeUpdateList(TextEngine& engine) {
  engine.updates = {};
  engine.updateCount = 0;
}

// The span views engine.lineInfo itself, and the next call refills that vector, so earlier
// contents and spans must not be used after it.
std::span<LineInfo> ReserveLineInfo(TextEngine& engine, size_t count) {
  engine.lineInfo.assign(count, {});
  return engine.lineInfo;
}

void ResetUpdateList(TextEngine& engine) {
  engine.updateCount = 0;
  // FreeUpdateList leaves the vector empty but keeps updateCapacity, so the storage is made again
  // here before entry 0 is written.
  if (engine.updates.empty()) engine.updates.resize(engine.updateCapacity);
  engine.updates[0] = {};
}

// A blank entry after the last used one marks the end of the list; it is not counted in
// updateCount.
void EndUpdateList(TextEngine& engine) {
  if (engine.updates.size() <= engine.updateCount) engine.updates.resize(engine.updateCount + 1);
  engine.updates[engine.updateCount] = {};
}

// The pointer goes into the engine's own vector and can dangle once a later call resizes it.
const FrameUpdate* UpdateList(TextEngine& engine) {
  EndUpdateList(engine);
  return engine.updates.data();
}

// A frame has one entry at most: a repeated report merges its areas into the entry it has, while
// size and text bounds are taken afresh.
int16_t SetUpdateEntry(TextEngine& engine, TextFrame* frame) {
  size_t n = engine.updateCount;
  for (size_t i = 0; i < engine.updateCount; ++i)
    if (engine.updates[i].frame == frame) n = i;
  if (n == engine.updateCount) {
    // One slot stays free for the end entry. With a capacity of 10, the tenth frame (n = 9) raises
    // it to 20, so index 10 exists when the end entry is written below.
    if (n + 1 >= engine.updateCapacity) engine.updateCapacity += 10;
    if (engine.updates.size() < engine.updateCapacity) engine.updates.resize(engine.updateCapacity);
    ++engine.updateCount;
  }
  FrameUpdate& entry = engine.updates[n];
  // Copied by value because the entry is cleared next; the copy carries over the earlier areas and
  // the caret fields.
  const FrameUpdate previous = entry.frame == frame ? entry : FrameUpdate{};
  entry = {};
  entry.frame = frame;
  entry.hostData = frame->hostData;
  entry.width = frame->width;
  entry.height = frame->height;
  frame->textBounds = TextBoundsOf(*frame);
  entry.textBounds = frame->textBounds;
  entry.removedArea = UnionTextRect(previous.removedArea, frame->removedArea);
  Box redraw = UnionTextRect(previous.redrawArea, frame->changeArea);
  for (TextLine* line = frame->lines; line; line = line->Next()) {
    if (!(line->stateFlags & STATE_REPORT)) continue;
    redraw = UnionTextRect(redraw, LineBox(*line));
    // The line's box is now part of redrawArea, which a later report of the same frame takes over
    // through `previous`.
    line->stateFlags &= static_cast<uint16_t>(~STATE_REPORT);
  }
  entry.redrawArea = redraw;
  entry.textContinues = TextContinues(*frame);
  entry.caretChanged = previous.caretChanged;
  entry.caretFirstLine = previous.caretFirstLine;
  entry.caretLastLine = previous.caretLastLine;
  entry.caretBox = previous.caretBox;
  frame->removedArea = {};
  frame->stateFlags &= static_cast<uint16_t>(~STATE_REPORT);
  engine.updates[engine.updateCount] = {};
  return TE_OK;
}

// Works on a frame that is already in the list and adds no entry, so SetUpdateEntry has to come
// first.
int16_t MarkCaretUpdate(TextEngine& engine, TextFrame* frame, uint16_t first, uint16_t last) {
  for (size_t i = 0; i < engine.updateCount; ++i) {
    FrameUpdate& entry = engine.updates[i];
    if (entry.hostData != frame->hostData || entry.frame != frame) continue;
    entry.caretChanged = 1;
    entry.caretFirstLine = first;
    entry.caretLastLine = last;
    entry.caretBox = {};
    LinesBox(frame, entry);
    return TE_OK;
  }
  return TE_NOTHING_DONE;
}

}  // namespace crv
