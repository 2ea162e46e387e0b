// Frame shapes as span regions: the first element of a shape sets the frame's rectangle and its
// region, further elements are intersected with it; rectangles and open elements give a plain
// rectangular frame.
#pragma once

#include <cstdint>
#include <span>

#include "geometry/point_rect.h"

namespace crv {

struct CMatrix;
class CPathPrimitive;
class CTextBlock;
struct CElementList;
struct CGraphicElement;
struct TextFrameRef;

// The first element through `matrix`, each further one intersected; false for an empty list.
bool SetFrameFromElements(CTextBlock& holder, const CElementList& elements, const CMatrix& matrix,
                          int16_t* status, bool redraw, TextFrameRef& frameRef);
bool SetFrameFromElement(CTextBlock& holder, const CGraphicElement& element, const CMatrix& matrix,
                         int16_t* status, bool redraw, TextFrameRef& frameRef);
bool SetRectFrame(CTextBlock& holder, const LongRect& rect, int16_t* status, bool redraw,
                  TextFrameRef& frameRef);
// The frame's region combined with one more element, which is taken back from the world into
// the owner's space in place; the list forms take each element in turn while each succeeds.
bool IntersectFrameWithElement(CTextBlock& holder, CGraphicElement& element,
                               TextFrameRef& frameRef);
bool SubtractElementFromFrame(CTextBlock& holder, CGraphicElement& element, TextFrameRef& frameRef);
bool UnionFrameWithElement(CTextBlock& holder, CGraphicElement& element, TextFrameRef& frameRef);
bool CombineFrameWithElement(CTextBlock& holder, CGraphicElement& element, TextFrameRef& frameRef);
bool SubtractElementsFromFrame(CTextBlock& holder, const CElementList& elements,
                               TextFrameRef& frameRef);
bool UnionFrameWithElements(CTextBlock& holder, const CElementList& elements,
                            TextFrameRef& frameRef);
bool CombineFrameWithElements(CTextBlock& holder, const CElementList& elements,
                              TextFrameRef& frameRef);
void SizeFromFrameRect(TextFrameRef& frameRef);
// Axis-aligned rectangles in either orientation: five points closed, four open.
bool IsRectangleOutline(std::span<const LongPoint> points, bool closed);
bool IsRectangularPrimitive(const CPathPrimitive* primitive);

}  // namespace crv
