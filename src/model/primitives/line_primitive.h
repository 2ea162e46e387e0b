// A straight line from a start point to an end point; always open.
#pragma once

#include "model/primitives/built_in_primitive.h"

namespace crv {

// Holds its whole geometry as two points by value, so Copy gives a line that can be moved on its
// own. It needs no ClosedFigure override, because IsClosed answers false for PRIM_LINE before
// asking. The fixed counts of 2 agree with what GetPoints delivers. The setters accept any point,
// including one equal to the other end.
class CLinePrimitive final : public CBuiltInPrimitive {
 public:
  CLinePrimitive(LongPoint start, LongPoint end)
      : CBuiltInPrimitive(PRIM_LINE, kCodeLine), start_(start), end_(end) {}

  RefPtr<CPathPrimitive> Copy() const override { return MakeRef<CLinePrimitive>(*this); }
  RefPtr<CPolyPrimitive> ToPoly() const override;
  uint16_t GetNodeCount() const override { return 2; }
  uint16_t GetPointCount() const override { return 2; }
  uint16_t GetPoints(std::span<LongPoint> out) const override;
  bool AppendElements(CElementList& list, bool asBezier, uint16_t flatness) const override;
  bool AddToPath(CRenderContext& context, uint32_t value) const override;
  void Offset(LongPoint delta) override;
  void Transform(const CObjectTransform& transform) override;

  const LongPoint& GetStart() const { return start_; }
  const LongPoint& GetEnd() const { return end_; }
  void SetStart(LongPoint p) { start_ = p; }
  void SetEnd(LongPoint p) { end_ = p; }

 private:
  bool ReadItem(CRiffStream& stream, ItemTag tag) override;
  bool WriteItems(CRiffStream& stream) const override;

  LongPoint start_;
  LongPoint end_;
};

// The primitive itself when it is a line.
CLinePrimitive* AsLinePrimitive(CPathPrimitive* primitive);

}  // namespace crv
