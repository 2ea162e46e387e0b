#include "geometry/simplify.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/arithmetic.h"

namespace crv {
namespace {

// The longest segment along which `SimplifyMode::Steps` yields grid positions.
constexpr int64_t kMaxSteppedSegment = 17;

int64_t Sign(int64_t v) { return (v > 0) - (v < 0); }

struct Vector {
  int64_t x = 0;
  int64_t y = 0;
};

int64_t Cross(Vector a, Vector b) { return a.x * b.y - a.y * b.x; }

// The positions of a list in order, passing over repeats; in Steps mode with the grid positions
// along each short segment, one diagonal or axial step at a time, as along a traced outline.
// The first point is where the walk starts and is not among them.
void AppendPositions(std::span<const LongPoint> points, SimplifyMode mode,
                     std::vector<LongPoint>& positions) {
  LongPoint position = points.front();
  for (const LongPoint target : points.subspan(1)) {
    if (target == position) continue;
    if (mode == SimplifyMode::Steps) {
      const int64_t dx = int64_t{target.x} - position.x;
      const int64_t dy = int64_t{target.y} - position.y;
      const int64_t length = std::max(std::abs(dx), std::abs(dy));
      if (length <= kMaxSteppedSegment) {
        // Both coordinates step together.
        const int64_t stepX = Sign(dx), stepY = Sign(dy);
        for (int64_t i = 1; i < length; ++i) {
          position = {static_cast<int32_t>(position.x + stepX),
                      static_cast<int32_t>(position.y + stepY)};
          positions.push_back(position);
        }
      }
    }
    position = target;
    positions.push_back(position);
  }
}

// The two edges of the corridor around a position, seen from the anchor, in doubled
// coordinates: they reach the corners of the square of half-size t/2 around the position that lie
// furthest apart across the line of sight. Along an axis those are the two near corners; taking
// the middles of the far side there instead would narrow the corridor so much that a one-pixel
// staircase keeps every corner at tolerance 1.
struct Wedge {
  Vector left, right;
};

Wedge WedgeOf(Vector v, int64_t t) {
  const Vector s{t * Sign(v.y), -t * Sign(v.x)};
  const bool axial = (v.x == 0) != (v.y == 0);
  const Vector near = axial ? Vector{-t * Sign(v.x), -t * Sign(v.y)} : Vector{};
  return {{v.x + s.x + near.x, v.y + s.y + near.y}, {v.x - s.x + near.x, v.y - s.y + near.y}};
}

// Between the edges, the edges included, and on the near side of the anchor.
bool Within(Vector w, const Wedge& wedge) {
  const Vector middle{wedge.left.x + wedge.right.x, wedge.left.y + wedge.right.y};
  return Cross(wedge.left, w) >= 0 && Cross(w, wedge.right) >= 0 &&
         middle.x * w.x + middle.y * w.y > 0;
}

Vector Doubled(LongPoint p, LongPoint anchor) {
  return {2 * (int64_t{p.x} - anchor.x), 2 * (int64_t{p.y} - anchor.y)};
}

int64_t SquaredLength(Vector v) { return v.x * v.x + v.y * v.y; }

}  // namespace

size_t SimplifyPoints(std::span<LongPoint> points, SimplifyMode mode, uint16_t tolerance) {
  if (points.size() <= 2) return points.size();
  // Kept points overwrite the list from the start; in Steps mode more points can be kept than
  // the list has, so the walk reads positions of its own.
  std::vector<LongPoint> positions;
  positions.reserve(points.size());
  AppendPositions(points, mode, positions);
  const size_t count = positions.size();
  size_t kept = 1;
  LongPoint anchor = points[0];
  const int64_t t = tolerance;
  size_t next = 0;
  while (next < count) {
    LongPoint end = positions[next++];
    size_t candidate = next;
    Vector v = Doubled(end, anchor);
    Wedge wedge = WedgeOf(v, t);
    int64_t d = SquaredLength(v);
    while (next < count) {
      const LongPoint position = positions[next++];
      const Vector w = Doubled(position, anchor);
      const Wedge edges = WedgeOf(w, t);
      const int64_t dw = SquaredLength(w);
      const bool inside = dw >= d && Within(w, wedge);
      if (inside) {
        end = position;
        candidate = next;
      }
      const bool narrowLeft = Within(edges.left, wedge);
      const bool narrowRight = Within(edges.right, wedge);
      if (narrowLeft) wedge.left = edges.left;
      if (narrowRight) wedge.right = edges.right;
      d = dw;
      if (!inside && !narrowLeft && !narrowRight) break;
    }
    next = candidate;
    points[kept++] = end;
    anchor = end;
  }
  return kept;
}

std::optional<LongPoint> IntersectLines(LongPoint a1, LongPoint a2, LongPoint b1, LongPoint b2) {
  enum class Line { Vertical, Horizontal, Sloped };
  const auto classify = [](LongPoint p, LongPoint q) {
    if (p.x == q.x) return Line::Vertical;
    return p.y == q.y ? Line::Horizontal : Line::Sloped;
  };
  const auto slope = [](LongPoint p, LongPoint q) {
    return (double(p.y) - q.y) / (double(p.x) - q.x);
  };
  const Line first = classify(a1, a2), second = classify(b1, b2);
  const double m1 = first == Line::Sloped ? slope(a1, a2) : 0;
  const double m2 = second == Line::Sloped ? slope(b1, b2) : 0;
  if (first == second && (first != Line::Sloped || m1 == m2)) return std::nullopt;
  const double a = a1.y - m1 * a1.x;
  const double b = b1.y - m2 * b1.x;
  double x = 0, y = 0;
  if (first == Line::Sloped) {
    if (second == Line::Sloped) {
      x = (b - a) / (m1 - m2);
      y = a + m1 * x;
    } else if (second == Line::Horizontal) {
      y = b1.y;
      x = (b1.y - a) / m1;
    } else {
      x = b1.x;
      y = a + m1 * b1.x;
    }
  } else if (first == Line::Horizontal) {
    y = a1.y;
    x = second == Line::Sloped ? (a1.y - b) / m2 : b1.x;
  } else {
    x = a1.x;
    y = second == Line::Sloped ? b + m2 * a1.x : b1.y;
  }
  return LongPoint{Saturate<int32_t>(x), Saturate<int32_t>(y)};
}

}  // namespace crv
