/*
 * Builds every outline here from cubic segments appended to a point array, with ellipses cut at
 * their four axis points. An arc runs through a partial piece up to the next axis point, then
 * whole quarters, then a partial piece to its end, unless it fits inside one quadrant and becomes
 * a single segment. Everything is finally appended by AppendBezierSegment, which writes a start
 * point only into an empty array, so pieces have to be appended in drawing order, each beginning
 * where the one before ended. The && chains stop at the first append that fails.
 */
#include "geometry/curves/shape_to_bezier.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "base/arithmetic.h"
#include "geometry/trig.h"
#include "geometry/wide_math.h"

namespace crv {
namespace {

// v·f / 16384 for a 2.14 factor f, rounded half away from zero; the product is formed in doubles.
int32_t R(double v, double f) {
  // Half of 16384 with the sign of the product, so that truncation rounds away from zero: v = 3, f
  // = 8192 gives (24576 + 8192) / 16384 = 2 for 1.5. A zero product leaves half a unit either way,
  // which truncates to 0.
  const double offset = ((v > 0) == (f > 0)) ? 8192 : -8192;
  return Saturate<int32_t>((v * f + offset) * (1.0 / 16384));
}

// Multiplies before dividing so that two thirds are truncated once: a difference of 10 gives 3 and
// 6. Callers pass the difference in 64 bits because two 32-bit coordinates can lie further apart
// than 32 bits hold.
int32_t Third(int64_t from, int64_t difference, int64_t parts) {
  return Wrap<int32_t>(from + parts * difference / 3);
}

LongPoint Offset(const LongPoint& p, const LongPoint& by) {
  return {WrapAdd(p.x, by.x), WrapAdd(p.y, by.y)};
}
LongPoint Difference(const LongPoint& p, const LongPoint& from) {
  return {WrapSub(p.x, from.x), WrapSub(p.y, from.y)};
}

// The angle at which the axis point `p` (relative to the centre) lies.
int32_t AxisAngle(const LongPoint& p) {
  // y grows downward, so a negative y lies at 900, a quarter turn counter-clockwise. The centre
  // itself counts as angle 0.
  if (p.y == 0) return p.x >= 0 ? 0 : 1800;
  return p.y < 0 ? 900 : 2700;
}

// An angle difference folded into −1800..1799.
int32_t FoldSpan(int32_t span) { return static_cast<int32_t>(FloorMod(span + 1800, 3600)) - 1800; }

// The quadrant of an offset from the centre: quadrant k runs from axis point k to axis point k+1.
int Quadrant(const LongPoint& d) {
  // Each quadrant owns the axis point it starts from and not the one it ends on: (0, 5) is in 0,
  // (5, 0) in 1, (0, -5) in 2 and (-5, 0) in 3. The loop in AppendArc relies on this to stop at
  // the right axis point. The centre falls through to 3.
  if (d.y > 0 && d.x >= 0) return 0;
  if (d.x > 0 && d.y <= 0) return 1;
  if (d.y < 0 && d.x <= 0) return 2;
  return 3;
}

struct Ellipse {
  LongPoint centre;
  int32_t rx, ry;

  LongPoint AxisPoint(int quadrant) const {
    // Bottom, right, top, left: counter-clockwise on a screen whose y grows downward, in step with
    // the numbering of Quadrant.
    switch (quadrant & 3) {
      case 0: return {centre.x, WrapAdd(centre.y, ry)};
      case 1: return {WrapAdd(centre.x, rx), centre.y};
      case 2: return {centre.x, WrapSub(centre.y, ry)};
      default: return {WrapSub(centre.x, rx), centre.y};
    }
  }
};

// The arc of `ArcToBezier` counter-clockwise from s to e, without its closing lines.
bool AppendArc(PointArray& out, const LongRect& rect, const Ellipse& ellipse, const LongPoint& s,
               const LongPoint& e) {
  const LongPoint sd = Difference(s, ellipse.centre), ed = Difference(e, ellipse.centre);
  int qs = Quadrant(sd);
  const int qe = Quadrant(ed);
  // With both directions inside one quadrant, the cross product tells whether e follows s
  // counter-clockwise. In quadrant 0, s = (1, 5) and e = (5, 1) give 25 > 1, so one segment is
  // enough. If e precedes s or shares its direction, the arc goes round the other quadrants and
  // takes the general path below.
  if (qs == qe && sd.x != 0 && sd.y != 0 && ed.x != 0 && ed.y != 0 &&
      int64_t{ed.x} * sd.y > int64_t{ed.y} * sd.x)
    return ArcWithinQuadrantToBezier(out, static_cast<uint16_t>(qs), rect, s, e);
  const bool off = sd.x != 0 && sd.y != 0;
  // Equal end points mean a whole turn. The flag forces the first pass of the loop, which would
  // otherwise not run when s lies on an axis and qs equals qe from the start.
  bool full = s == e;
  // An off-axis start first runs to the next axis point, so the whole quarters begin one quadrant
  // later. For s == e inside quadrant 0 this gives a partial piece to axis point 1, quarters to 2,
  // 3 and 0, and a partial piece back to e.
  if (off) qs = (qs + 1) % 4;
  LongPoint current = ellipse.AxisPoint(qs);
  bool ok = true;
  if (off) ok = AppendPartialArc(out, ellipse.centre, ellipse.rx, ellipse.ry, current, s, true);
  while (ok && (full || qs != qe)) {
    const int next = (qs + 1) % 4;
    const LongPoint to = ellipse.AxisPoint(next);
    ok = QuarterArcToBezier(out, current.x, current.y, to.x, to.y);
    qs = next;
    current = to;
    full = false;
  }
  // The quarters stop at the axis point that opens the quadrant of e. An e on an axis is already
  // reached there and needs no further piece.
  if (ok && ed.x != 0 && ed.y != 0)
    ok = AppendPartialArc(out, ellipse.centre, ellipse.rx, ellipse.ry, current, e, false);
  return ok;
}

// The centre line comes first, so that with both flags the closing line runs from the centre.
// Closing goes to the first point of the array passed in, which is the arc's own start only if the
// array was empty before. An empty array makes either line fail.
bool AppendClosingLines(PointArray& out, const LongPoint& centre, bool pie, bool close) {
  if (pie && !AppendLineToBezier(out, centre)) return false;
  if (close) {
    if (out.empty()) return false;
    const LongPoint first = out[0];
    if (!AppendLineToBezier(out, first)) return false;
  }
  return true;
}

}  // namespace

LongRect NormalizedRect(const LongRect& rect) {
  LongRect r = rect;
  if (r.right < r.left) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

// p0 is dropped without a check when the array holds points, so the caller must make sure that it
// equals the last one. From an empty array, n segments give 3n + 1 points.
bool AppendBezierSegment(PointArray& out, const LongPoint& p0, const LongPoint& p1,
                         const LongPoint& p2, const LongPoint& p3) {
  if (out.empty() && !AppendPoints(out, std::span(&p0, 1))) return false;
  const LongPoint rest[] = {p1, p2, p3};
  return AppendPoints(out, rest);
}

// Control points at one and two thirds make the cubic cover the line at an even pace.
bool LineToBezier(PointArray& out, const LongPoint& from, const LongPoint& to) {
  const int64_t dx = int64_t{to.x} - from.x, dy = int64_t{to.y} - from.y;
  return AppendBezierSegment(out, from, {Third(from.x, dx, 1), Third(from.y, dy, 1)},
                             {Third(from.x, dx, 2), Third(from.y, dy, 2)}, to);
}

bool AppendLineToBezier(PointArray& out, const LongPoint& to) {
  if (out.empty()) return false;
  const LongPoint from = out[out.size() - 1];
  return LineToBezier(out, from, to);
}

bool QuarterArcToBezier(PointArray& out, int32_t from_x, int32_t from_y, int32_t to_x,
                        int32_t to_y) {
  const int64_t dx = 4 * (int64_t{to_x} - from_x), dy = 4 * (int64_t{to_y} - from_y);
  // 4·d·6786 / 49152, rounded half away from zero; d is wide so that no edge wraps.
  const auto scale = [](int64_t d) {
    // For a radius of 100, d is 400 and (400 · 6786 + 24576) / 49152 gives 55. The magnitude is
    // rounded and the sign put back afterwards, so mirrored quarters get mirrored controls.
    const int64_t magnitude = (std::llabs(d) * kQuarterArcFactor + 24576) / 49152;
    return Saturate<int32_t>(d < 0 ? -magnitude : magnitude);
  };
  const int32_t kx = scale(dx), ky = scale(dy);
  const LongPoint a{from_x, from_y}, b{to_x, to_y};
  // The signs tell which axis the quarter leaves from. Right to top has both differences negative
  // and leaves vertically, while bottom to right has opposite signs and leaves horizontally. This
  // holds only for counter-clockwise travel on the screen; going from right to bottom would bend
  // the curve in towards the centre.
  if ((dx < 0) == (dy < 0))
    return AppendBezierSegment(out, a, {from_x, WrapAdd(from_y, ky)}, {WrapSub(to_x, kx), to_y}, b);
  return AppendBezierSegment(out, a, {WrapAdd(from_x, kx), from_y}, {to_x, WrapSub(to_y, ky)}, b);
}

std::array<LongPoint, 4> PartialArcToBezier(int16_t angle, const LongPoint& start, int32_t rx,
                                            int32_t ry, bool backward) {
  const int32_t ca = FixCos(angle), sa = FixNegSin(angle);
  // The span is measured from the axis point given, so that a direction just short of an axis,
  // whose angle rounds onto the axis, still names the right piece.
  int32_t q = FoldSpan(angle - AxisAngle(start));
  // A span on the wrong side of the axis point comes from the angle's rounding. It is clamped to
  // 0, which yields a straight piece instead of one curving the wrong way.
  if (!backward && q < 0) q = 0;
  if (backward && q > 0) q = 0;
  const int16_t mid = Wrap<int16_t>(angle - q / 2);
  std::array<LongPoint, 4> p{start, start, {R(ca, rx), R(sa, ry)}, {R(ca, rx), R(sa, ry)}};
  // Below 10 degrees the controls stay on the end points, which makes the piece its own chord.
  if ((!backward && q < 100) || (backward && q > -100)) return p;
  // The side of the tangents is taken from the middle of the piece, which lies inside its
  // quadrant even when a full quarter ends on the next axis.
  const int32_t cm = FixCos(mid), sm = FixNegSin(mid);
  // Tangent length, in 2.14, that puts the curve's parameter 1/2 on the circle at the middle
  // angle: 4/3 · (2·sin mid − sin end) / (1 − |cos end|), or the same with sine and cosine
  // exchanged. A full quarter has the difference 2·11585 − 16384 = 6786, and 6786 · 65536 / 49152
  // = 9048, about 0.552 of the radius and in agreement with QuarterArcToBezier. The 16-bit wrap
  // keeps n within 32 bits, and h rounds half away from zero.
  const auto control_length = [](int32_t difference, int32_t cosine) {
    const int32_t n = static_cast<int32_t>(Wrap<int16_t>(difference)) * 65536;
    const int32_t d = 3 * (kFrac14One - std::abs(cosine));
    const int32_t h = n > 0 ? d / 2 : -(d / 2);
    return (int64_t{n} + h) / (d != 0 ? d : kFrac14One);
  };
  // A start on the horizontal axis has a vertical tangent, so its control moves in y only; the
  // other branch mirrors this for the vertical axis. The far control moves along the tangent at
  // the end angle, whose sense relative to t0 flips on the opposite half of the ellipse, hence the
  // negated t.
  if (start.x != 0) {
    const int64_t t0 = control_length(2 * sm - sa, ca);
    p[1].y = R(static_cast<double>(t0), ry);
    const double t = cm < 0 ? -static_cast<double>(t0) : static_cast<double>(t0);
    p[2] = {R(ca + R(t, sa), rx), R(sa - R(t, ca), ry)};
  } else {
    const int64_t t0 = control_length(2 * cm - ca, sa);
    p[1].x = R(static_cast<double>(t0), rx);
    const double t = sm < 0 ? -static_cast<double>(t0) : static_cast<double>(t0);
    p[2] = {R(ca - R(t, sa), rx), R(sa + R(t, ca), ry)};
  }
  return p;
}

bool AppendPartialArc(PointArray& out, const LongPoint& centre, int32_t rx, int32_t ry,
                      const LongPoint& axis_point, const LongPoint& direction_point, bool reverse) {
  // The absolute value is taken in 64 bits and then saturated, since the lowest 32-bit value has
  // no positive counterpart.
  rx = Saturate<int32_t>(std::llabs(rx));
  ry = Saturate<int32_t>(std::llabs(ry));
  const LongPoint d = Difference(direction_point, centre);
  const int16_t angle = AngleOfVector(d.x, d.y, rx, ry);
  auto p = PartialArcToBezier(angle, Difference(axis_point, centre), rx, ry, reverse);
  for (LongPoint& point : p) point = Offset(point, centre);
  // PartialArcToBezier begins at the axis point in either direction, so a piece that must end
  // there is turned round before it is appended.
  if (reverse) std::reverse(p.begin(), p.end());
  return AppendBezierSegment(out, p[0], p[1], p[2], p[3]);
}

bool ArcWithinQuadrantToBezier(PointArray& out, uint16_t quadrant, const LongRect& rect,
                               const LongPoint& start, const LongPoint& end) {
  const LongPoint c = CentreOfRect(rect);
  const int32_t rx = WrapSub(rect.right, c.x), ry = WrapSub(rect.bottom, c.y);
  const LongPoint sd = Difference(start, c), ed = Difference(end, c);
  const int16_t as = AngleOfVector(sd.x, sd.y, rx, ry), ae = AngleOfVector(ed.x, ed.y, rx, ry);
  static constexpr LongPoint kAxis[] = {
      {0, kFrac14One}, {kFrac14One, 0}, {0, -kFrac14One}, {-kFrac14One, 0}};
  // The piece is shaped on a circle of radius 1 in 2.14, because a turn maps a circle onto itself
  // but not an ellipse; the radii are applied at the end.
  const LongPoint axis = kAxis[quadrant & 3];
  // The start's offset into its quadrant, measured from the quadrant's own axis.
  const int32_t m = FoldSpan(as - AxisAngle(axis));
  // The piece is built as if it began on the quadrant's axis and then turned by m. In quadrant 1,
  // with angles 200 and 700, m is 200, and a piece from 0 to 500 is turned by 200. Only the two
  // controls are turned; the ends are computed directly from their angles.
  auto p = PartialArcToBezier(Wrap<int16_t>(ae - m), axis, kFrac14One, kFrac14One, false);
  RotatePointsAbout(std::span(p).subspan(1, 2), {0, 0}, Wrap<int16_t>(m), 1, 1);
  const auto onto = [&](int32_t x, int32_t y) { return Offset({R(x, rx), R(y, ry)}, c); };
  return AppendBezierSegment(out, onto(FixCos(as), FixNegSin(as)), onto(p[1].x, p[1].y),
                             onto(p[2].x, p[2].y), onto(FixCos(ae), FixNegSin(ae)));
}

bool ArcToBezier(PointArray& out, const LongRect& rect, const LongPoint& start,
                 const LongPoint& end, bool pie, bool close, bool clockwise) {
  const LongRect r = NormalizedRect(rect);
  const LongPoint c = CentreOfRect(r);
  // An odd height has no whole middle row, so the centre is nearer to one edge. The smaller
  // distance is used, 2 for a height of 5.
  const Ellipse ellipse{c, WrapSub(r.right, c.x),
                        std::min(WrapSub(c.y, r.top), WrapSub(r.bottom, c.y))};
  bool ok;
  if (clockwise) {
    // Built apart and reversed whole, so that its own first point leads and the points held
    // before stay where they are.
    PointArray arc;
    // Exchanging the ends makes the counter-clockwise builder cover the clockwise arc. The closing
    // lines are added before the reversal, so here `close` refers to the arc's own first point and
    // not to that of `out`.
    ok = AppendArc(arc, r, ellipse, end, start) && AppendClosingLines(arc, c, pie, close);
    if (ok && !arc.empty()) {
      ReversePoints(arc);
      // A non-empty array already has a point to join from, so the arc's first point is left out
      // to keep three points per segment.
      const size_t skip = out.empty() ? 0 : 1;
      ok = AppendPoints(out, arc.points().subspan(skip));
    }
  } else {
    ok = AppendArc(out, r, ellipse, start, end) && AppendClosingLines(out, c, pie, close);
  }
  if (ok && out.empty()) {
    // Nothing is appended when distinct points share an axis direction, such as (0, 5) and (0, 9)
    // from the centre. A straight segment between them then stands in for the arc.
    const LongPoint fallback[] = {start, start, end, end};
    ok = AppendPointsMerged(out, fallback);
  }
  return ok;
}

bool EllipseToBezier(PointArray& out, const LongRect& rect) {
  const LongRect r = NormalizedRect(rect);
  const LongPoint c = CentreOfRect(r);
  // The order left, bottom, right, top is the counter-clockwise one that QuarterArcToBezier needs
  // to pick its tangents.
  return QuarterArcToBezier(out, r.left, c.y, c.x, r.bottom) &&
         QuarterArcToBezier(out, c.x, r.bottom, r.right, c.y) &&
         QuarterArcToBezier(out, r.right, c.y, c.x, r.top) &&
         QuarterArcToBezier(out, c.x, r.top, r.left, c.y);
}

bool RectToBezier(PointArray& out, const LongRect& rect) {
  const LongRect r = NormalizedRect(rect);
  const LongPoint corners[] = {
      {r.left, r.top}, {r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}, {r.left, r.top}};
  // Four lines over five corners, the last repeating the first, give 13 points from an empty
  // array.
  for (size_t i = 0; i + 1 < std::size(corners); ++i)
    if (!LineToBezier(out, corners[i], corners[i + 1])) return false;
  return true;
}

bool RoundRectToBezier(PointArray& out, const LongRect& rect, int32_t corner_width,
                       int32_t corner_height) {
  const LongRect r = NormalizedRect(rect);
  const int64_t w = std::llabs(corner_width), h = std::llabs(corner_height);
  int32_t left = Wrap<int32_t>(r.left + w / 2), right = Wrap<int32_t>(r.right - w / 2);
  int32_t top = Wrap<int32_t>(r.top + h / 2), bottom = Wrap<int32_t>(r.bottom - h / 2);
  // Corners wider or taller than the rectangle would cross over. For a width of 0..100 and a
  // corner width of 120, left is 60 and right 40; both move to the centre and the edge between
  // them is dropped. An exact fit of 100 keeps an edge of length zero.
  const bool horizontal_edges = right >= left, vertical_edges = bottom >= top;
  const LongPoint c = CentreOfRect(r);
  if (!horizontal_edges) left = right = c.x;
  if (!vertical_edges) top = bottom = c.y;
  // Counter-clockwise from the top edge's left end. Each piece starts where the last one ended,
  // also when an edge is dropped, because its two ends then coincide.
  return QuarterArcToBezier(out, left, r.top, r.left, top) &&
         (!vertical_edges || LineToBezier(out, {r.left, top}, {r.left, bottom})) &&
         QuarterArcToBezier(out, r.left, bottom, left, r.bottom) &&
         (!horizontal_edges || LineToBezier(out, {left, r.bottom}, {right, r.bottom})) &&
         QuarterArcToBezier(out, right, r.bottom, r.right, bottom) &&
         (!vertical_edges || LineToBezier(out, {r.right, bottom}, {r.right, top})) &&
         QuarterArcToBezier(out, r.right, top, right, r.top) &&
         (!horizontal_edges || LineToBezier(out, {right, r.top}, {left, r.top}));
}

}  // namespace crv
