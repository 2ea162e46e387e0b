/*
 * Stores, moves and draws a line as two points; each operation hands both to a shared helper or to
 * the render context. Conversions build a small local array in start, end order, so direction
 * survives into elements, drawing and the poly form. In the stream the line is one item of four
 * coordinates.
 */
#include "model/primitives/line_primitive.h"

#include <array>

#include "base/arithmetic.h"
#include "model/primitives/element_output.h"
#include "model/primitives/poly_primitive.h"
#include "model/riff/item_fields.h"
#include "render/context/render_context.h"

namespace crv {
namespace {
constexpr uint32_t kItemLine = 113;
}  // namespace

RefPtr<CPolyPrimitive> CLinePrimitive::ToPoly() const {
  // Pattern 0 types both points as plain vertices. The constructor stops before its closing test
  // at two points, so coinciding ends still give an open poly.
  const LongPoint points[] = {start_, end_};
  return MakeRef<CPolyPrimitive>(0, points, false);
}

uint16_t CLinePrimitive::GetPoints(std::span<LongPoint> out) const {
  // Both points or none: a shorter span is left untouched and 0 comes back.
  if (out.size() < 2) return 0;
  out[0] = start_;
  out[1] = end_;
  return 2;
}

bool CLinePrimitive::AppendElements(CElementList& list, bool asBezier, uint16_t) const {
  const LongPoint points[] = {start_, end_};
  CGraphicElement element;
  // A polyline needs no flattening.
  return SetPolylineElement(element, points, false) && (!asBezier || ElementToBezier(element)) &&
         AppendElement(std::move(element), list);
}

bool CLinePrimitive::AddToPath(CRenderContext& context, uint32_t) const {
  // Keeps line ends switched on until the draw call has returned, then restores the flags.
  const LineEndsScope ends(context, true);
  const LongPoint points[] = {start_, end_};
  return context.DrawPolyline(points, false);
}

void CLinePrimitive::Offset(LongPoint delta) {
  start_ = {WrapAdd(start_.x, delta.x), WrapAdd(start_.y, delta.y)};
  end_ = {WrapAdd(end_.x, delta.x), WrapAdd(end_.y, delta.y)};
}

void CLinePrimitive::Transform(const CObjectTransform& transform) {
  std::array<LongPoint, 2> points{start_, end_};
  TransformPoints(points, transform.matrix);
  start_ = points[0];
  end_ = points[1];
}

bool CLinePrimitive::ReadItem(CRiffStream& stream, ItemTag tag) {
  // Items with other tags are skipped and count as success, so they do not stop the read.
  if (tag != kItemLine) return stream.SkipItem(tag), true;
  return ReadItemFields(stream, start_.x, start_.y, end_.x, end_.y);
}

bool CLinePrimitive::WriteItems(CRiffStream& stream) const {
  // The field order must stay the same as in ReadItem.
  return WriteItemFields(stream, kItemLine, start_.x, start_.y, end_.x, end_.y);
}

CLinePrimitive* AsLinePrimitive(CPathPrimitive* primitive) {
  return GetPrimitiveType(primitive) == PRIM_LINE ? static_cast<CLinePrimitive*>(primitive)
                                                  : nullptr;
}

}  // namespace crv
