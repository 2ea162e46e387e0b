/*
 * Applies element operations to whole lists: copying, bounds, transforms, conversions, edge walks
 * and the stream form. Most conversions pass a small lambda through EachElement, which changes the
 * elements in place and gives up at the first failure. The edge walks leave their list unchanged:
 * they flatten into a temporary polygon or a per-element copy and hand the edges to the callback.
 * Reading and writing share a 16-bit count, the same limit that AppendElement enforces.
 */
#include "geometry/elements/element_list.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "geometry/curves/fit.h"
#include "geometry/point_kernels.h"
#include "geometry/transforms/object_transform.h"

namespace crv {
namespace {

// The element a list reader starts each entry from: an open polyline of cubic segments.
CGraphicElement DefaultElement() {
  CGraphicElement e;
  e.kind = GraphicElementKind::Polyline;
  e.segmentPoints = kCubicSegmentPoints;
  return e;
}

// Envelopes distort freehand points: cubics are fitted to them again with these.
constexpr uint16_t kRefitLevel = 10;
constexpr int32_t kRefitTolerance = 800;

template <class Operation>
bool EachElement(CElementList& list, Operation operation) {
  return std::all_of(list.elements.begin(), list.elements.end(), operation);
}

// `copy` is declared here, outside the call, because `flat` may point into it; it has to live
// until the points have been added to `pp`.
std::optional<CPolyPolygon> FlatPolyPolygon(const CGraphicElement& e) {
  std::optional<CGraphicElement> copy;
  const CGraphicElement* flat = FlatElementOf(e, copy);
  if (!flat) return std::nullopt;
  CPolyPolygon pp;
  if (!AddPointArrayCopy(pp, flat->points)) return std::nullopt;
  return pp;
}

}  // namespace

void InitInlineElementList(InlineElementList& block) {
  // Whatever the list held is replaced by exactly one default element. element() takes front(), so
  // it is valid only between this call and FreeInlineElementList.
  block.list.elements.assign(1, CGraphicElement());
}

void FreeInlineElementList(InlineElementList& block) { block.list.elements.clear(); }

bool AppendElement(CGraphicElement element, CElementList& list) {
  // At 65534 elements one more is accepted, at 65535 it is refused. The element was passed by
  // value, so one moved in by the caller is gone even when the answer is false.
  if (list.size() >= std::numeric_limits<uint16_t>::max()) return false;
  list.elements.push_back(std::move(element));
  return true;
}

CElementList& CopyElementList(const CElementList& source, CElementList& destination) {
  if (&source == &destination) return destination;
  // The copies are built aside and moved in at the end, so the destination keeps its old elements
  // until every copy is done.
  std::vector<CGraphicElement> copies(source.size());
  for (size_t i = 0; i < source.size(); ++i) CopyElement(source[i], copies[i]);
  destination.elements = std::move(copies);
  return destination;
}

CElementList& AssignElementList(const CElementList& source, CElementList& destination) {
  return CopyElementList(source, destination);
}

void FreeElementList(CElementList& list) { list.elements.clear(); }

void ElementListBounds(LongRect& bounds, const CElementList& list) {
  // The bounds are grown and not reset, so the caller sets their starting value; an empty list
  // leaves them as they were.
  for (const CGraphicElement& e : list.elements) ElementBounds(e, bounds);
}

void ElementListControlBounds(LongRect& bounds, const CElementList& list) {
  for (const CGraphicElement& e : list.elements) ElementControlBounds(e, bounds);
}

bool ElementListIsFillable(const CElementList& list) {
  // Two open lines count as fillable, a single open line does not, and neither does an empty list.
  return list.size() > 1 || (!list.empty() && list[0].closed);
}

bool ElementListAllCurved(const CElementList& list) {
  // True for an empty list as well, since there is no element to object.
  return std::none_of(list.elements.begin(), list.elements.end(), [](const CGraphicElement& e) {
    return e.kind == GraphicElementKind::Polyline || e.kind == GraphicElementKind::Rect;
  });
}

void GetElementListEnds(ElementEnds& ends, const CElementList& list) {
  // Reset first, so a list that is empty or wholly closed does not leave the caller's earlier
  // value in place.
  ends = kNoEnds;
  const auto open = std::find_if(list.elements.begin(), list.elements.end(),
                                 [](const CGraphicElement& e) { return !e.closed; });
  if (open != list.elements.end()) GetElementEnds(*open, ends);
}

void TransformElementList(const CMatrix& m, CElementList& list) {
  for (CGraphicElement& e : list.elements) TransformElement(e, m);
}

void TransformElementListBy(const CObjectTransform& transform, bool refit, bool refit_curves,
                            CElementList& list) {
  for (CGraphicElement& e : list.elements) TransformElementBy(e, transform, refit);
  // Refitting comes after every element has been transformed and only when there are envelopes. A
  // failed fit is not reported: the elements after it keep their transformed, unfitted points.
  if (refit_curves && !transform.envelopes.items.empty())
    (void)RefitElementCurves(kRefitLevel, kRefitTolerance, list);
}

bool ElementListToBezier(CElementList& list) {
  return EachElement(list, [](CGraphicElement& e) { return ElementToBezier(e); });
}

bool FlattenElementList(bool integer_kernels, bool keep_points, CElementList& list) {
  return EachElement(
      list, [&](CGraphicElement& e) { return FlattenElement(e, integer_kernels, keep_points); });
}

bool FlattenBezierElements(int32_t tolerance, bool integer_kernels, bool keep_points,
                           CElementList& list) {
  return EachElement(list, [&](CGraphicElement& e) {
    return FlattenBezierElement(e, tolerance, integer_kernels, keep_points);
  });
}

bool ElementListToPointKinds(CElementList& list) {
  return EachElement(list, [](CGraphicElement& e) { return ElementToPointKind(e); });
}

bool RefitElementCurves(uint16_t level, int32_t tolerance, CElementList& list) {
  return EachElement(list, [&](CGraphicElement& e) {
    if (e.points.empty()) return true;
    // Repeated points are squeezed out in place before fitting, and the returned count cuts off
    // the tail left behind.
    e.points.Truncate(RemoveDuplicatePoints(e.points.points()));
    if (e.points.empty()) return true;
    const auto fitted = FitCurvesToPoints(e.points.points(), level, tolerance);
    if (!fitted) return false;
    // Saved and put back around SetBezierElement, so the field survives the rebuilding of the
    // element, whether or not that succeeds.
    const uint16_t spare = e.spare;
    const bool ok = SetBezierElement(e, fitted->points(), e.closed, kCubicSegmentPoints);
    e.spare = spare;
    return ok;
  });
}

bool ElementListToPolyPolygon(CPolyPolygon& pp, const CElementList& list) {
  for (const CGraphicElement& e : list.elements) {
    // A polyline already consists of its final points and is added directly. Other kinds are
    // flattened in a copy, because the list is const and must keep its curves.
    if (e.kind == GraphicElementKind::Polyline) {
      if (!AddPointArrayCopy(pp, e.points)) return false;
      continue;
    }
    CGraphicElement copy;
    CopyElement(e, copy);
    if (!FlattenElement(copy, false, false) || !AddSubPolygon(pp, copy.points)) return false;
  }
  return true;
}

void FreeListPolyPolygon(CPolyPolygon& pp, const CElementList&) { FreePolyPolygon(pp); }

bool WalkElementListEdges(RunCallback callback, const CElementList& list) {
  CPolyPolygon pp;
  // The whole list is flattened before the walk starts, so a flattening failure means the callback
  // was not called at all.
  return ElementListToPolyPolygon(pp, list) && WalkPolyPolygonEdges(callback, pp);
}

bool WalkElementListEdgesSimple(PointCallback callback, const CElementList& list) {
  CPolyPolygon pp;
  return ElementListToPolyPolygon(pp, list) && WalkPolyPolygonEdgesSimple(callback, pp);
}

// Flattens and walks one element at a time, so when a later element fails to flatten, the callback
// has already received the edges of the earlier ones.
bool WalkElementListOutline(RunCallback callback, const CElementList& list) {
  for (const CGraphicElement& e : list.elements) {
    std::optional<CGraphicElement> copy;
    const CGraphicElement* flat = FlatElementOf(e, copy);
    if (!flat) return false;
    const std::span<const LongPoint> points = flat->points.points();
    if (!StepPointArrayEdges(callback, points)) return false;
    // Closed points (0,0), (10,0), (10,10) get one more edge from (10,10) to (0,0). With two
    // points that side would only retrace the line, so it is left out.
    if (e.closed && points.size() > 2 && points.front() != points.back()) {
      const LongPoint closing[] = {points.back(), points.front()};
      if (!StepPointArrayEdges(callback, closing)) return false;
    }
  }
  return true;
}

bool WalkElementEdges(RunCallback callback, const CGraphicElement& e) {
  const auto pp = FlatPolyPolygon(e);
  return pp && WalkPolyPolygonEdges(callback, *pp);
}

bool WalkElementEdgesSimple(PointCallback callback, const CGraphicElement& e) {
  const auto pp = FlatPolyPolygon(e);
  return pp && WalkPolyPolygonEdgesSimple(callback, *pp);
}

uint32_t ElementListStreamSize(const CElementList& list) {
  // Two bytes for the count, so an empty list still has size 2.
  uint32_t size = 2;
  for (const CGraphicElement& e : list.elements) size += ElementStreamSize(e);
  return size;
}

bool ReadElementList(ByteStream& stream, CElementList& list) {
  list.elements.clear();
  const auto count = stream.ReadUInt16();
  // The list is already empty here, so a missing count leaves no old elements. A stored count of 0
  // is a success with an empty list.
  if (!count) return false;
  // The storage grows with the elements really read, not with the stored count.
  for (uint16_t i = 0; i < *count; ++i) {
    CGraphicElement e = DefaultElement();
    if (!ReadElement(stream, e)) return false;
    list.elements.push_back(std::move(e));
  }
  return true;
}

bool WriteElementList(ByteStream& stream, const CElementList& list) {
  // Checked before anything is written, because the cast below would wrap: 65536 elements would be
  // stored as count 0. The vector is public, so a list can outgrow the limit of AppendElement.
  if (list.size() > std::numeric_limits<uint16_t>::max()) return false;
  if (!stream.WriteFields(static_cast<uint16_t>(list.size()))) return false;
  return std::all_of(list.elements.begin(), list.elements.end(),
                     [&](const CGraphicElement& e) { return WriteElement(stream, e); });
}

}  // namespace crv
