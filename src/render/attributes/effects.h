// The shape effects: none, and a transformed copy of the shape drawn with its own fill and
// outline, turned and scaled about an anchor of the shape's bounds, which gives drop shadows and
// offset copies.
#pragma once

#include <cstdint>
#include <memory>

#include "geometry/matrix.h"
#include "paint/fill.h"
#include "paint/line_style.h"
#include "paint/shape_effect.h"

namespace crv {

class CNoEffect final : public CShapeEffect {
 public:
  explicit CNoEffect(uint16_t refFlag = 0) : CShapeEffect(FX_NONE), refFlag(refFlag) {}

  std::unique_ptr<CShapeEffect> Clone() const override;
  // The kind-4 record when `refFlag` is set, else the older kind-1 word.
  uint32_t StreamSize() const override;
  [[nodiscard]] bool Read(ByteStream& stream) override;
  [[nodiscard]] bool Write(ByteStream& stream) const override;

  // Not compared; decides the record form.
  uint16_t refFlag;
};

class CTransformedCopyEffect final : public CShapeEffect {
 public:
  CTransformedCopyEffect() : CShapeEffect(FX_TRANSFORMED_COPY) {}
  CTransformedCopyEffect(const CTransformedCopyEffect& other);
  CTransformedCopyEffect& operator=(const CTransformedCopyEffect& other) { return Assign(other); }

  // Renders the list once more through `matrix` about the anchor, with this effect's attributes.
  [[nodiscard]] bool Render(CRenderContext& context, CElementList& list) const override;
  std::unique_ptr<CShapeEffect> Clone() const override;
  // Anchors, matrices byte for byte (-0.0 differs from 0.0), fills and outlines; a missing
  // attribute on the other side counts as its default.
  bool IsEqual(const CShapeEffect& other) const override;
  // A missing fill or line style is written as the default it renders as.
  uint32_t StreamSize() const override;
  [[nodiscard]] bool Read(ByteStream& stream) override;
  [[nodiscard]] bool Write(ByteStream& stream) const override;
  CTransformedCopyEffect& Assign(const CTransformedCopyEffect& source);

  // `GetRectAnchor` code; 2 is the left and bottom of the bounds.
  uint16_t anchor = 2;
  CMatrix matrix;
  // Null renders as the default solid black fill.
  std::unique_ptr<CFill> fill;
  // Null renders as the default no-line style.
  std::unique_ptr<CLineStyle> lineStyle;

 private:
  const CFill* FillOrDefault() const;
  const CLineStyle* LineOrDefault() const;
};

}  // namespace crv
