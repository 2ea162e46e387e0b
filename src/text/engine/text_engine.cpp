// The call interface: handle checks, the instance's life, frames and texts.
#include "text/engine/text_engine.h"

#include <algorithm>

#include "base/arithmetic.h"
#include "text/engine/engine_internal.h"

namespace crv {

// Puts the engine's internal operations behind guarded calls on one instance. Calls that take a
// frame or a text check the handle before they use it, and those that take a paragraph as a text
// mostly go to the head of its chain first. A changing call usually clears the update list, alters
// the frames or paragraphs, recomposes the chain and then passes the list out through the optional
// `updates`. The list, the line table and the last export are kept in the instance, so a later
// call can overwrite what an earlier one returned.
TextEngine::TextEngine() = default;
namespace {

// Frees what an instance holds.
void ReleaseInstance(TextEngine& engine) {
  // No test of `initialized` comes first, so this runs in full on an instance that was never set
  // up or was already released.
  FreeUpdateList(engine);
  engine.lineInfo = {};
  FreeWidthCache(engine);
  engine.formatSet = {};
  engine.formatRuns = {};
  engine.formatRunCapacity = 4;
  engine.exportResult.reset();
  engine.indexTable = {};
  engine.snapshot = {};
  // These are plain pointers into objects owned by the `objects` map, so they are cleared before
  // the map is emptied and none is left pointing at a freed frame or paragraph.
  engine.frameList = nullptr;
  engine.currentFrame = nullptr;
  engine.measuring = {};
  engine.current = EmptyPosition();
  engine.selection = EmptyPosition();
  engine.selectionParagraph = nullptr;
  // Frames, their lines and shapes, and every text go with the objects they are.
  engine.objects.clear();
  engine.initialized = false;
}

bool BadFrame(const TextEngine& engine, const TextFrame* frame) {
  return !FindFrame(engine, frame);
}

// `updates` may be null when the caller does not want the list; otherwise it receives a pointer to
// the instance's own list, which the caller must not free.
void Hand(TextEngine& engine, const FrameUpdate** updates) {
  if (updates) *updates = UpdateList(engine);
}

// Changing calls recompose the affected chain and hand back the update list.
int16_t Recompose(TextEngine& engine, TextFrame* frame, TextParagraph* from,
                  const FrameUpdate** updates) {
  // Composition starts at the paragraph `from` but always on the head of the frame chain, so
  // callers may pass a frame from the middle. The list is handed out even when the status is an
  // error.
  const int16_t status = RecomposeChain(engine, ChainHead(frame), from);
  Hand(engine, updates);
  return status;
}

}  // namespace

// A destructor can return no status, so the result is dropped. The release runs while all members
// still exist.
TextEngine::~TextEngine() {
  (void)GuardedCall([&]() -> int16_t {
    ReleaseInstance(*this);
    return TE_OK;
  });
}

// Starting again on a live instance first releases everything it held, so handles from before the
// call are no longer valid.
int16_t TEInitialize(TextEngine& engine, TextHost* holder) {
  return GuardedCall([&]() -> int16_t {
    (void)TETerminate(engine);
    engine.host = holder;
    engine.frameList = nullptr;
    InitUpdateList(engine);
    // On failure the call leaves before `initialized` is set, and the release above has already
    // cleared that flag.
    if (const int16_t status = InitWidthCache(engine)) return status;
    engine.formatSet.clear();
    engine.formatRunCapacity = 4;
    engine.formatRuns.clear();
    engine.current = EmptyPosition();
    engine.selection = EmptyPosition();
    engine.updatesEnabled = 1;
    engine.initialized = true;
    return TE_OK;
  });
}

int16_t TETerminate(TextEngine& engine) {
  return GuardedCall([&]() -> int16_t {
    ReleaseInstance(engine);
    return TE_OK;
  });
}

int16_t TESuspendUpdates(TextEngine& engine) {
  return GuardedCall([&]() -> int16_t {
    // Only the flag changes here; nothing is recomposed or reported until updates are resumed or a
    // call forces them on.
    engine.updatesEnabled = 0;
    return TE_OK;
  });
}

int16_t TEResumeUpdates(TextEngine& engine, const FrameUpdate** updates) {
  return GuardedCall([&]() -> int16_t {
    // The flag is raised before the marked frames are recomposed, since that work is what the
    // suspension held back. The current position is refreshed last because recomposition may have
    // replaced the lines it refers to.
    engine.updatesEnabled = 1;
    ResetUpdateList(engine);
    RecomposeMarked(engine);
    RefreshCurrentPosition(engine);
    Hand(engine, updates);
    return TE_OK;
  });
}

int16_t TERecomposeFrame(TextEngine& engine, TextFrame* frame, const FrameUpdate** updates) {
  return GuardedCall([&]() -> int16_t {
    if (BadFrame(engine, frame)) return TE_ERR_BAD_OBJECT;
    return RecomposeAndReport(engine, frame, updates);
  });
}

int16_t TERecomposeFrameNow(TextEngine& engine, TextFrame* frame, const FrameUpdate** updates) {
  return GuardedCall([&]() -> int16_t {
    if (BadFrame(engine, frame)) return TE_ERR_BAD_OBJECT;
    // Updates are forced on for this one call and the earlier value is put back, rather than a
    // fixed 0, so the call behaves alike whether or not updates were suspended.
    const uint16_t enabled = engine.updatesEnabled;
    engine.updatesEnabled = 1;
    const int16_t status = RecomposeAndReport(engine, frame, updates);
    // The frame has just been composed, so its pending mark is dropped; otherwise resuming updates
    // would find it still marked.
    frame->stateFlags &= static_cast<uint16_t>(~STATE_RECOMPOSE);
    engine.updatesEnabled = enabled;
    return status;
  });
}

int16_t TESetDefaultFormat(TextEngine& engine, FormatHandle format) {
  return GuardedCall([&]() -> int16_t {
    // Stored only: no frame is marked or recomposed by this call.
    engine.defaultFormat = format;
    return TE_OK;
  });
}

int16_t TESetHighlightMode(TextEngine& engine, uint16_t mode) {
  return GuardedCall([&]() -> int16_t {
    engine.highlightMode = mode;
    return TE_OK;
  });
}

int16_t TECreateFrame(TextEngine& engine, uintptr_t hostData, TextFrame** frame, int32_t width,
                      int32_t height) {
  return GuardedCall([&]() -> int16_t {
    if (!frame) return TE_ERR_MISSING;
    // Zero is accepted for either side; only negative sizes are refused.
    if (width < 0 || height < 0) return TE_ERR_BAD_ARG;
    return CreateFrame(engine, hostData, frame, width, height);
  });
}

int16_t TEDuplicateFrame(TextEngine& engine, TextFrame* frame, uintptr_t hostData,
                         TextFrame** copy) {
  return GuardedCall([&]() -> int16_t {
    if (BadFrame(engine, frame) || !copy) return TE_ERR_BAD_OBJECT;
    return DuplicateFrame(engine, frame, hostData, copy);
  });
}

int16_t TESplitOffFrame(TextEngine& engine, TextFrame** frame, const FrameUpdate** updates) {
  return GuardedCall([&]() -> int16_t {
    // `frame` is the address of the caller's handle and goes on to SplitOffFrame as such, so both
    // the address and the handle in it are checked.
    if (!frame || BadFrame(engine, *frame)) return TE_ERR_BAD_OBJECT;
    ResetUpdateList(engine);
    const int16_t status = SplitOffFrame(engine, frame);
    Hand(engine, updates);
    return status;
  });
}

int16_t TEDeleteFrame(TextEngine& engine, TextFrame* frame, const FrameUpdate** updates) {
  return GuardedCall([&]() -> int16_t {
    if (BadFrame(engine, frame)) return TE_ERR_BAD_OBJECT;
    ResetUpdateList(engine);
    const int16_t status = DeleteFrame(engine, frame);
    Hand(engine, updates);
    return status;
  });
}

int16_t TEDestroyObject(TextEngine& engine, EngineObjectHeader* object) {
  return GuardedCall([&]() -> int16_t {
    if (IsParagraph(engine, object)) {
      // Any paragraph of a text stands for the whole text, so the chain is destroyed from its
      // head.
      TextParagraph* text = ChainHead(static_cast<TextParagraph*>(object));
      for (TextFrame* f = FirstFrame(engine); f; f = NextFrame(f))
        if (f->text == text) {
          // Lines point to paragraphs, so they go before the paragraphs do, and the frame's text
          // pointer is cleared with them.
          DestroyFrameLines(engine, f, true);
          f->text = nullptr;
        }
      DestroyParagraphChain(engine, text);
      return TE_OK;
    }
    // The cast alone reads nothing; the object is used as a frame only after the null, kind and
    // frame list checks below have passed.
    auto* frame = static_cast<TextFrame*>(object);
    if (object && IsLive(engine, object, TE_KIND_FRAME) && FindFrame(engine, frame))
      return DestroyFrame(engine, frame);
    return TE_ERR_BAD_OBJECT;
  });
}

int16_t TESetFrameSize(TextEngine& engine, TextFrame* frame, const FrameUpdate** updates,
                       int32_t width, int32_t height) {
  return GuardedCall([&]() -> int16_t {
    if (BadFrame(engine, frame)) return TE_ERR_BAD_OBJECT;
    if (width < 0 || height < 0) return TE_ERR_BAD_ARG;
    ResetUpdateList(engine);
    // An unchanged size skips recomposition and hands back the list as it was just reset.
    const bool changed = SetFrameSize(frame, width, height);
    if (changed) {
      frame->stateFlags |= STATE_RECOMPOSE;
      (void)RecomposeFrameChain(engine, frame);
      // Covers a size that did not come out as asked though nothing was reported: if 50 high was
      // requested and recomposition left 80, an entry is still made so that the host learns the
      // real size.
      if (engine.updateCount == 0 && (frame->width != width || frame->height != height))
        (void)SetUpdateEntry(engine, frame);
    }
    Hand(engine, updates);
    return TE_OK;
  });
}

namespace {

// Shared by the four calls that switch automatic height or width; `bit` selects the direction. The
// frame is marked and recomposed even when the mode already had the wanted value.
int16_t SetAutoSize(TextEngine& engine, TextFrame* frame, uint16_t bit, bool on,
                    const FrameUpdate** updates) {
  if (BadFrame(engine, frame)) return TE_ERR_BAD_OBJECT;
  ResetUpdateList(engine);
  if (on)
    SetFrameMode(frame, bit);
  else
    ClearModeBits(frame, bit);
  frame->stateFlags |= STATE_RECOMPOSE;
  const int16_t status = RecomposeFrameChain(engine, frame);
  // At least one entry is reported, so the host hears about the frame even when recomposition
  // listed nothing.
  if (engine.updateCount == 0) (void)SetUpdateEntry(engine, frame);
  Hand(engine, updates);
  return status;
}

}  // namespace

int16_t TEEnableAutoHeight(TextEngine& engine, TextFrame* frame, const FrameUpdate** updates) {
  return GuardedCall(
      [&]() -> int16_t { return SetAutoSize(engine, frame, MODE_AUTO_HEIGHT, true, updates); });
}
int16_t TEDisableAutoHeight(TextEngine& engine, TextFrame* frame, const FrameUpdate** updates) {
  return GuardedCall(
      [&]() -> int16_t { return SetAutoSize(engine, frame, MODE_AUTO_HEIGHT, false, updates); });
}
int16_t TEEnableAutoWidth(TextEngine& engine, TextFrame* frame, const FrameUpdate** updates) {
  return GuardedCall(
      [&]() -> int16_t { return SetAutoSize(engine, frame, MODE_AUTO_WIDTH, true, updates); });
}
int16_t TEDisableAutoWidth(TextEngine& engine, TextFrame* frame, const FrameUpdate** updates) {
  return GuardedCall(
      [&]() -> int16_t { return SetAutoSize(engine, frame, MODE_AUTO_WIDTH, false, updates); });
}

int16_t TEGetAutoHeight(TextEngine& engine, TextFrame* frame, uint16_t* flag) {
  return GuardedCall([&]() -> int16_t {
    if (BadFrame(engine, frame)) return TE_ERR_BAD_OBJECT;
    // The result is the mode bit itself, not 0 or 1, so callers should test it for nonzero.
    if (flag) *flag = frame->mode & MODE_AUTO_HEIGHT;
    return TE_OK;
  });
}

int16_t TEGetAutoWidth(TextEngine& engine, TextFrame* frame, uint16_t* flag) {
  return GuardedCall([&]() -> int16_t {
    if (BadFrame(engine, frame)) return TE_ERR_BAD_OBJECT;
    if (flag) *flag = frame->mode & MODE_AUTO_WIDTH;
    return TE_OK;
  });
}

int16_t TESetFrameRegion(TextEngine& engine, TextFrame* frame, const SpanRegion* region,
                         const FrameUpdate** updates) {
  return GuardedCall([&]() -> int16_t {
    if (BadFrame(engine, frame)) return TE_ERR_BAD_OBJECT;
    // A null region is an error and does not clear the present one; that is the job of the
    // separate clearing call.
    if (!region) return TE_ERR_MISSING;
    ResetUpdateList(engine);
    const int16_t status = SetFrameRegion(engine, frame, region);
    Hand(engine, updates);
    return status;
  });
}

int16_t TEClearFrameRegion(TextEngine& engine, TextFrame* frame, const FrameUpdate** updates) {
  return GuardedCall([&]() -> int16_t {
    if (BadFrame(engine, frame)) return TE_ERR_BAD_OBJECT;
    ResetUpdateList(engine);
    const int16_t status = ClearFrameRegion(engine, frame);
    Hand(engine, updates);
    return status;
  });
}

int16_t TESetVerticalAlignment(TextEngine& engine, TextFrame* frame, int32_t alignment) {
  return GuardedCall([&]() -> int16_t {
    if (BadFrame(engine, frame)) return TE_ERR_BAD_OBJECT;
    // Only a real change marks the frame. The lines are not moved here and no update list is
    // returned; the mark leaves that to later work.
    if (frame->verticalAlignment != alignment) frame->stateFlags |= STATE_REPLACE;
    frame->verticalAlignment = alignment;
    return TE_OK;
  });
}

int16_t TEGetTextBounds(TextEngine& engine, TextFrame* frame, Box* rect) {
  return GuardedCall([&]() -> int16_t {
    if (BadFrame(engine, frame)) return TE_ERR_BAD_OBJECT;
    if (rect) *rect = TextBoundsOf(*frame);
    return TE_OK;
  });
}

int16_t TEGetFrameLines(TextEngine& engine, TextFrame* frame, const LineInfo** lines,
                        uint16_t* count, uint16_t* continues) {
  return GuardedCall([&]() -> int16_t {
    if (BadFrame(engine, frame)) return TE_ERR_BAD_OBJECT;
    const int32_t n = LineCount(frame);
    // The reported count stops at 65535, while the table below still holds every line.
    if (count) *count = static_cast<uint16_t>(std::min(n, 65535));
    if (continues) *continues = TextContinues(*frame);
    // With no lines `lines` is not written, so the caller has to look at the count before using
    // the pointer.
    if (n == 0) return TE_OK;
    // One entry more than there are lines leaves room for the closing entry, whose line is null.
    const std::span<LineInfo> table = ReserveLineInfo(engine, static_cast<size_t>(n) + 1);
    size_t i = 0;
    // The y reported includes the line's offset, and the sum is clamped instead of overflowing.
    for (TextLine* line = frame->lines; line; line = line->Next(), ++i)
      table[i] = {line, line->x, SaturateAdd(line->y, line->offset), line->usedWidth, {}};
    if (lines) *lines = table.data();
    return TE_OK;
  });
}

int16_t TEGetFrameDepth(TextEngine& engine, TextFrame* frame, int32_t* depth, int32_t* items) {
  return GuardedCall([&]() -> int16_t {
    if (BadFrame(engine, frame)) return TE_ERR_BAD_OBJECT;
    int32_t lowest = 0;
    const TextLine* last = nullptr;
    for (const TextLine* line = frame->lines; line; line = line->Next()) {
      // The first line sets the value and later ones can only raise it, so a single line at -5
      // gives -5, not 0, and lines at 12, 30 and 24 give 30. The offset is left out on purpose of
      // the measure: this is the depth as composed.
      lowest = last ? std::max(lowest, line->y) : line->y;
      last = line;
    }
    // Items of earlier paragraphs are added to the last line's end: with paragraphs of 10 and 20
    // items before it and an end at 7, the result is 37. The sum is kept in 64 bits and clamped to
    // 32 at the end.
    int64_t before = 0;
    if (last && last->paragraph)
      for (const TextParagraph* p = last->paragraph->Previous(); p; p = p->Previous())
        before += p->ItemCount();
    if (depth) *depth = lowest;
    if (items) *items = last ? Saturate<int32_t>(before + last->endItem) : 0;
    return TE_OK;
  });
}

int16_t TELinkFrames(TextEngine& engine, TextFrame* frame, TextFrame* next,
                     const FrameUpdate** updates) {
  return GuardedCall([&]() -> int16_t {
    if (BadFrame(engine, frame) || BadFrame(engine, next)) return TE_ERR_BAD_OBJECT;
    ResetUpdateList(engine);
    const int16_t status = LinkFrames(engine, frame, next, true);
    Hand(engine, updates);
    return status;
  });
}

int16_t TEJoinFrames(TextEngine& engine, TextFrame* frame, TextFrame* next,
                     const FrameUpdate** updates) {
  return GuardedCall([&]() -> int16_t {
    if (BadFrame(engine, frame) || BadFrame(engine, next)) return TE_ERR_BAD_OBJECT;
    ResetUpdateList(engine);
    // Both texts are noted before linking, because linking may change which text each frame holds.
    TextParagraph* former = next->text;
    TextParagraph* own = ChainHead(frame)->text;
    if (const int16_t status = LinkFrames(engine, frame, next, false)) return status;
    // A previous paragraph in front of `former` shows that linking put it behind the other text.
    // The two paragraphs at that seam are then merged into one, which is what sets this call apart
    // from plain linking.
    if (former && own && former != own && former->previous) {
      int32_t index = 0;
      JoinParagraphs(engine, former->Previous(), former, index);
    }
    frame->stateFlags |= STATE_RECOMPOSE;
    const int16_t status = RecomposeFrameChain(engine, ChainHead(frame));
    Hand(engine, updates);
    return status;
  });
}

int16_t TEUnlinkFrame(TextEngine& engine, TextFrame* frame, const FrameUpdate** updates) {
  return GuardedCall([&]() -> int16_t {
    if (BadFrame(engine, frame)) return TE_ERR_BAD_OBJECT;
    ResetUpdateList(engine);
    const int16_t status = UnlinkFrame(engine, frame);
    Hand(engine, updates);
    return status;
  });
}

int16_t TEGetFrameText(TextEngine& engine, TextFrame* frame, TextParagraph** text) {
  return GuardedCall([&]() -> int16_t {
    if (BadFrame(engine, frame)) return TE_ERR_BAD_OBJECT;
    if (text) *text = frame->text;
    return TE_OK;
  });
}

int16_t TEAppendText(TextEngine& engine, TextFrame* frame, const TextSource& source,
                     const FrameUpdate** updates) {
  return GuardedCall([&]() -> int16_t {
    if (BadFrame(engine, frame)) return TE_ERR_BAD_OBJECT;
    TextParagraph* built = nullptr;
    // The new paragraphs are built before anything else is touched, so a source that fails leaves
    // the frame's text and the update list as they were.
    if (const int16_t status = BuildChainFromSource(engine, &built, source)) return status;
    ResetUpdateList(engine);
    // The text hangs on the first frame of a chain, so any frame of it may be passed in.
    TextFrame* head = ChainHead(frame);
    if (head->text)
      (void)AppendParagraphChain(head->text, built);
    else
      SetFrameText(head, built);
    return Recompose(engine, head, built, updates);
  });
}

int16_t TEReplaceText(TextEngine& engine, TextParagraph* text, const TextSource& source,
                      const FrameUpdate** updates) {
  return GuardedCall([&]() -> int16_t {
    // Cleared first, so a caller whose call fails early is not left holding an old list.
    if (updates) *updates = nullptr;
    if (!IsParagraph(engine, text)) return TE_ERR_BAD_OBJECT;
    text = ChainHead(text);
    TextFrame* frame = FindFrameOfText(engine, text);
    // A text that no frame shows cannot be replaced, since there would be nowhere to put the new
    // one.
    if (!frame) return TE_ERR_MISSING;
    TextParagraph* built = nullptr;
    if (const int16_t status = BuildChainFromSource(engine, &built, source)) return status;
    ResetUpdateList(engine);
    // The order matters: the lines of the chain go first because they refer to the old paragraphs,
    // then the frame is given the new text, and only then is the old chain destroyed.
    for (TextFrame* f = frame; f; f = f->Next()) DestroyFrameLines(engine, f, true);
    SetFrameText(frame, built);
    DestroyParagraphChain(engine, text);
    return Recompose(engine, frame, built, updates);
  });
}

int16_t TEExportText(TextEngine& engine, TextParagraph* text, const TextSource** source) {
  return GuardedCall([&]() -> int16_t {
    if (!IsParagraph(engine, text)) return TE_ERR_BAD_OBJECT;
    auto result = std::make_unique<TextSource>();
    WriteChainToSource(engine, *result, ChainHead(text));
    // The export is finished before it replaces the former one, which is freed here; a pointer
    // from an earlier export ends with it. The instance stays the owner.
    engine.exportResult = std::move(result);
    if (source) *source = engine.exportResult.get();
    return TE_OK;
  });
}

int16_t TECopyText(TextEngine& engine, TextParagraph* text, TextParagraph** copy) {
  return GuardedCall([&]() -> int16_t {
    if (!IsParagraph(engine, text) || !copy) return TE_ERR_BAD_OBJECT;
    return CopyParagraphChain(engine, copy, ChainHead(text));
  });
}

int16_t TEAttachText(TextEngine& engine, TextFrame* frame, TextParagraph* text,
                     const FrameUpdate** updates) {
  return GuardedCall([&]() -> int16_t {
    if (BadFrame(engine, frame)) return TE_ERR_BAD_OBJECT;
    if (!IsParagraph(engine, text)) return TE_ERR_BAD_OBJECT;
    text = ChainHead(text);
    TextFrame* head = ChainHead(frame);
    // A text shown by another chain, or this chain's own, is not attached twice.
    for (TextFrame* f = FirstFrame(engine); f; f = NextFrame(f))
      if (f->text == text) return TE_ERR_MISSING;
    if (head->text && ChainContains(head->text, text)) return TE_ERR_MISSING;
    ResetUpdateList(engine);
    if (head->text)
      (void)AppendParagraphChain(head->text, text);
    else
      SetFrameText(head, text);
    // Numbering and marking come before recomposition, so the attached paragraphs are numbered for
    // their new place and flagged for measuring when the composer reaches them.
    NumberParagraphs(text);
    SetChainFlags(text, STATE_MEASURE | STATE_CHANGED, 0);
    return Recompose(engine, head, text, updates);
  });
}

int16_t TEDeleteText(TextEngine& engine, TextParagraph* text, const FrameUpdate** updates) {
  return GuardedCall([&]() -> int16_t {
    if (!IsParagraph(engine, text)) return TE_ERR_BAD_OBJECT;
    text = ChainHead(text);
    ResetUpdateList(engine);
    if (TextFrame* frame = FindFrameOfText(engine, text)) {
      for (TextFrame* f = frame; f; f = f->Next()) {
        // Nothing is recomposed after a deletion, so each frame from this one on is entered in the
        // list by hand to tell the host that its lines are gone.
        DestroyFrameLines(engine, f, true);
        (void)SetUpdateEntry(engine, f);
      }
      // Detached before the chain is destroyed, so the frame never points at freed paragraphs. A
      // text without a frame skips this block and is simply destroyed.
      SetFrameText(frame, nullptr);
    }
    DestroyParagraphChain(engine, text);
    Hand(engine, updates);
    return TE_OK;
  });
}

int16_t TEGetTextLength(TextEngine& engine, TextParagraph* text, int32_t* count) {
  return GuardedCall([&]() -> int16_t {
    if (!IsParagraph(engine, text)) return TE_ERR_BAD_OBJECT;
    // Counts the whole text, whichever of its paragraphs was passed.
    if (count) *count = ChainItemCount(ChainHead(text));
    return TE_OK;
  });
}

}  // namespace crv
