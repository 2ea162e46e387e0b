/*
 * Builds the path primitive for a legacy record and pairs it with a flag telling whether the
 * figure is closed. ConvertGeometry picks a builder by record type; the builders read 16-bit
 * coordinates from fixed places in the record or from its point list and scale them with ToWorld.
 * Compound records instead hand their children to ConvertLegacyRecord, which adds to the
 * compound's own object list. A patterned compound also leaves a result in reader.objectPattern,
 * state that outlives the call.
 */
#include <vector>

#include "base/arithmetic.h"
#include "import/convert/convert_record.h"
#include "import/kqv/legacy_reader.h"
#include "model/attributes/object_pattern.h"
#include "model/objects/group.h"
#include "model/primitives/compound_primitive.h"
#include "model/primitives/ellipse_primitive.h"
#include "model/primitives/line_primitive.h"
#include "model/primitives/poly_primitive.h"
#include "model/primitives/rect_primitive.h"

namespace crv {
namespace {

// Byte offsets into the record, whose layout depends on its type: offset 39 starts the rectangle
// of a box but the start point of an arc, whose rectangle follows at 47. A point takes 4 bytes and
// a rectangle 8. A line stores its end before its start.
constexpr size_t kRectangle = 39;
constexpr size_t kCornerRadius = 47;
constexpr size_t kArcStart = 39;
constexpr size_t kArcEnd = 43;
constexpr size_t kArcRect = 47;
constexpr size_t kLineEnd = 34;
constexpr size_t kLineStart = 38;
constexpr size_t kCurvePoints[] = {39, 43, 47};

// The point types of the record's poly kinds.
enum class PolyKind { Vertices, Curve, Bezier };

uint16_t PatternOf(PolyKind kind) {
  switch (kind) {
    case PolyKind::Curve: return PT_CURVE;
    case PolyKind::Bezier: return kPatternBezier;
    default: return 0;
  }
}

// Serves arcs, chords and pies, which differ only in the subtype. A full ellipse is built
// elsewhere because its rectangle lies at another offset and it has no end points.
RefPtr<CPathPrimitive> Ellipse(const LegacyRecord& record, const CLegacyReader& reader,
                               int16_t subtype) {
  return MakeRef<CEllipsePrimitive>(ToWorld(record.Rect(kArcRect), reader),
                                    ToWorld(record.Point(kArcStart), reader),
                                    ToWorld(record.Point(kArcEnd), reader), subtype);
}

// A Bézier run needs 3n + 1 points: the last point fills the gap.
std::vector<LongPoint> WorldPoints(const LegacyRecord& record, const CLegacyReader& reader,
                                   PolyKind kind) {
  std::vector<LongPoint> points;
  // At most two points are added below, so the spare room keeps the vector from reallocating while
  // points.back() is being copied.
  points.reserve(record.points.size() + 3);
  for (const Point16 point : record.points) points.push_back(ToWorld(point, reader));
  // The record must have at least one point, which Poly checks first. With 5 points, 4 % 3 leaves
  // 1, and 4 / 3 * 3 + 4 asks for 7, so the last point is repeated twice; 7 points pass unchanged.
  if (kind == PolyKind::Bezier && (points.size() - 1) % 3) {
    const size_t wanted = (points.size() - 1) / 3 * 3 + 4;
    points.resize(wanted, points.back());
  }
  return points;
}

RefPtr<CPathPrimitive> Poly(const LegacyRecord& record, const CLegacyReader& reader, PolyKind kind,
                            bool closed) {
  if (record.points.empty()) return nullptr;
  const std::vector<LongPoint> points = WorldPoints(record, reader, kind);
  auto poly = MakeRef<CPolyPrimitive>(PatternOf(kind), points, false);
  // Too many points leave the primitive empty: the shape is left out.
  if (poly->pointCount() != points.size()) return nullptr;
  // The record type alone says whether the figure is closed: an open outline whose ends meet
  // stays open, which the constructor would close.
  const size_t last = poly->pointCount() - 1;
  // Only the close bit changes; the rest of the last point's type has to stay, since it says what
  // kind of segment ends there.
  const uint8_t type = poly->GetPointType(last);
  poly->SetPointType(last, static_cast<uint8_t>(closed ? type | PT_CLOSE : type & ~PT_CLOSE));
  return poly;
}

// These records keep their three points at fixed offsets, not in the point list, and closing is
// left to the constructor.
RefPtr<CPathPrimitive> CurveThroughThree(const LegacyRecord& record, const CLegacyReader& reader,
                                         bool closed) {
  LongPoint points[3];
  for (size_t i = 0; i < 3; ++i) points[i] = ToWorld(record.Point(kCurvePoints[i]), reader);
  return MakeRef<CPolyPrimitive>(PT_CURVE, points, closed);
}

RefPtr<CPathPrimitive> Compound(LegacyRecord& record, CLegacyReader& reader, bool closed) {
  auto compound = MakeRef<CCompoundPrimitive>(closed ? 1 : 0);
  for (auto& child : record.children)
    (void)ConvertLegacyRecord(&compound->objects(), *child, false, reader);
  const bool patterned =
      record.type() == LR_PATTERN_COMPOUND || record.type() == LR_PATTERN_COMPOUND_ALIGNED;
  if (patterned && record.tile) {
    auto tile = MakeRef<CGroupObject>();
    (void)ConvertLegacyRecord(&tile->children(), *record.tile, false, reader);
    // Set only after the children and the tile are converted: a patterned compound nested in
    // either that comes through here writes the same field, and the outer pattern must be the one
    // that remains.
    reader.objectPattern = std::make_unique<CObjectPattern>();
    SetUpObjectPattern(*reader.objectPattern, record, *compound, *tile, reader);
  }
  return compound;
}

}  // namespace

// The point and rectangle overloads go through this one, as do corner sizes and pen widths, so
// they share one scale and one limit: a product beyond int32_t is held at the nearest end of the
// range.
int32_t ToWorld(int32_t fileUnits, const CLegacyReader& reader) {
  return Saturate<int32_t>(fileUnits * reader.scale());
}

LongPoint ToWorld(Point16 point, const CLegacyReader& reader) {
  return {ToWorld(point.x, reader), ToWorld(point.y, reader)};
}

LongRect ToWorld(const Rect16& rect, const CLegacyReader& reader) {
  return {ToWorld(rect.left, reader), ToWorld(rect.top, reader), ToWorld(rect.right, reader),
          ToWorld(rect.bottom, reader)};
}

// Callers should test the primitive, not the flag: a polygon without points returns null together
// with true, while an unlisted type returns an empty result.
ConvertedGeometry ConvertGeometry(LegacyRecord& record, CLegacyReader& reader) {
  switch (record.type()) {
    case LR_ARC: return {Ellipse(record, reader, kEllipseArc), false};
    case LR_ARC_BACKWARD: return {Ellipse(record, reader, kEllipseArcBackward), false};
    case LR_CHORD: return {Ellipse(record, reader, kEllipseChord), true};
    case LR_PIE: return {Ellipse(record, reader, kEllipsePie), true};
    case LR_ELLIPSE:
      return {MakeRef<CEllipsePrimitive>(ToWorld(record.Rect(kRectangle), reader)), true};
    case LR_LINE:
      return {MakeRef<CLinePrimitive>(ToWorld(record.Point(kLineStart), reader),
                                      ToWorld(record.Point(kLineEnd), reader)),
              false};
    case LR_RECT:
      return {MakeRef<CRectPrimitive>(ToWorld(record.Rect(kRectangle), reader), 0), true};
    case LR_ROUND_RECT:
      // The stored "radius" is used as the corner's diameter.
      return {MakeRef<CRectPrimitive>(ToWorld(record.Rect(kRectangle), reader),
                                      ToWorld(record.Int16(kCornerRadius), reader)),
              true};
    case LR_POLYGON: return {Poly(record, reader, PolyKind::Vertices, true), true};
    case LR_POLYLINE: return {Poly(record, reader, PolyKind::Vertices, false), false};
    case LR_CLOSED_CURVE: return {Poly(record, reader, PolyKind::Curve, true), true};
    case LR_OPEN_CURVE: return {Poly(record, reader, PolyKind::Curve, false), false};
    case LR_CLOSED_BEZIER: return {Poly(record, reader, PolyKind::Bezier, true), true};
    case LR_OPEN_BEZIER: return {Poly(record, reader, PolyKind::Bezier, false), false};
    case LR_CLOSED_CURVE3: return {CurveThroughThree(record, reader, true), true};
    case LR_OPEN_CURVE3: return {CurveThroughThree(record, reader, false), false};
    case LR_COMPOUND:
    case LR_PATTERN_COMPOUND:
    case LR_PATTERN_COMPOUND_ALIGNED: return {Compound(record, reader, true), true};
    case LR_OPEN_COMPOUND: return {Compound(record, reader, false), false};
    default: return {};
  }
}

}  // namespace crv
