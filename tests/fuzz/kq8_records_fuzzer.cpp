// The records of a drawing's sheets, wrapped in a well-formed file with raw blocks, so that every
// mutation reaches the item readers instead of breaking the container or the block codes.
#include "fuzz_drawing.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  crv::fuzz::StartEngine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const crv::Bytes file = crv::fuzz::SheetsForm({data, size});
  crv::fuzz::DrawDrawingFile(crv::fuzz::WriteScratch("records.kq8", file));
  return 0;
}
