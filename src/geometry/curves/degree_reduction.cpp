#include "geometry/curves/degree_reduction.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "base/arithmetic.h"
#include "geometry/curves/subdivide.h"

namespace crv {
namespace {

constexpr size_t kMaxSegmentPoints = 16;
constexpr double kSingularLimit = 1e-13;
// A piece's cubic may stray this far from it: the flattening tolerance of one unit, and one more
// for rounding the cubic's points to whole units.
constexpr double kFitTolerance = 2;
// Pieces are no shorter than 1/2^8 of their segment, so a segment gives at most 256 cubics.
constexpr int kMostSplits = 8;
// Where a cubic is compared with its piece: at t = i/16 between the ends.
constexpr int kStraySamples = 16;

DoublePoint Minus(DoublePoint a, DoublePoint b) { return {a.x - b.x, a.y - b.y}; }
double Dot(DoublePoint a, DoublePoint b) { return a.x * b.x + a.y * b.y; }

// `from` moved along `tangent` by `length`, or `from` itself for a negative length.
LongPoint AlongTangent(const LongPoint& from, DoublePoint tangent, double length) {
  if (!(length >= 0)) return from;
  return {Saturate<int32_t>(from.x + std::trunc(length * tangent.x)),
          Saturate<int32_t>(from.y + std::trunc(length * tangent.y))};
}

std::array<LongPoint, 3> FitPiece(std::span<const LongPoint> a) {
  const size_t m = a.size();
  const DoublePoint a0 = PointToDoublePoint(a[0]), a3 = PointToDoublePoint(a[m - 1]);
  const DoublePoint t0 = Minus(PointToDoublePoint(a[1]), a0);
  const DoublePoint t3 = Minus(PointToDoublePoint(a[m - 2]), a3);
  double c11 = 0, c12 = 0, c22 = 0, x1 = 0, x2 = 0;
  for (size_t j = 1; j <= m; ++j) {
    const double t = static_cast<double>(j) / static_cast<double>(m + 1);
    const DoublePoint q = BezierPointAtT(t, a);
    const auto b = CubicBernstein(t);
    const DoublePoint r = Minus(a0 * (b[0] + b[1]) + a3 * (b[2] + b[3]), q);
    c11 += b[1] * b[1] * Dot(t0, t0);
    c12 += b[1] * b[2] * Dot(t0, t3);
    c22 += b[2] * b[2] * Dot(t3, t3);
    x1 -= b[1] * Dot(r, t0);
    x2 -= b[2] * Dot(r, t3);
  }
  const auto lengths = SolveTangentLengths(c11, c12, c22, x1, x2, kSingularLimit);
  if (!lengths) return {a[0], a[m - 1], a[m - 1]};
  return {AlongTangent(a[0], t0, lengths->alpha), AlongTangent(a[m - 1], t3, lengths->beta),
          a[m - 1]};
}

// The piece's point at t, from its scaled points in double precision.
DoublePoint ExactPointAt(double t, std::span<const ScaledPoint> piece) {
  std::array<DoublePoint, kMaxSegmentPoints> p;
  const size_t m = piece.size();
  for (size_t i = 0; i < m; ++i) {
    p[i] = {std::ldexp(double(piece[i].x), -kSubdivisionShift),
            std::ldexp(double(piece[i].y), -kSubdivisionShift)};
  }
  for (size_t n = m; n > 1; --n)
    for (size_t i = 0; i + 1 < n; ++i) p[i] = p[i] + Minus(p[i + 1], p[i]) * t;
  return p[0];
}

// How far the cubic from `start` through `fit` strays from the piece, at parameters spread along
// both.
double Strays(const LongPoint& start, const std::array<LongPoint, 3>& fit,
              std::span<const ScaledPoint> piece) {
  const LongPoint cubic[] = {start, fit[0], fit[1], fit[2]};
  double furthest = 0;
  for (int i = 1; i < kStraySamples; ++i) {
    const double t = double(i) / kStraySamples;
    const DoublePoint d = Minus(BezierPointAtT(t, cubic), ExactPointAt(t, piece));
    furthest = std::max(furthest, std::hypot(d.x, d.y));
  }
  return furthest;
}

// Appends the cubic that fits the scaled piece after its first point, or those of its two halves
// when the piece must be split (`splits` more times at least) or its cubic strays too far.
bool AppendFittedPieces(PointArray& out, std::span<ScaledPoint> piece, int splits, int depth) {
  const size_t m = piece.size();
  if (splits <= 0) {
    std::array<LongPoint, kMaxSegmentPoints> rounded;
    for (size_t i = 0; i < m; ++i) rounded[i] = ScaleDown(piece[i]);
    const std::array<LongPoint, 3> fit = FitPiece(std::span(rounded).first(m));
    if (depth >= kMostSplits || Strays(rounded[0], fit, piece) <= kFitTolerance)
      return AppendPoints(out, fit);
  }
  std::array<ScaledPoint, kMaxSegmentPoints> second;
  SplitBezierSegment(piece, std::span(second).first(m));
  return AppendFittedPieces(out, piece, splits - 1, depth + 1) &&
         AppendFittedPieces(out, std::span(second).first(m), splits - 1, depth + 1);
}

}  // namespace

std::optional<TangentLengths> SolveTangentLengths(double c11, double c12, double c22, double x1,
                                                  double x2, double limit) {
  double c21 = c12;
  if (c11 == 0) {
    std::swap(c11, c21);
    std::swap(c12, c22);
    std::swap(x1, x2);
  }
  const double det = c11 * c22 - c12 * c21;
  if (!(std::fabs(det) >= limit) || !(std::fabs(c11) >= limit)) return std::nullopt;
  const double beta = (x2 * c11 - c21 * x1) / det;
  return TangentLengths{(x1 - c12 * beta) / c11, beta};
}

std::array<double, 4> CubicBernstein(double t) {
  const double s = 1 - t;
  return {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
}

DoublePoint BezierPointAtT(double t, std::span<const LongPoint> p) {
  const size_t n = p.size() - 1;
  const double s = 1 - t;
  if (n == 0) return PointToDoublePoint(p[0]);
  double power = 1;
  int32_t binomial = 1;
  DoublePoint sum = PointToDoublePoint(p[0]) * s;
  for (size_t i = 1; i < n; ++i) {
    power *= t;
    binomial = binomial * static_cast<int32_t>(n - i + 1) / static_cast<int32_t>(i);
    sum = (sum + PointToDoublePoint(p[i]) * (power * binomial)) * s;
  }
  return sum + PointToDoublePoint(p[n]) * (power * t);
}

bool FitCubicsToSegment(PointArray& out, std::span<const LongPoint> segment) {
  if (segment.size() < 4 || segment.size() > kMaxSegmentPoints) return false;
  std::array<ScaledPoint, kMaxSegmentPoints> scaled;
  for (size_t i = 0; i < segment.size(); ++i) scaled[i] = ScaleUp(segment[i]);
  // Quarters at least.
  return AppendFittedPieces(out, std::span(scaled).first(segment.size()), 2, 0);
}

bool HighDegreeBezierToCubic(PointArray& out, std::span<const LongPoint> points,
                             size_t points_per_segment) {
  if (points.empty()) return false;
  if (!AppendPoints(out, points.first(1))) return false;
  const size_t k = std::clamp<size_t>(points_per_segment, 2, kMaxSegmentPoints);
  bool ok = true;
  // Each segment starts at the joint the last one ended on; a lone joint ends the list.
  for (size_t i = 0; ok && i + 1 < points.size(); i += k - 1) {
    const auto segment = points.subspan(i, std::min(k, points.size() - i));
    ok = segment.size() >= 4 ? FitCubicsToSegment(out, segment) : AppendPoints(out, segment);
  }
  return ok;
}

}  // namespace crv
