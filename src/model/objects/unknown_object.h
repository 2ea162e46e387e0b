// A drawing object of a class that nothing here reads: it keeps its frame and writes it back,
// draws nothing and has no bounds.
#pragma once

#include "model/drawing_object.h"
#include "model/raw_frame.h"

namespace crv {

class CUnknownObject final : public CDrawingObject {
 public:
  explicit CUnknownObject(ItemTag frameOpen = kTagObjectFrame)
      : CDrawingObject(ObjectKind::Unknown), frame_(frameOpen) {}

  void ComputeBounds(CRenderContext*, LongRect&, BoundsMode, uint32_t) override {}
  RefPtr<CRefObject> Clone() const override { return MakeRef<CUnknownObject>(*this); }
  bool Read(CRiffStream& stream) override { return frame_.Read(stream, *this); }
  bool Write(CRiffStream& stream) override { return frame_.Write(stream, *this); }

  const RawFrame& frame() const { return frame_; }

 private:
  RawFrame frame_;
};

}  // namespace crv
