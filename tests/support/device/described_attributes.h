// A fill and a line style that answer `Describe()` with what the test sets, for driving devices
// without the concrete attribute classes.
#pragma once

#include <memory>

#include "paint/fill.h"
#include "paint/line_style.h"

namespace crv {

// The base class receives type and rule once, at construction, while Describe and GetColor read
// the public description. A test that edits the description later changes those answers but not
// what the base was given.
class DescribedFill final : public CFill {
 public:
  explicit DescribedFill(FillDescription d) : CFill(d.type, d.rule), description(d) {}
  std::unique_ptr<CFill> Clone() const override { return std::make_unique<DescribedFill>(*this); }
  void DrawSwatch(CRenderContext&, LongRect, const CLineStyle*) const override {}
  const ColorRecord& GetColor() const override { return description.color; }
  FillDescription Describe() const override { return description; }
  FillDescription description;
};

// GetColor refers into the object itself, so the reference follows later edits and ends with the
// line style. A clone has its own copy.
class DescribedLine final : public CLineStyle {
 public:
  explicit DescribedLine(LineDescription d) : CLineStyle(d.kind), description(d) {}
  std::unique_ptr<CLineStyle> Clone() const override {
    return std::make_unique<DescribedLine>(*this);
  }
  const ColorRecord& GetColor() const override { return description.color; }
  LineDescription Describe() const override { return description; }
  LineDescription description;
};

// Both colours are set alike, so a device that reads the background colour gets the same one.
inline DescribedFill SolidFill(ColorRecord color, uint16_t rule = kFillRuleAlternate) {
  return DescribedFill({.type = FT_SOLID, .rule = rule, .color = color, .backColor = color});
}
// Members not named here keep the defaults of LineDescription.
inline DescribedLine CosmeticPen(ColorRecord color, int16_t dash = 0) {
  return DescribedLine({.kind = LS_PEN, .color = color, .dash = dash});
}

}  // namespace crv
