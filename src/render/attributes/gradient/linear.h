// The linear gradient engine: the shape's frame measured along the gradient's axis is cut into
// at most 256 bands of nearly equal height, coloured so that colour 1 lies at the peak and
// colour 2 at the ends, mirrored about the peak.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "render/attributes/gradient/painter.h"

namespace crv {

inline constexpr uint16_t kMaxLinearBands = 256;

class CLinearGradientPainter final : public CGradientPainter {
 public:
  explicit CLinearGradientPainter(CRenderContext& context) : CGradientPainter(context, 20) {}

  void SelectLinearBandColor(int32_t band);
  [[nodiscard]] bool BuildLinearBandEdges();
  // The span rectangle list's rectangles, limited to the clip box, cut by band.
  [[nodiscard]] bool CutLinearSpanRect(const LongRect& rect);
  [[nodiscard]] bool CutLinearBandPieces();
  [[nodiscard]] bool OutputLinearPiece();
  void SwapQuarterTurn();
  void UnswapQuarterTurn();

  std::vector<ColorRecord> bandColors;
  // Two points (left end, right end) for each of the bandCount + 1 boundaries.
  std::vector<LongPoint> bandEdges;
  std::span<SubPolygon> subPolygons;
  LongRect frame{};
  LongRect clipBox{};
  LongRect workRect{};
  LongRect piece{};
  LongRect bounds{};
  int16_t angle = 0;
  bool swapped = false;
  // Up to the frame's height, which can exceed 32 bits.
  int64_t thickTotal = 0;
  int32_t thickCount = 0;
  int32_t bandHeight = 0;
  int32_t aspectX = 1;
  int32_t centerX = 0;
  int32_t aspectY = 1;
  int32_t centerY = 0;
  int32_t peakSplit = 0;
  int32_t lastColor = 0;
  int32_t peak = 0;
  int32_t bandCount = 0;

 protected:
  bool EmitRect(const LongRect& rect) override { return CutLinearSpanRect(rect); }
};

// Modes CLIPPED and XOR_FIRST draw whole bands, XOR_SECOND draws again what XOR_FIRST kept, SPANS
// cuts the shape's spans (the axis then parallel to a device axis). False when the abort test
// asked to stop; nothing to paint is success.
[[nodiscard]] bool RenderLinearGradient(const GradientSpec& spec, std::span<SubPolygon> subPolygons,
                                        AngleTenths rotation, const LongRect* clipBox,
                                        int32_t aspectX, int32_t aspectY, uint8_t bandWidth,
                                        GradientMode mode, CLinearGradientPainter& painter);

// The bands of a frame `extent` rows tall: their count, the height of the thinner ones and how
// many are one row taller (those come first).
struct LinearBands {
  int32_t count = 1;
  int32_t height = 1;
  int32_t thickCount = 0;
};
LinearBands LinearBandCount(int64_t extent, int32_t bandWidth, int32_t peak);

}  // namespace crv
