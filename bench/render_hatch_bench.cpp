// A hatch under the software clip: the cost of each line must not grow with the clip's size
// beyond the scan of its edges.
#include <cmath>
#include <numbers>
#include <vector>

#include "comparison.h"
#include "render/attributes/hatch_fill.h"
#include "render/clip/device_scan_converter.h"
#include "support/render/pixel_device.h"

namespace crv {
namespace {

// A regular polygon of `count` points on a circle of radius 200 about (210, 210).
std::vector<LongPoint> Circle(int count) {
  std::vector<LongPoint> points;
  for (int i = 0; i < count; ++i) {
    const double t = 2 * std::numbers::pi * i / count;
    points.push_back({int32_t(std::lround(210 + 200 * std::cos(t))),
                      int32_t(std::lround(210 + 200 * std::sin(t)))});
  }
  return points;
}

void HatchUnderClip(benchmark::State& state, int points) {
  const ScopedRealDefaults defaults;
  SetScanConverterFactory(&MakeDeviceClipConverter);
  PixelContext pixels(420, 420);
  pixels.device->clips = false;
  // 200 lines 2 pixels apart across the 400-pixel shape.
  CHatchFill fill({{HatchLineSet{.style = HS_CUSTOM, .spacing = 2}}}, kBlackColor, kWhiteColor);
  fill.flags = HF_OBJECT_SPACE;
  (void)pixels.context.SetFill(false, &fill);
  const auto shape = Circle(points);
  for (auto _ : state) {
    if (!pixels.context.DrawPolyline(shape, true)) state.SkipWithError("hatch");
    benchmark::DoNotOptimize(pixels.device->picture.pixels.data());
  }
  SetScanConverterFactory(nullptr);
}

const Comparison kHatchClip(
    "Hatch of 200 lines under a clip of 2000 points : 200 points",
    [](benchmark::State& s) { HatchUnderClip(s, 2000); },
    [](benchmark::State& s) { HatchUnderClip(s, 200); }, 12);

}  // namespace
}  // namespace crv
