/*
 * Measures and draws Liberation Sans text through a CGdiDevice attached to a canvas. The device is
 * given pointers to its font and fill, so each test keeps those records alive as locals and
 * changes the attribute by assigning another pointer. The measuring test compares the numbers the
 * device returns, while the drawing test counts and probes pixels on the canvas.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "device/font_list.h"
#include "device/gdi_device.h"
#include "support/device/described_attributes.h"
#include "support/platform/canvas.h"

namespace crv {
namespace {

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

FontRecord Liberation(int32_t height) {
  FontRecord font;
  InitFontRecord({0, height}, 400, 0, false, false, false, "Liberation Sans", 0, 0, font);
  return font;
}

// The length comes from strlen, so the terminator is left out and "" gives an empty span.
std::span<const uint8_t> Bytes(const char* text) {
  return {reinterpret_cast<const uint8_t*>(text), std::strlen(text)};
}

// Counts every pixel that is not pure white, so blended edge pixels count as well.
size_t CountInk(const Canvas& canvas) {
  size_t n = 0;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) n += canvas.At(x, y) != kWhite;
  return n;
}

TEST(GdiText, MeasuresTheDeviceFontWithThirtyTwoBitExtents) {
  Canvas canvas(8, 8);
  CGdiDevice device;
  ASSERT_TRUE(device.AttachDC(canvas.dc()));
  const FontRecord small = Liberation(1000), large = Liberation(40000);
  device.font = &small;
  FontMetrics metrics;
  ASSERT_TRUE(device.GetTextMetrics(metrics));
  // 905 + 212 = 1117 exceeds the height of 1000, because a positive record height sets the em and
  // not the cell.
  EXPECT_EQ(metrics.ascent, 905);
  EXPECT_EQ(metrics.descent, 212);
  EXPECT_TRUE(metrics.flags & kMetricsTrueType);
  EXPECT_EQ(device.GetTextExtent(Bytes("Hello")).width, 2278);
  // Empty text measures 1 by 1, not 0 by 0.
  const TextExtent empty = device.GetTextExtent(Bytes(""));
  EXPECT_EQ(empty.width, 1);
  EXPECT_EQ(empty.height, 1);
  // At 40 times the size the width is near 91120, past any 16-bit value.
  device.font = &large;
  // Each advance rounds to whole pixels at this size.
  EXPECT_NEAR(device.GetTextExtent(Bytes("Hello")).width, 2278 * 40, 5 * 20);
  char face[32] = {};
  EXPECT_GT(device.GetTextFace(face), 0);
  EXPECT_STREQ(face, "Liberation Sans");
}

TEST(GdiText, DrawsInTheFillColourAndNothingWithoutAFill) {
  Canvas canvas(200, 60);
  CGdiDevice device;
  ASSERT_TRUE(device.AttachDC(canvas.dc()));
  const FontRecord font = Liberation(40);
  device.font = &font;
  const int32_t advances[] = {30, 30, 30};
  device.TextOut({10, 10}, Bytes("HHH"), advances, nullptr);
  EXPECT_EQ(CountInk(canvas), 0u);
  const DescribedFill black = SolidFill(kBlackColor);
  device.fill = &black;
  device.TextOut({10, 10}, Bytes("HHH"), advances, nullptr);
  EXPECT_GT(CountInk(canvas), 300u);
  // The advances are the caller's and stay as they were.
  EXPECT_EQ(advances[1], 30);
  // The third H starts 60 pixels after the first.
  int firstInk = -1;
  for (int x = 0; x < canvas.width() && firstInk < 0; ++x)
    for (int y = 0; y < canvas.height(); ++y)
      if (canvas.At(x, y) == kBlack) firstInk = x;
  ASSERT_GE(firstInk, 0);
  bool thirdInk = false;
  // The leftmost black column belongs to the first H, and two advances of 30 put the same stroke
  // of the third H at +60.
  for (int y = 0; y < canvas.height(); ++y) thirdInk |= canvas.At(firstInk + 60, y) == kBlack;
  EXPECT_TRUE(thirdInk);
  canvas.Save("gdi-text-hhh");
}

}  // namespace
}  // namespace crv
