#include "geometry/curves/regular_polygon.h"

#include <optional>

#include "base/arithmetic.h"
#include "geometry/trig.h"
#include "geometry/wide_math.h"

namespace crv {
namespace {

LongPoint AtAngle(const LongPoint& c, int32_t angle, int32_t radius) {
  const auto a = Wrap<AngleTenths>(angle);
  return {WrapAdd(c.x, MulCos(a, radius)), WrapAdd(c.y, MulNegSin(a, radius))};
}

bool Append(PointArray& out, const LongPoint& p) { return AppendPoints(out, std::span(&p, 1)); }

// Appends `vertex(angle)` for n angles that add up to a full turn, the first `rest` steps a
// tenth longer.
template <class Vertex>
bool AppendTurn(int32_t angle, uint16_t n, Vertex vertex) {
  const int32_t step = 3600 / n;
  int32_t rest = 3600 % n;
  for (uint16_t i = 0; i < n; ++i) {
    if (!vertex(angle)) return false;
    angle += step;
    if (rest > 0) {
      ++angle;
      --rest;
    }
  }
  return true;
}

bool Close(PointArray& out) {
  if (out.size() > 2 && out.back() != out.front()) return AppendPointMerged(out, out.front());
  return true;
}

// The figure of a vertex count and radius, or the centre and vertex when it is degenerate.
template <class Vertices>
bool AppendFigure(PointArray& out, const LongPoint& c, const LongPoint& v, uint16_t n,
                  Vertices vertices) {
  const int32_t radius = PointDistance(c, v);
  bool ok;
  if (n > 2 && radius != 0) {
    const AngleTenths angle = AngleOfVector(WrapSub(v.x, c.x), WrapSub(v.y, c.y), 1, 1);
    ok = vertices(angle, radius);
  } else {
    const LongPoint pair[] = {c, v};
    ok = AppendPointsMerged(out, pair);
  }
  return ok && Close(out);
}

}  // namespace

bool RegularPolygonPoints(PointArray& out, const LongPoint& centre, const LongPoint& vertex,
                          uint16_t vertex_count, bool fit_edges) {
  return AppendFigure(out, centre, vertex, vertex_count, [&](int32_t angle, int32_t radius) {
    if (fit_edges) {
      // The circumradius of the polygon whose edges touch the circle of `radius`.
      radius = MulDivRound(radius, kFrac14One, FixCos(Wrap<AngleTenths>(1800 / vertex_count)));
      angle += 3600 / vertex_count / 2;
    }
    return AppendTurn(angle, vertex_count,
                      [&](int32_t a) { return Append(out, AtAngle(centre, a, radius)); });
  });
}

bool StarPolygonPoints(PointArray& out, const LongPoint& centre, const LongPoint& outer_vertex,
                       uint16_t point_count, int32_t inner_radius) {
  const int32_t half_step = point_count == 0 ? 0 : 3600 / point_count / 2;
  return AppendFigure(out, centre, outer_vertex, point_count, [&](int32_t angle, int32_t radius) {
    return AppendTurn(angle, point_count, [&](int32_t a) {
      return Append(out, AtAngle(centre, a, radius)) &&
             Append(out, AtAngle(centre, a + half_step, inner_radius));
    });
  });
}

}  // namespace crv
