// Line ends: none, and the arrowhead, which puts one of 14 shapes at each end of an open line,
// sized by the line's width, mirrored, shifted and turned as its fields say, and drawn with the
// line's pen and a fill derived from the line.
#pragma once

#include <cstdint>
#include <memory>

#include "paint/line_end.h"
#include "paint/line_style.h"

namespace crv {

class CNoLineEnd final : public CLineEnd {
 public:
  CNoLineEnd() : CLineEnd(LE_NONE) {}
  std::unique_ptr<CLineEnd> Clone() const override;
};

// The fields of one end of an arrowhead.
struct ArrowEnd {
  // 0 none, 1..14 a shape.
  uint16_t shape = 0;
  // Percent along and across the line.
  int16_t length = 100;
  int16_t width = 100;
  // Percent of the scaled 200-unit shape box.
  int16_t offsetAlong = 0;
  int16_t offsetAcross = 0;
  AngleTenths rotation = 0;
  // kArrowMirrorAcross, kArrowMirrorAlong.
  uint16_t flags = 0;
  // Nonzero: pen and fill follow the line; 0: black pen and black fill.
  uint16_t useLine = 1;

  friend bool operator==(const ArrowEnd&, const ArrowEnd&) = default;
};
inline constexpr uint16_t kArrowMirrorAcross = 0x0001;
inline constexpr uint16_t kArrowMirrorAlong = 0x0002;
inline constexpr uint16_t kArrowShapeCount = 14;

class CArrowHead final : public CLineEnd {
 public:
  CArrowHead(uint16_t startShape = 0, uint16_t endShape = 0);

  std::unique_ptr<CLineEnd> Clone() const override;
  // `cosmeticSize` and `sizeFactor` are not compared.
  bool IsEqual(const CLineEnd& other) const override;
  // Always true; what the shapes' drawing answers is not reported.
  [[nodiscard]] bool Draw(CRenderContext& context, const LineEndGeometry& ends,
                          const CLineStyle* lineStyle) const override;
  uint32_t StreamSize() const override { return 38; }
  [[nodiscard]] bool Read(ByteStream& stream) override;
  [[nodiscard]] bool Write(ByteStream& stream) const override;

  ArrowEnd start;
  ArrowEnd end;
  // The line width assumed for a cosmetic pen, in world units times `sizeFactor`.
  int16_t cosmeticSize = 3175;
  // Arrowhead size in line widths; 0 draws no arrowheads.
  int16_t sizeFactor = 4;
};

// The line width the arrowheads are sized by, in world units; 0 or negative for some pens.
double ArrowheadLineWidth(const CArrowHead& arrowhead, const CLineStyle* lineStyle);
// One shape in shape space, through the context's transform stack, with the pen and fill that
// `useLine` chooses.
void DrawArrowShape(CRenderContext& context, uint16_t shape, const CLineStyle* lineStyle,
                    bool useLine, const CArrowHead& arrowhead);

}  // namespace crv
