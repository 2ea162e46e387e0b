// Bytes into and out of the global memory blocks that cross the library's exports.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "crvrendr/types.h"

namespace crv {

// A new block that the caller owns, or 0.
[[nodiscard]] HGLOBAL CopyToGlobalBlock(std::span<const uint8_t> bytes);

// Empty for a bad handle.
std::vector<uint8_t> CopyFromGlobalBlock(HGLOBAL block);

}  // namespace crv
