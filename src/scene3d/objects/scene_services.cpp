#include "scene3d/objects/scene_services.h"

#include "model/riff/riff_stream.h"
#include "model/service_registry.h"
#include "scene3d/objects/scene_object.h"

namespace crv {

namespace {

// Makes the object; the stream then reads it.
RefPtr<CDrawingObject> MakeSceneObject(CRiffStream&) { return CSceneObject::Create(); }

}  // namespace

void RegisterSceneServices(CServiceRegistry& registry) {
  CServiceRegistry::SetEntry(registry, SVC_SCENE_OBJECT,
                             reinterpret_cast<ServiceFunction>(&MakeSceneObject));  // NOLINT
}

}  // namespace crv
