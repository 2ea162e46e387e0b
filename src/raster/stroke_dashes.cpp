/*
 * Builds the dash table at compile time from run lengths and looks patterns up by their 1-based
 * index; `CStroker` walks the resulting bits to split a line into dashes.
 */
#include "raster/stroke_dashes.h"

#include <initializer_list>

namespace crv {
namespace {

// Each pattern as its runs of equal bits, starting with a drawn run.
constexpr StrokeDashPattern FromRuns(std::initializer_list<uint8_t> runs) {
  StrokeDashPattern pattern;
  bool drawn = true;
  for (const uint8_t run : runs) {
    // Gap bits only advance the count, since the bytes start at zero: {2, 1, 1, 1} gives 11010, so
    // `bytes[0]` is 0xD0 and `bits` is 5. A drawn bit past the 40 that fit stops compilation.
    for (uint8_t i = 0; i < run; ++i, ++pattern.bits) {
      if (drawn) pattern.bytes[pattern.bits / 8] |= uint8_t(0x80 >> (pattern.bits % 8));
    }
    drawn = !drawn;
  }
  return pattern;
}

// Order matters: callers select by position. Keep an even number of runs in each entry, so that it
// ends in a gap; `NextDashRun` would loop forever on a pattern without one.
constexpr std::array<StrokeDashPattern, kStrokeDashCount> kPatterns{
    FromRuns({4, 1}),
    FromRuns({1, 1}),
    FromRuns({4, 1, 1, 1}),
    FromRuns({4, 1, 1, 1, 1, 1}),
    FromRuns({2, 1}),
    FromRuns({2, 1, 1, 1}),
    FromRuns({2, 2}),
    FromRuns({4, 2}),
    FromRuns({6, 1}),
    FromRuns({6, 2}),
    FromRuns({8, 1}),
    FromRuns({8, 2}),
    FromRuns({8, 4}),
    FromRuns({4, 2, 1, 2}),
    FromRuns({6, 1, 1, 1}),
    FromRuns({8, 1, 1, 1}),
    FromRuns({8, 1, 2, 1}),
    FromRuns({8, 2, 2, 2}),
    FromRuns({12, 6}),
    FromRuns({4, 2, 1, 1, 1, 2}),
    FromRuns({6, 1, 1, 1, 1, 1}),
    FromRuns({6, 1, 2, 1, 2, 1}),
    FromRuns({8, 2, 1, 1, 1, 2}),
    FromRuns({8, 1, 2, 1, 2, 1}),
    FromRuns({8, 2, 2, 2, 2, 2}),
    FromRuns({8, 2, 3, 2, 3, 2}),
    FromRuns({4, 1, 1, 1, 1, 1, 1, 1}),
    FromRuns({4, 2, 1, 1, 1, 1, 1, 2}),
    FromRuns({6, 1, 1, 1, 1, 1, 1, 1}),
    FromRuns({6, 1, 2, 1, 1, 1, 2, 1}),
    FromRuns({6, 1, 2, 1, 2, 1, 2, 1}),
    FromRuns({9, 1, 1, 1, 1, 1, 1, 1}),
    FromRuns({9, 2, 1, 1, 1, 1, 1, 2}),
    FromRuns({9, 1, 3, 1, 1, 1, 3, 1}),
    FromRuns({4, 1, 4, 1, 1, 1}),
    FromRuns({1, 1, 2, 1, 4, 1}),
    FromRuns({1, 1, 2, 1, 4, 1, 8, 1}),
    FromRuns({4, 1, 2, 1, 1, 1}),
    FromRuns({8, 1, 4, 1, 2, 1, 1, 1}),
    FromRuns({1, 1, 4, 1, 4, 1, 1, 1}),
    FromRuns({1, 1, 2, 1, 4, 1, 2, 1}),
    FromRuns({1, 1, 2, 1, 1, 1, 3, 1, 1, 1, 2, 1}),
    FromRuns({1, 1, 2, 3, 3, 2, 2, 1, 4, 3, 1, 1, 3, 1, 6, 3}),
};

}  // namespace

const StrokeDashPattern* StrokeDashPatterns(uint16_t index) {
  if (index < 1 || index > kStrokeDashCount) return nullptr;
  // Points into static storage, so `CStroker` can keep the pointer without owning it.
  return &kPatterns[index - 1];
}

}  // namespace crv
