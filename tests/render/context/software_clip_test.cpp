#include <gtest/gtest.h>

#include "render/attributes/plain_fills.h"
#include "render/clip/device_scan_converter.h"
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

}  // namespace
}  // namespace crv
