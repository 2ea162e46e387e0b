// The GDI device painting spans, as the software clip and the fills hand them over one by one,
// against filling the same rows of pixels directly.
#include <algorithm>
#include <vector>

#include "comparison.h"
#include "device/gdi_device.h"
#include "support/device/described_attributes.h"

namespace crv {
namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 1000;
constexpr int kSpans = 100'000;
constexpr int kSpanWidth = 200;

// Each span reselects clip, mix and brush: the state record must make that nearly free.
void DeviceSpans(benchmark::State& state) {
  std::vector<uint32_t> pixels(size_t{kWidth} * kHeight, 0xFFFFFF);
  HDC dc = CreateSurfaceDC(pixels.data(), kWidth, kHeight, kWidth * sizeof(uint32_t));
  CGdiDevice device;
  if (!device.AttachDC(dc)) state.SkipWithError("attach");
  const DescribedFill fill = SolidFill(RgbRecord(10, 20, 30));
  device.fill = &fill;
  for (auto _ : state) {
    for (int i = 0; i < kSpans; ++i) {
      const int32_t y = i % kHeight, x = (i * 7) % (kWidth - kSpanWidth);
      (void)device.FillRect({x, y, x + kSpanWidth - 1, y});
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  (void)device.DetachDC();
  DeleteDC(dc);
}

void PlainRows(benchmark::State& state) {
  std::vector<uint32_t> pixels(size_t{kWidth} * kHeight, 0xFFFFFF);
  for (auto _ : state) {
    for (int i = 0; i < kSpans; ++i) {
      const int y = i % kHeight, x = (i * 7) % (kWidth - kSpanWidth);
      std::fill_n(pixels.begin() + y * kWidth + x, kSpanWidth, 0x0A141Eu);
    }
    benchmark::DoNotOptimize(pixels.data());
  }
}

const Comparison kSpansCompared("100,000 FillRect spans of 200 pixels : plain row fill",
                                DeviceSpans, PlainRows, 4.0);

}  // namespace
}  // namespace crv
