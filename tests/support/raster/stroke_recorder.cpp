/*
 * Strokes a figure into polygons and measures their areas.
 */
#include "support/raster/stroke_recorder.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace crv {

std::vector<std::vector<LongPoint>> StrokeFigure(std::vector<LongPoint> points,
                                                 const StrokeOptions& options, bool closed,
                                                 bool curved) {
  StrokeRecorder stroker(options);
  // A failed stroke marks the test as failed but does not stop it; the polygons recorded so far
  // are still returned.
  EXPECT_TRUE(stroker.Stroke(points, closed, curved));
  return stroker.polygons;
}

// Twice the area keeps the sum whole, and its sign gives the direction: (0, 0), (4, 0), (4, 3)
// gives 12.
int64_t DoubleSignedArea(const std::vector<LongPoint>& polygon) {
  int64_t sum = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const LongPoint p = polygon[i], q = polygon[(i + 1) % polygon.size()];
    sum += int64_t{p.x} * q.y - int64_t{q.x} * p.y;
  }
  return sum;
}

double TotalArea(const std::vector<std::vector<LongPoint>>& polygons) {
  double area = 0;
  // Areas are added without sign, so opposite directions do not cancel and overlaps count
  // repeatedly.
  for (const auto& polygon : polygons) area += std::llabs(DoubleSignedArea(polygon)) / 2.0;
  return area;
}

}  // namespace crv
