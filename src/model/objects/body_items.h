// The items that the bodies of groups and shapes share: the base fields and the attribute block.
#pragma once

#include "model/drawing_object.h"

namespace crv {

// True when `tag` was one of them and was read (into `object`); `handled` tells which.
[[nodiscard]] bool ReadCommonBodyItem(CRiffStream& stream, ItemTag tag, CDrawingObject& object,
                                      bool& handled);
// The base fields, then the attribute block when an attribute is set.
[[nodiscard]] bool WriteCommonBodyItems(CRiffStream& stream, const CDrawingObject& object);

}  // namespace crv
