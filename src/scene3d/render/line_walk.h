// The integer line walk of the shaded outputs: a Bresenham walk from an edge's upper or lower end
// that yields one run of pixels per row. The scanline renderer and the shaded polygon fill both
// step their edges with it; rows and pixels outside the clip are skipped by arithmetic.
#pragma once

#include <cstdint>

namespace crv {

enum LineWalkKind : int16_t {
  WALK_Y_DOWN = 0,  // steep, y growing: one pixel a row
  WALK_X_DOWN = 1,  // shallow, y growing: a run a row
  WALK_Y_UP = 2,
  WALK_X_UP = 3,
};

// The fields are wider than the device coordinates, so that no edge between two of them can
// overflow a step.
struct LineWalk3D {
  int64_t x = 0;
  int64_t y = 0;
  // Pixels still to walk.
  int64_t count = 0;
  int64_t error = 0;
  int64_t dx = 0;  // |x1 - x0|
  int64_t dy = 0;  // |y1 - y0|
  int16_t xStep = 1;
  int16_t kind = WALK_Y_DOWN;
};

// The pixels of one row of a walk, the smaller end first.
struct WalkRun {
  int32_t start = 0;
  int32_t end = 0;

  friend constexpr bool operator==(const WalkRun&, const WalkRun&) = default;
};

void StartLineWalk(LineWalk3D& walk, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// The next row's run; false (nothing changed) when the count is spent.
bool StepLineWalk(LineWalk3D& walk, WalkRun& run);
// As `rows` calls of `StepLineWalk`, in constant time; answers the rows really stepped and the
// pixel steps they took (for a depth that advances per pixel step).
struct WalkSkip {
  int64_t rows = 0;
  int64_t pixels = 0;
};
WalkSkip SkipLineWalkRows(LineWalk3D& walk, int64_t rows);
// The calls of `StepLineWalk` that still answer true.
int64_t LineWalkRowsLeft(const LineWalk3D& walk);

}  // namespace crv
