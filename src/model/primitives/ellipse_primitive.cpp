/*
 * Keeps an ellipse, or a piece of one, as a rectangle, a subtype and a start and an end point. The
 * subtype steers every output: a full ellipse is drawn from the rectangle alone, while arcs,
 * chords and pies also use the two points and the flags worked out from the subtype. The same
 * shape can go out as a Bézier poly, as an element or straight to the render context. Offset and
 * Transform change the rectangle and both points together, since the points mean something only in
 * relation to the rectangle.
 */
#include "model/primitives/ellipse_primitive.h"

#include <array>

#include "base/arithmetic.h"
#include "geometry/curves/shape_to_bezier.h"
#include "model/object_geometry.h"
#include "model/primitives/element_output.h"
#include "model/primitives/poly_primitive.h"
#include "model/riff/item_fields.h"
#include "render/context/render_context.h"

namespace crv {
namespace {
constexpr uint32_t kItemEllipse = 112;
}  // namespace

CEllipsePrimitive::CEllipsePrimitive(const LongRect& rect)
    : CBuiltInPrimitive(PRIM_ELLIPSE, kCodeEllipse), rect_(rect) {
  // The width is taken in 64 bits because it may not fit in 32: from left -2000000000 to right
  // 2000000000 it is 4000000000, and the middle comes out as 0.
  const LongPoint top{Wrap<int32_t>(rect.left + (int64_t{rect.right} - rect.left) / 2), rect.top};
  start_ = top;
  end_ = top;
}

RefPtr<CPolyPrimitive> CEllipsePrimitive::ToPoly() const {
  PointArray points;
  if (subtype_ == kEllipseFull) {
    if (!EllipseToBezier(points, rect_)) return nullptr;
    auto poly = MakeRef<CPolyPrimitive>(kPatternBezier, points.points(), true);
    // On-curve points of an ellipse are smooth nodes.
    for (size_t i = 0; i < poly->pointCount(); i += 3) {
      // Points 0, 3, 6 and so on lie on the curve, with two control points between them. Only the
      // node bits are replaced; the other bits of the type stay.
      const uint8_t type = poly->GetPointType(i);
      poly->SetPointType(i, static_cast<uint8_t>((type & ~PT_NODE) | PT_SMOOTH));
    }
    return poly;
  }
  // The range test relies on the subtypes having consecutive values from the backward arc to the
  // pie; anything outside gives no poly.
  if (subtype_ < kEllipseArcBackward || subtype_ > kEllipsePie) return nullptr;
  const bool closed = subtype_ == kEllipseChord || subtype_ == kEllipsePie;
  if (!ArcToBezier(points, rect_, start_, end_, subtype_ == kEllipsePie, closed,
                   subtype_ == kEllipseArcBackward))
    return nullptr;
  return MakeRef<CPolyPrimitive>(kPatternBezier, points.points(), closed);
}

uint16_t CEllipsePrimitive::GetNodeCount() const {
  switch (subtype_) {
    case kEllipseFull: return 1;
    case kEllipseArcBackward:
    case kEllipseArc:
    case kEllipseChord: return 2;
    case kEllipsePie: return 3;
    default: return 0;
  }
}

uint16_t CEllipsePrimitive::GetPoints(std::span<LongPoint> out) const {
  if (out.empty()) return 0;
  out[0] = start_;
  // A full ellipse reports its start point alone, and so does a piece when the span has room for
  // just one.
  if (subtype_ == kEllipseFull || out.size() < 2) return 1;
  out[1] = end_;
  return 2;
}

bool CEllipsePrimitive::AppendElements(CElementList& list, bool asBezier, uint16_t) const {
  CGraphicElement element;
  if (subtype_ == kEllipseFull)
    SetEllipseElement(element, rect_);
  else
    SetArcElement(element, rect_, start_, end_,
                  subtype_ == kEllipseChord || subtype_ == kEllipsePie,
                  subtype_ == kEllipseArcBackward, subtype_ == kEllipsePie);
  return OutputElement(std::move(element), asBezier, list);
}

bool CEllipsePrimitive::AddToPath(CRenderContext& context, uint32_t) const {
  const LineEndsScope ends(context, !IsClosed());
  if (subtype_ == kEllipseFull) return context.DrawEllipse(rect_);
  return context.DrawArc(rect_, start_, end_, subtype_ == kEllipseChord || subtype_ == kEllipsePie,
                         subtype_ == kEllipseArcBackward, subtype_ == kEllipsePie);
}

void CEllipsePrimitive::Offset(LongPoint delta) {
  OffsetLongRect(rect_, delta);
  // The sums wrap at the 32-bit limits, where plain signed addition would be undefined.
  start_ = {WrapAdd(start_.x, delta.x), WrapAdd(start_.y, delta.y)};
  end_ = {WrapAdd(end_.x, delta.x), WrapAdd(end_.y, delta.y)};
}

void CEllipsePrimitive::Transform(const CObjectTransform& transform) {
  TransformRect(rect_, transform.matrix);
  std::array<LongPoint, 2> ends{start_, end_};
  TransformPoints(ends, transform.matrix);
  start_ = ends[0];
  end_ = ends[1];
}

bool CEllipsePrimitive::ReadItem(CRiffStream& stream, ItemTag tag) {
  if (tag != kItemEllipse) return stream.SkipItem(tag), true;
  // The order of the fields is the stored layout, so it must stay the same as in WriteItems.
  return ReadItemFields(stream, subtype_, start_.x, start_.y, end_.x, end_.y, rect_.left, rect_.top,
                        rect_.right, rect_.bottom);
}

bool CEllipsePrimitive::WriteItems(CRiffStream& stream) const {
  return WriteItemFields(stream, kItemEllipse, subtype_, start_.x, start_.y, end_.x, end_.y,
                         rect_.left, rect_.top, rect_.right, rect_.bottom);
}

}  // namespace crv
