#include "text/objects/run_format.h"

#include "base/arithmetic.h"
#include "device/screen_state.h"
#include "model/drawing_object.h"
#include "render/attributes/readers.h"
#include "render/context/render_context.h"
#include "render/text/font_metrics_cache.h"
#include "text/objects/attribute_objects.h"
#include "text/objects/frame_reference.h"
#include "text/objects/measuring_guard.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"

namespace crv {
namespace {

std::optional<AttributeRecord> CopyRecord(const AttributeRecord* record) {
  return record ? std::optional(*record) : std::nullopt;
}

// The context of the holder when it measures, or the task's, or a temporary one.
class FormatMeasuringContext {
 public:
  explicit FormatMeasuringContext(CTextBlock* holder) {
    if (holder && holder->measureContext) context_ = holder->measureContext;
    if (!context_) {
      fallback_.emplace();
      context_ = &fallback_->context();
    }
  }
  CRenderContext& context() { return *context_; }

 private:
  CRenderContext* context_ = nullptr;
  std::optional<ScopedMeasuringContext> fallback_;
};

int32_t FontLineHeight(const FontRecord& font, CRenderContext& context) {
  FontMetrics metrics;
  if (!GetCachedFontMetrics(metrics, &font, &context)) return 0;
  return SaturateAdd(metrics.ascent, metrics.descent);
}

int32_t FontSpaceWidth(const FontRecord& font, CRenderContext& context) {
  return GetCachedCharWidth(32, font, &context).x;
}

LongRect GraphicBounds(CDrawingObject& graphic, CTextBlock* holder) {
  FormatMeasuringContext measuring(holder);
  return graphic.GetDrawnBounds(&measuring.context());
}

}  // namespace

CTextFormat::CTextFormat(const TextFormatSpec& spec, CTextBody* body)
    : font(std::make_unique<FontRecord>(spec.font ? *spec.font : DefaultTextFont())),
      fill(CopyRecord(spec.fill)),
      fourthAttribute(CopyRecord(spec.fourthAttribute)),
      lineStyle(CopyRecord(spec.lineStyle)),
      effect(CopyRecord(spec.effect)) {
  charFormat = std::make_unique<CharFormat>(spec.charFormat ? *spec.charFormat : CharFormat());
  paragraphFormat = std::make_unique<ParagraphFormat>(spec.paragraphFormat ? *spec.paragraphFormat
                                                                           : ParagraphFormat());
  Measure(body);
  RebuildTabEntries(*paragraphFormat);
  auxValue = paragraphFormat->auxValue;
  graphicPlacement = paragraphFormat->graphicPlacement;
  graphicOffset = paragraphFormat->graphicOffset;
  if (paragraphFormat->graphic) {
    graphic = paragraphFormat->graphic->CloneObject();
    graphicMode = kGraphicModeBefore;
  }
  if (body) body->settings().AddFormat(RefPtr<CTextFormat>(this));
}

CTextFormat::CTextFormat(const CTextFormat& source, CTextSettings* settings)
    : RefCounted(),
      spaceWidth(source.spaceWidth),
      lineHeight(source.lineHeight),
      extraMetric(source.extraMetric),
      tabEntries(source.tabEntries),
      graphicMode(source.graphicMode),
      graphicPlacement(source.graphicPlacement),
      graphicOffset(source.graphicOffset),
      graphicPosition(source.graphicPosition),
      graphicBox(source.graphicBox),
      graphic(source.graphic ? source.graphic->CloneObject() : nullptr),
      paragraphFormat(std::make_unique<ParagraphFormat>(*source.paragraphFormat)),
      charFormat(std::make_unique<CharFormat>(*source.charFormat)),
      font(std::make_unique<FontRecord>(*source.font)),
      fill(source.fill),
      fourthAttribute(source.fourthAttribute),
      lineStyle(source.lineStyle),
      effect(source.effect),
      auxValue(source.auxValue),
      xOffset(source.xOffset),
      yOffset(source.yOffset),
      ownFont(source.ownFont) {
  if (settings) settings->AddFormat(RefPtr<CTextFormat>(this));
}

CTextFormat::CTextFormat(const CTextFormat& source, CTextBody& body)
    : CTextFormat(source, &body.settings()) {}

CTextFormat::~CTextFormat() = default;

void CTextFormat::Measure(CTextBody* body) {
  FormatMeasuringContext measuring(body ? body->holder() : nullptr);
  lineHeight = paragraphFormat->lineHeight;
  spaceWidth = charFormat->spaceWidth;
  // The character format's own font serves the run when its height fits the frame.
  const TextFrameRef* frameRef = body ? body->settings().frameRef.get() : nullptr;
  const FontRecord* own = charFormat->charFont.get();
  ownFont = own && frameRef && frameRef->geometry && own->height <= frameRef->geometry->height;
  const FontRecord& measured = RunFont();
  if (spaceWidth == 0) spaceWidth = FontSpaceWidth(measured, measuring.context());
  if (lineHeight == 0) lineHeight = FontLineHeight(measured, measuring.context());
}

const FontRecord& CTextFormat::RunFont() const {
  return ownFont && charFormat->charFont ? *charFormat->charFont : *font;
}

const RealizedAttributes& CTextFormat::realized() const {
  if (!realized_) {
    realized_ = std::make_unique<RealizedAttributes>();
    realized_->lineStyle = RealizeAttribute<CLineStyle>(lineStyle, ReadLineStyle);
    realized_->fill = RealizeAttribute<CFill>(fill, ReadFill);
    realized_->effect = RealizeAttribute<CShapeEffect>(effect, ReadEffect);
  }
  return *realized_;
}

void CTextFormat::AttributesChanged() {
  realized_.reset();
  background_.reset();
  backgroundRealized_ = false;
}

const CFill* CTextFormat::realizedBackground() const {
  if (!backgroundRealized_) {
    background_ = RealizeAttribute<CFill>(fourthAttribute, ReadFill);
    backgroundRealized_ = true;
  }
  return background_.get();
}

void CTextFormat::RebuildTabEntries(const ParagraphFormat& format) {
  tabEntries.clear();
  tabEntries.reserve(format.tabStops.size());
  for (const TabStop& stop : format.tabStops)
    tabEntries.push_back({.position = stop.position,
                          .alignment = stop.tabKind,
                          .leaderKind = stop.tabByte,
                          .leader = stop.leader});
}

void CTextFormat::PlaceGraphicBeforeLine(CTextBlock* holder, const LongRect& line) {
  if (!graphic) return;
  if (graphicPlacement == 0) graphicPlacement = kDefaultGraphicPlacement;
  const LongRect drawn = GraphicBounds(*graphic, holder);
  const int64_t w = int64_t{drawn.right} - drawn.left;
  const int64_t h = int64_t{drawn.bottom} - drawn.top;
  int64_t x = 0;
  switch (graphicPlacement & kPlacementHorizontalMask) {
    case 1:
    case 2:
    case 4: x = int64_t{line.left} - w; break;
    default: break;
  }
  int64_t y = 0;
  switch (graphicPlacement & kPlacementVerticalMask) {
    case kPlacementTop: y = line.top; break;
    case kPlacementMiddle:
      y = static_cast<int64_t>(line.top * 0.5 + line.bottom * 0.5) - h / 2;
      break;
    case kPlacementBottom: y = line.bottom; break;
    default: break;
  }
  graphicBox = {Saturate<int32_t>(x), Saturate<int32_t>(y), Saturate<int32_t>(x + w + 1),
                Saturate<int32_t>(y + h + 1)};
  graphicPosition = {Saturate<int32_t>(x + graphicOffset), Saturate<int32_t>(y)};
  graphic->MoveTo(graphicPosition);
}

int32_t CTextFormat::PlaceInlineGraphic(CTextBlock* holder, const LongRect& rect) {
  if (!graphic) return 0;
  if (graphicMode & kGraphicRemeasure) {
    graphicBox = GraphicBounds(*graphic, holder);
    graphicMode &= ~kGraphicRemeasure;
  }
  graphicPosition = {SaturateAdd(rect.left, graphicOffset), rect.top};
  graphic->MoveTo(graphicPosition);
  return Saturate<int32_t>(int64_t{graphicBox.right} - graphicBox.left +
                           2 * int64_t{graphicOffset});
}

void UpdateFormatMetrics(const FontRecord& font, const ParagraphFormat& paragraph,
                         const CharFormat& character, CTextFormat& format) {
  ScopedMeasuringContext measuring;
  format.font->height = font.height;
  format.lineHeight = paragraph.lineHeight ? paragraph.lineHeight
                                           : FontLineHeight(*format.font, measuring.context());
  format.spaceWidth = character.spaceWidth ? character.spaceWidth
                                           : FontSpaceWidth(*format.font, measuring.context());
  ParagraphFormat& own = *format.paragraphFormat;
  own.spaceAfter = paragraph.spaceAfter;
  own.spaceBefore = paragraph.spaceBefore;
  own.leftIndent = paragraph.leftIndent;
  own.rightIndent = paragraph.rightIndent;
  format.charFormat->spaceWidth = character.spaceWidth;
  format.charFormat->letterSpacing = character.letterSpacing;
}

void SetFormatGraphic(const ParagraphFormat& paragraph, CTextFormat& format) {
  if (paragraph.graphic) {
    format.graphic = paragraph.graphic->CloneObject();
    format.graphicPlacement = paragraph.graphicPlacement;
    format.graphicOffset = paragraph.graphicOffset;
    format.graphicMode = kGraphicModeBefore;
    return;
  }
  format.graphic = nullptr;
  format.graphicPlacement = 0;
  format.graphicOffset = 0;
  format.graphicPosition = {};
  format.graphicBox = {};
  format.graphicMode = 0;
}

uint16_t HostMapKind(int16_t alignment) {
  switch (alignment) {
    case 0: return 0;
    case 2:
    case 4: return 2;
    case 3: return 3;
    case 6: return 19;
    default: return 1;
  }
}

int16_t HostCheckKind(int16_t kind) { return kind >= 1 && kind <= 5 ? kind : 0; }

}  // namespace crv
