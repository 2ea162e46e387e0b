#include "scene3d/records/class_registry.h"

namespace crv {

void RegisterBuiltinClasses3D(Class3DRegistry& registry) { static_cast<void>(registry); }

}  // namespace crv
