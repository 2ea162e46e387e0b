/*
 * Draws the shapes at the two ends of an open line and reads and writes their settings. Drawing
 * settles one line width, then for each end builds a matrix from a common 200-unit shape space to
 * the line's coordinates, pushes it on the context's transform stack, draws the shape and pops it.
 * The width has to be taken from the caller's line style before that style is swapped for one with
 * page widths. The point tables never change: the vee forms have their tip at the origin and their
 * body towards negative x, and the matrix supplies size, place and direction.
 */
#include "render/attributes/arrowhead.h"

#include <numbers>
#include <span>

#include "geometry/transforms/object_transform.h"
#include "geometry/trig.h"
#include "paint/default_attributes.h"
#include "render/attributes/geometric_line.h"
#include "render/attributes/plain_fills.h"
#include "render/context/render_context.h"

namespace crv {
namespace {

constexpr LongPoint kVee[] = {{-200, -100}, {0, 0}, {-200, 100}};
constexpr LongPoint kBarbed[] = {{-200, -100}, {0, 0}, {-200, 100}, {-100, 0}};
constexpr LongPoint kBar[] = {{0, -100}, {0, 100}};
constexpr LongPoint kSlash[] = {{-100, -100}, {100, 100}};
constexpr LongPoint kSquare[] = {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};
constexpr LongPoint kDiameter[] = {{-100, 0}, {100, 0}};
constexpr LongPoint kTriangle[] = {{0, -100}, {100, 100}, {-100, 100}};
// The shape box, 200 units each way.
constexpr double kShapeBox = 200;

// These share their points with 10, 12 and 14 and differ from them only in getting no fill.
bool IsOutlineOnly(uint16_t shape) { return shape == 9 || shape == 11 || shape == 13; }

double Radians(int angle) { return angle * std::numbers::pi / 1800; }

// Folds once, for angles up to 3600: 2700 becomes -900, while 1800 stays.
int Signed1800(AngleTenths a) { return a > 1800 ? a - 3600 : a; }

// Outline-only shapes ignore `useLine`. The result is null when the chosen default is null, and
// `DrawArrowShape` then puts the black fill in its place.
std::unique_ptr<CFill> ArrowFill(uint16_t shape, const CLineStyle* lineStyle, bool useLine) {
  const DefaultAttributes& defaults = Defaults();
  const auto cloneOf = [](const CFill* fill) { return fill ? fill->Clone() : nullptr; };
  if (IsOutlineOnly(shape)) return cloneOf(defaults.noFill);
  if (!useLine || !lineStyle)
    return useLine ? cloneOf(defaults.noFill) : cloneOf(defaults.blackFill);
  switch (lineStyle->kind) {
    case LS_PEN: return std::make_unique<CSolidFill>(lineStyle->GetColor());
    case LS_GEOMETRIC: {
      const CFill* own = lineStyle->Describe().fill;
      return cloneOf(own ? own : defaults.blackFill);
    }
    default: return cloneOf(defaults.noFill);
  }
}

bool DrawShapePoints(CRenderContext& context, uint16_t shape) {
  const auto line = [&](std::span<const LongPoint> points, bool closed) {
    return context.DrawPolyline(points, closed);
  };
  // 4, 5 and 6 are 1, 2 and 3 with a bar across the tip, which is skipped when the first line
  // fails. An unlisted number draws nothing and counts as success.
  switch (shape) {
    case 1: return line(kBarbed, true);
    case 2: return line(kVee, true);
    case 3: return line(kVee, false);
    case 4: return line(kBarbed, true) && line(kBar, false);
    case 5: return line(kVee, true) && line(kBar, false);
    case 6: return line(kVee, false) && line(kBar, false);
    case 7: return line(kBar, false);
    case 8: return line(kSlash, false);
    case 9:
    case 10: return line(kSquare, true);
    case 11:
    case 12: return context.DrawCircleOnDiameter(kDiameter[0], kDiameter[1]);
    case 13:
    case 14: return line(kTriangle, true);
    default: return true;
  }
}

// Shape space to the line's coordinates for one end.
CMatrix EndMatrix(const ArrowEnd& e, bool isStart, LongPoint p, AngleTenths angle, double w,
                  int16_t sizeFactor) {
  // Holds the mirror signs alone, apart from `m`, because the offsets need them again after
  // scaling.
  CMatrix b = kIdentityMatrix;
  const bool across = e.flags & kArrowMirrorAcross;
  b.d = isStart ? (across ? 1 : -1) : (across ? -1 : 1);
  if (e.flags & kArrowMirrorAlong) b.a = -1;
  CMatrix m = b;
  // A line width of 50 and a size factor of 4 give 1, so at 100 percent the box is 200 long, four
  // line widths.
  const double s = sizeFactor * w / kShapeBox;
  ScaleAbout({0.0, 0.0}, e.length * s * 0.01, e.width * s * 0.01, m);
  LongPoint box[] = {{-100, -100}, {100, 100}};
  TransformPoints(box, m);
  const double boxW = double(box[1].x) - box[0].x;
  const double boxH = double(box[1].y) - box[0].y;
  // A mirrored box has a negative width, and multiplying by the same sign cancels that: 50 percent
  // of a 200-unit box shifts by +100 either way. The shifts come before the rotation, so they
  // follow the line's direction and not the x axis.
  m.tx += boxW * e.offsetAlong * b.a * 0.01 + p.x;
  // With the mirror sign cancelled likewise, a positive offset goes towards +y at the start and -y
  // at the end, before turning.
  const double across100 = isStart ? boxH : double(box[0].y) - box[1].y;
  m.ty += across100 * e.offsetAcross * b.d * 0.01 + p.y;
  RotateAbout({double(p.x), double(p.y)}, Radians(Signed1800(angle)), m);
  // The head's own rotation pivots on the place where the shape's origin has landed, offsets
  // included, so a vee turns about its tip even when it is shifted off the line's end point.
  DoublePoint q[] = {{0.0, 0.0}};
  TransformDoublePoints(q, m);
  RotateAbout(q[0], Radians(Signed1800(e.rotation)), m);
  return m;
}

}  // namespace

std::unique_ptr<CLineEnd> CNoLineEnd::Clone() const { return std::make_unique<CNoLineEnd>(*this); }

CArrowHead::CArrowHead(uint16_t startShape, uint16_t endShape) : CLineEnd(LE_ARROWHEAD) {
  start.shape = startShape;
  end.shape = endShape;
}

std::unique_ptr<CLineEnd> CArrowHead::Clone() const { return std::make_unique<CArrowHead>(*this); }

bool CArrowHead::IsEqual(const CLineEnd& other) const {
  const auto* arrow = dynamic_cast<const CArrowHead*>(&other);
  return arrow && arrow->kind == kind && arrow->start == start && arrow->end == end;
}

namespace {

// The field order is the stored layout and must match `WriteEnd`.
bool ReadEnd(ByteStream& stream, ArrowEnd& e) {
  return stream.ReadFields(e.shape, e.length, e.width, e.offsetAlong, e.offsetAcross, e.rotation,
                           e.flags, e.useLine);
}

bool WriteEnd(ByteStream& stream, const ArrowEnd& e) {
  return stream.WriteFields(e.shape, e.length, e.width, e.offsetAlong, e.offsetAcross, e.rotation,
                            e.flags, e.useLine);
}

}  // namespace

// Begins after the kind, which `Write` puts first, so the kind must already have been consumed.
bool CArrowHead::Read(ByteStream& stream) {
  return ReadEnd(stream, start) && ReadEnd(stream, end) &&
         stream.ReadFields(cosmeticSize, sizeFactor);
}

bool CArrowHead::Write(ByteStream& stream) const {
  return stream.WriteFields(kind) && WriteEnd(stream, start) && WriteEnd(stream, end) &&
         stream.WriteFields(cosmeticSize, sizeFactor);
}

double ArrowheadLineWidth(const CArrowHead& arrowhead, const CLineStyle* lineStyle) {
  if (!lineStyle) return 0.0;
  switch (lineStyle->kind) {
    case LS_GEOMETRIC: {
      const LineDescription line = lineStyle->Describe();
      return double(LineEndPenWidth({line.widthX, line.widthY}, line.angle));
    }
    case LS_PEN:
      // Guards the division for callers other than `Draw`, which returns earlier on 0. `EndMatrix`
      // multiplies by the factor again, so it cancels out: 3175 / 4 = 793.75 by default, and the
      // box is 3175 long at any nonzero factor.
      if (arrowhead.sizeFactor == 0) return 0.0;
      return double(arrowhead.cosmeticSize) / arrowhead.sizeFactor;
    default: return 0.0;
  }
}

void DrawArrowShape(CRenderContext& context, uint16_t shape, const CLineStyle* lineStyle,
                    bool useLine, const CArrowHead&) {
  const DefaultAttributes& defaults = Defaults();
  const CLineStyle* penSource = useLine ? lineStyle : defaults.blackPen;
  const std::unique_ptr<CLineStyle> pen = penSource ? penSource->Clone() : nullptr;
  const std::unique_ptr<CFill> fill = ArrowFill(shape, lineStyle, useLine);
  // Declared after the copies it points to, so the context gets its former attributes back before
  // they are freed.
  const ScopedAttributes arrow(context, {.lineStyle = pen ? pen.get() : defaults.blackPen,
                                         .fill = fill ? fill.get() : defaults.blackFill});
  (void)DrawShapePoints(context, shape);
}

bool CArrowHead::Draw(CRenderContext& context, const LineEndGeometry& ends,
                      const CLineStyle* lineStyle) const {
  // A zero size factor scales the shapes to nothing.
  if (sizeFactor == 0) return true;
  // Some shapes are open polylines, which would otherwise get arrowheads of their own.
  const ScopedAttributes plain(context, {.lineEnds = Defaults().noLineEnd});
  // The heads are sized in the line's own units and drawn under the line's transforms; a pen
  // that follows the transforms would follow each head's scale as well, so its outlines are
  // drawn with its width on the page.
  const double w = ArrowheadLineWidth(*this, lineStyle);
  const std::unique_ptr<CGeometricLineStyle> worldPen =
      WorldWidthPen(lineStyle, context.transforms);
  // `w` keeps the width in the line's units. `worldPen` owns the new style and must outlive both
  // `drawEnd` calls.
  if (worldPen) lineStyle = worldPen.get();
  const auto drawEnd = [&](const ArrowEnd& e, bool isStart, LongPoint p, AngleTenths angle) {
    if (e.shape == 0 || angle == -1) return;
    CObjectTransform transform;
    transform.matrix = EndMatrix(e, isStart, p, angle, w, sizeFactor);
    // A refused push returns without a pop, which keeps the stack balanced; the other end is still
    // tried.
    if (!context.PushTransform(transform)) return;
    DrawArrowShape(context, e.shape, lineStyle, e.useLine != 0, *this);
    (void)context.PopTransform();
  };
  drawEnd(start, true, ends.startPoint, ends.startAngle);
  drawEnd(end, false, ends.endPoint, ends.endAngle);
  return true;
}

}  // namespace crv
