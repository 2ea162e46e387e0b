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

}  // namespace crv
