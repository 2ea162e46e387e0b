// The count behind every object that RefPtr shares: drawing objects, primitives, text bodies,
// image payloads and output devices.
#pragma once

#include <cstddef>

namespace crv {

class RefCounted {
 public:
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
  // Wide enough never to wrap, however many holders an object has.
  size_t referenceCount() const { return count_; }

 protected:
  RefCounted() = default;
  // A copy starts without references.
  RefCounted(const RefCounted&) {}
  RefCounted& operator=(const RefCounted&) { return *this; }
  virtual ~RefCounted() = default;

 private:
  size_t count_ = 0;
};

}  // namespace crv
