/*
 * Carries an editing session on a text body from setup to teardown. The constructor readies the
 * body's holder and calls BeginEdit, which gives the engine a current position and settles the
 * typing format; without that position QueueEditOp refuses work. Queued operations wait until
 * FlushEditQueue hands them to the engine, redraws what the engine reports as changed and clears
 * the batch. A map from window to editor lets the typing timer, which is given only a window,
 * reach the queue. The holder's block is state shared with the free drawing functions, so the
 * destructor flushes first and resets the block afterwards.
 */
#include "text/objects/editing/edit_controller.h"

#include <unordered_map>

#include "model/service_registry.h"
#include "render/context/render_context.h"
#include "text/objects/body_drawing.h"
#include "text/objects/format_differences.h"
#include "text/objects/frame_reference.h"
#include "text/objects/glyph_runs.h"
#include "text/objects/run_format.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"
#include "text/objects/text_object.h"

namespace crv {

namespace {

// The editor that has a batch pending on a window, for the typing timer.
std::unordered_map<HWND, CTextEditController*>& TextEditorMap() {
  // A function-local static is built at first use, so no caller depends on the order in which
  // globals are initialized.
  static std::unordered_map<HWND, CTextEditController*> map;
  return map;
}

// SetTimer takes a callback without a result, so this adapter drops the one CHECKTEXTTIMER
// returns.
void TypingTimerProc(HWND window, unsigned message, uintptr_t id, uint32_t time) {
  (void)CHECKTEXTTIMER(window, message, id, time);
}

TextFormatSpec SpecOfBody(const CTextBody& body) {
  return {.font = body.GetFontRecord(),
          .paragraphFormat = body.GetParagraphFormat(),
          .charFormat = body.GetCharFormat(),
          .fill = body.GetFill(),
          .fourthAttribute = body.GetFourthAttribute(),
          .lineStyle = body.GetLineStyle(),
          .effect = body.GetEffect()};
}

// Text with neither a frame shape nor a path. Its frame is enlarged when an edit begins and after
// a flush, and a caret in it is placed by point instead of at the frame's start.
bool IsPointText(const CTextSettings& settings) {
  return settings.HasNoFrameShape() && !settings.HasPath();
}

}  // namespace

// Defined here because the header only forward-declares CTextFormat, which the RefPtr members need
// complete when they are destroyed.
EditQueue::EditQueue() = default;
EditQueue::~EditQueue() = default;

// A window timer repeats until it is killed, so each firing flushes, stops the timer and drops the
// map entry; the next batch registers and starts all three anew. A window without an entry still
// gets its timer stopped.
uint16_t CHECKTEXTTIMER(HWND window, unsigned /*message*/, uintptr_t id, uint32_t /*time*/) {
  auto& map = TextEditorMap();
  if (const auto found = map.find(window); found != map.end()) found->second->FlushEditQueue();
  (void)KillTimer(window, id);
  map.erase(window);
  return 1;
}

CTextEditController* FindTextEditor(HWND window) {
  const auto& map = TextEditorMap();
  const auto found = map.find(window);
  return found == map.end() ? nullptr : found->second;
}

// Dereferences without a test: callers must know that the body and its holder exist.
CTextBlock& CTextEditController::holder() const { return *body_->holder(); }

// Repeated at the entry points because HideSelection and ShowSelection may leave the context of
// their own caller in the block.
void CTextEditController::BindContext() const {
  if (body_ && body_->holder()) body_->holder()->measureContext = context_;
}

CTextEditController::CTextEditController(HWND window, CRenderContext* context, CTextBody* body,
                                         uint32_t /*reserved*/, int16_t* result,
                                         const LongPoint* point)
    : body_(body), context_(context), queue_(std::make_unique<EditQueue>()) {
  // The reference stays valid for the whole constructor, but `typed` is taken before
  // BuildEngineText so that it describes the form in which the body arrived.
  CTextSettings& settings = body->settings();
  // A plain text becomes engine text, typed into the engine once, for editing.
  const bool typed = settings.plainForm && !settings.text.empty();
  if (settings.plainForm) {
    if (context_ && settings.attributes.font) context_->font = *settings.attributes.font;
    body->BuildEngineText();
  }
  CTextBlock& block = body->EnsureHolder(true);
  block.measureContext = context_;
  block.body = body;
  clip_ = nullptr;
  if (settings.frameRef && (settings.HasPath() || settings.HasNoFrameShape()))
    settings.frameRef->measuring = 1;
  (void)BeginEdit(window, body, result, typed ? nullptr : point, !typed);
  // For typed text BeginEdit was given neither the click nor leave to show the highlight, so both
  // are dealt with here. Without a click, the caret goes to the start of its line.
  if (!typed || !block.hasEngine()) return;
  if (point) {
    (void)OnButtonDown(*point);
    (void)OnButtonUp(*point);
  } else if (block.position) {
    (void)TEMovePosition(block.engine(), &block.position, kMoveLineStart);
    block.highlightOn = 0;
    crv::ShowSelection(block);
  }
}

// Resets the block's per-session flags, then takes one of two ways to a position. Settings that
// already hold formats select the whole text, check that the frame shows something, and then click
// or move to the frame's start. Settings without formats get one made from the body's own
// attributes, and the caret is placed with it. Returns whether the last engine status was TE_OK,
// while `result` separately reports a frame that shows nothing.
bool CTextEditController::BeginEdit(HWND window, CTextBody* body, int16_t* result,
                                    const LongPoint* point, bool showHighlight) {
  CTextBlock& block = body->EnsureHolder(true);
  CTextSettings& settings = body->settings();
  block.selecting = 0;
  block.keyboardSelecting = 0;
  block.overwrite = 0;
  block.selectionLive = 1;
  block.window = window;
  block.pathCharsDrawn = 0;
  block.body = body;
  if (IsPointText(settings)) settings.EnlargePointFrame(block);
  block.highlightOn = 0;
  (void)SetTimer(window, TEXT_TIMER_EDIT, kEditTimerPeriod, nullptr);
  int16_t resultWord = 0;
  int16_t status = TE_OK;
  if (!block.hasEngine()) {
    if (result) *result = resultWord;
    return false;
  }
  TextEngine& engine = block.engine();
  TextFrame* frame = body->engineFrame();
  if (settings.formats && !settings.formats->empty()) {
    if (settings.HasPath()) {
      auto format = MakeRef<CTextFormat>(SpecOfBody(*body), body);
      status = TEPlaceCaretAtStart(engine, frame, format->handle(), &block.position);
      TakeCaretFormat();
    }
    // Measured before the frame's lines are asked for, so the bounds that a path redraw later
    // tests in FlushEditQueue are filled in.
    if (settings.frameRef)
      body->GetBounds(context_, settings.frameRef->bounds, BoundsMode::Drawn, 0);
    status = TESelectAtPoint(engine, frame, 0, 0, kSelectWholeText, &block.position);
    if (status == TE_OK) {
      const LineInfo* lines = nullptr;
      uint16_t count = 0;
      uint16_t continues = 0;
      status = TEGetFrameLines(engine, frame, &lines, &count, &continues);
      if (count > 0 || continues) {
        // The click goes through the ordinary mouse handlers, which find the frame, set the
        // position and take the caret's format as a real click would.
        if (point) {
          (void)OnButtonDown(*point);
          (void)OnButtonUp(*point);
        } else {
          status = TEMovePosition(engine, &block.position, kMoveFrameStart);
          TakeCaretFormat();
        }
      } else {
        resultWord = kEditNothingShown;
      }
    }
  } else {
    // The settings hold the format: the engine's runs keep only its handle.
    auto format = MakeRef<CTextFormat>(SpecOfBody(*body), body);
    settings.AddFormat(format);
    // Both formats are set: the pending one travels with the first operation of the next batch,
    // and the typing one stays for later insertions.
    queue_->typingFormat = queue_->pendingFormat = format.get();
    status = IsPointText(settings)
                 ? TEPlaceCaretAtPoint(engine, frame, format->handle(), &block.position, 0x7FFFFFFF,
                                       0x7FFFFFFF)
                 : TEPlaceCaretAtStart(engine, frame, format->handle(), &block.position);
    // When the first frame answers that the place is missing, the following frames of the chain
    // are tried in order until one takes the caret, another error comes up or the chain ends.
    for (CTextBody* next = body->NextInChain(body); status == TE_ERR_MISSING && next;
         next = body->NextInChain(next))
      status = TEPlaceCaretAtStart(engine, next->engineFrame(), format->handle(), &block.position);
  }
  if (block.position && resultWord == 0 && showHighlight) crv::ShowSelection(block);
  if (result) *result = resultWord;
  return status == TE_OK;
}

// Reads the active end of the selection, the one that moves, so for a range this is the format
// where the selection was last extended to.
CTextFormat* CTextEditController::FormatAtCaret() const {
  CTextBlock& block = holder();
  if (!block.position || !block.hasEngine()) return nullptr;
  CaretInfo anchor;
  CaretInfo active;
  if (TEGetSelectionInfo(block.engine(), block.position, &anchor, &active) != TE_OK) return nullptr;
  return active.format ? CTextFormat::FromHandle(active.format) : nullptr;
}

// A null format is stored as well: a caret without a format clears what the queue held before.
void CTextEditController::TakeCaretFormat() {
  CTextFormat* format = FormatAtCaret();
  queue_->typingFormat = format;
  queue_->pendingFormat = format;
}

// Opening a batch registers the editor, starts the timer and attaches the pending format; later
// operations only fill slots. The 49th operation lands in slot 48, brings the count to 49 and
// flushes at once. If that flush returns early, for example because the block has no engine, the
// count stays at 49 and further calls return false.
bool CTextEditController::QueueEditOp(uint16_t code) {
  if (!queue_ || !body_ || !body_->holder() || !holder().position) return false;
  EditQueue& q = *queue_;
  // A flush that could not run keeps its operations; the last slot stays free all the same.
  if (q.count >= TEXT_QUEUE_LIMIT) return false;
  EditOp& op = q.ops[q.count];
  op = EditOp{};
  op.code = code;
  if (!q.batchPending) {
    // Backspace or Delete over a selection removes the selection alone: the engine deletes a
    // selection before the first operation of a batch, and the key must not delete once more.
    if ((code == kEditBackspace || code == kEditDeleteForward) && !IsCaret(holder().position))
      op.done = 1;
    // The format goes with the first operation alone and is then given up, so later batches pass 0
    // until a caret format is taken again.
    op.format = q.pendingFormat ? q.pendingFormat->handle() : 0;
    q.pendingFormat = nullptr;
    q.batchPending = 1;
    TextEditorMap()[holder().window] = this;
    ++q.count;
    // With no timer to fire later, the operation would sit in the queue until some other command
    // flushed it, so it is applied now.
    if (SetTimer(holder().window, TEXT_TIMER_TYPING, kTypingTimerPeriod, TypingTimerProc) == 0)
      FlushEditQueue();
  } else {
    ++q.count;
    if (q.count >= TEXT_QUEUE_LIMIT) FlushEditQueue();
  }
  // If the branch above has already flushed, this call finds no batch pending and does nothing.
  if (code == kEditParagraphEnd) FlushEditQueue();
  return true;
}

// Safe to call at any time: with no batch pending, no position or no engine it returns and leaves
// the queue as it is. Once past those tests the batch is cleared at the end even when the engine
// reports an error, so failed operations are not tried again. The map entry and the timer are left
// alone; a later firing finds nothing pending and stops itself.
void CTextEditController::FlushEditQueue() {
  BindContext();
  if (!queue_ || !body_ || !body_->holder()) return;
  EditQueue& q = *queue_;
  CTextBlock& block = holder();
  if (!q.batchPending || !block.position || !block.hasEngine()) return;
  CTextSettings& settings = body_->settings();
  // The qualified name picks the free function. The member HideSelection also saves the selection,
  // which RedrawUpdatedLines relies on further down.
  crv::HideSelection(block);
  bool wholeRedraw = false;
  if (settings.HasPath() && settings.frameRef) {
    const LongRect& b = settings.frameRef->bounds;
    // Inverted bounds mean that there is no usable old extent to redraw within, so the whole body
    // is drawn instead of the reported lines.
    if (b.right < b.left || b.top > b.bottom) {
      wholeRedraw = true;
      settings.frameRef->measuring = 1;
    }
  }
  int16_t status = TE_OK;
  const FrameUpdate* updates = nullptr;
  if (q.count > 0) {
    TextEngine& engine = block.engine();
    const std::span<EditOp> ops(q.ops.data(), q.count);
    // Backspaces at the start of a batch each delete from the position the one before left.
    if (q.count > 1 && ops[0].code == kEditBackspace && ops[1].code == kEditBackspace) {
      for (EditOp& op : ops) {
        status = TEApplyEdits(engine, &block.position, std::span(&op, 1), &updates);
        if (status != TE_OK) break;
      }
    } else {
      status = TEApplyEdits(engine, &block.position, ops, &updates);
    }
  }
  NotifyAttributes();
  if (status == TE_OK && updates) {
    if (settings.HasPath()) {
      const size_t glyphs = settings.glyphMatrices.size();
      CaretInfo anchor;
      CaretInfo active;
      // True when both ends lie past the last placed glyph: with 5 matrices, item indices of 6 and
      // more. Negative indices are raised to 0 first, since the cast to size_t would turn them
      // into huge values that pass the test.
      const bool atEnd =
          TEGetSelectionInfo(block.engine(), block.position, &anchor, &active) == TE_OK &&
          static_cast<size_t>(std::max(anchor.itemIndex, 0)) >= glyphs + 1 &&
          static_cast<size_t>(std::max(active.itemIndex, 0)) >= glyphs + 1 &&
          settings.paragraphFormat && settings.paragraphFormat->alignment == 5;
      if (atEnd || wholeRedraw) {
        ++settings.pendingRedraws;
        RedrawBody(*body_);
      } else {
        RedrawUpdatedLines(updates, true);
      }
    } else {
      RedrawUpdatedLines(updates, false);
    }
  }
  // During a keyboard selection the highlight belongs to the code extending it, which uses this
  // flush to move a hidden caret.
  if (!block.keyboardSelecting) crv::ShowSelection(block);
  q.batchPending = 0;
  q.count = 0;
  if (IsPointText(settings)) settings.EnlargePointFrame(block);
  ForgetMeasuredBounds();
}

// In a chain an edit in one frame can move text into others, so every linked body's object forgets
// its bounds, not just the edited one's.
void CTextEditController::ForgetMeasuredBounds() const {
  if (!body_) return;
  if (!body_->GetChain()) {
    if (CTextObject* owner = body_->owner()) owner->InvalidateBounds();
    return;
  }
  for (CTextBody* b = body_->FirstInChain(); b; b = body_->NextInChain(b))
    if (CTextObject* owner = b->owner()) owner->InvalidateBounds();
}

void CTextEditController::RedrawUpdatedLines(const FrameUpdate* updates, bool onPath) {
  CTextBlock& block = holder();
  // The selection is put aside while its lines are drawn again; a keyboard selection being
  // extended keeps its highlight, and no line is drawn over it.
  const bool live = block.selectionLive == 1;
  // The member pair saves the selection, marks it not live and later restores it. If it is already
  // put aside by an outer caller, `live` is false and restoring is left to that caller.
  if (live) (void)HideSelection(nullptr, false);
  if (onPath || !block.keyboardSelecting)
    ApplyFrameUpdates(block, block.window, updates, body_, onPath);
  if (live) (void)ShowSelection(nullptr, false);
}

// The transform is popped only if it was really pushed; a body without an owner is drawn under the
// context's current transform.
void CTextEditController::RedrawBody(CTextBody& body) {
  if (!context_) return;
  const CTextObject* owner = body.owner();
  const bool pushed = owner && context_->PushTransform(owner->GetTransform());
  (void)body.Draw(*context_, 0, 1);
  if (pushed) (void)context_->PopTransform();
}

// Tells the procedure when the caret's font, paragraph format or background changed since it was
// last told, when the caret's line leaves the visible area, and when the text overflows.
void CTextEditController::NotifyAttributes() {
  if (!body_ || !body_->holder() || !holder().attributeNotify) return;
  CTextBlock& block = holder();
  uint16_t fontMask = 0;
  uint16_t paragraphMask = 0;
  if (const CTextFormat* format = FormatAtCaret()) {
    const FontRecord* lastFont = reportedFont_ ? &*reportedFont_ : nullptr;
    const bool fontChanged = FontDifferences(fontMask, lastFont, format->font.get());
    const bool paragraphChanged = ParagraphDifferences(paragraphMask, reportedParagraph_.get(),
                                                       format->paragraphFormat.get());
    const AttributeRecord* fourth = format->fourthAttribute ? &*format->fourthAttribute : nullptr;
    if (fontChanged || paragraphChanged || fourth != reportedFourth_) {
      // The stored copies are renewed before Reported is called, because the notification points
      // into them.
      reportedFont_ = format->font ? std::optional<FontRecord>(*format->font) : std::nullopt;
      reportedParagraph_ = format->paragraphFormat
                               ? std::make_unique<ParagraphFormat>(*format->paragraphFormat)
                               : nullptr;
      reportedChars_ =
          format->charFormat ? std::make_unique<CharFormat>(*format->charFormat) : nullptr;
      reportedFourth_ = fourth;
      TextNotification note = Reported(kEventCaretFormat);
      note.fontChanges = &fontMask;
      note.paragraphChanges = &paragraphMask;
      note.lineStyle = format->lineStyle ? &*format->lineStyle : nullptr;
      note.fill = format->fill ? &*format->fill : nullptr;
      note.effect = format->effect ? &*format->effect : nullptr;
      note.fourthAttribute = fourth;
      (void)block.attributeNotify(note);
    }
  }
  if (CaretOutsideWindow(block)) (void)block.attributeNotify(Reported(kEventCaretOutside));
  if (CaretFrameOverflows()) {
    TextNotification note = Reported(kEventOverflow);
    note.fontChanges = &fontMask;
    note.paragraphChanges = &paragraphMask;
    (void)block.attributeNotify(note);
  }
}

TextNotification CTextEditController::Reported(uint16_t event) const {
  return {.event = event,
          .font = reportedFont_ ? &*reportedFont_ : nullptr,
          .paragraphFormat = reportedParagraph_.get(),
          .charFormat = reportedChars_.get(),
          .fourthAttribute = reportedFourth_};
}

// For a linked body, the frame of the chain that holds the caret rectangle's top left.
bool CTextEditController::CaretFrameOverflows() const {
  CTextBlock& block = holder();
  const TextFrameRef* ref = body_->settings().frameRef.get();
  if (body_->GetChain()) {
    const LongPoint corner{block.caretRect.left, block.caretRect.top};
    if (const CTextBody* showing = body_->FirstBodyAtPoint(corner))
      ref = showing->settings().frameRef.get();
  }
  // If no body of the chain is found at the caret's corner, the edited body's own frame answers.
  return ref && ref->TextOverflows(block);
}

// The order matters. The map entry goes first, while the block still knows its window, so no timer
// can reach an editor being destroyed. The flush needs the position, queue and context, so these
// are cleared only after it. The formats are thinned out before they are counted, because a body
// left with at most one goes back to plain form.
CTextEditController::~CTextEditController() {
  if (!body_ || !body_->holder()) return;
  BindContext();
  CTextBlock& block = holder();
  CTextSettings& settings = body_->settings();
  const bool redraw = body_->owner() && context_ && context_ != GetTaskRenderContext();
  TextEditorMap().erase(block.window);
  FlushEditQueue();
  crv::HideSelection(block);
  block.highlightOn = 0;
  if (settings.frameRef && (settings.HasPath() || settings.HasNoFrameShape()))
    settings.frameRef->measuring = 0;
  if (redraw) {
    if (body_->GetChain()) {
      for (CTextBody* b = body_->FirstInChain(); b; b = body_->NextInChain(b)) RedrawBody(*b);
    } else {
      RedrawBody(*body_);
    }
  }
  (void)KillTimer(block.window, TEXT_TIMER_EDIT);
  (void)KillTimer(block.window, TEXT_TIMER_TYPING);
  // Cleared after the flush and redraw, so the procedure still hears of the last batch.
  block.attributeNotify = nullptr;
  block.redrawNotify = nullptr;
  settings.ReleaseUnusedFormats(block);
  settings.pendingRedraws = 0;
  block.position = nullptr;
  queue_.reset();
  block.overwrite = 0;
  block.keyboardSelecting = 0;
  block.pathCharsDrawn = 0;
  block.window = nullptr;
  block.measureContext = nullptr;
  if (settings.formats && settings.formats->size() <= 1) (void)body_->RevertToPlainForm();
  ForgetMeasuredBounds();
  body_ = nullptr;
  context_ = nullptr;
}

}  // namespace crv
