// How many handles each of the layer's tables holds alive, for tests that look for handles a
// caller or the library left behind.
#pragma once

#include <cstddef>

namespace crv::platform {

struct LiveHandles {
  size_t objects = 0;       // device contexts, drawing objects, windows and metafiles
  size_t globalBlocks = 0;  // global memory blocks
  size_t files = 0;         // files opened by the file calls
  size_t mmioFiles = 0;     // files opened by the buffered file calls
  friend bool operator==(const LiveHandles&, const LiveHandles&) = default;
};

__attribute__((visibility("default"))) LiveHandles CountLiveHandles();

// Each table's part of the count.
size_t CountGlobalBlocks();
size_t CountOpenFiles();
size_t CountMmioFiles();

}  // namespace crv::platform
