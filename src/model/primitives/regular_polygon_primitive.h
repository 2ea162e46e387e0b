// A regular polygon, or a star whose inner radius is a percentage of the outer one.
#pragma once

#include "model/primitives/built_in_primitive.h"

namespace crv {

class CRegularPolygonPrimitive final : public CBuiltInPrimitive {
 public:
  CRegularPolygonPrimitive(LongPoint centre, LongPoint vertex, uint16_t starPercent,
                           uint16_t pointCount, uint16_t edgeFlag)
      : CBuiltInPrimitive(PRIM_POLYGON, kCodePolygon),
        edgeFlag_(edgeFlag),
        starPercent_(starPercent),
        pointCount_(pointCount),
        centre_(centre),
        vertex_(vertex) {}

  RefPtr<CPathPrimitive> Copy() const override { return MakeRef<CRegularPolygonPrimitive>(*this); }
  RefPtr<CPolyPrimitive> ToPoly() const override;
  uint16_t GetNodeCount() const override;
  uint16_t GetPointCount() const override { return starPercent_ ? 2 : 1; }
  uint16_t GetPoints(std::span<LongPoint> out) const override;
  bool AppendElements(CElementList& list, bool asBezier, uint16_t flatness) const override;
  bool AddToPath(CRenderContext& context, uint32_t value) const override;
  void Offset(LongPoint delta) override;
  void Transform(const CObjectTransform& transform) override;

  // Star percent of the outer radius, the product in 32 bits divided unsigned.
  int32_t InnerRadius() const;
  uint16_t pointCount() const { return pointCount_; }
  uint16_t starPercent() const { return starPercent_; }

 private:
  bool ReadItem(CRiffStream& stream, ItemTag tag) override;
  bool WriteItems(CRiffStream& stream) const override;

  uint16_t edgeFlag_;
  uint16_t starPercent_;
  uint16_t pointCount_;
  LongPoint centre_;
  LongPoint vertex_;
};

}  // namespace crv
