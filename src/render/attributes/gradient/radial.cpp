/*
 * Paints a gradient of concentric circles, outermost band first, so that each inner band covers
 * the middle of the one before and leaves only its ring. RenderRadialGradient fixes the centre,
 * the radius and the band count in that order, as each is derived from the one before, then takes
 * one of two routes. Under a clip path, whole ellipses go through the context if the device allows
 * it. Otherwise the shape's rectangles pass from CutRadialSpanRect to PaintRadialRect and
 * PaintRadialStrip, which narrow the shared `workRect` band by band. Radii are columns and become
 * rows where heights are needed.
 */
#include "render/attributes/gradient/radial.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "crvrendr/gdi.h"
#include "device/device_caps.h"
#include "geometry/point_rect.h"
#include "geometry/trig.h"
#include "geometry/wide_math.h"

namespace crv {

namespace {

int32_t Saturate(int64_t v) { return int32_t(std::clamp<int64_t>(v, -2147483647, 2147483647)); }

// The percentages are taken within the shape's own frame, which turns with the drawing.
void RadialGradientCenter(CRadialGradientPainter& p, AngleTenths a, uint8_t px, uint8_t py) {
  const LongPoint c = CentreOfRect(p.bounds);
  // For a turned drawing the shape is turned back first, so that the percentages run along its own
  // sides; the point found is turned forward again below.
  const LongRect f =
      a != 0 ? TurnedBounds(p.subPolygons, c, AngleTenths(3600 - a), p.aspectX, p.aspectY)
             : p.bounds;
  // The 50 rounds to the nearest unit: a frame from 100 to 300 and 25 percent give 100 + (200 * 25
  // + 50) / 100 = 150.
  p.center = {Saturate(f.left + ((int64_t(f.right) - f.left) * px + 50) / 100),
              Saturate(f.top + ((int64_t(f.bottom) - f.top) * py + 50) / 100)};
  if (a != 0) p.center = RotatePointAbout(p.center, c, a, p.aspectX, p.aspectY);
}

int32_t RadialGradientRadius(const CRadialGradientPainter& p) {
  // Starting below zero lets a point exactly on the centre count, so a negative value at the end
  // means that there was no point.
  int64_t best = -1;
  LongPoint farthest{};
  for (const auto& sub : p.subPolygons)
    for (const LongPoint& point : sub) {
      const int32_t dx = Saturate(std::abs(int64_t(point.x) - p.center.x));
      const int32_t dy =
          RowsToColumns(Saturate(std::abs(int64_t(point.y) - p.center.y)), p.aspectX, p.aspectY);
      // Two squares of at most 2147483647 still fit in the signed 64-bit sum.
      const int64_t d2 = int64_t(dx) * dx + int64_t(dy) * dy;
      if (d2 > best) {
        best = d2;
        farthest = {dx, dy};
      }
    }
  return best < 0 ? 0 : PointDistance({0, 0}, farthest);
}

// Follows the run of rows through the centre column and keeps the nearest boundary of it.
class CInscribedRadiusFiller final : public CPolygonFiller {
 public:
  static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

  explicit CInscribedRadiusFiller(const CRadialGradientPainter& painter)
      : CPolygonFiller(false, true), p_(painter) {}

  uint32_t best = kNone;
  // Two below the smallest row, so that no first span can pass for a following one.
  int64_t lastRow = std::numeric_limits<int32_t>::min() - int64_t(2);

 protected:
  bool EmitSpan(int32_t left, int32_t right, int32_t y) override {
    return InscribedSpanCheck(left, right, y);
  }

 private:
  // Rows above the centre start the run afresh when they do not follow; below it a gap ends the
  // fill.
  bool InscribedSpanCheck(int32_t left, int32_t right, int32_t y) {
    const LongPoint c = p_.center;
    const bool follows = y == lastRow + 1;
    if (y <= c.y) {
      if (!follows) best = kNone;
    } else if (best == kNone || !follows) {
      return false;
    }
    if (left > c.x || right < c.x) return true;
    const int32_t dy = RowsToColumns(Saturate(int64_t(c.y) - y), p_.aspectX, p_.aspectY);
    // The first row of a run is itself a boundary, so its height above the centre is the limit
    // wherever its ends lie.
    uint32_t distance = uint32_t(std::abs(int64_t(dy)));
    if (follows) {
      // Later rows are limited by their nearer end: with centre (100, 100), square pixels and the
      // span 60 to 130 on row 97, that is 130, and the distance is about 30.
      const int32_t nearer = int64_t(c.x) - left < int64_t(right) - c.x ? left : right;
      distance = uint32_t(PointDistance({c.x, 0}, {nearer, dy}));
    }
    best = std::min(best, distance);
    // Spans beside the centre column never get here, so a row with no span over it breaks the run.
    lastRow = y;
    return true;
  }

  const CRadialGradientPainter& p_;
};

}  // namespace

// Radius 10 and width 4 give 2 + 1 = 3 bands; radius 0 gives none.
int32_t RadialBandCount(int32_t radius, int32_t bandWidth) {
  const int32_t w = std::max(bandWidth, 1);
  const int64_t n = radius / w + (radius % w != 0 ? 1 : 0);
  return int32_t(std::clamp<int64_t>(n, 0, kMaxRadialBands));
}

// With radius 10 and 3 bands the circles get the radii 10, 10 - 20 / 5 = 6 and 10 - 40 / 5 = 2.
int32_t CRadialGradientPainter::RadialBandRadius(int32_t band) const {
  const int64_t r = radius;
  return Saturate(r - (r * band * 2) / (2 * int64_t(bandCount) - 1));
}

// With radius 10 and 3 bands, distance 7 gives 3 * 5 / 20 = 0 and distance 6 gives 1. A distance
// well beyond the radius gives a negative index, such as -1 for 15, which SelectRadialBandColor
// limits.
int32_t CRadialGradientPainter::RadialBandIndex(int64_t distance) const {
  if (radius <= 0) return 0;
  const int64_t index =
      ((radius - distance) * (2 * int64_t(bandCount) - 1)) / (2 * int64_t(radius));
  return Saturate(index);
}

// Needs at least one band. `stripColor` is kept because a strip image is filled from it and not
// from the context's fill.
void CRadialGradientPainter::SelectRadialBandColor(int32_t band) {
  const int32_t i = std::clamp(band, 0, bandCount - 1);
  stripColor = bandColors[size_t(bandCount - 1 - i)];
  SelectBandColor(stripColor);
}

// Draws with the fill the context holds, so it belongs between SelectRadialBandColor and
// RestoreBandColor.
void CRadialGradientPainter::DrawRadialEllipse(const LongRect& rect) {
  InlineElementList block;
  InitInlineElementList(block);
  block.element() = InitRectElement(GraphicElementKind::Ellipse, rect);
  // Whatever the device answers, the next band is drawn over this one.
  (void)context.RenderElements(block.list);
  FreeInlineElementList(block);
}

bool CRadialGradientPainter::DrawRadialCircles() {
  for (int32_t i = firstBand; i < bandCount; ++i) {
    const int32_t r = RadialBandRadius(i);
    const int32_t ry = ColumnsToRows(r, aspectX, aspectY);
    SelectRadialBandColor(i);
    DrawRadialEllipse({Saturate(int64_t(center.x) - r), Saturate(int64_t(center.y) - ry),
                       Saturate(int64_t(center.x) + r), Saturate(int64_t(center.y) + ry)});
    RestoreBandColor();
    // Asked only after the fill is back in place, so a stop here leaves no band colour behind.
    if (i % 8 == 0 && !ContinueDrawing()) return false;
  }
  return true;
}

// Needs the centre, radius and band count. The separate filler only measures the spans it gets and
// paints nothing.
void CRadialGradientPainter::FindInscribedRadius() {
  CInscribedRadiusFiller filler(*this);
  std::vector<std::span<const LongPoint>> figures(subPolygons.begin(), subPolygons.end());
  // A fill stopped at a gap below the centre has still measured what it needs.
  (void)filler.FillPolyPolygon(figures);
  int64_t d = filler.best;
  // A run that does not reach below the centre row cannot hold a circle around the centre.
  if (filler.best == CInscribedRadiusFiller::kNone || filler.lastRow <= center.y) {
    d = 0;
  } else {
    const int64_t down = RowsToColumns(Saturate(filler.lastRow - center.y), aspectX, aspectY);
    d = std::min(d, down);
  }
  const int32_t index = RadialBandIndex(d);
  // The circle of the band holding d may still be larger than d, and then the next one is the
  // first to fit. With radius 10, 3 bands and d = 5, band 1 has radius 6, so circles start at band
  // 2; with d = 0 the result is 3, which leaves no circles.
  firstBand = std::clamp(index + (RadialBandRadius(index) > d ? 1 : 0), 0, bandCount);
  innerRadius = ColumnsToRows(Saturate(d), aspectX, aspectY);
}

bool CRadialGradientPainter::CutRadialSpanRect(const LongRect& rect) {
  // A rectangle outside the clip box counts as done, since false would report a failure.
  if (!IntersectLongRect(rect, clipBox, workRect)) return true;
  return PaintRadialRect();
}

bool CRadialGradientPainter::OutputRadialPiece(const LongRect& rect) {
  if (!stripImage) return OutputBandPiece(rect);
  // The image has its origin at the strip's corner: with the strip starting at column 200, columns
  // 210 to 219 become 10 to 19.
  const LongRect piece{rect.left - stripRect.left, rect.top - stripRect.top,
                       rect.right - stripRect.left, rect.bottom - stripRect.top};
  stripImage->FillRect(piece, stripColor);
  return CountPiece();
}

bool CRadialGradientPainter::AddRadialRun(int32_t x1, int32_t x2, int32_t y) {
  // Rows of equal extent grow into one rectangle, so rows 5, 6 and 7 from 10 to 20 go out as a
  // single piece. `y` is not compared, so the rows must come in sequence.
  if (runPending && runRect.left == x1 && runRect.right == x2) {
    ++runRect.bottom;
    return true;
  }
  const bool ok = !runPending || OutputRadialPiece(runRect);
  runRect = {x1, y, x2, y};
  runPending = true;
  return ok;
}

bool CRadialGradientPainter::NextRadialBand(int32_t band, int32_t& ry) {
  bool ok = true;
  // The last run still belongs to the current band, so it has to go out before its colour is given
  // up below.
  if (runPending) ok = OutputRadialPiece(runRect);
  runPending = false;
  ry = 0;
  if (band + 1 < bandCount) {
    const int32_t r = RadialBandRadius(band + 1);
    const int32_t rows = ColumnsToRows(r, aspectX, aspectY);
    workRect.top = std::max(workRect.top, Saturate(int64_t(center.y) - rows));
    workRect.bottom = std::min(workRect.bottom, Saturate(int64_t(center.y) + rows));
    workRect.left = std::max(workRect.left, Saturate(int64_t(center.x) - r));
    workRect.right = std::min(workRect.right, Saturate(int64_t(center.x) + r));
    if (workRect.left <= workRect.right && workRect.top <= workRect.bottom) ry = rows;
  }
  RestoreBandColor();
  return ok;
}

namespace {

// Rows of a strip: as many 24-bit rows of the rectangle's width as fit in one 65500-byte image.
int32_t StripRows(int32_t width, int32_t height) {
  if (width <= 0) return height;
  // Image rows are padded to 4 bytes: width 101 takes 304 bytes, so 65500 / 304 = 215 rows fit. A
  // row larger than the whole budget still gets a strip of one row.
  const int64_t rowBytes = (3 * int64_t{width} + 3) / 4 * 4;
  return int32_t(std::clamp<int64_t>(kRadialStripBytes / rowBytes, 1, std::max(height, 1)));
}

}  // namespace

bool CRadialGradientPainter::MakeStripImage(int32_t width, int32_t rows) {
  // Printers, metafiles and the other devices that take bitmaps get one image a strip;
  // displays and plotters are painted directly.
  const int16_t kind = device ? device->caps.kind : 0;
  if (!device || !(device->caps.outputCaps & DCAPS_BITBLT) || kind == DT_PLOTTER ||
      kind == DT_RASDISPLAY)
    return false;
  CCachedImage image(RIT_RGB, width, rows, 0);
  if (!image.raster()) return false;
  stripImage = std::make_unique<CImageRef>(image, true);
  return true;
}

bool CRadialGradientPainter::PaintRadialStrip() {
  stripRect = workRect;
  const LongPoint c = center;
  // The corner farthest from the centre decides the outermost band of the strip: a rectangle lying
  // mostly left of the centre has it on its left side.
  const int32_t x =
      (int64_t(workRect.left) + workRect.right) / 2 < c.x ? workRect.left : workRect.right;
  int32_t y = (int64_t(workRect.top) + workRect.bottom) / 2 < c.y ? workRect.top : workRect.bottom;
  y = Saturate(c.y + int64_t(RowsToColumns(Saturate(int64_t(y) - c.y), aspectX, aspectY)));
  int32_t band = RadialBandIndex(PointDistance({x, y}, c));
  SelectRadialBandColor(band);
  // The whole strip is filled in the outermost colour first, which also covers what an earlier
  // strip left in the reused image.
  runRect = workRect;
  runPending = true;
  int32_t ry = 0;
  bool ok = NextRadialBand(band, ry);
  // Bands at or inside the inscribed circle are left to DrawRadialCircles.
  while (ok && ry != 0 && ry > innerRadius) {
    ++band;
    const int64_t ry2 = int64_t(ry) * ry;
    // About ry divided by the square root of 2. For ry = 100 this is 70, so a row at dy = 80 gets
    // the root of 10000 - 6400 + 80, rounded to 61 instead of 60.
    const int64_t q = int64_t(ry) * 1000 / 1414;
    runPending = false;
    SelectRadialBandColor(band);
    for (int32_t row = workRect.top; ok && row <= workRect.bottom; ++row) {
      const int64_t dy = std::abs(int64_t(c.y) - row);
      // A correction near the top and bottom of the circle.
      const int64_t v = std::max<int64_t>(ry2 - dy * dy + (dy > q ? dy : 0), 0);
      // The root carries 32 fraction bits; adding half of one unit before the shift rounds it to
      // the nearest.
      const auto root = int64_t((SqrtLong64(uint64_t(v)) + 0x80000000u) >> 32);
      const int64_t dx = RowsToColumns(Saturate(root), aspectX, aspectY);
      if (c.x + dx < workRect.left || c.x - dx > workRect.right) continue;
      ok = AddRadialRun(Saturate(std::max<int64_t>(c.x - dx, workRect.left)),
                        Saturate(std::min<int64_t>(c.x + dx, workRect.right)), row);
    }
    // NextRadialBand, which otherwise restores the fill, is skipped on this way out.
    if (!ok) {
      RestoreBandColor();
      break;
    }
    ok = NextRadialBand(band, ry);
  }
  if (ok && stripImage) {
    const int64_t w = int64_t(stripRect.right) - stripRect.left + 1;
    const int64_t h = int64_t(stripRect.bottom) - stripRect.top + 1;
    // The last strip of a rectangle may have fewer rows than the image, so only the part in use is
    // copied.
    const LongRect source{0, 0, Saturate(w - 1), Saturate(h - 1)};
    (void)context.DrawImage(stripRect, kRadialStripRop, *stripImage, &source);
  }
  return ok;
}

bool CRadialGradientPainter::PaintRadialRect() {
  // A copy is needed because painting a strip shrinks `workRect`.
  const LongRect rect = workRect;
  const int32_t width = Saturate(int64_t(rect.right) - rect.left + 1);
  const int32_t height = Saturate(int64_t(rect.bottom) - rect.top + 1);
  int32_t rows = StripRows(width, height);
  // Painting directly needs no strips, so the rectangle is then handled in one go: 5000 by 4000
  // pixels exceed the limit of 16777216 and take this way.
  if (int64_t{width} * height > kMaxRadialImagePixels || !MakeStripImage(width, rows))
    rows = height;
  bool ok = true;
  for (int64_t top = rect.top; ok && top <= rect.bottom; top += rows) {
    workRect = {rect.left, int32_t(top), rect.right,
                int32_t(std::min<int64_t>(top + rows - 1, rect.bottom))};
    ok = PaintRadialStrip();
  }
  // A leftover image would catch the pieces of the next rectangle, whose size may differ.
  stripImage.reset();
  return ok;
}

bool RenderRadialGradient(const GradientSpec& spec, std::span<SubPolygon> subPolygons,
                          AngleTenths rotation, const LongRect* clipBox, int32_t aspectX,
                          int32_t aspectY, bool ellipses, uint8_t bandWidth, bool clipped,
                          CRadialGradientPainter& p) {
  p.subPolygons = subPolygons;
  p.innerRadius = 0;
  p.bounds = SubPolygonBounds(subPolygons);
  const int16_t kind = p.device ? p.device->caps.kind : 0;
  p.useInnerCircles = ellipses && (!p.context.scanConverter || kind == DT_RASDISPLAY);
  p.aspectX = aspectX;
  p.aspectY = aspectY;
  p.clipBox = clipBox ? *clipBox : kNoGradientClip;
  RadialGradientCenter(p, AngleTenths(NormaliseAngle(rotation, 3600)), spec.centerX, spec.centerY);
  p.radius = RadialGradientRadius(p);
  p.bandCount = RadialBandCount(p.radius, bandWidth);
  p.bandColors = GetGradientBandColors(spec, size_t(p.bandCount));
  // No colours means nothing to paint, which is not a failure.
  if (p.bandColors.empty()) return true;
  bool result;
  if (clipped && (ellipses || kind == DT_RASDISPLAY)) {
    p.firstBand = 0;
    result = p.DrawRadialCircles();
  } else {
    // One past the last band means no circles; only FindInscribedRadius lowers it.
    p.firstBand = p.bandCount;
    if (p.useInnerCircles) p.FindInscribedRadius();
    result = p.FillShapeSpans(p.subPolygons, p.clipBox);
    // The circles must follow the spans, because the strips fill the middle with the colour of the
    // last band they painted.
    if (result && p.firstBand < p.bandCount) result = p.DrawRadialCircles();
  }
  p.bandColors.clear();
  return result;
}

}  // namespace crv
