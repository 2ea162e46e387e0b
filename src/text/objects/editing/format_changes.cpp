// Format changes of the editor: a paragraph format, a character format or a font applied to the
// body's defaults and to every run of the selection, or to the typing format at a caret. Runs are
// never changed in place: each affected run gets a new format copied from its old one with the
// change applied, and the engine takes the new run formats in one call.
#include <algorithm>

#include "base/function_ref.h"
#include "text/objects/body_drawing.h"
#include "text/objects/editing/edit_controller.h"
#include "text/objects/format_differences.h"
#include "text/objects/frame_reference.h"
#include "text/objects/run_format.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"
#include "text/objects/text_formats.h"

namespace crv {

namespace {

// No run changes beyond this paragraph; an edit with more formats first drops unused ones.
constexpr int32_t kMaxFormatChangeParagraph = 450;
constexpr size_t kFormatsBeforeCleanup = 200;

bool Takes(const uint8_t* mask, size_t byte, uint8_t bit) { return !mask || (mask[byte] & bit); }

void ClampIndents(ParagraphFormat& format) {
  format.leftIndent = std::min(format.leftIndent, TEXT_MAX_COORD);
  format.rightIndent = std::min(format.rightIndent, TEXT_MAX_COORD);
}

// The fields of `font` that the mask names, into `target`, in the runs' order.
void ApplyFontMask(FontRecord& target, const FontRecord& font, const uint8_t* mask) {
  if (Takes(mask, 0, 0x80)) {
    target.face = font.face;
    target.kind = font.kind;
  }
  if (Takes(mask, 0, 0x01)) target.height = font.height;
  if (Takes(mask, 0, 0x02)) target.width = font.width;
  if (Takes(mask, 1, 0x01)) target.charSet = font.charSet;
  if (Takes(mask, 0, 0x08)) target.escapement = font.escapement;
  if (Takes(mask, 0, 0x04)) target.weight = font.weight;
  const uint8_t bits[] = {kFontItalic, kFontUnderline, kFontStrikeOut};
  const uint8_t maskBits[] = {0x10, 0x20, 0x40};
  for (size_t i = 0; i < 3; ++i) {
    if (Takes(mask, 0, maskBits[i]))
      target.style = static_cast<uint8_t>((target.style & ~bits[i]) | (font.style & bits[i]));
  }
}

void ApplyCharMask(CharFormat& target, const CharFormat& format, const uint8_t* mask) {
  if (Takes(mask, 0, 0x01)) target.spaceWidth = format.spaceWidth;
  if (Takes(mask, 0, 0x02)) target.letterSpacing = format.letterSpacing;
  if (Takes(mask, 0, 0x04)) target.shiftKind = format.shiftKind;
  if (Takes(mask, 0, 0x08)) SetCharFormatFont(target, format.charFont.get());
  if (Takes(mask, 0, 0x10)) target.effects = format.effects;
}

// The paragraph fields that both the defaults and the runs copy.
void ApplyParagraphMask(ParagraphFormat& target, const ParagraphFormat& format,
                        const uint8_t* mask) {
  if (Takes(mask, 0, 0x01)) target.rightIndent = format.rightIndent;
  if (Takes(mask, 0, 0x02)) target.leftIndent = format.leftIndent;
  if (Takes(mask, 0, 0x04)) target.alignment = format.alignment;
  if (Takes(mask, 0, 0x08)) target.auxValue = format.auxValue;
  if (Takes(mask, 0, 0x10)) target.spaceAfter = format.spaceAfter;
  if (Takes(mask, 0, 0x20)) target.spaceBefore = format.spaceBefore;
  if (Takes(mask, 0, 0x40)) target.lineHeight = format.lineHeight;
  if (Takes(mask, 1, 0x10)) SetParagraphTabStops(target, format.tabStops);
  if (Takes(mask, 1, 0x20)) target.firstLinesCount = format.firstLinesCount;
  if (Takes(mask, 1, 0x40)) target.firstLinesIndent = format.firstLinesIndent;
}

// A run's character format may take a font no taller than the frame.
bool FontFitsFrame(const CTextBody& body, const FontRecord* font) {
  if (!font) return true;
  const TextFrameRef* ref = body.settings().frameRef.get();
  if (!ref || !ref->geometry) return true;
  const LongRect& r = ref->geometry->frameRect;
  return int64_t{font->height} <= int64_t{r.bottom} - r.top;
}

// Whether the run formats of the current position may change (the paragraph limit), after the
// formats that no run uses are dropped from a long list.
bool PrepareFormatChange(CTextBlock& holder, CTextSettings& settings) {
  if (!settings.formats || settings.formats->empty() || !holder.position) return true;
  CaretInfo anchor;
  CaretInfo active;
  if (TEGetSelectionInfo(holder.engine(), holder.position, &anchor, &active) != TE_OK) return true;
  if (active.paragraphNumber > kMaxFormatChangeParagraph) return false;
  if (settings.formats->size() > kFormatsBeforeCleanup) settings.ReleaseUnusedFormats(holder);
  return true;
}

// Every run of the selection gets a changed copy of its format; false when a change is refused.
bool ChangeSelectionRuns(CTextBody& body, CTextBlock& holder,
                         FunctionRef<bool(CTextFormat&)> change, const FrameUpdate** updates) {
  CTextSettings& settings = body.settings();
  if (!PrepareFormatChange(holder, settings)) return false;
  const FormatRunList* runs = nullptr;
  if (TEGetSelectionFormats(holder.engine(), holder.position, &runs) != TE_OK || !runs)
    return false;
  FormatRunList changed = *runs;
  for (FormatRunEntry& entry : changed) {
    if (!entry.format) continue;
    auto format = MakeRef<CTextFormat>(*CTextFormat::FromHandle(entry.format), &settings);
    if (!change(*format)) return false;
    entry.format = format->handle();
  }
  return TESetSelectionFormats(holder.engine(), changed, updates) == TE_OK;
}

}  // namespace

void CTextEditController::FinishRunChange(const FrameUpdate* updates) {
  CTextBlock& block = holder();
  ApplyFrameUpdates(block, block.window, updates, body_, false);
  CTextSettings& settings = body_->settings();
  if (settings.HasNoFrameShape() && !settings.HasPath()) settings.EnlargePointFrame(block);
}

bool CTextEditController::ApplyFontChanges(const FontRecord& font, const uint8_t* mask) {
  BindContext();
  CTextBlock& block = holder();
  if (!block.position || !block.hasEngine()) return false;
  FlushEditQueue();
  CTextSettings& settings = body_->settings();
  FontRecord defaults = settings.attributes.font.value_or(FontRecord{});
  ApplyFontMask(defaults, font, mask);
  settings.attributes.font = defaults;
  if (IsCaret(block.position)) {
    CTextFormat* caret = queue_->typingFormat ? queue_->typingFormat : FormatAtCaret();
    if (!caret) return false;
    auto typing = MakeRef<CTextFormat>(*caret, &settings);
    ApplyFontMask(*typing->font, font, mask);
    UpdateFormatMetrics(*typing->font, *typing->paragraphFormat, *typing->charFormat, *typing);
    queue_->typingFormat = queue_->pendingFormat = typing.get();
    return true;
  }
  crv::HideSelection(block);
  const FrameUpdate* updates = nullptr;
  const bool done = ChangeSelectionRuns(
      *body_, block,
      [&](CTextFormat& format) {
        ApplyFontMask(*format.font, font, mask);
        if (format.ownFont && format.charFormat && format.charFormat->charFont &&
            Takes(mask, 0, 0x80)) {
          if (!FontFitsFrame(*body_, format.font.get())) return false;
          format.charFormat->charFont->face = font.face;
        }
        UpdateFormatMetrics(*format.font, *format.paragraphFormat, *format.charFormat, format);
        format.AttributesChanged();
        return true;
      },
      &updates);
  if (done) FinishRunChange(updates);
  crv::ShowSelection(block);
  NotifyAttributes();
  return done;
}

bool CTextEditController::ApplyCharFormat(const CharFormat& format, const uint8_t* mask) {
  BindContext();
  CTextBlock& block = holder();
  if (!block.position || !block.hasEngine()) return false;
  FlushEditQueue();
  CTextSettings& settings = body_->settings();
  if (!settings.charFormat) settings.charFormat = std::make_unique<CharFormat>();
  ApplyCharMask(*settings.charFormat, format, mask);
  if (!mask) {
    settings.charFormat->charValue1 = format.charValue1;
    settings.charFormat->charValue2 = format.charValue2;
  }
  const auto change = [&](CTextFormat& run) {
    if (!run.charFormat) run.charFormat = std::make_unique<CharFormat>();
    if (Takes(mask, 0, 0x08)) {
      if (!FontFitsFrame(*body_, format.charFont.get())) return false;
      run.ownFont = format.charFont ? 1 : 0;
    }
    const int32_t keptSpace = run.charFormat->spaceWidth;
    ApplyCharMask(*run.charFormat, format, mask);
    UpdateFormatMetrics(*run.font, *run.paragraphFormat, *run.charFormat, run);
    // A space width of 0 measures the font's space; a masked change keeps the stored value.
    if (mask && Takes(mask, 0, 0x01) && format.spaceWidth == 0)
      run.charFormat->spaceWidth = keptSpace;
    run.AttributesChanged();
    return true;
  };
  if (IsCaret(block.position)) {
    CTextFormat* caret = queue_->typingFormat ? queue_->typingFormat : FormatAtCaret();
    if (!caret) return false;
    auto typing = MakeRef<CTextFormat>(*caret, &settings);
    if (!change(*typing)) return false;
    queue_->typingFormat = queue_->pendingFormat = typing.get();
    return true;
  }
  crv::HideSelection(block);
  const FrameUpdate* updates = nullptr;
  const bool done = ChangeSelectionRuns(*body_, block, change, &updates);
  if (done) FinishRunChange(updates);
  crv::ShowSelection(block);
  NotifyAttributes();
  return done;
}

bool CTextEditController::ApplyParagraphFormat(const ParagraphFormat& given, const uint8_t* mask) {
  BindContext();
  CTextBlock& block = holder();
  if (!block.position || !block.hasEngine()) return false;
  FlushEditQueue();
  ParagraphFormat format = given;
  ClampIndents(format);
  CTextSettings& settings = body_->settings();
  if (!settings.paragraphFormat) settings.paragraphFormat = std::make_unique<ParagraphFormat>();
  ApplyParagraphMask(*settings.paragraphFormat, format, mask);
  crv::HideSelection(block);
  SelectWholeParagraphs(false);
  const auto change = [&](CTextFormat& run) {
    if (!run.paragraphFormat) run.paragraphFormat = std::make_unique<ParagraphFormat>();
    ApplyParagraphMask(*run.paragraphFormat, format, mask);
    if (Takes(mask, 0, 0x08)) run.auxValue = format.auxValue;
    if (Takes(mask, 1, 0x10)) run.RebuildTabEntries(*run.paragraphFormat);
    UpdateFormatMetrics(*run.font, *run.paragraphFormat, *run.charFormat, run);
    if (Takes(mask, 0, 0x10) && format.spaceAfter == 0)
      run.paragraphFormat->spaceAfter = run.lineHeight;
    return true;
  };
  bool done = true;
  if (IsCaret(block.position)) {
    CTextFormat* caret = queue_->typingFormat ? queue_->typingFormat : FormatAtCaret();
    if (!caret) return false;
    auto typing = MakeRef<CTextFormat>(*caret, &settings);
    (void)change(*typing);
    queue_->typingFormat = queue_->pendingFormat = typing.get();
  } else {
    const FrameUpdate* updates = nullptr;
    done = ChangeSelectionRuns(*body_, block, change, &updates);
    if (done) FinishRunChange(updates);
  }
  crv::ShowSelection(block);
  NotifyAttributes();
  return done;
}

}  // namespace crv
