// Window input and selections of the editor: keys and characters, mouse and keyboard selection,
// selection of text on a path by its glyphs, the selection saved around changes, paragraphs,
// typing a string and pasting a text.
#include <algorithm>

#include "base/arithmetic.h"
#include "geometry/matrix.h"
#include "geometry/wide_math.h"
#include "render/context/render_context.h"
#include "text/objects/body_drawing.h"
#include "text/objects/editing/edit_controller.h"
#include "text/objects/engine_chars.h"
#include "text/objects/format_differences.h"
#include "text/objects/frame_reference.h"
#include "text/objects/glyph_runs.h"
#include "text/objects/run_format.h"
#include "text/objects/styled_string.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"

namespace crv {

namespace {

constexpr uint8_t kCharSetShiftJis = 128;

// Relies on the key codes being contiguous: End 0x23, Home 0x24 and the four arrows 0x25 to 0x28.
// Insert (0x2D) and Delete (0x2E) fall outside.
bool IsNavigationKey(uint16_t code) { return code >= VK_END && code <= VK_DOWN; }

// A world point relative to the frame's top left corner. A click far from an unlinked frame is
// still handed to it, so the difference saturates.
LongPoint InFrame(const TextFrameGeometry& geometry, LongPoint point) {
  return {SaturateSub(point.x, geometry.frameRect.left),
          SaturateSub(point.y, geometry.frameRect.top)};
}

// Adapts the highlight drawing to the engine's callback, whose arguments come in the other order.
// The lambda holds the block by reference, so it may be used only while the block lives.
auto Inverter(CTextBlock& holder) {
  return [&holder](uintptr_t hostData, const Box& rect) {
    InvertHighlightProc(holder, rect, hostData);
  };
}

// The translation part of a glyph's matrix, clamped to 32 bits so that distant glyphs keep a
// usable position.
LongPoint GlyphOrigin(const CMatrix& m) {
  return {Saturate<int32_t>(m.tx), Saturate<int32_t>(m.ty)};
}

}  // namespace

// Helpers.

bool CTextEditController::OnPath() const { return body_->settings().HasPath(); }

bool CTextEditController::IsVertical() const { return IsVerticalText(holder()); }

TextFrameGeometry* CTextEditController::FrameGeometryAt(LongPoint point) const {
  return body_->FrameAtPoint(point);
}

// Needs a position and an engine, and reads without changing the selection. Callers must go by the
// result: when the second engine call fails, `text` has already been filled in.
bool CTextEditController::StoreSelection(StoredSelection& stored) const {
  CTextBlock& block = holder();
  if (!block.position || !block.hasEngine()) return false;
  if (TEGetFrameText(block.engine(), body_->engineFrame(), &stored.text) != TE_OK) return false;
  return TEGetSelectionInfo(block.engine(), block.position, &stored.anchor, &stored.active) ==
         TE_OK;
}

// Puts the two ends in text order, so that code after it can treat the anchor as the start and the
// active end as the finish. A selection dragged backwards loses its direction here.
void CTextEditController::NormalizePosition() {
  CTextBlock& block = holder();
  if (!block.position || !block.hasEngine()) return;
  CaretInfo anchor;
  CaretInfo active;
  if (TEGetSelectionInfo(block.engine(), block.position, &anchor, &active) != TE_OK) return;
  OrderSelectionEnds(anchor, active);
  (void)TESetSelectionInfo(block.engine(), anchor, active, &block.position);
}

// Called before a deletion is queued, because afterwards the text would be measured without the
// glyphs that still have to be erased.
void CTextEditController::RecordBoundsForRedraw() {
  CTextSettings& settings = body_->settings();
  if (!(settings.HasPath() || settings.HasNoFrameShape())) return;
  holder().pathCharsDrawn = 0;
  if (settings.frameRef)
    body_->GetBounds(context_, settings.frameRef->bounds, BoundsMode::Drawn, 0);
}

// In vertical text characters follow each other downwards and lines from right to left. The Down
// key therefore moves to the next character (kEditRight) and the Left key to the next line
// (kEditDown). Keys without an operation give 0, which is no edit code and makes OnKey stop.
uint16_t CTextEditController::KeyOperation(uint16_t code) const {
  const bool vertical = IsVertical();
  switch (code) {
    case VK_LEFT: return vertical ? kEditDown : kEditLeft;
    case VK_UP: return vertical ? kEditLeft : kEditUp;
    case VK_RIGHT: return vertical ? kEditUp : kEditRight;
    case VK_DOWN: return vertical ? kEditRight : kEditDown;
    case VK_DELETE: return kEditDeleteForward;
    default: return 0;
  }
}

// Keys and characters.

int32_t CTextEditController::OnMessage(unsigned message, uint16_t code, uint32_t lParam,
                                       uint16_t shift) {
  // The low word is the repeat count and the high word the rest: 0x001E0003 gives repeat 3 and
  // high 0x1E.
  return OnKey(message, code, static_cast<uint16_t>(lParam & 0xFFFF),
               static_cast<uint16_t>(lParam >> 16), shift);
}

// First opens or closes a keyboard selection according to Shift, then turns the message into an
// operation code and queues it. The result is 1 when an operation was queued or a selection
// extended; Home, End and Insert used outside a selection act directly and still return 0.
int32_t CTextEditController::OnKey(unsigned message, uint16_t code, uint16_t repeat,
                                   uint16_t /*high*/, uint16_t shift) {
  BindContext();
  CTextBlock& block = holder();
  if (!OnPath() && shift == 1 && !block.keyboardSelecting && message == WM_KEYDOWN &&
      IsNavigationKey(code))
    (void)BeginKeyboardSelection();
  // A key pressed with Shift held keeps the selection open, so the key-down that precedes a typed
  // character does not end it. The character message itself does, for instance for 'A' (0x41).
  if (block.keyboardSelecting && (shift != 1 || (message != WM_KEYDOWN && !IsNavigationKey(code))))
    EndKeyboardSelection();

  uint16_t op = 0;
  if (message == WM_KEYDOWN) {
    if (code == VK_HOME || code == VK_END) {
      const uint16_t move = code == VK_HOME ? kMoveLineStart : kMoveLineEnd;
      if (block.keyboardSelecting) return ExtendKeyboardSelectionByMove(move) ? 1 : 0;
      // Queued typing has to be applied at the old position before the caret leaves it.
      FlushEditQueue();
      crv::HideSelection(block);
      if (block.position) (void)TEMovePosition(block.engine(), &block.position, move);
      crv::ShowSelection(block);
      return 0;
    }
    if (code == VK_INSERT) {
      // A caret is hidden before the mode changes and shown again after it; a selected range is
      // left as it stands.
      const bool caret = IsCaret(block.position);
      if (caret) crv::HideSelection(block);
      block.overwrite = block.overwrite ? 0 : 1;
      if (caret) crv::ShowSelection(block);
      return 0;
    }
    op = KeyOperation(code);
    if (op == 0) return 0;
    // Delete is the one mapped key that does not extend the selection; it goes on to the queue and
    // removes what is selected.
    if (block.keyboardSelecting && op != kEditDeleteForward)
      return ExtendKeyboardSelection(op) ? 1 : 0;
    if (op == kEditDeleteForward) RecordBoundsForRedraw();
  } else if (message == WM_CHAR) {
    // Selections on a path use paragraph 0 throughout, so a paragraph break is not accepted there.
    if (code == '\r' && OnPath()) return 0;
    if (block.overwrite) {
      (void)QueueEditOp(kEditDeleteForward);
      FlushEditQueue();
    }
    if (code == '\b') {
      RecordBoundsForRedraw();
      op = kEditBackspace;
    } else if (code == '\t') {
      const CTextFormat* format = FormatAtCaret();
      // A tab is dropped when the caret's format defines no tab entries for it to advance to.
      if (!format || format->tabEntries.empty()) return 0;
      op = MapCharToItem(code);
    } else {
      op = MapCharToItem(code);
    }
    if (OnPath() && body_->settings().paragraphFormat &&
        body_->settings().paragraphFormat->alignment != 5)
      block.pathCharsDrawn = 0;
  } else {
    return 0;
  }
  int32_t result = 0;
  // Repeat counts of 0 and 1 both mean a single keystroke. For more, the result tells only whether
  // the last operation was queued.
  const uint16_t times = repeat > 1 ? repeat : 1;
  for (uint16_t i = 0; i < times; ++i) result = QueueEditOp(op) ? 1 : 0;
  return result;
}

// Keyboard selection: a mouse selection whose point is a hidden caret that the keys move.

bool CTextEditController::BeginKeyboardSelection() {
  CTextBlock& block = holder();
  queue_->extendPoint = {0, 0};
  block.keyboardSelecting = 1;
  TextFrameGeometry* geometry = FrameGeometryAt(block.caretPoint);
  queue_->selectionFrame = geometry;
  if (!geometry) return false;
  block.selecting = 1;
  if (block.position && !OnPath()) crv::HideSelection(block);
  const LongPoint at = InFrame(*geometry, block.caretPoint);
  if (TEBeginSelection(block.engine(), geometry->frame, at.x, at.y, Inverter(block),
                       &block.position) != TE_OK)
    return false;
  return StoreSelection(queue_->trackedCaret);
}

namespace {

// The width is taken in 64 bits, since it can exceed 32: from -2,000,000,000 to 2,000,000,000 it
// is 4,000,000,000, and half of it added to the left edge gives 0.
LongPoint CentreOf(const LongRect& r) {
  return {static_cast<int32_t>(r.left + (int64_t{r.right} - r.left) / 2),
          static_cast<int32_t>(r.top + (int64_t{r.bottom} - r.top) / 2)};
}

}  // namespace

bool CTextEditController::ExtendKeyboardSelection(uint16_t op) {
  // kEditRight (2) becomes 0x8002 and is masked back to 2 on the other side; plain move codes such
  // as 10 and 11 leave the bit clear.
  return ExtendKeyboardSelectionByMove(static_cast<uint16_t>(0x8000 | op));
}

// A move code with bit 15 set is an edit operation that moves the hidden caret through the queue.
bool CTextEditController::ExtendKeyboardSelectionByMove(uint16_t move) {
  // The engine extends a selection to a point, while a key gives only a direction. So the real
  // selection is stored, the tracked caret takes its place and is moved, its rectangle is
  // measured, the real selection is put back, and the engine is asked to extend it to the
  // rectangle's centre.
  CTextBlock& block = holder();
  if (!block.hasEngine()) return false;
  TextEngine& engine = block.engine();
  // Anything still queued belongs to the real selection and would otherwise be applied at the
  // tracked caret.
  FlushEditQueue();
  StoredSelection saved;
  if (!StoreSelection(saved)) return false;
  StoredSelection& tracked = queue_->trackedCaret;
  if (TESetSelectionInfo(engine, tracked.anchor, tracked.active, &block.position) != TE_OK)
    return false;
  if (move & 0x8000) {
    (void)QueueEditOp(move & 0x7FFF);
    // Flushed at once because the moved position is read on the next step, not when the timer
    // fires. The flush shows no highlight, as keyboardSelecting is set.
    FlushEditQueue();
  } else {
    (void)TEMovePosition(engine, &block.position, move);
  }
  (void)StoreSelection(tracked);
  // The tracked caret must stay a single place. After a move to the line's start both ends take
  // the anchor; after a move to its end both take the active end.
  if (move == kMoveLineStart) tracked.active = tracked.anchor;
  if (move == kMoveLineEnd) tracked.anchor = tracked.active;
  // Emptied first so that it gathers this caret alone. The inversion draws nothing here: its
  // callback only collects the rectangles.
  block.updateRect = kEmptyUpdateRect;
  (void)TEInvertCaret(engine, block.position, [&block](uintptr_t hostData, const Box& rect) {
    CollectUpdateRect(block, rect, hostData);
  });
  (void)TESetSelectionInfo(engine, saved.anchor, saved.active, &block.position);
  const LongPoint point = CentreOf(block.updateRect);
  queue_->extendPoint = point;
  block.updateRect = kEmptyUpdateRect;
  TextFrameGeometry* geometry = FrameGeometryAt(point);
  queue_->selectionFrame = geometry;
  if (!geometry) return false;
  const LongPoint at = InFrame(*geometry, point);
  return TEExtendSelection(engine, geometry->frame, at.x, at.y, Inverter(block), &block.position) ==
         TE_OK;
}

// Closes the engine's selection at the last point it was extended to, then puts its ends in order.
// keyboardSelecting is lowered whether or not a frame is found there, so the keys return to
// ordinary editing.
void CTextEditController::EndKeyboardSelection() {
  CTextBlock& block = holder();
  TextFrameGeometry* geometry = FrameGeometryAt(queue_->extendPoint);
  queue_->selectionFrame = geometry;
  if (geometry) {
    (void)TEEndSelection(block.engine(), geometry->frame, &block.position);
    block.selecting = 0;
    block.highlightOn = 1;
    NormalizePosition();
  }
  NotifyAttributes();
  queue_->pendingFormat = nullptr;
  block.keyboardSelecting = 0;
}

// Mouse selection.

int32_t CTextEditController::OnButtonDown(LongPoint point) {
  BindContext();
  CTextBlock& block = holder();
  queue_->mouseSelecting = 0;
  TextFrameGeometry* geometry = FrameGeometryAt(point);
  queue_->selectionFrame = geometry;
  if (!geometry || !block.hasEngine()) return 0;
  block.selecting = 1;
  if (block.keyboardSelecting) EndKeyboardSelection();
  (void)SetCapture(block.window);
  bool started = false;
  if (OnPath()) {
    started = BeginPathSelection(point);
  } else {
    // Typed characters still waiting belong at the old caret, so they are applied before the click
    // moves it.
    FlushEditQueue();
    if (block.position) crv::HideSelection(block);
    const LongPoint at = InFrame(*geometry, point);
    started = TEBeginSelection(block.engine(), geometry->frame, at.x, at.y, Inverter(block),
                               &block.position) == TE_OK;
  }
  if (started) queue_->mouseSelecting = 1;
  return queue_->mouseSelecting;
}

int32_t CTextEditController::OnMouseMove(LongPoint point) {
  BindContext();
  CTextBlock& block = holder();
  if (queue_->mouseSelecting != 1) return 0;
  TextFrameGeometry* geometry = FrameGeometryAt(point);
  // A point outside every frame leaves the selection as it was at the last point inside one.
  if (!geometry) return 0;
  if (OnPath()) return ExtendPathSelection(point) ? 1 : 0;
  const LongPoint at = InFrame(*geometry, point);
  return TEExtendSelection(block.engine(), geometry->frame, at.x, at.y, Inverter(block),
                           &block.position) == TE_OK;
}

int32_t CTextEditController::OnButtonUp(LongPoint point) {
  BindContext();
  CTextBlock& block = holder();
  int32_t result = 0;
  // Without a started selection no frame is looked up, and the button's release only drops the
  // pending format.
  TextFrameGeometry* geometry = queue_->mouseSelecting == 1 ? FrameGeometryAt(point) : nullptr;
  if (geometry) {
    if (OnPath()) {
      result = ExtendPathSelection(point) ? 1 : 0;
    } else {
      result = TEEndSelection(block.engine(), geometry->frame, &block.position) == TE_OK;
      if (result) TakeCaretFormat();
    }
    (void)ReleaseCapture();
    NotifyAttributes();
    OfferSelectionAttributes();
    queue_->mouseSelecting = 0;
    block.selecting = 0;
    block.highlightOn = 1;
  }
  // TakeCaretFormat sets both formats. Dropping the pending one leaves the typing format for
  // insertions, while the next batch passes no format of its own.
  queue_->pendingFormat = nullptr;
  return result;
}

// Text on a path, selected by its glyphs.

int32_t CTextEditController::NearestGlyph(LongPoint point) const {
  const CTextSettings& settings = body_->settings();
  const auto& matrices = settings.glyphMatrices;
  if (matrices.empty()) return -1;
  // Distances beyond the 32-bit range still tell glyphs apart: a point far from the path lies
  // nearer to one end of it.
  size_t nearest = 0;
  uint64_t best = WidePointDistance(GlyphOrigin(matrices[0]), point);
  for (size_t i = 1; i < matrices.size(); ++i) {
    const uint64_t d = WidePointDistance(GlyphOrigin(matrices[i]), point);
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  // The last glyph has a place behind it too, found by carrying its advance through the matrix
  // without the translation. With unscaled glyphs at 0, 10 and 20 and an advance of 10, a point at
  // 27 is 7 from the last origin but 3 from the end at 30, so the result is 3; a point at 24 gives
  // 2. A missing advance counts as 0 and never wins.
  if (nearest + 1 == matrices.size()) {
    const CMatrix& m = matrices[nearest];
    LongPoint advance{nearest < settings.glyphAdvances.size() ? settings.glyphAdvances[nearest] : 0,
                      0};
    TransformVectors(std::span(&advance, 1), m.Linear());
    const LongPoint origin = GlyphOrigin(m);
    const LongPoint end{SaturateAdd(origin.x, advance.x), SaturateAdd(origin.y, advance.y)};
    if (WidePointDistance(end, point) < best) nearest = matrices.size();
  }
  return static_cast<int32_t>(nearest);
}

// Remembers the glyph under the click as the anchor for ExtendPathSelection. Empty text has no
// glyphs to search, so it gets a caret at index 0 instead of a failure.
bool CTextEditController::BeginPathSelection(LongPoint point) {
  CStyledItemString text;
  if (holder().hasEngine()) {
    TextParagraph* first = nullptr;
    if (TEGetFrameText(holder().engine(), body_->engineFrame(), &first) == TE_OK)
      StyledStringFromParagraphs(first, text);
  }
  if (text.empty()) {
    holder().pathAnchorGlyph = 0;
    return SelectRange({0, 0, 0, 0});
  }
  const int32_t index = NearestGlyph(point);
  if (index < 0) return false;
  holder().pathAnchorGlyph = index;
  return SelectRange({0, index, 0, index});
}

// The anchor stays where the click put it and only the active end follows the point, which may lie
// before it. Without glyphs the selection collapses to the start.
bool CTextEditController::ExtendPathSelection(LongPoint point) {
  const int32_t index = NearestGlyph(point);
  if (index < 0) {
    holder().pathAnchorGlyph = 0;
    return SelectRange({0, 0, 0, 0});
  }
  return SelectRange({0, holder().pathAnchorGlyph, 0, index});
}

bool CTextEditController::SelectRange(const TextRange& range) {
  CTextBlock& block = holder();
  if (!block.position || !block.hasEngine()) return true;
  TextEngine& engine = block.engine();
  crv::HideSelection(block);
  StoredSelection saved;
  (void)StoreSelection(saved);
  CaretInfo endAnchor;
  CaretInfo end;
  // Selecting the whole text is how its end is found: the active end then names the last paragraph
  // and the item behind its last one. This overwrites the current position, hence the copy taken
  // above.
  if (TESelectAtPoint(engine, body_->engineFrame(), 0, 0, kSelectWholeText, &block.position) !=
          TE_OK ||
      TEGetSelectionInfo(engine, block.position, &endAnchor, &end) != TE_OK)
    return false;
  // With a text ending at paragraph 2, item 14, an active end of (2, 14) is accepted, while (2,
  // 15) and (3, 0) are refused and the old selection returns.
  if (range.activeParagraph > end.paragraphNumber ||
      (range.activeParagraph == end.paragraphNumber && range.activeIndex > end.itemIndex)) {
    (void)TESetSelectionInfo(engine, saved.anchor, saved.active, &block.position);
    crv::ShowSelection(block);
    return false;
  }
  int32_t anchorIndex = range.anchorIndex;
  int32_t activeIndex = range.activeIndex;
  if (OnPath() && saved.text) (void)CharNumbersToItemIndices(*saved.text, anchorIndex, activeIndex);
  // The stored ends serve as templates: only paragraph and index are replaced, and their other
  // fields go back to the engine unchanged.
  saved.anchor.paragraphNumber = range.anchorParagraph;
  saved.anchor.itemIndex = anchorIndex;
  saved.active.paragraphNumber = range.activeParagraph;
  saved.active.itemIndex = activeIndex;
  (void)TESetSelectionInfo(engine, saved.anchor, saved.active, &block.position);
  TakeCaretFormat();
  crv::ShowSelection(block);
  return true;
}

// The selection saved around changes.

bool CTextEditController::HideSelection(CRenderContext* context, bool noHighlight) {
  CTextBlock& block = holder();
  if (!block.position || !block.hasEngine()) return true;
  block.measureContext = context ? context : context_;
  // A stored text means that the selection is already put aside. Calls are not counted: a second
  // hide changes nothing, and a single ShowSelection undoes them all.
  if (queue_->savedSelection.text) return true;
  if (block.highlightOn && !noHighlight) {
    (void)TEHideSelection(block.engine(), block.position, Inverter(block));
  }
  (void)StoreSelection(queue_->savedSelection);
  block.selectionLive = 0;
  return true;
}

// Restores what HideSelection stored, fitted to the text as it is now, since paragraphs or items
// may have gone in between. Without a stored selection only the measuring context changes.
bool CTextEditController::ShowSelection(CRenderContext* context, bool noHighlight) {
  CTextBlock& block = holder();
  block.measureContext = context ? context : context_;
  StoredSelection& saved = queue_->savedSelection;
  if (!saved.text || !block.hasEngine()) return true;
  TextEngine& engine = block.engine();
  StoredSelection current;
  const bool hadCurrent = StoreSelection(current);
  CaretInfo endAnchor;
  CaretInfo end;
  if (TESelectAtPoint(engine, body_->engineFrame(), 0, 0, kSelectWholeText, &block.position) ==
      TE_OK)
    (void)TEGetSelectionInfo(engine, block.position, &endAnchor, &end);
  // Finding the end moved the position, so the one in force before is put back, or cleared if
  // there was none.
  if (hadCurrent) {
    (void)TESetSelectionInfo(engine, current.anchor, current.active, &block.position);
  } else {
    block.position = nullptr;
  }
  // If the text now ends at paragraph 1, item 8, a stored active end of (3, 5) becomes (1, 8). A
  // stored anchor beyond paragraph 1 collapses the whole selection to that end.
  if (saved.active.paragraphNumber > end.paragraphNumber) {
    saved.active.paragraphNumber = end.paragraphNumber;
    saved.active.itemIndex = end.itemIndex;
  }
  if (saved.anchor.paragraphNumber > end.paragraphNumber) {
    saved.anchor = end;
    saved.active = end;
  }
  if (saved.active.paragraphNumber == end.paragraphNumber && saved.active.itemIndex > end.itemIndex)
    saved.active.itemIndex = end.itemIndex;
  (void)TESetSelectionInfo(engine, saved.anchor, saved.active, &block.position);
  block.selectionLive = 1;
  if (block.highlightOn && !noHighlight)
    (void)TEShowSelection(engine, block.position, Inverter(block));
  // Clearing the text marks the slot as free, so the next HideSelection stores again.
  saved.text = nullptr;
  return true;
}

// Widens the selection to full paragraphs: (1, 4) to (3, 2) becomes (1, 0) to (3, item count of
// paragraph 3). The ends are ordered first, because the anchor is taken as the start. Paragraph
// numbers count from 0, so the walk takes as many steps as the active end's number.
void CTextEditController::SelectWholeParagraphs(bool manageHighlight) {
  CTextBlock& block = holder();
  NormalizePosition();
  if (manageHighlight) crv::HideSelection(block);
  StoredSelection& whole = queue_->paragraphSelection;
  if (StoreSelection(whole)) {
    whole.anchor.itemIndex = 0;
    const TextParagraph* paragraph = whole.text;
    for (int32_t i = 0; paragraph && i < whole.active.paragraphNumber; ++i)
      paragraph = paragraph->Next();
    whole.active.itemIndex = paragraph ? paragraph->ItemCount() : whole.active.itemIndex;
    (void)TESetSelectionInfo(block.engine(), whole.anchor, whole.active, &block.position);
  }
  if (manageHighlight) crv::ShowSelection(block);
}

// Paragraphs.

int32_t CTextEditController::CurrentParagraph() {
  StoredSelection current;
  return StoreSelection(current) ? current.active.paragraphNumber : -1;
}

// Selects the whole text to read its last paragraph number, then restores the selection: a last
// number of 4 gives 5. Without a position the count is 0.
int32_t CTextEditController::CountParagraphs() {
  CTextBlock& block = holder();
  StoredSelection saved;
  if (!StoreSelection(saved)) return 0;
  TextFrameGeometry* geometry = FrameGeometryAt(block.caretPoint);
  TextFrame* frame = geometry ? geometry->frame : body_->engineFrame();
  int32_t last = 0;
  CaretInfo anchor;
  CaretInfo end;
  if (TESelectAtPoint(block.engine(), frame, 0, 0, kSelectWholeText, &block.position) == TE_OK &&
      TEGetSelectionInfo(block.engine(), block.position, &anchor, &end) == TE_OK)
    last = end.paragraphNumber;
  (void)TESetSelectionInfo(block.engine(), saved.anchor, saved.active, &block.position);
  return last + 1;
}

// The index counts from 0. When nothing can be counted the count is 0, so every index is refused.
bool CTextEditController::SelectParagraph(uint32_t index) {
  CTextBlock& block = holder();
  if (index >= static_cast<uint32_t>(CountParagraphs())) return false;
  TextParagraph* text = nullptr;
  if (TEGetFrameText(block.engine(), body_->engineFrame(), &text) != TE_OK) return false;
  crv::HideSelection(block);
  const bool done = TESelectParagraph(block.engine(), &block.position, text,
                                      static_cast<uint16_t>(index)) == TE_OK;
  crv::ShowSelection(block);
  return done;
}

// Here the index counts from 1, and anything below 1 means the current paragraph: index 3 takes
// two steps from the first. The format comes from the paragraph's first run, and the caller's
// record is written only on success.
bool CTextEditController::GetParagraphFormatAt(ParagraphFormat& format, int32_t index) {
  StoredSelection current;
  if (!StoreSelection(current)) return false;
  const int32_t steps = index >= 1 ? index - 1 : CurrentParagraph();
  const TextParagraph* paragraph = current.anchor.text ? current.anchor.text : current.text;
  while (paragraph && paragraph->Previous()) paragraph = paragraph->Previous();
  for (int32_t i = 0; paragraph && i < steps; ++i) paragraph = paragraph->Next();
  if (!paragraph || paragraph->runs.empty() || !paragraph->runs[0].format) return false;
  const CTextFormat* run = CTextFormat::FromHandle(paragraph->runs[0].format);
  if (!run->paragraphFormat) return false;
  format = *run->paragraphFormat;
  format.graphicKind = kGraphicBeforeParagraph;
  return true;
}

// Typing and pasting.

bool CTextEditController::InsertText(std::string_view text, bool manageHighlight) {
  BindContext();
  CTextBlock& block = holder();
  if (!block.hasEngine()) return true;
  TextEngine& engine = block.engine();
  if (manageHighlight) crv::HideSelection(block);
  (void)TESuspendUpdates(engine);
  if (block.position && !text.empty()) {
    // Earlier keystrokes go in first, keeping their order before the string.
    FlushEditQueue();
    const CTextFormat* format =
        queue_->typingFormat ? queue_->typingFormat.get() : queue_->pendingFormat.get();
    const bool doubleByte = format && format->RunFont().charSet == kCharSetShiftJis;
    for (size_t i = 0; i < text.size(); ++i) {
      // The byte is made unsigned before it is widened; a signed 0x82 would otherwise become
      // 0xFF82.
      uint16_t character = static_cast<uint8_t>(text[i]);
      // A lead byte takes the next byte with it: 0x82 and 0xA0 become 0x82A0. A lead byte that
      // ends the string has no partner and is queued alone.
      if (doubleByte && i + 1 < text.size() && block.IsDBCSLeadByte(static_cast<uint8_t>(text[i])))
        character = static_cast<uint16_t>(character << 8 | static_cast<uint8_t>(text[++i]));
      (void)QueueEditOp(MapCharToItem(character));
    }
    FlushEditQueue();
    CTextSettings& settings = body_->settings();
    if (settings.HasNoFrameShape() && !settings.HasPath()) settings.EnlargePointFrame(block);
  }
  const FrameUpdate* updates = nullptr;
  if (TEResumeUpdates(engine, &updates) == TE_OK)
    ApplyFrameUpdates(block, block.window, updates, body_, false);
  ForgetMeasuredBounds();
  if (manageHighlight) crv::ShowSelection(block);
  return true;
}

// The ends are ordered before the paste and again after it, so that the active end is the later
// one when the selection is collapsed to a caret there.
bool CTextEditController::PasteText(TextParagraph* text) {
  BindContext();
  CTextBlock& block = holder();
  if (!block.hasEngine()) return false;
  crv::HideSelection(block);
  NormalizePosition();
  const FrameUpdate* updates = nullptr;
  const bool pasted = TEPasteText(block.engine(), &block.position, text, &updates) == TE_OK;
  if (pasted) ApplyFrameUpdates(block, block.window, updates, body_, false);
  if (pasted) ForgetMeasuredBounds();
  NormalizePosition();
  StoredSelection current;
  if (StoreSelection(current))
    (void)TESetSelectionInfo(block.engine(), current.active, current.active, &block.position);
  crv::ShowSelection(block);
  NotifyAttributes();
  return pasted;
}

}  // namespace crv
