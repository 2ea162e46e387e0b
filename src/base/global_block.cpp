/*
 * Copies bytes into and out of global memory blocks, holding each lock just for the copy. If
 * locking yields no pointer, the copy is skipped and the rest proceeds.
 */
#include "base/global_block.h"

#include <cstring>

#include "crvrendr/system.h"

namespace crv {

HGLOBAL CopyToGlobalBlock(std::span<const uint8_t> bytes) {
  const HGLOBAL block = GlobalAlloc(bytes.size());
  if (void* data = GlobalLock(block)) {
    std::memcpy(data, bytes.data(), bytes.size());
    GlobalUnlock(block);
  }
  return block;
}

std::vector<uint8_t> CopyFromGlobalBlock(HGLOBAL block) {
  std::vector<uint8_t> bytes(GlobalSize(block));
  if (const void* data = GlobalLock(block)) {
    std::memcpy(bytes.data(), data, bytes.size());
    GlobalUnlock(block);
  }
  return bytes;
}

}  // namespace crv
