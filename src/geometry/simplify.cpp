#include "geometry/simplify.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/arithmetic.h"

namespace crv {
namespace {

// The longest segment along which `SimplifyMode::Steps` yields grid positions.
constexpr int64_t kMaxSteppedSegment = 17;

// The walk below takes the small steps that follow for every position of every traced outline:
// they are inlined even in builds that inline little on their own (the sanitized ones), which
// would otherwise call out for each.

// -1, 0 or 1, without branches: the scan below takes the signs of every position it passes.
[[gnu::always_inline]] inline int64_t Sign(int64_t v) {
  return (v >> 63) | static_cast<int64_t>((0 - static_cast<uint64_t>(v)) >> 63);
}
[[gnu::always_inline]] inline Int128 Sign(Int128 v) { return (v > 0) - (v < 0); }

// An offset from the anchor in doubled coordinates, in 64 bits while the list's points lie within
// `kNarrowSpan` of one another (its products then fit), in 128 beyond.
template <typename T>
struct Vector {
  T x = 0;
  T y = 0;
};

template <typename T>
[[gnu::always_inline]] inline T Cross(Vector<T> a, Vector<T> b) {
  return a.x * b.y - a.y * b.x;
}

// The positions of a list in order, passing over repeats; in Steps mode with the grid positions
// along each short segment, one diagonal or axial step at a time, as along a traced outline.
// The first point is where the walk starts and is not among them. They are written from the
// start of `positions`, which grows as needed and never shrinks; the result is their number.
size_t MakePositions(std::span<const LongPoint> points, SimplifyMode mode,
                     std::vector<LongPoint>& positions) {
  // A segment adds at most kMaxSteppedSegment positions: room is made a segment at a time.
  constexpr size_t room = kMaxSteppedSegment;
  if (positions.size() < 2 * points.size() + room) positions.resize(2 * points.size() + room);
  LongPoint* out = positions.data();
  // Past this, a segment might not fit.
  LongPoint* roomEnd = out + (positions.size() - room);
  const bool steps = mode == SimplifyMode::Steps;
  LongPoint position = points.front();
  for (const LongPoint* target = points.data() + 1; target != points.data() + points.size();
       ++target) {
    if (*target == position) continue;
    if (out > roomEnd) {
      const size_t count = size_t(out - positions.data());
      positions.resize(2 * positions.size());
      out = positions.data() + count;
      roomEnd = positions.data() + (positions.size() - room);
    }
    if (steps) {
      const int64_t dx = int64_t{target->x} - position.x;
      const int64_t dy = int64_t{target->y} - position.y;
      const int64_t length = std::max(std::abs(dx), std::abs(dy));
      if (length <= kMaxSteppedSegment) {
        // Both coordinates step together, past the target on the shorter axis when the segment
        // is neither axial nor diagonal.
        const int32_t stepX = int32_t(Sign(dx)), stepY = int32_t(Sign(dy));
        for (int64_t i = 1; i < length; ++i) {
          position = {WrapAdd(position.x, stepX), WrapAdd(position.y, stepY)};
          *out++ = position;
        }
      }
    }
    position = *target;
    *out++ = position;
  }
  return size_t(out - positions.data());
}

// The two edges of the corridor around a position, seen from the anchor, in doubled
// coordinates: they reach the corners of the square of half-size t/2 around the position that lie
// furthest apart across the line of sight. Along an axis those are the two near corners; taking
// the middles of the far side there instead would narrow the corridor so much that a one-pixel
// staircase keeps every corner at tolerance 1.
template <typename T>
struct Wedge {
  Vector<T> left, right;
};

// The edges of the position at offset `v` for tolerance `t`, from the signs of the offset alone:
// a sideways step of t each way, and along an axis a step of t back toward the anchor.
template <typename T>
[[gnu::always_inline]] inline Wedge<T> WedgeOf(Vector<T> v, T t) {
  const T sx = Sign(v.x), sy = Sign(v.y);
  // A sign is odd when it is not zero: one odd sign of the two makes the offset axial.
  const T back = t * ((sx ^ sy) & 1);
  const Vector<T> near{v.x - back * sx, v.y - back * sy};
  return {{near.x + t * sy, near.y - t * sx}, {near.x - t * sy, near.y + t * sx}};
}

template <typename T>
[[gnu::always_inline]] inline Vector<T> Sum(Vector<T> a, Vector<T> b) {
  return {a.x + b.x, a.y + b.y};
}

// Between the edges, the edges included, and on the near side of the anchor (`middle` is the sum
// of the edges): both cross products at least zero and the product with the middle above zero,
// so none of the three (the last less one) has its sign bit.
template <typename T>
[[gnu::always_inline]] inline bool Within(Vector<T> w, const Wedge<T>& wedge, Vector<T> middle) {
  const T side = middle.x * w.x + middle.y * w.y;
  return (Cross(wedge.left, w) | Cross(w, wedge.right) | (side - 1)) >= 0;
}

template <typename T>
[[gnu::always_inline]] inline Vector<T> Doubled(LongPoint p, LongPoint anchor) {
  return {2 * (T{p.x} - anchor.x), 2 * (T{p.y} - anchor.y)};
}

template <typename T>
[[gnu::always_inline]] inline T SquaredLength(Vector<T> v) {
  return v.x * v.x + v.y * v.y;
}

// The walk over the positions, keeping each end as far along as its corridor reaches; the points
// kept after the first are written from the start of `positions`, behind the walk. Their number,
// the first counted.
template <typename T>
size_t Walk(LongPoint first, std::vector<LongPoint>& positions, size_t count, uint16_t tolerance) {
  LongPoint* const keptAfterFirst = positions.data();
  const LongPoint* next = positions.data();
  const LongPoint* const last = next + count;
  size_t kept = 1;
  LongPoint anchor = first;
  const T t = tolerance;
  while (next < last) {
    LongPoint end = *next++;
    const LongPoint* candidate = next;
    Wedge<T> wedge = WedgeOf(Doubled<T>(end, anchor), t);
    Vector<T> middle = Sum(wedge.left, wedge.right);
    T d = SquaredLength(Doubled<T>(end, anchor));
    while (next < last) {
      const LongPoint position = *next++;
      const Vector<T> w = Doubled<T>(position, anchor);
      const Wedge<T> edges = WedgeOf(w, t);
      const T dw = SquaredLength(w);
      const bool inside = dw >= d && Within(w, wedge, middle);
      if (inside) {
        end = position;
        candidate = next;
      }
      const bool narrowLeft = Within(edges.left, wedge, middle);
      const bool narrowRight = Within(edges.right, wedge, middle);
      if (narrowLeft) wedge.left = edges.left;
      if (narrowRight) wedge.right = edges.right;
      if (narrowLeft || narrowRight) middle = Sum(wedge.left, wedge.right);
      d = dw;
      if (!inside && !narrowLeft && !narrowRight) break;
    }
    next = candidate;
    keptAfterFirst[kept++ - 1] = end;
    anchor = end;
  }
  return kept;
}

// Points no further apart than this on either axis, with the steps Steps mode takes past a
// segment's end, keep the walk's arithmetic within 64 bits: doubled offsets of 2^30 at most,
// corridor edges a tolerance beyond and their sum twice as far, so that every product and sum
// stays under 2^63.
constexpr int64_t kNarrowSpan = (int64_t{1} << 29) - 2 * kMaxSteppedSegment - 2;

bool IsNarrow(std::span<const LongPoint> points) {
  int32_t lowX = points[0].x, highX = lowX, lowY = points[0].y, highY = lowY;
  for (const LongPoint& p : points) {
    lowX = std::min(lowX, p.x);
    highX = std::max(highX, p.x);
    lowY = std::min(lowY, p.y);
    highY = std::max(highY, p.y);
  }
  // Steps past a segment's end wrap around within this distance of the 32-bit limits.
  constexpr auto kLowest = static_cast<int32_t>(INT32_MIN + kMaxSteppedSegment);
  constexpr auto kHighest = static_cast<int32_t>(INT32_MAX - kMaxSteppedSegment);
  return int64_t{highX} - lowX <= kNarrowSpan && int64_t{highY} - lowY <= kNarrowSpan &&
         lowX >= kLowest && lowY >= kLowest && highX <= kHighest && highY <= kHighest;
}

}  // namespace

size_t SimplifyPoints(std::span<LongPoint> points, SimplifyMode mode, uint16_t tolerance) {
  std::vector<LongPoint> positions;
  return SimplifyPoints(points, mode, tolerance, positions);
}

size_t SimplifyPoints(std::span<LongPoint> points, SimplifyMode mode, uint16_t tolerance,
                      std::vector<LongPoint>& positions) {
  if (points.size() <= 2) return points.size();
  // The walk reads positions of its own. The points kept after the first are written over the
  // positions already passed (the n-th at index n - 1 at most, behind the walk), and reach the
  // list at the end: in Steps mode more points can be kept than the list has, and then the list
  // stays as it is, the outline it describes unchanged.
  const size_t count = MakePositions(points, mode, positions);
  const size_t kept = IsNarrow(points) ? Walk<int64_t>(points[0], positions, count, tolerance)
                                       : Walk<Int128>(points[0], positions, count, tolerance);
  if (kept > points.size()) return points.size();
  std::copy_n(positions.data(), kept - 1, points.begin() + 1);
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
