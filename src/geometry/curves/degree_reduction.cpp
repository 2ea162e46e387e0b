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

DoublePoint Minus(DoublePoint a, DoublePoint b) { return {a.x - b.x, a.y - b.y}; }
double Dot(DoublePoint a, DoublePoint b) { return a.x * b.x + a.y * b.y; }

// `from` moved along `tangent` by `length`, or `from` itself for a negative length.
LongPoint AlongTangent(const LongPoint& from, DoublePoint tangent, double length) {
  if (!(length >= 0)) return from;
  return {Saturate<int32_t>(from.x + std::trunc(length * tangent.x)),
          Saturate<int32_t>(from.y + std::trunc(length * tangent.y))};
}

// The four quarter pieces of the segment, sharing their joints: 1 + 4·(m − 1) points.
std::vector<LongPoint> QuarterPieces(std::span<const LongPoint> segment) {
  const size_t m = segment.size();
  std::array<ScaledPoint, kMaxSegmentPoints> whole;
  for (size_t i = 0; i < m; ++i) whole[i] = ScaleUp(segment[i]);
  std::array<std::array<ScaledPoint, kMaxSegmentPoints>, 4> quarter;
  const auto first_half = std::span(whole).first(m);
  const auto second_half = std::span(quarter[2]).first(m);
  SplitBezierSegment(first_half, second_half);
  std::copy_n(whole.begin(), m, quarter[0].begin());
  SplitBezierSegment(std::span(quarter[0]).first(m), std::span(quarter[1]).first(m));
  SplitBezierSegment(std::span(quarter[2]).first(m), std::span(quarter[3]).first(m));
  std::vector<LongPoint> pieces{segment[0]};
  for (const auto& piece : quarter)
    for (size_t i = 1; i < m; ++i) pieces.push_back(ScaleDown(piece[i]));
  return pieces;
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
  const std::vector<LongPoint> pieces = QuarterPieces(segment);
  const size_t m = segment.size();
  bool ok = true;
  for (size_t piece = 0; ok && piece < 4; ++piece)
    ok = AppendPoints(out, FitPiece(std::span(pieces).subspan(piece * (m - 1), m)));
  return ok;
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
