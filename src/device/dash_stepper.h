// The dashes of a one-pixel pen that the device has no pen for: the pixels of its outline are
// stepped one at a time and set where the pattern draws, the phase running on from one run of
// pixels to the next for as long as one stepper lives.
#pragma once

#include <cstdint>
#include <span>

#include "color/color_record.h"
#include "device/output_device.h"
#include "geometry/point_callback.h"

namespace crv {

// The most runs and pixels that the cosmetic strokes of one page may step, together; a stroke
// drawn outside a page may step as many on its own. Every pixel of a stepped stroke reaches the
// device on its own: on a surface some nanoseconds, in PostScript a "m r s" of some 22 bytes.
// A line along an A0 sheet on a 1200-dpi printer is 56,160 pixels: this is 600 of them, or 710
// metres of dashed hairlines on one sheet in the dash styles that the printer cannot draw
// itself. On an EPS page, at 2000 dpi, it is at most about 740 MB. Past it the stroke fails: a
// damaged outline of huge edges, or many strokes of them, would otherwise keep the stepper busy
// for hours and write gigabytes of PostScript.
inline constexpr int64_t kMaxDashStepperWork = int64_t{1} << 25;

// The state of one cosmetic stroke.
struct DashStepper {
  COutputDevice* device = nullptr;
  const ColorRecord* color = nullptr;
  // The row's run lengths in 1/96 inch; empty when solid.
  std::span<const int32_t> runs;
  uint16_t runIndex = 0;
  // Device pixels left in the current run; a run of 0 or less still covers one pixel.
  int32_t remaining = 0;
  // Device pixels per inch.
  int32_t scale = 96;
  bool penDown = true;
  // Pixels outside it are stepped over, not set; the phase runs on as though they were.
  LongRect clip = kUnboundedDeviceClip;
  // Runs received and pixels stepped so far, each counting one; the stroke fails before it
  // goes past `workLimit`. Pixels outside the clip are skipped in a few steps and not counted.
  int64_t work = 0;
  int64_t workLimit = kMaxDashStepperWork;
};

// `runs` empty for a solid line. A device reporting 0 pixels per inch counts as 96.
void InitDashStepper(DashStepper& stepper, COutputDevice* device, const ColorRecord* color,
                     std::span<const int32_t> runs);
void StepDashPixel(DashStepper& stepper, LongPoint point);
// Advances the phase over `count` pixels without setting any.
void SkipDashPixels(DashStepper& stepper, int64_t count);
// One run of pixels of the line stepper: from the smaller coordinate to the larger, only the part
// inside the clip set. False, stepping nothing, when the run would take the stroke past its
// work limit.
bool DashRunCallback(DashStepper& stepper, int32_t a, int32_t b, int32_t fixed, RunAxis axis);

}  // namespace crv
