// The frame that every shared record of the drawing stream has: an opening tag, a back-reference
// index, the class's body group and a closing tag. A holder of one reference writes index 0; a
// shared object is written whole the first time and as a back-reference after.
#pragma once

#include <cstdint>

#include "base/function_ref.h"
#include "model/ref_object.h"
#include "model/riff/item_tags.h"

namespace crv {

class CRiffStream;

struct FrameTags {
  ItemTag open;  // kTagObjectFrame or kTagPrimitiveFrame
  ItemTag body;  // the class group's opening tag
  // The class group's closing tag when it is not the opening tag's own (dimension lines).
  ItemTag close = 0;
};

// Called after the frame's opening tag: reads the index (registering `self` under a positive
// one), then enters the body group once and hands every tag inside it to `readItem`. A second
// body and anything else outside it are skipped.
[[nodiscard]] bool ReadFrame(CRiffStream& stream, CRefObject& self, const FrameTags& tags,
                             FunctionRef<bool(ItemTag)> readItem);
// The same frame, whose body group is read by `readBody` from after its opening tag up to and
// including its closing tag: for a body that opens with fields of its own.
[[nodiscard]] bool ReadFrame(CRiffStream& stream, CRefObject& self, ItemTag open, ItemTag body,
                             FunctionRef<bool()> readBody);
// Writes the whole frame; `writeItems` only when the object is not a back-reference.
[[nodiscard]] bool WriteFrame(CRiffStream& stream, CRefObject& self, const FrameTags& tags,
                              FunctionRef<bool()> writeItems);

}  // namespace crv
