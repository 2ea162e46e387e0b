// Objects drawn one after another on a real GDI device: the clip each fill sets to its shape ends
// with it, and the next object paints as if it came first.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "device/gdi_device.h"
#include "render/attributes/gradient/fill.h"
#include "render/attributes/hatch_fill.h"
#include "render/attributes/plain_fills.h"
#include "support/platform/canvas.h"
#include "support/render/fake_attributes.h"
#include "support/render/text_engine.h"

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

TEST(DrawnInTurn, ALevelGradientAfterAClippedFillPaintsItsWholeShape) {
  const ScopedTextEngine engine;
  const ScopedFakeDefaults fakes;
  CSolidFill black{kBlackColor};
  DefaultAttributes defaults = Defaults();
  defaults.blackFill = &black;
  SetDefaults(defaults);

  // Every one of these clips the display to its shape while it paints.
  const struct {
    const char* name;
    std::function<std::unique_ptr<CFill>()> make;
  } firsts[] = {
      {"turned linear", [] { return Gradient(GRAD_LINEAR, 300); }},
      {"radial", [] { return Gradient(GRAD_RADIAL, 0); }},
      {"turned square", [] { return Gradient(GRAD_TYPE2, 300); }},
      {"hatch", [] { return std::make_unique<CHatchFill>(uint16_t{1}); }},
  };
  for (const auto& [name, make] : firsts) {
    SCOPED_TRACE(name);
    Canvas canvas(120, 60);
    CRenderContext context;
    RefPtr<CGdiDevice> device(new CGdiDevice);
    ASSERT_TRUE(device->AttachDC(canvas.dc()));
    ASSERT_TRUE(context.AttachDevice(device));
    context.hdc = canvas.dc();
    context.SetRenderFlags(RF_DRAW | RF_DEVICE_COORDS);

    const std::unique_ptr<CFill> first = make();
    CElementList one = Square(kFirst), two = Square(kSecond);
    context.SetFill(false, first.get());
    device->fill = first.get();
    EXPECT_TRUE(first->Render(context, one));
    EXPECT_LT(WhiteInside(canvas, kFirst), 39 * 39);
    EXPECT_EQ(device->clipRegion(), nullptr);
    EXPECT_EQ(device->GetClipBox(), (LongRect{0, 0, 120, 60}));

    const std::unique_ptr<CFill> level = Gradient(GRAD_LINEAR, 0);
    context.SetFill(false, level.get());
    device->fill = level.get();
    EXPECT_TRUE(level->Render(context, two));
    canvas.Save(std::string("drawn-in-turn-") + name);
    EXPECT_EQ(WhiteInside(canvas, kSecond), 0);
    context.SetFill(false, Defaults().noFill);
  }
}

}  // namespace
}  // namespace crv
