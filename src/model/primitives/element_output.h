// The last step of every primitive's AppendElements: the element in Bézier form or flattened,
// appended to the caller's list.
#pragma once

#include "geometry/elements/element_list.h"

namespace crv {

[[nodiscard]] bool OutputElement(CGraphicElement element, bool asBezier, CElementList& list);

}  // namespace crv
