// The root of everything in a drawing that can be shared: drawing objects, path primitives, text
// bodies, 3D records, image payloads. Hold one through RefPtr.
#pragma once

#include "base/ref_counted.h"
#include "base/ref_ptr.h"

namespace crv {

class CRefObject : public RefCounted {
 public:
  virtual RefPtr<CRefObject> Clone() const = 0;
};

// Copy on write, for a holder about to change what `slot` holds: an object that others share is
// replaced in the slot by a clone of its own, and the shared one loses this holder's reference; an
// object held once is changed in place. A clone that fails, or is of another class, leaves the
// slot as it was. Answers what the slot then holds.
template <class T>
T* MakeRefObjectUnique(RefPtr<T>& slot) {
  if (slot && slot->referenceCount() > 1) {
    if (auto clone = DynamicRefCast<T>(slot->Clone())) slot = std::move(clone);
  }
  return slot.get();
}

}  // namespace crv
