// A rectangle, its corners rounded by an ellipse of the corner size when that is not 0.
#pragma once

#include "model/primitives/built_in_primitive.h"

namespace crv {

// Its own state is the frame and the corner size alone, so the copy constructor is enough for
// Copy.
class CRectPrimitive final : public CBuiltInPrimitive {
 public:
  CRectPrimitive(const LongRect& rect, int32_t cornerSize)
      : CBuiltInPrimitive(PRIM_RECT, kCodeRect), rect_(rect), cornerSize_(cornerSize) {}

  RefPtr<CPathPrimitive> Copy() const override { return MakeRef<CRectPrimitive>(*this); }
  RefPtr<CPolyPrimitive> ToPoly() const override;
  // A rounded outline has a node at both ends of each of its four corner curves, hence 8. The
  // square one counts 4 although ToPoly lists 5 points, the start being repeated.
  uint16_t GetNodeCount() const override { return cornerSize_ ? 8 : 4; }
  // The corner handle, which is there at size 0 too and then lies on the corner itself.
  uint16_t GetPointCount() const override { return 1; }
  uint16_t GetPoints(std::span<LongPoint> out) const override;
  bool AppendElements(CElementList& list, bool asBezier, uint16_t flatness) const override;
  bool AddToPath(CRenderContext& context, uint32_t value) const override;
  void Offset(LongPoint delta) override;
  void Transform(const CObjectTransform& transform) override;

  const LongRect& rect() const { return rect_; }
  int32_t cornerSize() const { return cornerSize_; }

 private:
  bool ReadItem(CRiffStream& stream, ItemTag tag) override;
  bool WriteItems(CRiffStream& stream) const override;

  LongRect rect_;
  int32_t cornerSize_;
};

}  // namespace crv
