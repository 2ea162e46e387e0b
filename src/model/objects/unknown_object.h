// A drawing object of a class that nothing here reads: it keeps its record as raw tokens and
// writes it back, draws nothing and has no bounds. What it nests is read as real objects, so that
// back-references to them elsewhere in the drawing still find them.
#pragma once

#include "model/drawing_object.h"
#include "model/objects/raw_tokens.h"

namespace crv {

class CUnknownObject final : public CDrawingObject, public CRawTokenList {
 public:
  explicit CUnknownObject(ItemTag frameTag = kTagObjectFrame)
      : CDrawingObject(ObjectKind::Unknown), CRawTokenList(frameTag) {}
  CUnknownObject(const CUnknownObject&) = default;

  void ComputeBounds(CRenderContext*, LongRect& bounds, BoundsMode, uint32_t) override {
    bounds = kEmptyLongRect;
  }
  RefPtr<CRefObject> Clone() const override { return MakeRef<CUnknownObject>(*this); }
  bool Read(CRiffStream& stream) override { return ReadRawTokens(stream, *this, *this); }
  bool Write(CRiffStream& stream) override { return WriteRawTokens(stream, *this, *this); }

 protected:
  size_t MeasureNesting() const override { return CRawTokenList::nestingHeight(); }
};

}  // namespace crv
