/*
 * Pins down the runs of pixels a line walk yields row by row, then uses that stepping as the
 * reference for skipping many rows at once. Small random edges compare the whole walk state after
 * both, and one huge edge checks the arithmetic beyond 32 bits.
 */
#include "scene3d/render/line_walk.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace crv {
namespace {

// Takes the walk by value, so draining it leaves the caller's walk at its start.
std::vector<WalkRun> Runs(LineWalk3D walk) {
  std::vector<WalkRun> runs;
  WalkRun run;
  while (StepLineWalk(walk, run)) runs.push_back(run);
  return runs;
}

TEST(LineWalk, StepsOneRunARow) {
  LineWalk3D steep;
  StartLineWalk(steep, 0, 0, 2, 4);
  EXPECT_EQ(steep.kind, WALK_Y_DOWN);
  const std::vector<WalkRun> steepRuns = {{0, 0}, {0, 0}, {1, 1}, {1, 1}, {2, 2}};
  EXPECT_EQ(Runs(steep), steepRuns);

  LineWalk3D shallow;
  StartLineWalk(shallow, 0, 0, 6, 2);
  EXPECT_EQ(shallow.kind, WALK_X_DOWN);
  // The last run stops at 5, short of the end column 6; walked backwards below, column 6 is the
  // start and is included.
  const std::vector<WalkRun> shallowRuns = {{0, 1}, {2, 4}, {5, 5}};
  EXPECT_EQ(Runs(shallow), shallowRuns);

  LineWalk3D back;
  StartLineWalk(back, 6, 2, 0, 0);
  EXPECT_EQ(back.kind, WALK_X_UP);
  EXPECT_EQ(back.xStep, -1);
  EXPECT_EQ(Runs(back).front(), (WalkRun{5, 6}));
}

TEST(LineWalk, SkippingRowsMatchesSteppingThem) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> coordinate(-60, 60);
  for (int trial = 0; trial < 2000; ++trial) {
    LineWalk3D walk;
    StartLineWalk(walk, coordinate(random), coordinate(random), coordinate(random),
                  coordinate(random));
    // Edges here span at most 121 rows, so some skips ask for more than remain and must report
    // only the rows taken.
    const int64_t rows = std::uniform_int_distribution<int64_t>(0, 130)(random);
    EXPECT_EQ(LineWalkRowsLeft(walk), static_cast<int64_t>(Runs(walk).size())) << trial;
    LineWalk3D stepped = walk;
    WalkRun run;
    int64_t steppedRows = 0;
    while (steppedRows < rows && StepLineWalk(stepped, run)) ++steppedRows;
    const WalkSkip skip = SkipLineWalkRows(walk, rows);
    ASSERT_EQ(skip.rows, steppedRows) << trial;
    ASSERT_EQ(walk.x, stepped.x) << trial;
    ASSERT_EQ(walk.y, stepped.y) << trial;
    ASSERT_EQ(walk.count, stepped.count) << trial;
    ASSERT_EQ(walk.error, stepped.error) << trial;
  }
}

TEST(LineWalk, EnormousEdgesSkipInConstantTime) {
  LineWalk3D walk;
  StartLineWalk(walk, -2'000'000'000, -2'000'000'000, 2'000'000'000, 2'000'000'000);
  EXPECT_EQ(walk.dx, 4'000'000'000);
  const WalkSkip skip = SkipLineWalkRows(walk, 1'000'000'000);
  EXPECT_EQ(skip.rows, 1'000'000'000);
  EXPECT_EQ(walk.y, -1'000'000'000);
  WalkRun run;
  EXPECT_TRUE(StepLineWalk(walk, run));
  EXPECT_EQ(run, (WalkRun{-1'000'000'000, -1'000'000'000}));
  // 4,000,000,001 rows in all, less 1,000,000,000 skipped and one stepped.
  EXPECT_EQ(LineWalkRowsLeft(walk), 3'000'000'000);
}

}  // namespace
}  // namespace crv
