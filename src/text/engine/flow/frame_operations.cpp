// Creating, linking, unlinking, deleting, duplicating and splitting frames and frame chains.
#include <algorithm>
#include <vector>

#include "base/arithmetic.h"
#include "text/engine/engine_internal.h"

namespace crv {

// The new frame is registered with the engine but belongs to no chain and has no text; callers add
// those themselves.
int16_t CreateFrame(TextEngine& engine, uintptr_t hostData, TextFrame** frame, int32_t width,
                    int32_t height) {
  auto* created = NewObject<TextFrame>(engine);
  (void)InitEngineObject(*created, TE_KIND_FRAME, kFrameSize);
  created->hostData = hostData;
  created->width = width;
  created->height = height;
  created->defaultFormat = engine.defaultFormat;
  AddFrame(engine, created);
  *frame = created;
  return TE_OK;
}

// An unknown mode leaves the frame untouched, modeCompanion included.
void SetFrameMode(TextFrame* frame, uint16_t mode) {
  switch (mode) {
    case MODE_RECTANGLE:
    case MODE_AUTO_HEIGHT:
    case MODE_AUTO_WIDTH:
    case MODE_AUTO_BITS: {
      const uint16_t autoBits = frame->mode & MODE_AUTO_BITS;
      if (frame->ShapeKind() != 0) FreeFrameShape(frame);
      // Automatic bits add up: a frame with automatic height that is set to MODE_AUTO_WIDTH ends
      // with both. MODE_RECTANGLE clears them together; ClearModeBits takes off a single one.
      frame->mode = mode == MODE_RECTANGLE ? 0 : static_cast<uint16_t>(autoBits | mode);
      break;
    }
    case MODE_OUTLINE:
    case MODE_REGION: frame->mode = mode; break;
    default: return;
  }
  frame->modeCompanion = 0;
}

// Joins the chain that starts at next to the chain of frame. Next must be the head of a different
// chain, otherwise TE_ERR_MISSING comes back before anything has changed.
int16_t LinkFrames(TextEngine& engine, TextFrame* frame, TextFrame* next, bool recompose) {
  if (next->previous || ChainContains(ChainHead(frame), next)) return TE_ERR_MISSING;
  (void)MarkFrameParagraphs(frame);
  (void)MarkFrameParagraphs(next);
  // Both texts are read before the splice, while the two chains still have separate heads.
  TextParagraph* own = ChainHead(frame)->text;
  TextParagraph* other = next->text;
  SpliceChain(frame, next);
  // If just one chain has text, that text serves the joined chain; if both have, the text of next
  // is appended to the other.
  TextParagraph* text = own ? own : other;
  if (own && other && own != other) (void)AppendParagraphChain(own, other);
  SetFrameText(frame, text);
  NumberFrames(frame);
  // The chain and its text are joined by now, but composing is left to the caller.
  if (!recompose) return TE_OK;
  // Sequence numbers are comparable only after NumberFrames; composing starts at the earlier of
  // the two frames.
  TextFrame* earlier = frame->sequence <= next->sequence ? frame : next;
  earlier->stateFlags |= STATE_RECOMPOSE;
  return RecomposeFrameChain(engine, earlier);
}

// Takes a frame out of its chain and composes the remaining frames again from their head. The
// frame itself lives on without text or lines; one that stands alone is left as it is.
int16_t UnlinkFrame(TextEngine& engine, TextFrame* frame) {
  // The neighbour is looked up first, because the links are gone after UnlinkObject.
  TextFrame* neighbour = frame->Previous() ? frame->Previous() : frame->Next();
  if (!neighbour) return TE_OK;
  (void)MarkFrameParagraphs(neighbour);
  (void)MarkFrameParagraphs(frame);
  DestroyFrameLines(engine, neighbour, true);
  DestroyFrameLines(engine, frame, true);
  UnlinkObject(frame);
  frame->text = nullptr;
  frame->sequence = 0;
  NumberFrames(neighbour);
  TextFrame* head = ChainHead(neighbour);
  head->stateFlags |= STATE_RECOMPOSE;
  // The status is held back so that the removed frame gets its update entry even when composing
  // fails.
  const int16_t status = RecomposeChain(engine, head, nullptr);
  (void)SetUpdateEntry(engine, frame);
  return status;
}

// In a chain, the items shown by this frame are deleted with it, while text shown by other frames
// stays. A frame that stands alone takes its whole text with it.
int16_t DeleteFrame(TextEngine& engine, TextFrame* frame) {
  const bool linked = frame->previous || frame->next;
  if (linked) {
    // The items the frame showed go, range by range: consecutive lines of one paragraph.
    struct Range {
      TextParagraph* paragraph;
      int32_t start;
      int32_t end;
    };
    // The ranges must be collected before the lines are destroyed, as they are read from them. Two
    // lines of one paragraph with items 0 to 10 and 10 to 25 become a single range 0 to 25.
    std::vector<Range> ranges;
    for (TextLine* line = frame->lines; line; line = line->Next()) {
      if (!ranges.empty() && ranges.back().paragraph == line->paragraph)
        ranges.back().end = line->endItem;
      else
        ranges.push_back({line->paragraph, line->firstItem, line->endItem});
    }
    DestroyFrameLines(engine, frame, false);
    // One range per paragraph means that deleting it does not shift the item numbers of the next
    // range. Paragraphs emptied this way stay in the chain, since the result is not used.
    for (const Range& range : ranges)
      (void)DeleteParagraphItems(engine, range.paragraph, range.start, range.end);
  } else {
    DestroyText(engine, frame);
  }
  // Any remaining frame will do to find the chain again, but it has to be fetched before the links
  // are cut.
  TextFrame* rest = frame->Next() ? frame->Next() : frame->Previous();
  UnlinkObject(frame);
  frame->text = nullptr;
  FreeFrame(engine, frame);
  if (!rest) return TE_OK;
  NumberFrames(rest);
  TextFrame* head = ChainHead(rest);
  head->stateFlags |= STATE_RECOMPOSE;
  (void)MarkFrameParagraphs(head);
  return RecomposeChain(engine, head, nullptr);
}

// Makes an unlinked copy holding the text this frame shows, not the text of the whole chain;
// DuplicateFrameWithText copies the latter. The copy is flagged for composing but not composed
// here.
int16_t DuplicateFrame(TextEngine& engine, TextFrame* frame, uintptr_t hostData, TextFrame** copy) {
  TextFrame* created = nullptr;
  if (const int16_t status = CreateFrame(engine, hostData, &created, frame->width, frame->height))
    return status;
  TextParagraph* text = nullptr;
  // The first paragraph copied becomes the head of the new text, and later ones are appended to
  // it.
  auto append = [&](TextParagraph* paragraph) {
    if (!text) {
      text = paragraph;
    } else {
      (void)AppendParagraphChain(text, paragraph);
    }
  };
  if (frame->lines) {
    for (TextLine* line = frame->lines; line;) {
      TextParagraph* paragraph = line->paragraph;
      const int32_t start = line->firstItem;
      int32_t end = line->endItem;
      TextLine* next = line->Next();
      while (next && next->paragraph == paragraph) {
        end = next->endItem;
        next = next->Next();
      }
      append(CopyParagraphRange(engine, *paragraph, start, end));
      line = next;
    }
  } else if (!frame->previous && frame->text) {
    TextParagraph* chain = nullptr;
    (void)CopyParagraphChain(engine, &chain, frame->text);
    text = chain;
  }
  created->text = text;
  // A region is not carried over, so such a copy becomes a rectangle; the other modes are kept.
  created->mode = frame->ShapeKind() == MODE_REGION ? 0 : frame->mode;
  if (frame->ShapeKind() == MODE_OUTLINE) created->outline = frame->outline;
  created->verticalAlignment = frame->verticalAlignment;
  created->direction[0] = frame->direction[0];
  created->direction[1] = frame->direction[1];
  created->stateFlags |= STATE_RECOMPOSE | STATE_RECOMPOSE_WHOLE;
  *copy = created;
  return TE_OK;
}

// Cuts a chain between two adjacent frames and divides the text at the first line shown from next
// onwards. Both halves are then composed, the first one before the second.
int16_t SplitChainAt(TextEngine& engine, TextFrame* frame, TextFrame* next) {
  if (frame->Next() != next) return TE_ERR_MISSING;
  TextParagraph* text = ChainHead(frame)->text;
  TextParagraph* second = nullptr;
  // Empty frames are skipped. If none of the frames from next on has a line, second stays null and
  // next gets no text.
  for (TextFrame* f = next; f; f = f->Next()) {
    if (!f->lines) continue;
    TextLine* line = f->lines;
    TextParagraph* paragraph = line->paragraph;
    // A line that starts at item 0 begins its paragraph, so the cut falls between paragraphs;
    // otherwise the paragraph is split at the line's first item.
    if (line->firstItem == 0) {
      second = paragraph;
    } else {
      int32_t at = line->firstItem;
      second = SplitParagraph(engine, paragraph, at);
    }
    break;
  }
  frame->next = nullptr;
  next->previous = nullptr;
  if (second) {
    // Without a predecessor, second is the start of the text: it moves to next as a whole, and the
    // first half is left empty.
    if (second->previous) {
      second->previous->next = nullptr;
      second->previous = nullptr;
    } else {
      SetFrameText(frame, nullptr);
    }
    NumberParagraphs(second);
  }
  if (second == text) SetFrameText(frame, nullptr);
  SetFrameText(next, second);
  NumberFrames(next);
  frame->stateFlags |= STATE_RECOMPOSE;
  // An error here returns with the chain already cut and next not yet composed.
  if (const int16_t status = RecomposeFrameChain(engine, ChainHead(frame))) return status;
  DestroyFrameLines(engine, next, true);
  next->stateFlags |= STATE_RECOMPOSE;
  return RecomposeChain(engine, next, nullptr);
}

// Counts from 1 and returns -1 when the frame or line is not found. The caret's line is compared
// by address, not read, so a line that no longer exists simply fails to match.
int32_t LineIndexOfPosition(const TextEngine& engine, const TextPosition& position) {
  const TextCaret& caret = position.anchor;
  if (!caret.frame || !caret.line || !FindFrame(engine, caret.frame)) return -1;
  int32_t number = 1;
  for (const TextLine* line = caret.frame->lines; line; line = line->Next(), ++number)
    if (line == caret.line) return number;
  return -1;
}

// Extends caretBox by the lines from caretFirstLine to caretLastLine, counted from 1 and both
// included.
void LinesBox(TextFrame* frame, FrameUpdate& range) {
  int32_t number = 1;
  Box box = range.caretBox;
  for (TextLine* line = frame->lines; line; line = line->Next(), ++number)
    if (number >= range.caretFirstLine && number <= range.caretLastLine)
      box = UnionTextRect(box, LineBox(*line));
  // The right edge is fixed before x moves left. A box at 40, 100 wide, in a frame of 300 has its
  // right edge at 140 and becomes x 0, width 300.
  const int64_t right = int64_t{box.x} + box.width;
  box.x = std::min(box.x, 0);
  box.width = Saturate<int32_t>(std::max<int64_t>(right - box.x, frame->width));
  range.caretBox = box;
}

}  // namespace crv

namespace crv {

void ClearModeBits(TextFrame* frame, uint16_t bits) {
  frame->mode &= static_cast<uint16_t>(~bits);
  frame->modeCompanion = 0;
}

// The comparison has to come before the new values are stored; the result tells whether either one
// differed.
bool SetWidthHeight(TextFrame* frame, int32_t width, int32_t height) {
  const bool changed = frame->width != width || frame->height != height;
  frame->width = width;
  frame->height = height;
  return changed;
}

bool SetWidthOnly(TextFrame* frame, int32_t width) {
  const bool changed = frame->width != width;
  frame->width = width;
  return changed;
}

bool SetHeightOnly(TextFrame* frame, int32_t height) {
  const bool changed = frame->height != height;
  frame->height = height;
  return changed;
}

// Sets just the sizes that the mode does not determine itself, and returns whether one of them
// changed.
bool SetFrameSize(TextFrame* frame, int32_t width, int32_t height) {
  switch (frame->mode) {
    case MODE_OUTLINE:
    // The size is stored but reported as unchanged, because lines in a shape are placed by its
    // region and not by width and height.
    case MODE_REGION: (void)SetWidthHeight(frame, width, height); return false;
    case MODE_AUTO_HEIGHT: return SetWidthOnly(frame, width);
    case MODE_AUTO_WIDTH: return SetHeightOnly(frame, height);
    // MODE_AUTO_BITS comes here too: both values are stored, and EndFrame later replaces them with
    // measured ones.
    default: return SetWidthHeight(frame, width, height);
  }
}

// Works on a copy, so the caller keeps its region.
int16_t SetFrameRegion(TextEngine& engine, TextFrame* frame, const SpanRegion* region) {
  if (!region) return TE_ERR_MISSING;
  auto copy = CreateSpanRegion(region->step);
  // The old shape is still in place here, so a failed copy leaves the frame as it was.
  if (!copy || CopySpanRegion(copy.get(), region) != TE_OK) return TE_ERR_MEMORY;
  FreeFrameShape(frame);
  frame->shapeSize = copy->Count();
  frame->region = std::move(copy);
  frame->mode = MODE_REGION;
  frame->stateFlags |= STATE_RECOMPOSE;
  return RecomposeFrameChain(engine, frame);
}

// Hands the region over to the caller, or null if there was none, and composes the frame without
// it.
std::unique_ptr<SpanRegion> TakeFrameRegion(TextEngine& engine, TextFrame* frame) {
  // Moved out before FreeFrameShape, which would otherwise release it with the shape.
  std::unique_ptr<SpanRegion> region = std::move(frame->region);
  FreeFrameShape(frame);
  frame->stateFlags |= STATE_RECOMPOSE;
  (void)RecomposeFrameChain(engine, frame);
  return region;
}

// Null means either no region or a failed copy. A caller that has to tell them apart tests the
// frame's region first, as DuplicateFrameShape does.
std::unique_ptr<SpanRegion> CopyFrameRegion(const TextFrame& frame) {
  if (!frame.region) return nullptr;
  auto copy = CreateSpanRegion(frame.region->step);
  if (copy && CopySpanRegion(copy.get(), frame.region.get()) != TE_OK) copy.reset();
  return copy;
}

int16_t ClearFrameRegion(TextEngine& engine, TextFrame* frame) {
  if (frame->ShapeKind() != MODE_OUTLINE && frame->ShapeKind() != MODE_REGION) return TE_OK;
  FreeFrameShape(frame);
  frame->stateFlags |= STATE_RECOMPOSE;
  return RecomposeFrameChain(engine, frame);
}

// Copies the text of the whole chain, whichever of its frames is given, and leaves composing for
// later.
int16_t DuplicateFrameWithText(TextEngine& engine, TextFrame* frame, uintptr_t hostData,
                               TextFrame** copy) {
  if (const int16_t status = CreateFrame(engine, hostData, copy, frame->width, frame->height))
    return status;
  if (TextParagraph* text = ChainHead(frame)->text) {
    TextParagraph* chain = nullptr;
    (void)CopyParagraphChain(engine, &chain, text);
    (*copy)->text = chain;
  }
  (*copy)->mode = frame->ShapeKind() == MODE_REGION ? 0 : frame->mode;
  (*copy)->stateFlags |= STATE_RECOMPOSE | STATE_RECOMPOSE_WHOLE;
  return TE_OK;
}

int16_t DuplicateFrameShape(TextEngine& engine, TextFrame* frame, uintptr_t hostData,
                            TextFrame** copy) {
  // The region is copied before the frame is created, so a failed copy leaves no new frame behind.
  std::unique_ptr<SpanRegion> region;
  if (frame->ShapeKind() == MODE_REGION && frame->region) {
    region = CopyFrameRegion(*frame);
    if (!region) return TE_ERR_MEMORY;
  }
  if (const int16_t status = CreateFrame(engine, hostData, copy, frame->width, frame->height))
    return status;
  (*copy)->mode = frame->mode;
  (*copy)->outline = frame->outline;
  (*copy)->region = std::move(region);
  if ((*copy)->region) (*copy)->shapeSize = (*copy)->region->Count();
  return TE_OK;
}

// Refuses a frame that has a successor. Unlike DeleteFrame, it deletes no items itself and starts
// no composing.
int16_t DestroyFrame(TextEngine& engine, TextFrame* frame) {
  if (frame->next) return TE_ERR_FAILED;
  if (frame->previous) UnlinkObject(frame);
  FreeFrame(engine, frame);
  return TE_OK;
}

// Replaces a frame of a chain by an unlinked copy with the text it showed. The copy comes first
// because it is made from the lines that DeleteFrame destroys. On success the old frame is gone,
// and callers must go on with the pointer stored in frame.
int16_t SplitOffFrame(TextEngine& engine, TextFrame** frame) {
  TextFrame* copy = nullptr;
  if (const int16_t status = DuplicateFrame(engine, *frame, (*frame)->hostData, &copy))
    return status;
  if (const int16_t status = DeleteFrame(engine, *frame)) {
    (void)DeleteFrame(engine, copy);
    return status;
  }
  *frame = copy;
  copy->stateFlags |= STATE_RECOMPOSE;
  return RecomposeFrameChain(engine, copy);
}

// Index counts from 1, so index 3 reads items[2]. At 0 or below the answer is a paragraph end in
// the format of the first run; past the last item it is an empty record. In both cases flags stays
// 2.
ItemInfo ItemInfoAt(TextEngine& engine, const TextParagraph& paragraph, int32_t index,
                    uint8_t& flags) {
  flags = 2;
  if (index <= 0) {
    ItemInfo info;
    info.code = CODE_PARAGRAPH_END;
    info.format = paragraph.runs.front().format;
    return info;
  }
  if (index > paragraph.ItemCount()) return {};
  flags = paragraph.items[static_cast<size_t>(index) - 1].flags;
  return GetItemInfo(engine, paragraph, index);
}

// An index out of range is clamped, not refused: 0 reads the first entry, and anything past the
// end reads items[ItemCount()], so items must hold one entry beyond the count.
uint16_t ItemCodeAt(const TextParagraph& paragraph, int32_t index) {
  const int32_t at = std::clamp(index - 1, 0, paragraph.ItemCount());
  return paragraph.items[static_cast<size_t>(at)].code;
}

}  // namespace crv
