// The XOR mask on a real GDI device that cannot clip to the shape: the bands are drawn twice
// around the shape painted black, in an offscreen copy of the shape's area, and copied back.

#include <gtest/gtest.h>

#include <random>

#include "device/gdi_device.h"
#include "render/attributes/gradient/fill.h"
#include "render/attributes/plain_fills.h"
#include "support/platform/canvas.h"
#include "support/render/fake_attributes.h"
#include "support/render/text_engine.h"

namespace crv {
namespace {

// A display device whose clip paths always fail, as when a shape is beyond it.
class UnclippedGdiDevice final : public CGdiDevice {
 public:
  bool ClipToPath(const CPathList&) override { return false; }
};

constexpr int kSide = 120;

// A diamond: the corners of its box lie outside it, where the two passes must cancel.
CElementList Diamond() {
  const LongPoint points[] = {{60, 10}, {110, 60}, {60, 110}, {10, 60}};
  CElementList list;
  (void)AppendElement(InitPointElement(GraphicElementKind::Polyline, points, true, 0, 0), list);
  return list;
}

bool InsideDiamond(int x, int y, int margin) {
  return std::abs(x - 60) + std::abs(y - 60) < 50 - margin;
}
bool OutsideDiamond(int x, int y, int margin) {
  return std::abs(x - 60) + std::abs(y - 60) > 50 + margin;
}

TEST(OffscreenMask, TheXorPassesCancelOutsideTheShapeOnARealDevice) {
  const ScopedTextEngine engine;
  const ScopedFakeDefaults fakes;
  CSolidFill black{kBlackColor};
  DefaultAttributes defaults = Defaults();
  defaults.blackFill = &black;
  SetDefaults(defaults);

  Canvas canvas(kSide, kSide);
  std::mt19937 random(11);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) SetPixel(canvas.dc(), x, y, random() & 0xFFFFFF);
  std::vector<uint32_t> background;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) background.push_back(canvas.At(x, y));

  CRenderContext context;
  RefPtr<UnclippedGdiDevice> device(new UnclippedGdiDevice);
  ASSERT_TRUE(device->AttachDC(canvas.dc()));
  ASSERT_TRUE(context.AttachDevice(device));
  context.hdc = canvas.dc();
  context.SetRenderFlags(RF_DRAW | RF_DEVICE_COORDS);

  GradientSpec spec;
  InitGradientSpec(kWhiteColor, kBlackColor, GRAD_LINEAR, 0, 0, 100, 300, 4, spec);
  const CGradientFill fill(spec);
  CElementList shape = Diamond();
  EXPECT_TRUE(fill.Render(context, shape));
  canvas.Save("gradient_offscreen_mask");
  EXPECT_EQ(context.rop2, R2_COPYPEN);

  int spoilt = 0, notGrey = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const uint32_t pixel = canvas.At(x, y);
      if (OutsideDiamond(x, y, 2)) spoilt += pixel != background[size_t(y * kSide + x)];
      if (InsideDiamond(x, y, 2))
        notGrey += (pixel >> 16 & 0xFF) != (pixel & 0xFF) || (pixel >> 8 & 0xFF) != (pixel & 0xFF);
    }
  EXPECT_EQ(spoilt, 0);
  EXPECT_EQ(notGrey, 0);
  // Grey grows along (sin 30, cos 30), from black at the first band.
  EXPECT_LT(canvas.At(30, 60) & 0xFF, canvas.At(90, 60) & 0xFF);
  EXPECT_LT(canvas.At(60, 20) & 0xFF, canvas.At(60, 100) & 0xFF);
}

}  // namespace
}  // namespace crv
