/*
 * Reduces each kind of outline to four points and lets EndsFromPoints turn them into two end
 * points with outward angles. The functions differ mainly in how they choose the inner points,
 * which fix the directions. Empty point lists give kNoEnds, and short ones repeat points so that
 * no index leaves the span.
 */
#include "geometry/elements/ends.h"

#include <algorithm>

#include "base/arithmetic.h"
#include "geometry/curves/kernels.h"
#include "geometry/trig.h"
#include "geometry/wide_math.h"

namespace crv {
namespace {

AngleTenths DirectionOf(const LongPoint& from, const LongPoint& to) {
  return AngleOfVector(WrapSub(to.x, from.x), WrapSub(to.y, from.y), 1, 1);
}

// The inner points lie this far along an arc from its ends.
constexpr int32_t kArcEndStep = 80;

}  // namespace

ElementEnds EndsFromPoints(const LongPoint& p0, const LongPoint& p1, const LongPoint& p2,
                           const LongPoint& p3) {
  // From p0 to p1 leads into the outline, so the start angle is turned by half a turn; p2 to p3
  // already leads out. With p0 (0,0) and p1 (10,0) the start faces left.
  return {AddAngles(DirectionOf(p0, p1), kHalfTurn), DirectionOf(p2, p3), p0, p3};
}

ElementEnds ArcEnds(const LongRect& r, const LongPoint& start, const LongPoint& end,
                    bool clockwise) {
  const int32_t w = WrapSub(r.right, r.left), h = WrapSub(r.bottom, r.top);
  const LongPoint c{WrapAdd(r.left, w / 2), WrapAdd(r.top, h / 2)};
  const int32_t rx = w / 2, ry = h / 2;
  const auto angle_of = [&](const LongPoint& p) {
    return int32_t{AngleOfVector(WrapSub(p.x, c.x), WrapSub(p.y, c.y), w, h)};
  };
  int32_t as = angle_of(start), ae = angle_of(end);
  // A point on the centre has no direction, so it borrows the other's angle. If both lie there,
  // the angles are equal already.
  if (end == c) ae = as;
  if (start == c) as = ae;
  const auto point = [&](int32_t a) {
    // Stepping can pass a full turn: 3560 + 80 = 3640 folds to 40.
    const auto folded = static_cast<AngleTenths>(a % 3600);
    return LongPoint{WrapAdd(c.x, MulDivRound(rx, FixCos(folded), kFrac14One)),
                     WrapAdd(c.y, MulDivRound(ry, FixNegSin(folded), kFrac14One))};
  };
  // Both inner points must lie on the swept side. From 0 to 900 they are at 80 and 820, or
  // clockwise at -80 and 980.
  const int32_t step = clockwise ? -kArcEndStep : kArcEndStep;
  return EndsFromPoints(point(as), point(as + step), point(ae - step), point(ae));
}

ElementEnds BezierEnds(std::span<const LongPoint> p) {
  const size_t n = p.size();
  if (n == 0) return kNoEnds;
  if (n == 1) return EndsFromPoints(p[0], p[0], p[0], p[0]);
  if (n == 2) return EndsFromPoints(p[0], p[0], p[1], p[1]);
  if (n == 3) return EndsFromPoints(p[0], p[1], p[1], p[2]);
  // A control point lying on its end gives no direction, so the next one inward is used; four
  // points or more keep these indexes valid.
  const LongPoint& inner_start = p[1] == p[0] ? p[2] : p[1];
  const LongPoint& inner_end = p[n - 2] == p[n - 1] ? p[n - 3] : p[n - 2];
  return EndsFromPoints(p[0], inner_start, inner_end, p[n - 1]);
}

ElementEnds GetPolylineEnds(std::span<const LongPoint> p) {
  const size_t n = p.size();
  if (n == 0) return kNoEnds;
  if (n < 2) return EndsFromPoints(p[0], p[0], p[0], p[0]);
  return EndsFromPoints(p[0], p[1], p[n - 2], p[n - 1]);
}

ElementEnds CurveEnds(std::span<const LongPoint> p) {
  const size_t n = p.size();
  if (n == 0) return kNoEnds;
  if (n == 1) return EndsFromPoints(p[0], p[0], p[0], p[0]);
  if (n == 2) return EndsFromPoints(p[0], p[1], p[0], p[1]);
  // The returns above guarantee three points, so n - 3 cannot wrap; with exactly three, both calls
  // start at p[0].
  return EndsFromPoints(p[0], CurvePointAt(&p[0], 128), CurvePointAt(&p[n - 3], 896), p[n - 1]);
}

ElementEnds RectEnds(const LongRect& r) {
  // The outline leaves the top-left corner down the left side and returns to it along the top.
  return EndsFromPoints({r.left, r.top}, {r.left, r.bottom}, {r.right, r.top}, {r.left, r.top});
}

ElementEnds RoundRectEnds(const LongRect& r, int32_t corner_width, int32_t corner_height) {
  // The outline is taken to start at the top-left corner moved along both corner radii.
  const int32_t dx = std::min(WrapSub(r.right, r.left) / 2, corner_width);
  // A radius is limited to half the side: height 40 with corner_height 30 gives 20.
  const int32_t dy = std::min(WrapSub(r.bottom, r.top) / 2, corner_height);
  const LongPoint p{WrapAdd(r.left, dx), WrapAdd(r.top, dy)};
  return EndsFromPoints(p, p, p, p);
}

}  // namespace crv
