// An older-format drawing: loaded, drawn and freed through the drawing exports, then recorded as
// a memory metafile through the import filter.
#include <cstring>

#include "crvrendr/crvrendr.h"
#include "crvrendr/system.h"
#include "fuzz_drawing.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  crv::fuzz::StartEngine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = crv::fuzz::WriteScratch("drawing.kqv", {data, size});
  crv::fuzz::DrawDrawingFile(path);
  ImportFileSpec spec{};
  if (path.size() >= sizeof spec.path) return 0;
  std::memcpy(spec.path, path.c_str(), path.size());
  ImportPictureInfo info{};
  if (OUTPUTGR(nullptr, 0, &spec, nullptr, &info, 0, 0, 0) == FILTER_OK && info.metafileBits)
    (void)GlobalFree(info.metafileBits);
  return 0;
}
