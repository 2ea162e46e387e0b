// Creating, copying, splitting, joining and destroying paragraphs.
#include <algorithm>

#include "text/engine/engine_internal.h"

namespace crv {

namespace {

inline constexpr int32_t kNewItemCapacity = 30;
inline constexpr int32_t kNewRunCapacity = 10;

uint32_t NextStamp(TextEngine& engine) {
  // The counter is seeded once, from the host's time or from 0 without a host, then goes up by one
  // for each stamp.
  if (!engine.stampStarted) {
    engine.stampCounter = engine.host ? engine.host->GetTime() : 0;
    engine.stampStarted = true;
  }
  return engine.stampCounter++;
}

// Drops the runs at or beyond `length`, keeping the first.
void TruncateRuns(std::vector<TextRun>& runs, int32_t length) {
  std::vector<TextRun> kept;
  // The loop leaves out the closing entry, which is put back afterwards. With starts 0, 4 and 9
  // and a length of 4, only the run at 0 stays; it is kept even at length 0 so that an emptied
  // paragraph still has a format.
  for (size_t i = 0; i + 1 < runs.size(); ++i)
    if (i == 0 || runs[i].start < length) kept.push_back(runs[i]);
  kept.push_back({kRunEnd, 0});
  runs = std::move(kept);
  NormaliseRuns(runs, length);
}

void MeasureAll(TextEngine& engine, TextParagraph& paragraph, int32_t from) {
  // Measuring needs at least one run before the closing entry and a lead format; otherwise the
  // item values stay as they are.
  if (paragraph.runs.size() > 1 && paragraph.runs.front().format)
    MeasureItems(engine, paragraph, from, paragraph.ItemCount());
}

}  // namespace

// The new paragraph holds just its end item and one format. It is linked only when `previous` is
// given, and `number` is stored as passed without renumbering the paragraphs after it.
TextParagraph* CreateParagraph(TextEngine& engine, FormatHandle format, TextParagraph* previous,
                               int32_t number) {
  auto* paragraph = NewObject<TextParagraph>(engine);
  (void)InitEngineObject(*paragraph, TE_KIND_PARAGRAPH, kParagraphSize);
  paragraph->items.reserve(kNewItemCapacity);
  paragraph->items.push_back({});
  paragraph->itemCapacity = kNewItemCapacity;
  InitRunArray(paragraph->runs, format);
  paragraph->runCapacity = kNewRunCapacity;
  paragraph->stamp = NextStamp(engine);
  paragraph->sequence = number;
  paragraph->stateFlags = STATE_MEASURE | STATE_CHANGED;
  if (previous) {
    // The old successor is taken over before `previous->next` is overwritten; the other way round,
    // the rest of the chain would be lost.
    paragraph->next = previous->next;
    paragraph->previous = previous;
    if (previous->next) previous->next->previous = paragraph;
    previous->next = paragraph;
  }
  return paragraph;
}

void ReleaseParagraphLines(TextEngine& engine, TextParagraph* paragraph) {
  TextLine* line = paragraph->firstLine;
  while (line && line->paragraph == paragraph) {
    // Fetched before UnlinkLine, since the line can't be relied on afterwards.
    TextLine* next = NextLine(line);
    UnlinkLine(engine, line);
    line = next;
  }
  paragraph->firstLine = nullptr;
  // A frame whose lines were dropped may have taken the first-line field with them while later
  // frames still show the paragraph: no line may outlive it.
  if (TextFrame* head = FindFrameOfText(engine, paragraph))
    for (TextFrame* frame = head; frame; frame = frame->Next())
      for (TextLine* l = frame->lines; l;) {
        TextLine* next = l->Next();
        if (l->paragraph == paragraph) UnlinkLine(engine, l);
        l = next;
      }
}

// Accepts null. A graphic held by the last run's format is given back first; then lines, carets
// and chain links that refer to the paragraph are removed, and only then is it freed.
void DestroyParagraph(TextEngine& engine, TextParagraph* paragraph) {
  if (!paragraph) return;
  if (engine.host) {
    const FormatHandle last = LastRunFormat(*paragraph);
    if (last && engine.host->HasGraphic(last)) engine.host->ReleaseGraphic(last);
  }
  ReleaseParagraphLines(engine, paragraph);
  ClearPositionsOf(engine, paragraph);
  UnlinkObject(paragraph);
  FreeObject(engine, paragraph);
}

// Returns a paragraph of its own, linked to no chain. The two special positions are replaced
// before the range is put in order and clamped, so that they aren't compared as ordinary indexes;
// a reversed range is swapped.
TextParagraph* CopyParagraphRange(TextEngine& engine, const TextParagraph& paragraph, int32_t from,
                                  int32_t to) {
  const int32_t count = paragraph.ItemCount();
  if (from == kBeforeAll) from = 0;
  if (to == kAfterAll) to = count;
  if (from > to) std::swap(from, to);
  from = std::clamp(from, 0, count);
  to = std::clamp(to, from, count);
  auto* copy = CreateParagraph(engine, TEFindRunFormat(paragraph.runs, from), nullptr, 0);
  copy->items = ExtractItems(paragraph.items, from, to);
  GrowCapacity(copy->itemCapacity, to - from + 1, 0);
  copy->runs = ExtractRuns(paragraph.runs, from, to);
  GrowCapacity(copy->runCapacity, static_cast<int64_t>(copy->runs.size()), 0);
  // Replaces the stamp CreateParagraph has just drawn, so the copy carries the source's.
  // SplitParagraph gives its tail a new one afterwards.
  copy->stamp = paragraph.stamp;
  copy->reserved0 = paragraph.reserved0;
  MeasureAll(engine, *copy, 0);
  // The copy has just been through MeasureAll, so the measure flag set at creation is dropped.
  copy->stateFlags = STATE_CHANGED;
  return copy;
}

// Unlike CopyParagraphRange, this doesn't measure but leaves the measure flag set for later. The
// source needs at least one run, because its first format is read.
TextParagraph* CopyParagraph(TextEngine& engine, const TextParagraph& paragraph) {
  auto* copy = CreateParagraph(engine, paragraph.runs.front().format, nullptr, 0);
  copy->items = CopyItems(paragraph.items);
  copy->itemCapacity = std::max(paragraph.itemCapacity, paragraph.ItemCount() + 1);
  copy->runs = CopyRuns(paragraph.runs, paragraph.ItemCount());
  copy->runCapacity = std::max(paragraph.runCapacity, paragraph.RunCount() + 1);
  copy->stamp = paragraph.stamp;
  copy->reserved0 = paragraph.reserved0;
  copy->stateFlags = STATE_MEASURE | STATE_CHANGED;
  return copy;
}

// Returns the new second half, linked after `paragraph`, and sets `index` to 0, the same position
// seen from that half. Splitting "abcdef" at 2 leaves "ab" and returns "cdef".
TextParagraph* SplitParagraph(TextEngine& engine, TextParagraph* paragraph, int32_t& index) {
  const int32_t count = paragraph->ItemCount();
  index = std::clamp(index, 0, count);
  // The tail must be copied before its items and runs are cut from the paragraph.
  TextParagraph* tail = CopyParagraphRange(engine, *paragraph, index, count);
  tail->stamp = NextStamp(engine);
  DeleteItems(paragraph->items, index, count);
  TruncateRuns(paragraph->runs, index);
  InsertAfter(paragraph, tail);
  paragraph->stateFlags |= STATE_CHANGED;
  tail->stateFlags |= STATE_CHANGED;
  // Starts one item before the cut: that item was measured with a neighbour that has moved away,
  // and its kerning must go.
  MeasureAll(engine, *paragraph, std::max(0, index - 1));
  index = 0;
  return tail;
}

void UnifyParagraphFormats(TextEngine& engine, TextParagraph* paragraph) {
  if (!engine.host || paragraph->runs.size() < 2) return;
  const FormatHandle lead = paragraph->runs.front().format;
  // The first run supplies the lead format and the last entry only closes the array, so neither is
  // changed. The host's answers may make neighbouring runs alike, hence the normalising
  // afterwards.
  for (size_t i = 1; i + 1 < paragraph->runs.size(); ++i)
    paragraph->runs[i].format = engine.host->UnifyFormat(paragraph->runs[i].format, lead);
  NormaliseRuns(paragraph->runs, paragraph->ItemCount());
}

// `other` is only read and must not be `paragraph` itself, because its items are inserted straight
// from its array.
void AppendParagraph(TextEngine& engine, TextParagraph* paragraph, const TextParagraph& other,
                     int32_t& index) {
  // Pending measuring is done now, since the pass at the end covers only the items from the joint
  // onward.
  if (paragraph->stateFlags & STATE_MEASURE) {
    MeasureAll(engine, *paragraph, 0);
    paragraph->stateFlags &= static_cast<uint16_t>(~STATE_MEASURE);
  }
  const int32_t oldCount = paragraph->ItemCount();
  // The end item of `other` is left out, so the joined array keeps just the one it had.
  InsertItems(paragraph->items, paragraph->itemCapacity,
              std::span(other.items).first(static_cast<size_t>(other.ItemCount())), oldCount);
  // The closing entry is left off here and added once after both sets of runs. Starts from `other`
  // move by the old item count: with ten items before, a run at 4 starts at 14.
  std::vector<TextRun> runs(paragraph->runs.begin(), paragraph->runs.end() - 1);
  for (size_t i = 0; i + 1 < other.runs.size(); ++i)
    runs.push_back({other.runs[i].start + oldCount, other.runs[i].format});
  runs.push_back({kRunEnd, 0});
  GrowCapacity(paragraph->runCapacity, static_cast<int64_t>(runs.size()), 5);
  paragraph->runs = std::move(runs);
  NormaliseRuns(paragraph->runs, paragraph->ItemCount());
  index += other.ItemCount();
  UnifyParagraphFormats(engine, paragraph);
  // The last old item now has a new right neighbour, so measuring begins with it.
  MeasureAll(engine, *paragraph, std::max(0, oldCount - 1));
  paragraph->stateFlags |= STATE_CHANGED;
}

void JoinParagraphs(TextEngine& engine, TextParagraph* first, TextParagraph* second,
                    int32_t& index) {
  // Taken before appending, so it marks the joint: "abc" joined with "de" gives 3. `second` is
  // destroyed below and must not be used by the caller afterwards.
  index = first->ItemCount();
  int32_t ignored = 0;
  AppendParagraph(engine, first, *second, ignored);
  // Frames that showed the second paragraph as their text's start now show the first's chain.
  DestroyParagraph(engine, second);
  NumberParagraphs(first);
}

}  // namespace crv
