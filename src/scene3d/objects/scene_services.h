// What the drawing model asks of the 3D scenes: the factory of scene objects, bound in each
// service registry, through which the drawing stream makes the objects of class record 144.
#pragma once

#include "base/ref_ptr.h"

namespace crv {

class CDrawingObject;
class CRiffStream;
class CServiceRegistry;

// Binds the scene-object factory under SVC_SCENE_OBJECT.
void RegisterSceneServices(CServiceRegistry& registry);
// Before the object's Read: makes the object that the class tag ahead names, or null.
RefPtr<CDrawingObject> CreateSceneObjectFromStream(CRiffStream& stream);

}  // namespace crv
