#include "render/attributes/geometric_line.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "base/arithmetic.h"
#include "base/scope_guard.h"
#include "geometry/transforms/transform_state.h"
#include "paint/default_attributes.h"
#include "render/attributes/readers.h"

namespace crv {
namespace {

// The noFill word of the kind-4 record.
constexpr uint16_t kFillFollows = 0;
constexpr uint16_t kNoFillRecord = 1;

// Pattern fills of the drawing model are stored apart from the line style.
bool WritesFill(const CFill* fill) { return fill && fill->type != FT_PATTERN; }

uint8_t CapOf(uint8_t flags) { return flags & kLineCapMask; }
uint8_t JoinOf(uint8_t flags) { return uint8_t((flags & kLineJoinMask) >> kLineJoinShift); }

// The figure's points as the stroker takes them: a polyline, or a Bezier chain for curved kinds.
bool FigurePoints(const CGraphicElement& e, PointArray& points, bool& curved) {
  curved = e.kind != GraphicElementKind::Polyline && e.kind != GraphicElementKind::Rect;
  if (curved) {
    if (!ElementOutlineToBezier(e, points)) return false;
    if (e.closed && points.size() > 2 && points.back() != points.front()) {
      // A straight closing segment, as a cubic whose control points lie on its ends.
      const LongPoint closing[] = {points.back(), points.front(), points.front()};
      return AppendPoints(points, closing);
    }
    return true;
  }
  std::optional<CGraphicElement> copy;
  const CGraphicElement* flat = FlatElementOf(e, copy);
  if (!flat) return false;
  if (!AppendPoints(points, flat->points)) return false;
  // Two points closed are a line there and back: without the repeat the stroker would see only
  // its first corner.
  if (e.closed && points.size() >= 2 && points.back() != points.front()) {
    const LongPoint first = points.front();
    return AppendPoints(points, std::span<const LongPoint>(&first, 1));
  }
  return true;
}

}  // namespace

CGeometricLineStyle::CGeometricLineStyle(const CGeometricLineStyle& other)
    : CLineStyle(LS_GEOMETRIC) {
  CopyFrom(other, *this);
}

void CopyFrom(const CGeometricLineStyle& source, CGeometricLineStyle& target) {
  target.kind = source.kind;
  target.fill = source.fill ? source.fill->Clone() : nullptr;
  target.widths[0] = source.widths[0];
  target.widths[1] = source.widths[1];
  target.penAngle = source.penAngle;
  target.dashStyle = source.dashStyle;
  target.flags = source.flags;
}

std::unique_ptr<CLineStyle> CGeometricLineStyle::Clone() const {
  return std::make_unique<CGeometricLineStyle>(*this);
}

bool CGeometricLineStyle::IsEqual(const CLineStyle& other) const {
  if (other.kind != kind) return false;
  const LineDescription line = other.Describe();
  constexpr uint8_t kCompared = uint8_t(~kLineStrokeBeforeFill);
  if (line.widthX != widths[0] || line.widthY != widths[1] || line.angle != penAngle ||
      uint16_t(line.dash) != dashStyle || (line.flags & kCompared) != (flags & kCompared))
    return false;
  // A missing fill on the other side counts as the solid black it paints with; a missing fill
  // on this side matches only another missing one.
  if (!fill) return line.fill == nullptr;
  const CFill* theirs = line.fill ? line.fill : Defaults().blackFill;
  return theirs && fill->IsEqual(*theirs);
}

const ColorRecord& CGeometricLineStyle::GetColor() const {
  return fill ? fill->GetColor() : kWhiteColor;
}

const ColorRecord& CGeometricLineStyle::GetBackColor() const {
  return fill ? fill->GetBackColor() : kWhiteColor;
}

bool CGeometricLineStyle::SetColor(const ColorRecord& color) {
  return fill && fill->SetColor(color);
}

bool CGeometricLineStyle::SetBackColor(const ColorRecord& color) {
  return fill && fill->SetBackColor(color);
}

uint32_t CGeometricLineStyle::StreamSize() const {
  return 17 + (WritesFill(fill.get()) ? fill->StreamSize() : 0);
}

namespace {

bool ReadPen(ByteStream& stream, CGeometricLineStyle& style) {
  return stream.ReadFields(style.widths[0], style.widths[1], style.penAngle, style.dashStyle,
                           style.flags);
}

}  // namespace

bool CGeometricLineStyle::Read(ByteStream& stream) {
  fill.reset();
  const auto noFill = stream.ReadUInt16();
  if (!noFill) return false;
  if (*noFill == kFillFollows && !ReadFill(stream, fill)) return false;
  return ReadPen(stream, *this);
}

bool CGeometricLineStyle::ReadOldRecord(ByteStream& stream) {
  fill.reset();
  return ReadFill(stream, fill) && ReadPen(stream, *this);
}

bool CGeometricLineStyle::Write(ByteStream& stream) const {
  const bool withFill = WritesFill(fill.get());
  if (!stream.WriteFields(uint16_t{LS_GEOMETRIC}, withFill ? kFillFollows : kNoFillRecord))
    return false;
  if (withFill && !fill->Write(stream)) return false;
  return stream.WriteFields(widths[0], widths[1], penAngle, dashStyle, flags);
}

LineDescription CGeometricLineStyle::Describe() const {
  return {.kind = kind,
          .color = GetColor(),
          .dash = int16_t(dashStyle),
          .widthX = widths[0],
          .widthY = widths[1],
          .angle = penAngle,
          .flags = flags,
          .fill = fill.get()};
}

int64_t LineEndPenWidth(LongPoint widths, AngleTenths angle) {
  // A second width of 0 or less leaves the pen round at the first.
  if (IsRoundPen(widths)) return widths.y > 0 ? widths.y : std::max(widths.x, 0);
  // Each product in 64 bits: a wide pen's width times a sine would wrap 32. A size, not a
  // direction: the pen turned half a turn is the same pen, and a negative size would turn its
  // heads round to point back along the line.
  return std::llabs(int64_t{FixNegSin(angle)} * widths.x / 16384 +
                    int64_t{FixCos(angle)} * widths.y / 16384);
}

std::unique_ptr<CGeometricLineStyle> WorldWidthPen(const CLineStyle* style,
                                                   TransformState& transforms) {
  const auto* geometric = dynamic_cast<const CGeometricLineStyle*>(style);
  if (!geometric || !(geometric->flags & kLineWidthFollowsTransforms)) return nullptr;
  LongPoint width[] = {{geometric->widths[0], geometric->widths[1]}};
  MapVectorsToWorld(width, transforms);
  auto pen = std::make_unique<CGeometricLineStyle>(*geometric);
  // Widths, not directions: a mirrored object's pen is as wide as any.
  pen->widths[0] = Saturate<int32_t>(std::abs(int64_t{width[0].x}));
  pen->widths[1] = Saturate<int32_t>(std::abs(int64_t{width[0].y}));
  pen->flags &= uint8_t(~kLineWidthFollowsTransforms);
  return pen;
}

std::unique_ptr<CLineStyle> CGeometricLineStyle::WithWidths(int32_t dx, int32_t dy) const {
  auto copy = std::make_unique<CGeometricLineStyle>(*this);
  copy->widths[0] = dx;
  copy->widths[1] = dy;
  return copy;
}

CStyleStroker::CStyleStroker(const CGeometricLineStyle& style, CRenderContext& context,
                             bool collect)
    : CStroker({style.widths[0], style.widths[1]}, style.penAngle, CapOf(style.flags),
               JoinOf(style.flags), 0, style.dashStyle, collect),
      context_(context) {}

bool CStyleStroker::EmitPolygon(std::span<const LongPoint> points) {
  InlineElementList block;
  block.list.elements.push_back(
      InitPointElement(GraphicElementKind::Polyline, points, true, kCubicSegmentPoints, 0));
  return context_.RenderElements(block.list) && context_.ContinueDrawing();
}

bool CGeometricLineStyle::Stroke(CRenderContext& context, CElementList& list) const {
  // A pass that only measures needs the outline's bounds, which the stroker keeps of every point
  // it makes: the polygons themselves would add nothing to them.
  const bool measureOnly = (context.renderFlags & RF_BOUNDS) && !(context.renderFlags & RF_DRAW);
  CStyleStroker stroker(*this, context, !measureOnly);
  const DefaultAttributes& defaults = Defaults();
  // The polygons are painted with the style's fill alone, by the winding rule: where a join
  // turns, the inner side of the outline doubles back over the line, and that corner is wound
  // twice. Without a fill that is the black fill of the winding rule.
  std::optional<ScopedValue<uint16_t>> winding;
  if (fill) winding.emplace(fill->fillRule, kFillRuleWinding);
  const CFill* black = defaults.blackWindingFill ? defaults.blackWindingFill : defaults.blackFill;
  const ScopedAttributes plain(context, {.lineStyle = defaults.noLine,
                                         .lineEnds = defaults.noLineEnd,
                                         .fill = fill ? fill.get() : black,
                                         .effect = defaults.noEffect});
  const ScopedValue flags(context.renderFlags, uint16_t(context.renderFlags | RF_DEVICE_COORDS));
  const bool boundsPass = context.renderFlags & RF_BOUNDS;
  // Drawing is in device pixels: dashes wholly outside the device clip need not be made.
  if (!boundsPass) stroker.SetClipRect(context.GetDeviceClipRect());
  bool result = true;
  for (const CGraphicElement& e : list.elements) {
    PointArray points;
    bool curved = false;
    if (!FigurePoints(e, points, curved)) {
      result = false;
      break;
    }
    if (points.size() > 1 &&
        !stroker.Stroke(std::span<LongPoint>(points.data(), points.size()), e.closed, curved)) {
      result = false;
      break;
    }
    // Without polygons there is no abort test per polygon: one per figure instead.
    if (measureOnly && !context.ContinueDrawing()) {
      result = false;
      break;
    }
  }
  if (boundsPass) UnionLongRect(context.bounds, stroker.bounds(), context.bounds);
  return result;
}

}  // namespace crv
