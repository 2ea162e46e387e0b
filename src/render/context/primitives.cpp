// The context's drawing primitives: each builds one element and renders it like any list, so it
// is drawn, measured or added to an open path with the current attributes.

#include <algorithm>
#include <cstdlib>

#include "base/scope_guard.h"
#include "device/device_caps.h"
#include "geometry/curves/regular_polygon.h"
#include "geometry/curves/three_point_arc.h"
#include "geometry/wide_math.h"
#include "paint/default_attributes.h"
#include "render/context/render_context.h"

namespace crv {
namespace {

// Shapes are turned into one graphic element and passed to RenderElement, which lends them a
// reusable list and runs RenderElements on it. Circles, squares, regular polygons and stars are
// first reduced to a rectangle or a point list, with coordinates computed in 64 bits where sums
// could overflow. The fill and invert helpers draw through the same calls, with attributes
// replaced for their own scope. DrawMetafile is the exception: it builds no element, records its
// bounds itself and plays straight to the device, so an open path does not receive it.
int32_t Saturate(int64_t v) { return int32_t(std::clamp<int64_t>(v, -INT32_MAX, INT32_MAX)); }

// The black pen stands in when the defaults hold no empty line style, so the override always names
// a style if either exists.
const CLineStyle* NoLineOrPen() {
  return Defaults().noLine ? Defaults().noLine : Defaults().blackPen;
}

// The choice of object matters beyond colour: PrepareDevice takes the device's fill mode from the
// fill's own fillRule.
const CFill* InvertingFill() {
  return Defaults().blackWindingFill ? Defaults().blackWindingFill : Defaults().blackFill;
}

// An element holds at most `kMaxPointCount` points. A longer list is refused as a failed draw:
// the element would otherwise be made empty and draw nothing while the call reported success.
bool ElementCanHold(std::span<const LongPoint> points) { return points.size() <= kMaxPointCount; }

}  // namespace

// Takes the element by value, since rendering may map the list's points in place.
bool CRenderContext::RenderElement(CGraphicElement element) {
  // Nested rendering may take more kept lists meanwhile. This reference stays valid, as the lists
  // are held by pointer, and they must be given back in reverse order, which the scope guard
  // ensures.
  CElementList& list = TakeKeptList();
  // The element goes with the call; the list keeps only its own storage.
  const ScopeExit giveBack([&] {
    list.elements.clear();
    GiveBackKeptList();
  });
  // A list given back by ComputeBounds can still hold its elements, which would otherwise be drawn
  // again here.
  list.elements.clear();
  list.elements.push_back(std::move(element));
  // Tells RenderElements that the list is disposable, so a pass that only measures can work on it
  // without a copy. RenderElements resets the flag on entry, so set it immediately before the
  // call; nested lists do not inherit it.
  scratchList_ = true;
  return RenderElements(list);
}

bool CRenderContext::DrawArc(const LongRect& rect, const LongPoint& start, const LongPoint& end,
                             bool closed, bool clockwise, bool pie) {
  return RenderElement(InitArcElement(rect, start, end, closed, clockwise, pie));
}

bool CRenderContext::DrawArcThroughPoints(const LongPoint& a, const LongPoint& c,
                                          const LongPoint& b, bool close, bool otherArc, bool pie) {
  PointArray points;
  // Points that yield no arc make the call fail before anything is drawn or measured.
  if (!ArcThroughPoints(points, a, c, b, close, otherArc, pie)) return false;
  return RenderElement(InitPointElement(GraphicElementKind::Bezier,
                                        std::span<const LongPoint>(points.data(), points.size()),
                                        close, kCubicSegmentPoints, 0));
}

bool CRenderContext::DrawBezier(std::span<const LongPoint> points, bool closed,
                                uint16_t segmentPoints) {
  if (!ElementCanHold(points)) return false;
  return RenderElement(
      InitPointElement(GraphicElementKind::Bezier, points, closed, segmentPoints, 0));
}

bool CRenderContext::DrawSpline(std::span<const LongPoint> points, bool closed, uint16_t subtype) {
  if (!ElementCanHold(points)) return false;
  return RenderElement(InitSplineElement(GraphicElementKind::Spline, points, closed, 3, subtype));
}

bool CRenderContext::DrawCircle(const LongPoint& centre, int32_t radius) {
  // Widened and then clamped: a centre at 2147483000 with radius 1000 gets its right edge at
  // 2147483647 instead of wrapping to a negative one.
  const LongRect rect{Saturate(int64_t(centre.x) - radius), Saturate(int64_t(centre.y) - radius),
                      Saturate(int64_t(centre.x) + radius), Saturate(int64_t(centre.y) + radius)};
  return RenderElement(InitRectElement(GraphicElementKind::Ellipse, rect));
}

bool CRenderContext::DrawCircleOnDiameter(const LongPoint& p, const LongPoint& q) {
  // Truncating toward zero: the midpoint of -3 and 0 is -1.
  const LongPoint centre{int32_t((int64_t(p.x) + q.x) / 2), int32_t((int64_t(p.y) + q.y) / 2)};
  // The halved distance rounds down: points 0 and 7 on one axis give centre 3 and radius 3.
  return DrawCircle(centre, DistanceBetween(p, q) >> 1);
}

bool CRenderContext::DrawCircleThroughPoints(const LongPoint& a, const LongPoint& b,
                                             const LongPoint& c) {
  return DrawEllipse(CircleThroughPointsRect(a, b, c));
}

bool CRenderContext::DrawEllipse(const LongRect& rect) {
  return RenderElement(InitRectElement(GraphicElementKind::Ellipse, rect));
}

bool CRenderContext::DrawPolyline(std::span<const LongPoint> points, bool closed) {
  // Regular polygons, stars and InvertPolygon come through here too, so this one test covers their
  // point counts.
  if (!ElementCanHold(points)) return false;
  return RenderElement(
      InitPointElement(GraphicElementKind::Polyline, points, closed, kCubicSegmentPoints, 0));
}

bool CRenderContext::DrawRegularPolygon(const LongPoint& centre, const LongPoint& firstVertex,
                                        uint16_t vertexCount, bool touching) {
  PointArray points;
  if (!RegularPolygonPoints(points, centre, firstVertex, vertexCount, touching)) return false;
  return DrawPolyline(std::span<const LongPoint>(points.data(), points.size()), true);
}

bool CRenderContext::DrawCurve(std::span<const LongPoint> points, bool closed, uint16_t word,
                               uint16_t subtype) {
  if (!ElementCanHold(points)) return false;
  return RenderElement(InitSplineElement(GraphicElementKind::Curve, points, closed, word, subtype));
}

bool CRenderContext::DrawRectangle(const LongRect& rect) {
  return RenderElement(InitRectElement(GraphicElementKind::Rect, rect));
}

bool CRenderContext::DrawRoundRect(const LongRect& rect, int32_t cornerWidth,
                                   int32_t cornerHeight) {
  return RenderElement(
      InitRoundRectElement(GraphicElementKind::RoundRect, rect, cornerWidth, cornerHeight));
}

bool CRenderContext::DrawSquare(const LongPoint& centre, const LongPoint& corner) {
  const int64_t dx = std::llabs(int64_t(corner.x) - centre.x);
  const int64_t dy = std::llabs(int64_t(corner.y) - centre.y);
  // The larger distance decides, so `corner` lies on the square's edge but need not be a corner of
  // it: centre (10, 10) and corner (14, 7) give half 4 and the square 6..14 both ways.
  const int64_t half = std::max(dx, dy);
  return DrawRectangle({Saturate(centre.x - half), Saturate(centre.y - half),
                        Saturate(centre.x + half), Saturate(centre.y + half)});
}

bool CRenderContext::DrawStar(const LongPoint& centre, const LongPoint& outerVertex,
                              uint16_t pointCount, int32_t innerRadius) {
  PointArray points;
  if (!StarPolygonPoints(points, centre, outerVertex, pointCount, innerRadius)) return false;
  return DrawPolyline(std::span<const LongPoint>(points.data(), points.size()), true);
}

// Reports success whatever the device makes of the metafile. A `resolution` of zero means no
// source rectangle, and the device gets null in its place.
bool CRenderContext::DrawMetafile(HMETAFILE metafile, const LongRect& rect, uint16_t resolution) {
  if (renderFlags & RF_BOUNDS) SetBounds(rect);
  LongRect source;
  if (resolution) {
    // Metafile units, computed wide so that large rectangles do not wrap.
    const auto units = [&](int64_t v) { return v * resolution / WORLD_UNITS_PER_INCH; };
    source.left = Saturate(units(rect.left));
    source.top = Saturate(units(rect.top));
    // The size is converted by itself, so equal rectangles get equal sizes wherever they lie. At a
    // ratio of one half, 0..3 and 1..4 both get width 1; converting their edges would give 1 and
    // 2.
    source.right = Saturate(source.left + units(int64_t(rect.right) - rect.left));
    source.bottom = Saturate(source.top + units(int64_t(rect.bottom) - rect.top));
  }
  LongRect destination = rect;
  if (!(renderFlags & RF_DEVICE_COORDS)) {
    MapRectToDevice(destination, transforms);
    LongRect extent = rect;
    MapVectorRectToDevice(extent, transforms);
    // The size is mapped as a vector and laid from the mapped top left corner: a left edge of 100
    // with an extent of 20..70 puts the right edge at 150.
    destination.right = Saturate(int64_t(destination.left) + extent.right - extent.left);
    destination.bottom = Saturate(int64_t(destination.top) + extent.bottom - extent.top);
  }
  if ((renderFlags & RF_DRAW) && device && (device->caps.outputCaps & DCAPS_RASTER))
    (void)device->PlayMetafile(metafile, destination, resolution ? &source : nullptr);
  return true;
}

void CRenderContext::FillRectangle(const LongRect& rect, const CFill* with) {
  AttributeOverride change{.lineStyle = NoLineOrPen()};
  // Without a fill of its own the call leaves the override's fill unset, and the context's current
  // fill paints.
  if (with) change.fill = with;
  const ScopedAttributes temporary(*this, change);
  (void)DrawRectangle(rect);
}

void CRenderContext::InvertRect(const LongRect& rect) {
  const ScopedAttributes temporary(*this, {.lineStyle = NoLineOrPen(), .fill = InvertingFill()});
  // R2_NOT inverts what is already on the surface, whatever the fill's colour, so a second
  // identical call restores it. The old mix returns at the end of the scope.
  const ScopedValue mix(rop2, R2_NOT);
  (void)DrawRectangle(rect);
}

void CRenderContext::InvertPolygon(std::span<const LongPoint> points, bool closed) {
  // Unlike InvertRect this keeps a pen, so an open line with no interior to fill still shows.
  const ScopedAttributes temporary(*this,
                                   {.lineStyle = Defaults().blackPen, .fill = InvertingFill()});
  const ScopedValue mix(rop2, R2_NOT);
  (void)DrawPolyline(points, closed);
}

}  // namespace crv
