// A lit cube scene of the tests: a cube of edge `edge` about the origin with a lit material, a
// white directional light from the upper left front and a parallel camera at `eye` looking at
// the origin, the scene's view `viewSize` units wide.
#pragma once

#include "scene3d/objects/scene_holder.h"

namespace crv {

RefPtr<CSceneHolder> LitCubeScene(float edge, const Vector3F& eye, double viewSize);

}  // namespace crv
