/*
 * Draws one run of engine glyphs on a text frame, or only measures it, through the holder's render
 * context. DrawGlyphRunOnFrame works out the font, the baseline and any graphic of the run,
 * CollectRunText turns glyph codes into bytes with matching advances, and the output goes to the
 * holder's element collector or to the context. Scope objects put attributes, font and transforms
 * in place around the output and take them back afterwards, so their nesting matters. While the
 * frame's measuring word is 1, drawing is switched off and the bounds gather in its frame
 * reference.
 */
#include "text/objects/glyph_runs.h"

#include <optional>
#include <vector>

#include "base/arithmetic.h"
#include "base/scope_guard.h"
#include "crvrendr/system.h"
#include "model/drawing_object.h"
#include "model/objects/group.h"
#include "paint/default_attributes.h"
#include "render/context/render_context.h"
#include "render/text/font_metrics_cache.h"
#include "text/objects/engine_chars.h"
#include "text/objects/frame_reference.h"
#include "text/objects/run_format.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"
#include "text/objects/text_object_access.h"

namespace crv {
namespace {

constexpr uint16_t kCodeInlineGraphic = 14;
constexpr uint16_t kFirstWordPlainAttributes = 0x100;

// A font without metrics counts as having no ascent, which puts the top of the text on the
// baseline instead of stopping the draw.
int32_t FontAscent(const FontRecord& font, CRenderContext& context) {
  FontMetrics metrics;
  return GetCachedFontMetrics(metrics, &font, &context) ? metrics.ascent : 0;
}

// The variant items of the engine: a high byte from 0xF7 on selects a raised, lowered or reduced
// form of the character in the low byte.
constexpr uint16_t kFirstVariant = 0xF7;

bool IsVariantCode(uint16_t code) { return (code >> 8) >= kFirstVariant; }

}  // namespace

// Keeps one advance per byte, since the output code indexes both arrays with the same position.
// Code 0x4182 gives the bytes 0x82 and 0x41 with the advances 0 and the glyph's own: low byte
// first, the whole advance on the second.
RunText CollectRunText(std::span<const GlyphEntry> glyphs, size_t first, bool vertical) {
  RunText run;
  run.bytes.reserve(glyphs.size() * 2 + 1);
  run.advances.reserve(glyphs.size() * 2 + 1);
  for (size_t i = first; i < glyphs.size(); ++i) {
    const GlyphEntry& glyph = glyphs[i];
    const int32_t advance = vertical ? glyph.dy : glyph.dx;
    // A backspacing space moves the glyph before it instead.
    if (glyph.code == CODE_SPACE && glyph.dx < 0 && i > first && !run.advances.empty()) {
      // In horizontal text an advance of 500 before a space of -30 becomes 470; the space stays in
      // the text with advance 0, so bytes and advances still match.
      run.advances.back() = SaturateAdd(run.advances.back(), glyph.dx);
      run.bytes.push_back(' ');
      run.advances.push_back(0);
      continue;
    }
    // Tested before the double-byte case because variant codes are above 255 too: 0xF741 has to
    // give the single byte 0x41.
    if (IsVariantCode(glyph.code)) {
      // A raised, lowered or reduced character is its plain byte; the run's font carries the
      // variant's size.
      run.bytes.push_back(static_cast<uint8_t>(glyph.code & 0xFF));
    } else if (glyph.code > 255) {
      run.bytes.push_back(static_cast<uint8_t>(glyph.code & 0xFF));
      run.bytes.push_back(static_cast<uint8_t>(glyph.code >> 8));
      run.advances.push_back(0);
    } else {
      run.bytes.push_back(static_cast<uint8_t>(glyph.code));
    }
    run.advances.push_back(advance);
  }
  return run;
}

namespace {

// The render flags of a draw that only measures its bounds.
class [[nodiscard]] MeasureOnlyScope {
 public:
  MeasureOnlyScope(CRenderContext& context, bool measure)
      : context_(context), saved_(context.renderFlags) {
    if (measure) context.renderFlags = (context.renderFlags & ~RF_DRAW) | RF_BOUNDS;
  }
  MeasureOnlyScope(const MeasureOnlyScope&) = delete;
  MeasureOnlyScope& operator=(const MeasureOnlyScope&) = delete;
  ~MeasureOnlyScope() { context_.renderFlags = saved_; }

 private:
  CRenderContext& context_;
  uint16_t saved_;
};

class [[nodiscard]] NoAbortScope {
 public:
  // SetAbortProc hands back the former procedure, which the destructor reinstates; in between,
  // drawing runs without one.
  explicit NoAbortScope(CRenderContext& context)
      : context_(context), saved_(context.SetAbortProc(nullptr)) {}
  NoAbortScope(const NoAbortScope&) = delete;
  NoAbortScope& operator=(const NoAbortScope&) = delete;
  ~NoAbortScope() { (void)context_.SetAbortProc(saved_); }

 private:
  CRenderContext& context_;
  AbortProc saved_;
};

struct OutputRequest {
  LongPoint point;
  const uint8_t* bytes;
  size_t count;
  const int32_t* advances;
};

// One output: into the collector, or through the context.
bool OutputText(CTextBlock& holder, const CTextFormat& format, const OutputRequest& out,
                LongRect& bounds, const TextFrame* frame) {
  CRenderContext& context = *holder.measureContext;
  const char* text = reinterpret_cast<const char*>(out.bytes);
  const auto count = static_cast<int32_t>(out.count);
  // With a collector set, the text becomes elements there and the bounds are not changed. This
  // route needs a frame transform of its own, while DrawRunText sets one up itself.
  if (holder.drawOverride) {
    const FrameTransformScope transform(holder, frame);
    return context.TextToElements(*holder.drawOverride, out.point, text, count, out.advances,
                                  holder.drawOverrideFlag);
  }
  return DrawRunText(holder, out.point, out.bytes, out.count, out.advances, bounds,
                     format.realizedBackground(), frame);
}

// A byte can start a pair only in fonts of character set 128; in others each byte stands alone.
bool IsDoubleByteLead(const FontRecord& font, uint8_t byte) {
  return font.charSet == 128 && IsDBCSLeadByte(byte);
}

struct RunPlacement {
  int32_t textLeft;
  int32_t textTop;
  int32_t baseline;
};

// Horizontal text without small capitals goes out whole. Vertical text goes out character by
// character, and so do small capitals, because their font changes within the run. The two bytes of
// a pair stay together in one output.
bool OutputGlyphRun(CTextBlock& holder, const RunText& run, const RunPlacement& at,
                    const FontRecord& scaled, const FontRecord& full, const CTextFormat& format,
                    LongRect& bounds, const TextFrame* frame) {
  CRenderContext& context = *holder.measureContext;
  SetEmptyBounds(bounds);
  const bool vertical = IsVerticalText(holder);
  const size_t count = run.bytes.size();
  bool drew = false;
  const bool smallCaps = format.charFormat->effects & kEffectSmallCaps;
  if (!smallCaps) {
    const RunAttributeScope attributes(holder, format, scaled);
    if (!vertical)
      return OutputText(holder, format,
                        {{at.textLeft, at.textTop}, run.bytes.data(), count, run.advances.data()},
                        bounds, frame);
    // Each character lies one font height further down: with a top of 100 and a height of 40 the
    // points are at y 140, 180, 220. The 64-bit sum cannot overflow before it is saturated.
    int64_t y = int64_t{at.textTop} + scaled.height;
    for (size_t i = 0; i < count;) {
      const size_t width = i + 1 < count && IsDoubleByteLead(scaled, run.bytes[i]) ? 2 : 1;
      drew = OutputText(holder, format,
                        {{at.textLeft, Saturate<int32_t>(y)},
                         run.bytes.data() + i,
                         width,
                         run.advances.data() + i},
                        bounds, frame);
      y += scaled.height;
      i += width;
    }
    return drew;
  }
  const int32_t fullAscent = FontAscent(full, context);
  int64_t x = at.textLeft;
  int64_t y = at.textTop;
  for (size_t i = 0; i < count;) {
    uint8_t byte = run.bytes[i];
    const bool doubleByte = i + 1 < count && IsDoubleByteLead(full, byte);
    const size_t width = doubleByte ? 2 : 1;
    const bool capital = doubleByte || (CharClass(byte) & kCharUpper);
    if (!capital) (void)SmallCapsChar(&byte);
    // A raised letter is output from the local byte, so the run's own bytes stay as they are.
    const uint8_t* bytes = capital ? run.bytes.data() + i : &byte;
    // Real capitals and double-byte characters keep the full font; the rest take the scaled one.
    const FontRecord& font = capital ? full : scaled;
    LongPoint point;
    // In horizontal text both sizes must share a baseline. With the baseline at 1000, a full
    // ascent of 800 and a scaled one of 560, capitals start at 200 and the others at textTop,
    // which is 440.
    if (vertical)
      point = {at.textLeft, Saturate<int32_t>(y + full.height)};
    else
      point = {Saturate<int32_t>(x), capital ? SaturateSub(at.baseline, fullAscent) : at.textTop};
    {
      const RunAttributeScope attributes(holder, format, font);
      drew =
          OutputText(holder, format, {point, bytes, width, run.advances.data() + i}, bounds, frame);
    }
    for (size_t k = 0; k < width; ++k) x += run.advances[i + k];
    y += full.height;
    i += width;
  }
  return drew;
}

// The font of a run at the size the engine gives a character variant: its height is the run
// state's size, its width follows the state's horizontal scale. A plain run keeps the format's.
FontRecord RunFontOfVariant(FontRecord font, const GlyphRunState& state) {
  if (!state.variant || state.size == 0) return font;
  font.height = state.size;
  // A width of 200 with a horizontal scale of 800 becomes 160; a width of 0 stays 0.
  if (font.width)
    font.width =
        SaturateRound<int32_t>(static_cast<double>(font.width) * state.horizontalScale / 1000.0);
  return font;
}

// The body of the chain that shows `frame`, else the holder's own.
CTextBody* BodyOfFrame(CTextBlock& holder, const TextFrame* frame) {
  return FrameBody(holder, frame);
}

}  // namespace

// Gives the reduced size and the baseline shift in thousandths of that size. Superscript or
// subscript turns 1000 into 583; small capitals on top make it 408 and set the shift back to 0. If
// both script bits are set, superscript wins. Without an effect the baseline is not written, so
// the caller must set it first.
int32_t ScaleForCharEffect(int32_t size, uint8_t effects, int32_t* baseline) {
  int64_t scaled = size;
  if (effects & kEffectSuperscript) {
    if (baseline) *baseline = 400;
    scaled = scaled * 5830 / 10000;
  } else if (effects & kEffectSubscript) {
    if (baseline) *baseline = -500;
    scaled = scaled * 5830 / 10000;
  }
  if (effects & kEffectSmallCaps) {
    if (baseline) *baseline = 0;
    scaled = scaled * 7000 / 10000;
  }
  return Saturate<int32_t>(scaled);
}

// False means the byte was left alone: it is a capital already, or neither a letter nor
// punctuation.
bool SmallCapsChar(uint8_t* byte) {
  const uint16_t classes = CharClass(*byte);
  if (classes & kCharUpper) return false;
  if (!(classes & (kCharLetter | kCharPunctuation))) return false;
  *byte = static_cast<uint8_t>(TECharToUpper(*byte));
  return true;
}

bool IsVerticalText(const CTextBlock& holder) {
  // The progression word, as the engine's frames read it; the line word stays 3 for horizontal
  // text.
  return holder.directionWords[1] == 3 || holder.directionWords[1] == 4;
}

// Takes x and y relative to the frame's top left corner, with y on the baseline. The result is 0
// whether or not anything was drawn.
int16_t DrawGlyphRunOnFrame(CTextBlock& holder, std::span<const GlyphEntry> glyphs, int32_t x,
                            int32_t y, const GlyphRunState& state, const TextLine& line,
                            const LongRect* frame) {
  if (glyphs.empty() || !holder.measureContext || !frame) return 0;
  CTextFormat* format = CTextFormat::FromHandle(state.format);
  CTextBody* body = BodyOfFrame(holder, line.frame);
  if (!format || !body) return 0;
  CRenderContext& context = *holder.measureContext;
  TextFrameRef* frameRef = body->settings().frameRef.get();
  const bool measuring = frameRef && frameRef->measuring == 1;
  const MeasureOnlyScope measureOnly(context, measuring);

  const FontRecord full = RunFontOfVariant(format->RunFont(), state);
  FontRecord scaled = full;
  int64_t runY = y;
  if (const uint8_t effects = format->charFormat->effects) {
    int32_t baseline = 0;
    // With a scaled size of 583, superscript's 400 moves the baseline up by 233 and subscript's
    // -500 moves it down by 291.
    const int32_t size = ScaleForCharEffect(full.height, effects, &baseline);
    scaled.height = size;
    // The baseline value counts upwards, as a variant's shift does; y grows downwards.
    runY -= int64_t{baseline} * size / 1000;
  }
  context.font = scaled;
  const int32_t ascent = FontAscent(scaled, context);
  // The top comes from the scaled font's ascent, so reduced glyphs still rest on the run's
  // baseline.
  RunPlacement at{Saturate<int32_t>(int64_t{frame->left} + x),
                  Saturate<int32_t>(int64_t{frame->top} - ascent + runY),
                  Saturate<int32_t>(int64_t{frame->top} + runY)};

  size_t first = 0;
  if (glyphs[0].code == CODE_GRAPHIC) first = 1;
  int32_t graphicShift = 0;
  const uint32_t mode = format->graphicMode & kGraphicModeMask;
  // Holds only where the run starts the paragraph's first line, so later lines do not place the
  // graphic again.
  const bool paragraphStart = line.indexInParagraph == 0 && x == line.x;
  if ((mode == kGraphicModeBefore || mode == kGraphicModeInline) && format->graphic &&
      (paragraphStart || glyphs[0].code == kCodeInlineGraphic)) {
    // From the ascent line to the baseline, at the run's start (mode 1) or after its offset.
    const int32_t left =
        mode == kGraphicModeBefore ? at.textLeft : SaturateAdd(at.textLeft, format->xOffset);
    const LongRect placed{left, SaturateAdd(at.textTop, format->yOffset), left,
                          SaturateAdd(at.baseline, format->yOffset)};
    if (mode == kGraphicModeBefore)
      format->PlaceGraphicBeforeLine(&holder, placed);
    else
      graphicShift = format->PlaceInlineGraphic(&holder, placed);
    {
      const NoAbortScope noAbort(context);
      // The graphic has just been placed, so bounds kept from an earlier position must not serve
      // the drawing and measuring below.
      InvalidateGraphicBounds(*format->graphic);
      if (body->settings().graphicPlaceholders)
        DrawGraphicPlaceholder(context, *format->graphic);
      else
        (void)format->graphic->Draw(context, 0, 0);
      if (measuring) AccumulateRunBounds(format->graphic->GetDrawnBounds(&context), *body);
    }
    // The code that stands for an inline graphic is not text. At a paragraph start the first glyph
    // can be an ordinary one, which stays in the run.
    if (glyphs[0].code == kCodeInlineGraphic) first = 1;
  }
  if (first >= glyphs.size()) return 0;

  const RunText run = CollectRunText(glyphs, first, IsVerticalText(holder));
  // Added only now, since the graphic was placed from the unshifted left edge. A left of 100, an
  // offset of 20 and an inline shift of 50 put the text at 170.
  at.textLeft = Saturate<int32_t>(int64_t{at.textLeft} + format->xOffset + graphicShift);
  at.textTop = SaturateAdd(at.textTop, format->yOffset);
  at.baseline = SaturateAdd(at.baseline, format->yOffset);
  // The holder's flag keeps later runs with an offset from setting the mode again.
  if ((format->xOffset || format->yOffset) && !holder.highlightModeSet && holder.hasEngine()) {
    holder.highlightModeSet = 1;
    (void)TESetHighlightMode(holder.engine(), 1);
  }
  LongRect bounds = kEmptyLongRect;
  bool drew = false;
  {
    const NoAbortScope noAbort(context);
    drew = OutputGlyphRun(holder, run, at, scaled, full, *format, bounds, line.frame);
  }
  if (drew && measuring) AccumulateRunBounds(bounds, *body);
  return 0;
}

// The drawn bounds are united into those passed in, so the several outputs of one run add up; the
// caller has to start with empty bounds.
bool DrawRunText(CTextBlock& holder, LongPoint point, const uint8_t* bytes, size_t count,
                 const int32_t* advances, LongRect& bounds, const CFill* secondFill,
                 const TextFrame* frame) {
  CRenderContext& context = *holder.measureContext;
  std::optional<FrameTransformScope> transform;
  if (!holder.untransformed) transform.emplace(holder, frame);
  const bool drew = context.DrawText(point, reinterpret_cast<const char*>(bytes),
                                     static_cast<int32_t>(count), advances, secondFill);
  if (drew) (void)UnionLongRect(bounds, context.bounds, bounds);
  return drew;
}

// ---- Transforms and attributes around each output.

const CObjectTransform* PushFrameTransform(CTextBlock& holder, const TextFrame* frame) {
  // The object's own draw has pushed its transform already while a body draw runs.
  if (holder.noFrameTransform || holder.drawDepth != 0 || !holder.measureContext) return nullptr;
  const CObjectTransform* owner = OwnerTransform(FrameBody(holder, frame));
  // Null means that nothing was pushed, so a pop may follow only a non-null result.
  if (!owner || !holder.measureContext->PushTransform(*owner)) return nullptr;
  return owner;
}

void PopFrameTransform(CTextBlock& holder) {
  if (holder.measureContext) (void)holder.measureContext->PopTransform();
}

// The holder is remembered only after a push, so the destructor pops just what this scope pushed.
// Without a push the scope still points at the default transform.
FrameTransformScope::FrameTransformScope(CTextBlock& holder, const TextFrame* frame)
    : transform_(&kDefaultObjectTransform) {
  if (const CObjectTransform* pushed = PushFrameTransform(holder, frame)) {
    holder_ = &holder;
    transform_ = pushed;
  }
}

FrameTransformScope::~FrameTransformScope() {
  if (holder_) PopFrameTransform(*holder_);
}

struct RunAttributeScope::Saved {
  std::optional<ScopedAttributes> attributes;
  FontRecord font;
  CTransformStack transforms;
  bool movedTransforms = false;
};

RunAttributeScope::RunAttributeScope(CTextBlock& holder, const CTextFormat& format,
                                     const FontRecord& font)
    : context_(*holder.measureContext), saved_(std::make_unique<Saved>()) {
  saved_->font = context_.font;
  AttributeOverride with;
  const bool plain = holder.untransformed || holder.plainAttributes ||
                     (holder.drawFlags[0] & kFirstWordPlainAttributes);
  if (plain) {
    const DefaultAttributes& defaults = Defaults();
    with.lineStyle = defaults.noLine;
    with.lineEnds = defaults.noLineEnd;
    with.fill = defaults.blackFill;
    with.effect = defaults.noEffect;
  } else {
    // What the object's parents impose, the draw flags' attribute bits, stays as the context has
    // it.
    const uint16_t imposed = holder.drawFlags[0] & kImposedAttributeBits;
    const RealizedAttributes& realized = format.realized();
    // Line style and fill count as imposed only when all bits of their masks are set, an effect
    // when any is. An attribute that the format has not realized also stays as the context has it.
    if (realized.lineStyle && (imposed & kAttributeLineStyle) != kAttributeLineStyle)
      with.lineStyle = realized.lineStyle.get();
    if (realized.fill && (imposed & kAttributeFill) != kAttributeFill)
      with.fill = realized.fill.get();
    if (realized.effect && !(imposed & kAttributeEffect)) with.effect = realized.effect.get();
  }
  // Untransformed glyphs draw in the world: the context's transforms wait aside.
  if (holder.untransformed) {
    // The context gets a newly constructed stack in exchange. Both this swap and the one back must
    // set the stale flags, because what was derived from one stack does not hold for the other.
    std::swap(saved_->transforms, context_.transforms.stack);
    saved_->movedTransforms = true;
    context_.transforms.staleFlags |= kStaleTransformBits;
  }
  saved_->attributes.emplace(context_, with);
  context_.font = font;
}

// The attributes go first, while the context still has the transforms they were set under; the
// font and the stack follow.
RunAttributeScope::~RunAttributeScope() {
  saved_->attributes.reset();
  context_.font = saved_->font;
  if (saved_->movedTransforms) {
    std::swap(saved_->transforms, context_.transforms.stack);
    context_.transforms.staleFlags |= kStaleTransformBits;
  }
}

// ---- Bounds and graphics.

void AccumulateRunBounds(const LongRect& rect, CTextBody& body) {
  TextFrameRef* frameRef = body.settings().frameRef.get();
  if (!frameRef) return;
  LongRect& bounds = frameRef->bounds;
  // Crossed edges mean that nothing has gathered yet, and the first rectangle is taken as it is.
  // After that {10, 10, 50, 30} and {40, 5, 90, 20} give {10, 5, 90, 30}.
  if (bounds.right >= bounds.left && bounds.bottom >= bounds.top)
    (void)UnionLongRect(bounds, rect, bounds);
  else
    bounds = rect;
}

// Goes down through nested groups, since a child is a drawing object with drawn bounds of its own;
// empty child slots are skipped.
void InvalidateGraphicBounds(CDrawingObject& graphic) {
  graphic.InvalidateDrawnBounds();
  auto* group = dynamic_cast<CGroupObject*>(&graphic);
  if (!group) return;
  for (const auto& child : group->children())
    if (child) InvalidateGraphicBounds(*child);
}

void DrawGraphicPlaceholder(CRenderContext& context, CDrawingObject& graphic) {
  // Taken before the attributes change, so the pen set below has no part in the box.
  const LongRect box = graphic.GetDrawnBounds(&context);
  const DefaultAttributes& defaults = Defaults();
  const ScopedAttributes attributes(context,
                                    {.lineStyle = defaults.blackPen, .fill = defaults.noFill});
  CElementList list;
  if (!AppendElement(InitRectElement(GraphicElementKind::Rect, box), list)) return;
  (void)context.RenderElements(list);
}

}  // namespace crv
