#include "geometry/curves/points_to_bezier.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "base/arithmetic.h"
#include "geometry/curves/kernels.h"
#include "geometry/curves/shape_to_bezier.h"

namespace crv {
namespace {

// `sum` / 3 per coordinate, truncating toward zero as the stored geometry has it.
LongPoint Thirds(int64_t x, int64_t y) { return {Wrap<int32_t>(x / 3), Wrap<int32_t>(y / 3)}; }
LongPoint OneThird(const LongPoint& near, const LongPoint& far) {
  return Thirds(2 * int64_t{near.x} + far.x, 2 * int64_t{near.y} + far.y);
}

// A straight segment from the array's last point to `to` whose control points lie on its ends.
void AppendConnector(PointArray& out, const LongPoint& to) {
  const LongPoint connector[] = {out.back(), to, to};
  (void)AppendPoints(out, connector);
}

// Control points that make the cubic p0..p3 pass through q1 at 1/3 and q2 at 2/3.
std::array<LongPoint, 3> Interpolate(const LongPoint& p0, const LongPoint& q1, const LongPoint& q2,
                                     const LongPoint& p3) {
  const auto control = [](double q1, double q2, double near, double far) {
    return Saturate<int32_t>((18 * q1 - 9 * q2 - 5 * near + 2 * far) / 6);
  };
  return {{{control(q1.x, q2.x, p0.x, p3.x), control(q1.y, q2.y, p0.y, p3.y)},
           {control(q2.x, q1.x, p3.x, p0.x), control(q2.y, q1.y, p3.y, p0.y)},
           p3}};
}

// One junction and the two control points either side of it, of a uniform cubic B-spline.
struct SplineJoint {
  LongPoint before, junction, after;
};
SplineJoint JointAt(std::span<const LongPoint> c, size_t i) {
  const LongPoint a = OneThird(c[i], c[i - 1]), b = OneThird(c[i], c[i + 1]);
  return {a, Halfway(a, b), b};
}

// The uniform cubic B-spline of at least 3 control points, each end on its control point or free
// (at the first or last junction).
bool AppendSpline(PointArray& out, std::span<const LongPoint> c, bool start_on_control,
                  bool end_on_control) {
  const size_t n = c.size();
  if (!GrowPointArray(out, 3 * n + 1)) return false;
  const LongPoint start = start_on_control ? c[0] : JointAt(c, 1).junction;
  if (!out.empty()) {
    out.PushReserved(out.back());
    out.PushReserved(c[0]);
  }
  out.PushReserved(start);
  if (start_on_control) {
    const SplineJoint first = JointAt(c, 1);
    for (const LongPoint& q : {OneThird(c[0], c[1]), first.before, first.junction})
      out.PushReserved(q);
  }
  for (size_t i = 1; i + 2 < n; ++i) {
    const SplineJoint here = JointAt(c, i), next = JointAt(c, i + 1);
    for (const LongPoint& q : {here.after, next.before, next.junction}) out.PushReserved(q);
  }
  if (end_on_control) {
    for (const LongPoint& q : {JointAt(c, n - 2).after, OneThird(c[n - 1], c[n - 2]), c[n - 1]})
      out.PushReserved(q);
  }
  return true;
}

// A point plus a sixth of a weighted sum of points, rounded half away from zero: the control
// points of the curve's pieces, exact but for that one rounding.
LongPoint PlusSixth(const LongPoint& p, std::initializer_list<std::pair<int64_t, LongPoint>> sum) {
  const auto along = [&](auto coordinate) {
    int64_t total = 0;
    for (const auto& [weight, q] : sum) total += weight * coordinate(q);
    const int64_t sixth = (total >= 0 ? total + 3 : total - 3) / 6;
    return Saturate<int32_t>(coordinate(p) + sixth);
  };
  return {along([](const LongPoint& q) { return int64_t{q.x}; }),
          along([](const LongPoint& q) { return int64_t{q.y}; })};
}

// The cubics of the curve's pieces. A span from p1 to p2 blends the parabolas through p0, p1,
// p2 and through p1, p2, p3: its tangents are (p2 - p0) / 2 and (p3 - p1) / 2. The end pieces
// are halves of the parabola through the three end points.
std::array<LongPoint, 3> SpanCubic(const LongPoint* p) {
  return {
      {PlusSixth(p[1], {{1, p[2]}, {-1, p[0]}}), PlusSixth(p[2], {{-1, p[3]}, {1, p[1]}}), p[2]}};
}
std::array<LongPoint, 3> FirstPieceCubic(const LongPoint* p) {
  return {{PlusSixth(p[0], {{-3, p[0]}, {4, p[1]}, {-1, p[2]}}),
           PlusSixth(p[1], {{-1, p[2]}, {1, p[0]}}), p[1]}};
}
std::array<LongPoint, 3> LastPieceCubic(const LongPoint* p) {
  return {{PlusSixth(p[1], {{1, p[2]}, {-1, p[0]}}),
           PlusSixth(p[2], {{-1, p[0]}, {4, p[1]}, {-3, p[2]}}), p[2]}};
}

}  // namespace

bool PolylineToBezier(PointArray& out, std::span<const LongPoint> points) {
  if (points.size() < 2) return true;
  if (!out.empty()) AppendConnector(out, points[0]);
  bool ok = true;
  for (size_t i = 0; ok && i + 1 < points.size(); ++i)
    ok = LineToBezier(out, points[i], points[i + 1]);
  return ok;
}

LongPoint CurveSpanPointAt(int32_t t, const LongPoint* p) {
  const LongPoint u = CurvePointAt(p[0], p[1], p[2], t);
  const LongPoint v = CurvePointAt(p[1], p[2], p[3], t - 512);
  const auto blend = [t](int64_t u, int64_t v) {
    return Wrap<int32_t>(((t - 512) * v + (1024 - t) * u) / 512);
  };
  return {blend(u.x, v.x), blend(u.y, v.y)};
}

std::array<LongPoint, 3> CurveSpanToBezier(const LongPoint* p) {
  return Interpolate(p[1], CurveSpanPointAt(683, p), CurveSpanPointAt(853, p), p[2]);
}

bool CurveToBezier(PointArray& out, std::span<const LongPoint> p, bool close) {
  const size_t n = p.size();
  if (n <= 1) return true;
  if (n == 2) return PolylineToBezier(out, p);
  if (!GrowPointArray(out, 3 * n)) return false;
  const bool closed = p[n - 1] == p[0];
  if (!out.empty())
    AppendConnector(out, p[0]);
  else
    out.PushReserved(p[0]);
  for (size_t i = 0; i + 1 < n; ++i) {
    std::array<LongPoint, 3> segment;
    if (closed || (i > 0 && i + 2 < n)) {
      const LongPoint span[] = {i > 0 ? p[i - 1] : p[n - 2], p[i], p[i + 1],
                                i + 2 < n ? p[i + 2] : p[1]};
      segment = CurveSpanToBezier(span);
    } else if (i == 0) {
      segment = Interpolate(p[0], CurvePointAt(p[0], p[1], p[2], 171),
                            CurvePointAt(p[0], p[1], p[2], 341), p[1]);
    } else {
      const LongPoint* last = &p[n - 3];
      segment = Interpolate(p[i], CurvePointAt(last, 683), CurvePointAt(last, 853), p[i + 1]);
    }
    for (const LongPoint& q : segment) out.PushReserved(q);
  }
  if (close) (void)AppendLineToBezier(out, out.front());
  return true;
}

bool CurvePiecesToBezier(PointArray& out, std::span<const LongPoint> p, bool first, bool last) {
  const size_t n = p.size();
  if (n < 3) return PolylineToBezier(out, p);
  // At most n - 1 pieces after the start point and a connector.
  if (!GrowPointArray(out, 3 * n + 1)) return false;
  const LongPoint start = first ? p[0] : p[1];
  if (!out.empty())
    AppendConnector(out, start);
  else
    out.PushReserved(start);
  const auto push = [&](const std::array<LongPoint, 3>& piece) {
    for (const LongPoint& q : piece) out.PushReserved(q);
  };
  if (first) push(FirstPieceCubic(&p[0]));
  for (size_t j = 0; j + 3 < n; ++j) push(SpanCubic(&p[j]));
  if (last) push(LastPieceCubic(&p[n - 3]));
  return true;
}

bool SplineToBezier(PointArray& out, std::span<const LongPoint> controls) {
  if (controls.size() < 3) return PolylineToBezier(out, controls);
  return AppendSpline(out, controls, true, true);
}

bool SplineToBezierEnds(PointArray& out, std::span<const LongPoint> controls, SplineEndMode ends) {
  if (controls.size() < 3) return AppendPointsMerged(out, controls);
  return AppendSpline(out, controls, ends == SplineEndMode::StartOnFirst,
                      ends == SplineEndMode::EndOnLast);
}

bool KnotSplineToBezier(PointArray& out, std::span<const LongPoint> d, std::span<const double> u) {
  const size_t n = d.size();
  if (n < 4) return AppendPointsMerged(out, d);
  const size_t k = n - 3;
  if (u.size() < k + 1) return false;
  if (!GrowPointArray(out, 3 * n - 8)) return false;
  std::vector<LongPoint> b(3 * k + 1);
  const auto D = [&](size_t i) { return PointToDoublePoint(d[i]); };
  const auto B = [&](size_t i) { return PointToDoublePoint(b[i]); };
  const auto delta = [&](size_t i) { return u[i + 1] - u[i]; };
  const auto mix = [](double wa, DoublePoint a, double wb, DoublePoint b, double den) {
    return DoublePointToPoint(
        DivideDoublePoint(AddDoublePoints(ScaleDoublePoint(a, wa), ScaleDoublePoint(b, wb)), den));
  };
  b[0] = d[0];
  b[1] = d[1];
  if (k >= 2) b[2] = mix(delta(1), D(1), delta(0), D(2), delta(0) + delta(1));
  if (k >= 3) {
    b[4] = mix(u[3] - u[1], D(2), delta(0), D(3), u[3] - u[0]);
    b[3] = mix(delta(1), B(2), delta(0), B(4), u[2] - u[0]);
  }
  for (size_t i = 2; i + 2 <= k; ++i) {
    b[3 * i - 1] = mix(delta(i), D(i), u[i] - u[i - 2], D(i + 1), u[i + 1] - u[i - 2]);
    b[3 * i + 1] = mix(u[i + 2] - u[i], D(i + 1), delta(i - 1), D(i + 2), u[i + 2] - u[i - 1]);
    b[3 * i] = mix(delta(i), B(3 * i - 1), delta(i - 1), B(3 * i + 1), u[i + 1] - u[i - 1]);
  }
  if (k >= 3)
    b[3 * k - 4] = mix(delta(k - 1), D(k - 1), u[k - 1] - u[k - 3], D(k), u[k] - u[k - 3]);
  if (k >= 2) {
    b[3 * k - 2] = mix(delta(k - 1), D(k), delta(k - 2), D(k + 1), u[k] - u[k - 2]);
    b[3 * k - 3] = mix(delta(k - 1), B(3 * k - 4), delta(k - 2), B(3 * k - 2), u[k] - u[k - 2]);
  }
  b[3 * k - 1] = d[k + 1];
  b[3 * k] = d[k + 2];
  out.Truncate(0);
  for (const LongPoint& q : b) out.PushReserved(q);
  return true;
}

}  // namespace crv
