#include "support/geometry/reference_curves.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace crv {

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
  const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  const double ux = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
  const double uy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
  return {ux, uy, std::hypot(ax - ux, ay - uy)};
}

std::vector<LongPoint> RandomCubic(std::mt19937& random, int32_t extent, LongPoint origin) {
  std::uniform_int_distribution<int32_t> coordinate(-extent / 2, extent / 2);
  std::vector<LongPoint> p(4);
  for (auto& q : p) q = {origin.x + coordinate(random), origin.y + coordinate(random)};
  return p;
}

}  // namespace crv
