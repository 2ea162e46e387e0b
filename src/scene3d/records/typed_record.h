// The typed record of one persistent 3D object: a start tag carrying the type id, an object
// number (0 not shared, n > 0 the first occurrence of shared object n, -n a reference to it),
// then, unless a reference, an optional name and the class body; last an end tag.
#pragma once

#include <cstdint>

#include "scene3d/records/class_registry.h"

namespace crv {

// The head of a typed record, as it is peeked before anything is consumed.
struct TypedRecord3D {
  uint32_t startTag = 0;
  int32_t number = 0;
};

inline constexpr uint32_t kStartTagBits = 0xC0000000;
inline constexpr uint32_t kEndTagBits = 0xC0000001;

// Reads one record whose class belongs to `group` (Any accepts every registered class). A class
// outside the group, or one not registered, fails before anything is consumed. A reference to
// an object not in the stream's table, or not yet read whole, gives null and succeeds; one to
// an object of another class than its tag names fails.
[[nodiscard]] bool ReadObject3D(CObjectStream3D& stream, RefPtr<CObject3D>& object,
                                Class3DGroup group);
// Writes `object` in full, or as a reference when the stream has met it before. An object of
// more than one owner is numbered; `number` receives what was written.
[[nodiscard]] bool WriteObject3D(const CObject3D& object, int32_t& number, CObjectStream3D& stream);
// Consumes the start tag of `typeId` when it comes next; anything else is left in place.
[[nodiscard]] bool ExpectStartTag3D(CObjectStream3D& stream, uint32_t typeId);
[[nodiscard]] bool ReadEndTag3D(CObjectStream3D& stream, uint32_t tag);

// Reads into a typed holder: a record of another family fails.
template <class T>
[[nodiscard]] bool ReadObjectAs3D(CObjectStream3D& stream, RefPtr<T>& object, Class3DGroup group) {
  RefPtr<CObject3D> read;
  if (!ReadObject3D(stream, read, group)) return false;
  if (!read) {
    object = nullptr;
    return true;
  }
  auto typed = DynamicRefCast<T>(read);
  if (!typed) return false;
  object = std::move(typed);
  return true;
}

}  // namespace crv
