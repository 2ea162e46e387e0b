/*
 * Paints a gradient of nested squares around a centre, each band in its own colour, with square 0
 * innermost. RenderType2Gradient works out the frame, the centre, the band count and the steps,
 * then chooses a route by mode. In SPANS mode the shape's rectangles are cut by band, as nested
 * rectangles when the squares are upright and row by row when they are turned. In the other modes
 * DrawSquareBands outputs each band as a polygon. `bandColors` and `squares` survive a successful
 * XOR_FIRST call, and XOR_SECOND draws from them without setting anything up.
 */
#include "render/attributes/gradient/square.h"

#include <algorithm>
#include <cstdlib>

#include "geometry/point_rect.h"
#include "geometry/trig.h"

namespace crv {

namespace {

int32_t Saturate(int64_t v) { return int32_t(std::clamp<int64_t>(v, -2147483647, 2147483647)); }

LongPoint Offset(LongPoint c, int64_t dx, int64_t dy) {
  return {Saturate(c.x + dx), Saturate(c.y + dy)};
}

// As the linear engine's frame, with the drawing's rotation alone.
void SquareGradientFrame(CType2GradientPainter& p, AngleTenths a) {
  const int32_t cx = p.boundsCenterX, cy = p.boundsCenterY;
  const LongRect& b = p.bounds;
  if (a == 0 || a == 1800) {
    // A half turn maps the box onto itself.
    p.frame = b;
  } else if (a == 900 || a == 2700) {
    // A quarter turn swaps width and height about the centre: bounds 0 to 100 by 0 to 40 have the
    // centre (50, 20), so minus is 30 and plus is 70, and the frame becomes 30 to 70 by -30 to 70.
    const int64_t minus = int64_t{cx} - cy, plus = int64_t{cx} + cy;
    p.frame = {Saturate(minus + b.top), Saturate(plus - b.right), Saturate(minus + b.bottom),
               Saturate(plus - b.left)};
  } else {
    p.frame = TurnedBounds(p.subPolygons, {cx, cy}, AngleTenths(3600 - a), p.aspectX, p.aspectY);
  }
}

void SquareGradientCenter(CType2GradientPainter& p, const GradientSpec& spec, AngleTenths a) {
  const LongRect& f = p.frame;
  // Both centres are kept: this one lies in the frame without the drawing's rotation, where the
  // extent is measured, while `center` is the turned point the squares are built around.
  p.frameCenter = {Saturate(f.left + ((int64_t(f.right) - f.left) * spec.centerX + 50) / 100),
                   Saturate(f.top + ((int64_t(f.bottom) - f.top) * spec.centerY + 50) / 100)};
  p.center = p.frameCenter;
  if (a != 0)
    p.center =
        RotatePointAbout(p.center, {p.boundsCenterX, p.boundsCenterY}, a, p.aspectX, p.aspectY);
}

int64_t SquareHalfExtent(const CType2GradientPainter& p, const GradientSpec& spec) {
  // Turning the frame back by the gradient's own angle lines it up with the squares' sides. A
  // square repeats every quarter turn, so the angle modulo 900 is enough.
  const auto a0 = AngleTenths(-NormaliseAngle(spec.angle, 900));
  LongRect b = p.frame;
  if (a0 != 0) {
    LongPoint corners[4] = {{p.frame.left, p.frame.top},
                            {p.frame.left, p.frame.bottom},
                            {p.frame.right, p.frame.bottom},
                            {p.frame.right, p.frame.top}};
    RotatePointsAbout(corners, p.frameCenter, a0, p.aspectX, p.aspectY);
    b = kEmptyLongRect;
    for (const LongPoint& c : corners) {
      b.left = std::min(b.left, c.x);
      b.right = std::max(b.right, c.x);
      b.top = std::min(b.top, c.y);
      b.bottom = std::max(b.bottom, c.y);
    }
  }
  const LongPoint c = p.frameCenter;
  // The farthest side decides: a frame of 0 to 100 by 0 to 40 around (50, 20) gives 50.
  return std::max({std::abs(int64_t(b.top) - c.y), std::abs(int64_t(b.bottom) - c.y),
                   std::abs(int64_t(b.left) - c.x), std::abs(int64_t(b.right) - c.x)});
}

// Needs the squares from BuildSquares and goes from the outermost band inwards.
bool DrawSquareBands(CType2GradientPainter& p) {
  for (int32_t i = 0; i < p.bandCount; ++i) {
    const int32_t k = p.bandCount - 1 - i;
    const auto& outer = p.squares[size_t(k)];
    LongPoint ring[10] = {outer[0], outer[1], outer[2], outer[3], outer[0]};
    size_t count = 5;
    if (k > 0) {
      // The band fill's alternate rule leaves the inner square unpainted.
      const auto& inner = p.squares[size_t(k - 1)];
      // Five points close the outer square and five the inner one. The line leading from one to
      // the other is run through again when the polygon closes, so it encloses nothing.
      std::copy(inner.begin(), inner.end(), ring + 5);
      ring[9] = inner[0];
      count = 10;
    }
    p.SelectSquareBandColor(k);
    const bool drawn = p.DrawBandPolygon(std::span(ring, count));
    p.RestoreBandColor();
    if (!drawn) return false;
    if (i % 8 == 0 && !p.ContinueDrawing()) return false;
  }
  return true;
}

// The farthest of the two ends of a range from c.
int64_t Farthest(int32_t c, int32_t a, int32_t b) {
  return std::max(std::abs(int64_t(c) - a), std::abs(int64_t(c) - b));
}

}  // namespace

SquareBands SquareBandStep(int64_t halfExtent, int32_t bandWidth) {
  const int64_t w = std::max(bandWidth, 1);
  // Square 0 reaches only half a step from the centre, hence the extra half band. Half extent 50
  // and width 4 give e = 52, n = 55 / 4 = 13 and a step of 64 / 13 = 4, so the outermost square
  // reaches 2 + 12 * 4 = 50.
  const int64_t e = halfExtent + w / 2;
  const int64_t n = std::clamp<int64_t>((e + w - 1) / w, 1, kMaxSquareBands);
  // A zero step would divide by zero when a pixel's band is found.
  const int64_t step = std::max<int64_t>((e + n - 1) / n, 1);
  return {int32_t(n), Saturate(step)};
}

// A step of 4 gives 2, 6 and 10 for the first three squares.
int32_t CType2GradientPainter::HalfWidth(int32_t k) const {
  return Saturate(stepX / 2 + int64_t(k) * stepX);
}

int32_t CType2GradientPainter::HalfHeight(int32_t k) const {
  return Saturate(stepY / 2 + int64_t(k) * stepY);
}

// The limit matters to PaintSquareRectNested, which may start one past the last band; there must
// be at least one colour.
void CType2GradientPainter::SelectSquareBandColor(int32_t k) {
  SelectBandColor(bandColors[size_t(std::clamp(k, 0, bandCount - 1))]);
}

bool CType2GradientPainter::BuildSquares() {
  // One square more than there are bands; the corners run top left, bottom left, bottom right, top
  // right before the turn, the order SquareRowSpan relies on.
  squares.resize(size_t(bandCount) + 1);
  for (int32_t k = 0; k <= bandCount; ++k) {
    const int64_t hx = HalfWidth(k), hy = HalfHeight(k);
    squares[size_t(k)] = {Offset(center, -hx, -hy), Offset(center, -hx, hy), Offset(center, hx, hy),
                          Offset(center, hx, -hy)};
  }
  // The corners lie one after another in memory, so a single call turns all the squares.
  std::span<LongPoint> points(squares.front().data(), squares.size() * 4);
  RotatePointsAbout(points, center, angle, aspectX, aspectY);
  return true;
}

bool CType2GradientPainter::CutSquareSpanRect(const LongRect& rect) {
  if (!IntersectLongRect(rect, clipBox, workRect)) return true;
  // The row painter reads `squares`, which RenderType2Gradient builds for SPANS only when the
  // angle is not 0.
  return angle != 0 ? PaintSquareRectRows() : PaintSquareRectNested();
}

bool CType2GradientPainter::PaintSquareRectNested() {
  // The width is measured in rows so that it can be compared with the height and divided by
  // `stepY`.
  const int64_t hx =
      ColumnsToRows(Saturate(Farthest(center.x, workRect.left, workRect.right)), aspectX, aspectY);
  const int64_t hy = Farthest(center.y, workRect.top, workRect.bottom);
  // The farthest point picks the first square: with a step of 4, distance 5 gives 7 / 4 = 1, whose
  // half height of 6 covers it.
  auto k = int32_t(std::min<int64_t>((std::max(hx, hy) + stepY / 2) / stepY, bandCount));
  LongRect q{
      Saturate(int64_t(center.x) - HalfWidth(k)), Saturate(int64_t(center.y) - HalfHeight(k)),
      Saturate(int64_t(center.x) + HalfWidth(k)), Saturate(int64_t(center.y) + HalfHeight(k))};
  bool ok = true;
  LongRect meet;
  // Each smaller square is painted over the one before. Once a square misses the rectangle, those
  // inside it miss it too, and the loop can end.
  do {
    piece = {std::max(q.left, workRect.left), std::max(q.top, workRect.top),
             std::min(q.right, workRect.right), std::min(q.bottom, workRect.bottom)};
    SelectSquareBandColor(k);
    --k;
    // Saturating: without a clip box (metafiles) the rectangle may reach the range's ends.
    q = {Saturate(int64_t{q.left} + stepX), Saturate(int64_t{q.top} + stepY),
         Saturate(int64_t{q.right} - stepX), Saturate(int64_t{q.bottom} - stepY)};
    ok = OutputBandPiece(piece);
    RestoreBandColor();
  } while (ok && k >= 0 && IntersectLongRect(q, workRect, meet));
  return ok;
}

bool CType2GradientPainter::PaintSquareRectRows() {
  for (int32_t y = workRect.top; y <= workRect.bottom; ++y) {
    // A pixel beyond the outermost square takes its colour all the same.
    int32_t k = std::min(
        std::max(SquareBandIndexAt(workRect.left, y), SquareBandIndexAt(workRect.right, y)),
        bandCount - 1);
    piece = {workRect.left, y, workRect.right, y};
    for (;;) {
      // The first pass paints the whole row in the colour of its farther end; later passes paint
      // inner squares over it.
      SelectSquareBandColor(k);
      const bool ok = OutputBandPiece(piece);
      RestoreBandColor();
      if (!ok) return false;
      --k;
      // SquareRowSpan also sets `piece` for the next pass, so it has to run after `k` is lowered.
      if (k < 0 || !SquareRowSpan(k, y)) break;
    }
  }
  return true;
}

int32_t CType2GradientPainter::SquareBandIndexAt(int32_t x, int32_t y) const {
  // Turning the point back lets it be measured against upright squares: with a step of 4, 9 rows
  // across and 3 down give (9 + 2) / 4 = 2.
  const LongPoint turned =
      RotatePointAbout({x, y}, center, AngleTenths(3600 - angle), aspectX, aspectY);
  const int64_t dx =
      std::abs(int64_t(ColumnsToRows(Saturate(int64_t(center.x) - turned.x), aspectX, aspectY)));
  const int64_t dy = std::abs(int64_t(center.y) - turned.y);
  return int32_t(std::min<int64_t>((std::max(dx, dy) + stepY / 2) / stepY, kMaxSquareBands));
}

bool CType2GradientPainter::SquareRowSpan(int32_t k, int32_t y) {
  // After a turn between 0 and 900: p3 topmost, p2 rightmost, p1 lowest, p0 leftmost.
  const auto& [p0, p1, p2, p3] = squares[size_t(k)];
  if (y < p3.y || y > p1.y) return false;
  // The right side bends at p2: rows down to it follow the edge from p3, rows below it the edge to
  // p1. The left side bends at p0 in the same way.
  const LongPoint& rightEnd = y <= p2.y ? p3 : p1;
  // Taking the high end here and the low end on the left keeps all the pixels that the two edges
  // cover in this row.
  const int32_t xr = EdgeRangeAtY(p2.x, p2.y, rightEnd.x, rightEnd.y, y, true).high;
  if (xr < workRect.left) return false;
  const LongPoint& leftEnd = y <= p0.y ? p3 : p1;
  const int32_t xl = EdgeRangeAtY(p0.x, p0.y, leftEnd.x, leftEnd.y, y, true).low;
  if (xl > workRect.right) return false;
  piece = {std::max(xl, workRect.left), y, std::min(xr, workRect.right), y};
  return true;
}

bool RenderType2Gradient(const GradientSpec& spec, std::span<SubPolygon> subPolygons,
                         AngleTenths rotation, const LongRect* clipBox, int32_t aspectX,
                         int32_t aspectY, uint8_t bandWidth, GradientMode mode,
                         CType2GradientPainter& p) {
  if (mode != GradientMode::XOR_SECOND) {
    p.subPolygons = subPolygons;
    p.bandColors.clear();
    p.squares.clear();
    p.bounds = SubPolygonBounds(subPolygons);
    // Added in 64 bits, as the sum of two coordinates may exceed 32.
    p.boundsCenterX = int32_t((int64_t{p.bounds.left} + p.bounds.right) / 2);
    p.boundsCenterY = int32_t((int64_t{p.bounds.top} + p.bounds.bottom) / 2);
    p.aspectX = aspectX;
    p.aspectY = aspectY;
    p.clipBox = clipBox ? *clipBox : kNoGradientClip;
    const auto a = AngleTenths(NormaliseAngle(rotation, 3600));
    SquareGradientFrame(p, a);
    SquareGradientCenter(p, spec, a);
    const SquareBands bands = SquareBandStep(SquareHalfExtent(p, spec), bandWidth);
    p.bandCount = bands.count;
    p.stepX = bands.step;
    // At least 1, because band numbers are found by dividing by it.
    p.stepY = std::max(ColumnsToRows(bands.step, aspectX, aspectY), 1);
    // Stored angles may be negative; the squares need 0..899.
    p.angle = NormaliseAngle(int32_t(a) + spec.angle, 900);
    p.bandColors = GetGradientBandColors(spec, size_t(p.bandCount));
    if (p.bandColors.empty()) return true;
    if (mode != GradientMode::SPANS || p.angle != 0) (void)p.BuildSquares();
  }
  bool result = true;
  if (!p.bandColors.empty())
    result = mode == GradientMode::SPANS ? p.FillShapeSpans(p.subPolygons, p.clipBox)
                                         : DrawSquareBands(p);
  // After a failed first pass the bands are dropped as well, so a second pass finds no colours and
  // draws nothing.
  if (mode == GradientMode::XOR_FIRST && result) return true;
  p.bandColors.clear();
  p.squares.clear();
  return result;
}

}  // namespace crv
