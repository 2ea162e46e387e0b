// What the drawing model asks of the 3D scenes: the factory of scene objects, bound in each
// service registry, through which the drawing stream makes the objects of class record 144.
#pragma once

namespace crv {

class CServiceRegistry;

void RegisterSceneServices(CServiceRegistry& registry);

}  // namespace crv
