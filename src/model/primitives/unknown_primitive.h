// A primitive of a class that nothing here reads: it keeps its frame and writes it back, and has
// no outline.
#pragma once

#include "model/primitives/path_primitive.h"
#include "model/raw_frame.h"

namespace crv {

class CUnknownPrimitive final : public CPathPrimitive {
 public:
  explicit CUnknownPrimitive(ItemTag frameOpen = kTagPrimitiveFrame)
      : CPathPrimitive(PRIM_UNKNOWN), frame_(frameOpen) {}

  RefPtr<CPathPrimitive> Copy() const override { return MakeRef<CUnknownPrimitive>(*this); }
  LongRect GetBounds(const CMatrix&) const override { return kEmptyLongRect; }
  uint16_t GetNodeCount() const override { return 0; }
  uint16_t GetPointCount() const override { return 0; }
  uint16_t GetPoints(std::span<LongPoint>) const override { return 0; }
  bool AppendElements(CElementList&, bool, uint16_t) const override { return true; }
  bool AddToPath(CRenderContext&, uint32_t) const override { return true; }
  void Offset(LongPoint) override {}
  void Transform(const CObjectTransform&) override {}
  bool Read(CRiffStream& stream) override { return frame_.Read(stream, *this); }
  bool Write(CRiffStream& stream) override { return frame_.Write(stream, *this); }

  const RawFrame& frame() const { return frame_; }

 private:
  RawFrame frame_;
};

}  // namespace crv
