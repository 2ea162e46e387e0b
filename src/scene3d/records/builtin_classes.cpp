#include "scene3d/graph/node3d.h"
#include "scene3d/records/class_registry.h"

namespace crv {

void RegisterBuiltinClasses3D(Class3DRegistry& registry) {
  const struct {
    uint32_t typeId;
    Class3DGroup group;
    CreateFunction3D create;
  } classes[] = {
      {kShape3DTypeId, Class3DGroup::Node, CreateObject3D<CShape3D>},
  };
  for (const auto& [typeId, group, create] : classes)
    registry.RegisterClass3D(typeId, group, create);
}

}  // namespace crv
