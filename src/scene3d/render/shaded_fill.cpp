/*
 * Paints a polygon with colours blended between its corners, in integer arithmetic throughout.
 * Each side first goes through `SetUpShadedEdge`, which turns it to run downward and works out its
 * colour change per row. `FillShadedPolygon` then sorts the sides, takes the first two as left and
 * right, and puts the next unused side in the place of whichever ends. Within a row the line walks
 * are stepped before painting and the colours after it, so walk and colour describe the same row
 * only between rows.
 */
#include "scene3d/render/shaded_fill.h"

#include <algorithm>
#include <cmath>

#include "base/arithmetic.h"
#include "color/color_record.h"
#include "render/context/render_context.h"
#include "scene3d/render/scene_output.h"

namespace crv {

namespace {

FixedTriple Difference(const FixedTriple& a, const FixedTriple& b) {
  return {SaturateSub(a[0], b[0]), SaturateSub(a[1], b[1]), SaturateSub(a[2], b[2])};
}

void AddTriple(FixedTriple& sum, const FixedTriple& step, int64_t times = 1) {
  // The product is formed in 128 bits and only the sum is saturated, so a jump over many rows or
  // pixels cannot wrap round.
  for (int k = 0; k < 3; ++k) sum[k] = Saturate<int32_t>(sum[k] + Int128{step[k]} * times);
}

void DivideTriple(FixedTriple& triple, int64_t divisor) {
  for (int32_t& component : triple) component = static_cast<int32_t>(component / divisor);
}

ColorRecord PixelColour(const FixedTriple& c) {
  return RgbRecord(static_cast<uint8_t>(c[0] >> 16), static_cast<uint8_t>(c[1] >> 16),
                   static_cast<uint8_t>(c[2] >> 16));
}

// Skips `rows` rows of an edge at once, as that many `StepLineWalk` and `StepShadedEdge`.
void SkipShadedRows(ShadedEdge3D& edge, int64_t rows) {
  const WalkSkip skip = SkipLineWalkRows(edge.walk, rows);
  AddTriple(edge.colour, edge.colourStep, skip.rows);
}

}  // namespace

FixedTriple ToFixed3(const Vector3F& value, int shift) {
  const double scale = std::ldexp(1.0, shift);
  return {SaturateRound<int32_t>(value.x * scale), SaturateRound<int32_t>(value.y * scale),
          SaturateRound<int32_t>(value.z * scale)};
}

FixedTriple& MinTriple(const FixedTriple& a, const FixedTriple& b, FixedTriple& out) {
  for (int k = 0; k < 3; ++k) out[k] = std::min(a[k], b[k]);
  return out;
}

bool SetUpShadedEdge(int32_t xA, int32_t xB, int32_t yA, int32_t yB, const Vector3F& colourA,
                     const Vector3F& colourB, ShadedEdge3D& edge) {
  static constexpr FixedTriple kCeiling{kColourCeiling16, kColourCeiling16, kColourCeiling16};
  FixedTriple a = ToFixed3(colourA, 16);
  FixedTriple b = ToFixed3(colourB, 16);
  for (int k = 0; k < 3; ++k) {
    // Scaling comes in two steps: 1.0 becomes 65536 and then 65536 * 255 = 0x00FF0000, which is
    // exactly the ceiling.
    a[k] = SaturateMul(a[k], 255);
    b[k] = SaturateMul(b[k], 255);
  }
  // A side within one row has no rows to divide the colour change by; the sides above and below it
  // bound the span.
  if (yA == yB) return false;
  FixedTriple end;
  if (yB > yA) {
    StartLineWalk(edge.walk, xA, yA, xB, yB);
    MinTriple(a, kCeiling, edge.colour);
    MinTriple(b, kCeiling, end);
  } else {
    StartLineWalk(edge.walk, xB, yB, xA, yA);
    MinTriple(b, kCeiling, edge.colour);
    MinTriple(a, kCeiling, end);
  }
  edge.colourStep = Difference(end, edge.colour);
  DivideTriple(edge.colourStep, edge.walk.dy);
  return true;
}

bool StepShadedEdge(ShadedEdge3D& edge) {
  AddTriple(edge.colour, edge.colourStep);
  return edge.walk.count <= 0;
}

int CompareShadedEdges(const ShadedEdge3D& a, const ShadedEdge3D& b) {
  if (a.walk.y != b.walk.y) return a.walk.y < b.walk.y ? -1 : 1;
  if (a.walk.x != b.walk.x) return a.walk.x < b.walk.x ? -1 : 1;
  // The slopes xStep * dx / dy are compared by cross-multiplying, which loses nothing to division.
  const Int128 slopeA = Int128{a.walk.xStep} * a.walk.dx * b.walk.dy;
  const Int128 slopeB = Int128{b.walk.xStep} * b.walk.dx * a.walk.dy;
  return slopeA < slopeB ? -1 : slopeA > slopeB ? 1 : 0;
}

bool FillShadedPolygon(RenderPass3D& pass, std::span<ShadedEdge3D> edges) {
  std::sort(edges.begin(), edges.end(), [](const ShadedEdge3D& a, const ShadedEdge3D& b) {
    return CompareShadedEdges(a, b) < 0;
  });
  const size_t n = edges.size();
  if (n == 0 || !pass.context) return true;
  CRenderContext& context = *pass.context;
  const LongRect& clip = pass.deviceClip;
  size_t i = 0, j = 1;
  bool ok = true;
  int64_t y = edges[0].walk.y;
  while (i < n && j < n) {
    ShadedEdge3D& a = edges[i];
    ShadedEdge3D& b = edges[j];
    if (y > clip.bottom) break;  // nothing more can be painted
    if (y < clip.top) {
      // Rows above the clip go by at once, short of the row on which either edge ends.
      const int64_t rows =
          std::min({clip.top - y, LineWalkRowsLeft(a.walk) - 1, LineWalkRowsLeft(b.walk) - 1});
      // With an edge on its last row nothing can be skipped; the row is then stepped normally
      // below, unpainted, so that the edge gets replaced.
      if (rows > 0) {
        SkipShadedRows(a, rows);
        SkipShadedRows(b, rows);
        y += rows;
        continue;
      }
    }
    FixedTriple c = a.colour;
    FixedTriple d = Difference(b.colour, a.colour);
    WalkRun left, right;
    StepLineWalk(a.walk, left);
    StepLineWalk(b.walk, right);
    // The span's pixel count: a run from 10 to 14 gives 5, so a difference of 50 adds 10 per pixel
    // and the last pixel gets 40. Zero arises when the right end lies just left of the start.
    const int64_t m = int64_t{right.end} - left.start + 1;
    if (m != 0) DivideTriple(d, m);
    if (y >= clip.top) {
      const int64_t first = std::max<int64_t>(left.start, clip.left);
      const int64_t last = std::min<int64_t>(right.end, clip.right);
      // Moves the colour past pixels left of the clip: with a start of -30 and a clip from 0,
      // thirty steps at once.
      AddTriple(c, d, first - left.start);
      for (int64_t x = first; ok && x <= last; ++x) {
        context.SetPixel({static_cast<int32_t>(x), static_cast<int32_t>(y)}, PixelColour(c));
        if (x % kShadedProgressStep == 0) ok = ContinueScene(pass);
        AddTriple(c, d);
      }
    }
    if (!ok) return false;
    // A finished edge gives way to the first one not yet used. If both end on one row with i = 0
    // and j = 1, i becomes 2 and then j becomes 3.
    if (StepShadedEdge(a)) i = std::max(i, j) + 1;
    if (StepShadedEdge(b)) j = j > i ? j + 1 : i + 1;
    ++y;
  }
  return ok;
}

}  // namespace crv
