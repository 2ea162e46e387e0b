/*
 * Works on an element of its own; when the conversion fails, the list is left untouched.
 */
#include "model/primitives/element_output.h"

namespace crv {

bool OutputElement(CGraphicElement element, bool asBezier, CElementList& list) {
  const bool converted =
      asBezier ? ElementToBezier(element) : FlattenElement(element, false, false);
  return converted && AppendElement(std::move(element), list);
}

}  // namespace crv
