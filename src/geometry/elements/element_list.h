// The list of elements in which everything the engine draws travels: path primitives append to
// it, the rendering context renders, flattens, bounds, walks and transforms it, and drawing
// objects store it. Operations over a list stop at the first element that fails; the elements
// already done keep their new state.
#pragma once

#include <cstdint>
#include <vector>

#include "base/byte_stream.h"
#include "geometry/elements/element.h"
#include "geometry/matrix.h"
#include "geometry/point_callback.h"
#include "geometry/poly_polygon.h"

namespace crv {

struct CElementList {
  std::vector<CGraphicElement> elements;

  size_t size() const { return elements.size(); }
  bool empty() const { return elements.empty(); }
  CGraphicElement& operator[](size_t i) { return elements[i]; }
  const CGraphicElement& operator[](size_t i) const { return elements[i]; }
  friend bool operator==(const CElementList&, const CElementList&) = default;
};

// A list of one element, for drawing a single element as a list.
struct InlineElementList {
  CElementList list;

  CGraphicElement& element() { return list.elements.front(); }
};
void InitInlineElementList(InlineElementList& block);
void FreeInlineElementList(InlineElementList& block);

// The list takes the element; false when it already holds 65535, the most its stream form counts.
[[nodiscard]] bool AppendElement(CGraphicElement element, CElementList& list);
CElementList& CopyElementList(const CElementList& source, CElementList& destination);
CElementList& AssignElementList(const CElementList& source, CElementList& destination);
void FreeElementList(CElementList& list);

// Grow `bounds` by every element.
void ElementListBounds(LongRect& bounds, const CElementList& list);
void ElementListControlBounds(LongRect& bounds, const CElementList& list);
// More than one element, or one closed element.
bool ElementListIsFillable(const CElementList& list);
// No polyline or rectangle.
bool ElementListAllCurved(const CElementList& list);
// The ends of the first open element, or `kNoEnds`.
void GetElementListEnds(ElementEnds& ends, const CElementList& list);

void TransformElementList(const CMatrix& m, CElementList& list);
// The object transform of every element and, with `refit_curves` when the transform has
// envelopes, cubics fitted again to the distorted points.
void TransformElementListBy(const CObjectTransform& transform, bool refit, bool refit_curves,
                            CElementList& list);
[[nodiscard]] bool ElementListToBezier(CElementList& list);
[[nodiscard]] bool FlattenElementList(bool integer_kernels, bool keep_points, CElementList& list);
// Fails at the first element that is not a Bezier list.
[[nodiscard]] bool FlattenBezierElements(int32_t tolerance, bool integer_kernels, bool keep_points,
                                         CElementList& list);
[[nodiscard]] bool ElementListToPointKinds(CElementList& list);
// Replaces the points of every element by cubics fitted with the smoothing `level` and
// `tolerance`.
[[nodiscard]] bool RefitElementCurves(uint16_t level, int32_t tolerance, CElementList& list);

// One sub-polygon per element, each holding exactly the element's flattened points. False at
// the first element that cannot be flattened; what was added stays.
[[nodiscard]] bool ElementListToPolyPolygon(CPolyPolygon& pp, const CElementList& list);
void FreeListPolyPolygon(CPolyPolygon& pp, const CElementList& list);

// The edge walks of the flattened elements; false when a walk was stopped or the elements could
// not be flattened.
bool WalkElementListEdges(RunCallback callback, const CElementList& list);
bool WalkElementListEdgesSimple(PointCallback callback, const CElementList& list);
// The outline a pen draws: the edges of each flattened element in turn, a closed element's with
// the side back to its first point when its points do not end there.
bool WalkElementListOutline(RunCallback callback, const CElementList& list);
bool WalkElementEdges(RunCallback callback, const CGraphicElement& e);
bool WalkElementEdgesSimple(PointCallback callback, const CGraphicElement& e);

// The stream form: an unsigned 16-bit count, then each element.
uint32_t ElementListStreamSize(const CElementList& list);
// Empties the list first; on failure it holds the elements read before the damage.
[[nodiscard]] bool ReadElementList(ByteStream& stream, CElementList& list);
[[nodiscard]] bool WriteElementList(ByteStream& stream, const CElementList& list);

}  // namespace crv
