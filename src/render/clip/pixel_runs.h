// Runs of pixels along one line of a scan, and the set operations the region scan makes of them.
#pragma once

#include <cstdint>
#include <vector>

namespace crv {

// The pixels [first, last] along one line.
struct PixelRun {
  int64_t first = 0;
  int64_t last = 0;
  friend bool operator==(const PixelRun&, const PixelRun&) = default;
};

// Sorted, disjoint, non-touching pixel ranges of one line, once made.
using PixelRuns = std::vector<PixelRun>;

// Sorts any list of runs and merges those that overlap or touch.
void NormaliseRuns(PixelRuns& runs);

// The set operations take sorted, disjoint, non-touching operands and write into `out`, which is
// neither operand: its storage is kept from line to line.
void UniteRuns(const PixelRuns& a, const PixelRuns& b, PixelRuns& out);
// `into` becomes its union with `runs`.
void AddRuns(PixelRuns& into, const PixelRuns& runs);
void IntersectRuns(const PixelRuns& a, const PixelRuns& b, PixelRuns& out);
void SubtractRuns(const PixelRuns& a, const PixelRuns& b, PixelRuns& out);

}  // namespace crv
