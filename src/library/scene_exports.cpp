// The 3D conversion entry point: the scene objects of a memory transfer block become path shapes.

#include "crvrendr/crvrendr.h"
#include "crvrendr/system.h"
#include "library/export_guard.h"
#include "scene3d/objects/scene_conversion.h"

CRV_API HGLOBAL READANDCONVERT3DSCENE(HGLOBAL block) {
  return crv::Guarded<HGLOBAL>(0, [&]() -> HGLOBAL {
    const HGLOBAL converted = crv::ReadAndConvert3DScene(block);
    // A scene that memory ran short for is not handed over as a conversion that lacks a part.
    if (converted && crv::platform::MemoryRanOut()) {
      GlobalFree(converted);
      return 0;
    }
    return converted;
  });
}
