// The callbacks through which curve kernels, the ellipse walk and the edge walks hand out points
// and runs of grid points. Returning false stops the walk.
#pragma once

#include <cstdint>

#include "base/function_ref.h"

namespace crv {

using PointCallback = FunctionRef<bool(int32_t x, int32_t y)>;

enum class RunAxis : uint8_t {
  Horizontal = 0,  // from x = start to x = end at y = other
  Vertical = 1,    // from y = start to y = end at x = other
};

// Start and end are in walking order, so end < start when the edge runs toward smaller values.
using RunCallback = FunctionRef<bool(int32_t start, int32_t end, int32_t other, RunAxis axis)>;

}  // namespace crv
