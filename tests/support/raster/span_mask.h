// Pixel masks built from what the polygon filler and the span collectors emit, and the exact
// winding-number test they are judged against.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geometry/point_rect.h"
#include "geometry/poly_polygon.h"
#include "raster/polygon_filler.h"

namespace crv {

// Counts, for each pixel of a square of `size` pixels from (0, 0), how often it was painted.
struct PixelCounts {
  explicit PixelCounts(int size) : size(size), counts(size_t(size) * size) {}
  int size;
  std::vector<int> counts;

  int& At(int x, int y) { return counts[size_t(y) * size + x]; }
  int At(int x, int y) const { return counts[size_t(y) * size + x]; }
  // Paints an inclusive rectangle, clipped to the square.
  void Paint(const LongRect& r);
};

// Records every span of a fill.
class SpanRecorder final : public CPolygonFiller {
 public:
  SpanRecorder(bool winding, bool halfOpen) : CPolygonFiller(winding, halfOpen) {}
  struct Span {
    int32_t left, right, y;
    friend bool operator==(const Span&, const Span&) = default;
  };
  std::vector<Span> spans;
  // After this many spans, `EmitSpan` refuses.
  size_t limit = SIZE_MAX;

 protected:
  bool EmitSpan(int32_t left, int32_t right, int32_t y) override;
};

// The winding number of the closed sub-polygons around (x, y), exact for half-integer points.
int WindingNumber(const CPolyPolygon& pp, double x, double y);
// The distance from (x, y) to the nearest edge.
double DistanceToEdges(const CPolyPolygon& pp, double x, double y);

}  // namespace crv
