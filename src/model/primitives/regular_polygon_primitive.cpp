/*
 * Draws, converts, edits and stores a regular polygon or star given by its centre and one outer
 * vertex. The distance between the two is the outer radius, so Offset and Transform need to change
 * nothing but these points. A starPercent_ other than 0 selects the star calls, which take
 * InnerRadius; at 0 the polygon calls take edgeFlag_ instead.
 */
#include "model/primitives/regular_polygon_primitive.h"

#include <array>

#include "base/arithmetic.h"
#include "geometry/curves/regular_polygon.h"
#include "geometry/wide_math.h"
#include "model/primitives/element_output.h"
#include "model/primitives/poly_primitive.h"
#include "model/riff/item_fields.h"
#include "render/context/render_context.h"

namespace crv {
namespace {
constexpr uint32_t kItemPolygon = 114;
}  // namespace

int32_t CRegularPolygonPrimitive::InnerRadius() const {
  // With 50 percent and a distance of 3000 the product is 150000 and the radius 1500. Unsigned
  // factors make a product past 32 bits wrap rather than overflow a signed type.
  const uint32_t product = static_cast<uint32_t>(starPercent_) *
                           static_cast<uint32_t>(DistanceBetween(centre_, vertex_));
  return static_cast<int32_t>(product / 100);
}

RefPtr<CPolyPrimitive> CRegularPolygonPrimitive::ToPoly() const {
  PointArray points;
  const bool made = starPercent_
                        ? StarPolygonPoints(points, centre_, vertex_, pointCount_, InnerRadius())
                        : RegularPolygonPoints(points, centre_, vertex_, pointCount_, edgeFlag_);
  if (!made) return nullptr;
  return MakeRef<CPolyPrimitive>(0, points.points(), true);
}

uint16_t CRegularPolygonPrimitive::GetNodeCount() const {
  // A star has an inner node between each two outer ones, so 5 points make 10 nodes.
  return starPercent_ ? static_cast<uint16_t>(pointCount_ * 2) : pointCount_;
}

uint16_t CRegularPolygonPrimitive::GetPoints(std::span<LongPoint> out) const {
  if (out.empty()) return 0;
  out[0] = vertex_;
  // A span with room for one point gets the vertex alone, even for a star, whose GetPointCount is
  // 2.
  if (!starPercent_ || out.size() < 2) return 1;
  out[1] = {PercentOf(vertex_.x, starPercent_), PercentOf(vertex_.y, starPercent_)};
  return 2;
}

bool CRegularPolygonPrimitive::AppendElements(CElementList& list, bool asBezier, uint16_t) const {
  CGraphicElement element;
  const bool set =
      starPercent_ ? SetStarElement(element, centre_, vertex_, pointCount_, InnerRadius())
                   : SetRegularPolygonElement(element, centre_, vertex_, pointCount_, edgeFlag_);
  return set && OutputElement(std::move(element), asBezier, list);
}

bool CRegularPolygonPrimitive::AddToPath(CRenderContext& context, uint32_t) const {
  if (starPercent_) return context.DrawStar(centre_, vertex_, pointCount_, InnerRadius());
  return context.DrawRegularPolygon(centre_, vertex_, pointCount_, edgeFlag_);
}

void CRegularPolygonPrimitive::Offset(LongPoint delta) {
  centre_ = {WrapAdd(centre_.x, delta.x), WrapAdd(centre_.y, delta.y)};
  vertex_ = {WrapAdd(vertex_.x, delta.x), WrapAdd(vertex_.y, delta.y)};
}

void CRegularPolygonPrimitive::Transform(const CObjectTransform& transform) {
  std::array<LongPoint, 2> points{centre_, vertex_};
  // Only the two points pass through the matrix, so the shape stays regular even under an uneven
  // scale.
  TransformPoints(points, transform.matrix);
  centre_ = points[0];
  vertex_ = points[1];
}

bool CRegularPolygonPrimitive::ReadItem(CRiffStream& stream, ItemTag tag) {
  if (tag != kItemPolygon) return stream.SkipItem(tag), true;
  // The order must match WriteItems. edgeFlag_ is stored for stars too, though only the polygon
  // calls use it.
  return ReadItemFields(stream, edgeFlag_, starPercent_, pointCount_, centre_.x, centre_.y,
                        vertex_.x, vertex_.y);
}

bool CRegularPolygonPrimitive::WriteItems(CRiffStream& stream) const {
  return WriteItemFields(stream, kItemPolygon, edgeFlag_, starPercent_, pointCount_, centre_.x,
                         centre_.y, vertex_.x, vertex_.y);
}

}  // namespace crv
