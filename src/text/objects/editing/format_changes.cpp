// Runs are never changed in place: each affected run gets a new format copied from its old one
// with the change applied, and the engine takes the new run formats in one call.
#include "text/objects/editing/format_changes.h"

#include <algorithm>

#include "base/function_ref.h"
#include "geometry/transforms/transform_state.h"
#include "model/object_geometry.h"
#include "model/primitives/path_primitive.h"
#include "render/context/render_context.h"
#include "text/objects/body_drawing.h"
#include "text/objects/editing/edit_controller.h"
#include "text/objects/format_differences.h"
#include "text/objects/frame_reference.h"
#include "text/objects/measuring_guard.h"
#include "text/objects/run_format.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"
#include "text/objects/text_formats.h"

namespace crv {

namespace {

// A null mask takes every field. Otherwise the mask is read by byte and bit, and the font and
// paragraph appliers read bytes 0 and 1, so their masks must hold at least two bytes. For fonts,
// the mask {0x05, 0x00} takes height (0x01) and weight (0x04) and leaves all other fields as they
// were.
bool Takes(const uint8_t* mask, size_t byte, uint8_t bit) { return !mask || (mask[byte] & bit); }

// Text with neither a frame shape nor a path. It accepts fewer alignments, and its frame is placed
// or enlarged again after format changes.
bool IsPointText(const CTextSettings& settings) {
  return settings.HasNoFrameShape() && !settings.HasPath();
}

// Point text takes only these alignments.
bool PointAlignmentAccepted(int16_t alignment) {
  // Alignment 3 is refused, as are negative values and those above 5.
  return alignment == 0 || alignment == 1 || alignment == 2 || alignment == 4 || alignment == 5;
}

// Leaves the selection in holder.position, where ChangeSelectionRuns picks it up. Without a frame
// reference or a frame there is nothing to select, and the result is false.
bool SelectWholeText(CTextBlock& holder, CTextSettings& settings) {
  const TextFrame* frame = settings.frameRef ? settings.frameRef->frame() : nullptr;
  return frame && TESelectAtPoint(holder.engine(), const_cast<TextFrame*>(frame), 0, 0,
                                  kSelectWholeText, &holder.position) == TE_OK;
}

// The whole text's runs changed by `change`; the position is cleared afterwards. When
// `replaced` is set by the change, `replace` runs instead of the redraw of the changed lines.
bool ChangeWholeText(
    CTextBlock& holder, CTextSettings& settings,
    FunctionRef<int(const CTextFormat&, CTextFormat&)> change, const bool* replaced = nullptr,
    FunctionRef<void()> replace = [] {}) {
  // No engine or no formats means there are no runs to change. That counts as success, so callers
  // keep their new defaults and do not report a refusal.
  if (!holder.hasEngine() || !settings.formats || settings.formats->empty()) return true;
  const ScopedMeasuring measuring(&holder);
  if (!SelectWholeText(holder, settings)) return false;
  const FrameUpdate* updates = nullptr;
  const bool done = ChangeSelectionRuns(holder, settings, change, &updates);
  // The flag is read only after ChangeSelectionRuns, because the change callback sets it while the
  // runs are being visited.
  if (done && replaced && *replaced)
    replace();
  else if (done)
    ApplyFrameUpdates(holder, holder.window, updates, holder.body, false);
  // Cleared only after the redraw or replacement: PlacePointTextAgain sends no redraw once the
  // position is null.
  holder.position = nullptr;
  return done;
}

// Merges a paragraph change into the text's defaults. The graphic fields are handled here because
// ApplyParagraphMask does not touch them.
void ApplyParagraphDefaults(ParagraphFormat& target, const ParagraphFormat& format,
                            const uint8_t* mask, bool pointText) {
  // Saved first, since the mask step may overwrite it. With a default of 1 and a given 3 on point
  // text, the mask step writes 3 and the check below puts 1 back.
  const int16_t alignment = target.alignment;
  ApplyParagraphMask(target, format, mask);
  if (pointText && !PointAlignmentAccepted(format.alignment)) target.alignment = alignment;
  if (Takes(mask, 0, 0x80)) target.graphicPlacement = format.graphicPlacement;
  if (Takes(mask, 1, 0x01)) target.graphicOffset = format.graphicOffset;
  if (Takes(mask, 1, 0x04)) {
    // The defaults hold a clone, not the given format's own object. A taken but null graphic
    // clears the one held so far.
    target.graphic = format.graphic ? format.graphic->CloneObject() : nullptr;
    target.graphicKind = kGraphicBeforeParagraph;
  }
  // Without a mask the block above has already set the kind to kGraphicBeforeParagraph. This line
  // puts in the format's own kind when it carries no graphic.
  if (!mask) target.graphicKind = format.graphic ? kGraphicBeforeParagraph : format.graphicKind;
}

}  // namespace

// The changes of one run.

void ClampIndents(ParagraphFormat& format) {
  // Only the upper end is limited; negative indents pass unchanged.
  format.leftIndent = std::min(format.leftIndent, TEXT_MAX_COORD);
  format.rightIndent = std::min(format.rightIndent, TEXT_MAX_COORD);
}

void ApplyFontMask(FontRecord& target, const FontRecord& font, const uint8_t* mask) {
  // Face and kind share one bit, so they change together.
  if (Takes(mask, 0, 0x80)) {
    target.face = font.face;
    target.kind = font.kind;
  }
  if (Takes(mask, 0, 0x01)) target.height = font.height;
  if (Takes(mask, 0, 0x02)) target.width = font.width;
  if (Takes(mask, 1, 0x01)) target.charSet = font.charSet;
  if (Takes(mask, 0, 0x08)) target.escapement = font.escapement;
  if (Takes(mask, 0, 0x04)) target.weight = font.weight;
  // The three styles share one byte, so each is merged alone, styles[i] going with bits[i]. With
  // an italic target, a font that is underlined and struck out, and mask byte 0 of 0x20, only the
  // underline bit is copied: the result is italic and underlined, not struck out.
  const uint8_t styles[] = {kFontItalic, kFontUnderline, kFontStrikeOut};
  const uint8_t bits[] = {0x10, 0x20, 0x40};
  for (size_t i = 0; i < 3; ++i) {
    if (Takes(mask, 0, bits[i]))
      target.style = static_cast<uint8_t>((target.style & ~styles[i]) | (font.style & styles[i]));
  }
}

// charValue1 and charValue2 have no mask bit here; callers decide what happens to them.
void ApplyCharMask(CharFormat& target, const CharFormat& format, const uint8_t* mask) {
  if (Takes(mask, 0, 0x01)) target.spaceWidth = format.spaceWidth;
  if (Takes(mask, 0, 0x02)) target.letterSpacing = format.letterSpacing;
  if (Takes(mask, 0, 0x04)) target.shiftKind = format.shiftKind;
  if (Takes(mask, 0, 0x08)) SetCharFormatFont(target, format.charFont.get());
  if (Takes(mask, 0, 0x10)) target.effects = format.effects;
}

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

void ChangeRunParagraph(CTextFormat& run, const ParagraphFormat& format, const uint8_t* mask) {
  // Both sub-formats are created when missing, because the metrics update below dereferences them.
  if (!run.paragraphFormat) run.paragraphFormat = std::make_unique<ParagraphFormat>();
  ApplyParagraphMask(*run.paragraphFormat, format, mask);
  // The value is kept on the run as well as in its paragraph format, so both are written under the
  // same bit.
  if (Takes(mask, 0, 0x08)) run.auxValue = format.auxValue;
  // Tab entries are rebuilt from the merged paragraph format, so this has to follow
  // ApplyParagraphMask.
  if (Takes(mask, 1, 0x10)) run.RebuildTabEntries(*run.paragraphFormat);
  if (Takes(mask, 1, 0x08)) SetFormatGraphic(format, run);
  if (!run.charFormat) run.charFormat = std::make_unique<CharFormat>();
  // Runs after all merges so that it sees the final values, and before the space after is settled,
  // which reads run.lineHeight.
  UpdateFormatMetrics(*run.font, *run.paragraphFormat, *run.charFormat, run);
  // A space after of 0 stands for the format's line height.
  if (Takes(mask, 0, 0x10) && format.spaceAfter == 0)
    run.paragraphFormat->spaceAfter = run.lineHeight;
}

namespace {

// The frame-height rule: a run's own font no taller than the frame.
bool FitsFrame(const CTextSettings& settings, const FontRecord* font) {
  // Without a font, a frame reference or its geometry there is no limit to test, and the font is
  // accepted.
  const TextFrameRef* ref = settings.frameRef.get();
  if (!font || !ref || !ref->geometry) return true;
  const LongRect& r = ref->geometry->frameRect;
  // Computed in 64 bits so that coordinates far apart cannot overflow. For a top of 100 and a
  // bottom of 500, a height of 400 fits and 401 does not.
  return int64_t{font->height} <= int64_t{r.bottom} - r.top;
}

}  // namespace

// Returns false when the format's own font is taller than the frame; ChangeSelectionRuns then
// drops the change for the whole selection. The run must already have a paragraph format, since
// only the character format is created here.
bool ChangeRunChars(CTextFormat& run, const CharFormat& format, const uint8_t* mask,
                    const CTextSettings& settings, bool storeZeroSpace) {
  if (!run.charFormat) run.charFormat = std::make_unique<CharFormat>();
  if (Takes(mask, 0, 0x08)) {
    if (!FitsFrame(settings, format.charFont.get())) return false;
    // Tells whether the run has a font of its own; taking a format without one turns this off.
    run.ownFont = format.charFont ? 1 : 0;
  }
  const int32_t storedSpace = run.charFormat->spaceWidth;
  const int32_t value1 = run.charFormat->charValue1;
  const int32_t value2 = run.charFormat->charValue2;
  ApplyCharMask(*run.charFormat, format, mask);
  // A run keeps its own two values whatever the format carries. Only ApplyCharFormat without a
  // mask copies them, and then into the defaults.
  run.charFormat->charValue1 = value1;
  run.charFormat->charValue2 = value2;
  UpdateFormatMetrics(run.RunFont(), *run.paragraphFormat, *run.charFormat, run);
  // The metrics above were computed with the new width of 0; the stored width then returns unless
  // the caller wants the zero kept. A run storing 12 that is given 0 is measured with 0 and still
  // stores 12.
  if (Takes(mask, 0, 0x01) && format.spaceWidth == 0 && !storeZeroSpace)
    run.charFormat->spaceWidth = storedSpace;
  run.AttributesChanged();
  return true;
}

bool ChangeRunFont(CTextFormat& run, const FontRecord& font, const uint8_t* mask,
                   const CTextSettings& settings) {
  ApplyFontMask(*run.font, font, mask);
  // A run with its own font gets the new face and kind there too. The other masked fields, such as
  // height and weight, go only to run.font.
  if (Takes(mask, 0, 0x80) && run.ownFont && run.charFormat && run.charFormat->charFont) {
    if (!FitsFrame(settings, run.charFormat->charFont.get())) return false;
    run.charFormat->charFont->face = font.face;
    run.charFormat->charFont->kind = font.kind;
  }
  if (!run.charFormat) run.charFormat = std::make_unique<CharFormat>();
  UpdateFormatMetrics(*run.font, *run.paragraphFormat, *run.charFormat, run);
  run.AttributesChanged();
  return true;
}

// The callback's result steers each run: negative abandons the whole change, 0 keeps the old
// format, positive puts the new one in the list.
bool ChangeSelectionRuns(CTextBlock& holder, CTextSettings& settings,
                         FunctionRef<int(const CTextFormat&, CTextFormat&)> change,
                         const FrameUpdate** updates) {
  // Comes before the run list is fetched, because it may release unused formats.
  if (!PrepareFormatChange(holder, settings)) return false;
  const FormatRunList* runs = nullptr;
  if (TEGetSelectionFormats(holder.engine(), holder.position, &runs) != TE_OK || !runs)
    return false;
  // The engine's list is const, so handles are replaced in a copy. Until that copy is handed back,
  // the engine's runs stay as they were.
  FormatRunList changed = *runs;
  for (FormatRunEntry& entry : changed) {
    if (!entry.format) continue;
    const CTextFormat& old = *CTextFormat::FromHandle(entry.format);
    auto format = MakeRef<CTextFormat>(old, &settings);
    // The run's new measures are taken with the context only measuring.
    CRenderContext* context = holder.measureContext;
    // The earlier flags are kept and put back before the result is tested, so a refused run does
    // not leave the context in device coordinates.
    const uint16_t flags =
        context ? context->SetRenderFlags(context->GetRenderFlags() | RF_DEVICE_COORDS) : 0;
    const int result = change(old, *format);
    if (context) (void)context->SetRenderFlags(flags);
    // Leaving here means no run is changed, including those already handled in the copy.
    if (result < 0) return false;
    if (result > 0) entry.format = format->handle();
  }
  return TESetSelectionFormats(holder.engine(), changed, updates) == TE_OK;
}

// The whole text.

bool PrepareFormatChange(CTextBlock& holder, CTextSettings& settings) {
  // With no formats or no position there is nothing to check, and the change may go on. A failed
  // selection query below is treated the same way.
  if (!settings.formats || settings.formats->empty() || !holder.position) return true;
  CaretInfo anchor;
  CaretInfo active;
  if (TEGetSelectionInfo(holder.engine(), holder.position, &anchor, &active) != TE_OK) return true;
  // Refuses by the paragraph of the selection's active end; a number equal to the limit still
  // passes.
  if (active.paragraphNumber > kMaxFormatChangeParagraph) return false;
  // Each change makes new formats for the runs it visits, so a long list is trimmed before more
  // are added.
  if (settings.formats->size() > kFormatsBeforeCleanup) settings.ReleaseUnusedFormats(holder);
  return true;
}

void PlacePointTextAgain(CTextBlock& holder, CTextBody& body, int16_t alignment,
                         const LongRect& oldBounds) {
  CTextSettings& settings = body.settings();
  // The frame is placed even when the redraw below cannot be sent for lack of a position, window,
  // context or handler.
  body.PlaceFrame(settings.anchor, alignment, settings.GetVerticalAlignment());
  CRenderContext* context = holder.measureContext;
  if (!holder.position || !holder.window || !context || !holder.redrawNotify) return;
  // The host redraws where the text was and where it is now, before the context's transforms.
  LongRect now = kEmptyLongRect;
  body.GetBounds(context, now, BoundsMode::Drawn, 0);
  LongRect before = oldBounds;
  // Empty rectangles are not mapped, so they stay empty for the union.
  if (!IsEmptyLongRect(before)) UnmapRectFromWorld(before, context->transforms);
  if (!IsEmptyLongRect(now)) UnmapRectFromWorld(now, context->transforms);
  LongRect area;
  if (UnionLongRect(before, now, area)) holder.redrawNotify(body, area);
}

bool ApplyParagraphFormatToText(CTextBlock& holder, CTextSettings& settings,
                                const ParagraphFormat& format, const uint8_t* mask,
                                const LongRect& oldBounds) {
  const bool pointText = IsPointText(settings);
  bool replace = false;
  const bool done = ChangeWholeText(
      holder, settings,
      [&](const CTextFormat&, CTextFormat& run) {
        // The run is still a plain copy of the old one here, so this is its earlier alignment, or
        // 0 without a paragraph format.
        const int16_t before = run.paragraphFormat ? run.paragraphFormat->alignment : 0;
        ChangeRunParagraph(run, format, mask);
        // A run going from 1 to 2 sets `replace`, and one such run is enough to have the frame
        // placed again. A format asking for 3 leaves the run at 1 and the flag untouched.
        if (pointText && !PointAlignmentAccepted(format.alignment))
          run.paragraphFormat->alignment = before;
        else if (pointText && run.paragraphFormat->alignment != before)
          replace = true;
        return 1;
      },
      &replace,
      [&] {
        // A new alignment of point text places its frame again at the anchor.
        if (holder.body)
          PlacePointTextAgain(holder, *holder.body, settings.paragraphFormat->alignment, oldBounds);
      });
  return done;
}

bool ApplyCharFormatToText(CTextBlock& holder, CTextSettings& settings, const CharFormat& format,
                           const uint8_t* mask) {
  return ChangeWholeText(holder, settings, [&](const CTextFormat&, CTextFormat& run) {
    // Maps a refusal to -1, so one run whose font does not fit stops the change for all of them.
    return ChangeRunChars(run, format, mask, settings) ? 1 : -1;
  });
}

bool ApplyFontChangesToText(CTextBlock& holder, CTextSettings& settings, const FontRecord& font,
                            const uint8_t* mask) {
  return ChangeWholeText(holder, settings, [&](const CTextFormat&, CTextFormat& run) {
    return ChangeRunFont(run, font, mask, settings) ? 1 : -1;
  });
}

bool ApplyParagraphFormat(CTextBlock& holder, CTextSettings& settings, const ParagraphFormat& given,
                          const uint8_t* mask, bool applyToText, bool noGrow) {
  holder.pathCharsDrawn = 0;
  if (!settings.paragraphFormat) return false;
  ParagraphFormat format = given;
  ClampIndents(format);
  // The defaults are merged first because the runs are then changed from them, not from `given`.
  // On point text with a default of 1, a given 3 is dropped here, and the runs receive 1.
  ApplyParagraphDefaults(*settings.paragraphFormat, format, mask, IsPointText(settings));
  bool result = true;
  if (applyToText) {
    // Measured before the runs change, since the old area cannot be found afterwards. It stays
    // empty for text that is not point text.
    LongRect oldBounds = kEmptyLongRect;
    if (IsPointText(settings) && holder.body) {
      const ScopedMeasuring measuring(&holder);
      holder.body->GetBounds(holder.measureContext, oldBounds, BoundsMode::Drawn, 0);
    }
    result =
        ApplyParagraphFormatToText(holder, settings, *settings.paragraphFormat, mask, oldBounds);
  }
  // Follows the run changes so that the frame is enlarged for the new formats.
  if (IsPointText(settings) && !noGrow && holder.hasEngine()) settings.EnlargePointFrame(holder);
  return result;
}

bool ApplyCharFormat(CTextBlock& holder, CTextSettings& settings, const CharFormat& format,
                     const uint8_t* mask, bool applyToText, bool noGrow) {
  holder.pathCharsDrawn = 0;
  if (!settings.charFormat) settings.charFormat = std::make_unique<CharFormat>();
  ApplyCharMask(*settings.charFormat, format, mask);
  // The two values are copied only when the whole format is taken, as no mask bit stands for them.
  if (!mask) {
    settings.charFormat->charValue1 = format.charValue1;
    settings.charFormat->charValue2 = format.charValue2;
  }
  bool result = true;
  if (applyToText && !ApplyCharFormatToText(holder, settings, format, mask)) {
    (void)ReportFormat(holder, settings);
    // Dropped only after ReportFormat, which hands out a pointer to this character format with the
    // refused font still in it. The other merged defaults stay.
    settings.charFormat->charFont.reset();
    result = false;
  }
  if (IsPointText(settings) && !noGrow && holder.hasEngine()) settings.EnlargePointFrame(holder);
  return result;
}

bool ApplyFontChanges(CTextBlock& holder, CTextSettings& settings, const FontRecord& font,
                      const uint8_t* mask, bool applyToText, bool noGrow) {
  holder.pathCharsDrawn = 0;
  // A text without a default font starts from a plain FontRecord, so fields outside the mask get
  // that record's initial values.
  FontRecord defaults = settings.attributes.font.value_or(FontRecord{});
  ApplyFontMask(defaults, font, mask);
  settings.attributes.font = defaults;
  bool result = true;
  if (applyToText && !ApplyFontChangesToText(holder, settings, font, mask)) {
    (void)ReportFormat(holder, settings);
    // As with a refused character format, the own font goes after the report; the merged default
    // font is kept.
    if (settings.charFormat) settings.charFormat->charFont.reset();
    result = false;
  }
  // Path text is laid again after the runs have their fonts, and also when the text refused the
  // change.
  LayPathTextAgain(holder, settings);
  if (IsPointText(settings) && !noGrow && holder.hasEngine()) settings.EnlargePointFrame(holder);
  return result;
}

namespace {

// The fourth attribute is returned after the switch, so any value without a case of its own lands
// there too.
std::optional<AttributeRecord>& SlotOf(TextAttributes& attributes, TextAttributeSlot slot) {
  switch (slot) {
    case TextAttributeSlot::LineStyle: return attributes.lineStyle;
    case TextAttributeSlot::Fill: return attributes.fill;
    case TextAttributeSlot::Effect: return attributes.effect;
    case TextAttributeSlot::FourthAttribute: break;
  }
  return attributes.fourthAttribute;
}

std::optional<AttributeRecord>& SlotOf(CTextFormat& format, TextAttributeSlot slot) {
  switch (slot) {
    case TextAttributeSlot::LineStyle: return format.lineStyle;
    case TextAttributeSlot::Fill: return format.fill;
    case TextAttributeSlot::Effect: return format.effect;
    case TextAttributeSlot::FourthAttribute: break;
  }
  return format.fourthAttribute;
}

// A null attribute becomes an empty optional, which clears the slot it is assigned to.
std::optional<AttributeRecord> CopyOf(const AttributeRecord* attribute) {
  return attribute ? std::optional<AttributeRecord>(*attribute) : std::nullopt;
}

}  // namespace

// Sets or, with null, clears one attribute in all runs and in the defaults. Plain form or a
// missing holder changes the defaults only.
void SetTextAttribute(CTextBlock* holder, CTextSettings& settings, TextAttributeSlot slot,
                      const AttributeRecord* attribute) {
  if (!settings.plainForm && holder && holder->hasEngine() && settings.formats &&
      !settings.formats->empty()) {
    // The whole text is selected for the change; an editor's selection is put back after it.
    const TextPosition* kept = holder->position;
    CaretInfo anchor;
    CaretInfo active;
    // The selection is remembered as two carets because SelectWholeText overwrites
    // holder.position. The carets are used again only if this query succeeded.
    const bool hadSelection =
        kept && TEGetSelectionInfo(holder->engine(), kept, &anchor, &active) == TE_OK;
    const ScopedMeasuring measuring(holder);
    const FrameUpdate* updates = nullptr;
    if (SelectWholeText(*holder, settings))
      (void)ChangeSelectionRuns(
          *holder, settings,
          [&](const CTextFormat&, CTextFormat& run) {
            SlotOf(run, slot) = CopyOf(attribute);
            run.AttributesChanged();
            return 1;
          },
          &updates);
    holder->position = nullptr;
    // Builds a new position from the saved carets; without an earlier selection the position stays
    // null.
    if (hadSelection) (void)TESetSelectionInfo(holder->engine(), anchor, active, &holder->position);
  }
  // Stored whether or not the run change succeeded.
  SlotOf(settings.attributes, slot) = CopyOf(attribute);
  if (settings.plainForm || !holder) return;
  if (IsPointText(settings) && holder->hasEngine()) settings.EnlargePointFrame(*holder);
  if (settings.HasPath()) holder->pathCharsDrawn = 0;
}

void LayPathTextAgain(CTextBlock& holder, CTextSettings& settings) {
  if (!settings.HasPath() || !settings.frameShape) return;
  // This reference keeps the shape alive while SetFrameShape replaces the one in the settings.
  const RefPtr<CPathPrimitive> shape = settings.frameShape;
  (void)settings.SetFrameShape(nullptr, shape, holder);
}

// Returns whether a handler was there to be told, not what it answered. The pointers lead into the
// settings and are null for absent parts, so callers must report before they reset anything.
bool ReportFormat(CTextBlock& holder, CTextSettings& settings) {
  if (!holder.attributeNotify) return false;
  const TextAttributes& a = settings.attributes;
  (void)holder.attributeNotify(
      {.event = kEventFontRefused,
       .font = a.font ? &*a.font : nullptr,
       .paragraphFormat = settings.paragraphFormat.get(),
       .charFormat = settings.charFormat.get(),
       .body = holder.body,
       .lineStyle = a.lineStyle ? &*a.lineStyle : nullptr,
       .fill = a.fill ? &*a.fill : nullptr,
       .effect = a.effect ? &*a.effect : nullptr,
       .fourthAttribute = a.fourthAttribute ? &*a.fourthAttribute : nullptr});
  return true;
}

void RegisterTextFormats(const TextParagraph* first, CTextSettings& settings) {
  // The list exists afterwards even if no paragraph has runs; ChangeWholeText treats an empty list
  // as nothing to change.
  if (!settings.formats) settings.formats.emplace();
  for (const TextParagraph* p = first; p; p = p->Next()) {
    for (int32_t r = 0; r < p->RunCount(); ++r) {
      const FormatHandle handle = p->runs[static_cast<size_t>(r)].format;
      // Runs without a format are skipped. Add is called for each remaining run, also when several
      // share one format.
      if (handle) (void)settings.formats->Add(RefPtr<CTextFormat>(CTextFormat::FromHandle(handle)));
    }
  }
}

}  // namespace crv
