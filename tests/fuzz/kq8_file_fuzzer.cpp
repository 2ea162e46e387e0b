// A whole drawing file, as a caller hands it to the library: loaded, drawn and freed.
#include "fuzz_drawing.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  crv::fuzz::StartEngine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  crv::fuzz::DrawDrawingFile(crv::fuzz::WriteScratch("drawing.kq8", {data, size}));
  return 0;
}
