/*
 * Draws a text body, measures its bounds and passes on the areas that changed after an edit.
 * DrawTextBody sends plain text straight to the render context and other text to the holder's
 * engine, or glyph by glyph along a path. GetBounds runs the same drawing with RF_BOUNDS set and
 * RF_DRAW clear, so measured and drawn text follow one route. The holder's selection position,
 * context, body and highlight flag are shared by these routes, so they are swapped in before a
 * draw and put back after it. ApplyFrameUpdates raises pendingRedraws, which later path draws
 * count down again.
 */
#include "text/objects/body_drawing.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/arithmetic.h"
#include "base/scope_guard.h"
#include "crvrendr/system.h"
#include "device/screen_state.h"
#include "geometry/elements/element_list.h"
#include "model/drawable.h"
#include "model/object_geometry.h"
#include "model/primitives/path_primitive.h"
#include "paint/default_attributes.h"
#include "render/attributes/readers.h"
#include "render/context/render_context.h"
#include "render/text/font_metrics_cache.h"
#include "text/objects/attribute_objects.h"
#include "text/objects/frame_reference.h"
#include "text/objects/glyph_runs.h"
#include "text/objects/host_services.h"
#include "text/objects/measuring_guard.h"
#include "text/objects/path_layout.h"
#include "text/objects/run_format.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"
#include "text/objects/text_object_access.h"

namespace crv {
namespace {

// The text's own attribute objects, made from its records for one draw.
struct BodyAttributes {
  // A slot stays null when its record yields no object, so users test the pointer first. The
  // background comes from the fourth attribute record and stays out of Override, because it is
  // painted separately.
  explicit BodyAttributes(const TextAttributes& a)
      : lineStyle(RealizeAttribute<CLineStyle>(a.lineStyle, ReadLineStyle)),
        fill(RealizeAttribute<CFill>(a.fill, ReadFill)),
        effect(RealizeAttribute<CShapeEffect>(a.effect, ReadEffect)),
        background(RealizeAttribute<CFill>(a.fourthAttribute, ReadFill)) {}
  // The slots that the text sets and its parents do not impose (the attribute bits of the draw
  // flags).
  AttributeOverride Override(uint32_t flags) const {
    // The attribute bits lie in the low 16 bits of the flags; the cast drops the rest.
    const auto imposed = static_cast<uint16_t>(flags & kImposedAttributeBits);
    AttributeOverride with;
    // Line style and fill give way only when all bits of their mask are imposed, so a partial
    // match still lets the text's own object through. The effect below gives way to any bit of its
    // mask.
    if (lineStyle && (imposed & kAttributeLineStyle) != kAttributeLineStyle)
      with.lineStyle = lineStyle.get();
    if (fill && (imposed & kAttributeFill) != kAttributeFill) with.fill = fill.get();
    if (effect && !(imposed & kAttributeEffect)) with.effect = effect.get();
    return with;
  }
  // Override hands out raw pointers to these objects, so a BodyAttributes must outlive the
  // ScopedAttributes made from it. The callers declare it first for that reason.
  std::unique_ptr<CLineStyle> lineStyle;
  std::unique_ptr<CFill> fill;
  std::unique_ptr<CShapeEffect> effect;
  std::unique_ptr<CFill> background;
};

// A fill of type FT_NONE counts as no fill at all, just like a null pointer.
bool IsPaintedFill(const CFill* fill) { return fill && fill->type != FT_NONE; }

// The background fill painted over `list` with the default outline. The slots take the objects
// as they are: a fill equal in kind to the one selected must still replace it.
void PaintBackground(CRenderContext& context, const CFill& fill, CElementList& list) {
  if (!IsPaintedFill(&fill)) return;
  const DefaultAttributes& defaults = Defaults();
  const ScopedAttributes installed(
      context, {.lineStyle = defaults.blackPen, .fill = &fill, .effect = defaults.noEffect});
  (void)context.RenderElements(list);
}

void PaintBackgroundRect(CRenderContext& context, const CFill& fill, const LongRect& rect) {
  CElementList list;
  if (!AppendElement(InitRectElement(GraphicElementKind::Rect, rect), list)) return;
  PaintBackground(context, fill, list);
}

// Sets and clears render flags until the end of the scope. The destructor puts the whole word
// back, so other flag changes made meanwhile are undone too. A discarded temporary would restore
// at once, hence nodiscard.
class [[nodiscard]] FlagScope {
 public:
  FlagScope(CRenderContext& context, uint16_t set, uint16_t clear)
      : context_(context), saved_(context.renderFlags) {
    // Clearing comes after setting, so a bit named in both masks ends up clear.
    context.renderFlags = static_cast<uint16_t>((context.renderFlags | set) & ~clear);
  }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;
  ~FlagScope() { context_.renderFlags = saved_; }

 private:
  CRenderContext& context_;
  uint16_t saved_;
};

// Works in two stages: widths, alignment and background come first, with a separate measuring
// context, and then the text is drawn in `context` with the position and advances found. `clip`
// serves here only to leave the background out.
bool DrawPlainBody(CTextBody& body, CRenderContext& context, uint32_t flags, const LongRect* clip) {
  CTextSettings& settings = body.settings();
  const std::string& text = settings.text;
  if (text.empty()) return true;
  const FontRecord font = settings.attributes.font ? *settings.attributes.font : DefaultTextFont();
  // One entry per byte, not per character, since the drawing calls take the text as bytes. Entries
  // not filled in below stay 0.
  std::vector<int32_t> advances(text.size(), 0);
  LongPoint position = settings.anchor;
  BodyAttributes attributes(settings.attributes);
  {
    ScopedMeasuringContext measuring;
    CRenderContext& measure = measuring.context();
    const FontRecord savedFont = measure.font;
    const auto restoreFont = ScopeExit([&] { measure.font = savedFont; });
    measure.font = font;
    FontMetrics metrics;
    (void)GetCachedFontMetrics(metrics, &font, &measure);
    // Bytes are paired into characters only for character set 128; with any other set each byte is
    // a character of its own.
    const bool doubleByte = metrics.charSet == 128;
    // Without a path adjustment the anchor moves down by what the height leaves after ascent and
    // internal leading: height 1200, ascent 900 and leading 200 add 100. The sum is made in 64
    // bits and then limited to the 32-bit range.
    if (settings.pathAdjust == 0)
      position.y = Saturate<int32_t>(int64_t{position.y} + metrics.height - metrics.ascent -
                                     metrics.internalLeading);
    for (size_t i = 0; i < text.size(); ++i) {
      const auto byte = static_cast<uint8_t>(text[i]);
      // A pair gives its full width to the second byte and 0 to the first, so the sum stays right.
      // The lead byte goes into the low half of the code: 0x82 followed by 0xA0 gives 0xA082. A
      // lead byte at the very end has no partner and is measured as a single byte.
      if (doubleByte && i + 1 < text.size() && IsDBCSLeadByte(byte)) {
        const auto code = static_cast<uint16_t>(byte | (uint8_t(text[i + 1]) << 8));
        advances[i + 1] = GetCachedCharWidth(code, font, &measure).x;
        ++i;
        continue;
      }
      advances[i] = GetCachedCharWidth(byte, font, &measure).x;
    }
    const int16_t alignment = settings.alignment;
    const int16_t vertical = settings.verticalAlignment;
    const bool background = attributes.background && !clip;
    // The extent is needed only for a background or for an alignment that moves the text; other
    // alignments keep the anchor.
    if (background || alignment == 0 || alignment == 2 || alignment == 4 || vertical == 1 ||
        vertical == 3) {
      // The glyphs advance by their cached widths; the text is aligned by the same sums.
      const LongPoint extent =
          measure.MeasureText(text.data(), static_cast<int32_t>(text.size()), advances.data());
      // Alignment 0 centres the text on the anchor, while 2 and 4 end it there. With the anchor at
      // 1000 and a width of 300, the text starts at 850 or at 700.
      if (alignment == 0) position.x = SaturateSub(position.x, extent.x / 2);
      if (alignment == 2 || alignment == 4) position.x = SaturateSub(position.x, extent.x);
      if (vertical == 1) position.y = SaturateSub(position.y, extent.y / 2);
      if (vertical == 3) position.y = SaturateSub(position.y, extent.y);
      // The rectangle starts at the aligned position, so this must follow the shifts above. It
      // must also precede the drawing of the text, which would otherwise be covered.
      if (background)
        PaintBackgroundRect(context, *attributes.background,
                            {position.x, position.y, SaturateAdd(position.x, extent.x),
                             SaturateAdd(position.y, extent.y)});
    }
  }
  // Installed after the background is painted, since that selects a fill and outline of its own.
  const ScopedAttributes installed(context, attributes.Override(flags));
  const FontRecord savedFont = context.font;
  const auto restoreFont = ScopeExit([&] { context.font = savedFont; });
  context.font = font;
  const auto count = static_cast<int32_t>(text.size());
  // With an override list the text is turned into elements there instead of being drawn, and no
  // background is passed along.
  if (settings.plainOverride)
    return context.TextToElements(*settings.plainOverride, position, text.data(), count,
                                  advances.data(), settings.plainOverrideFlag);
  // No abort procedure is set during DrawText. The call returns the previous one, which goes back
  // before the result is returned.
  const AbortProc abort = context.SetAbortProc(nullptr);
  const bool drew =
      context.DrawText(position, text.data(), count, advances.data(), attributes.background.get());
  (void)context.SetAbortProc(abort);
  return drew;
}

// ---- Text on a path.

struct PathGlyph {
  uint16_t code = 0;
  // Borrowed from the text's items; the glyph list lives only as long as one draw.
  const CTextFormat* format = nullptr;
  // Holds the negative ascent while glyphs are collected and is then rewritten according to the
  // vertical mode. The glyph is drawn at y = -offset.
  int32_t offset = 0;  // the cell's top above the path
};

// Collects the glyphs of the first paragraph, lets the path layout give each a matrix, then draws
// them one at a time under that matrix. Text without glyphs counts as drawn; false means there is
// no layout or frame, or that the engine or the layout failed.
bool DrawPathBody(CTextBody& body, CTextBlock& holder, CRenderContext& context) {
  CTextSettings& settings = body.settings();
  if (!settings.pathLayout || !settings.frameRef) return false;
  // Saving also hides the highlight, so the restore below is tied to the scope and runs on every
  // return. DrawTextBody leaves a position here only while redraws are pending.
  const std::optional<SavedSelection> saved =
      holder.position ? SaveSelection(holder, settings.frameRef->frame()) : std::nullopt;
  const auto restore = ScopeExit([&] { RestoreSelection(holder, saved); });
  TextParagraph* text = nullptr;
  if (TEGetFrameText(holder.engine(), settings.frameRef->frame(), &text) != TE_OK) return false;
  if (!text || text->ItemCount() <= 0) return true;

  // The first paragraph, one glyph per character.
  std::vector<PathGlyph> glyphs;
  std::vector<int32_t> advances;
  int32_t highestAscent = 0, deepestDescent = 0;
  for (int32_t i = 0; i < text->ItemCount(); ++i) {
    const TextItem& item = text->items[static_cast<size_t>(i)];
    if (item.code == CODE_PARAGRAPH_END) break;
    // These codes produce no glyph, so the index of a glyph can be lower than that of its item.
    if (item.code == CODE_FIXED_SPACE || item.code == CODE_OFFSET) continue;
    const CTextFormat* format = CTextFormat::FromHandle(TEGetFormatAt(text, i));
    if (!format) continue;
    FontMetrics metrics;
    (void)GetCachedFontMetrics(metrics, &format->RunFont(), &context);
    highestAscent = std::max(highestAscent, metrics.ascent);
    deepestDescent = std::max(deepestDescent, metrics.descent);
    // Glyph and advance are added together, so advances[k], and later matrices[k], belong to
    // glyphs[k].
    glyphs.push_back({item.code, format, -metrics.ascent});
    advances.push_back(GetCachedCharExtent(*format, item.code, &context));
  }
  if (glyphs.empty()) return true;
  const uint16_t mode = settings.pathVerticalMode[1];
  // Take ascents of 800 and 600 and a deepest descent of 200. For the smaller glyph, whose offset
  // is -600, mode 0 gives -800 + 600 = -200, mode 1 gives 200 + 600 = 800 and mode 2 gives 600.
  // Any other mode scales by a percentage: a shift of 50 gives 300, and 100 equals mode 2.
  for (PathGlyph& glyph : glyphs) {
    const int64_t o = glyph.offset;
    switch (mode) {
      case 0: glyph.offset = Saturate<int32_t>(-int64_t{highestAscent} - o); break;
      case 1: glyph.offset = Saturate<int32_t>(int64_t{deepestDescent} - o); break;
      case 2: glyph.offset = Saturate<int32_t>(-o); break;
      default: glyph.offset = Saturate<int32_t>(o * settings.pathShift[0] / -100); break;
    }
  }
  // Mode, offset and advances must be in the layout before LayoutPathGlyphs computes the matrices.
  // The baseline offset is 0 because each glyph carries its own distance from the path.
  TextPathLayout& layout = *settings.pathLayout;
  layout.mode = static_cast<uint8_t>(settings.pathLayoutMode);
  layout.baselineOffset = 0;
  (void)SetPathAdvances(advances, false, layout);
  std::vector<CMatrix> matrices;
  // A path that no longer spans two distinct points, such as one scaled down to a dot, has no
  // length to set the characters along: none of them shows, and the drawing goes on.
  if (!LayoutPathGlyphs(matrices, layout)) return !layout.ready && layout.path.points.size() < 2;

  std::optional<FrameTransformScope> transform;
  if (!holder.untransformed) transform.emplace(holder, settings.frameRef->frame());
  TextFrameRef& frameRef = *settings.frameRef;
  // While typing goes on at the end of the text, only the characters not drawn yet are drawn.
  int32_t end = 0;
  // Finds the item index of the paragraph's end mark, or the item count when there is none, to
  // compare with the caret.
  while (end < text->ItemCount() &&
         text->items[static_cast<size_t>(end)].code != CODE_PARAGRAPH_END)
    ++end;
  // Both ends of the selection must coincide, in the first paragraph and at its end; a selected
  // range or a caret further in leads to a full draw.
  const bool caretAtEnd =
      saved && saved->anchor.paragraphNumber == 0 && saved->active.paragraphNumber == 0 &&
      saved->anchor.itemIndex == saved->active.itemIndex && saved->active.itemIndex >= end;
  const bool typing = settings.pendingRedraws != 0 && caretAtEnd;
  for (size_t k = 0; k < glyphs.size(); ++k) {
    // With 5 glyphs and 4 already drawn, only the one at index 4 is drawn now.
    if (typing && static_cast<int32_t>(k) < holder.pathCharsDrawn) continue;
    const PathGlyph& glyph = glyphs[k];
    const RunAttributeScope attributes(holder, *glyph.format, glyph.format->RunFont());
    // A glyph whose transform can't be pushed is left out, and skipping here also keeps
    // PopTransform from removing a transform it did not add.
    if (!context.PushTransform(CObjectTransform{matrices[k], {}})) continue;
    uint8_t bytes[2] = {static_cast<uint8_t>(glyph.code & 0xFF),
                        static_cast<uint8_t>(glyph.code >> 8)};
    // Codes above 255 go out as two bytes, low half first, with the width on the second byte, as
    // in plain text.
    const int32_t count = glyph.code > 255 ? 2 : 1;
    const int32_t widths[2] = {count == 2 ? 0 : advances[k], advances[k]};
    const LongPoint at{0, -glyph.offset};
    const char* chars = reinterpret_cast<const char*>(bytes);
    if (holder.drawOverride)
      (void)context.TextToElements(*holder.drawOverride, at, chars, count, widths,
                                   holder.drawOverrideFlag);
    else
      (void)context.DrawText(at, chars, count, widths, glyph.format->realizedBackground());
    (void)context.PopTransform();
    // Spaces add nothing to the measured bounds. The step comes after PopTransform, once the
    // glyph's own matrix is off again.
    if (frameRef.measuring && glyph.code != CODE_SPACE) AccumulateRunBounds(context.bounds, body);
  }
  // Remembers how far the typed text has been drawn; ApplyFrameUpdates sets the count back to 0.
  if (typing) holder.pathCharsDrawn = static_cast<int32_t>(glyphs.size());
  // The buffers move into the settings, so neither may be used after this call.
  settings.StoreGlyphBuffers(std::move(matrices), std::move(advances));
  return true;
}

// Text in a frame shape gets its background in the outline of that shape, carried through the
// text's transform. Path and point text get a rectangle around their bounds, and nothing when
// those are empty.
void PaintEngineBackground(CTextBody& body, CRenderContext& context, const CFill& fill,
                           uint32_t flags) {
  CTextSettings& settings = body.settings();
  if (settings.frameShape && !settings.HasPath()) {
    CElementList list;
    if (!settings.frameShape->AppendElements(list, true, 0)) return;
    if (!FlattenElementList(false, false, list)) return;
    if (!(IsIdentityMatrix(settings.transform.matrix) &&
          EnvelopeListIsEmpty(settings.transform.envelopes)))
      TransformElementListBy(settings.transform, false, false, list);
    PaintBackground(context, fill, list);
    return;
  }
  LongRect bounds = kEmptyLongRect;
  if (settings.HasPath()) {
    if (CDrawingObject* owner = OwnerObject(&body)) bounds = owner->GetDrawnBounds(&context);
  } else {
    // This leads back into EngineDraw, but with `measuring` set, which skips the background there
    // and so ends the recursion.
    body.GetBounds(&context, bounds, BoundsMode::Drawn, flags);
  }
  if (!IsEmptyLongRect(bounds)) PaintBackgroundRect(context, fill, bounds);
}

// Lays down the background first, then installs the text's own attributes, and last draws along
// the path or through the engine. Text with no length counts as drawn.
bool EngineDraw(CTextBody& body, CTextBlock& holder, CRenderContext& context, uint32_t flags,
                uint16_t mode, const LongRect* clip) {
  CTextSettings& settings = body.settings();
  TextFrameRef* frameRef = settings.frameRef.get();
  if (!frameRef || !frameRef->geometry) return false;
  const CObjectTransform* owner = OwnerTransform(&body);
  const bool enveloped = owner && !EnvelopeListIsEmpty(owner->envelopes);
  const bool overrideApplies = holder.drawOverride && settings.frameShape && !settings.HasPath();
  std::optional<ScopedValue<uint16_t>> depth;
  // The depth is raised until the function returns, unless the draw has mode 0 or its output goes
  // to the override list of framed text.
  if (mode && !overrideApplies)
    depth.emplace(holder.drawDepth, static_cast<uint16_t>(holder.drawDepth + 1));

  if (!enveloped && !clip && !frameRef->measuring && settings.attributes.fourthAttribute) {
    const BodyAttributes attributes(settings.attributes);
    if (attributes.background) PaintEngineBackground(body, context, *attributes.background, flags);
  }
  const uint16_t savedFlags = context.renderFlags;
  const auto restoreFlags = ScopeExit([&] { context.renderFlags = savedFlags; });
  if (frameRef->measuring) {
    // Pending redraws keep the earlier bounds, so new ones are added to them instead of starting
    // afresh.
    if (!settings.pendingRedraws) SetEmptyBounds(frameRef->bounds);
    context.renderFlags |= RF_BOUNDS;
  } else {
    context.renderFlags &= static_cast<uint16_t>(~RF_BOUNDS);
  }
  // The text's own attributes stand under the runs' for whatever a run leaves unset.
  const BodyAttributes attributes(settings.attributes);
  const ScopedAttributes installed(context, attributes.Override(flags));

  if (settings.HasPath()) {
    const bool drew = DrawPathBody(body, holder, context);
    // Each path draw uses up one pending redraw, even a failed or measuring one. DrawPathBody
    // reads the count, so it is lowered only afterwards.
    if (settings.pendingRedraws > 0) --settings.pendingRedraws;
    return drew;
  }
  TextEngine& engine = holder.engine();
  TextFrame* frame = frameRef->frame();
  TextParagraph* text = nullptr;
  int32_t length = 0;
  if (TEGetFrameText(engine, frame, &text) != TE_OK) return false;
  if (text && TEGetTextLength(engine, text, &length) != TE_OK) return false;
  if (!text || length <= 0) return true;
  HideSelection(holder);
  const auto show = ScopeExit([&] { ShowSelection(holder); });
  LongRect& origin = frameRef->geometry->frameRect;
  if (clip) {
    // The engine wants the clip relative to the frame and as a size. A frame at (100, 200) and a
    // clip from (150, 260) to (350, 300) give x 50, y 60, width 200 and height 40.
    const Box moved{SaturateSub(clip->left, origin.left), SaturateSub(clip->top, origin.top),
                    SaturateSub(clip->right, clip->left), SaturateSub(clip->bottom, clip->top)};
    // Results above TE_OK also count as success here, unlike in the queries before.
    return TEDrawFrameRect(engine, frame, &moved, &origin) >= TE_OK;
  }
  return TEDrawFrame(engine, frame, &origin) >= TE_OK;
}

}  // namespace

// Each holder field changed here is saved in a local and put back, so a draw may run inside
// another one, as when the background asks for bounds.
bool DrawTextBody(CTextBody& body, CRenderContext& context, uint32_t flags, uint16_t mode,
                  const LongRect* clip) {
  if (body.isPlain()) return DrawPlainBody(body, context, flags, clip);
  CTextBlock* holder = body.holder();
  if (!holder || !holder->hasEngine()) return false;
  CTextSettings& settings = body.settings();
  std::optional<SavedSelection> saved;
  // When the context does not draw, the selection is saved as paragraph and item numbers and
  // rebuilt later; otherwise the position pointer is simply kept.
  if (!(context.renderFlags & RF_DRAW) && holder->position && settings.frameRef)
    saved = SaveSelection(*holder, settings.frameRef->frame());
  // The engine draws without a selection; the editor's comes back afterwards.
  const TextPosition* kept = holder->position;
  // Path text with redraws pending keeps its position, because DrawPathBody needs the caret to
  // tell whether typing goes on at the end.
  if (!(settings.HasPath() && settings.pendingRedraws)) holder->position = nullptr;
  CRenderContext* keptContext = holder->measureContext;
  CTextBody* keptBody = holder->body;
  holder->measureContext = &context;
  holder->body = &body;
  // The flags are stored as two 16-bit halves, low half first: 0x00030001 becomes 1 and 3.
  holder->drawFlags[0] = static_cast<uint16_t>(flags);
  holder->drawFlags[1] = static_cast<uint16_t>(flags >> 16);
  const bool drew = EngineDraw(body, *holder, context, flags, mode, clip);
  holder->measureContext = keptContext;
  holder->body = keptBody;
  if (saved)
    RestoreSelection(*holder, saved);
  else
    holder->position = kept;
  return drew;
}

bool CTextBody::Draw(CRenderContext& context, uint32_t flags, uint16_t mode) {
  return DrawTextBody(*this, context, flags, mode, nullptr);
}

// Finds the bounds by a draw that leaves no output, or from the frame shape alone where that is
// enough. A null `given` is replaced by a measuring context that lives until the return.
void CTextBody::GetBounds(CRenderContext* given, LongRect& bounds, BoundsMode mode,
                          uint32_t flags) {
  std::optional<ScopedMeasuringContext> fallback;
  if (!given) fallback.emplace();
  CRenderContext& context = given ? *given : fallback->context();
  const FlagScope boundsOnly(context, RF_BOUNDS, RF_DRAW);
  // Emptied first, so that every early return leaves empty bounds instead of the caller's old
  // values.
  SetEmptyBounds(bounds);
  const uint16_t drawMode = 1;
  (void)mode;
  if (isPlain()) {
    // Plain text gathers its bounds in the context, while engine text leaves them in the frame
    // reference.
    SetEmptyBounds(context.bounds);
    (void)Draw(context, flags, drawMode);
    bounds = context.bounds;
    return;
  }
  CTextSettings& settings = this->settings();
  TextFrameRef* frameRef = settings.frameRef.get();
  if (!frameRef) return;
  const bool graphics = settings.AnyFormatHasGraphic();
  // Framed text without graphics takes the bounds of its shape, with no need to draw.
  if (settings.frameShape && !settings.HasPath() && !graphics) {
    bounds = settings.frameShape->GetBounds(settings.transform.matrix);
    return;
  }
  // The old value is put back instead of 0, so a measurement inside another does not end the outer
  // one.
  const uint16_t savedMeasuring = frameRef->measuring;
  frameRef->measuring = 1;
  frameRef->spareWords[0] = drawMode;
  frameRef->spareWords[1] = 1;
  TextParagraph* text = nullptr;
  CTextBlock* holder = this->holder();
  if (holder && holder->hasEngine() &&
      TEGetFrameText(holder->engine(), frameRef->frame(), &text) == TE_OK && text) {
    // With no position the selection stays out of the measurement, and path text is not taken for
    // typing, so all its glyphs are measured and not just the new ones.
    const TextPosition* kept = std::exchange(holder->position, nullptr);
    (void)Draw(context, flags, drawMode);
    holder->position = kept;
    bounds = frameRef->bounds;
  }
  frameRef->measuring = savedMeasuring;
  frameRef->spareWords[1] = 0;
  // Inline graphics may reach beyond the shape, so the measured bounds and those of the shape are
  // joined.
  if (settings.frameShape && !settings.HasPath() && graphics) {
    const LongRect shape = settings.frameShape->GetBounds(settings.transform.matrix);
    (void)UnionLongRect(bounds, shape, bounds);
  }
}

// ---- Frame updates.

namespace {

// Only the left and top of `origin` count. A box with x 10 and width 50 in a frame starting at 100
// spans 110 to 160.
LongRect MovedBox(const Box& box, const LongRect& origin) {
  const int32_t left = SaturateAdd(origin.left, box.x);
  const int32_t top = SaturateAdd(origin.top, box.y);
  return {left, top, SaturateAdd(left, box.width), SaturateAdd(top, box.height)};
}

// The bounds of `rect` mapped through `transform`.
LongRect MapRect(const LongRect& rect, const CObjectTransform& transform) {
  // All four corners are mapped, since after a rotation any of them may be the outermost.
  LongPoint corners[] = {{rect.left, rect.top},
                         {rect.right, rect.top},
                         {rect.right, rect.bottom},
                         {rect.left, rect.bottom}};
  MapPointsThroughObjectTransform(corners, transform);
  LongRect mapped = kEmptyLongRect;
  for (const LongPoint& p : corners)
    mapped = {std::min(mapped.left, p.x), std::min(mapped.top, p.y), std::max(mapped.right, p.x),
              std::max(mapped.bottom, p.y)};
  return mapped;
}

// Tells the host's redraw procedure, when one is installed, which area of the text changed, in
// world units.
void TellHost(CTextBlock& holder, CTextBody& body, const FrameUpdate& entry, const Box& area,
              bool flag) {
  if (!holder.redrawNotify) return;
  CTextSettings& settings = body.settings();
  const TextFrameRef* frameRef = settings.frameRef.get();
  if (!frameRef || !frameRef->geometry) return;
  const LongRect& frame = frameRef->geometry->frameRect;
  // Framed text with an empty area reports its whole frame as changed.
  const bool emptyArea = area.width == 0 || area.height == 0;
  LongRect changed;
  if (settings.HasPath()) {
    // Path text uses the bounds last measured, and these are not mapped through the transforms
    // below.
    changed = frameRef->bounds;
  } else if (settings.frameShape) {
    changed = emptyArea ? frame : MovedBox(area, frame);
  } else {
    // Point text: the area across the width of the text as its alignment places it.
    changed = MovedBox(area, frame);
    Box text;
    if (holder.hasEngine() && TEGetTextBounds(holder.engine(), entry.frame, &text) == TE_OK) {
      // In a frame from 0 to 1000, text 400 wide spans 600 to 1000 with alignment 4, 300 to 700
      // with alignment 0, and 0 to 400 otherwise.
      const int16_t alignment = settings.GetAlignment();
      int64_t left = frame.left;
      if (alignment == 4)
        left = int64_t{frame.right} - text.width;
      else if (alignment == 0)
        left = (int64_t{frame.left} + frame.right) / 2 - text.width / 2;
      changed.left = Saturate<int32_t>(left);
      changed.right = Saturate<int32_t>(left + text.width);
    }
    // Here the height comes from the last measured bounds, not from the lines that changed.
    if (flag) {
      changed.top = frameRef->bounds.top;
      changed.bottom = frameRef->bounds.bottom;
    }
  }
  if (IsEmptyLongRect(changed)) return;
  if (settings.frameShape && !settings.HasPath() && settings.AnyFormatHasGraphic())
    changed.left = Saturate<int32_t>(int64_t{changed.left} - settings.GraphicsExtent().reach);
  if (!settings.HasPath()) {
    // The text's own transform comes first and the owner's second; swapping them would give
    // another area.
    changed = MapRect(changed, settings.transform);
    if (!holder.untransformed)
      if (const CObjectTransform* owner = OwnerTransform(&body)) changed = MapRect(changed, *owner);
  }
  holder.redrawNotify(body, changed);
}

}  // namespace

// Walks a list that ends at the first entry with a null frame. For each entry it stores the new
// text box, works out the changed area, reports it and redraws the caret's lines where possible.
void ApplyFrameUpdates(CTextBlock& holder, HWND /*window*/, const FrameUpdate* updates,
                       CTextBody* body, bool flag) {
  if (!updates) return;
  for (const FrameUpdate* entry = updates; entry->frame; ++entry) {
    auto* geometry = reinterpret_cast<TextFrameGeometry*>(entry->hostData);  // NOLINT: ours
    if (!geometry) continue;
    // textBox stays relative to the frame, while textRect holds the same box shifted by the
    // frame's origin; the two must change together.
    geometry->textBox = entry->textBounds;
    const LongRect& first = geometry->frameRect;
    geometry->textRect.left = SaturateAdd(first.left, entry->textBounds.x);
    geometry->textRect.top = SaturateAdd(first.top, entry->textBounds.y);
    geometry->textRect.right = SaturateAdd(geometry->textRect.left, entry->textBounds.width);
    geometry->textRect.bottom = SaturateAdd(geometry->textRect.top, entry->textBounds.height);
    // The text has changed, so the next path draw starts again from the first glyph.
    holder.pathCharsDrawn = 0;
    CTextBody* target = FrameBody(holder, entry->frame);
    if (!target) target = body;
    // The redraw area joins in only when it has both width and height; otherwise the removed area
    // stands alone.
    Box area = entry->redrawArea.width && entry->redrawArea.height
                   ? UnionTextRect(entry->removedArea, entry->redrawArea)
                   : entry->removedArea;
    // The area grows to the right edge of the caret: with x 0 and width 100, a caret at 98 that is
    // 6 wide makes it 104.
    if (entry->caretChanged) {
      const int64_t right = int64_t{entry->caretBox.x} + entry->caretBox.width;
      if (right > int64_t{area.x} + area.width) area.width = Saturate<int32_t>(right - area.x);
    }
    if (flag && target) ++target->settings().pendingRedraws;
    // Vertical text: the changed area reaches across the text box, within the frame's width.
    if (IsVerticalText(holder)) {
      if (area.width == 0 || area.height == 0) area = entry->caretBox;
      area = UnionTextRect(area, entry->textBounds);
      // Cuts the area at the frame's width: in a frame 500 wide, x 450 and width 100 leave 50. An
      // area starting beyond the frame gets width 0, not a negative one.
      if (int64_t{area.x} + area.width > entry->width)
        area.width = Saturate<int32_t>(std::max<int64_t>(0, int64_t{entry->width} - area.x));
    }
    if (target) TellHost(holder, *target, *entry, area, flag);
    const bool onPath = target && target->settings().HasPath();
    // The caret's lines are drawn at once only while a context is set on the holder; path text is
    // left out, as it is not drawn line by line.
    if (entry->caretChanged && !onPath && holder.measureContext && holder.hasEngine()) {
      const uint16_t range[2] = {entry->caretFirstLine, entry->caretLastLine};
      (void)TEDrawFrameLines(holder.engine(), entry->frame, range, &geometry->frameRect);
    }
  }
}

// ---- The selection around a change.

void HideSelection(CTextBlock& holder) {
  // Inverting twice restores the picture, so highlightOn must match what is on screen. The check
  // makes a second call harmless, and without it the highlight would reappear.
  if (!holder.position || holder.highlightOn != 1 || !holder.hasEngine()) return;
  holder.highlightOn = 0;
  (void)TEHideSelection(holder.engine(), holder.position, [&](uintptr_t hostData, const Box& rect) {
    InvertHighlightProc(holder, rect, hostData);
  });
}

void ShowSelection(CTextBlock& holder) {
  if (!holder.position || holder.highlightOn != 0 || !holder.hasEngine()) return;
  holder.highlightOn = 1;
  (void)TEShowSelection(holder.engine(), holder.position, [&](uintptr_t hostData, const Box& rect) {
    InvertHighlightProc(holder, rect, hostData);
  });
}

// Turns the position into paragraph and item numbers that can be set again after the engine's
// position is gone. The highlight stays hidden afterwards until RestoreSelection or ShowSelection
// brings it back.
std::optional<SavedSelection> SaveSelection(CTextBlock& holder, TextFrame* frame) {
  if (!holder.position || !holder.hasEngine()) return std::nullopt;
  HideSelection(holder);
  TextParagraph* text = nullptr;
  if (TEGetFrameText(holder.engine(), frame, &text) != TE_OK || !text) return std::nullopt;
  SavedSelection saved;
  if (TEGetSelectionInfo(holder.engine(), holder.position, &saved.anchor, &saved.active) != TE_OK)
    return std::nullopt;
  return saved;
}

// With nothing saved, the holder's position stays as it is. If the engine can't set the saved
// numbers again, the position becomes null and ShowSelection does nothing.
void RestoreSelection(CTextBlock& holder, const std::optional<SavedSelection>& saved) {
  if (!saved || !holder.hasEngine()) return;
  if (TESetSelectionInfo(holder.engine(), saved->anchor, saved->active, &holder.position) != TE_OK)
    holder.position = nullptr;
  ShowSelection(holder);
}

}  // namespace crv
