// An axis-parallel linear gradient over a whole 2000 x 2000 surface through the GDI device: the
// shape's spans are cut by band and each piece is one rectangle fill, so painting must cost
// about as much as writing the surface once.
#include <cstring>
#include <vector>

#include "comparison.h"
#include "device/gdi_device.h"
#include "render/attributes/gradient/fill.h"
#include "support/render/pixel_device.h"

namespace crv {
namespace {

constexpr int kSide = 2000;

void AxisGradient(benchmark::State& state) {
  const ScopedRealDefaults defaults;
  std::vector<uint32_t> pixels(size_t{kSide} * kSide, 0xFFFFFF);
  HDC dc = CreateSurfaceDC(pixels.data(), kSide, kSide, kSide * sizeof(uint32_t));
  RefPtr<CGdiDevice> device(new CGdiDevice);
  if (!device->AttachDC(dc)) state.SkipWithError("attach");
  {
    CRenderContext context;
    if (!context.AttachDevice(device)) state.SkipWithError("context");
    context.SetRenderFlags(context.GetRenderFlags() | RF_DEVICE_COORDS);
    GradientSpec spec;
    InitGradientSpec(kWhiteColor, kBlackColor, GRAD_LINEAR, 0, 0, 100, 0, 4, spec);
    const CGradientFill fill(spec);
    const LongPoint corners[] = {{0, 0}, {kSide, 0}, {kSide, kSide}, {0, kSide}};
    CElementList shape;
    (void)AppendElement(InitPointElement(GraphicElementKind::Polyline, corners, true, 0, 0), shape);
    for (auto _ : state) {
      if (!fill.Render(context, shape)) state.SkipWithError("gradient");
      benchmark::DoNotOptimize(pixels.data());
    }
    // Black on the first row, white on the last, every pixel painted.
    const auto at = [&](int x, int y) { return pixels[size_t(y) * kSide + size_t(x)] & 0xFFFFFF; };
    if (at(0, 0) != 0 || at(kSide - 1, kSide - 1) != 0xFFFFFF || at(kSide / 2, kSide / 2) == 0 ||
        at(kSide / 2, kSide / 2) == 0xFFFFFF)
      state.SkipWithError("the gradient was not painted");
  }
  (void)device->DetachDC();
  DeleteDC(dc);
}

void CopySurface(benchmark::State& state) {
  std::vector<uint32_t> from(size_t{kSide} * kSide, 0x123456), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(to.data());
  }
}

const Comparison kAxisGradient("Axis-parallel gradient on 2000 x 2000 : memcpy of the surface",
                               AxisGradient, CopySurface, 4.0);

}  // namespace
}  // namespace crv
