#include "geometry/line_stepper.h"

#include <cstdint>
#include <cstdlib>

#include "geometry/point_array.h"

namespace crv {

bool EdgeRuns(RunCallback callback, LongPoint from, LongPoint to) {
  const int64_t dx = int64_t{to.x} - from.x;
  const int64_t dy = int64_t{to.y} - from.y;
  const int64_t sx = dx < 0 ? -1 : 1;
  const int64_t sy = dy < 0 ? -1 : 1;
  const int64_t adx = std::abs(dx), ady = std::abs(dy);
  const bool alongX = ady < adx;
  const RunAxis axis = alongX ? RunAxis::Horizontal : RunAxis::Vertical;
  const int64_t d = alongX ? adx : ady;
  const int64_t m = alongX ? ady : adx;
  const int64_t s = alongX ? sx : sy;
  const int64_t t = alongX ? sy : sx;
  int64_t major = alongX ? from.x : from.y;
  int64_t minor = alongX ? from.y : from.x;
  // The tie-break depends on the direction in y, whichever the major axis.
  int64_t e = sy > 0 ? d / 2 : (d + 1) / 2;
  int64_t n = d;
  if (d == 0) return true;

  bool last = true;
  do {
    const int64_t runStart = major;
    // The run goes on while the error term stays positive: its length is found at once, so that
    // a long flat edge costs one step per run rather than one per point.
    const int64_t toBreak = e <= 0 ? 1 : m == 0 ? INT64_MAX : (e + m - 1) / m;
    int64_t extend;
    if (toBreak <= n) {
      n -= toBreak;
      e -= toBreak * m;
      extend = toBreak - 1;
    } else {
      // The edge ends inside this run; the error term is not needed again.
      extend = n;
      n = 0;
    }
    const int64_t runEnd = major + s * extend;
    last = callback(static_cast<int32_t>(runStart), static_cast<int32_t>(runEnd),
                    static_cast<int32_t>(minor), axis);
    e += d;
    minor += t;
    major = runEnd + s;
  } while (last && n > 0);
  return last;
}

bool RunToPoints(PointCallback callback, int32_t start, int32_t end, int32_t other, RunAxis axis) {
  const int64_t step = end < start ? -1 : 1;
  bool last = true;
  for (int64_t c = start; last; c += step) {
    const auto at = static_cast<int32_t>(c);
    last = axis == RunAxis::Horizontal ? callback(at, other) : callback(other, at);
    if (c == end) break;
  }
  return last;
}

bool StepPointArrayEdges(RunCallback callback, std::span<const LongPoint> points) {
  bool last = true;
  for (size_t i = 0; last && i + 1 < points.size(); ++i) {
    last = EdgeRuns(callback, points[i], points[i + 1]);
  }
  return last;
}

bool WalkPointArrayEdges(PointCallback callback, std::span<const LongPoint> points) {
  return StepPointArrayEdges(
      [&](int32_t start, int32_t end, int32_t other, RunAxis axis) {
        return RunToPoints(callback, start, end, other, axis);
      },
      points);
}

}  // namespace crv
