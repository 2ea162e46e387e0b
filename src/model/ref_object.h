// The root of everything in a drawing that can be shared: drawing objects, path primitives, text
// bodies, 3D records, image payloads. Hold one through RefPtr.
#pragma once

#include <cstddef>

#include "base/ref_ptr.h"

namespace crv {

class CRefObject {
 public:
  CRefObject() = default;
  // A copy starts without references.
  CRefObject(const CRefObject&) {}
  CRefObject& operator=(const CRefObject&) { return *this; }
  virtual ~CRefObject() = default;

  virtual RefPtr<CRefObject> Clone() const = 0;

  void AddRef() { ++count_; }
  // The last reference, or a release of an object that has none, destroys it.
  void Release() {
    if (count_ >= 2) {
      --count_;
    } else {
      count_ = 0;
      delete this;
    }
  }
  // Wide enough never to wrap, however many back-references a file holds.
  size_t referenceCount() const { return count_; }

 private:
  size_t count_ = 0;
};

}  // namespace crv
