// Gradient rendering: how a gradient is limited to its shape (its own spans, a clip path, or an
// XOR mask), and the band painter that every gradient engine draws its bands through.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "paint/fill.h"
#include "raster/polygon_filler.h"
#include "raster/span_rects.h"
#include "render/attributes/gradient/description.h"
#include "render/attributes/plain_fills.h"
#include "render/context/render_context.h"

namespace crv {

// How an engine limits its bands to the shape.
enum class GradientMode : uint16_t {
  CLIPPED = 0,     // whole bands through the context; its clip path limits them
  XOR_FIRST = 1,   // as CLIPPED, keeping the bands for the second pass
  XOR_SECOND = 2,  // the bands kept by the first pass again
  SPANS = 3,       // the shape's own spans cut by band
};

// The band width when neither the context nor the gradient gives one, in device units.
inline constexpr uint8_t kDefaultGradientBandWidth = 4;
// The clip box of an engine called without one.
inline constexpr LongRect kNoGradientClip{-2147483647, -2147483647, 2147483647, 2147483647};

// Paints the gradient over the list (device pixels) through the context. False on failure, for
// an unknown gradient type, or when the context's abort test asked to stop.
[[nodiscard]] bool RenderGradient(const GradientSpec& spec, const CElementList& list,
                                  CRenderContext& context);

// What the three engines share: the shape's spans collected into rectangles, which the engine
// cuts by band (`EmitRect`), and the selection of each band's colour.
class CGradientPainter : public CPolygonFiller, public CSpanRectList {
 public:
  // `pieceLimit`: pieces filled between two abort tests. The filler takes the context's fill
  // rule, half-open.
  CGradientPainter(CRenderContext& context, uint16_t pieceLimit);
  ~CGradientPainter() override = default;

  // The band's colour becomes the context's fill, not owned, and the device's current fill.
  void SelectBandColor(const ColorRecord& color);
  // Puts the context's fill back as it was.
  void RestoreBandColor();
  // Fills an inclusive device rectangle in the band colour, through the software clip when the
  // context has one. False when the abort test asked to stop.
  [[nodiscard]] bool OutputBandPiece(const LongRect& piece);
  // A closed polygon (device pixels) in the band colour, without outline.
  [[nodiscard]] bool DrawBandPolygon(std::span<const LongPoint> points);
  // The shape's spans within the rows of `clipBox`, merged into rectangles, to the engine's
  // `EmitRect`; false when a rectangle failed.
  [[nodiscard]] bool FillShapeSpans(std::span<const SubPolygon> subPolygons,
                                    const LongRect& clipBox);
  // The context's abort test; true when there is none.
  [[nodiscard]] bool ContinueDrawing();

  CRenderContext& context;
  COutputDevice* device;

 protected:
  bool EmitSpan(int32_t left, int32_t right, int32_t y) override;
  // Counts a piece; false when the abort test, due after `pieceLimit`, asked to stop.
  [[nodiscard]] bool CountPiece();

 private:
  CSolidFill bandFill_;
  std::optional<ScopedAttributes> band_;
  uint16_t pieceCount_ = 0;
  uint16_t pieceLimit_;
};

// The engines' geometry helpers, in the device's own units: a horizontal length becomes rows
// by aspectX / aspectY and a vertical one columns by aspectY / aspectX, only when they differ.
int32_t ColumnsToRows(int32_t v, int32_t aspectX, int32_t aspectY);
int32_t RowsToColumns(int32_t v, int32_t aspectX, int32_t aspectY);
// The bounds of every point of the sub-polygons.
LongRect SubPolygonBounds(std::span<const SubPolygon> subPolygons);
// The bounds of every point turned by `angle` about `centre` (kx aspectY, ky aspectX).
LongRect TurnedBounds(std::span<const SubPolygon> subPolygons, LongPoint centre, AngleTenths angle,
                      int32_t aspectX, int32_t aspectY);
// `angle` reduced to 0 .. modulus - 1: stored angles may be negative.
int16_t NormaliseAngle(int32_t angle, int32_t modulus);

}  // namespace crv
