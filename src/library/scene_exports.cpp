// The 3D conversion entry point: the scene objects of a memory transfer block become path shapes.

#include "crvrendr/crvrendr.h"
#include "library/export_guard.h"
#include "scene3d/objects/scene_conversion.h"

CRV_API HGLOBAL READANDCONVERT3DSCENE(HGLOBAL block) {
  return crv::Guarded<HGLOBAL>(0, [&] { return crv::ReadAndConvert3DScene(block); });
}
