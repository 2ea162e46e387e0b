/*
 * Turns rectangles and drawing elements into the span region that bounds a text frame and hands it
 * to the engine. A replacement drops the old region, stores the world rectangle and its size in
 * the geometry record, and builds the new region relative to the rectangle's top left corner. The
 * combining operations keep that rectangle and change the present region, so a frame needs its
 * first shape before they run. The holder's selection is saved and restored around a change, and
 * the updates the engine returns are applied to the holder.
 */
#include "text/objects/frame_shapes.h"

#include <vector>

#include "base/arithmetic.h"
#include "geometry/elements/element_list.h"
#include "geometry/matrix.h"
#include "model/drawing_object.h"
#include "model/primitives/path_primitive.h"
#include "model/primitives/regular_polygon_primitive.h"
#include "text/engine/region/span_region.h"
#include "text/objects/body_drawing.h"
#include "text/objects/frame_reference.h"
#include "text/objects/measuring_guard.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"
#include "text/objects/text_object_access.h"

namespace crv {
namespace {

void Report(int16_t* status, int16_t value) {
  if (status) *status = value;
}

// Moves world points into the frame's own space and marks the contour's start and end. For a frame
// at (100, 200) the points (100, 200), (400, 200), (400, 500) become (0, 0), (300, 0), (300, 300).
// With closingCopy a copy of the first point follows as the last; without it the last given point
// takes that mark. No points give an empty outline.
std::vector<OutlinePoint> FrameOutline(std::span<const LongPoint> points, const LongRect& frame,
                                       bool closingCopy) {
  std::vector<OutlinePoint> outline;
  outline.reserve(points.size() + 1);
  for (size_t i = 0; i < points.size(); ++i)
    outline.push_back({SaturateSub(points[i].x, frame.left), SaturateSub(points[i].y, frame.top),
                       static_cast<int16_t>(i == 0 ? OUTLINE_FIRST : OUTLINE_LINE)});
  if (closingCopy && !outline.empty()) {
    OutlinePoint last = outline.front();
    last.flag = OUTLINE_LAST;
    outline.push_back(last);
  } else if (!outline.empty()) {
    outline.back().flag = OUTLINE_LAST;
  }
  return outline;
}

}  // namespace

// Needs a geometry record. The subtraction saturates, so an extent beyond the integer range cannot
// wrap to a negative size.
void SizeFromFrameRect(TextFrameRef& frameRef) {
  TextFrameGeometry& g = *frameRef.geometry;
  g.width = SaturateSub(g.frameRect.right, g.frameRect.left);
  g.height = SaturateSub(g.frameRect.bottom, g.frameRect.top);
}

bool SetRectFrame(CTextBlock& holder, const LongRect& rect, int16_t* status, bool redraw,
                  TextFrameRef& frameRef) {
  if (!frameRef.geometry) return false;
  TextEngine& engine = holder.engine();
  TextFrame* frame = frameRef.frame();
  TextParagraph* text = nullptr;
  // Taken while the frame still has its old region, and only when the frame has text and the
  // holder a position.
  std::optional<SavedSelection> saved;
  if (TEGetFrameText(engine, frame, &text) == TE_OK && text && holder.position)
    saved = SaveSelection(holder, frame);
  (void)DestroySpanRegion(std::move(frameRef.region));
  frameRef.geometry->frameRect = rect;
  SizeFromFrameRect(frameRef);
  frameRef.region = CreateSpanRegion(kFrameRowStep);
  int16_t result = frameRef.region ? TE_OK : TE_ERR_MEMORY;
  // The region is local to the frame: {100, 200, 700, 1000} gives {0, 0, 600, 800}, and frameRect
  // alone holds the world position.
  if (result == TE_OK)
    result = MakeRectSpanRegion(frameRef.region.get(),
                                {0, 0, frameRef.geometry->width, frameRef.geometry->height});
  Report(status, result);
  if (result == TE_OK) {
    const FrameUpdate* updates = nullptr;
    result = TESetFrameRegion(engine, frame, frameRef.region.get(), &updates);
    Report(status, result);
    if (result == TE_OK && redraw) ApplyFrameUpdates(holder, nullptr, updates, holder.body, false);
  }
  // After a failure, or with nothing saved, the holder is left without a position, so none from
  // before the change is used with the new shape.
  if (result != TE_OK || !saved)
    holder.position = nullptr;
  else
    RestoreSelection(holder, saved);
  return result == TE_OK;
}

// Works on a copy, so the caller's element stays as it was: it is flattened to lines, taken
// through the matrix, and its bounds become the frame rectangle. A missing geometry record or a
// failed flattening returns before the frame or the status is touched.
bool SetFrameFromElement(CTextBlock& holder, const CGraphicElement& element, const CMatrix& matrix,
                         int16_t* status, bool redraw, TextFrameRef& frameRef) {
  if (!frameRef.geometry) return false;
  const ScopedMeasuring measuring(&holder);
  CGraphicElement copy;
  CopyElement(element, copy);
  if (!FlattenElement(copy, false, false)) return false;
  TransformElement(copy, matrix);
  LongRect bounds = kEmptyLongRect;
  ElementBounds(copy, bounds);
  // The test follows the transform, so a rectangle turned by 30 degrees no longer passes and gets
  // a region from its contour.
  if (!copy.closed || IsRectangleOutline(copy.points.points(), copy.closed))
    return SetRectFrame(holder, bounds, status, redraw, frameRef);

  // Set up after the branch above because SetRectFrame saves and restores the selection itself.
  const ScopedSelection selection(holder, frameRef.frame());
  frameRef.geometry->frameRect = bounds;
  SizeFromFrameRect(frameRef);
  const std::vector<OutlinePoint> outline = FrameOutline(copy.points.points(), bounds, true);
  (void)DestroySpanRegion(std::move(frameRef.region));
  frameRef.region = CreateSpanRegion(kFrameRowStep);
  int16_t result =
      frameRef.region ? BuildSpanRegion(frameRef.region.get(), outline) : TE_ERR_MEMORY;
  if (result == TE_OK) {
    const FrameUpdate* updates = nullptr;
    result = TESetFrameRegion(holder.engine(), frameRef.frame(), frameRef.region.get(), &updates);
    if (result == TE_OK && redraw) ApplyFrameUpdates(holder, nullptr, updates, holder.body, false);
  }
  Report(status, result);
  return result == TE_OK;
}

namespace {

using RegionOperation = int16_t (*)(const SpanRegion*, const SpanRegion*, SpanRegion*);

// The frame's region combined with one more element by `operation`, the frame's region first.
bool CombineWithElement(CTextBlock& holder, CGraphicElement& element, TextFrameRef& frameRef,
                        RegionOperation operation) {
  if (!frameRef.geometry) return false;
  // Further elements are taken back under the owner's inverse, as stored drawings expect.
  if (const CObjectTransform* owner = OwnerTransform(holder.body))
    TransformElement(element, InvertMatrix(owner->matrix));
  if (!FlattenElement(element, false, false)) return false;
  const ScopedSelection selection(holder, frameRef.frame());
  // Measured from the frame's existing corner, so both regions share one space: with the frame's
  // left at 1000, a point at x 700 becomes -300. The rectangle does not grow, not even for a
  // union.
  const std::vector<OutlinePoint> outline =
      FrameOutline(element.points.points(), frameRef.geometry->frameRect, false);
  std::unique_ptr<SpanRegion> region = CreateSpanRegion(kFrameRowStep);
  int16_t result = region ? BuildSpanRegion(region.get(), outline) : TE_ERR_MEMORY;
  if (result == TE_OK) {
    SizeFromFrameRect(frameRef);
    // The frame's region is both the first operand and the destination; the order matters for
    // subtraction, which takes the element out of the frame.
    result = operation(frameRef.region.get(), region.get(), frameRef.region.get());
  }
  if (result == TE_OK) {
    const FrameUpdate* updates = nullptr;
    result = TESetFrameRegion(holder.engine(), frameRef.frame(), frameRef.region.get(), &updates);
    if (result == TE_OK) ApplyFrameUpdates(holder, nullptr, updates, holder.body, false);
  }
  (void)DestroySpanRegion(std::move(region));
  return result == TE_OK;
}

// Each element is copied because CombineWithElement changes the one it is given. A failure does
// not undo earlier elements; an empty list succeeds and changes nothing.
bool CombineWithElements(CTextBlock& holder, const CElementList& elements, TextFrameRef& frameRef,
                         RegionOperation operation) {
  for (const CGraphicElement& each : elements.elements) {
    CGraphicElement element;
    CopyElement(each, element);
    if (!CombineWithElement(holder, element, frameRef, operation)) return false;
  }
  return true;
}

}  // namespace

bool IntersectFrameWithElement(CTextBlock& holder, CGraphicElement& element,
                               TextFrameRef& frameRef) {
  return CombineWithElement(holder, element, frameRef, IntersectSpanRegions);
}

bool SubtractElementFromFrame(CTextBlock& holder, CGraphicElement& element,
                              TextFrameRef& frameRef) {
  return CombineWithElement(holder, element, frameRef, SubtractSpanRegions);
}

bool UnionFrameWithElement(CTextBlock& holder, CGraphicElement& element, TextFrameRef& frameRef) {
  return CombineWithElement(holder, element, frameRef, UnionSpanRegions);
}

bool CombineFrameWithElement(CTextBlock& holder, CGraphicElement& element, TextFrameRef& frameRef) {
  return CombineWithElement(holder, element, frameRef, CombineSpanRegions);
}

bool SubtractElementsFromFrame(CTextBlock& holder, const CElementList& elements,
                               TextFrameRef& frameRef) {
  return CombineWithElements(holder, elements, frameRef, SubtractSpanRegions);
}

bool UnionFrameWithElements(CTextBlock& holder, const CElementList& elements,
                            TextFrameRef& frameRef) {
  return CombineWithElements(holder, elements, frameRef, UnionSpanRegions);
}

bool CombineFrameWithElements(CTextBlock& holder, const CElementList& elements,
                              TextFrameRef& frameRef) {
  return CombineWithElements(holder, elements, frameRef, CombineSpanRegions);
}

// The matrix applies to the first element alone; the others go through the owner's inverse in
// CombineWithElement. A failure at a later element does not bring back the former shape.
bool SetFrameFromElements(CTextBlock& holder, const CElementList& elements, const CMatrix& matrix,
                          int16_t* status, bool redraw, TextFrameRef& frameRef) {
  if (elements.empty()) return false;
  if (!SetFrameFromElement(holder, elements[0], matrix, status, redraw, frameRef)) return false;
  for (size_t i = 1; i < elements.size(); ++i) {
    CGraphicElement further;
    CopyElement(elements[i], further);
    if (!IntersectFrameWithElement(holder, further, frameRef)) return false;
  }
  return true;
}

// The sides must alternate between vertical and horizontal, starting with either. (0,0), (10,0),
// (10,5), (0,5), (0,0) passes the second test: y 0 = 0, x 10 = 10, y 5 = 5, x 0 = 0. A diamond
// fails both.
bool IsRectangleOutline(std::span<const LongPoint> p, bool closed) {
  if (closed) {
    if (p.size() != 5) return false;
    return (p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[4].y) ||
           (p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[4].x);
  }
  if (p.size() != 4) return false;
  return (p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x) ||
         (p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y);
}

bool IsRectangularPrimitive(const CPathPrimitive* primitive) {
  if (!primitive) return false;
  switch (primitive->type()) {
    case PRIM_RECT: return true;
    // Of four corners, as the stored files count a rectangle.
    case PRIM_POLYGON:
      return static_cast<const CRegularPolygonPrimitive*>(primitive)->pointCount() == 4;
    case PRIM_POLY: {
      std::vector<LongPoint> points(primitive->GetPointCount());
      // The outline test depends on the exact count, so the vector is cut to the number of points
      // that GetPoints reports.
      points.resize(primitive->GetPoints(points));
      return IsRectangleOutline(points, primitive->IsClosed());
    }
    default: return false;
  }
}

}  // namespace crv
