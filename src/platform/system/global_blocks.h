// The storage behind a global block, for the layer's own code that keeps a pointer into it
// beyond one call: a device context over a block draws into it for as long as it lives.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "crvrendr/types.h"

namespace crv::platform {

// Null for a bad handle. The storage lives on while a holder keeps it, even when the handle is
// freed, so that freeing a block under a context leaves the context's pixels alive.
std::shared_ptr<std::vector<uint8_t>> ShareGlobalBlock(HGLOBAL block);

}  // namespace crv::platform
