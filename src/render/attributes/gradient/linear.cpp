/*
 * Measures a shape's frame as if the gradient's axis ran down the rows, cuts it into bands and
 * colours them by their distance from the peak. Setup runs in a fixed order: angle and peak,
 * frame, band count, colours. The bands then go out either as polygons turned to the real angle or
 * as the shape's scanned spans cut at the band boundaries. The painter holds all this state, so a
 * second XOR pass needs the painter of the first.
 */
#include "render/attributes/gradient/linear.h"

#include <algorithm>

#include "base/arithmetic.h"
#include "geometry/point_rect.h"
#include "geometry/trig.h"

namespace crv {

namespace {

// The bounds turned a quarter about their centre; both quarter turns give the same frame.
LongRect QuarterTurnFrame(const LongRect& b, int32_t cx, int32_t cy) {
  // The sums can pass 32 bits, so only the results saturate. Bounds 0,0 to 100,40 about (50, 20)
  // give 30 and 70, hence the frame 30,-30 to 70,70.
  const int64_t minus = int64_t{cx} - cy, plus = int64_t{cx} + cy;
  return {Saturate<int32_t>(minus + b.top), Saturate<int32_t>(plus - b.right),
          Saturate<int32_t>(minus + b.bottom), Saturate<int32_t>(plus - b.left)};
}

void LinearGradientFrame(CLinearGradientPainter& p) {
  if (p.angle == 0 || p.angle == 1800) {
    p.frame = p.bounds;
  } else if (p.angle == 900 || p.angle == 2700) {
    p.frame = QuarterTurnFrame(p.bounds, p.centerX, p.centerY);
  } else {
    // Turning the points by the opposite angle lays the axis along the rows;
    // `BuildLinearBandEdges` turns the bands back by `angle`.
    p.frame = TurnedBounds(p.subPolygons, {p.centerX, p.centerY}, AngleTenths(3600 - p.angle),
                           p.aspectX, p.aspectY);
  }
}

void LinearBandColors(const GradientSpec& spec, CLinearGradientPainter& p) {
  // The longer side of the peak sets the number of colours. With 10 bands and peak 20, `lastColor`
  // is 7 and `peakSplit` 2: band 2 gets entry 0, band 9 entry 7, band 0 entry 2.
  const int32_t m = p.peak < 50 ? 100 - p.peak : p.peak;
  p.lastColor = (p.bandCount * m + 50) / 100 - 1;
  if (p.peak < 50) p.peakSplit = p.bandCount - p.lastColor - 1;
  p.bandColors = GetGradientBandColors(spec, size_t(std::max(p.lastColor + 1, 0)));
}

bool DrawLinearBands(CLinearGradientPainter& p) {
  for (int32_t i = 0; i < p.bandCount; ++i) {
    const auto e = size_t(i) * 2;
    // The last two points are swapped so that the outline does not cross itself.
    const LongPoint quad[4] = {p.bandEdges[e], p.bandEdges[e + 1], p.bandEdges[e + 3],
                               p.bandEdges[e + 2]};
    p.SelectLinearBandColor(i);
    const bool drawn = p.DrawBandPolygon(quad);
    p.RestoreBandColor();
    if (!drawn) return false;
    if (i % 8 == 0 && !p.ContinueDrawing()) return false;
  }
  return true;
}

}  // namespace

LinearBands LinearBandCount(int64_t extent, int32_t bandWidth, int32_t peak) {
  const int64_t e = extent;
  const int64_t w = std::max(bandWidth, 1);
  int64_t n = std::clamp<int64_t>((e + w - 1) / w, 1, kMaxLinearBands);
  // An odd count puts colour 1 on a band of its own in the middle.
  if (peak == 50 && n % 2 == 0) ++n;
  // At least 1, since `CutLinearBandPieces` divides by it. Extent 100, width 8 and peak 20 give 13
  // bands of 7 rows, the first 9 one row taller: 72 + 28 = 100.
  const int64_t height = std::max<int64_t>(e / n, 1);
  // A frame of 2^32 rows over 256 bands is 2^24 rows a band: the heights fit.
  return {int32_t(n), Saturate<int32_t>(height), int32_t(e >= 0 ? e % n : 0)};
}

void CLinearGradientPainter::SelectLinearBandColor(int32_t band) {
  const int32_t d = lastColor;
  int32_t a = band;
  if (peak < 50) {
    a = a < peakSplit ? a + d - peakSplit : peakSplit + d - a;
  } else if (a > d) {
    a = 2 * d - a;
  }
  // `a` grows towards the peak, where entry 0 lies. Rows below the frame give band numbers past
  // the last; the clamp keeps their index within `bandColors`.
  const int32_t c = std::clamp(d - a, 0, std::max(d, 0));
  SelectBandColor(bandColors[size_t(c)]);
}

bool CLinearGradientPainter::BuildLinearBandEdges() {
  bandEdges.resize(size_t(bandCount + 1) * 2);
  for (int32_t j = 0; j <= bandCount; ++j) {
    int64_t y = int64_t{frame.top} + int64_t{j} * bandHeight + std::min(j, thickCount);
    // The quadrilaterals overlap the frame by 2 units on every side.
    if (j == 0) y -= 2;
    if (j == bandCount) y += 2;
    bandEdges[size_t(j) * 2] = {SaturateSub(frame.left, 2), Saturate<int32_t>(y)};
    bandEdges[size_t(j) * 2 + 1] = {SaturateAdd(frame.right, 2), Saturate<int32_t>(y)};
  }
  RotatePointsAbout(bandEdges, {centerX, centerY}, angle, aspectX, aspectY);
  return true;
}

bool CLinearGradientPainter::CutLinearSpanRect(const LongRect& rect) {
  if (!IntersectLongRect(rect, clipBox, workRect)) return true;
  return CutLinearBandPieces();
}

bool CLinearGradientPainter::CutLinearBandPieces() {
  // Wide: the frame may reach far beyond the clip box on either side.
  const int64_t y0 = std::max<int64_t>(int64_t{workRect.top} - frame.top, 0);
  const int64_t height = bandHeight;
  // With 9 bands of 8 rows before those of 7, row 80 of the frame lies 8 past the 72 thick rows: 8
  // / 7 + 9 is band 10, ending at row 85.
  int64_t i = y0 < thickTotal ? y0 / (height + 1) : (y0 - thickTotal) / height + thickCount;
  int64_t bottom = i < thickCount ? frame.top + i * (height + 1) + height
                                  : frame.top + thickTotal + (i - thickCount + 1) * height - 1;
  piece = workRect;
  bool ok = true;
  do {
    piece.bottom = int32_t(std::min<int64_t>(bottom, workRect.bottom));
    SelectLinearBandColor(Saturate<int32_t>(i));
    ++i;
    ok = OutputLinearPiece();
    const bool more = piece.bottom < workRect.bottom;
    if (more) piece.top = piece.bottom + 1;
    // `i` already names the next band, so the extra row depends on that one being thick.
    bottom = int64_t{piece.bottom} + height + (i < thickCount ? 1 : 0);
    RestoreBandColor();
    if (!more) break;
  } while (ok);
  return ok;
}

bool CLinearGradientPainter::OutputLinearPiece() {
  if (!swapped) return OutputBandPiece(piece);
  // Undoes the turn of `SwapQuarterTurn`, since the device expects unturned coordinates.
  return OutputBandPiece({piece.top, -piece.right, piece.bottom, -piece.left});
}

void CLinearGradientPainter::SwapQuarterTurn() {
  // Spans run along rows, so bands that run down the columns need the shape turned. This changes
  // the caller's points, which `UnswapQuarterTurn` must restore.
  for (auto& sub : subPolygons)
    for (LongPoint& p : sub) p = {-p.y, p.x};
  const auto turn = [](const LongRect& r) { return LongRect{-r.bottom, r.left, -r.top, r.right}; };
  bounds = turn(bounds);
  clipBox = turn(clipBox);
  swapped = true;
}

void CLinearGradientPainter::UnswapQuarterTurn() {
  for (auto& sub : subPolygons)
    for (LongPoint& p : sub) p = {p.y, -p.x};
  swapped = false;
}

bool RenderLinearGradient(const GradientSpec& spec, std::span<SubPolygon> subPolygons,
                          AngleTenths rotation, const LongRect* clipBox, int32_t aspectX,
                          int32_t aspectY, uint8_t bandWidth, GradientMode mode,
                          CLinearGradientPainter& p) {
  // The second pass must repeat the first exactly to cancel it outside the shape, so it reuses
  // what `p` kept.
  if (mode != GradientMode::XOR_SECOND) {
    p.subPolygons = subPolygons;
    p.bandColors.clear();
    p.bandEdges.clear();
    p.swapped = false;
    p.bounds = SubPolygonBounds(subPolygons);
    p.centerX = Midway(p.bounds.left, p.bounds.right);
    p.centerY = Midway(p.bounds.top, p.bounds.bottom);
    p.aspectX = aspectX;
    p.aspectY = aspectY;
    p.clipBox = clipBox ? *clipBox : kNoGradientClip;
    // Stored angles may be negative; the steps below need 0..3599.
    p.angle = NormaliseAngle(int32_t(spec.angle) + rotation, 3600);
    p.peak = spec.centerY;
    if (mode == GradientMode::SPANS) {
      // A half turn only mirrors the bands. Angle 2700 with peak 20 becomes 900 with peak 80, and
      // the swap below leaves angle 0, peak 80.
      if (p.angle >= 1800) {
        p.angle = int16_t(p.angle - 1800);
        p.peak = 100 - p.peak;
      }
      if (p.angle > 450 && p.angle < 1350) {
        p.SwapQuarterTurn();
        if (p.angle >= 900) {
          p.angle = int16_t(p.angle - 900);
        } else {
          p.angle = int16_t(p.angle + 900);
          p.peak = 100 - p.peak;
        }
        p.centerX = Midway(p.bounds.left, p.bounds.right);
        p.centerY = Midway(p.bounds.top, p.bounds.bottom);
      }
    }
    LinearGradientFrame(p);
    const LinearBands bands =
        LinearBandCount(int64_t{p.frame.bottom} - p.frame.top + 1, bandWidth, p.peak);
    p.bandCount = bands.count;
    p.bandHeight = bands.height;
    p.thickCount = bands.thickCount;
    p.thickTotal = int64_t{bands.thickCount} * (int64_t{bands.height} + 1);
    LinearBandColors(spec, p);
  }
  bool result = true;
  if (!p.bandColors.empty()) {
    if (mode == GradientMode::SPANS) {
      result = p.FillShapeSpans(p.subPolygons, p.clipBox);
    } else if (mode == GradientMode::XOR_SECOND || p.BuildLinearBandEdges()) {
      result = DrawLinearBands(p);
    }
  }
  // Colours and edges stay for the second pass; a failed first pass goes on to drop them.
  if (mode == GradientMode::XOR_FIRST && result) return true;
  if (p.swapped) p.UnswapQuarterTurn();
  p.bandColors.clear();
  p.bandEdges.clear();
  return result;
}

}  // namespace crv
