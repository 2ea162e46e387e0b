// The gradient fill: a fill attribute that paints its shape with the bands of one gradient
// description.
#pragma once

#include <cstdint>
#include <memory>

#include "paint/fill.h"
#include "render/attributes/gradient/description.h"

namespace crv {

class CGradientFill final : public CFill {
 public:
  // A linear gradient at angle 0 from black to black, no stops.
  explicit CGradientFill(uint16_t fillRule = kFillRuleAlternate) : CFill(FT_GRADIENT, fillRule) {}
  CGradientFill(const GradientSpec& spec, uint16_t fillRule = kFillRuleAlternate);

  // Paints the list (device pixels) when the context draws; true otherwise.
  [[nodiscard]] bool Render(CRenderContext& context, CElementList& list) const override;
  std::unique_ptr<CFill> Clone() const override;
  bool IsEqual(const CFill& other) const override;
  // The rectangle in the gradient, outlined with `pen` (the black pen when null).
  void DrawSwatch(CRenderContext& context, LongRect rect, const CLineStyle* pen) const override;
  const ColorRecord& GetColor() const override { return spec.color1; }
  const ColorRecord& GetBackColor() const override { return spec.color2; }
  bool SetColor(const ColorRecord& color) override;
  bool SetBackColor(const ColorRecord& color) override;
  uint32_t StreamSize() const override;
  // The fill rule, then the description.
  [[nodiscard]] bool Read(ByteStream& stream) override;
  [[nodiscard]] bool Write(ByteStream& stream) const override;

  // Copies type, rule and description.
  bool Assign(const CGradientFill& other);

  GradientSpec spec;
};

}  // namespace crv
