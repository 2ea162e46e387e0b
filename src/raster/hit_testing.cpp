/*
 * Tests a point by widening it to a box and asking whether anything of the shape touches that box.
 * Both entry functions take the same path: flatten unless only bounds matter, reject what lies
 * outside the bounds, then let HitTest run a fill or an edge walk whose callback ends it at the
 * first touch. The fill and the walk are passed in, so a list and a single element share that
 * logic. Outline tests then try the closing edges.
 */
#include "raster/hit_testing.h"

#include <algorithm>

#include "base/arithmetic.h"
#include "geometry/line_stepper.h"
#include "raster/shape_filling.h"

namespace crv {
namespace {

// Saturating keeps the box in order at the ends of the range: x = 2147483640 with tolerance 10
// gives a right side of 2147483647, not a wrapped negative one.
LongRect BoxAround(LongPoint p, int32_t tolerance) {
  return {SaturateSub(p.x, tolerance), SaturateSub(p.y, tolerance), SaturateAdd(p.x, tolerance),
          SaturateAdd(p.y, tolerance)};
}

// The interior and outline tests stop their fill or walk at the first piece that touches the box.
// Only that counts as a hit: a fill that failed on its own is none.
template <class Fill, class Walk>
bool HitTest(const LongRect& box, HitTestMode mode, uint16_t fillRule, Fill fill, Walk walk) {
  bool hit = false;
  switch (mode) {
    // The callers have already compared the box with the bounds, so nothing is left to test.
    case HitTestMode::Bounds: return true;
    case HitTestMode::Interior:
      (void)fill(
          [&](const LongRect& rect) {
            // Keeping an earlier hit makes the answer hold even if the callback is called again
            // after asking to stop.
            hit = hit || !RectMissesBox(box, rect);
            return !hit;
          },
          FillMode{.winding = fillRule == kWindingFillRule, .halfOpen = false});
      return hit;
    case HitTestMode::Outline:
      (void)walk([&](int32_t a, int32_t b, int32_t line, RunAxis axis) {
        hit = hit || !RunMissesBox(box, a, b, line, axis);
        return !hit;
      });
      return hit;
  }
  return false;
}

// The edge from the last point back to the first of a closed element, which edge walks leave
// out: without it a closed outline would miss one of its sides.
bool TouchesClosingEdge(const LongRect& box, const CGraphicElement& e) {
  // When the last point repeats the first, the walk has already covered that side.
  if (!e.closed || e.points.size() < 2 || e.points.front() == e.points.back()) return false;
  // The callback goes on while runs miss the box, so a false result from EdgeRuns means that one
  // touched it.
  return !EdgeRuns([&](int32_t a, int32_t b, int32_t line,
                       RunAxis axis) { return RunMissesBox(box, a, b, line, axis); },
                   e.points.back(), e.points.front());
}

}  // namespace

bool RectMissesBox(const LongRect& box, const LongRect& rect) {
  // Sides are inclusive: a rectangle ending at 10 meets a box starting at 10 but misses one
  // starting at 11.
  return !(box.right >= rect.left && rect.right >= box.left && box.top <= rect.bottom &&
           rect.top <= box.bottom);
}

bool RunMissesBox(const LongRect& box, int32_t a, int32_t b, int32_t line, RunAxis axis) {
  const int32_t low = std::min(a, b), high = std::max(a, b);
  const LongRect run = axis == RunAxis::Horizontal ? LongRect{low, line, high, line}
                                                   : LongRect{line, low, line, high};
  return RectMissesBox(box, run);
}

bool HitTestElementList(LongPoint point, HitTestMode mode, uint16_t fillRule, int32_t tolerance,
                        CElementList& list) {
  const LongRect box = BoxAround(point, tolerance);
  // Comes before the bounds are taken, so they are those of the flattened points that the fill and
  // walk will see.
  if (mode != HitTestMode::Bounds) (void)FlattenElementList(false, false, list);
  LongRect bounds = kEmptyLongRect;
  ElementListBounds(bounds, list);
  LongRect overlap;
  if (!IntersectLongRect(box, bounds, overlap)) return false;
  if (HitTest(
          box, mode, fillRule,
          [&](SpanRectCallback callback, FillMode fill) {
            return FillElementListSpans(callback, fill, list);
          },
          [&](RunCallback callback) { return WalkElementListEdges(callback, list); })) {
    return true;
  }
  return mode == HitTestMode::Outline &&
         std::any_of(list.elements.begin(), list.elements.end(),
                     [&](const CGraphicElement& e) { return TouchesClosingEdge(box, e); });
}

bool HitTestElement(LongPoint point, HitTestMode mode, uint16_t fillRule, int32_t tolerance,
                    CGraphicElement& e) {
  const LongRect box = BoxAround(point, tolerance);
  if (mode != HitTestMode::Bounds) (void)FlattenElement(e, false, false);
  LongRect bounds = kEmptyLongRect;
  ElementBounds(e, bounds);
  LongRect overlap;
  if (!IntersectLongRect(box, bounds, overlap)) return false;
  if (HitTest(
          box, mode, fillRule,
          [&](SpanRectCallback callback, FillMode fill) {
            return FillElementSpans(callback, fill, e);
          },
          [&](RunCallback callback) { return WalkElementEdges(callback, e); })) {
    return true;
  }
  return mode == HitTestMode::Outline && TouchesClosingEdge(box, e);
}

}  // namespace crv
