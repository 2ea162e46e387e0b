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

// The positions of a list, one by one. Copies remember a place to come back to.
class Walker {
 public:
  Walker(std::span<const LongPoint> points, SimplifyMode mode)
      : points_(points), mode_(mode), position_(points.front()) {}

  bool HasNext() {
    if (!inSegment_) {
      while (next_ < points_.size() && points_[next_] == position_) ++next_;
    }
    return inSegment_ || next_ < points_.size();
  }

  // Call only when `HasNext()`.
  LongPoint Next() {
    if (!inSegment_) {
      const LongPoint target = points_[next_];
      const int64_t dx = int64_t{target.x} - position_.x;
      const int64_t dy = int64_t{target.y} - position_.y;
      const int64_t length = std::max(std::abs(dx), std::abs(dy));
      const bool stepped = mode_ == SimplifyMode::Steps && length <= kMaxSteppedSegment;
      remaining_ = stepped && length > 1 ? length - 1 : 0;
      step_ = {Sign(dx), Sign(dy)};
      inSegment_ = true;
    }
    if (remaining_ > 0) {
      // Both coordinates step together, as along the diagonal and axial steps of a traced outline.
      --remaining_;
      position_ = {static_cast<int32_t>(position_.x + step_.x),
                   static_cast<int32_t>(position_.y + step_.y)};
      return position_;
    }
    inSegment_ = false;
    position_ = points_[next_++];
    return position_;
  }

 private:
  std::span<const LongPoint> points_;
  SimplifyMode mode_;
  LongPoint position_;
  size_t next_ = 1;
  bool inSegment_ = false;
  int64_t remaining_ = 0;
  Vector step_;
};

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
  // Kept points overwrite the list behind the walker. In Steps mode the walker yields positions
  // that are not in the list, so more points can be kept than it has read: it reads a copy.
  std::vector<LongPoint> copy;
  if (mode == SimplifyMode::Steps) copy.assign(points.begin(), points.end());
  Walker walker(mode == SimplifyMode::Steps ? std::span<const LongPoint>(copy) : points, mode);
  size_t kept = 1;
  LongPoint anchor = points[0];
  const int64_t t = tolerance;
  while (walker.HasNext()) {
    LongPoint end = walker.Next();
    Walker candidate = walker;
    Vector v = Doubled(end, anchor);
    Wedge wedge = WedgeOf(v, t);
    int64_t d = SquaredLength(v);
    while (walker.HasNext()) {
      const LongPoint next = walker.Next();
      const Vector w = Doubled(next, anchor);
      const Wedge edges = WedgeOf(w, t);
      const int64_t dw = SquaredLength(w);
      const bool inside = dw >= d && Within(w, wedge);
      if (inside) {
        end = next;
        candidate = walker;
      }
      const bool narrowLeft = Within(edges.left, wedge);
      const bool narrowRight = Within(edges.right, wedge);
      if (narrowLeft) wedge.left = edges.left;
      if (narrowRight) wedge.right = edges.right;
      d = dw;
      if (!inside && !narrowLeft && !narrowRight) break;
    }
    walker = candidate;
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
