// The primitives of the built-in classes: one frame whose class group holds plain items, and
// bounds measured from the outline's elements.
#pragma once

#include "model/primitives/path_primitive.h"

namespace crv {

class CBuiltInPrimitive : public CPathPrimitive {
 public:
  CBuiltInPrimitive(PrimitiveType type, PrimitiveCode code) : CPathPrimitive(type), code_(code) {}

  LongRect GetBounds(const CMatrix& matrix) const override;
  bool Read(CRiffStream& stream) final;
  bool Write(CRiffStream& stream) final;

 protected:
  CBuiltInPrimitive(const CBuiltInPrimitive&) = default;
  // One tag inside the class group; what a class does not know it skips.
  virtual bool ReadItem(CRiffStream& stream, ItemTag tag) = 0;
  virtual bool WriteItems(CRiffStream& stream) const = 0;
  // After the whole frame was read.
  virtual void FinishRead() {}

 private:
  PrimitiveCode code_;
};

}  // namespace crv
