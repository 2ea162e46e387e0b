/*
 * Finds the circle through three points in doubles and turns an arc of it into one to three cubic
 * pieces, or the whole circle into its bounding rectangle. The angles of the three points about
 * the centre, in tenths of a degree counter-clockwise on the screen, decide which way round the
 * arc runs and how many pieces it takes. Each piece is fitted to the circle at its ends and its
 * middle. Where there is no circle, or a control point doesn't fit 32 bits, the arc becomes a
 * plain line; the rectangle falls back to the bounds of the points.
 */
#include "geometry/curves/three_point_arc.h"

#include <array>
#include <cmath>
#include <optional>

#include "base/arithmetic.h"
#include "geometry/point_kernels.h"
#include "geometry/trig.h"

namespace crv {
namespace {

constexpr double kTenthsPerRadian = 572.9577951307855;
constexpr double kLimit = 2147483647.0;

struct Circle {
  DoublePoint centre;
  double radius;
};

std::optional<Circle> CircleThrough(const LongPoint& a, const LongPoint& b, const LongPoint& d) {
  if (b == a || b == d) return std::nullopt;
  const DoublePoint pa = PointToDoublePoint(a), pb = PointToDoublePoint(b),
                    pd = PointToDoublePoint(d);
  // The perpendicular bisectors u·X = u·(p + q)/2 of AB and BD.
  const DoublePoint u{pb.x - pa.x, pb.y - pa.y}, v{pd.x - pb.x, pd.y - pb.y};
  // The right-hand side of each bisector is the edge vector times the edge's midpoint. For (0,0),
  // (10,0), (10,10), e and f are both 50 and det is 100, which puts the centre at (5,5).
  const double e = u.x * (pa.x + pb.x) * 0.5 + u.y * (pa.y + pb.y) * 0.5;
  const double f = v.x * (pb.x + pd.x) * 0.5 + v.y * (pb.y + pd.y) * 0.5;
  const double det = u.x * v.y - u.y * v.x;
  // Parallel edges mean that the points lie on one line. This also covers a == d, where v is the
  // exact opposite of u.
  if (det == 0) return std::nullopt;
  const DoublePoint c{(e * v.y - f * u.y) / det, (u.x * f - v.x * e) / det};
  return Circle{c, std::hypot(pa.x - c.x, pa.y - c.y)};
}

// Rounds with 0.5001, as the arcs always have been.
double RoundAway(double v) { return std::trunc(v >= 0 ? v + 0.5001 : v - 0.5001); }

int32_t AngleAbout(const DoublePoint& c, const LongPoint& p) {
  const double dx = p.x - c.x, dy = p.y - c.y;
  // A point straight above or below the centre gets its exact angle; one on the centre counts as
  // below.
  if (dx == 0) return dy < 0 ? 900 : 2700;
  // y is negated because it grows downward. atan2 gives −1800 to 1800, and negative results are
  // raised by a full turn: an offset of (−1, 1) gives −1350 and so 2250.
  const double tenths = RoundAway(std::atan2(-dy, dx) * kTenthsPerRadian);
  return static_cast<int32_t>(tenths < 0 ? tenths + 3600 : tenths);
}

DoublePoint OnCircle(const Circle& circle, int32_t angle) {
  const auto a = Wrap<AngleTenths>(angle);
  return {circle.centre.x + circle.radius * FixCos(a) / 16384.0,
          circle.centre.y + circle.radius * FixNegSin(a) / 16384.0};
}

std::optional<LongPoint> Rounded(DoublePoint p) {
  const double x = RoundAway(p.x), y = RoundAway(p.y);
  // Written as a negated comparison so that a NaN is rejected along with values out of range.
  if (!(std::fabs(x) < kLimit) || !(std::fabs(y) < kLimit)) return std::nullopt;
  return LongPoint{static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

// The control points of the piece p0..p3 that lie on the circle's tangents at its ends and pass
// the curve through `mid` at its parameter 1/2.
std::optional<std::array<LongPoint, 2>> PieceControls(const Circle& circle, const LongPoint& p0,
                                                      const LongPoint& p3, DoublePoint mid) {
  const DoublePoint c = circle.centre;
  const DoublePoint r0{p0.x - c.x, p0.y - c.y}, r3{p3.x - c.x, p3.y - c.y};
  // The radii turned by a right angle, which makes them the tangent directions at both ends.
  const DoublePoint t0{-r0.y, r0.x}, t3{-r3.y, r3.x};
  // 3·α·t0 + 3·β·t3 = 8·M − 4·P0 − 4·P3, relative to the centre.
  const DoublePoint m{mid.x - c.x, mid.y - c.y};
  // Follows from 8·M = P0 + 3·P1 + 3·P2 + P3 with P1 = P0 + α·t0 and P2 = P3 + β·t3. For a quarter
  // of a unit circle, both parts of w are (8 · 0.7071 − 4) / 3 = 0.552, and α and β come out as
  // 0.552 and −0.552.
  const DoublePoint w{(8 * m.x - 4 * r0.x - 4 * r3.x) / 3, (8 * m.y - 4 * r0.y - 4 * r3.y) / 3};
  const double det = t0.x * t3.y - t0.y * t3.x;
  double alpha = 0, beta = 0;
  // Parallel tangents, as when both ends round to the same point, have no single solution. The
  // factors stay 0, the controls fall on the ends and the piece is straight.
  if (det != 0) {
    alpha = (w.x * t3.y - w.y * t3.x) / det;
    beta = (t0.x * w.y - t0.y * w.x) / det;
  }
  const auto p1 = Rounded({c.x + r0.x + alpha * t0.x, c.y + r0.y + alpha * t0.y});
  const auto p2 = Rounded({c.x + r3.x + beta * t3.x, c.y + r3.y + beta * t3.y});
  if (!p1 || !p2) return std::nullopt;
  return std::array{*p1, *p2};
}

// Counter-clockwise from s to e across the zero angle: 3000 to 600 is 1200. Equal angles give 0
// and not a full turn.
int32_t Sweep(int32_t s, int32_t e) { return e < s ? e - s + 3600 : e - s; }
// Keeps each piece to about 120 degrees at most, so a sweep of 1200 is one piece and 1201 is two.
int32_t PieceCount(int32_t sweep) { return sweep <= 1200 ? 1 : sweep <= 2400 ? 2 : 3; }

// The arc in 1 to 3 pieces into an empty array whose capacity has room for them; false when a
// control point leaves the 32-bit range.
bool AppendArcPieces(PointArray& out, const Circle& circle, const LongPoint& from, int32_t s,
                     const LongPoint& to, int32_t e) {
  const int32_t sweep = Sweep(s, e), pieces = PieceCount(sweep);
  out.PushReserved(from);
  LongPoint start = from;
  for (int32_t i = 0; i < pieces; ++i) {
    // Both bounds come from the same formula, so neighbouring pieces share them and the last one
    // ends at s + sweep. For s = 100 and a sweep of 2500 they are 100, 933, 1766 and 2600.
    const int32_t a0 = s + i * sweep / pieces, a1 = s + (i + 1) * sweep / pieces;
    // The last piece ends on the given point itself; only the joints between pieces are computed
    // from the circle.
    LongPoint end = to;
    if (i + 1 < pieces) {
      const auto joint = Rounded(OnCircle(circle, a1));
      if (!joint) return false;
      end = *joint;
    }
    const auto controls = PieceControls(circle, start, end, OnCircle(circle, (a0 + a1) / 2));
    if (!controls) return false;
    for (const LongPoint& p : {(*controls)[0], (*controls)[1], end}) out.PushReserved(p);
    start = end;
  }
  return true;
}

bool AppendConnector(PointArray& out, const LongPoint& to) {
  // A straight segment whose controls lie on its ends. The array must not be empty, since its last
  // point is read.
  const LongPoint connector[] = {out.back(), to, to};
  return AppendPoints(out, connector);
}

}  // namespace

// The end point d comes before the point b that the arc passes through, whereas CircleThrough
// takes them in the order a, b, d.
bool ArcThroughPoints(PointArray& out, const LongPoint& a, const LongPoint& d, const LongPoint& b,
                      bool close, bool other_arc, bool pie) {
  out.Truncate(0);
  if (const auto circle = CircleThrough(a, b, d)) {
    const int32_t aa = AngleAbout(circle->centre, a), ab = AngleAbout(circle->centre, b),
                  ad = AngleAbout(circle->centre, d);
    // Measures d and b counter-clockwise from a. If d comes first, the arc from a to d would miss
    // b, so the one from d to a is drawn. For angles a = 3000, b = 600 and d = 300 these are 3900
    // and 4200, and the arc runs from 300 to 3000 through 600. `other_arc` turns the choice round.
    // A backward arc starts at d, so the array does too.
    const int32_t ad2 = ad < aa ? ad + 3600 : ad, ab2 = ab < aa ? ab + 3600 : ab;
    const bool backward = (ad2 < ab2) != other_arc;
    const int32_t pieces = backward ? PieceCount(Sweep(ad, aa)) : PieceCount(Sweep(aa, ad));
    // Room for 3 points a piece and the start point, at most 10 of the 12 reserved for three
    // pieces, since AppendArcPieces doesn't grow the array.
    if (!GrowPointArray(out, 4 * static_cast<size_t>(pieces))) return false;
    const bool made = backward ? AppendArcPieces(out, *circle, d, ad, a, aa)
                               : AppendArcPieces(out, *circle, a, aa, d, ad);
    if (!made) {
      // Drops the pieces made so far, so that the line below replaces the whole arc.
      out.Truncate(0);
    } else {
      const LongPoint centre = DoublePointToPoint(circle->centre);
      if (pie && !AppendConnector(out, centre)) return false;
      if (close && !AppendConnector(out, out.front())) return false;
    }
  }
  if (out.empty()) {
    // Two plain points and not a cubic segment; `close` and `pie` have no effect on it.
    const LongPoint line[] = {a, d};
    return AppendPoints(out, line);
  }
  return true;
}

LongRect CircleThroughPointsRect(const LongPoint& a, const LongPoint& b, const LongPoint& d) {
  if (const auto circle = CircleThrough(a, b, d)) {
    const DoublePoint c = circle->centre;
    const double r = circle->radius;
    // Saturation keeps the edges of a very large circle, as from almost collinear points, within
    // 32 bits.
    const LongRect rect{Saturate<int32_t>(c.x - r), Saturate<int32_t>(c.y - r),
                        Saturate<int32_t>(c.x + r), Saturate<int32_t>(c.y + r)};
    if (rect.left <= rect.right && rect.top <= rect.bottom) return rect;
  }
  const LongPoint points[] = {a, b, d};
  return PointsBounds(points);
}

}  // namespace crv
