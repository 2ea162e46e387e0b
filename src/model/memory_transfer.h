// Drawing objects carried between programs in global memory blocks: a small KQ8 image holding one
// object list in a chunk "drwl". The reader also takes an older-format image in such a block.
#pragma once

#include <cstdint>

#include "crvrendr/types.h"
#include "model/object_list.h"

namespace crv {

// Bits of WriteObjectsToMemory's flags.
enum TransferFlag : uint16_t {
  kTransferLimitSize = 0x0001,    // a block of 64 KB or more is discarded ...
  kTransferReportLimit = 0x0002,  // ... and the discarding recorded
};

// Appends the objects of the block to `list`; the block stays the caller's.
[[nodiscard]] bool ReadObjectsFromMemory(HGLOBAL block, CObjectList& list);
// Writes the list into a new block, which `out` receives; 0 there on failure.
[[nodiscard]] bool WriteObjectsToMemory(HGLOBAL& out, uint16_t writeMethod, uint16_t mode,
                                        uint16_t flags, const CObjectList& list);

}  // namespace crv
