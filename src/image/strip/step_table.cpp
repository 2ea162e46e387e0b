#include "image/strip/step_table.h"

#include <algorithm>
#include <cstdlib>

namespace crv {

std::vector<TransferStep> BuildStepTable(int32_t sourceStart, int32_t sourceExtent,
                                         int32_t destinationExtent) {
  const int32_t d = std::abs(destinationExtent), s = std::abs(sourceExtent);
  const int32_t sourceStep = sourceExtent < 0 ? -1 : 1;
  const int32_t offsetStep = destinationExtent < 0 ? -1 : 1;
  std::vector<TransferStep> steps;
  TransferStep step{sourceStart, 0};
  if (d >= s) {
    steps.reserve(static_cast<size_t>(d));
    int32_t error = (2 * d - s) >> 1;
    for (int32_t i = 0; i < d; ++i) {
      steps.push_back(step);
      step.offset += offsetStep;
      error -= s;
      if (error < 0) {
        error += d;
        step.source += sourceStep;
      }
    }
  } else {
    steps.reserve(static_cast<size_t>(s));
    int32_t error = (2 * s - d) >> 1;
    for (int32_t i = 0; i < s; ++i) {
      steps.push_back(step);
      step.source += sourceStep;
      error -= d;
      if (error < 0) {
        error += s;
        step.offset += offsetStep;
      }
    }
  }
  return steps;
}

void ClipStepTable(std::vector<TransferStep>& steps, int32_t destinationStart, int32_t low,
                   int32_t high) {
  std::erase_if(steps, [&](const TransferStep& step) {
    const int64_t at = int64_t{destinationStart} + step.offset;
    return at < low || at >= high;
  });
}

}  // namespace crv
