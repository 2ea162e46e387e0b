// The solid fill, the empty fill, and the swatch that every fill draws by default: a rectangle
// in the fill, outlined with a pen.
#pragma once

#include <cstdint>
#include <memory>

#include "color/color_record.h"
#include "paint/fill.h"
#include "render/context/render_context.h"

namespace crv {

// Draws `rect` (device pixels) in `fill` (solid black when null) outlined with `pen` (the black
// pen when null); the context's slots are as they were afterwards.
void DrawFillSwatch(CRenderContext& context, LongRect rect, const CLineStyle* pen,
                    const CFill* fill);

class CSolidFill final : public CFill {
 public:
  explicit CSolidFill(const ColorRecord& color = {}, uint16_t fillRule = kFillRuleAlternate)
      : CFill(FT_SOLID, fillRule), color(color) {}

  // Spans of the list, each painted by the device with its current fill.
  [[nodiscard]] bool Render(CRenderContext& context, CElementList& list) const override;
  std::unique_ptr<CFill> Clone() const override;
  bool IsEqual(const CFill& other) const override;
  void DrawSwatch(CRenderContext& context, LongRect rect, const CLineStyle* pen) const override;
  const ColorRecord& GetColor() const override { return color; }
  const ColorRecord& GetBackColor() const override { return color; }
  bool SetColor(const ColorRecord& record) override;
  bool SetBackColor(const ColorRecord& record) override;
  uint32_t StreamSize() const override;
  [[nodiscard]] bool Read(ByteStream& stream) override;
  [[nodiscard]] bool Write(ByteStream& stream) const override;

  ColorRecord color;
};

class CNoFill final : public CFill {
 public:
  explicit CNoFill(uint16_t refFlag = 0, uint16_t fillRule = kFillRuleAlternate)
      : CFill(FT_NONE, fillRule), refFlag(refFlag) {}

  std::unique_ptr<CFill> Clone() const override;
  // White, crossed by its diagonals; leaves the white fill and the black pen selected.
  void DrawSwatch(CRenderContext& context, LongRect rect, const CLineStyle* pen) const override;
  // The type-6 record when `refFlag` is set, else the older type-1 record.
  uint32_t StreamSize() const override;
  [[nodiscard]] bool Read(ByteStream& stream) override;
  [[nodiscard]] bool Write(ByteStream& stream) const override;

  // Not compared; decides the record form and the drawing model's item code.
  uint16_t refFlag;
};

}  // namespace crv
