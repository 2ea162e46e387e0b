/*
 * Walks a dash pattern along one-pixel lines. InitDashStepper comes first and loads the first run
 * with the pen down. DashRunCallback then takes each horizontal or vertical piece of the outline,
 * sends the part inside the clip through StepDashPixel and the rest through SkipDashPixels. Both
 * move on through NextRun, so the phase kept in the stepper carries over from piece to piece.
 */
#include "device/dash_stepper.h"

#include <algorithm>

#include "paint/cosmetic_dashes.h"

namespace crv {

namespace {

// Whole pixels, rounded down: a run of 3 at 300 dpi gives 900 / 96 = 9.
int32_t ScaledRun(const DashStepper& stepper, size_t index) {
  // Run lengths are at most 48 and resolutions 16-bit: the product fits.
  return stepper.runs[index] * stepper.scale / kCosmeticDashUnitsPerInch;
}

void NextRun(DashStepper& stepper) {
  stepper.remaining = ScaledRun(stepper, stepper.runIndex);
  if (++stepper.runIndex >= stepper.runs.size()) stepper.runIndex = 0;
  stepper.penDown = !stepper.penDown;
}

}  // namespace

void InitDashStepper(DashStepper& stepper, COutputDevice* device, const ColorRecord* color,
                     std::span<const int32_t> runs) {
  stepper.device = device;
  stepper.color = color;
  stepper.runs = runs;
  stepper.runIndex = 0;
  stepper.penDown = true;
  if (runs.empty()) return;
  const int32_t dpi = device ? device->caps.pixelsPerInchX : 0;
  stepper.scale = dpi == 0 ? kCosmeticDashUnitsPerInch : dpi;
  stepper.remaining = ScaledRun(stepper, 0);
  stepper.runIndex = 1;
}

void StepDashPixel(DashStepper& stepper, LongPoint point) {
  if (stepper.runs.empty() || stepper.penDown) stepper.device->SetPixel(point, *stepper.color);
  if (stepper.runs.empty()) return;
  if (--stepper.remaining <= 0) NextRun(stepper);
}

void SkipDashPixels(DashStepper& stepper, int64_t count) {
  if (stepper.runs.empty() || count <= 0) return;
  // Finish the run in hand; the pattern then repeats every two passes (the pen's state flips on
  // every run, so an odd count of runs needs the second pass to come back to the same state).
  const int64_t current = std::max<int64_t>(stepper.remaining, 1);
  if (count < current) {
    stepper.remaining = int32_t(current - count);
    return;
  }
  count -= current;
  NextRun(stepper);
  int64_t period = 0;
  for (size_t i = 0; i < stepper.runs.size(); ++i)
    period += std::max<int32_t>(ScaledRun(stepper, i), 1);
  // With runs of 4 and 2 at 96 dpi, skipping 20 pixels from the start leaves 16 after the first
  // run; 16 % 12 = 4, of which two finish the gap and two go into the next dash.
  count %= 2 * period;
  while (count > 0) {
    const int64_t run = std::max<int64_t>(stepper.remaining, 1);
    if (count < run) {
      stepper.remaining = int32_t(run - count);
      return;
    }
    count -= run;
    NextRun(stepper);
  }
}

bool DashRunCallback(DashStepper& stepper, int32_t a, int32_t b, int32_t fixed, RunAxis axis) {
  if (a > b) std::swap(a, b);
  const bool vertical = axis == RunAxis::Vertical;
  const LongRect& clip = stepper.clip;
  const int32_t lo = vertical ? clip.top : clip.left;
  const int32_t hi = vertical ? clip.bottom : clip.right;
  const int32_t fixedLo = vertical ? clip.left : clip.top;
  const int32_t fixedHi = vertical ? clip.right : clip.bottom;
  const int64_t length = int64_t(b) - a + 1;
  if (fixed < fixedLo || fixed > fixedHi || b < lo || a > hi) {
    if (stepper.work >= stepper.workLimit) return false;
    ++stepper.work;
    SkipDashPixels(stepper, length);
    return true;
  }
  const int32_t first = std::max(a, lo), last = std::min(b, hi);
  // One for the run and one for each pixel stepped: 0 to 99 in a clip of 10 to 19 costs 11. The
  // test comes before any phase change, so a refused run leaves the stepper as it was.
  const int64_t cost = 1 + (int64_t(last) - first + 1);
  if (cost > stepper.workLimit - stepper.work) return false;
  stepper.work += cost;
  SkipDashPixels(stepper, int64_t(first) - a);
  // The counter is 64-bit because `last` may be the largest 32-bit value, which a 32-bit counter
  // could not pass.
  for (int64_t c = first; c <= last; ++c) {
    const int32_t at = int32_t(c);
    StepDashPixel(stepper, vertical ? LongPoint{fixed, at} : LongPoint{at, fixed});
  }
  SkipDashPixels(stepper, int64_t(b) - last);
  return true;
}

}  // namespace crv
