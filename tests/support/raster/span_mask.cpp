/*
 * Tallies what a fill paints, by pixel or by span, and works out winding numbers and edge
 * distances directly from the polygons' points.
 */
#include "support/raster/span_mask.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace crv {

void PixelCounts::Paint(const LongRect& r) {
  for (int y = std::max(0, r.top); y <= std::min(size - 1, r.bottom); ++y) {
    for (int x = std::max(0, r.left); x <= std::min(size - 1, r.right); ++x) ++At(x, y);
  }
}

bool SpanRecorder::EmitSpan(int32_t left, int32_t right, int32_t y) {
  if (spans.size() >= limit) return false;
  spans.push_back({left, right, y});
  return true;
}

int WindingNumber(const CPolyPolygon& pp, double x, double y) {
  int winding = 0;
  for (const SubPolygon& sub : pp.subpolygons) {
    for (size_t i = 0; i < sub.size(); ++i) {
      const LongPoint& a = sub[i];
      const LongPoint& b = sub[(i + 1) % sub.size()];
      // An edge includes its upper end and not its lower one, so a vertex level with the point
      // counts once where two edges pass through it. Horizontal edges count for neither.
      const bool up = a.y <= y && b.y > y;
      const bool down = a.y > y && b.y <= y;
      if (!up && !down) continue;
      // The sign tells the side: only edges at greater x than the point count. For an edge from
      // (4, 0) to (4, 8) and the point (1, 2), cross is 24, so the winding goes up.
      const double cross = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
      if (up && cross > 0) ++winding;
      if (down && cross < 0) --winding;
    }
  }
  return winding;
}

double DistanceToEdges(const CPolyPolygon& pp, double x, double y) {
  double best = std::numeric_limits<double>::infinity();
  for (const SubPolygon& sub : pp.subpolygons) {
    for (size_t i = 0; i < sub.size(); ++i) {
      const LongPoint& a = sub[i];
      const LongPoint& b = sub[(i + 1) % sub.size()];
      const double dx = b.x - a.x, dy = b.y - a.y;
      const double length = dx * dx + dy * dy;
      // `length` is squared. A zero-length edge is measured as a point, which avoids dividing by
      // zero.
      double t = length == 0 ? 0 : ((x - a.x) * dx + (y - a.y) * dy) / length;
      t = std::clamp(t, 0.0, 1.0);
      best = std::min(best, std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)));
    }
  }
  return best;
}

}  // namespace crv
