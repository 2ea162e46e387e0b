// The 3D conversion export: an object list, wrapped in a well-formed memory transfer image with
// raw blocks, has its scenes converted into shapes; what comes back is read and drawn.
#include "base/global_block.h"
#include "crvrendr/crvrendr.h"
#include "crvrendr/system.h"
#include "fuzz_drawing.h"
#include "model/drawing_object.h"
#include "model/memory_transfer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  crv::fuzz::StartEngine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HGLOBAL block = crv::CopyToGlobalBlock(crv::fuzz::TransferForm({data, size}));
  if (!block) return 0;
  HGLOBAL converted = READANDCONVERT3DSCENE(block);
  (void)GlobalFree(block);
  if (!converted) return 0;
  crv::CObjectList objects;
  const bool read = crv::ReadObjectsFromMemory(converted, objects);
  (void)GlobalFree(converted);
  if (read) crv::fuzz::DrawObjects(objects);
  return 0;
}
