// One typed geometric primitive: an arc, pie or chord, a Bezier point list, a B-spline control
// polygon, an ellipse, a polyline or polygon, a curve through points, a rectangle or a rounded
// rectangle. Drawing primitives build elements, paths collect them, the render pipeline converts,
// transforms, bounds and flattens them, and drawing objects store them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "base/byte_stream.h"
#include "geometry/matrix.h"
#include "geometry/point_array.h"
#include "geometry/point_rect.h"
#include "geometry/trig.h"

namespace crv {

class CObjectTransform;

// Stored as an unsigned 16-bit word; a file may hold a value above 7, which every operation
// leaves alone (bounds treat it like an arc) and every conversion fails on.
enum class GraphicElementKind : uint16_t {
  Arc = 0,        // arc, pie or chord: rect, start, end, pie, closed, clockwise
  Bezier = 1,     // points, segmentPoints, closed
  Spline = 2,     // B-spline control polygon: points, subtype, closed
  Ellipse = 3,    // rect
  Polyline = 4,   // points, closed (a polygon)
  Curve = 5,      // curve through points: points, subtype, closed
  Rect = 6,       // rect
  RoundRect = 7,  // rect, cornerWidth, cornerHeight
};

// Values of `segmentPoints` for Bezier elements: points per segment after the first point.
inline constexpr uint16_t kCubicSegmentPoints = 3;
inline constexpr uint16_t kMaxSegmentPoints = 10;
// End modes of splines and curves (`subtype`).
inline constexpr uint16_t kMaxEndMode = 3;

struct CGraphicElement {
  // The point kinds' geometry; empty for the others until a conversion fills it.
  PointArray points;
  GraphicElementKind kind = GraphicElementKind::Arc;
  // A polygon, closed curve, chord or pie; always set for ellipses and rectangles.
  bool closed = false;
  // Spline and curve end mode 0-3.
  uint16_t subtype = 0;
  // Bezier: points per segment after the first (3 cubic, up to 10 for higher degrees); 2 for
  // splines and curves.
  uint16_t segmentPoints = 0;
  // Kept and stored for curves; nothing reads it.
  uint16_t param = 0;
  // Arc: lines to the centre.
  bool pie = false;
  // Arc: runs clockwise from `start` to `end`. Not part of the stream form.
  bool clockwise = false;
  // Copied with the element, not stored; 0 unless a caller sets it (paths mark figure starts).
  uint16_t spare = 0;
  // Arcs and ellipses: the bounds of the full ellipse; rectangles: the rectangle.
  LongRect rect;
  int32_t cornerWidth = 0;
  int32_t cornerHeight = 0;
  // Arc: direction points of the two ends (they need not lie on the ellipse).
  LongPoint start;
  LongPoint end;

  friend bool operator==(const CGraphicElement&, const CGraphicElement&) = default;
};

// The ends of an open figure and the outward direction at each, for line ends.
struct ElementEnds {
  AngleTenths startAngle = -1;
  AngleTenths endAngle = -1;
  LongPoint startPoint;
  LongPoint endPoint;

  friend bool operator==(const ElementEnds&, const ElementEnds&) = default;
};
// Angles -1, points (0, 0): a closed figure or an ellipse.
inline constexpr ElementEnds kNoEnds{};

// Initialisers: every field not named is 0 and the point array is empty.

CGraphicElement InitArcElement(const LongRect& rect, LongPoint start, LongPoint end, bool closed,
                               bool clockwise, bool pie);
// The points are copied into storage of exactly their number.
CGraphicElement InitPointElement(GraphicElementKind kind, std::span<const LongPoint> points,
                                 bool closed, uint16_t segmentPoints, uint16_t subtype);
// segmentPoints 2 and param 0; `unused` is accepted and not kept.
CGraphicElement InitSplineElement(GraphicElementKind kind, std::span<const LongPoint> points,
                                  bool closed, uint16_t unused, uint16_t subtype);
// An ellipse or a rectangle, closed.
CGraphicElement InitRectElement(GraphicElementKind kind, const LongRect& rect);
// A rounded rectangle, or a rectangle when either corner value is 0.
CGraphicElement InitRoundRectElement(GraphicElementKind kind, const LongRect& rect,
                                     int32_t cornerWidth, int32_t cornerHeight);

// Setters: the element's points are freed first; fields not named keep their values. Those that
// append points answer whether the append succeeded.

void SetArcElement(CGraphicElement& e, const LongRect& rect, LongPoint start, LongPoint end,
                   bool closed, bool clockwise, bool pie);
[[nodiscard]] bool SetBezierElement(CGraphicElement& e, std::span<const LongPoint> points,
                                    bool closed, uint16_t segmentPoints);
[[nodiscard]] bool SetSplineElement(CGraphicElement& e, std::span<const LongPoint> points,
                                    bool closed, uint16_t subtype);
void SetEllipseElement(CGraphicElement& e, const LongRect& rect);
[[nodiscard]] bool SetPolylineElement(CGraphicElement& e, std::span<const LongPoint> points,
                                      bool closed);
[[nodiscard]] bool SetRegularPolygonElement(CGraphicElement& e, const LongPoint& centre,
                                            const LongPoint& firstVertex, uint16_t vertexCount,
                                            bool touching);
// Through the merging append.
[[nodiscard]] bool SetCurveElement(CGraphicElement& e, std::span<const LongPoint> points,
                                   bool closed, uint16_t param, uint16_t subtype);
void SetRectElement(CGraphicElement& e, const LongRect& rect);
void SetRoundRectElement(CGraphicElement& e, const LongRect& rect, int32_t cornerWidth,
                         int32_t cornerHeight);
[[nodiscard]] bool SetStarElement(CGraphicElement& e, const LongPoint& centre,
                                  const LongPoint& outerVertex, uint16_t pointCount,
                                  int32_t innerRadius);

// A deep copy whose point storage has 32 spare points.
CGraphicElement& CopyElement(const CGraphicElement& source, CGraphicElement& destination);
CGraphicElement& AssignElement(const CGraphicElement& source, CGraphicElement& destination);

// Grows `bounds` to the exact extent of the shape.
void ElementBounds(const CGraphicElement& e, LongRect& bounds);
// The cheap form: the points, or `rect`.
void ElementControlBounds(const CGraphicElement& e, LongRect& bounds);

// In place. On success the element is a cubic Bezier list (kind 1, segmentPoints 3); on failure
// its kind is unchanged and it may hold a partial result.
[[nodiscard]] bool ElementToBezier(CGraphicElement& e);
// In place. On success the element is a polyline (kind 4) and keeps its closed flag.
[[nodiscard]] bool FlattenElement(CGraphicElement& e, bool integerKernels, bool keepPoints);
// False, with nothing changed, for an element that is not a Bezier list.
[[nodiscard]] bool FlattenBezierElement(CGraphicElement& e, int32_t tolerance, bool integerKernels,
                                        bool keepPoints);
// Afterwards the geometry is entirely in the points, so that any map can move it point by point.
[[nodiscard]] bool ElementToPointKind(CGraphicElement& e);
// Append the outline to `out`, as Bezier points or as a polygon; the element is unchanged.
[[nodiscard]] bool ElementOutlineToBezier(const CGraphicElement& e, PointArray& out);
[[nodiscard]] bool FlattenElementInto(const CGraphicElement& e, PointArray& out, int32_t tolerance);
// The element itself when it is a polyline; otherwise a flattened copy, held by `copy` (a closed
// copy ends on its first point). Null when the copy could not be made.
const CGraphicElement* FlatElementOf(const CGraphicElement& e,
                                     std::optional<CGraphicElement>& copy);

// The points on the ellipse of `rect` in the directions of `p1` and `p2` from its centre.
std::pair<LongPoint, LongPoint> ArcEndPoints(const LongRect& rect, LongPoint p1, LongPoint p2);
// `kNoEnds` for closed elements, ellipses and elements without points.
void GetElementEnds(const CGraphicElement& e, ElementEnds& ends);

// Under rotation or skew, rectangles become polygons and arcs, ellipses and rounded rectangles
// Bezier lists first.
void TransformElement(CGraphicElement& e, const CMatrix& m);
// The matrix, then the envelopes in turn.
void TransformElementBy(CGraphicElement& e, const CObjectTransform& transform, bool refit);

// The stream form: kind, closed, subtype, segmentPoints, param and pie as 16-bit words, rect,
// the corner pair, start, end, then the point list. `clockwise` and `spare` are not stored.
inline constexpr uint32_t kElementFixedStreamSize = 52;
uint32_t ElementStreamSize(const CGraphicElement& e);
// Reads into `e`, whose `clockwise` and `spare` stay as they were. On failure its points are
// empty. Values the conversions cannot take are read as their safe equivalents: segmentPoints
// above 10 as 3, a subtype above 3 as 0.
[[nodiscard]] bool ReadElement(ByteStream& stream, CGraphicElement& e);
[[nodiscard]] bool WriteElement(ByteStream& stream, const CGraphicElement& e);

}  // namespace crv
