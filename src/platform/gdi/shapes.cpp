// Lines, polygons and the shapes of a bounding box. The pen's pixels are worked out first and
// the brush fills what is left inside, so that each pixel is painted once per call.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/gdi/device_context.h"
#include "platform/gdi/record_call.h"
#include "platform/raster/shape_geometry.h"

using namespace crv::platform;

namespace {

// What the selected pen draws, in device pixels.
struct PenShape {
  bool visible = false;
  int width = 1;
  int style = PS_SOLID;
  LineEnds ends;
  bool thin() const { return width <= 1; }
};

PenShape PenOf(const DeviceContext& dc) {
  const LOGPEN& pen = dc.state.pen->logical;
  const int style = pen.lopnStyle & PS_STYLE_MASK;
  PenShape shape;
  shape.visible = style != PS_NULL;
  shape.width = std::max(1, dc.WidthToDevice(pen.lopnWidth.x));
  // Only thin pens have dashes; wider ones are solid.
  shape.style = shape.thin() ? style : int{PS_SOLID};
  const int cap = pen.lopnStyle & PS_ENDCAP_MASK;
  const int join = pen.lopnStyle & PS_JOIN_MASK;
  shape.ends.cap = cap == PS_ENDCAP_FLAT     ? LineCap::Flat
                   : cap == PS_ENDCAP_SQUARE ? LineCap::Square
                                             : LineCap::Round;
  shape.ends.join = join == PS_JOIN_MITER   ? LineJoin::Miter
                    : join == PS_JOIN_BEVEL ? LineJoin::Bevel
                                            : LineJoin::Round;
  return shape;
}

// The outline of a pen: the pixels in its colour and, for dashed pens on an opaque background,
// the gaps in the background colour.
struct Outline {
  PixelRegion on;
  PixelRegion gaps;
};

// The points of lines through `points`, back to the first when closed.
void LinePath(std::span<const DevicePoint> points, bool closed, std::vector<PointF>& path) {
  path.clear();
  for (const DevicePoint& point : points) path.push_back({double(point.x), double(point.y)});
  if (closed && !(points.front() == points.back())) path.push_back(path.front());
}

// The pixels of a thin pen along the path: the pen's own to `on`, the gaps of a dashed pen on an
// opaque background to `gaps`. Both may overlap.
void AppendThinLines(const DeviceContext& dc, const PenShape& pen, std::span<const PointF> path,
                     const PixelRect& limit, std::vector<Span>& on, std::vector<Span>& gaps) {
  LineDashes dashes{DashPattern(pen.style)};
  const bool opaqueGaps = !dashes.pattern.empty() && dc.state.bkMode == OPAQUE;
  AppendLines(path, dashes, on, opaqueGaps ? &gaps : nullptr, limit);
}

// The outline of lines through the points, closed when asked; nothing for an invisible pen.
Outline LineOutline(const DeviceContext& dc, std::span<const DevicePoint> points, bool closed,
                    const PixelRect& limit) {
  Outline outline;
  const PenShape pen = PenOf(dc);
  if (!pen.visible || points.size() < 2) return outline;
  std::vector<PointF> path;
  LinePath(points, closed, path);
  if (!pen.thin()) {
    outline.on = WideLineArea(path, pen.width, pen.ends, closed, limit);
    return outline;
  }
  std::vector<Span> on;
  std::vector<Span> gaps;
  AppendThinLines(dc, pen, path, limit, on, gaps);
  outline.on = PixelRegion::FromSpans(on);
  outline.gaps = PixelRegion::FromSpans(gaps);
  outline.gaps.Subtract(outline.on);
  return outline;
}

// Whether a shape drawn with a thin pen may be painted span by span straight onto the surface:
// its mix must not read the destination, so that a pixel painted twice comes out as painted
// once, and the context must see one rectangle, to which the spans are cut.
bool PaintsDirectly(DeviceContext& dc, const PenShape& pen) {
  const int mix = dc.state.rop2;
  return (mix == R2_COPYPEN || mix == R2_BLACK || mix == R2_WHITE || mix == R2_NOTCOPYPEN) &&
         pen.thin() && dc.VisibleRect();
}

// What the shapes painted directly work in, kept from call to call so that small shapes allocate
// nothing.
struct ShapeScratch {
  std::vector<DevicePoint> device;
  std::vector<Span> area, edge, rest, on, gaps, interior;
  std::vector<Figure> figures = std::vector<Figure>(1);
};

// The thread's scratch. Out of line, so that a call looks the thread's variable up once, not at
// every use of each of its parts.
[[gnu::noinline]] ShapeScratch& ThreadScratch() {
  thread_local ShapeScratch scratch;
  return scratch;
}

// What PaintShape paints for a polygon or polyline, without making regions: the interior, then
// the dash gaps, then the pen, each pixel ending as the last of them that covers it.
bool PaintPolyDirectly(DeviceContext& dc, const PenShape& pen, std::span<const DevicePoint> points,
                       bool closed, const PixelRect& limit, ShapeScratch& scratch) {
  std::vector<Span>& interior = scratch.interior;
  std::vector<Span>& on = scratch.on;
  std::vector<Span>& gaps = scratch.gaps;
  interior.clear();
  on.clear();
  gaps.clear();
  // The path, closed, is the figure filled: its closing line back to the first point adds a
  // side of no height.
  Figure& path = scratch.figures.front();
  LinePath(points, closed, path);
  if (closed) AppendPolygonSpans(scratch.figures, dc.state.fillMode, limit, interior);
  if (pen.visible) AppendThinLines(dc, pen, path, limit, on, gaps);
  if (!interior.empty()) PaintSpansInBrush(dc, interior, *dc.state.brush);
  if (!gaps.empty()) PaintSpansInColor(dc, gaps, dc.state.bkColor);
  if (!on.empty()) PaintSpansInColor(dc, on, dc.state.pen->logical.lopnColor);
  return true;
}

// Paints an interior with the brush and an outline with the pen.
bool PaintShape(DeviceContext& dc, PixelRegion interior, const Outline& outline) {
  if (!interior.IsEmpty()) {
    // A mix that ignores the destination may paint the pen's pixels twice: the pen comes last.
    const int mix = dc.state.rop2;
    if (mix != R2_COPYPEN && mix != R2_BLACK && mix != R2_WHITE && mix != R2_NOTCOPYPEN) {
      interior.Subtract(outline.on);
      interior.Subtract(outline.gaps);
    }
    if (const auto ink = BrushInk(dc, *dc.state.brush)) PaintPixels(dc, interior, *ink);
  }
  if (!outline.on.IsEmpty())
    PaintPixels(dc, outline.on, ColorInk(dc, dc.state.pen->logical.lopnColor));
  if (!outline.gaps.IsEmpty()) PaintPixels(dc, outline.gaps, ColorInk(dc, dc.state.bkColor));
  return true;
}

// Into `device`, which is cleared first.
void ToDevice(const DeviceContext& dc, std::span<const POINT> points,
              std::vector<DevicePoint>& device) {
  device.resize(points.size());
  // The mapping is decided once for all the points.
  if (dc.MapsAsIs()) {
    for (size_t i = 0; i < points.size(); ++i)
      device[i] = DeviceContext::AsIs({points[i].x, points[i].y});
    return;
  }
  for (size_t i = 0; i < points.size(); ++i) device[i] = dc.ToDevice({points[i].x, points[i].y});
}

Figure FigureOf(std::span<const DevicePoint> points) {
  Figure figure;
  for (const DevicePoint& point : points) figure.push_back({double(point.x), double(point.y)});
  return figure;
}

// Words of a poly record: the count, then each point's x and y.
std::vector<uint16_t> PointWords(std::span<const POINT> points) {
  std::vector<uint16_t> words;
  for (const POINT& point : points) {
    words.push_back(static_cast<uint16_t>(point.x));
    words.push_back(static_cast<uint16_t>(point.y));
  }
  return words;
}

bool RecordPoly(DeviceContext& dc, uint16_t function, std::span<const POINT> points) {
  std::vector<uint16_t> words{static_cast<uint16_t>(points.size())};
  const std::vector<uint16_t> coordinates = PointWords(points);
  words.insert(words.end(), coordinates.begin(), coordinates.end());
  return dc.recorder->Record(function, words);
}

// The largest point list that a call takes.
constexpr int kMaxPoints = 1 << 20;

bool DrawPoly(HDC handle, const POINT* points, int count, bool closed, uint16_t function) {
  return WithDc(handle, false, [&](DeviceContext& dc) {
    if (!points || count < 0 || count > kMaxPoints) return false;
    const std::span<const POINT> logical(points, static_cast<size_t>(count));
    if (dc.recorder) return RecordPoly(dc, function, logical);
    if (!dc.surface) return false;
    if (count < 2) return true;
    ShapeScratch& scratch = ThreadScratch();
    std::vector<DevicePoint>& device = scratch.device;
    ToDevice(dc, logical, device);
    const PixelRect limit = dc.Visible().Bounds();
    if (const PenShape pen = PenOf(dc); PaintsDirectly(dc, pen))
      return PaintPolyDirectly(dc, pen, device, closed, limit, scratch);
    PixelRegion interior;
    if (closed) {
      const Figure figures[] = {FigureOf(device)};
      interior = PolygonArea(figures, dc.state.fillMode, limit);
    }
    return PaintShape(dc, std::move(interior), LineOutline(dc, device, closed, limit));
  });
}

// The box of a shape in device pixels, ordered, with the null pen's column and row taken off.
struct Box {
  double left, top, right, bottom;
};

Box DeviceBox(const DeviceContext& dc, int left, int top, int right, int bottom) {
  DevicePoint a = dc.ToDevice({left, top});
  DevicePoint b = dc.ToDevice({right, bottom});
  if (a.x > b.x) std::swap(a.x, b.x);
  if (a.y > b.y) std::swap(a.y, b.y);
  Box box{double(a.x), double(a.y), double(b.x), double(b.y)};
  if (!PenOf(dc).visible) {
    box.right -= 1;
    box.bottom -= 1;
  }
  return box;
}

PixelRect Grown(const PixelRect& limit, int32_t by) {
  return {limit.left - by, limit.top - by, limit.right + by, limit.bottom + by};
}

// The outline of a filled box shape: its inner edge, the pen's width thick; a pen wider than a
// pixel is centred on the edge unless it is an inside-frame pen.
template <class Shape>
Outline BoxOutline(const DeviceContext& dc, const Box& box, Shape shape, const PixelRect& limit) {
  Outline outline;
  const PenShape pen = PenOf(dc);
  if (!pen.visible) return outline;
  const bool inside = (dc.state.pen->logical.lopnStyle & PS_STYLE_MASK) == PS_INSIDEFRAME;
  // A pen wider than the visible part covers all of it that the shape reaches.
  const int width = std::min(pen.width, std::max(limit.Width(), limit.Height()) + 2);
  const double grow = pen.thin() || inside ? 0 : (pen.width - 1) / 2;
  const int32_t margin = width + 1;
  outline.on =
      InnerEdge(shape(Box{box.left - grow, box.top - grow, box.right + grow, box.bottom + grow},
                      Grown(limit, margin)),
                width);
  outline.on.Intersect(limit);
  return outline;
}

auto RoundBoxShape(double cornerWidth, double cornerHeight) {
  return [=](const Box& box, const PixelRect& limit) {
    return RoundBoxArea(box.left, box.top, box.right, box.bottom, cornerWidth, cornerHeight, limit);
  };
}

bool IsDashed(const PenShape& pen) {
  return pen.visible && pen.thin() && !DashPattern(pen.style).empty();
}

// Dashes an outline by the distance along it of each of its pixels, which `position` gives for
// the pixel's centre (never negative); gaps go to the background when it is opaque.
template <class Position>
void DashAlong(const DeviceContext& dc, Outline& outline, Position position) {
  const std::span<const int> pattern = DashPattern(PenOf(dc).style);
  int period = 0;
  for (const int length : pattern) period += length;
  std::vector<Span> on;
  std::vector<Span> gaps;
  outline.on.ForEachSpan([&](int32_t y, int32_t left, int32_t right) {
    for (int32_t x = left; x < right; ++x) {
      // A degenerate box can give no distance at all: such pixels start the pattern.
      const double along = position(x + 0.5, y + 0.5);
      int distance = along >= 0 && along < 2e9 ? static_cast<int>(along) % period : 0;
      size_t segment = 0;
      while (distance >= pattern[segment]) distance -= pattern[segment++];
      (segment % 2 == 0 ? on : gaps).push_back({y, x, x + 1});
    }
  });
  outline.on = PixelRegion::FromSpans(on);
  outline.gaps = dc.state.bkMode == OPAQUE ? PixelRegion::FromSpans(gaps) : PixelRegion();
}

// The distance round the ellipse in `box` from `startAngle`, anticlockwise, as far as the mean
// radius of the box tells it.
struct CurveDistance {
  PointF centre;
  double radius;
  double startAngle;

  CurveDistance(const Box& box, double startAngle)
      : centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2},
        radius(std::max(1.0, (box.right - box.left + box.bottom - box.top) / 4)),
        startAngle(startAngle) {}
  double operator()(double x, double y) const {
    double angle = std::atan2(centre.y - y, x - centre.x) - startAngle;
    while (angle < 0) angle += 2 * std::numbers::pi;
    return angle * radius;
  }
};

void DashCurve(const DeviceContext& dc, const Box& box, double startAngle, Outline& outline) {
  DashAlong(dc, outline, CurveDistance(box, startAngle));
}

double Distance(PointF a, PointF b) { return std::hypot(b.x - a.x, b.y - a.y); }

// How far along `from` to `to` a point lies, within the segment.
double AlongSegment(PointF from, PointF to, double x, double y) {
  const double length = Distance(from, to);
  if (length == 0) return 0;
  const double along = ((x - from.x) * (to.x - from.x) + (y - from.y) * (to.y - from.y)) / length;
  return std::clamp(along, 0.0, length);
}

// The distance from a point to the segment from `from` to `to`.
double OffSegment(PointF from, PointF to, double x, double y) {
  const double along = AlongSegment(from, to, x, y);
  const double length = Distance(from, to);
  if (length == 0) return Distance(from, {x, y});
  const PointF foot{from.x + (to.x - from.x) * along / length,
                    from.y + (to.y - from.y) * along / length};
  return Distance(foot, {x, y});
}

// Dashes the outline of a chord or pie as one figure: round the arc from its start, then along
// the chord from the arc's end back to its start, or in along the end radius and out along the
// start radius. `arc` is the part of the outline that lies on the ellipse.
void DashClosedArc(const DeviceContext& dc, const Box& box, bool pie, PointF start, PointF end,
                   const PixelRegion& arc, Outline& outline) {
  const PointF centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  const double startAngle = std::atan2(centre.y - start.y, start.x - centre.x);
  double endAngle = std::atan2(centre.y - end.y, end.x - centre.x);
  while (endAngle <= startAngle) endAngle += 2 * std::numbers::pi;
  const CurveDistance round(box, startAngle);
  const double arcLength = (endAngle - startAngle) * round.radius;
  const PointF arcStart = EllipsePoint(box.left, box.top, box.right, box.bottom, startAngle);
  const PointF arcEnd = EllipsePoint(box.left, box.top, box.right, box.bottom, endAngle);
  DashAlong(dc, outline, [&](double x, double y) {
    if (arc.Contains(static_cast<int32_t>(std::floor(x)), static_cast<int32_t>(std::floor(y))))
      return round(x, y);
    if (!pie) return arcLength + AlongSegment(arcEnd, arcStart, x, y);
    if (OffSegment(arcEnd, centre, x, y) <= OffSegment(centre, arcStart, x, y))
      return arcLength + AlongSegment(arcEnd, centre, x, y);
    return arcLength + Distance(arcEnd, centre) + AlongSegment(centre, arcStart, x, y);
  });
}

// Whether spans in row order lie wholly inside `limit`.
bool Within(std::span<const Span> spans, const PixelRect& limit) {
  if (spans.empty()) return true;
  if (spans.front().y < limit.top || spans.back().y >= limit.bottom) return false;
  return std::ranges::all_of(spans, [&](const Span& span) {
    return span.left >= limit.left && span.right <= limit.right;
  });
}

// The spans of `spans` inside `limit`, in their order.
void ClampSpans(std::span<const Span> spans, const PixelRect& limit, std::vector<Span>& clamped) {
  for (const Span& span : spans) {
    const int32_t left = std::max(span.left, limit.left);
    const int32_t right = std::min(span.right, limit.right);
    if (span.y >= limit.top && span.y < limit.bottom && left < right)
      clamped.push_back({span.y, left, right});
  }
}

// What DrawRoundBox paints with a solid thin pen (`outlined`) or none, without making regions:
// the area, its inner edge, found as BoxOutline finds it, beyond the limit, so that the limit
// makes none, in the pen, and the rest in the brush.
bool PaintRoundBoxDirectly(DeviceContext& dc, bool outlined, const Box& box, double cornerWidth,
                           double cornerHeight, const PixelRect& limit) {
  ShapeScratch& scratch = ThreadScratch();
  std::vector<Span>& area = scratch.area;
  std::vector<Span>& edge = scratch.edge;
  std::vector<Span>& rest = scratch.rest;
  area.clear();
  const PixelRect reach = outlined ? Grown(limit, 2) : limit;
  AppendRoundBoxSpans(box.left, box.top, box.right, box.bottom, cornerWidth, cornerHeight, reach,
                      area);
  const Brush& brush = *dc.state.brush;
  if (!outlined) {
    // Made within the limit already.
    if (!area.empty()) PaintSpansInBrush(dc, area, brush);
    return true;
  }
  edge.clear();
  rest.clear();
  AppendRowEdgeSpans(area, edge, brush.tile.kind != BrushTile::Kind::Hollow ? &rest : nullptr);
  // Most shapes lie inside the limit, and their spans need no cutting.
  std::span<const Span> inside = rest;
  std::span<const Span> outline = edge;
  if (!Within(area, limit)) {
    scratch.on.clear();
    scratch.interior.clear();
    ClampSpans(edge, limit, scratch.on);
    ClampSpans(rest, limit, scratch.interior);
    inside = scratch.interior;
    outline = scratch.on;
  }
  if (!inside.empty()) PaintSpansInBrush(dc, inside, brush);
  if (!outline.empty()) PaintSpansInColor(dc, outline, dc.state.pen->logical.lopnColor);
  return true;
}

bool DrawRoundBox(DeviceContext& dc, const Box& box, double cornerWidth, double cornerHeight) {
  if (!dc.surface) return false;
  const PixelRect limit = dc.Visible().Bounds();
  const auto shape = RoundBoxShape(cornerWidth, cornerHeight);
  const PenShape pen = PenOf(dc);
  if (PaintsDirectly(dc, pen) &&
      (!pen.visible || pen.style == PS_SOLID || pen.style == PS_INSIDEFRAME))
    return PaintRoundBoxDirectly(dc, pen.visible, box, cornerWidth, cornerHeight, limit);
  Outline outline;
  if (cornerWidth <= 0 && pen.visible && pen.thin() && pen.style != PS_SOLID &&
      pen.style != PS_INSIDEFRAME) {
    // A dashed rectangle is dashed along its four sides.
    const int32_t l = int32_t(box.left), t = int32_t(box.top);
    const int32_t r = int32_t(box.right) - 1, b = int32_t(box.bottom) - 1;
    const DevicePoint corners[] = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
    outline = LineOutline(dc, corners, false, limit);
  } else {
    outline = BoxOutline(dc, box, shape, limit);
    if (IsDashed(pen)) DashCurve(dc, box, 0, outline);
  }
  return PaintShape(dc, shape(box, limit), outline);
}

enum class ArcKind { Arc, Chord, Pie };

bool DrawArc(HDC handle, ArcKind kind, int left, int top, int right, int bottom, int xStart,
             int yStart, int xEnd, int yEnd) {
  static constexpr uint16_t kFunctions[] = {META_ARC, META_CHORD, META_PIE};
  return WithDc(handle, false, [&](DeviceContext& dc) {
    if (dc.recorder)
      return RecordCall(dc, kFunctions[static_cast<int>(kind)], left, top, right, bottom, xStart,
                        yStart, xEnd, yEnd);
    if (!dc.surface) return false;
    const PixelRect limit = dc.Visible().Bounds();
    const Box box = DeviceBox(dc, left, top, right, bottom);
    const PointF centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    const auto ray = [&](int x, int y) {
      const DevicePoint point = dc.ToDevice({x, y});
      return PointF{point.x + 0.5, point.y + 0.5};
    };
    const PointF start = ray(xStart, yStart);
    const PointF end = ray(xEnd, yEnd);
    const auto ellipse = RoundBoxShape(box.right - box.left, box.bottom - box.top);
    const auto part = [&](const Box& b, const PixelRect& within) {
      PixelRegion area = ellipse(b, within);
      area.Intersect(kind == ArcKind::Chord
                         ? ChordSideArea(b.left, b.top, b.right, b.bottom, start, end, within)
                         : SectorArea(centre, start, end, within));
      return area;
    };
    if (kind == ArcKind::Arc) {
      Outline outline = BoxOutline(dc, box, ellipse, limit);
      outline.on.Intersect(SectorArea(centre, start, end, limit));
      if (IsDashed(PenOf(dc)))
        DashCurve(dc, box, std::atan2(centre.y - start.y, start.x - centre.x), outline);
      return PaintShape(dc, {}, outline);
    }
    Outline outline = BoxOutline(dc, box, part, limit);
    if (IsDashed(PenOf(dc))) {
      PixelRegion arc = BoxOutline(dc, box, ellipse, limit).on;
      arc.Intersect(outline.on);
      DashClosedArc(dc, box, kind == ArcKind::Pie, start, end, arc, outline);
    }
    return PaintShape(dc, part(box, limit), outline);
  });
}

// The figures filled as one; each outlined closed, or as given when not `close`.
bool DrawPolyPolygon(HDC handle, const POINT* points, const int16_t* counts, int figures,
                     bool close) {
  return WithDc(handle, false, [&](DeviceContext& dc) {
    if (!points || !counts || figures < 1 || figures > kMaxPoints) return false;
    size_t total = 0;
    for (int i = 0; i < figures; ++i) {
      if (counts[i] < 0) return false;
      total += static_cast<size_t>(counts[i]);
    }
    if (total > kMaxPoints) return false;
    const std::span<const POINT> logical(points, total);
    if (dc.recorder) {
      std::vector<uint16_t> words{static_cast<uint16_t>(figures)};
      for (int i = 0; i < figures; ++i) words.push_back(static_cast<uint16_t>(counts[i]));
      const std::vector<uint16_t> coordinates = PointWords(logical);
      words.insert(words.end(), coordinates.begin(), coordinates.end());
      return dc.recorder->Record(META_POLYPOLYGON, words);
    }
    if (!dc.surface) return false;
    std::vector<DevicePoint> device;
    ToDevice(dc, logical, device);
    const PixelRect limit = dc.Visible().Bounds();
    std::vector<Figure> shapes;
    Outline outline;
    size_t first = 0;
    for (int i = 0; i < figures; ++i) {
      const std::span<const DevicePoint> figure(device.data() + first, size_t(counts[i]));
      first += figure.size();
      shapes.push_back(FigureOf(figure));
      const Outline part = LineOutline(dc, figure, close, limit);
      outline.on.Unite(part.on);
      outline.gaps.Unite(part.gaps);
    }
    outline.gaps.Subtract(outline.on);
    return PaintShape(dc, PolygonArea(shapes, dc.state.fillMode, limit), outline);
  });
}

}  // namespace

bool LineTo(HDC handle, int x, int y) {
  return WithDc(handle, false, [&](DeviceContext& dc) {
    if (dc.recorder) return RecordCall(dc, META_LINETO, x, y);
    const DevicePoint from = dc.state.position;
    dc.state.position = {x, y};
    if (!dc.surface) return false;
    const DevicePoint line[] = {dc.ToDevice(from), dc.ToDevice({x, y})};
    return PaintShape(dc, {}, LineOutline(dc, line, false, dc.Visible().Bounds()));
  });
}

bool Polyline(HDC dc, const POINT* points, int count) {
  return DrawPoly(dc, points, count, false, META_POLYLINE);
}

bool Polygon(HDC dc, const POINT* points, int count) {
  return DrawPoly(dc, points, count, true, META_POLYGON);
}

bool PolyPolygon(HDC dc, const POINT* points, const int16_t* counts, int figures) {
  return DrawPolyPolygon(dc, points, counts, figures, true);
}

bool PolyPolygonAsGiven(HDC dc, const POINT* points, const int16_t* counts, int figures) {
  return DrawPolyPolygon(dc, points, counts, figures, false);
}

bool Rectangle(HDC handle, int left, int top, int right, int bottom) {
  return WithDc(handle, false, [&](DeviceContext& dc) {
    if (dc.recorder) return RecordCall(dc, META_RECTANGLE, left, top, right, bottom);
    return DrawRoundBox(dc, DeviceBox(dc, left, top, right, bottom), 0, 0);
  });
}

bool RoundRect(HDC handle, int left, int top, int right, int bottom, int cornerWidth,
               int cornerHeight) {
  return WithDc(handle, false, [&](DeviceContext& dc) {
    if (dc.recorder)
      return RecordCall(dc, META_ROUNDRECT, left, top, right, bottom, cornerWidth, cornerHeight);
    const DevicePoint corner = dc.ToDevice({cornerWidth, cornerHeight});
    const DevicePoint origin = dc.ToDevice({0, 0});
    return DrawRoundBox(dc, DeviceBox(dc, left, top, right, bottom), std::abs(corner.x - origin.x),
                        std::abs(corner.y - origin.y));
  });
}

bool Ellipse(HDC handle, int left, int top, int right, int bottom) {
  return WithDc(handle, false, [&](DeviceContext& dc) {
    if (dc.recorder) return RecordCall(dc, META_ELLIPSE, left, top, right, bottom);
    const Box box = DeviceBox(dc, left, top, right, bottom);
    return DrawRoundBox(dc, box, box.right - box.left, box.bottom - box.top);
  });
}

bool Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd) {
  return DrawArc(dc, ArcKind::Arc, left, top, right, bottom, xStart, yStart, xEnd, yEnd);
}

bool Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
           int yEnd) {
  return DrawArc(dc, ArcKind::Chord, left, top, right, bottom, xStart, yStart, xEnd, yEnd);
}

bool Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd) {
  return DrawArc(dc, ArcKind::Pie, left, top, right, bottom, xStart, yStart, xEnd, yEnd);
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF color) {
  return WithDc(handle, CLR_INVALID, [&](DeviceContext& dc) -> COLORREF {
    if (dc.recorder) return RecordCall(dc, META_SETPIXEL, x, y, Long{color}) ? color : CLR_INVALID;
    if (!dc.surface) return CLR_INVALID;
    const DevicePoint point = dc.ToDevice({x, y});
    if (!dc.Visible().Contains(point.x, point.y)) return CLR_INVALID;
    // A pixel is set, whatever the mix.
    const uint32_t pixel = dc.DeviceColor(color);
    dc.surface->Row(point.y + dc.origin.y)[point.x + dc.origin.x] = pixel;
    return ColorOf(pixel);
  });
}

COLORREF GetPixel(HDC handle, int x, int y) {
  return WithDc(handle, CLR_INVALID, [&](DeviceContext& dc) -> COLORREF {
    if (!dc.surface) return CLR_INVALID;
    const DevicePoint point = dc.ToDevice({x, y});
    if (!dc.Visible().Contains(point.x, point.y)) return CLR_INVALID;
    return ColorOf(dc.surface->Row(point.y + dc.origin.y)[point.x + dc.origin.x]);
  });
}
