/*
 * Computes curves directly in floating point, as a reference for the geometry under test. Curves
 * are evaluated at a parameter or sampled into polylines, and two sampled curves are compared by
 * the furthest distance from each to the other, with a grid to keep the search short.
 */
#include "support/geometry/reference_curves.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace crv {

// Needs four points; the weights are the Bernstein polynomials and add up to 1.
DoublePoint CubicAt(std::span<const LongPoint> p, double t) {
  const double s = 1 - t;
  const double w[] = {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
  DoublePoint q;
  for (int i = 0; i < 4; ++i) {
    q.x += w[i] * p[i].x;
    q.y += w[i] * p[i].y;
  }
  return q;
}

DoublePoint BezierAt(std::span<const LongPoint> p, double t) {
  // Segments have at most 16 points.
  std::array<long double, 16> x, y;
  for (size_t i = 0; i < p.size(); ++i) x[i] = p[i].x, y[i] = p[i].y;
  const long double u = t;
  // De Casteljau's scheme: each pass blends neighbours and leaves one value fewer. At t = 0.5 the
  // values 0, 8, 8, 0 become 4, 8, 4, then 6, 6, then 6. Going upwards lets the work happen in
  // place, as x[i + 1] is read before it is replaced.
  for (size_t n = p.size(); n > 1; --n) {
    for (size_t i = 0; i + 1 < n; ++i) {
      x[i] += (x[i + 1] - x[i]) * u;
      y[i] += (y[i + 1] - y[i]) * u;
    }
  }
  return {double(x[0]), double(y[0])};
}

namespace {

double DistanceToSegment(DoublePoint p, DoublePoint a, DoublePoint b) {
  const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
  // A segment of no length is treated as its first point; clamping below makes points beyond an
  // end measure to that end.
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Points at most `spacing` apart along the cubic or higher-degree segment.
void AddSamples(std::span<const LongPoint> segment, double spacing, std::vector<DoublePoint>& out) {
  double polygon = 0;
  for (size_t i = 0; i + 1 < segment.size(); ++i)
    polygon += std::hypot(double(segment[i + 1].x) - segment[i].x,
                          double(segment[i + 1].y) - segment[i].y);
  // The control polygon is never shorter than the curve. A length of 100 at spacing 0.5 gives 200
  // steps and 201 points, and short segments still get 8 steps.
  const int samples = int(std::clamp(polygon / spacing, 8.0, 1e6));
  for (int j = 0; j <= samples; ++j) out.push_back(BezierAt(segment, double(j) / samples));
}

// The segments of a polyline in square cells, so that the segments near a point are found at
// once. Only distances below a cell's width are measured; anything further is infinite.
class SegmentGrid {
 public:
  static constexpr double kCell = 16;

  // Enters each segment in every cell of its bounding box, which may include cells it does not
  // cross but misses none that it does. The polyline is held by reference and must outlive the
  // grid.
  explicit SegmentGrid(const std::vector<DoublePoint>& line) : line_(line) {
    for (size_t i = 0; i + 1 < line.size(); ++i) {
      const int64_t xa = Cell(line[i].x), xb = Cell(line[i + 1].x);
      const int64_t ya = Cell(line[i].y), yb = Cell(line[i + 1].y);
      const int64_t x0 = std::min(xa, xb), x1 = std::max(xa, xb);
      const int64_t y0 = std::min(ya, yb), y1 = std::max(ya, yb);
      for (int64_t y = y0; y <= y1; ++y)
        for (int64_t x = x0; x <= x1; ++x) cells_[Key(x, y)].push_back(i);
    }
  }

  // Whatever lies less than one cell's width from the point is in its own cell or the eight around
  // it, so a result below 16 is exact. A larger one may have missed a nearer segment further out
  // and is given as infinity.
  double Distance(DoublePoint p) const {
    double best = std::numeric_limits<double>::infinity();
    for (int64_t y = Cell(p.y) - 1; y <= Cell(p.y) + 1; ++y) {
      for (int64_t x = Cell(p.x) - 1; x <= Cell(p.x) + 1; ++x) {
        const auto found = cells_.find(Key(x, y));
        if (found == cells_.end()) continue;
        for (const size_t i : found->second)
          best = std::min(best, DistanceToSegment(p, line_[i], line_[i + 1]));
      }
    }
    return best < kCell ? best : std::numeric_limits<double>::infinity();
  }

 private:
  // Rounding down keeps cells equally wide across zero: -1 falls in cell -1, where truncation
  // would put it in cell 0.
  static int64_t Cell(double v) { return int64_t(std::floor(v / kCell)); }
  // Distant cells may share a key. That only adds segments to measure, and their true distances
  // cannot spoil the minimum.
  static int64_t Key(int64_t x, int64_t y) { return x * 1'000'003 + y; }

  const std::vector<DoublePoint>& line_;
  std::unordered_map<int64_t, std::vector<size_t>> cells_;
};

// The furthest that any of `points` lies from the polyline `line`.
double FurthestFrom(const std::vector<DoublePoint>& points, const std::vector<DoublePoint>& line) {
  const SegmentGrid grid(line);
  double furthest = 0;
  for (const DoublePoint& p : points) furthest = std::max(furthest, grid.Distance(p));
  return furthest;
}

}  // namespace

// Neighbouring segments share an end point, hence the steps of perSegment - 1 and 3; perSegment
// must be at least 2 to advance. Both directions are measured because a stray loop in one curve
// shows only in the distance from that curve.
CurveDistances DistancesToCubics(std::span<const LongPoint> curve, size_t perSegment,
                                 std::span<const LongPoint> cubics, double spacing) {
  std::vector<DoublePoint> along, chain;
  for (size_t i = 0; i + perSegment <= curve.size(); i += perSegment - 1)
    AddSamples(curve.subspan(i, perSegment), spacing, along);
  for (size_t i = 0; i + 4 <= cubics.size(); i += 3)
    AddSamples(cubics.subspan(i, 4), spacing, chain);
  return {FurthestFrom(along, chain), FurthestFrom(chain, along)};
}

// Uses the points from span - 1 to span + 2, so span must be at least 1 and leave two points after
// it. At u = 0 the weights are 1/6, 4/6, 1/6 and 0.
DoublePoint UniformSplineAt(std::span<const LongPoint> c, size_t span, double u) {
  // The closed form of de Boor's recurrence on uniform knots.
  const double w[] = {(1 - u) * (1 - u) * (1 - u) / 6, (3 * u * u * u - 6 * u * u + 4) / 6,
                      (-3 * u * u * u + 3 * u * u + 3 * u + 1) / 6, u * u * u / 6};
  DoublePoint q;
  for (int j = 0; j < 4; ++j) {
    q.x += w[j] * c[span - 1 + j].x;
    q.y += w[j] * c[span - 1 + j].y;
  }
  return q;
}

// Only sampled points are measured, so the result can exceed the true distance but, rounding
// aside, not fall below it. `samples` must be positive.
double DistanceToCubic(std::span<const LongPoint> cubic, DoublePoint p, int samples) {
  double best = std::numeric_limits<double>::max();
  for (int i = 0; i <= samples; ++i) {
    const DoublePoint q = CubicAt(cubic, double(i) / samples);
    best = std::min(best, std::hypot(q.x - p.x, q.y - p.y));
  }
  return best;
}

ReferenceCircle Circumcircle(LongPoint a, LongPoint b, LongPoint c) {
  const double ax = a.x, ay = a.y, bx = b.x, by = b.y, cx = c.x, cy = c.y;
  // Four times the signed area of the triangle, so the points must not lie on one line. For (0,0),
  // (4,0) and (0,4) it is 32, and the centre comes out as (2,2).
  const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  const double ux = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
  const double uy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
  return {ux, uy, std::hypot(ax - ux, ay - uy)};
}

std::vector<LongPoint> RandomCubic(std::mt19937& random, int32_t extent, LongPoint origin) {
  std::uniform_int_distribution<int32_t> coordinate(-extent / 2, extent / 2);
  std::vector<LongPoint> p(4);
  // Braces fix the order of evaluation, x before y, so a given seed gives the same points on each
  // run.
  for (auto& q : p) q = {origin.x + coordinate(random), origin.y + coordinate(random)};
  return p;
}

}  // namespace crv
