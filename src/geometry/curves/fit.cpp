/*
 * Turns a list of points into a chain of cubic Beziers, stored as one start point followed by
 * three points per cubic. The list may first be thinned, then it is cut at corners, and each run
 * between corners is fitted by least squares with fixed end directions. A run that strays too far
 * is split at its worst point and both parts are fitted again. Fitting appends only what follows a
 * run's first point, so the caller must have stored that point already, and runs must be fitted in
 * order. A failed append ends the work and gives no result.
 */
#include "geometry/curves/fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/arithmetic.h"
#include "geometry/curves/degree_reduction.h"
#include "geometry/simplify.h"
#include "geometry/trig.h"

namespace crv {
namespace {

// Higher levels find fewer corners, because the angle limit falls while the length ratio, in
// 1/65536 units, rises. The first row makes a corner of every point, as no interior angle exceeds
// 1800.
constexpr SmoothingLevel kSmoothingTable[] = {
    {1800, 0x10000}, {1400, 0x2F000}, {1380, 0x31000}, {1357, 0x33000}, {1331, 0x35000},
    {1301, 0x37000}, {1268, 0x39000}, {1231, 0x3B000}, {1191, 0x3D000}, {1147, 0x3F000},
    {1100, 0x40000}, {1052, 0x41000}, {998, 0x43000},  {938, 0x45000},  {872, 0x47000},
    {800, 0x49000},  {722, 0x4B000},  {638, 0x4D000},  {548, 0x4F000},  {452, 0x51000},
    {0, 0x7FFFFFFF}};

constexpr double kSingularLimit = 1e-10;
// Runs of at most this many points are accepted whatever their error.
constexpr size_t kAlwaysAcceptedRun = 7;
// Marks a closed list at the head of its corner list.
constexpr int32_t kClosedMarker = -1;

DoublePoint Minus(DoublePoint a, DoublePoint b) { return {a.x - b.x, a.y - b.y}; }
double Dot(DoublePoint a, DoublePoint b) { return a.x * b.x + a.y * b.y; }
DoublePoint Direction(const LongPoint& from, const LongPoint& to) {
  return Minus(PointToDoublePoint(to), PointToDoublePoint(from));
}

// Approximates the length without a square root: legs of 4 and 3 give 4 + 1 = 5, legs of 10 and 10
// give 15 instead of about 14.1.
int64_t ChordLength(const LongPoint& a, const LongPoint& b) {
  const int64_t dx = std::llabs(int64_t{b.x} - a.x), dy = std::llabs(int64_t{b.y} - a.y);
  return std::max(dx, dy) + std::min(dx, dy) / 2;
}

std::array<LongPoint, 3> ThirdsOfChord(const LongPoint& p0, const LongPoint& p3) {
  const DoublePoint a = PointToDoublePoint(p0), b = PointToDoublePoint(p3);
  return {DoublePointToPoint(b * (1.0 / 3) + a * (2.0 / 3)),
          DoublePointToPoint(b * (2.0 / 3) + a * (1.0 / 3)), p3};
}

// The tangent is not of unit length, so `length` is a multiple of that vector and not a distance.
// The same holds for the solved alpha and beta.
LongPoint AlongTangent(const LongPoint& from, DoublePoint tangent, double length) {
  return {Saturate<int32_t>(from.x + std::trunc(length * tangent.x)),
          Saturate<int32_t>(from.y + std::trunc(length * tangent.y))};
}

// A cubic fitted to a run of points, with the parameters at which its points were placed.
struct FittedCubic {
  std::array<LongPoint, 3> points;  // the two control points and the end
  std::vector<double> parameters;   // for every point of the run
};

std::vector<double> ChordParameters(std::span<const LongPoint> p) {
  std::vector<double> u(p.size(), 0.0);
  double total = 0;
  for (size_t i = 1; i < p.size(); ++i) {
    total += static_cast<double>(ChordLength(p[i - 1], p[i]));
    u[i] = total;
  }
  // Points that all coincide have no length to divide by, and get parameter 0 throughout.
  for (double& value : u) value = total > 0 ? value / total : 0;
  return u;
}

FittedCubic GenerateBezier(std::span<const LongPoint> run, DoublePoint t1,
                           DoublePoint end_tangent) {
  std::vector<LongPoint> points(run.begin(), run.end());
  if (points.size() == 3) {
    // Too few points to steer two tangents: the legs' midpoints are fitted too.
    points = {run[0], Halfway(run[0], run[1]), run[1], Halfway(run[1], run[2]), run[2]};
  }
  const size_t m = points.size();
  const std::vector<double> u = ChordParameters(points);
  // Callers in the splitting fit give the end direction along the path; the control point lies
  // back from the end, hence the reversal.
  const DoublePoint t2{-end_tangent.x, -end_tangent.y};
  const DoublePoint p0 = PointToDoublePoint(points[0]), p3 = PointToDoublePoint(points[m - 1]);
  double c11 = 0, c12 = 0, c22 = 0, x1 = 0, x2 = 0;
  // Each interior point adds its equation for the two lengths. `r` is the miss that remains with
  // both control points on the end points, and the lengths are chosen to cancel it. The end points
  // are met exactly and have nothing to add.
  for (size_t i = 1; i + 1 < m; ++i) {
    const auto b = CubicBernstein(u[i]);
    const DoublePoint r =
        Minus(p0 * (b[0] + b[1]) + p3 * (b[2] + b[3]), PointToDoublePoint(points[i]));
    c11 += b[1] * b[1] * Dot(t1, t1);
    c12 += b[1] * b[2] * Dot(t1, t2);
    c22 += b[2] * b[2] * Dot(t2, t2);
    x1 -= b[1] * Dot(r, t1);
    x2 -= b[2] * Dot(r, t2);
  }
  // The thirds of the chord remain as control points when the system is singular. The parameters
  // come from `run` and not from the padded list, because the error check indexes them by the
  // run's own points.
  FittedCubic fit{ThirdsOfChord(points[0], points[m - 1]), ChordParameters(run)};
  if (const auto lengths = SolveTangentLengths(c11, c12, c22, x1, x2, kSingularLimit)) {
    // A negative length would send the curve off against its tangent, so the control point falls
    // back onto the end point.
    fit.points[0] = lengths->alpha >= 0 ? AlongTangent(points[0], t1, lengths->alpha) : points[0];
    fit.points[1] =
        lengths->beta < 0 ? points[m - 1] : AlongTangent(points[m - 1], t2, lengths->beta);
  }
  return fit;
}

class CubicFitter {
 public:
  CubicFitter(PointArray& out, int32_t tolerance) : out_(out), tolerance_(tolerance) {}

  bool FitCubic(std::span<const LongPoint> run, DoublePoint t1, DoublePoint t2) {
    const size_t m = run.size();
    if (m < 2) return true;
    if (m == 2) return AppendPoints(out_, ThirdsOfChord(run[0], run[1]));
    const FittedCubic fit = GenerateBezier(run, t1, t2);
    const std::array<LongPoint, 4> cubic{run[0], fit.points[0], fit.points[1], fit.points[2]};
    double worst = 0;
    size_t split = 0;
    // The split index stays between 2 and m − 3, so both parts keep at least three points and are
    // shorter than the run, which ends the recursion. A run of 8 tests points 2 to 5.
    for (size_t i = 2; m > 4 && i + 3 <= m; ++i) {
      const DoublePoint q = BezierPointAtT(fit.parameters[i], cubic);
      const double error = std::hypot(q.x - run[i].x, q.y - run[i].y);
      if (error > worst) {
        worst = error;
        split = i;
      }
    }
    // With no split point the fit is accepted even for a negative tolerance, which also keeps
    // `split - 1` below from wrapping around.
    if (m <= kAlwaysAcceptedRun || worst <= tolerance_ || split == 0)
      return AppendPoints(out_, fit.points);
    // Both parts contain the split point and share the tangent through its neighbours, so the
    // curve has no kink there.
    const DoublePoint tangent = Direction(run[split - 1], run[split + 1]);
    return FitCubic(run.first(split + 1), t1, tangent) && FitCubic(run.subspan(split), tangent, t2);
  }

 private:
  PointArray& out_;
  double tolerance_;
};

// A closer estimate than the one used for parameters: legs of 100 and 100 give 100 + 50 − 6 = 144,
// against about 141.4.
int64_t LegLength(const LongPoint& a, const LongPoint& b) {
  const int64_t dx = std::llabs(int64_t{b.x} - a.x), dy = std::llabs(int64_t{b.y} - a.y);
  const int64_t longer = std::max(dx, dy), shorter = std::min(dx, dy);
  return longer + shorter / 2 - shorter / 16;
}

bool IsCorner(const LongPoint& before, const LongPoint& p, const LongPoint& after,
              const SmoothingLevel& row) {
  const auto angle_to = [&](const LongPoint& q) {
    return int32_t{AngleOfVector(WrapSub(q.x, p.x), WrapSub(q.y, p.y), 1, 1)};
  };
  int32_t interior = static_cast<int32_t>(FloorMod(angle_to(before) - angle_to(after), 3600));
  // The angle is folded into 0 to 1800, where 1800 means straight on and small values mean a sharp
  // turn.
  if (interior > 1800) interior = 3600 - interior;
  if (interior <= row.cornerAngle) return true;
  const double a = static_cast<double>(LegLength(before, p)),
               b = static_cast<double>(LegLength(p, after));
  // Uneven legs make a corner even where the turn is mild. With limits 1100 and 0x40000, an angle
  // of 1500 between legs of 100 and 500 has ratio 5.0, or 0x50000, and counts.
  const int32_t ratio = Saturate<int32_t>(std::max(a, b) / std::min(a, b) * 65536);
  return ratio >= row.lengthRatio;
}

// The indices of the corners, headed by `kClosedMarker` for a closed list.
std::vector<int32_t> FindCorners(std::span<const LongPoint> p, const SmoothingLevel& row) {
  const size_t n = p.size();
  const bool closed = p[0] == p[n - 1];
  std::vector<int32_t> corners{closed ? kClosedMarker : 0};
  // An open list has its ends as corners without a test. In a closed list point 0 is tested too,
  // with p[n − 2] before it, since p[n − 1] is the same point.
  for (size_t i = closed ? 0 : 1; i + 1 < n; ++i) {
    const LongPoint& before = i == 0 ? p[n - 2] : p[i - 1];
    if (IsCorner(before, p[i], p[i + 1], row)) corners.push_back(static_cast<int32_t>(i));
  }
  if (!closed) corners.push_back(static_cast<int32_t>(n - 1));
  return corners;
}

bool FitBetweenCorners(PointArray& out, std::span<const LongPoint> p,
                       const std::vector<int32_t>& corners, int32_t tolerance) {
  const size_t n = p.size();
  CubicFitter fitter(out, tolerance);
  // The tangent across the closing point of a closed list.
  const DoublePoint across = Direction(p[n - 2], p[1]);
  if (corners.empty()) {
    if (p[0] == p[n - 1]) return fitter.FitCubic(p, across, across);
    return fitter.FitCubic(p, Direction(p[0], p[1]), Direction(p[n - 2], p[n - 1]));
  }
  std::vector<size_t> stops;
  stops.reserve(corners.size() + 1);
  // The marker becomes index 0. If point 0 is a corner as well, 0 appears twice, and the empty run
  // between the two is skipped below. A closed list of 10 points with corners −1 and 4 gives the
  // stops 0, 4 and 9.
  for (const int32_t corner : corners) stops.push_back(corner == kClosedMarker ? 0 : corner);
  if (stops.back() != n - 1) stops.push_back(n - 1);
  // A closed list whose first point is no corner runs smoothly through it.
  const bool smooth_closure =
      corners[0] == kClosedMarker && (corners.size() < 2 || corners[1] != 0);
  bool ok = true;
  for (size_t k = 0; ok && k + 1 < stops.size(); ++k) {
    const size_t c = stops[k], d = stops[k + 1];
    if (d <= c) continue;
    // At a corner each run takes its direction from its own side only, which preserves the kink.
    // Where a closed list is smooth, the first and last runs share `across`.
    const DoublePoint start = smooth_closure && c == 0 ? across : Direction(p[c], p[c + 1]);
    const DoublePoint end = smooth_closure && d == n - 1 ? across : Direction(p[d - 1], p[d]);
    ok = fitter.FitCubic(p.subspan(c, d - c + 1), start, end);
  }
  return ok;
}

}  // namespace

SmoothingLevel SmoothingLevelOf(uint16_t level) {
  return kSmoothingTable[std::min(level, kMaxSmoothingLevel)];
}

std::optional<PointArray> CreateSimplifiedPoints(std::span<const LongPoint> points,
                                                 uint16_t extra_thinning) {
  PointArray copy;
  if (!AppendPoints(copy, points)) return std::nullopt;
  // Each pass works in place on the points the previous one kept, so `count` must be carried along
  // and the array cut only at the end.
  size_t count = SimplifyPoints(copy.points(), SimplifyMode::Points, 1);
  count = SimplifyPoints(copy.points().first(count), SimplifyMode::Points, 1);
  if (extra_thinning != 0)
    count = SimplifyPoints(copy.points().first(count), SimplifyMode::Points,
                           Wrap<uint16_t>(2 * extra_thinning));
  copy.Truncate(count);
  return copy;
}

std::optional<PointArray> FitCurves(std::span<const LongPoint> points, uint16_t extra_thinning,
                                    uint16_t level, int32_t tolerance) {
  const auto thinned = CreateSimplifiedPoints(points, extra_thinning);
  if (!thinned) return std::nullopt;
  return FitCurvesToPoints(thinned->points(), level, tolerance);
}

std::optional<PointArray> FitCurvesToPoints(std::span<const LongPoint> points, uint16_t level,
                                            int32_t tolerance) {
  const size_t n = points.size();
  if (n == 0 || n > kMaxFittedPoints) return std::nullopt;
  PointArray result;
  // A single point is fitted as two equal points.
  if (n == 1 || (n == 2 && points[0] == points[1])) {
    const LongPoint p = points[0];
    const LongPoint four[] = {p, p, p, p};
    if (!AppendPoints(result, four)) return std::nullopt;
    return result;
  }
  // Level 0 keeps the polygon: each side becomes a cubic with control points at its thirds, so 4
  // points give 1 + 3·3 = 10.
  if (level == 0) {
    if (!GrowPointArray(result, std::min(3 * n - 2, kMaxFittedPoints))) return std::nullopt;
    result.PushReserved(points[0]);
    for (size_t i = 0; i + 1 < n; ++i) {
      const DoublePoint a = PointToDoublePoint(points[i]), b = PointToDoublePoint(points[i + 1]);
      result.PushReserved(DoublePointToPoint((a * 2 + b) / 3));
      result.PushReserved(DoublePointToPoint((a + b * 2) / 3));
      result.PushReserved(points[i + 1]);
    }
    return result;
  }
  // From the highest level on, corners are not looked for, and the empty list makes the whole
  // input one smooth run.
  const std::vector<int32_t> corners = level >= kMaxSmoothingLevel
                                           ? std::vector<int32_t>{}
                                           : FindCorners(points, SmoothingLevelOf(level));
  if (!AppendPoints(result, points.first(1)) ||
      !FitBetweenCorners(result, points, corners, tolerance))
    return std::nullopt;
  return result;
}

// Fits one cubic whatever the error, with no splitting. An empty input succeeds and appends
// nothing, and a single point is appended alone, without control points.
bool FitSingleCubic(PointArray& out, std::span<const LongPoint> p) {
  const size_t n = p.size();
  if (n == 0) return true;
  if (!AppendPoints(out, p.first(1))) return false;
  if (n == 1) return true;
  if (n == 2) {
    // The sums are taken in 64 bits so that large coordinates can't overflow. Division drops the
    // fraction: 0 and 10 give 3 and 6.
    const auto third = [](int64_t a, int64_t b) { return Wrap<int32_t>((2 * a + b) / 3); };
    const LongPoint rest[] = {{third(p[0].x, p[1].x), third(p[0].y, p[1].y)},
                              {third(p[1].x, p[0].x), third(p[1].y, p[0].y)},
                              p[1]};
    return AppendPoints(out, rest);
  }
  return AppendPoints(
      out, GenerateBezier(p, Direction(p[0], p[1]), Direction(p[n - 1], p[n - 2])).points);
}

}  // namespace crv
