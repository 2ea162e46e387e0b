// The square gradient engine: concentric squares around a centre placed by percentages within
// the shape, turned by the gradient's angle plus the drawing's rotation, colour 1 in the
// innermost square and colour 2 in the outermost ring. The squares are square on the device
// even when its pixels are not.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "render/attributes/gradient/painter.h"

namespace crv {

inline constexpr int32_t kMaxSquareBands = 255;

class CType2GradientPainter final : public CGradientPainter {
 public:
  // Corners top-left, bottom-left, bottom-right, top-right, before the turn.
  using Square = std::array<LongPoint, 4>;

  explicit CType2GradientPainter(CRenderContext& context) : CGradientPainter(context, 20) {}

  // Half-width and half-height of square k.
  int32_t HalfWidth(int32_t k) const;
  int32_t HalfHeight(int32_t k) const;
  void SelectSquareBandColor(int32_t k);
  [[nodiscard]] bool BuildSquares();
  // The span rectangle list's rectangles, limited to the clip box, painted band by band.
  [[nodiscard]] bool CutSquareSpanRect(const LongRect& rect);
  [[nodiscard]] bool PaintSquareRectNested();
  [[nodiscard]] bool PaintSquareRectRows();
  // The band of the innermost square holding the pixel.
  int32_t SquareBandIndexAt(int32_t x, int32_t y) const;
  // The part of row y inside turned square k and `workRect`, into `piece`; false when none.
  [[nodiscard]] bool SquareRowSpan(int32_t k, int32_t y);

  LongRect workRect{};
  std::vector<ColorRecord> bandColors;
  // bandCount + 1 squares, turned, in device units.
  std::vector<Square> squares;
  std::span<SubPolygon> subPolygons;
  LongPoint center{};
  LongPoint frameCenter{};
  LongRect clipBox{};
  LongRect piece{};
  LongRect frame{};
  LongRect bounds{};
  // 0 .. 899: squares are symmetric under a quarter turn.
  int16_t angle = 0;
  int32_t aspectX = 1;
  int32_t boundsCenterX = 0;
  int32_t stepX = 1;  // columns, at least 1
  int32_t aspectY = 1;
  int32_t boundsCenterY = 0;
  int32_t stepY = 1;  // rows, at least 1
  int32_t bandCount = 0;

 protected:
  bool EmitRect(const LongRect& rect) override { return CutSquareSpanRect(rect); }
};

// The modes of `RenderLinearGradient`.
[[nodiscard]] bool RenderType2Gradient(const GradientSpec& spec, std::span<SubPolygon> subPolygons,
                                       AngleTenths rotation, const LongRect* clipBox,
                                       int32_t aspectX, int32_t aspectY, uint8_t bandWidth,
                                       GradientMode mode, CType2GradientPainter& painter);

// The band step for a half extent D and band width W: the band count (1..255) and the step in
// columns (at least 1).
struct SquareBands {
  int32_t count = 1;
  int32_t step = 1;
};
SquareBands SquareBandStep(int64_t halfExtent, int32_t bandWidth);

}  // namespace crv
