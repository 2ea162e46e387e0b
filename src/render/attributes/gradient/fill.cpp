/*
 * Adapts a gradient description to the fill interface by joining the base class's part of
 * comparison and streaming with the description functions, which work on the `spec` member.
 */
#include "render/attributes/gradient/fill.h"

#include "render/attributes/gradient/painter.h"
#include "render/attributes/plain_fills.h"
#include "render/context/render_context.h"

namespace crv {

CGradientFill::CGradientFill(const GradientSpec& description, uint16_t fillRule)
    : CFill(FT_GRADIENT, fillRule) {
  (void)CopyGradientSpec(description, spec);
}

bool CGradientFill::Render(CRenderContext& context, CElementList& list) const {
  if (!(context.GetRenderFlags() & RF_DRAW)) return true;
  return RenderGradient(spec, list, context);
}

std::unique_ptr<CFill> CGradientFill::Clone() const {
  auto clone = std::make_unique<CGradientFill>(fillRule);
  // The constructor sets `FT_GRADIENT`, so a differing `type` has to be carried over here.
  clone->type = type;
  // Without memory for the stops the clone simply has none.
  (void)CopyGradientSpec(spec, clone->spec);
  return clone;
}

bool CGradientFill::IsEqual(const CFill& other) const {
  if (!CFill::IsEqual(other)) return false;
  // The cast yields null for a fill of another class, which then counts as unequal.
  const auto* gradient = dynamic_cast<const CGradientFill*>(&other);
  return gradient && CompareGradientSpecs(spec, gradient->spec);
}

void CGradientFill::DrawSwatch(CRenderContext& context, LongRect rect,
                               const CLineStyle* pen) const {
  DrawFillSwatch(context, rect, pen, this);
}

bool CGradientFill::SetColor(const ColorRecord& color) {
  // The stops keep their own colours, so a gradient with stops is recoloured only in part.
  spec.color1 = color;
  return true;
}

bool CGradientFill::SetBackColor(const ColorRecord& color) {
  spec.color2 = color;
  return true;
}

uint32_t CGradientFill::StreamSize() const { return GetGradientSpecStreamSize(spec) + 4; }

bool CGradientFill::Read(ByteStream& stream) {
  // Same order as `Write`; when the base part fails, the description is not read.
  return CFill::Read(stream) && ReadGradientSpec(stream, spec);
}

bool CGradientFill::Write(ByteStream& stream) const {
  return CFill::Write(stream) && WriteGradientSpec(stream, spec);
}

bool CGradientFill::Assign(const CGradientFill& other) {
  type = other.type;
  fillRule = other.fillRule;
  // On false the type and fill rule have already changed.
  return CopyGradientSpec(other.spec, spec);
}

}  // namespace crv
