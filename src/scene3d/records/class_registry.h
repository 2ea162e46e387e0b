// The registry of 3D classes: a type id maps to the function that creates a default object of
// its class, and each type id belongs to the placement group that says where in a scene its
// objects may stand. Lookups keep registration order: the first registration of an id wins.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "scene3d/records/object3d.h"

namespace crv {

enum class Class3DGroup : int16_t {
  Any = -1,
  Camera = 0,
  Node = 1,
  Geometry = 2,
  Appearance = 3,
  Light = 4,
  LineStyle = 5,
  Image = 6,
};
inline constexpr size_t kClass3DGroupCount = 7;

// A new default object of one class, or null when memory runs out.
using CreateFunction3D = RefPtr<CObject3D> (*)();

// The top two bits of a start or end tag; the type id is what is left.
inline constexpr uint32_t kTypeIdMask = 0x3FFFFFFF;

class Class3DRegistry {
 public:
  // The index of the create function in the pair list (2 x pairs - 1), or -1 when memory ran
  // out.
  int16_t RegisterClass3D(uint32_t typeId, Class3DGroup group, CreateFunction3D create);
  // Takes a start tag or a plain type id.
  CreateFunction3D FindCreateFunction3D(uint32_t tagOrTypeId) const;
  // The ids of a group; an empty list accepts any type.
  const std::vector<uint32_t>& GroupTypes(Class3DGroup group) const;
  bool Accepts(Class3DGroup group, uint32_t typeId) const;

 private:
  std::vector<std::pair<uint32_t, CreateFunction3D>> pairs_;
  std::array<std::vector<uint32_t>, kClass3DGroupCount> groups_;
};

// The library's registry, made with the built-in classes on first use.
Class3DRegistry& ClassRegistry3D();
// The built-in classes, in their registration order.
void RegisterBuiltinClasses3D(Class3DRegistry& registry);

// A create function for a class with a default constructor.
template <class T>
RefPtr<CObject3D> CreateObject3D() {
  return MakeRef<T>();
}

}  // namespace crv
