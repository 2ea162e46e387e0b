/*
 * Turns Bezier segments into polylines by halving them recursively, first half before second, so
 * that points come out in curve order. Each accepted piece contributes its end point only, which
 * is why the start point has to be appended before the recursion begins. Cubics are halved until
 * they pass a flatness test, in scaled coordinates or, if a coordinate is large, in plain ones
 * with a tighter depth limit. Segments of higher degree are halved to one fixed depth taken from
 * the length of their control polygon.
 */
#include "geometry/curves/subdivide.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "base/arithmetic.h"

namespace crv {
namespace {

using Cubic = std::array<ScaledPoint, 4>;

// Coordinates beyond this magnitude are subdivided unscaled.
constexpr int64_t kLargeCoordinate = 32768;
// The unscaled subdivision splits at most 15 times.
constexpr int kUnscaledDepth = 16;
// A scaled subdivision converges long before this; it guards a tolerance that never is reached.
constexpr int kScaledDepth = 40;
constexpr int kMaxUniformLevel = 16;

// The shift rounds down for negative sums too: the midpoint of −3 and 0 is −2.
int64_t Mid(int64_t a, int64_t b) { return (a + b) >> 1; }
ScaledPoint Mid(const ScaledPoint& a, const ScaledPoint& b) {
  return {Mid(a.x, b.x), Mid(a.y, b.y)};
}

// The octagonal approximation of the distance.
uint64_t Distance(const ScaledPoint& a, const ScaledPoint& b) {
  // The longer side plus 7/16 of the shorter one, without a square root: sides of 400 and 300 give
  // 400 + 150 − 18 = 532 where the true length is 500.
  const int64_t dx = std::llabs(a.x - b.x), dy = std::llabs(a.y - b.y);
  const int64_t longer = std::max(dx, dy), shorter = std::min(dx, dy);
  return static_cast<uint64_t>(longer + (shorter >> 1) - (shorter >> 4));
}

// The segment turns both ways. The differences are reduced as if scaled, also for an unscaled
// segment, as stored drawings were flattened that way.
bool TurnsBothWays(const Cubic& q) {
  // Rounds to the nearest multiple of 16384 and divides by it. In an unscaled segment a difference
  // of 8000 therefore becomes 0, and small bends no longer count as turns.
  const auto r = [](int64_t v) { return (v + 8192) >> 14; };
  const Int128 a = Int128{r(q[1].x - q[0].x)} * r(q[2].y - q[1].y) -
                   Int128{r(q[2].x - q[1].x)} * r(q[1].y - q[0].y);
  const Int128 b = Int128{r(q[2].x - q[1].x)} * r(q[3].y - q[2].y) -
                   Int128{r(q[3].x - q[2].x)} * r(q[2].y - q[1].y);
  // The cross products give the turn at each inner control point, and opposite signs mean an S
  // shape. A zero product, as from a straight or vanished edge, is no turn.
  return (a > 0 && b < 0) || (a < 0 && b > 0);
}

// Compares the middle of the chord with the middle of the two controls; the curve's own middle is
// off the chord by 3/4 of that distance. In a symmetric S such as (0,0), (10,30), (20,−30), (30,0)
// both middles are (15,0), so such a curve would pass as flat. That is why TurnsBothWays is asked
// first.
bool ChordIsFlat(const Cubic& q, uint64_t tolerance) {
  return Distance(Mid(q[0], q[3]), Mid(q[1], q[2])) <= tolerance;
}

// SplitBezierSegment for a cubic, written out.
std::pair<Cubic, Cubic> Split(const Cubic& q) {
  const ScaledPoint m01 = Mid(q[0], q[1]), m12 = Mid(q[1], q[2]), m23 = Mid(q[2], q[3]);
  const ScaledPoint m012 = Mid(m01, m12), m123 = Mid(m12, m23);
  const ScaledPoint m = Mid(m012, m123);
  // Both halves hold the same point m, so they meet without a gap.
  return {Cubic{q[0], m01, m012, m}, Cubic{m, m123, m23, q[3]}};
}

bool AppendOne(PointArray& out, const LongPoint& p, bool merged) {
  return merged ? AppendPointMerged(out, p) : AppendPoints(out, std::span(&p, 1));
}

// The tolerance must be in the units of the cubic: shifted up for Scaled, plain for Unscaled.
// `scaled` has to match, as it decides whether emitted points are scaled down.
class CubicSubdivision {
 public:
  CubicSubdivision(PointArray& out, uint64_t tolerance, bool scaled)
      : out_(out), tolerance_(tolerance), scaled_(scaled) {}

  bool Scaled(const Cubic& q, bool s_turn, int depth) {
    bool flat;
    if (s_turn && TurnsBothWays(q)) {
      // An S-shaped piece is accepted only when both end arms are shorter than the tolerance,
      // since the chord test can't judge it.
      flat = Distance(q[0], q[1]) < tolerance_ && Distance(q[2], q[3]) < tolerance_;
    } else {
      // Once a piece bends one way only, so do its halves, and the S test is left out for the rest
      // of this branch.
      s_turn = false;
      flat = ChordIsFlat(q, tolerance_);
    }
    if (flat || depth == 0) return Emit(q[3], true);
    const auto [first, second] = Split(q);
    return Scaled(first, s_turn, depth - 1) && Scaled(second, s_turn, depth - 1);
  }

  bool Unscaled(const Cubic& q, bool s_turn, int depth) {
    // Counted down before any test, so a piece that reaches the limit is emitted however curved it
    // is. One that is still on the S branch then goes in through the plain append.
    if (--depth == 0) return Emit(q[3], !s_turn);
    // Unlike in Scaled, an S-shaped piece is split here whatever its size, until it stops turning
    // both ways or the depth runs out.
    if (s_turn && TurnsBothWays(q)) {
      const auto [first, second] = Split(q);
      return Unscaled(first, true, depth) && Unscaled(second, true, depth);
    }
    if (ChordIsFlat(q, tolerance_)) return Emit(q[3], true);
    const auto [first, second] = Split(q);
    return Unscaled(first, false, depth) && Unscaled(second, false, depth);
  }

 private:
  // The narrowing of unscaled values loses nothing, because midpoints stay between the original
  // 32-bit coordinates.
  bool Emit(const ScaledPoint& p, bool merged) {
    const LongPoint point =
        scaled_ ? ScaleDown(p) : LongPoint{static_cast<int32_t>(p.x), static_cast<int32_t>(p.y)};
    return AppendOne(out_, point, merged);
  }

  PointArray& out_;
  uint64_t tolerance_;
  bool scaled_;
};

bool IsLarge(std::span<const LongPoint> p) {
  return std::any_of(p.begin(), p.end(), [](const LongPoint& q) {
    return std::llabs(q.x) > kLargeCoordinate || std::llabs(q.y) > kLargeCoordinate;
  });
}

// The depth of the uniform split: one level more per factor 4 of control-polygon length.
int UniformLevel(std::span<const LongPoint> p) {
  uint64_t length = 0;
  for (size_t i = 1; i < p.size(); ++i)
    length += Distance({p[i - 1].x, p[i - 1].y}, {p[i].x, p[i].y});
  int level = 0;
  // Halving a piece cuts its deviation from the chord to about a quarter, hence the factor 4. A
  // length of 100 goes to 25, 6, 1 and 0, which is level 4 and leads to 2^3 = 8 pieces. A length
  // of 0 gives level 0.
  while (length != 0 && level < kMaxUniformLevel) {
    const uint64_t old = length;
    length >>= 2;
    ++level;
    if (old <= 3) break;
  }
  return level;
}

class UniformSplit {
 public:
  explicit UniformSplit(PointArray& out) : out_(out) {}

  bool Run(std::span<ScaledPoint> piece, int depth) {
    if (depth == 0) {
      const LongPoint end = ScaleDown(piece.back());
      return AppendPoints(out_, std::span(&end, 1));
    }
    // Each level needs buffers of its own: SplitBezierSegment overwrites its input, and the second
    // half has to survive the recursion into the first.
    std::array<ScaledPoint, 16> first, second;
    std::copy(piece.begin(), piece.end(), first.begin());
    const auto a = std::span(first).first(piece.size()), b = std::span(second).first(piece.size());
    SplitBezierSegment(a, b);
    return Run(a, depth - 1) && Run(b, depth - 1);
  }

 private:
  PointArray& out_;
};

}  // namespace

ScaledPoint ScaleUp(const LongPoint& p) {
  return {int64_t{p.x} << kSubdivisionShift, int64_t{p.y} << kSubdivisionShift};
}

LongPoint ScaleDown(const ScaledPoint& p) {
  const auto down = [](int64_t v) {
    // Adds half a unit before the flooring shift: 24576, which is 1.5, becomes 2, and −24576
    // becomes −1.
    return Saturate<int32_t>((v + (1 << (kSubdivisionShift - 1))) >> kSubdivisionShift);
  };
  return {down(p.x), down(p.y)};
}

void SplitBezierSegment(std::span<ScaledPoint> points, std::span<ScaledPoint> second) {
  const size_t n = points.size() - 1;
  std::array<ScaledPoint, 16> work;
  std::copy(points.begin(), points.end(), work.begin());
  second[n] = work[n];
  for (size_t level = 1; level <= n; ++level) {
    // Works in place, as each step reads only entries not yet overwritten at this level. After a
    // level, work[0] is the next point of the first half and work[n − level] the next one of the
    // second half, counted from its end. At level n both are the shared split point. `points` must
    // not be empty, since n is its size less one.
    for (size_t i = 0; i + level <= n; ++i) work[i] = Mid(work[i], work[i + 1]);
    points[level] = work[0];
    second[n - level] = work[n - level];
  }
}

bool FlattenCubicSegment(PointArray& out, const LongPoint* p, uint32_t tolerance) {
  const std::span<const LongPoint> points(p, 4);
  if (!AppendPoints(out, std::span(p, 1))) return false;
  // A tolerance of 0 would never be met.
  const uint64_t tolerance_units = std::max<uint32_t>(tolerance, 1);
  bool result;
  if (IsLarge(points)) {
    const Cubic q{
        ScaledPoint{p[0].x, p[0].y}, {p[1].x, p[1].y}, {p[2].x, p[2].y}, {p[3].x, p[3].y}};
    result = CubicSubdivision(out, tolerance_units, false).Unscaled(q, true, kUnscaledDepth);
  } else {
    const Cubic q{ScaleUp(p[0]), ScaleUp(p[1]), ScaleUp(p[2]), ScaleUp(p[3])};
    result = CubicSubdivision(out, tolerance_units << kSubdivisionShift, true)
                 .Scaled(q, true, kScaledDepth);
  }
  // Appended even if the subdivision failed; the failure is still returned.
  const bool end_appended = AppendPoints(out, std::span(&p[3], 1));
  return result && end_appended;
}

bool FlattenHighDegreeSegment(PointArray& out, std::span<const LongPoint> p, uint32_t) {
  // Wide coordinates make the centring that 32-bit arithmetic needs for far segments
  // unnecessary: a translation by whole units commutes with the floor midpoints exactly.
  if (!AppendPoints(out, p.first(1))) return false;
  std::array<ScaledPoint, 16> scaled;
  const size_t k = std::min<size_t>(p.size(), scaled.size());
  for (size_t i = 0; i < k; ++i) scaled[i] = ScaleUp(p[i]);
  const auto piece = std::span(scaled).first(k);
  const int level = UniformLevel(p.first(k));
  // Level 0, where all control points coincide, is raised to depth 0 and yields the end point
  // alone.
  return UniformSplit(out).Run(piece, std::max(level - 1, 0));
}

}  // namespace crv
