/*
 * Draws, converts, edits and stores a rectangle held as a frame and one corner size. A corner size
 * of 0 sends ToPoly, AppendElements and AddToPath down their plain paths, another value down the
 * rounded ones. GetPoints shows the corner size as a handle inside the left top corner, and
 * Transform moves that same handle to work out the new size.
 */
#include "model/primitives/rect_primitive.h"

#include <cstdlib>

#include "base/arithmetic.h"
#include "geometry/curves/shape_to_bezier.h"
#include "model/object_geometry.h"
#include "model/primitives/element_output.h"
#include "model/primitives/poly_primitive.h"
#include "model/riff/item_fields.h"
#include "render/context/render_context.h"

namespace crv {
namespace {
constexpr uint32_t kItemRect = 117;
}  // namespace

RefPtr<CPolyPrimitive> CRectPrimitive::ToPoly() const {
  PointArray points;
  if (cornerSize_ && RoundRectToBezier(points, rect_, cornerSize_, cornerSize_))
    return MakeRef<CPolyPrimitive>(kPatternBezier, points.points(), false);
  // Square corners come here, and so do rounded ones whose conversion fails. The first corner is
  // repeated so that the outline ends where it starts.
  const LongPoint corners[] = {{rect_.left, rect_.top},
                               {rect_.left, rect_.bottom},
                               {rect_.right, rect_.bottom},
                               {rect_.right, rect_.top},
                               {rect_.left, rect_.top}};
  return MakeRef<CPolyPrimitive>(0, corners, false);
}

uint16_t CRectPrimitive::GetPoints(std::span<LongPoint> out) const {
  if (out.empty()) return 0;
  out[0] = {WrapAdd(rect_.left, cornerSize_), WrapAdd(rect_.top, cornerSize_)};
  return 1;
}

bool CRectPrimitive::AppendElements(CElementList& list, bool asBezier, uint16_t) const {
  CGraphicElement element;
  if (cornerSize_)
    SetRoundRectElement(element, rect_, cornerSize_, cornerSize_);
  else
    SetRectElement(element, rect_);
  return OutputElement(std::move(element), asBezier, list);
}

bool CRectPrimitive::AddToPath(CRenderContext& context, uint32_t) const {
  if (cornerSize_) return context.DrawRoundRect(rect_, cornerSize_, cornerSize_);
  return context.DrawRectangle(rect_);
}

void CRectPrimitive::Offset(LongPoint delta) { OffsetLongRect(rect_, delta); }

void CRectPrimitive::Transform(const CObjectTransform& transform) {
  // The handle must be taken before rect_ changes. Left 100, top 200 and corner size 30 give {130,
  // 230}; doubling x and tripling y about the origin gives left 200, top 600 and handle {260,
  // 690}, so dx is 60, dy is 90 and the new size is 60.
  LongPoint handle{WrapAdd(rect_.left, cornerSize_), WrapAdd(rect_.top, cornerSize_)};
  TransformRect(rect_, transform.matrix);
  handle = TransformPoint(handle, transform.matrix);
  // The corners follow the smaller scale.
  const int64_t dx = std::abs(int64_t{handle.x} - rect_.left);
  const int64_t dy = std::abs(int64_t{handle.y} - rect_.top);
  cornerSize_ = cornerSize_ ? Saturate<int32_t>(std::min(dx, dy)) : 0;
}

bool CRectPrimitive::ReadItem(CRiffStream& stream, ItemTag tag) {
  if (tag != kItemRect) return stream.SkipItem(tag), true;
  // The fields must stay in the order that WriteItems uses.
  return ReadItemFields(stream, cornerSize_, rect_.left, rect_.top, rect_.right, rect_.bottom);
}

bool CRectPrimitive::WriteItems(CRiffStream& stream) const {
  return WriteItemFields(stream, kItemRect, cornerSize_, rect_.left, rect_.top, rect_.right,
                         rect_.bottom);
}

}  // namespace crv
