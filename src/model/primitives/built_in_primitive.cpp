/*
 * Frames every built-in primitive's record in one place and leaves the items inside it to the
 * derived class. Bounds are measured on the outline in Bézier form.
 */
#include "model/primitives/built_in_primitive.h"

#include "model/object_frame.h"
#include "model/object_geometry.h"
#include "model/riff/riff_stream.h"

namespace crv {

LongRect CBuiltInPrimitive::GetBounds(const CMatrix& matrix) const {
  CElementList elements;
  if (!AppendElements(elements, true, 0)) return kEmptyLongRect;
  // The outline is transformed before it is measured; a box measured first and then rotated could
  // come out larger.
  TransformElementList(matrix, elements);
  LongRect bounds = kEmptyLongRect;
  ElementListBounds(bounds, elements);
  return bounds;
}

bool CBuiltInPrimitive::Read(CRiffStream& stream) {
  if (!ReadFrame(stream, *this, {kTagPrimitiveFrame, kTagGroup | code_},
                 [&](ItemTag tag) { return ReadItem(stream, tag); }))
    return false;
  // Reached only when the whole frame was read without failure.
  FinishRead();
  return true;
}

bool CBuiltInPrimitive::Write(CRiffStream& stream) {
  return WriteFrame(stream, *this, {kTagPrimitiveFrame, kTagGroup | code_},
                    [&] { return WriteItems(stream); });
}

}  // namespace crv
