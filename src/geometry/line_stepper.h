// Steps along straight edges between grid points, reporting each maximal run of grid points that
// share one minor coordinate (a run-slice line walk), or each grid point through an adaptor.
#pragma once

#include <cstdint>

#include "geometry/point_callback.h"
#include "geometry/point_rect.h"

namespace crv {

// The runs of the edge from `from` to `to`, in walking order; the last callback result, true when
// nothing was reported. Whether the last grid point is reached depends on the error term: a
// diagonal edge stops one point short, and an edge one unit long reaches its end only when it
// runs up (toward smaller y).
bool EdgeRuns(RunCallback callback, LongPoint from, LongPoint to);

// A run as single grid points, in walking order; stops at the first false.
bool RunToPoints(PointCallback callback, int32_t start, int32_t end, int32_t other, RunAxis axis);

}  // namespace crv
