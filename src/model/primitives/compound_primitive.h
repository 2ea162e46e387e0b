// Several path shapes whose primitives together make one path, closed or open.
#pragma once

#include "model/object_list.h"
#include "model/primitives/built_in_primitive.h"

namespace crv {

// The shape lies entirely in the member objects; the compound adds only whether the joint path is
// closed.
class CCompoundPrimitive final : public CBuiltInPrimitive {
 public:
  explicit CCompoundPrimitive(uint16_t closed)
      : CBuiltInPrimitive(PRIM_COMPOUND, kCodeCompound), closed_(closed) {}

  // The same closed word and a list holding the same objects.
  RefPtr<CPathPrimitive> Copy() const override { return MakeRef<CCompoundPrimitive>(*this); }
  LongRect GetBounds(const CMatrix& matrix) const override;
  uint16_t GetNodeCount() const override;
  // The compound has no points of its own; callers reach those of the members through objects().
  uint16_t GetPointCount() const override { return 0; }
  uint16_t GetPoints(std::span<LongPoint>) const override { return 0; }
  bool AppendElements(CElementList& list, bool asBezier, uint16_t flatness) const override;
  uint32_t GetFlags() const override;
  uint32_t CountObjects() const override;
  bool AddToPath(CRenderContext& context, uint32_t value) const override;
  void Offset(LongPoint delta) override;
  void Transform(const CObjectTransform& transform) override;
  size_t nestingHeight() const override;
  uint64_t expanse() const override;

  // Gives the live list, so a change made through it shows in the next bounds, count or drawing.
  CObjectList& objects() { return objects_; }
  const CObjectList& objects() const { return objects_; }
  uint16_t closedWord() const { return closed_; }

 private:
  // Any word but zero counts as closed, so 1 and 5 act alike.
  bool ClosedFigure() const override { return closed_ != 0; }
  bool ReadItem(CRiffStream& stream, ItemTag tag) override;
  bool WriteItems(CRiffStream& stream) const override;

  // Entries may be null, and the loops over the list step past them.
  CObjectList objects_;
  uint16_t closed_;
};

}  // namespace crv
