/*
 * Places glyphs along a flattened path by stepping chords of their advances from segment to
 * segment. PreparePathLayout comes first, as it measures the path and resets the offsets.
 * SetPathAdvances follows, because fitted text divides the path length and centred text sets an
 * offset that the preparation would clear. An optional SetPathStartPoint replaces the start that
 * the preparation chose. LayoutPathGlyphs then reads the finished layout and writes one matrix per
 * glyph.
 */
#include "text/objects/path_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "base/arithmetic.h"
#include "geometry/transforms/object_transform.h"

namespace crv {
namespace {

LongPoint Truncated(double x, double y) { return DoublePointToPoint({x, y}); }

// `t` is not limited to 0 to 1, so a point can lie beyond the segment; this lets text run past the
// end of its path.
LongPoint Along(LongPoint a, LongPoint b, double t) {
  return Truncated(a.x + t * (double(b.x) - a.x), a.y + t * (double(b.y) - a.y));
}

// A zero or negative advance steps by the default radius instead.
double Radius(double r) { return r > 0 ? r : kDefaultChordRadius; }

// Zero-length segments would divide by zero: a path keeps each point once in a row.
void DropRepeatedPoints(CGraphicElement& path) {
  std::vector<LongPoint> kept;
  kept.reserve(path.points.size());
  for (const LongPoint& p : path.points.points())
    if (kept.empty() || kept.back() != p) kept.push_back(p);
  (void)SetPolylineElement(path, kept, path.closed);
}

// The origin of `first` and the glyphs after it, each a chord of its advance on.
void LayoutGlyphsForward(std::vector<CMatrix>& matrices, size_t first, const TextPathLayout& l) {
  const size_t n = l.glyphCount();
  if (first >= n) return;
  size_t index = l.startSegment;
  LongPoint p = l.vertex(index);
  const uint8_t alignment = l.alignment();
  if ((alignment == kPathCentred || l.useStartPoint) && l.startOffset > 0)
    p = ChordStepForward(p, index, l.startOffset, l);
  // The anchor glyph begins this far before the middle, so the walk steps back before the first
  // glyph is placed.
  if (alignment == kPathCentred && l.centreOffset > 0)
    p = ChordStepBackward(p, index, l.centreOffset, l);
  for (size_t k = first; k < n; ++k) {
    CMatrix& m = matrices[k];
    m.tx = p.x;
    m.ty = p.y;
    // `index` moves on with the walk, so each glyph starts the search at the segment the one
    // before it reached.
    const LongPoint e = ChordStepForward(p, index, l.advances[k], l);
    OrientGlyphMatrix(m, p, e, l);
    p = e;
  }
}

// From the glyph `last` down to glyph 0, each origin a chord of its advance back.
void LayoutGlyphsBackward(std::vector<CMatrix>& matrices, size_t last, const TextPathLayout& l) {
  size_t index = l.startSegment;
  // The walk begins at the end of the start segment, since the glyphs end here rather than begin.
  LongPoint q = l.vertex(std::min(index + 1, l.path.points.size() - 1));
  const uint8_t alignment = l.alignment();
  if (alignment == kPathCentred || l.useStartPoint) {
    // The way back from the segment's end to the start point: 70 for a segment of 100 and an
    // offset of 30.
    const double back = l.segmentLengths[index] - l.startOffset;
    if (back > 0) q = ChordStepBackward(q, index, back, l);
  }
  if (alignment == kPathCentred && l.centreOffset > 0)
    q = ChordStepBackward(q, index, l.centreOffset, l);
  // Counts down through 0 without letting the unsigned index wrap inside the loop.
  for (size_t k = last + 1; k-- > 0;) {
    const LongPoint e = ChordStepBackward(q, index, l.advances[k], l);
    CMatrix& m = matrices[k];
    m.tx = e.x;
    m.ty = e.y;
    OrientGlyphMatrix(m, e, q, l);
    q = e;
  }
}

// Spaces the origins evenly by arc length and uses the chord only for each glyph's direction.
void LayoutGlyphsFitted(std::vector<CMatrix>& matrices, const TextPathLayout& l) {
  size_t walk = 0;
  double accumulated = 0;
  for (size_t k = 0; k < l.glyphCount(); ++k) {
    const LongPoint origin =
        k == 0 ? l.vertex(0) : ArcLengthPoint(walk, accumulated, k * l.fitSpacing, l);
    // A copy, so that looking ahead for the direction does not move the arc-length walk.
    size_t index = walk;
    const LongPoint toward = ChordStepForward(origin, index, l.advances[k], l);
    CMatrix& m = matrices[k];
    m.tx = origin.x;
    m.ty = origin.y;
    OrientGlyphMatrix(m, origin, toward, l);
  }
}

}  // namespace

// The larger difference plus half the smaller, without a square root: 30 and 40 give 55 where the
// true distance is 50. The 64-bit differences cannot overflow, and the sum is saturated.
int32_t ApproxDistance(LongPoint p, LongPoint q) {
  const int64_t dx = std::llabs(int64_t{q.x} - p.x);
  const int64_t dy = std::llabs(int64_t{q.y} - p.y);
  return Saturate<int32_t>(std::max(dx, dy) + std::min(dx, dy) / 2);
}

double PathPointDistance(LongPoint p, LongPoint q) {
  const double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
  return std::sqrt(dx * dx + dy * dy);
}

// Finds where the circle of radius `r` around `p` cuts the line from `a` to `b`, taking the
// crossing further towards `b`. For a = (0,0), b = (100,0), p = (10,0) and r = 20, t0 is 0.1 and
// half the root adds 0.2, which gives (30,0).
LongPoint ChordPointOnSegment(LongPoint p, double r, LongPoint a, LongPoint b) {
  r = Radius(r);
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double px = double(p.x) - a.x, py = double(p.y) - a.y;
  const double aa = dx * dx + dy * dy;
  if (aa == 0) return a;
  const double dp = dx * px + dy * py;
  const double t0 = dp / aa;
  const double c = px * px + py * py - r * r;
  // Near a vertex the approximate search can stop short of the circle: the root is then the
  // nearest point.
  const double discriminant = std::max(0.0, (2 * dp) * (2 * dp) / (aa * aa) - 4 * c / aa);
  const double t = t0 + 0.5 * std::sqrt(discriminant);
  return Along(a, b, t);
}

// Skips segments while their far end is nearer than the chord by the approximate distance, then
// cuts the one it stops on. It stays on the last segment, and needs a path of at least one.
LongPoint ChordStepForward(LongPoint p, size_t& index, double r, const TextPathLayout& l) {
  const size_t last = l.segmentCount() - 1;
  const auto reach = static_cast<int64_t>(Radius(r));
  while (index < last && ApproxDistance(p, l.vertex(index + 1)) < reach) ++index;
  return ChordPointOnSegment(p, r, l.vertex(index), l.vertex(index + 1));
}

LongPoint ChordStepBackward(LongPoint p, size_t& index, double r, const TextPathLayout& l) {
  const auto reach = static_cast<int64_t>(Radius(r));
  while (index > 0 && ApproxDistance(p, l.vertex(index)) < reach) --index;
  // The ends are swapped so that the crossing taken lies towards the path's start.
  return ChordPointOnSegment(p, r, l.vertex(index + 1), l.vertex(index));
}

// `accumulated` is the length before segment `index`. Both carry over between calls, so `s` must
// not decrease. With two segments of 50 and s = 70 the walk stops on the second at t = 0.4.
LongPoint ArcLengthPoint(size_t& index, double& accumulated, double s, const TextPathLayout& l) {
  const size_t last = l.segmentCount() - 1;
  while (index < last && accumulated + l.segmentLengths[index] < s)
    accumulated += l.segmentLengths[index++];
  return Along(l.vertex(index), l.vertex(index + 1), (s - accumulated) / l.segmentLengths[index]);
}

void OrientGlyphMatrix(CMatrix& m, LongPoint from, LongPoint to, const TextPathLayout& l) {
  // Coincident points would give a length of 0 to divide by; one unit to the right stands for a
  // horizontal direction.
  if (to == from) to.x = SaturateAdd(to.x, 1);
  const uint8_t orientation = l.orientation();
  if (orientation == kPathUpright && l.baselineOffset == 0) return;
  const double dx = double(to.x) - from.x, dy = double(to.y) - from.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  const double cos = dx / length, sin = dy / length;
  switch (orientation) {
    case kPathRotated:
      m.a = cos;
      m.b = sin;
      m.c = -sin;
      m.d = cos;
      break;
    case kPathVerticalShear: m.b = sin; break;
    case kPathHorizontalShear: m.c = -sin; break;
    default: break;
  }
  // Shifts along the normal (-sin, cos): on a path running right, an offset of 10 adds 10 to `ty`.
  if (l.baselineOffset != 0) {
    m.tx += -sin * l.baselineOffset;
    m.ty += cos * l.baselineOffset;
  }
}

bool PreparePathLayout(TextPathLayout& layout, const CObjectTransform* transform) {
  layout.startOffset = 0;
  layout.centreOffset = 0;
  // Stays 0 until every step has succeeded, so LayoutPathGlyphs refuses a layout whose preparation
  // failed.
  layout.ready = 0;
  CGraphicElement& path = layout.path;
  if (path.kind != GraphicElementKind::Polyline && !FlattenElement(path, false, false))
    return false;
  if (transform &&
      !(IsIdentityMatrix(transform->matrix) && EnvelopeListIsEmpty(transform->envelopes)))
    TransformElementBy(path, *transform, false);
  // Must precede the length table, which has one entry per remaining segment.
  DropRepeatedPoints(path);
  if (path.points.size() < 2) return false;
  const size_t segments = path.points.size() - 1;
  layout.segmentLengths.assign(segments, 0);
  for (size_t i = 0; i < segments; ++i)
    layout.segmentLengths[i] = PathPointDistance(path.points[i], path.points[i + 1]);
  layout.pathLength =
      std::accumulate(layout.segmentLengths.begin(), layout.segmentLengths.end(), 0.0);
  switch (layout.alignment()) {
    case kPathToEnd: layout.startSegment = segments - 1; break;
    case kPathCentred: {
      const double half = layout.pathLength / 2;
      double before = 0;
      size_t i = 0;
      // Segments of 40, 60 and 100 have their half at 100: the walk stops on the second with an
      // offset of 60. The bound keeps it on a valid segment.
      while (i + 1 < segments && before + layout.segmentLengths[i] < half)
        before += layout.segmentLengths[i++];
      layout.startSegment = i;
      layout.startOffset = half - before;
      break;
    }
    default: layout.startSegment = 0; break;
  }
  layout.ready = 1;
  return true;
}

bool SetPathAdvances(std::span<const int32_t> advances, bool evenSpacing, TextPathLayout& l) {
  l.advances.assign(advances.begin(), advances.end());
  const int64_t width = std::accumulate(advances.begin(), advances.end(), int64_t{0});
  l.textWidth = Saturate<int32_t>(width);
  const size_t count = advances.size();
  l.anchorGlyph = 0;
  switch (l.alignment()) {
    case kPathToEnd: l.anchorGlyph = count ? count - 1 : 0; break;
    case kPathCentred: {
      // Advances of 30, 40 and 50 have their half at 60, which falls into glyph 1. That glyph
      // begins 30 before the middle, and this becomes `centreOffset`.
      const int64_t half = l.textWidth / 2;
      int64_t sum = 0;
      size_t i = 0;
      for (; i + 1 < count; ++i) {
        if (sum + advances[i] >= half) break;
        sum += advances[i];
      }
      l.anchorGlyph = i;
      l.centreOffset = Saturate<int32_t>(half - sum);
      break;
    }
    case kPathFitted:
      if (count <= 1)
        l.fitSpacing = 0.0;
      else if (evenSpacing)
        l.fitSpacing = l.pathLength / double(count);
      else
        l.fitSpacing = (l.pathLength - double((int64_t{advances[count - 1]} + advances[0]) / 2)) /
                       double(count - 1);
      break;
    default: break;
  }
  return true;
}

// Chooses the segment where passing through the point adds the least length; the first one wins a
// tie. The no-point value is stored but leaves the start as it was.
bool SetPathStartPoint(LongPoint point, TextPathLayout& l) {
  l.startPoint = point;
  if (point == kNoStartPoint) return true;
  l.startSegment = 0;
  l.useStartPoint = 1;
  const size_t count = l.path.points.size();
  if (count < 2) return true;
  int64_t best = INT64_MAX;
  for (size_t i = 0; i + 1 < count; ++i) {
    const int64_t detour = int64_t{ApproxDistance(l.vertex(i), point)} +
                           ApproxDistance(point, l.vertex(i + 1)) -
                           ApproxDistance(l.vertex(i), l.vertex(i + 1));
    if (detour < best) {
      best = detour;
      l.startSegment = i;
    }
  }
  l.startOffset = PathPointDistance(l.vertex(l.startSegment), point);
  return true;
}

bool LayoutPathGlyphs(std::vector<CMatrix>& matrices, const TextPathLayout& l) {
  if (!l.ready || l.segmentCount() == 0) return false;
  const size_t n = l.glyphCount();
  // Matrices of the right count keep their contents, and the layout overwrites only the entries
  // its orientation needs.
  if (matrices.size() != n) matrices.assign(n, CMatrix{});
  if (n == 0) return true;
  switch (l.alignment()) {
    case kPathFromStart: LayoutGlyphsForward(matrices, 0, l); break;
    case kPathToEnd: LayoutGlyphsBackward(matrices, l.anchorGlyph, l); break;
    case kPathCentred:
      // The glyphs before the anchor run backwards from its origin and the rest forwards; with
      // anchor 0 there are none to run back.
      if (l.anchorGlyph > 0) LayoutGlyphsBackward(matrices, l.anchorGlyph - 1, l);
      LayoutGlyphsForward(matrices, l.anchorGlyph, l);
      break;
    default: LayoutGlyphsFitted(matrices, l); break;
  }
  return true;
}

}  // namespace crv
