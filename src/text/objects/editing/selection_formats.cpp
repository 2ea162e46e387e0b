// The editor's format commands: the body's defaults change, then the runs of the selection, or
// the format used for typing when the selection is a caret.
#include <algorithm>
#include <optional>

#include "text/objects/body_drawing.h"
#include "text/objects/editing/edit_controller.h"
#include "text/objects/editing/format_changes.h"
#include "text/objects/format_differences.h"
#include "text/objects/frame_reference.h"
#include "text/objects/run_format.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"

namespace crv {

namespace {

// Changes the paragraph format, character format or font at the editor's selection, in three
// commands that follow one course. Each flushes queued edits and changes the body's defaults
// without touching the text. For a range, `ChangeSelectionRuns` then offers copies of the run
// formats to a callback that accepts, skips or refuses, and the stored selection is put back. At a
// caret, a new typing format is built from the one found there. The defaults must change first,
// because typing formats and the paragraph and character run changes read their values from the
// settings.
constexpr uint8_t kFontOnly[2] = {0x08, 0};

// Text with neither a frame shape nor a path. Its frame has to grow with its text, and a new
// alignment means placing it again at its anchor.
bool IsPointText(const CTextSettings& settings) {
  return settings.HasNoFrameShape() && !settings.HasPath();
}

// The parts of a format, for a new format that replaces some of them.
TextFormatSpec SpecOf(const CTextFormat& format) {
  // The spec borrows pointers into `format`, so `format` must stay alive until the new format is
  // built. Optional attributes that are absent become null.
  return {.font = format.font.get(),
          .paragraphFormat = format.paragraphFormat.get(),
          .charFormat = format.charFormat.get(),
          .fill = format.fill ? &*format.fill : nullptr,
          .fourthAttribute = format.fourthAttribute ? &*format.fourthAttribute : nullptr,
          .lineStyle = format.lineStyle ? &*format.lineStyle : nullptr,
          .effect = format.effect ? &*format.effect : nullptr};
}

}  // namespace

// Compares these fields whatever the mask says. The line height is read from the run itself, not
// from its paragraph format. A run with no paragraph format, or with a graphic in it, counts as
// different and so gets changed.
bool CTextEditController::RunHasParagraphFormat(const ParagraphFormat& format,
                                                const CTextFormat& run) {
  const ParagraphFormat* own = run.paragraphFormat.get();
  return own && own->alignment == format.alignment && own->spaceAfter == format.spaceAfter &&
         own->spaceBefore == format.spaceBefore && own->leftIndent == format.leftIndent &&
         own->rightIndent == format.rightIndent && own->firstLinesCount == format.firstLinesCount &&
         own->firstLinesIndent == format.firstLinesIndent && own->auxValue == format.auxValue &&
         TabStopsEqual(own->tabStops, format.tabStops) && run.lineHeight == format.lineHeight &&
         !own->graphic;
}

// The record points into the caret's own format rather than at copies. Without a host procedure or
// a format at the caret, nothing is sent.
void CTextEditController::ReportCaretFormat() {
  CTextBlock& block = holder();
  const CTextFormat* format = FormatAtCaret();
  if (!block.attributeNotify || !format) return;
  (void)block.attributeNotify(
      {.event = kEventFontRefused,
       .font = format->font.get(),
       .paragraphFormat = format->paragraphFormat.get(),
       .charFormat = format->charFormat.get(),
       .body = body_,
       .lineStyle = format->lineStyle ? &*format->lineStyle : nullptr,
       .fill = format->fill ? &*format->fill : nullptr,
       .effect = format->effect ? &*format->effect : nullptr,
       .fourthAttribute = format->fourthAttribute ? &*format->fourthAttribute : nullptr});
}

// Hands the host the attributes of the selected runs one at a time and passes its answer back to
// `ApplyRunAttributes`. A caret, a missing engine or a selection that `PrepareFormatChange`
// rejects ends it before any call.
void CTextEditController::OfferSelectionAttributes() {
  CTextBlock& block = holder();
  const AttributeNotifyProc notify = block.attributeNotify;
  if (!notify || !block.position || IsCaret(block.position) || !block.hasEngine()) return;
  CTextSettings& settings = body_->settings();
  if (!PrepareFormatChange(block, settings)) return;
  const FormatRunList* runs = nullptr;
  if (TEGetSelectionFormats(block.engine(), block.position, &runs) != TE_OK || !runs) return;
  // Entries without a format are not counted. The count marks the last call: three formatted runs
  // give `kEventRun`, `kEventRun`, `kEventLastRun`.
  const auto count = static_cast<size_t>(
      std::count_if(runs->begin(), runs->end(), [](const FormatRunEntry& e) { return e.format; }));
  size_t offered = 0;
  crv::HideSelection(block);
  settings.ApplyRunAttributes(
      block,
      [&](RunAttributes& run) {
        const uint16_t event = ++offered == count ? kEventLastRun : kEventRun;
        return notify({.event = event,
                       .font = run.font ? &*run.font : nullptr,
                       .paragraphFormat = run.paragraphFormat.get(),
                       .charFormat = run.charFormat.get(),
                       .body = body_,
                       .lineStyle = run.lineStyle ? &*run.lineStyle : nullptr,
                       .fill = run.fill ? &*run.fill : nullptr,
                       .effect = run.effect ? &*run.effect : nullptr,
                       .fourthAttribute = run.fourthAttribute ? &*run.fourthAttribute : nullptr,
                       .run = &run});
      },
      block.position);
  crv::ShowSelection(block);
}

// The local reference ends on return, so the format is added to the settings' list before its
// plain pointer is handed out.
CTextFormat* CTextEditController::NewTypingFormat(const TextFormatSpec& spec) {
  auto format = MakeRef<CTextFormat>(spec, body_);
  body_->settings().AddFormat(format);
  queue_->typingFormat = queue_->pendingFormat = format.get();
  return format.get();
}

// Makes the engine itself take the format at a caret by typing a space and deleting it again,
// which leaves the text as it was. A range selection or no position is left alone.
void CTextEditController::SetTypingFormatAtCaret(CTextFormat* format) {
  CTextBlock& block = holder();
  if (!block.position || !IsCaret(block.position)) return;
  const AttributeNotifyProc notify = block.attributeNotify;
  // The space and the backspace are not edits of the user, so the host's procedure is taken out
  // until both have been flushed.
  block.attributeNotify = nullptr;
  (void)OnMessage(WM_CHAR, ' ', 0, 0);
  // The space must reach the engine before the backspace is sent, and the format is set again
  // after each flush so that the queue ends up with it.
  FlushEditQueue();
  queue_->typingFormat = queue_->pendingFormat = format;
  (void)OnMessage(WM_CHAR, '\b', 0, 0);
  FlushEditQueue();
  queue_->typingFormat = queue_->pendingFormat = format;
  block.attributeNotify = notify;
}

// Applies the engine's frame updates and drops the measured bounds, which no longer fit once run
// formats have changed.
void CTextEditController::FinishRunChange(const FrameUpdate* updates) {
  CTextBlock& block = holder();
  ApplyFrameUpdates(block, block.window, updates, body_, false);
  ForgetMeasuredBounds();
}

// `caretFlag` makes point text be placed again even if no run changes its alignment, as for a
// caret. Returns false, with nothing redrawn here, when the change is refused.
bool CTextEditController::ApplyParagraphFormatToRuns(const ParagraphFormat& format,
                                                     const uint8_t* mask, bool caretFlag) {
  CTextBlock& block = holder();
  CTextSettings& settings = body_->settings();
  const bool pointText = IsPointText(settings);
  bool replace = caretFlag;
  LongRect oldBounds = kEmptyLongRect;
  // Taken before any run changes: `PlacePointTextAgain` needs the old area to redraw what the text
  // used to cover.
  if (pointText) body_->GetBounds(context_, oldBounds, BoundsMode::Drawn, 0);
  std::optional<ParagraphFormat> reported;
  const FrameUpdate* updates = nullptr;
  const bool done = ChangeSelectionRuns(
      block, settings,
      [&](const CTextFormat& old, CTextFormat& run) {
        // Answering 0 keeps the run's present format, so a run that already matches does not cause
        // a new placement either.
        if (RunHasParagraphFormat(format, old)) return 0;
        const int16_t before = old.paragraphFormat ? old.paragraphFormat->alignment : 0;
        ChangeRunParagraph(run, format, mask);
        // One run with a different alignment is enough. A run that had no paragraph format is
        // compared as alignment 0.
        if (pointText && run.paragraphFormat->alignment != before) replace = true;
        reported = *run.paragraphFormat;
        return 1;
      },
      &updates);
  if (!done) return false;
  // The host asked for the change: it is not told of it as a change at the caret.
  if (reported) reportedParagraph_ = std::make_unique<ParagraphFormat>(*reported);
  // The two ways exclude each other: a new placement handles its own redraw, otherwise the
  // engine's updates are applied.
  if (pointText && replace) {
    PlacePointTextAgain(block, *body_, format.alignment, oldBounds);
  } else {
    FinishRunChange(updates);
  }
  return true;
}

// Applies everything except the font field, whose bit is 0x08, and sets `fontPending` when the
// caller still has to apply that one. A mask of 0x0A changes 0x02 here and leaves the font
// pending; a mask of 0x02 leaves nothing pending.
bool CTextEditController::ApplyCharFormatToRuns(const CharFormat& format, const uint8_t* mask,
                                                bool& fontPending) {
  fontPending = !mask || (mask[0] & 0x08);
  // Used for a null mask, meaning every field: 0x17 is 0x1F without the font bit 0x08.
  uint8_t withoutFont[2] = {0x17, 0};
  if (mask) withoutFont[0] = static_cast<uint8_t>(mask[0] & ~0x08);
  const FrameUpdate* updates = nullptr;
  CTextSettings& settings = body_->settings();
  const bool done = ChangeSelectionRuns(
      holder(), settings,
      [&](const CTextFormat&, CTextFormat& run) {
        // A run whose font would be taller than the frame answers -1, which refuses the change for
        // the whole selection. Only a null mask lets a space width of 0 be stored.
        return ChangeRunChars(run, format, withoutFont, settings, !mask) ? 1 : -1;
      },
      &updates);
  if (done) FinishRunChange(updates);
  return done;
}

// One run whose font does not fit the frame refuses the change for the selection. The caller then
// reports it.
bool CTextEditController::ApplyFontChangesToRuns(const FontRecord& font, const uint8_t* mask) {
  const FrameUpdate* updates = nullptr;
  CTextSettings& settings = body_->settings();
  const bool done = ChangeSelectionRuns(
      holder(), settings,
      [&](const CTextFormat&, CTextFormat& run) {
        return ChangeRunFont(run, font, mask, settings) ? 1 : -1;
      },
      &updates);
  if (done) FinishRunChange(updates);
  return done;
}

// Paragraph formats belong to whole paragraphs, so the selection is widened for the change and
// afterwards set back to what the user had selected.
bool CTextEditController::ApplyParagraphFormat(const ParagraphFormat& given, const uint8_t* mask) {
  CTextBlock& block = holder();
  if (!block.position || !block.hasEngine()) return false;
  ParagraphFormat format = given;
  ClampIndents(format);
  BindContext();
  // Typed text still waiting in the queue must be in the engine first, or the change would miss
  // it.
  FlushEditQueue();
  (void)HideSelection(nullptr, false);
  CTextSettings& settings = body_->settings();
  (void)crv::ApplyParagraphFormat(block, settings, format, mask, false, false);
  (void)ShowSelection(nullptr, true);
  // Saved before the selection is widened, since widening overwrites the block's position.
  StoredSelection saved;
  const bool stored = StoreSelection(saved);
  crv::HideSelection(block);
  SelectWholeParagraphs(false);
  bool done = true;
  bool caretFlag = false;
  // Tested after widening, so this is a position that stays a caret even when whole paragraphs are
  // selected.
  if (IsCaret(block.position)) {
    CTextFormat* caret = FormatAtCaret();
    if (caret) {
      TextFormatSpec spec = SpecOf(*caret);
      spec.paragraphFormat = settings.paragraphFormat.get();
      SetTypingFormatAtCaret(NewTypingFormat(spec));
    }
    // Point text at a caret still goes through the run change below, because its alignment decides
    // where it stands. Framed text at a caret skips it.
    caretFlag = IsPointText(settings);
  }
  if (!IsCaret(block.position) || caretFlag)
    done = ApplyParagraphFormatToRuns(*settings.paragraphFormat, mask, caretFlag);
  if (stored) (void)TESetSelectionInfo(block.engine(), saved.anchor, saved.active, &block.position);
  crv::ShowSelection(block);
  if (IsPointText(settings)) settings.EnlargePointFrame(block);
  return done;
}

// Runs in up to two passes: the selection takes the fields other than the font, then the whole
// paragraphs around it take the font. A null mask gives 0x17 and then 0x08.
bool CTextEditController::ApplyCharFormat(const CharFormat& format, const uint8_t* mask) {
  BindContext();
  CTextBlock& block = holder();
  if (!block.hasEngine()) return false;
  FlushEditQueue();
  CTextSettings& settings = body_->settings();
  (void)crv::ApplyCharFormat(block, settings, format, mask, false, false);
  // At a caret no text changes. The new format waits in the queue for what is typed next.
  if (block.position && IsCaret(block.position)) {
    CTextFormat* caret = FormatAtCaret();
    if (!caret) return false;
    TextFormatSpec spec = SpecOf(*caret);
    spec.charFormat = settings.charFormat.get();
    (void)NewTypingFormat(spec);
    return true;
  }
  // With no selection the change covers the whole text of the frame.
  if (!block.position && settings.frameRef &&
      TESelectAtPoint(block.engine(), settings.frameRef->frame(), 0, 0, kSelectWholeText,
                      &block.position) != TE_OK)
    return false;
  crv::HideSelection(block);
  StoredSelection saved;
  const bool stored = StoreSelection(saved);
  bool fontPending = false;
  bool done = ApplyCharFormatToRuns(*settings.charFormat, mask, fontPending);
  // The font pass starts only when the first pass was accepted. It works on widened paragraphs,
  // which is why the selection was stored earlier.
  if (done && fontPending) {
    SelectWholeParagraphs(false);
    const FrameUpdate* updates = nullptr;
    done = ChangeSelectionRuns(
        block, settings,
        [&](const CTextFormat&, CTextFormat& run) {
          return ChangeRunChars(run, *settings.charFormat, kFontOnly, settings) ? 1 : -1;
        },
        &updates);
    if (done) {
      FinishRunChange(updates);
    } else {
      ReportCaretFormat();
      // The defaults already took the refused font, so it is removed from them; otherwise later
      // typing formats would pick it up.
      settings.charFormat->charFont.reset();
    }
  }
  if (stored) (void)TESetSelectionInfo(block.engine(), saved.anchor, saved.active, &block.position);
  crv::ShowSelection(block);
  if (IsPointText(settings)) settings.EnlargePointFrame(block);
  return done;
}

// A caret gets a typing format, and an empty text is changed as a whole besides; a range has its
// runs changed. Both ways end by laying path text out again and enlarging point text.
bool CTextEditController::ApplyFontChanges(const FontRecord& font, const uint8_t* mask) {
  BindContext();
  CTextBlock& block = holder();
  if (!block.hasEngine()) return false;
  FlushEditQueue();
  CTextSettings& settings = body_->settings();
  (void)crv::ApplyFontChanges(block, settings, font, mask, false, false);
  const TextFrame* frame = body_->engineFrame();
  // An empty text: one paragraph that holds no item, or only the mark of a paragraph's start.
  TextParagraph* text = nullptr;
  const bool empty =
      frame && TEGetFrameText(block.engine(), const_cast<TextFrame*>(frame), &text) == TE_OK &&
      text && !text->Next() &&
      (text->ItemCount() == 0 || (text->ItemCount() == 1 && text->items[0].code == CODE_GRAPHIC));
  bool done = true;
  if (block.position && IsCaret(block.position)) {
    if (empty) {
      // Its runs and defaults change as a whole.
      (void)HideSelection(nullptr, false);
      done = crv::ApplyFontChanges(block, settings, font, mask, true, false);
      (void)ShowSelection(nullptr, false);
    }
    // What is typed at the caret takes the new font; so does the run of an empty paragraph, which
    // holds no item for a selection to reach.
    CTextFormat* caret = FormatAtCaret();
    if (!caret) return false;
    TextFormatSpec spec = SpecOf(*caret);
    // A named copy, since `spec.font` points at it while the new format is built. It holds the
    // defaults after the change, or the given font if there are none.
    const FontRecord defaults = settings.attributes.font.value_or(font);
    spec.font = &defaults;
    SetTypingFormatAtCaret(NewTypingFormat(spec));
  } else {
    if (!block.position && frame &&
        TESelectAtPoint(block.engine(), const_cast<TextFrame*>(frame), 0, 0, kSelectWholeText,
                        &block.position) == TE_OK) {
      (void)TEMovePosition(block.engine(), &block.position, kMoveFrameStart);
      TakeCaretFormat();
    }
    crv::HideSelection(block);
    StoredSelection saved;
    const bool stored = StoreSelection(saved);
    done = ApplyFontChangesToRuns(font, mask);
    // After a refusal the host is told, and the defaults give up their character font as in
    // `ApplyCharFormat`.
    if (!done) {
      ReportCaretFormat();
      if (settings.charFormat) settings.charFormat->charFont.reset();
    }
    if (stored)
      (void)TESetSelectionInfo(block.engine(), saved.anchor, saved.active, &block.position);
    crv::ShowSelection(block);
  }
  // New fonts change character widths, so text on a path needs its places along the shape worked
  // out again.
  LayPathTextAgain(block, settings);
  if (IsPointText(settings)) settings.EnlargePointFrame(block);
  return done;
}

}  // namespace crv
