// The pixels of shapes, in device pixels: polygon interiors, boxes with round corners, ellipse
// sectors, thin and wide lines and outlines. A pixel belongs to an area when its centre does,
// with left and top edges inside and right and bottom ones outside, so that neighbours abut.
// Only the part inside `limit` is made: what lies outside the clip costs nothing.
#pragma once

#include <span>
#include <vector>

#include "platform/raster/pixel_region.h"

namespace crv::platform {

// A point in continuous device space, where pixel (x, y) spans x..x+1 and y..y+1.
struct PointF {
  double x = 0;
  double y = 0;
};

using Figure = std::vector<PointF>;

// The interior of the figures, each closed, filled as one by ALTERNATE or WINDING.
PixelRegion PolygonArea(std::span<const Figure> figures, int fillMode, const PixelRect& limit);
// The same interior as spans in row order, disjoint, appended to `spans`.
void AppendPolygonSpans(std::span<const Figure> figures, int fillMode, const PixelRect& limit,
                        std::vector<Span>& spans);

// The box left..right, top..bottom with corners rounded by ellipses `cornerWidth` by
// `cornerHeight` (no larger than the box: as large is an ellipse).
PixelRegion RoundBoxArea(double left, double top, double right, double bottom, double cornerWidth,
                         double cornerHeight, const PixelRect& limit);
// The same box as spans in row order, one to a row, appended to `spans`.
void AppendRoundBoxSpans(double left, double top, double right, double bottom, double cornerWidth,
                         double cornerHeight, const PixelRect& limit, std::vector<Span>& spans);

// The part of the plane swept anticlockwise (on the screen) from the ray from `centre` through
// `start` to the ray through `end`; everything when the rays coincide.
PixelRegion SectorArea(PointF centre, PointF start, PointF end, const PixelRect& limit);

// The side of the chord between the two points where those rays cross the ellipse in `box` on
// which the anticlockwise arc lies.
PixelRegion ChordSideArea(double left, double top, double right, double bottom, PointF start,
                          PointF end, const PixelRect& limit);

// Where the ray from the centre of the ellipse in the box at `angle` (anticlockwise on the
// screen, from the x axis) meets the ellipse.
PointF EllipsePoint(double left, double top, double right, double bottom, double angle);

// The pixels of `area` that are within `width` pixels of its edge.
PixelRegion InnerEdge(const PixelRegion& area, int width);
// InnerEdge of width 1 of an area of at most one span to a row, given as `rows` in row order;
// the edge is appended to `edge` in row order, and the rest of the area to `rest` when given.
void AppendRowEdgeSpans(std::span<const Span> rows, std::vector<Span>& edge,
                        std::vector<Span>* rest = nullptr);

// Dashes of a styled cosmetic pen, in pixels on and off; empty for a solid pen.
std::span<const int> DashPattern(int penStyle);

// Thin lines: the pixels stepped from `from` towards `to`, leaving `to` out. `phase` carries the
// dash position from one line to the next; gaps go to `gaps` when it is not null.
struct LineDashes {
  std::span<const int> pattern;
  int index = 0;
  int done = 0;
};
void AppendLine(PointF from, PointF to, LineDashes& dashes, std::vector<Span>& on,
                std::vector<Span>* gaps, const PixelRect& limit);
// AppendLine from each point of `path` to the next, the dashes running on from line to line.
void AppendLines(std::span<const PointF> path, LineDashes& dashes, std::vector<Span>& on,
                 std::vector<Span>* gaps, const PixelRect& limit);

// How a wide pen ends an open line and joins two of its segments. A miter longer than ten pen
// widths becomes a bevel.
enum class LineCap : uint8_t { Round, Square, Flat };
enum class LineJoin : uint8_t { Round, Bevel, Miter };
struct LineEnds {
  LineCap cap = LineCap::Round;
  LineJoin join = LineJoin::Round;
};
constexpr double kMiterLimit = 10;

// A wide pen of `width` pixels along the points. A closed line (whose last point is its first)
// is joined there and has no ends.
PixelRegion WideLineArea(std::span<const PointF> points, double width, LineEnds ends, bool closed,
                         const PixelRect& limit);

}  // namespace crv::platform
