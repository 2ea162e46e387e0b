// The step tables of a transfer: for each output step a source coordinate and a destination
// offset, walked by Bresenham's rule so that stretching and shrinking pick nearest neighbours.
#pragma once

#include <cstdint>
#include <vector>

namespace crv {

struct TransferStep {
  int32_t source = 0;  // coordinate in the source
  int32_t offset = 0;  // from the destination start
};

// One entry per destination step when enlarging (or 1:1), one per source step when shrinking.
// Extents may be negative; each coordinate steps towards its own end.
std::vector<TransferStep> BuildStepTable(int32_t sourceStart, int32_t sourceExtent,
                                         int32_t destinationExtent);

// Keeps the entries whose destination start + offset lies in [low, high).
void ClipStepTable(std::vector<TransferStep>& steps, int32_t destinationStart, int32_t low,
                   int32_t high);

}  // namespace crv
