// The hatch fill: sets of parallel lines over an optional background. A standard set is one of
// the six classic patterns, drawn in device pixels a twelfth of an inch apart like a device
// hatch brush; a custom set has its own angle, spacing, offset, width and dash style and is laid
// out in the page's or the object's coordinates. The lines are clipped to the shape.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "color/color_record.h"
#include "paint/fill.h"
#include "render/context/render_context.h"

namespace crv {

enum HatchStyle : uint16_t {
  HS_HORIZONTAL = 0,
  HS_VERTICAL = 1,
  HS_FDIAGONAL = 2,  // top left to bottom right
  HS_BDIAGONAL = 3,  // top right to bottom left
  HS_CROSS = 4,
  HS_DIAGCROSS = 5,
  HS_CUSTOM = 6,
};

// One set of lines; the stream form is these fields in order, 14 bytes.
struct HatchLineSet {
  uint16_t style = HS_HORIZONTAL;
  // Custom sets only.
  AngleTenths angle = 0;
  int32_t spacing = 0;    // hatch-space units between lines
  uint16_t width = 0;     // world units; 0 draws with a cosmetic pen
  int16_t offset = 0;     // the first line from the bounds' edge
  int16_t dashStyle = 0;  // 0..43

  friend bool operator==(const HatchLineSet&, const HatchLineSet&) = default;
};
inline constexpr uint32_t kHatchLineSetSize = 14;

// Bits of `CHatchFill::flags`.
inline constexpr uint8_t HF_OPAQUE = 0x01;        // the background is painted
inline constexpr uint8_t HF_OBJECT_SPACE = 0x02;  // custom sets follow the object's coordinates

// Lines one set may draw across the visible part of the device; a set that would need more
// fails the render rather than running for hours over a damaged record.
inline constexpr int64_t kMaxHatchLinesPerSet = 1 << 20;

class CHatchFill final : public CFill {
 public:
  CHatchFill();
  // One set of the style, every other field 0.
  explicit CHatchFill(uint16_t style);
  CHatchFill(std::span<const HatchLineSet> sets, const ColorRecord& color,
             const ColorRecord& backColor);
  CHatchFill(const CHatchFill&) = default;
  CHatchFill& operator=(const CHatchFill&) = default;

  // False when the context's abort test stops it or a set needs too many lines.
  [[nodiscard]] bool Render(CRenderContext& context, CElementList& list) const override;
  std::unique_ptr<CFill> Clone() const override;
  bool IsEqual(const CFill& other) const override;
  void DrawSwatch(CRenderContext& context, LongRect rect, const CLineStyle* pen) const override;
  const ColorRecord& GetColor() const override { return color; }
  const ColorRecord& GetBackColor() const override { return backColor; }
  bool SetColor(const ColorRecord& record) override;
  bool SetBackColor(const ColorRecord& record) override;
  uint32_t StreamSize() const override;
  [[nodiscard]] bool Read(ByteStream& stream) override;
  [[nodiscard]] bool Write(ByteStream& stream) const override;
  FillDescription Describe() const override;

  // 6 without sets or when the sets differ; the first set's style when it is custom or alone.
  uint16_t GetCommonHatchStyle() const;
  // Copies the sets into `destination`, which holds at least `lineSets.size()`; the count.
  uint16_t GetLineSets(std::span<HatchLineSet> destination) const;
  // One set of a standard style; the custom style is refused.
  bool SetHatchStyle(uint16_t style);
  void SetLineSets(std::span<const HatchLineSet> sets) {
    lineSets.assign(sets.begin(), sets.end());
  }

  std::vector<HatchLineSet> lineSets;
  ColorRecord color = kBlackColor;
  ColorRecord backColor = kWhiteColor;
  uint8_t flags = HF_OPAQUE | HF_OBJECT_SPACE;
  // Percent, for the spacing and offset of custom sets.
  uint16_t spacingScale = 100;
  // Percent, for the width of custom sets.
  uint16_t widthScale = 100;
  // World units: the width of a custom set of width 0 when `widthScale` is above 100.
  int32_t defaultWidth = 352;

 private:
  bool RenderCustomSet(CRenderContext& context, const HatchLineSet& set, const LongRect& bounds,
                       const LongRect& visible) const;
  bool RenderStandardSet(CRenderContext& context, const HatchLineSet& set, const LongRect& bounds,
                         const LongRect& visible) const;
};

}  // namespace crv
