// The radial gradient engine: rings around a centre placed by percentages within the shape,
// colour 1 at the centre and colour 2 on the ring through the farthest point of the shape, round
// on the device even when its pixels are not square. Under a clip path on a device that draws
// ellipses every band is an ellipse over the previous one; otherwise the shape's span
// rectangles are painted row by row, and the bands whose circles lie wholly inside the shape are
// left to ellipses when the device draws them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "image/image_ref.h"
#include "render/attributes/gradient/painter.h"

namespace crv {

// An offscreen strip stays below 64 KB.
inline constexpr int64_t kRadialStripBytes = 65500;
// The image pixels of one span rectangle's strips. Each strip reaches the device as a bitmap of
// its own, so a metafile records every pixel: an A4 page at 300 dpi, the metafile resolution, is
// 8.7 million, about 26 MB. A rectangle of more is painted band by band on the device itself,
// as when no offscreen image can be made: the same picture, in a few records a row.
inline constexpr int64_t kMaxRadialImagePixels = int64_t{1} << 24;
inline constexpr uint32_t kRadialStripRop = 0x00CC0020;  // SRCCOPY

// The 16-bit band count of the stored engine, now a named limit.
inline constexpr int32_t kMaxRadialBands = 32767;

class CRadialGradientPainter final : public CGradientPainter {
 public:
  explicit CRadialGradientPainter(CRenderContext& context) : CGradientPainter(context, 50) {}
  // Releases a strip image left by an interrupted rectangle.
  void Destroy() { stripImage.reset(); }

  // Radius of band i's circle, in columns: R for band 0, half a step for band n - 1.
  int32_t RadialBandRadius(int32_t band) const;
  // The band whose ring holds the distance d (columns): 0 at R, n - 1 at the centre.
  int32_t RadialBandIndex(int64_t distance) const;
  // Limited to 0 .. n - 1: band 0 gets colour 2, band n - 1 colour 1.
  void SelectRadialBandColor(int32_t band);
  [[nodiscard]] bool DrawRadialCircles();
  void FindInscribedRadius();
  // The span rectangle list's rectangles, limited to the clip box.
  [[nodiscard]] bool CutRadialSpanRect(const LongRect& rect);
  // Paints `workRect` strip by strip, each through an offscreen image on devices that take
  // bitmaps but are no display.
  [[nodiscard]] bool PaintRadialRect();
  // One strip (`workRect`): its farthest band's colour, then each inner band's runs.
  [[nodiscard]] bool PaintRadialStrip();
  // A 24-bit image of the strip's size, when the device is one that gets strips.
  bool MakeStripImage(int32_t width, int32_t rows);
  // Outputs the pending run and shrinks `workRect` to the box of the next band's circle; `ry`
  // receives that circle's radius in rows, 0 when there is no next band or the box is empty.
  [[nodiscard]] bool NextRadialBand(int32_t band, int32_t& ry);
  [[nodiscard]] bool AddRadialRun(int32_t x1, int32_t x2, int32_t y);
  [[nodiscard]] bool OutputRadialPiece(const LongRect& rect);
  void DrawRadialEllipse(const LongRect& rect);

  std::vector<ColorRecord> bandColors;
  LongPoint center{};
  std::span<SubPolygon> subPolygons;
  LongRect clipBox{};
  LongRect workRect{};
  LongRect runRect{};
  LongRect bounds{};
  bool useInnerCircles = false;
  bool runPending = false;
  int32_t radius = 0;
  int32_t aspectX = 1;
  int32_t aspectY = 1;
  int32_t firstBand = 0;
  int32_t bandCount = 0;
  // Rows; 0 when no circle around the centre is known to lie inside the shape.
  int32_t innerRadius = 0;
  // The offscreen strip of the current rectangle, or null.
  std::unique_ptr<CImageRef> stripImage;
  ColorRecord stripColor{};
  LongRect stripRect{};

 protected:
  bool EmitRect(const LongRect& rect) override { return CutRadialSpanRect(rect); }
};

// `ellipses`: the device draws ellipses itself; `clipped`: a clip path limits the output.
[[nodiscard]] bool RenderRadialGradient(const GradientSpec& spec, std::span<SubPolygon> subPolygons,
                                        AngleTenths rotation, const LongRect* clipBox,
                                        int32_t aspectX, int32_t aspectY, bool ellipses,
                                        uint8_t bandWidth, bool clipped,
                                        CRadialGradientPainter& painter);

// R / W, one more for a remainder, at most kMaxRadialBands.
int32_t RadialBandCount(int32_t radius, int32_t bandWidth);

}  // namespace crv
