// A stroker that keeps every polygon it emits, and the measures tests take of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/point_rect.h"
#include "raster/stroker.h"

namespace crv {

struct StrokeOptions {
  LongPoint widths{100, 100};
  AngleTenths penAngle = 0;
  StrokeCapStyle cap = StrokeCapStyle::CAP_FLAT;
  StrokeJoinStyle join = StrokeJoinStyle::JOIN_ROUND;
  AngleTenths miterAngle = 0;
  uint16_t dashIndex = 0;
};

class StrokeRecorder final : public CStroker {
 public:
  explicit StrokeRecorder(const StrokeOptions& options = {}, bool collect = true)
      : CStroker(options.widths, options.penAngle, uint8_t(options.cap), uint8_t(options.join),
                 options.miterAngle, options.dashIndex, collect) {}

  std::vector<std::vector<LongPoint>> polygons;
  // Emissions after this many are refused.
  size_t limit = SIZE_MAX;

 protected:
  bool EmitPolygon(std::span<const LongPoint> points) override {
    if (polygons.size() >= limit) return false;
    polygons.emplace_back(points.begin(), points.end());
    return true;
  }
};

// Strokes one figure (a copy of `points`) and returns the polygons.
std::vector<std::vector<LongPoint>> StrokeFigure(std::vector<LongPoint> points,
                                                 const StrokeOptions& options, bool closed = false,
                                                 bool curved = false);

// Twice the signed shoelace area, exact.
int64_t DoubleSignedArea(const std::vector<LongPoint>& polygon);
// The sum of the polygons' unsigned areas.
double TotalArea(const std::vector<std::vector<LongPoint>>& polygons);

}  // namespace crv
