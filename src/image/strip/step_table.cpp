/*
 * Works out which source coordinate feeds which destination offset along one axis, and cuts such a
 * list to a visible range. The transfer builds one table for columns and one for rows, then clips
 * both. Clipping removes entries without renumbering, so the offsets still count from the original
 * start.
 */
#include "image/strip/step_table.h"

#include <algorithm>
#include <cstdlib>

namespace crv {

std::vector<TransferStep> BuildStepTable(int32_t sourceStart, int32_t sourceExtent,
                                         int32_t destinationExtent) {
  const int32_t d = std::abs(destinationExtent), s = std::abs(sourceExtent);
  const int32_t sourceStep = sourceExtent < 0 ? -1 : 1;
  const int32_t offsetStep = destinationExtent < 0 ? -1 : 1;
  // One entry per step of the longer side; the shorter side steps when the error runs out.
  const bool enlarging = d >= s;
  const int32_t major = enlarging ? d : s, minor = enlarging ? s : d;
  std::vector<TransferStep> steps;
  steps.reserve(static_cast<size_t>(major));
  TransferStep step{sourceStart, 0};
  // These references let one loop serve both cases: `along` moves on every step, `across` when the
  // error runs out.
  int32_t& along = enlarging ? step.offset : step.source;
  int32_t& across = enlarging ? step.source : step.offset;
  const int32_t alongStep = enlarging ? offsetStep : sourceStep;
  const int32_t acrossStep = enlarging ? sourceStep : offsetStep;
  // Starting about half a step in centres the picks. Stretching 3 onto 5 starts at (10 - 3) >> 1 =
  // 3 and takes sources 0, 0, 1, 2, 2.
  int32_t error = (2 * major - minor) >> 1;
  for (int32_t i = 0; i < major; ++i) {
    steps.push_back(step);
    along += alongStep;
    error -= minor;
    if (error < 0) {
      error += major;
      across += acrossStep;
    }
  }
  return steps;
}

void ClipStepTable(std::vector<TransferStep>& steps, int32_t destinationStart, int32_t low,
                   int32_t high) {
  std::erase_if(steps, [&](const TransferStep& step) {
    // The sum is made in 64 bits, as a start near the end of the 32-bit range could overflow.
    const int64_t at = int64_t{destinationStart} + step.offset;
    return at < low || at >= high;
  });
}

}  // namespace crv
