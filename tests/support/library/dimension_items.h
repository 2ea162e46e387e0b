// The stored items of a linear dimension line, written by the dimension floor itself, for
// drawings that hold one.
#pragma once

#include "dimension/linear_dimension.h"
#include "support/test_files.h"

namespace crv {

// Measures from `first` to `second` with its line through `anchor`: a centimetre label of 30
// points in Liberation Sans, arrows at both ends, a black dashed line.
Bytes DimensionItems(DimensionKind kind, LongPoint first, LongPoint second, LongPoint anchor);

}  // namespace crv
