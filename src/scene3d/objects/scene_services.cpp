#include "scene3d/objects/scene_services.h"

#include "scene3d/objects/source_nodes.h"

#include "base/byte_order.h"
#include "model/riff/riff_stream.h"
#include "model/service_registry.h"
#include "scene3d/objects/placed_scene.h"
#include "scene3d/objects/scene_object.h"

namespace crv {

RefPtr<CDrawingObject> CreateSceneObjectFromStream(CRiffStream& stream) {
  // The back-reference index, then the class tag: its code in the low word, its flags high.
  const auto ahead = stream.Peek(8);
  if (!ahead) return nullptr;
  const auto classTag = LoadLittle<uint32_t>(ahead->data() + 4);
  if (classTag == kTagSceneClass) return CSceneObject::Create();
  if (classTag == kTagPlacedSceneClass) return CSceneObjectVariant::Create();
  return nullptr;
}

void RegisterSceneServices(CServiceRegistry& registry) {
  CServiceRegistry::SetEntry(
      registry, SVC_SCENE_OBJECT,
      reinterpret_cast<ServiceFunction>(&CreateSceneObjectFromStream));  // NOLINT
  RegisterSourceClasses3D();
}

}  // namespace crv
