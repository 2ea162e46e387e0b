// The two simple line styles: no outline, and the cosmetic pen, one device pixel wide, solid or
// dashed with one of the 43 dash styles. A cosmetic pen that the device cannot draw is stepped
// pixel by pixel along the flattened outline (the dash stepper of the device floor), the dash
// phase running on across every edge of one stroke.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "color/color_record.h"
#include "device/dash_stepper.h"
#include "paint/line_style.h"
#include "render/context/render_context.h"

namespace crv {

class CNullLineStyle final : public CLineStyle {
 public:
  explicit CNullLineStyle(uint16_t refFlag = 0) : CLineStyle(LS_NONE), refFlag(refFlag) {}

  std::unique_ptr<CLineStyle> Clone() const override;
  // The kind-5 record when `refFlag` is set, else the older kind-1 word.
  uint32_t StreamSize() const override;
  [[nodiscard]] bool Read(ByteStream& stream) override;
  [[nodiscard]] bool Write(ByteStream& stream) const override;

  // Not compared; decides the record form and the drawing model's item code.
  uint16_t refFlag;
};

class CDashedLineStyle final : public CLineStyle {
 public:
  explicit CDashedLineStyle(const ColorRecord& color = {}, int16_t dashStyle = 0)
      : CLineStyle(LS_PEN), color(color), dashStyle(dashStyle) {}

  std::unique_ptr<CLineStyle> Clone() const override;
  bool IsEqual(const CLineStyle& other) const override;
  [[nodiscard]] bool Stroke(CRenderContext& context, CElementList& list) const override;
  const ColorRecord& GetColor() const override { return color; }
  const ColorRecord& GetBackColor() const override { return color; }
  bool SetColor(const ColorRecord& record) override;
  bool SetBackColor(const ColorRecord& record) override;
  uint32_t StreamSize() const override;
  [[nodiscard]] bool Read(ByteStream& stream) override;
  [[nodiscard]] bool Write(ByteStream& stream) const override;
  LineDescription Describe() const override;
  void SetDashStyle(int16_t style) { dashStyle = style; }

  ColorRecord color;
  // 0 solid, 1..43 a dash style; anything else strokes solid.
  int16_t dashStyle;
};

}  // namespace crv
