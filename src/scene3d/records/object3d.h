// The base of every persistent object of a 3D scene: camera, nodes, geometry, appearances,
// lights, images. An object is stored as one typed record (see typed_record.h) and may be shared
// by several owners, each of which holds one reference.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/ref_object.h"
#include "scene3d/records/object_stream3d.h"

namespace crv {

// The type id of the abstract base, answered by every class that does not name its own.
inline constexpr uint32_t kObject3DTypeId = 0x107E;

class CObject3D : public CRefObject {
 public:
  // Reads (writes) the class body, after the record's number and name.
  [[nodiscard]] virtual bool Read(CObjectStream3D& stream) = 0;
  [[nodiscard]] virtual bool Write(CObjectStream3D& stream) const = 0;
  virtual uint32_t TypeId() const { return kObject3DTypeId; }

  // A copy of the same class, without references.
  RefPtr<CObject3D> Clone3D() const;

  // An empty or absent text leaves the object unnamed.
  bool SetName(std::optional<std::string_view> text);
  const std::optional<std::string>& name() const { return name_; }
  // Reads a name sub-record when one comes next; anything else is left for the body.
  [[nodiscard]] bool ReadName(CObjectStream3D& stream);
  // Writes the name sub-record of a named object; an unnamed one writes nothing.
  [[nodiscard]] bool WriteName(CObjectStream3D& stream) const;
  // The stated size of the name sub-record: the length and 4, or 0 without a name.
  uint32_t NameRecordSize() const;

 private:
  // Absent when unnamed. A stored name of no characters reads as present and empty, and is
  // written back as such.
  std::optional<std::string> name_;
};

// A copy of `object` as its own class.
template <class T>
RefPtr<T> CloneAs(const T& object) {
  return DynamicRefCast<T>(object.Clone());
}

}  // namespace crv
