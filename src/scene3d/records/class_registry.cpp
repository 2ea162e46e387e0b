/*
 * Keeps the create functions in one list of pairs and the type ids again in a list per group, so
 * that creation and placement checks are separate linear searches. The shared registry is built on
 * first use.
 */
#include "scene3d/records/class_registry.h"

#include <algorithm>
#include <new>

namespace crv {

int16_t Class3DRegistry::RegisterClass3D(uint32_t typeId, Class3DGroup group,
                                         CreateFunction3D create) {
  const auto index = static_cast<size_t>(group);
  // Any is -1 and becomes a huge size_t, so it is refused here. At most 16383 pairs fit, which
  // keeps the last index, 32765, within int16_t.
  if (index >= kClass3DGroupCount || pairs_.size() >= 0x3FFF) return -1;
  try {
    pairs_.emplace_back(typeId, create);
    groups_[index].push_back(typeId);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return static_cast<int16_t>(pairs_.size() * 2 - 1);
}

CreateFunction3D Class3DRegistry::FindCreateFunction3D(uint32_t tagOrTypeId) const {
  // Ids must be registered with the top two bits clear, or this masked value never matches them.
  const uint32_t typeId = tagOrTypeId & kTypeIdMask;
  const auto found = std::find_if(pairs_.begin(), pairs_.end(),
                                  [typeId](const auto& pair) { return pair.first == typeId; });
  return found == pairs_.end() ? nullptr : found->second;
}

const std::vector<uint32_t>& Class3DRegistry::GroupTypes(Class3DGroup group) const {
  static const std::vector<uint32_t> none;
  const auto index = static_cast<size_t>(group);
  return index < kClass3DGroupCount ? groups_[index] : none;
}

bool Class3DRegistry::Accepts(Class3DGroup group, uint32_t typeId) const {
  const auto& types = GroupTypes(group);
  return types.empty() || std::find(types.begin(), types.end(), typeId) != types.end();
}

Class3DRegistry& ClassRegistry3D() {
  static Class3DRegistry registry = [] {
    Class3DRegistry made;
    RegisterBuiltinClasses3D(made);
    return made;
  }();
  return registry;
}

}  // namespace crv
