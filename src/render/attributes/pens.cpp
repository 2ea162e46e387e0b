#include "render/attributes/pens.h"

#include <algorithm>
#include <optional>

#include "paint/cosmetic_dashes.h"

namespace crv {

std::unique_ptr<CLineStyle> CNullLineStyle::Clone() const {
  return std::make_unique<CNullLineStyle>(*this);
}

uint32_t CNullLineStyle::StreamSize() const { return refFlag ? 4 : 2; }

bool CNullLineStyle::Read(ByteStream& stream) { return stream.ReadFields(refFlag); }

bool CNullLineStyle::Write(ByteStream& stream) const {
  if (!refFlag) return stream.WriteFields(uint16_t{LS_OLD_NONE});
  return stream.WriteFields(kind, refFlag);
}

std::unique_ptr<CLineStyle> CDashedLineStyle::Clone() const {
  return std::make_unique<CDashedLineStyle>(*this);
}

bool CDashedLineStyle::IsEqual(const CLineStyle& other) const {
  if (other.kind != kind) return false;
  const LineDescription line = other.Describe();
  return CompareColors(color, line.color) && line.dash == dashStyle;
}

bool CDashedLineStyle::SetColor(const ColorRecord& record) {
  color = record;
  return true;
}

bool CDashedLineStyle::SetBackColor(const ColorRecord& record) {
  color = record;
  return true;
}

uint32_t CDashedLineStyle::StreamSize() const { return GetColorStreamSize(color) + 4; }

bool CDashedLineStyle::Read(ByteStream& stream) {
  return ReadColor(stream, color) && stream.ReadFields(dashStyle);
}

bool CDashedLineStyle::Write(ByteStream& stream) const {
  return stream.WriteFields(kind) && WriteColor(stream, color) && stream.WriteFields(dashStyle);
}

LineDescription CDashedLineStyle::Describe() const {
  return {.kind = kind, .color = color, .dash = dashStyle};
}

bool CDashedLineStyle::Stroke(CRenderContext& context, CElementList& list) const {
  COutputDevice* device = context.device.get();
  if (!device) return true;
  // Only the pixels the device shows are stepped: a damaged outline may reach far beyond them.
  // Nothing visible: the phase restarts with the next stroke, so there is nothing to step.
  LongRect extent = kEmptyLongRect, clip, visible;
  ElementListBounds(extent, list);
  if (!IntersectLongRect(context.GetDeviceClipRect(), device->GetClipBox(), clip) ||
      !IntersectLongRect(extent, clip, visible))
    return true;
  DashStepper stepper;
  InitDashStepper(stepper, device, &color, CosmeticDashPatterns(dashStyle));
  stepper.clip = clip;
  std::optional<int64_t>& pageLeft = context.dashStepsLeftToDraw;
  if (pageLeft) stepper.workLimit = std::clamp<int64_t>(*pageLeft, 0, kMaxDashStepperWork);
  const bool stroked = WalkElementListOutline(
      [&](int32_t start, int32_t end, int32_t other, RunAxis axis) {
        return DashRunCallback(stepper, start, end, other, axis);
      },
      list);
  if (pageLeft) *pageLeft -= stepper.work;
  return stroked;
}

namespace {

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
  const int64_t cost = 1 + (int64_t(last) - first + 1);
  if (cost > stepper.workLimit - stepper.work) return false;
  stepper.work += cost;
  SkipDashPixels(stepper, int64_t(first) - a);
  for (int64_t c = first; c <= last; ++c) {
    const int32_t at = int32_t(c);
    StepDashPixel(stepper, vertical ? LongPoint{fixed, at} : LongPoint{at, fixed});
  }
  SkipDashPixels(stepper, int64_t(b) - last);
  return true;
}

}  // namespace crv
