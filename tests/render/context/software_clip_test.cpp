#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "base/engine_settings.h"
#include "base/scope_guard.h"
#include "device/gdi_device.h"
#include "device/screen_state.h"
#include "image/image_ref.h"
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

// A 4 by 4 image of sixteen colours.
CImageRef SixteenColours() {
  std::vector<uint8_t> bits;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      bits.insert(bits.end(), {uint8_t(60 * column), uint8_t(60 * row), uint8_t(200 - 40 * row)});
  CDibImage dib({.width = 4, .height = 4, .bitsPerPixel = 24}, nullptr, bits);
  return CImageRef(dib, true);
}

// The device's own clip and the software clip (ForceXISClipping) paint alike. The software clip
// scans each band, hatch line or image piece with the pixels its edges cover, where the device
// leaves out right and bottom edges, so inside the shape an edge between two colours may lie one
// pixel over; outside the shape neither paints.
TEST(SoftwareClip, FillsAndImagesPaintAsUnderTheDevicesOwnClip) {
  ScopedRealDefaults defaults;
  // Display contexts take the screen's capabilities.
  const ScreenState screen = Screen();
  const ScopeExit restoreScreen([&] { Screen() = screen; });
  {
    const Canvas display(4, 4);
    (void)QueryDeviceCaps(display.dc(), DT_RASDISPLAY, Screen().screenCaps, nullptr);
  }
  SetScanConverterFactory(&MakeDeviceClipConverter);
  const ScopeExit restore([saved = Settings().forceXISClipping] {
    Settings().forceXISClipping = saved;
    SetScanConverterFactory(nullptr);
  });
  const HatchLineSet sets[] = {{.style = HS_CROSS},
                               {.style = HS_CUSTOM, .angle = 300, .spacing = 7}};
  CHatchFill hatch(sets, kBlackColor, kWhiteColor);
  hatch.flags = HF_OBJECT_SPACE;
  GradientSpec linear;
  InitGradientSpec(kBlackColor, kWhiteColor, GRAD_LINEAR, 0, 0, 0, 300, 4, linear);
  const CGradientFill linearFill(linear);
  const CImageRef image = SixteenColours();
  static constexpr LongRect kShape{20, 30, 180, 170};
  const auto fillWith = [&](const CFill& fill) {
    return [&fill](CRenderContext& context) {
      return context.SetFill(false, &fill) && context.DrawEllipse(kShape);
    };
  };
  const auto magnifiedImage = [&](CRenderContext& context) {
    // Each source pixel some 40 by 35 pixels, under the shape as a clip path.
    if (!context.StartPath(kPathAlwaysSet | kPathPaintInterior, 1) ||
        !context.DrawEllipse(kShape) || !context.FinishPath(false))
      return false;
    const bool drawn = context.DrawImage({20, 30, 180, 170}, SRCCOPY, image, nullptr);
    return context.ResetClip() && drawn;
  };
  // (A radial gradient is left out: under its own clip the device paints the rings as its own
  // ellipses, which lie up to three pixels off the polygons of the software clip.)
  const struct {
    const char* name;
    std::function<bool(CRenderContext&)> paint;
  } cases[] = {
      {"hatch", fillWith(hatch)}, {"linear", fillWith(linearFill)}, {"image", magnifiedImage}};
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
  for (const auto& [name, paint] : cases) {
    Picture pictures[2];
    for (const int force : {0, 1}) {
      Settings().forceXISClipping = force;
      CanvasContext drawn(kSide);
      ASSERT_TRUE(paint(drawn.context)) << name << force;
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
