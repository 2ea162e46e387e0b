// The wide pen: two widths in world units along the axes of a turned elliptical pen, caps, joins
// and a dash style. The stroker turns each figure of the outline into polygons, which are painted
// through the context with the style's own fill.
#pragma once

#include <cstdint>
#include <memory>

#include "paint/fill.h"
#include "paint/line_style.h"
#include "raster/stroker.h"
#include "render/context/render_context.h"

namespace crv {

class CGeometricLineStyle final : public CLineStyle {
 public:
  CGeometricLineStyle() : CLineStyle(LS_GEOMETRIC) {}
  CGeometricLineStyle(const CGeometricLineStyle& other);
  CGeometricLineStyle& operator=(const CGeometricLineStyle&) = delete;

  std::unique_ptr<CLineStyle> Clone() const override;
  // Flag bit 7 is not compared.
  bool IsEqual(const CLineStyle& other) const override;
  [[nodiscard]] bool Stroke(CRenderContext& context, CElementList& list) const override;
  // The fill's colours; white without a fill.
  const ColorRecord& GetColor() const override;
  const ColorRecord& GetBackColor() const override;
  bool SetColor(const ColorRecord& color) override;
  bool SetBackColor(const ColorRecord& color) override;
  uint32_t StreamSize() const override;
  [[nodiscard]] bool Read(ByteStream& stream) override;
  // The record of kind 3, which has no fill flag and always a fill.
  [[nodiscard]] bool ReadOldRecord(ByteStream& stream);
  [[nodiscard]] bool Write(ByteStream& stream) const override;
  LineDescription Describe() const override;
  std::unique_ptr<CLineStyle> WithWidths(int32_t dx, int32_t dy) const override;

  // Paints the outline polygons; null paints solid black. Owned.
  std::unique_ptr<CFill> fill;
  // World units, the pen's first and second axis.
  int32_t widths[2] = {0, 0};
  AngleTenths penAngle = 0;
  uint16_t dashStyle = 0;
  // Bits 0-2 cap, 3-5 join, 6 widths follow the object transforms, 7 stroke before fill.
  uint8_t flags = 0;
};

// The line width that the heads of a line drawn with a pen of `widths` turned by `angle` are sized
// by, in the units of the widths. The stroker draws a round pen round whatever its angle, so its
// heads take its width; for an elliptical pen the first width counts by the negated sine of the
// angle and the second by the cosine, each product truncated toward zero, and the sum is taken
// without its sign.
int64_t LineEndPenWidth(LongPoint widths, AngleTenths angle);

// For a geometric pen whose width follows the transforms, a copy whose width is that width in
// world units, mapped through the stack of `transforms` as it stands, and follows nothing more;
// null for any other style. Line ends draw with it under transforms of their own, which must not
// widen their outlines again.
std::unique_ptr<CGeometricLineStyle> WorldWidthPen(const CLineStyle* style,
                                                   TransformState& transforms);

// Copies every field of `source` into `target`, the fill as a clone.
void CopyFrom(const CGeometricLineStyle& source, CGeometricLineStyle& target);

// The stroker of a geometric stroke: each outline polygon is rendered through the context.
class CStyleStroker final : public CStroker {
 public:
  // Without `collect` only the bounds of the outline are kept and nothing is rendered.
  CStyleStroker(const CGeometricLineStyle& style, CRenderContext& context, bool collect = true);

 protected:
  bool EmitPolygon(std::span<const LongPoint> points) override;

 private:
  CRenderContext& context_;
};

}  // namespace crv
