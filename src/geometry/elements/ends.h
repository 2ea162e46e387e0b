// The end points of an open element's outline and the outward direction at each, from which line
// ends such as arrowheads are placed. Every operation builds an end quadruple (each end and a
// point just inside it) and turns it into the record.
#pragma once

#include <cstdint>
#include <span>

#include "geometry/elements/element.h"
#include "geometry/point_rect.h"

namespace crv {

// p0 the start, p1 a point just inside it, p2 a point just inside the end, p3 the end.
ElementEnds EndsFromPoints(const LongPoint& p0, const LongPoint& p1, const LongPoint& p2,
                           const LongPoint& p3);
// The arc of the ellipse in `rect` between the directions of `start` and `end`.
ElementEnds ArcEnds(const LongRect& rect, const LongPoint& start, const LongPoint& end,
                    bool clockwise);
// At least one point each.
ElementEnds BezierEnds(std::span<const LongPoint> points);
inline ElementEnds SplineEnds(std::span<const LongPoint> points) { return BezierEnds(points); }
ElementEnds GetPolylineEnds(std::span<const LongPoint> points);
ElementEnds CurveEnds(std::span<const LongPoint> points);
ElementEnds RectEnds(const LongRect& rect);
ElementEnds RoundRectEnds(const LongRect& rect, int32_t corner_width, int32_t corner_height);

}  // namespace crv
