/*
 * Finds bounding rectangles by starting from points known to lie on the curve and widening them to
 * the places where x or y turns. Bezier lists are handled segment by segment, with the turning
 * points taken from the roots of a quadratic; curves through points are handled as overlapping
 * triples, each treated as a parabola. Parameters run from 0 to 1024 along a segment, and x and y
 * are treated separately throughout.
 */
#include "geometry/curves/bounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "base/arithmetic.h"
#include "geometry/curves/kernels.h"
#include "geometry/point_kernels.h"
#include "geometry/wide_math.h"

namespace crv {
namespace {

// Parameter 0 is left out: it is the start point, which the bounds already hold, and also what the
// solver returns when there is no root.
constexpr bool IsInnerParameter(int32_t t) { return t >= 1 && t <= kCurveParameterOne; }

// Widens `bounds` to the extremes of one coordinate of the cubic q. `coordinate` picks x or y.
template <int32_t LongPoint::*coordinate, int32_t LongRect::*low, int32_t LongRect::*high>
void WidenByExtremes(const std::array<LongPoint, 4>& q, LongRect& bounds) {
  const int64_t v0 = q[0].*coordinate, v1 = q[1].*coordinate, v2 = q[2].*coordinate,
                v3 = q[3].*coordinate;
  // The quadratic is the cubic's derivative divided by 3, so its roots are the extremes. For 0,
  // 100, 100, 0 it gives a = 0, b = -200, c = 100, so t = 512 and the curve peaks at 75.
  const QuadraticRoots roots =
      SolveQuadraticT(static_cast<double>(3 * (v1 - v2) - v0 + v3),
                      static_cast<double>(2 * (v0 - 2 * v1 + v2)), static_cast<double>(v1 - v0));
  const auto widen = [&](int16_t t) {
    const int32_t v = BezierCoordinateAt(t, v0, v1, v2, v3);
    bounds.*low = std::min(bounds.*low, v);
    bounds.*high = std::max(bounds.*high, v);
  };
  if (IsInnerParameter(roots.first)) widen(roots.first);
  if (roots.second != roots.first && IsInnerParameter(roots.second)) widen(roots.second);
}

// Widens `bounds`, which hold the segment's ends, to its extremes in one coordinate, sought
// forward and backward. A point of the segment is a mean of its control points, so when both
// inner control points lie within the bounds there is nothing to seek.
template <int32_t LongPoint::*coordinate, int32_t LongRect::*low, int32_t LongRect::*high>
void AddSegmentExtremes(const std::array<LongPoint, 4>& q, LongRect& bounds) {
  const auto within = [&](const LongPoint& p) {
    return p.*coordinate >= bounds.*low && p.*coordinate <= bounds.*high;
  };
  if (within(q[1]) && within(q[2])) return;
  WidenByExtremes<coordinate, low, high>(q, bounds);
  // The reversed points trace the same curve with t counted from the other end, so where rounding
  // falls differently the bounds take in both results.
  WidenByExtremes<coordinate, low, high>({q[3], q[2], q[1], q[0]}, bounds);
}

// The vertex parameter of the parabola through a (t = 0), b (512) and c (1024), or nothing.
std::optional<int32_t> VertexParameter(int64_t a, int64_t b, int64_t c) {
  const int64_t den = a - 2 * b + c;
  if (den == 0) return std::nullopt;
  // Half of den is added to round the quotient. For 0, 100, 0, den is -200 and 512.5 truncates to
  // 512.
  const int64_t t = (256 * (3 * a - 4 * b + c) + den / 2) / den;
  // Clamped before narrowing, since a nearly straight triple can put the vertex beyond 32 bits,
  // where a bare cast could wrap into the valid range.
  if (!IsInnerParameter(static_cast<int32_t>(std::clamp<int64_t>(t, -1, 2048))))
    return std::nullopt;
  return static_cast<int32_t>(t);
}

void AddParabolaExtremes(const LongPoint& p0, const LongPoint& p1, const LongPoint& p2,
                         LongRect& bounds) {
  // Starts at p0, already inside the bounds, so a coordinate without a vertex adds nothing. x and
  // y may come from different parameters, so e need not lie on the curve.
  LongPoint e = p0;
  if (const auto t = VertexParameter(p0.x, p1.x, p2.x)) e.x = CurvePointAt3(*t, p0, p1, p2).x;
  if (const auto t = VertexParameter(p0.y, p1.y, p2.y)) e.y = CurvePointAt3(*t, p0, p1, p2).y;
  ExtendRectByPoints(bounds, std::span(&e, 1));
}

LongRect TripleBounds(const LongPoint& p0, const LongPoint& p1, const LongPoint& p2) {
  const LongPoint triple[] = {p0, p1, p2};
  LongRect bounds = PointsBounds(triple);
  AddParabolaExtremes(p0, p1, p2, bounds);
  AddParabolaExtremes(p2, p1, p0, bounds);
  return bounds;
}

}  // namespace

QuadraticRoots SolveQuadraticT(double a, double b, double c) {
  if (a != 0) {
    // Without real roots the discriminant counts as 0, which yields the parameter -b / 2a.
    // Evaluating the curve there still gives one of its points, so the bounds do not grow beyond
    // it.
    const double discriminant = std::max(b * b + -4 * c * a, 0.0);
    const double root = std::sqrt(discriminant);
    // The a in the numerator adds one half to t, so truncation rounds a positive t to the nearest
    // step.
    return {Saturate<int16_t>((a + 1024 * (root - b)) / (2 * a)),
            Saturate<int16_t>((a + 1024 * -(b + root)) / (2 * a))};
  }
  if (b != 0) {
    const int16_t t = Saturate<int16_t>((-1024 * c + 0.5 * b) / b);
    return {t, t};
  }
  return {};
}

QuadraticRoots SolveQuadraticTInt(int32_t a, int32_t b, int32_t c) {
  if (a == 0) {
    if (b == 0) return {};
    const int16_t t = Wrap<int16_t>((int64_t{b} / 2 - int64_t{1024} * c) / b);
    return {t, t};
  }
  const int64_t discriminant = std::max<int64_t>(int64_t{b} * b - 4 * (int64_t{a} * c), 0);
  const uint32_t fixed = SqrtLong(Saturate<uint32_t>(discriminant));
  // The square root carries 16 fraction bits; bit 15 is the half, so 1.73 becomes 2.
  const int64_t root = (fixed >> 16) + ((fixed & 0x8000) != 0);
  // Roots beyond 16 bits wrap here, where the double version saturates them.
  return {Wrap<int16_t>(((root - b) * 1024 + a) / (2 * int64_t{a})),
          Wrap<int16_t>((a - (b + root) * 1024) / (2 * int64_t{a}))};
}

LongRect BezierBounds(std::span<const LongPoint> p) {
  LongRect bounds = kEmptyLongRect;
  if (p.size() < 4) return bounds;
  // Points after the last whole segment are ignored: 9 points make 2 segments and use the first 7.
  const size_t segments = (p.size() - 1) / 3;
  // The segment ends first, so that a segment within them is passed over.
  for (size_t k = 0; k <= segments; ++k) ExtendRectByPoints(bounds, p.subspan(3 * k, 1));
  for (size_t k = 0; k < segments; ++k) {
    const std::array q{p[3 * k], p[3 * k + 1], p[3 * k + 2], p[3 * k + 3]};
    AddSegmentExtremes<&LongPoint::x, &LongRect::left, &LongRect::right>(q, bounds);
    AddSegmentExtremes<&LongPoint::y, &LongRect::top, &LongRect::bottom>(q, bounds);
  }
  return bounds;
}

LongRect CurveBounds(std::span<const LongPoint> p) {
  const size_t n = p.size();
  if (n < 3) return PointsBounds(p);
  LongRect bounds = kEmptyLongRect;
  // Equal ends mean a closed curve, so the triple across the joint is added, with p[0] in its
  // middle.
  if (p[0] == p[n - 1]) bounds = TripleBounds(p[n - 2], p[0], p[1]);
  for (size_t i = 0; i + 2 < n; ++i)
    UnionLongRect(bounds, TripleBounds(p[i], p[i + 1], p[i + 2]), bounds);
  return bounds;
}

}  // namespace crv
