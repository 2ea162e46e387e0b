#include "scene3d/render/line_walk.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "base/arithmetic.h"

namespace crv {

namespace {

bool IsXKind(int16_t kind) { return kind == WALK_X_DOWN || kind == WALK_X_UP; }
bool IsUpKind(int16_t kind) { return kind == WALK_Y_UP || kind == WALK_X_UP; }

// Products of two extents need more than 64 bits.
using Wide = Int128;

// Ceiling of a non-negative quotient; 0 for a value at or below zero.
int64_t CeilPositive(Wide value, int64_t divisor) {
  return value <= 0 ? 0 : static_cast<int64_t>((value + divisor - 1) / divisor);
}

}  // namespace

void StartLineWalk(LineWalk3D& walk, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int64_t farX = x1, farY = y1;
  walk.x = x0;
  walk.y = y0;
  walk.xStep = farX >= x0 ? 1 : -1;
  walk.dx = std::llabs(farX - x0);
  walk.dy = std::llabs(farY - y0);
  const bool down = farY >= y0;
  if (walk.dy >= walk.dx) {
    walk.kind = down ? WALK_Y_DOWN : WALK_Y_UP;
    walk.count = walk.dy + 1;
    walk.error = down ? walk.dy >> 1 : (walk.dy + 1) >> 1;
  } else {
    walk.kind = down ? WALK_X_DOWN : WALK_X_UP;
    walk.count = walk.dx + 1;
    walk.error = down ? walk.dx >> 1 : (walk.dx + 1) >> 1;
  }
}

bool StepLineWalk(LineWalk3D& walk, WalkRun& run) {
  if (walk.count <= 0) return false;
  --walk.count;
  const int64_t oldX = walk.x;
  const bool up = IsUpKind(walk.kind);
  if (!IsXKind(walk.kind)) {
    walk.y += up ? -1 : 1;
    walk.error -= walk.dx;
    if (up ? walk.error <= 0 : walk.error < 0) {
      walk.error += walk.dy;
      walk.x += walk.xStep;
    }
    run = {Saturate<int32_t>(oldX), Saturate<int32_t>(oldX)};
    return true;
  }
  // The pixel steps along the row that keep the error from breaking (at or below zero going
  // up, below zero going down), at most the count left.
  const int64_t error = up ? walk.error - 1 : walk.error;
  const int64_t count = walk.count;
  int64_t steady = count;
  if (walk.dy > 0) steady = error < 0 ? 0 : std::min(count, error / walk.dy);
  // At most the row's pixels: the products stay within the extents.
  const int64_t steps = steady >= count ? count : steady + 1;
  walk.x += steps * walk.xStep;
  walk.error -= steps * walk.dy;
  walk.count = steady >= count ? 0 : count - steady;
  walk.error += walk.dx;
  walk.y += up ? -1 : 1;
  run = {Saturate<int32_t>(oldX), Saturate<int32_t>(walk.x - walk.xStep)};
  if (run.start > run.end) std::swap(run.start, run.end);
  return true;
}

namespace {

// The rows that end on a break while pixels remain, of an X walk.
int64_t WholeRowsLeft(const LineWalk3D& walk) {
  const int64_t error = IsUpKind(walk.kind) ? walk.error - 1 : walk.error;
  if (walk.dy <= 0 || error < 0) return 0;
  // The n-th break comes after floor((e + (n - 1) dx) / dy) + 1 pixel steps, which must stay
  // below the count.
  return CeilPositive(Wide{walk.count - 1} * walk.dy - error, walk.dx);
}

}  // namespace

int64_t LineWalkRowsLeft(const LineWalk3D& walk) {
  if (walk.count <= 0) return 0;
  return IsXKind(walk.kind) ? WholeRowsLeft(walk) + 1 : walk.count;
}

WalkSkip SkipLineWalkRows(LineWalk3D& walk, int64_t rows) {
  WalkSkip skip;
  if (rows <= 0 || walk.count <= 0) return skip;
  const bool up = IsUpKind(walk.kind);
  const int64_t dx = walk.dx, dy = walk.dy;
  if (!IsXKind(walk.kind)) {
    skip.rows = skip.pixels = std::min<int64_t>(rows, walk.count);
    const int64_t error = up ? walk.error - 1 : walk.error;
    const int64_t wraps = dy > 0 ? CeilPositive(Wide{skip.rows} * dx - error, dy) : 0;
    walk.error = static_cast<int64_t>(walk.error - Wide{skip.rows} * dx + Wide{wraps} * dy);
    walk.x += wraps * walk.xStep;
    walk.y += up ? -skip.rows : skip.rows;
    walk.count -= skip.rows;
    return skip;
  }
  const int64_t error = up ? walk.error - 1 : walk.error;
  const int64_t whole = std::min(rows, WholeRowsLeft(walk));
  if (whole > 0) {
    const auto pixels = static_cast<int64_t>((error + Wide{whole - 1} * dx) / dy + 1);
    walk.x += pixels * walk.xStep;
    walk.error = static_cast<int64_t>(walk.error - Wide{pixels} * dy + Wide{whole} * dx);
    walk.y += up ? -whole : whole;
    walk.count -= pixels;
    skip = {whole, pixels};
  }
  // The row that spends the count, if any is asked for.
  WalkRun run;
  const int64_t before = walk.count;
  if (skip.rows < rows && StepLineWalk(walk, run)) {
    ++skip.rows;
    skip.pixels += before - walk.count;
  }
  return skip;
}

}  // namespace crv
