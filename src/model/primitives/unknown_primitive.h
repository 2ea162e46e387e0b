// A primitive of a class that nothing here reads: it keeps its record as raw tokens and writes it
// back, and has no outline.
#pragma once

#include "model/objects/raw_tokens.h"
#include "model/primitives/path_primitive.h"

namespace crv {

class CUnknownPrimitive final : public CPathPrimitive, public CRawTokenList {
 public:
  explicit CUnknownPrimitive(ItemTag frameTag = kTagPrimitiveFrame)
      : CPathPrimitive(PRIM_UNKNOWN), CRawTokenList(frameTag) {}
  CUnknownPrimitive(const CUnknownPrimitive&) = default;

  RefPtr<CPathPrimitive> Copy() const override { return MakeRef<CUnknownPrimitive>(*this); }
  LongRect GetBounds(const CMatrix&) const override { return kEmptyLongRect; }
  uint16_t GetNodeCount() const override { return 0; }
  uint16_t GetPointCount() const override { return 0; }
  uint16_t GetPoints(std::span<LongPoint>) const override { return 0; }
  bool AppendElements(CElementList&, bool, uint16_t) const override { return true; }
  bool AddToPath(CRenderContext&, uint32_t) const override { return true; }
  void Offset(LongPoint) override {}
  void Transform(const CObjectTransform&) override {}
  bool Read(CRiffStream& stream) override { return ReadRawTokens(stream, *this, *this); }
  bool Write(CRiffStream& stream) override { return WriteRawTokens(stream, *this, *this); }
  size_t nestingHeight() const override { return CRawTokenList::nestingHeight(); }
};

}  // namespace crv
