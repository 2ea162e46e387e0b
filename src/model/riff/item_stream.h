// The stream that every persistent class reads and writes itself through: bytes, direct access to
// the bytes ahead, and the table of objects shared within one chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "base/byte_stream.h"
#include "model/ref_object.h"

namespace crv {

class CItemStream : public ByteStream {
 public:
  // The next `count` bytes in place, at most kBlockBufferSize of them; Take consumes them.
  [[nodiscard]] virtual std::optional<std::span<const uint8_t>> Peek(size_t) {
    return std::nullopt;
  }
  [[nodiscard]] virtual std::optional<std::span<const uint8_t>> Take(size_t) {
    return std::nullopt;
  }

  // Registers an object that a frame of positive `index` begins, before its contents are read.
  virtual bool AddObject(int32_t, const RefPtr<CRefObject>&) { return false; }
  // Marks the object at `index` as read whole: only then do back-references find it.
  virtual void FinishObject(int32_t) {}
  // The finished object that a back-reference (a negative index) names, or null.
  virtual RefPtr<CRefObject> GetObject(int32_t) { return nullptr; }
  // For writing a shared object: the negative index of one already written, or a new positive
  // index under which it is written now.
  virtual int32_t FindOrAddObject(CRefObject&) { return 0; }

  // The finished object of family T that a back-reference names, or null.
  template <class T>
  RefPtr<T> GetObjectOf(int32_t index) {
    return DynamicRefCast<T>(GetObject(index));
  }
};

}  // namespace crv
