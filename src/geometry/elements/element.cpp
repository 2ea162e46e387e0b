/*
 * Builds, converts, bounds, transforms and streams a geometric element by switching on its kind,
 * which decides whether the shape lives in the point list or in the rectangle, corner sizes and
 * arc ends. In-place conversions change the kind only once the new points are complete.
 * TransformElement relies on that: it first converts shapes a rotation would break, then switches
 * on the resulting kind. The variants that append to a separate array leave the element alone. A
 * kind number outside the enumeration can arrive from a stream, and the conversions answer it with
 * false.
 */
#include "geometry/elements/element.h"

#include <cstdlib>
#include <tuple>
#include <utility>

#include "base/arithmetic.h"
#include "geometry/curves/bounds.h"
#include "geometry/curves/degree_reduction.h"
#include "geometry/curves/flatten.h"
#include "geometry/curves/points_to_bezier.h"
#include "geometry/curves/regular_polygon.h"
#include "geometry/curves/shape_to_bezier.h"
#include "geometry/elements/ends.h"
#include "geometry/point_kernels.h"
#include "geometry/wide_math.h"

namespace crv {
namespace {

using Kind = GraphicElementKind;

// The points per segment that the conversions can take: anything outside 1..10 is cubic.
uint16_t SegmentPointsOf(const CGraphicElement& e) {
  // The setters and ReadElement can leave 0 in the field, so code that needs the count asks here:
  // 0 and 11 both give 3, while 2 stays 2.
  return e.segmentPoints >= 1 && e.segmentPoints <= kMaxSegmentPoints ? e.segmentPoints
                                                                      : kCubicSegmentPoints;
}

// Only the points and the kind change; a setter must assign whatever else its kind uses. Arguments
// must not refer into the element's own point list, because it is freed before they are read.
void Reset(CGraphicElement& e, Kind kind) {
  e.points.Free();
  e.kind = kind;
}

// Makes every cubic segment whose control points lie on its ends a straight one with control
// points at the thirds.
void StraightenDegenerateSegments(PointArray& points) {
  // Neighbouring segments share an end point, hence the step of 3: seven points are segments at 0
  // and 3. An incomplete segment at the end of the list is left as it is.
  for (size_t i = 0; i + 3 < points.size(); i += 3) {
    const LongPoint p0 = points[i], p1 = points[i + 1], p2 = points[i + 2], p3 = points[i + 3];
    // The three cases are each control point on its own end, both on the start, and both on the
    // end.
    if (!((p1 == p0 && p2 == p3) || (p1 == p2 && p2 == p0) || (p1 == p2 && p2 == p3))) continue;
    // The difference of two 32-bit coordinates can need 33 bits, so it is taken in 64.
    const int64_t dx = int64_t{p3.x} - p0.x, dy = int64_t{p3.y} - p0.y;
    // Division truncates towards zero: from x 0 to x 10 the control points land at 3 and 6.
    points[i + 1] = {Wrap<int32_t>(p0.x + dx / 3), Wrap<int32_t>(p0.y + dy / 3)};
    points[i + 2] = {Wrap<int32_t>(p0.x + 2 * dx / 3), Wrap<int32_t>(p0.y + 2 * dy / 3)};
  }
}

// A list of lines (one point per segment) or quadratics (two) as cubics of the same shape; its
// first point is appended as it is, as for any Bezier list.
bool RaiseToCubics(PointArray& out, std::span<const LongPoint> p, uint16_t per_segment) {
  if (p.empty()) return true;
  if (!AppendPoints(out, p.first(1))) return false;
  // With two points per segment and six points, the steps at 0 and 2 see three points each and
  // become quadratics; the step at 4 has only two left and becomes a line. With one point per
  // segment k is 2 throughout.
  for (size_t i = 0; i + 1 < p.size(); i += per_segment) {
    const size_t k = std::min<size_t>(per_segment + 1u, p.size() - i);
    if (k < 3) {
      if (!LineToBezier(out, p[i], p[i + 1])) return false;
      continue;
    }
    const auto cubic = QuadraticAsCubic(p[i], p[i + 1], p[i + 2]);
    // The cubic's first point is already in the output as the end of the segment before, so only
    // the other three are added.
    if (!AppendPoints(out, std::span(cubic).subspan(1))) return false;
  }
  return true;
}

// Runs `convert` on the element's points moved out of it, appending back into it.
template <class Convert>
bool ConvertOwnPoints(CGraphicElement& e, Convert convert) {
  // The old list is held here while the converter appends to the emptied one; reading and growing
  // the same storage would invalidate the span. The old points are gone after this call, even when
  // the conversion fails.
  const PointArray source = std::exchange(e.points, PointArray());
  return convert(source.points());
}

// The converters of each kind, appending to `out`; splines with both ends on their end points.
bool AppendBezierOutline(const CGraphicElement& e, PointArray& out) {
  // The element is only read. The rectangle-based kinds never look at its points, which lets
  // ElementToBezier pass the element's own list as the output for them.
  switch (e.kind) {
    case Kind::Arc: return ArcToBezier(out, e.rect, e.start, e.end, e.pie, e.closed, e.clockwise);
    case Kind::Bezier:
      // The high-degree converter is given the points of a segment including both ends, so a
      // degree of 5 is passed as 6.
      if (SegmentPointsOf(e) > kCubicSegmentPoints)
        return HighDegreeBezierToCubic(out, e.points.points(), SegmentPointsOf(e) + 1);
      if (SegmentPointsOf(e) < kCubicSegmentPoints)
        return RaiseToCubics(out, e.points.points(), SegmentPointsOf(e));
      return AppendPoints(out, e.points.points());
    case Kind::Spline: return SplineToBezier(out, e.points.points());
    case Kind::Ellipse: return EllipseToBezier(out, e.rect);
    case Kind::Polyline: return PolylineToBezier(out, e.points.points());
    case Kind::Curve: return CurveToBezier(out, e.points.points(), e.closed);
    case Kind::Rect: return RectToBezier(out, e.rect);
    case Kind::RoundRect: return RoundRectToBezier(out, e.rect, e.cornerWidth, e.cornerHeight);
  }
  // Reached only by a kind value outside the enumeration.
  return false;
}

// Called for matrices that are not General, under which the ellipse stays aligned with the axes
// and the arc can remain an arc.
void TransformArc(CGraphicElement& e, const CMatrix& m) {
  // Taken before the transform, since rounding can later make two distinct ends equal.
  const bool same = e.start == e.end;
  LongPoint ends[] = {e.start, e.end};
  TransformPoints(ends, m);
  // The corners are mapped separately from the rectangle so that a reversed order reveals a
  // mirror; this counts on left before right and top before bottom beforehand.
  LongPoint corners[] = {{e.rect.left, e.rect.top}, {e.rect.right, e.rect.bottom}};
  TransformPoints(corners, m);
  TransformRect(e.rect, m);
  // A mirror in either axis turns the arc's direction.
  if (corners[1].x < corners[0].x) e.clockwise = !e.clockwise;
  // A mirror in both axes is a half turn: the two flips cancel and the direction stays.
  if (corners[1].y < corners[0].y) e.clockwise = !e.clockwise;
  // The mapped direction points are replaced by points on the new ellipse, so the test below
  // compares true end positions.
  std::tie(e.start, e.end) = ArcEndPoints(e.rect, ends[0], ends[1]);
  // Ends such as (100, 50) and (101, 49) count as collapsed: neither axis differs by more than 1.
  const bool collapsed = std::llabs(int64_t{e.start.x} - e.end.x) <= 1 &&
                         std::llabs(int64_t{e.start.y} - e.end.y) <= 1;
  // An arc whose ends were equal from the start remains an arc; only distinct ends that have met
  // are replaced by lines.
  if (same || !collapsed) return;
  const LongPoint start = e.start, end = e.end, centre = CentreOfRect(e.rect);
  Reset(e, Kind::Polyline);
  bool ok = AppendPointMerged(e.points, start) && AppendPointMerged(e.points, end);
  // A closed pie becomes start, end, centre, start. The centre is now an ordinary point, which is
  // why the pie flag is cleared below.
  if (ok && e.pie) ok = AppendPointMerged(e.points, centre);
  if (ok && e.closed) (void)AppendPointMerged(e.points, start);
  e.pie = false;
}

}  // namespace

CGraphicElement InitArcElement(const LongRect& rect, LongPoint start, LongPoint end, bool closed,
                               bool clockwise, bool pie) {
  CGraphicElement e;
  SetArcElement(e, rect, start, end, closed, clockwise, pie);
  return e;
}

// The kind is stored unchecked and should be one whose geometry is in the points.
CGraphicElement InitPointElement(GraphicElementKind kind, std::span<const LongPoint> points,
                                 bool closed, uint16_t segmentPoints, uint16_t subtype) {
  CGraphicElement e;
  e.kind = kind;
  e.points = PointArray(points);
  e.closed = closed;
  e.segmentPoints = segmentPoints;
  e.subtype = subtype;
  return e;
}

CGraphicElement InitSplineElement(GraphicElementKind kind, std::span<const LongPoint> points,
                                  bool closed, uint16_t, uint16_t subtype) {
  return InitPointElement(kind, points, closed, 2, subtype);
}

// Meant for kinds that need nothing but a rectangle; the corner sizes stay 0.
CGraphicElement InitRectElement(GraphicElementKind kind, const LongRect& rect) {
  CGraphicElement e;
  e.kind = kind;
  e.rect = rect;
  e.closed = true;
  return e;
}

// The kind argument is ignored, because the setter chooses between Rect and RoundRect from the
// corner sizes.
CGraphicElement InitRoundRectElement(GraphicElementKind, const LongRect& rect, int32_t cornerWidth,
                                     int32_t cornerHeight) {
  CGraphicElement e;
  SetRoundRectElement(e, rect, cornerWidth, cornerHeight);
  return e;
}

void SetArcElement(CGraphicElement& e, const LongRect& rect, LongPoint start, LongPoint end,
                   bool closed, bool clockwise, bool pie) {
  Reset(e, Kind::Arc);
  e.rect = rect;
  e.start = start;
  e.end = end;
  e.closed = closed;
  e.clockwise = clockwise;
  e.pie = pie;
}

namespace {

// Resets the element to a point kind holding `points`.
bool SetPoints(CGraphicElement& e, Kind kind, std::span<const LongPoint> points, bool closed) {
  // The kind and closed flag are already changed when the append fails, so a false result does not
  // mean the old element survived.
  Reset(e, kind);
  e.closed = closed;
  return AppendPoints(e.points, points);
}

}  // namespace

bool SetBezierElement(CGraphicElement& e, std::span<const LongPoint> points, bool closed,
                      uint16_t segmentPoints) {
  // Stored as given; a count outside 1 to 10 is treated as cubic when it is used.
  e.segmentPoints = segmentPoints;
  return SetPoints(e, Kind::Bezier, points, closed);
}

bool SetSplineElement(CGraphicElement& e, std::span<const LongPoint> points, bool closed,
                      uint16_t subtype) {
  e.subtype = subtype;
  return SetPoints(e, Kind::Spline, points, closed);
}

void SetEllipseElement(CGraphicElement& e, const LongRect& rect) {
  Reset(e, Kind::Ellipse);
  e.rect = rect;
  e.closed = true;
}

bool SetPolylineElement(CGraphicElement& e, std::span<const LongPoint> points, bool closed) {
  return SetPoints(e, Kind::Polyline, points, closed);
}

bool SetRegularPolygonElement(CGraphicElement& e, const LongPoint& centre,
                              const LongPoint& firstVertex, uint16_t vertexCount, bool touching) {
  // The list is emptied before the vertices are generated into it, so neither the centre nor the
  // first vertex may be a reference into this element's points.
  Reset(e, Kind::Polyline);
  e.closed = true;
  return RegularPolygonPoints(e.points, centre, firstVertex, vertexCount, touching);
}

bool SetCurveElement(CGraphicElement& e, std::span<const LongPoint> points, bool closed,
                     uint16_t param, uint16_t subtype) {
  Reset(e, Kind::Curve);
  e.closed = closed;
  e.param = param;
  e.subtype = subtype;
  e.segmentPoints = 2;
  return AppendPointsMerged(e.points, points);
}

void SetRectElement(CGraphicElement& e, const LongRect& rect) {
  Reset(e, Kind::Rect);
  e.rect = rect;
  e.closed = true;
}

void SetRoundRectElement(CGraphicElement& e, const LongRect& rect, int32_t cornerWidth,
                         int32_t cornerHeight) {
  // A corner size of 0 on one side is enough to make a plain rectangle; the sizes are stored
  // either way.
  Reset(e, cornerWidth == 0 || cornerHeight == 0 ? Kind::Rect : Kind::RoundRect);
  e.rect = rect;
  e.cornerWidth = cornerWidth;
  e.cornerHeight = cornerHeight;
  e.closed = true;
}

bool SetStarElement(CGraphicElement& e, const LongPoint& centre, const LongPoint& outerVertex,
                    uint16_t pointCount, int32_t innerRadius) {
  Reset(e, Kind::Polyline);
  e.closed = true;
  return StarPolygonPoints(e.points, centre, outerVertex, pointCount, innerRadius);
}

CGraphicElement& CopyElement(const CGraphicElement& source, CGraphicElement& destination) {
  // Without this test the next line would free the very points that are to be copied.
  if (&source == &destination) return destination;
  destination.points.Free();
  CGraphicElement copy = source;
  // The exact-size list that came with the field copy is dropped so that the append can allocate
  // one with spare room.
  copy.points = PointArray();
  // The copy gets spare room; a list too long for that is copied exactly rather than lost.
  if (!AppendPoints(copy.points, source.points.points())) copy.points = source.points;
  destination = std::move(copy);
  return destination;
}

CGraphicElement& AssignElement(const CGraphicElement& source, CGraphicElement& destination) {
  return CopyElement(source, destination);
}

void ElementBounds(const CGraphicElement& e, LongRect& bounds) {
  // A flattening that failed midway still counts with the points it produced; one that failed with
  // none leaves the bounds untouched.
  const auto add_polygon = [&](bool converted, const PointArray& polygon) {
    if (converted || !polygon.empty()) ExtendRectByPoints(bounds, polygon.points());
  };
  switch (e.kind) {
    // An ellipse touches all four sides of its rectangle, so the rectangle is its exact extent
    // too.
    case Kind::Ellipse:
    case Kind::Rect:
    case Kind::RoundRect: UnionLongRect(bounds, e.rect, bounds); return;
    case Kind::Polyline: ExtendRectByPoints(bounds, e.points.points()); return;
    case Kind::Bezier:
      // The curve bounds take cubic segments; other degrees are bounded by their polygon.
      if (e.points.size() >= 4 && SegmentPointsOf(e) == kCubicSegmentPoints) {
        UnionLongRect(bounds, BezierBounds(e.points.points()), bounds);
      } else {
        PointArray polygon;
        add_polygon(FlattenBezier(polygon, e.points.points(), SegmentPointsOf(e), false, false, 1),
                    polygon);
      }
      return;
    case Kind::Curve: UnionLongRect(bounds, CurveBounds(e.points.points()), bounds); return;
    // Arcs and splines come here, as does an unknown kind, which yields no points and so adds
    // nothing.
    default: {
      PointArray polygon;
      add_polygon(FlattenElementInto(e, polygon, 1), polygon);
    }
  }
}

void ElementControlBounds(const CGraphicElement& e, LongRect& bounds) {
  switch (e.kind) {
    case Kind::Bezier:
    case Kind::Spline:
    case Kind::Polyline:
    case Kind::Curve: ExtendRectByPoints(bounds, e.points.points()); return;
    // For an arc this is the rectangle of the full ellipse, however short the arc is.
    default: UnionLongRect(bounds, e.rect, bounds);
  }
}

bool ElementToBezier(CGraphicElement& e) {
  bool ok;
  switch (e.kind) {
    case Kind::Bezier:
      if (SegmentPointsOf(e) > kCubicSegmentPoints) {
        const size_t per_segment = SegmentPointsOf(e) + 1u;
        ok = ConvertOwnPoints(e, [&](std::span<const LongPoint> p) {
          return HighDegreeBezierToCubic(e.points, p, per_segment);
        });
      } else if (SegmentPointsOf(e) < kCubicSegmentPoints) {
        const uint16_t per_segment = SegmentPointsOf(e);
        ok = ConvertOwnPoints(e, [&](std::span<const LongPoint> p) {
          return RaiseToCubics(e.points, p, per_segment);
        });
      } else {
        // Already cubic, so the list is edited in place without allocating and cannot fail.
        // ElementOutlineToBezier copies such a list without this straightening.
        StraightenDegenerateSegments(e.points);
        ok = true;
      }
      break;
    case Kind::Spline:
      ok = ConvertOwnPoints(e, [&](auto p) { return SplineToBezier(e.points, p); });
      break;
    case Kind::Polyline:
      ok = ConvertOwnPoints(e, [&](auto p) { return PolylineToBezier(e.points, p); });
      break;
    case Kind::Curve:
      ok = ConvertOwnPoints(e, [&](auto p) { return CurveToBezier(e.points, p, e.closed); });
      break;
    case Kind::Arc:
    case Kind::Ellipse:
    case Kind::Rect:
    // The outline is appended to the element's own list, so points already there would stay in
    // front of it.
    case Kind::RoundRect: ok = AppendBezierOutline(e, e.points); break;
    default: return false;
  }
  // The closed flag, rectangle and other fields keep their values; only these two describe the new
  // form.
  if (ok) {
    e.kind = Kind::Bezier;
    e.segmentPoints = kCubicSegmentPoints;
  }
  return ok;
}

bool FlattenElement(CGraphicElement& e, bool integerKernels, bool keepPoints) {
  bool ok;
  switch (e.kind) {
    case Kind::Arc:
      ok = FlattenArc(e.points, e.rect, e.start, e.end, e.pie, e.closed, e.clockwise);
      break;
    // Returns directly because FlattenBezierElement sets the kind itself.
    case Kind::Bezier: return FlattenBezierElement(e, 1, integerKernels, keepPoints);
    case Kind::Spline:
      ok = ConvertOwnPoints(e, [&](auto p) {
        // The end mode is honoured here, whereas FlattenElementInto goes through Bezier segments
        // and ignores it.
        return FlattenBSpline(e.points, p, integerKernels, keepPoints, e.subtype);
      });
      break;
    case Kind::Ellipse: ok = FlattenEllipse(e.points, e.rect, integerKernels, keepPoints); break;
    case Kind::Polyline: return true;
    case Kind::Curve:
      ok = ConvertOwnPoints(e, [&](auto p) { return FlattenCurve(e.points, p, e.subtype); });
      break;
    case Kind::Rect: ok = FlattenRect(e.points, e.rect); break;
    case Kind::RoundRect:
      ok = FlattenRoundRect(e.points, e.rect, e.cornerWidth, e.cornerHeight);
      break;
    default: return false;
  }
  if (ok) e.kind = Kind::Polyline;
  return ok;
}

bool FlattenBezierElement(CGraphicElement& e, int32_t tolerance, bool integerKernels,
                          bool keepPoints) {
  if (e.kind != Kind::Bezier) return false;
  const uint16_t per_segment = SegmentPointsOf(e);
  const bool ok = ConvertOwnPoints(e, [&](auto p) {
    return FlattenBezier(e.points, p, per_segment, integerKernels, keepPoints, tolerance);
  });
  if (ok) e.kind = Kind::Polyline;
  return ok;
}

bool ElementToPointKind(CGraphicElement& e) {
  switch (e.kind) {
    case Kind::Bezier:
    case Kind::Spline:
    case Kind::Polyline:
    case Kind::Curve: return true;
    case Kind::Arc:
    case Kind::Ellipse:
    case Kind::RoundRect: return ElementToBezier(e);
    // Straight sides need no curves, so a rectangle becomes a polygon rather than a Bezier list.
    case Kind::Rect: return FlattenElement(e, false, false);
  }
  return false;
}

bool ElementOutlineToBezier(const CGraphicElement& e, PointArray& out) {
  return AppendBezierOutline(e, out);
}

bool FlattenElementInto(const CGraphicElement& e, PointArray& out, int32_t tolerance) {
  // The tolerance reaches only the Bezier and spline cases.
  switch (e.kind) {
    case Kind::Arc: return FlattenArc(out, e.rect, e.start, e.end, e.pie, e.closed, e.clockwise);
    case Kind::Bezier:
      return FlattenBezier(out, e.points.points(), SegmentPointsOf(e), false, false, tolerance);
    case Kind::Spline: {
      PointArray bezier;
      // If the Bezier step fails, flattening is skipped and the output is unchanged.
      return SplineToBezier(bezier, e.points.points()) &&
             FlattenBezier(out, bezier.points(), 3, false, false, tolerance);
    }
    case Kind::Ellipse: return FlattenEllipse(out, e.rect, false, false);
    case Kind::Polyline: return AppendPoints(out, e.points.points());
    case Kind::Curve: return FlattenCurve(out, e.points.points(), 0);
    case Kind::Rect: return FlattenRect(out, e.rect);
    case Kind::RoundRect: return FlattenRoundRect(out, e.rect, e.cornerWidth, e.cornerHeight);
  }
  return false;
}

const CGraphicElement* FlatElementOf(const CGraphicElement& e,
                                     std::optional<CGraphicElement>& copy) {
  // The result points either to the caller's element or into `copy`, so both must outlive its use.
  // A closed polyline returned this way gets no closing point added.
  if (e.kind == Kind::Polyline) return &e;
  copy.emplace();
  CopyElement(e, *copy);
  if (!FlattenElement(*copy, false, false)) {
    // Leaves the optional empty whenever the result is null.
    copy.reset();
    return nullptr;
  }
  PointArray& points = copy->points;
  // Three distinct points become four, while a two-point list is left alone. If the append fails,
  // the copy is still returned, without its closing point.
  if (e.closed && points.size() > 2 && points.front() != points.back())
    (void)AppendPointMerged(points, points.front());
  return &*copy;
}

std::pair<LongPoint, LongPoint> ArcEndPoints(const LongRect& rect, LongPoint p1, LongPoint p2) {
  // Wrapping arithmetic keeps extreme rectangles from overflowing a signed integer, which would be
  // undefined behaviour.
  const int32_t w = WrapSub(rect.right, rect.left), h = WrapSub(rect.bottom, rect.top);
  const LongPoint c{WrapAdd(rect.left, w / 2), WrapAdd(rect.top, h / 2)};
  const auto angle_of = [&](const LongPoint& p) {
    return AngleOfVector(WrapSub(p.x, c.x), WrapSub(p.y, c.y), w, h);
  };
  AngleTenths a1 = angle_of(p1), a2 = angle_of(p2);
  // A point on the centre has no direction, so it borrows the other end's.
  if (p1 == c) a1 = a2;
  if (p2 == c) a2 = a1;
  const auto on_ellipse = [&](AngleTenths a) {
    // Dividing by kFrac14One removes the scale of the fixed-point cosine and sine. For the
    // rectangle 0, 0, 200, 100 the centre is (100, 50), and a point at (300, 50) is pulled in to
    // (200, 50).
    return LongPoint{WrapAdd(c.x, MulDivRound(w / 2, FixCos(a), kFrac14One)),
                     WrapAdd(c.y, MulDivRound(h / 2, FixNegSin(a), kFrac14One))};
  };
  return {on_ellipse(a1), on_ellipse(a2)};
}

void GetElementEnds(const CGraphicElement& e, ElementEnds& ends) {
  // Set first so that the early return and the default case leave a defined answer.
  ends = kNoEnds;
  if (e.closed) return;
  switch (e.kind) {
    case Kind::Arc: ends = ArcEnds(e.rect, e.start, e.end, e.clockwise); break;
    case Kind::Bezier: ends = BezierEnds(e.points.points()); break;
    case Kind::Spline: ends = SplineEnds(e.points.points()); break;
    case Kind::Polyline: ends = GetPolylineEnds(e.points.points()); break;
    case Kind::Curve: ends = CurveEnds(e.points.points()); break;
    // The setters mark rectangles closed, so this serves one whose flag is clear, as a stream can
    // deliver.
    case Kind::Rect: ends = RectEnds(e.rect); break;
    case Kind::RoundRect: ends = RoundRectEnds(e.rect, e.cornerWidth, e.cornerHeight); break;
    default: break;
  }
}

void TransformElement(CGraphicElement& e, const CMatrix& m) {
  if (ClassifyMatrix(m) == MatrixClass::General) {
    // Rectangles, radii and arc ends cannot express a rotation or a skew.
    if (e.kind == Kind::Rect) (void)FlattenElement(e, false, false);
    // The result is not checked: a shape that could not be converted keeps its kind and meets the
    // switch below as it was.
    if (e.kind == Kind::Arc || e.kind == Kind::Ellipse || e.kind == Kind::RoundRect)
      (void)ElementToBezier(e);
  }
  // This must follow the conversions, so that a converted shape is moved through its points.
  switch (e.kind) {
    case Kind::Bezier:
    case Kind::Spline:
    case Kind::Polyline:
    case Kind::Curve: TransformPoints(e.points.points(), m); break;
    case Kind::Ellipse:
    case Kind::Rect: TransformRect(e.rect, m); break;
    case Kind::RoundRect: {
      TransformRect(e.rect, m);
      LongPoint corner[] = {{e.cornerWidth, e.cornerHeight}};
      // Corner sizes are lengths, so only the linear part applies, without the translation.
      TransformVectors(corner, m.Linear());
      // A mirror makes a size negative, hence the absolute value; that of the lowest 32-bit number
      // does not fit in 32 bits and is clamped.
      e.cornerWidth = Saturate<int32_t>(std::llabs(corner[0].x));
      e.cornerHeight = Saturate<int32_t>(std::llabs(corner[0].y));
      // Shrinking can bring a corner size to 0, and the shape then follows the same rule as
      // SetRoundRectElement.
      if (e.cornerWidth == 0 || e.cornerHeight == 0) e.kind = Kind::Rect;
      break;
    }
    case Kind::Arc:
      // An arc still here under a General matrix is one whose conversion failed; its rectangle and
      // ends are not moved.
      if (ClassifyMatrix(m) != MatrixClass::General) TransformArc(e, m);
      break;
    default: break;
  }
}

uint32_t ElementStreamSize(const CGraphicElement& e) {
  // The fixed part is six 16-bit words (12 bytes), the rectangle (16), the corner pair (8) and the
  // two ends (16), together 52. It must change along with ReadElement and WriteElement.
  return kElementFixedStreamSize + PointArrayStreamSize(e.points.points());
}

bool ReadElement(ByteStream& stream, CGraphicElement& e) {
  e.points.Free();
  uint16_t kind, closed, subtype, segment_points, param, pie;
  LongRect rect;
  int32_t corner_width, corner_height;
  LongPoint start, end;
  PointArray points;
  // Everything is read into locals first, so after a failure the fields other than the points
  // still hold their old values. The order must match WriteElement.
  if (!stream.ReadFields(kind, closed, subtype, segment_points, param, pie) ||
      !stream.ReadFields(rect.left, rect.top, rect.right, rect.bottom) ||
      !stream.ReadFields(corner_width, corner_height, start.x, start.y, end.x, end.y) ||
      !ReadPointArrayWithCapacity(stream, points))
    return false;
  // Not range-checked: an unknown number is kept, and the switches above deal with it.
  e.kind = static_cast<Kind>(kind);
  e.closed = closed != 0;
  // Values that no conversion takes are read as the ones they stand for.
  e.subtype = subtype <= kMaxEndMode ? subtype : 0;
  // A stored 12 becomes 3, but 0 is kept and only treated as 3 on use.
  e.segmentPoints = segment_points <= kMaxSegmentPoints ? segment_points : kCubicSegmentPoints;
  e.param = param;
  e.pie = pie != 0;
  e.rect = rect;
  e.cornerWidth = corner_width;
  e.cornerHeight = corner_height;
  e.start = start;
  e.end = end;
  e.points = std::move(points);
  return true;
}

bool WriteElement(ByteStream& stream, const CGraphicElement& e) {
  // The flags are widened to 16-bit words to match what ReadElement takes in. Writing stops at the
  // first group that fails.
  return stream.WriteFields(static_cast<uint16_t>(e.kind), uint16_t{e.closed}, e.subtype,
                            e.segmentPoints, e.param, uint16_t{e.pie}) &&
         stream.WriteFields(e.rect.left, e.rect.top, e.rect.right, e.rect.bottom) &&
         stream.WriteFields(e.cornerWidth, e.cornerHeight, e.start.x, e.start.y, e.end.x,
                            e.end.y) &&
         WritePointArray(stream, e.points.points());
}

}  // namespace crv
