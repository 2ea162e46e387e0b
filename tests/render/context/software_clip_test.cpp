#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "base/engine_settings.h"
#include "base/scope_guard.h"
#include "device/gdi_device.h"
#include "device/screen_state.h"
#include "render/attributes/gradient/fill.h"
#include "render/attributes/hatch_fill.h"
#include "render/attributes/plain_fills.h"
#include "render/clip/device_scan_converter.h"
#include "support/platform/canvas.h"
#include "support/render/pixel_device.h"

namespace crv {
namespace {

// A device that cannot clip to paths gets its clips from the software scan converter.
TEST(SoftwareClip, ADeviceThatCannotClipPaintsOnlyInsideTheClipPath) {
  ScopedRealDefaults defaults;
  SetScanConverterFactory(&MakeDeviceClipConverter);
  PixelContext pixels(100, 100);
  pixels.device->clips = false;
  CSolidFill red(kRedColor);
  ASSERT_TRUE(pixels.context.SetFill(false, &red));

  ASSERT_NE(pixels.context.StartPath(kPathAlwaysSet | kPathPaintInterior, 1), 0);
  ASSERT_TRUE(pixels.context.DrawRectangle({20, 30, 60, 70}));
  ASSERT_TRUE(pixels.context.FinishPath(false));
  ASSERT_NE(pixels.context.scanConverter, nullptr);
  ASSERT_TRUE(pixels.context.DrawRectangle({0, 0, 99, 99}));
  pixels.device->Save("software_clip");
  const LongRect ink = pixels.device->InkBounds();
  EXPECT_GE(ink.left, 19);
  EXPECT_GE(ink.top, 29);
  EXPECT_LE(ink.right, 61);
  EXPECT_LE(ink.bottom, 71);
  EXPECT_NEAR(double(pixels.device->InkCount()), 40.0 * 40.0, 2 * 82.0);
  EXPECT_EQ(pixels.device->clipsSet, 0);

  ASSERT_TRUE(pixels.context.ResetClip());
  ASSERT_TRUE(pixels.context.DrawRectangle({0, 0, 99, 99}));
  EXPECT_EQ(pixels.device->InkCount(), 99 * 99);  // right and bottom open
  SetScanConverterFactory(nullptr);
}

// A context drawing in device pixels on a display canvas through the GDI device, which clips to
// paths with regions of its own.
struct CanvasContext {
  explicit CanvasContext(int side) : canvas(side, side), device(new CGdiDevice) {
    EXPECT_TRUE(device->AttachDC(canvas.dc()));
    EXPECT_TRUE(context.AttachDevice(device));
    context.hdc = canvas.dc();
    context.SetDeviceMatrix(kIdentityMatrix);
    context.SetViewMatrix(kIdentityMatrix);
    context.SetDeviceClipRect({0, 0, side - 1, side - 1});
    (void)context.SetLineStyle(false, Defaults().noLine);
    (void)context.SetLineEnds(false, nullptr);
    (void)context.SetEffect(false, nullptr);
  }
  Canvas canvas;
  RefPtr<CGdiDevice> device;
  CRenderContext context;
};

// The device's own clip and the software clip (ForceXISClipping) paint alike. The software clip
// scans each band or hatch line with the pixels its edges cover, where the device leaves out
// right and bottom edges, so inside the shape an edge between two colours may lie one pixel
// over; outside the shape neither paints.
TEST(SoftwareClip, FillsPaintAsUnderTheDevicesOwnClip) {
  ScopedRealDefaults defaults;
  SetScanConverterFactory(&MakeDeviceClipConverter);
  const ScopeExit restore([saved = Settings().forceXISClipping] {
    Settings().forceXISClipping = saved;
    SetScanConverterFactory(nullptr);
  });
  const HatchLineSet sets[] = {{.style = HS_CROSS},
                               {.style = HS_CUSTOM, .angle = 300, .spacing = 7}};
  CHatchFill hatch(sets, kBlackColor, kWhiteColor);
  hatch.flags = HF_OBJECT_SPACE;
  GradientSpec linear, radial;
  InitGradientSpec(kBlackColor, kWhiteColor, GRAD_LINEAR, 0, 0, 0, 300, 4, linear);
  InitGradientSpec(kBlackColor, kWhiteColor, GRAD_RADIAL, 0, 50, 50, 0, 4, radial);
  const CGradientFill linearFill(linear), radialFill(radial);
  const struct {
    const char* name;
    const CFill* fill;
  } cases[] = {{"hatch", &hatch}, {"linear", &linearFill}, {"radial", &radialFill}};
  constexpr int kSide = 200;
  using Picture = std::vector<uint32_t>;
  const auto at = [](const Picture& picture, int x, int y) {
    return x < 0 || y < 0 || x >= kSide || y >= kSide ? 0xFFFFFFFFu
                                                      : picture[size_t(y * kSide + x)];
  };
  const auto near = [&](const Picture& picture, int x, int y, uint32_t pixel) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (at(picture, x + dx, y + dy) == pixel) return true;
    return false;
  };
  for (const auto& [name, fill] : cases) {
    Picture pictures[2];
    for (const int force : {0, 1}) {
      Settings().forceXISClipping = force;
      CanvasContext drawn(kSide);
      ASSERT_TRUE(drawn.context.SetFill(false, fill));
      ASSERT_TRUE(drawn.context.DrawEllipse({20, 30, 180, 170})) << name << force;
      EXPECT_EQ(drawn.context.scanConverter, nullptr);
      drawn.canvas.Save(std::string("software_clip_") + name + (force ? "_forced" : "_device"));
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) pictures[force].push_back(drawn.canvas.At(x, y));
    }
    int64_t inked = 0, outside = 0, different = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const uint32_t device = at(pictures[0], x, y), software = at(pictures[1], x, y);
        inked += device != 0xFFFFFF;
        // The ellipse takes in its right and bottom edges: centre (100.5, 100.5), radii 80.5
        // and 70.5; the distance beyond its outline, in pixels.
        const double u = (x - 100.5) / 80.5, v = (y - 100.5) / 70.5;
        const double r = std::hypot(u, v);
        const double beyond = (r - 1) * r / std::hypot(u / 80.5, v / 70.5);
        if (beyond > 1.5) outside += device != 0xFFFFFF || software != 0xFFFFFF;
        if (device == software || beyond > -1.5) continue;
        different += !near(pictures[1], x, y, device) || !near(pictures[0], x, y, software);
      }
    EXPECT_GT(inked, 5000) << name;
    EXPECT_EQ(outside, 0) << name;
    EXPECT_EQ(different, 0) << name;
  }
}

}  // namespace
}  // namespace crv
