// Objects drawn one after another on a real GDI device: the clip each fill sets to its shape ends
// with it, and the next object paints as if it came first.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/gdi_device.h"
#include "image/dib_image.h"
#include "render/attributes/bitmap_fill.h"
#include "render/attributes/gradient/fill.h"
#include "render/attributes/hatch_fill.h"
#include "render/attributes/image_fill_image.h"
#include "render/attributes/pens.h"
#include "render/attributes/plain_fills.h"
#include "support/render/gdi_display.h"

namespace crv {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr LongRect kFirst{10, 10, 50, 50}, kSecond{70, 10, 110, 50};

CElementList Square(const LongRect& r) {
  const LongPoint points[] = {
      {r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
  CElementList list;
  (void)AppendElement(InitPointElement(GraphicElementKind::Polyline, points, true, 0, 0), list);
  return list;
}

std::unique_ptr<CFill> Gradient(uint16_t type, int16_t angle) {
  GradientSpec spec;
  InitGradientSpec(kRedColor, kBlueColor, type, 0, 50, 50, angle, 4, spec);
  return std::make_unique<CGradientFill>(spec);
}

// Pixels of `r` (inclusive, less a one-pixel margin) that kept the white background.
int WhiteInside(const Canvas& canvas, const LongRect& r) {
  int white = 0;
  for (int y = r.top + 1; y < r.bottom; ++y)
    for (int x = r.left + 1; x < r.right; ++x) white += canvas.At(x, y) == kWhite;
  return white;
}

// A bitmap fill of an 8 x 8 image of one colour, tiled at its size.
std::unique_ptr<CFill> Tiles() {
  const std::vector<uint8_t> bits(8 * 8 * 3, 0x40);
  CDibImage dib({.width = 8, .height = 8, .bitsPerPixel = 24}, nullptr, bits);
  return std::make_unique<CBitmapFill>(CImageFillImage(CImageRef(dib, true)), false, 100, false);
}

// What is drawn second, on the second square.
struct Later {
  const char* name;
  std::function<void(CRenderContext&)> draw;
};

void PaintSecond(CRenderContext& context, const CFill& fill) {
  CElementList two = Square(kSecond);
  context.SetFill(false, &fill);
  context.device->fill = &fill;
  EXPECT_TRUE(fill.Render(context, two));
  context.SetFill(false, Defaults().noFill);
}

// Pixels of the second square's box, a pixel around it included, that differ.
int Differing(const Canvas& a, const Canvas& b) {
  int differ = 0;
  for (int y = kSecond.top - 1; y <= kSecond.bottom + 1; ++y)
    for (int x = kSecond.left - 1; x <= kSecond.right + 1; ++x) differ += a.At(x, y) != b.At(x, y);
  return differ;
}

// What follows a fill that clipped the display to its shape paints as it does on a display of its
// own: the first shape lies apart from the second, so nothing of it may show there.
TEST(DrawnInTurn, WhatFollowsAClippedFillPaintsAsIfItCameFirst) {
  const ScopedDisplayEngine engine;
  const struct {
    const char* name;
    std::function<std::unique_ptr<CFill>()> make;
  } firsts[] = {
      {"turned linear", [] { return Gradient(GRAD_LINEAR, 300); }},
      {"radial", [] { return Gradient(GRAD_RADIAL, 0); }},
      {"turned square", [] { return Gradient(GRAD_TYPE2, 300); }},
      {"hatch", [] { return std::make_unique<CHatchFill>(uint16_t{1}); }},
      {"bitmap", [] { return Tiles(); }},
  };
  // Each of these limits its work to the box of the device's clip.
  const Later laters[] = {
      {"level gradient", [](CRenderContext& c) { PaintSecond(c, *Gradient(GRAD_LINEAR, 0)); }},
      {"solid spans", [](CRenderContext& c) { PaintSecond(c, CSolidFill(kGreenColor)); }},
      {"dashed line",
       [](CRenderContext& c) {
         const CDashedLineStyle dashes(kBlueColor, 2);
         const LongPoint ends[] = {{kSecond.left, 30}, {kSecond.right, 30}};
         CElementList line;
         (void)AppendElement(InitPointElement(GraphicElementKind::Polyline, ends, false, 0, 0),
                             line);
         EXPECT_TRUE(dashes.Stroke(c, line));
       }},
  };
  for (const Later& later : laters) {
    GdiDisplay alone(120, 60);
    later.draw(alone.context);
    // Alone, each inks its square or, the line, a dozen pixels across it.
    EXPECT_LT(WhiteInside(alone.canvas, kSecond), 39 * 39 - 12) << later.name;
    for (const auto& [name, make] : firsts) {
      SCOPED_TRACE(std::string(name) + " then " + later.name);
      GdiDisplay display(120, 60);
      const std::unique_ptr<CFill> first = make();
      CElementList one = Square(kFirst);
      display.context.SetFill(false, first.get());
      display.device->fill = first.get();
      EXPECT_TRUE(first->Render(display.context, one));
      display.context.SetFill(false, Defaults().noFill);
      EXPECT_LT(WhiteInside(display.canvas, kFirst), 39 * 39);
      EXPECT_EQ(display.device->clipRegion(), nullptr);
      EXPECT_EQ(display.device->GetClipBox(), (LongRect{0, 0, 120, 60}));

      later.draw(display.context);
      display.canvas.Save(std::string("drawn-in-turn-") + name + "-" + later.name);
      EXPECT_EQ(Differing(display.canvas, alone.canvas), 0);
    }
  }
}

}  // namespace
}  // namespace crv
