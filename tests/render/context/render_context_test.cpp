/*
 * Checks the state a render context keeps between draws: attribute slots that own or borrow their
 * object, clips held in world and device coordinates, the device matrix, the bounds, and the tie
 * to a device and its DC. Selecting, copying and binding are judged by pointer identity, ownership
 * flags, reference counts and the number of live fakes. The last test swaps the device makers,
 * which outlive a context, and so has to empty them again.
 */
#include "render/context/render_context.h"

#include <gtest/gtest.h>

#include "crvrendr/gdi.h"
#include "support/render/fake_attributes.h"

namespace crv {
namespace {

class RenderContextTest : public ::testing::Test {
 protected:
  ScopedFakeDefaults defaults;
  FakeContext fake;
  CRenderContext& context = fake.context;
};

TEST_F(RenderContextTest, ANewContextHoldsTheDefaults) {
  EXPECT_EQ(context.lineStyle.get(), &defaults.blackPen);
  EXPECT_EQ(context.fill.get(), &defaults.noFill);  // not the null selection's black fill
  EXPECT_EQ(context.lineEnds.get(), &defaults.noLineEnd);
  EXPECT_EQ(context.effect.get(), &defaults.noEffect);
  // The defaults are shared objects, so the slots must not delete them.
  EXPECT_FALSE(context.lineStyle.owned() || context.fill.owned());
  EXPECT_EQ(context.renderFlags, RF_DRAW);
  EXPECT_EQ(context.rop2, R2_COPYPEN);
  EXPECT_EQ(context.deviceClip, kUnboundedDeviceClip);
  EXPECT_EQ(context.pathDepth, -1);
  EXPECT_EQ(context.fontState, 3);
}

TEST_F(RenderContextTest, SelectingWithCopyClonesOnceAndOwns) {
  const FakeLineStyle pen(LS_PEN, "red");
  EXPECT_TRUE(context.SetLineStyle(true, &pen));
  EXPECT_TRUE(context.SetLineStyle(true, &pen));
  // The second call recognises pen as the source of the clone already held, so one clone is logged
  // for two selections.
  EXPECT_EQ(RenderLog(), (std::vector<std::string>{"clone red"}));
  EXPECT_TRUE(context.lineStyle.owned());
  EXPECT_NE(context.lineStyle.get(), &pen);

  // Reselecting the slot's own object, borrowed or copied, changes nothing.
  const CLineStyle* owned = context.lineStyle.get();
  const int live = LiveFakes();
  // Asking to borrow the slot's own clone must not drop ownership. Releasing the old object before
  // comparing would leave the slot pointing at a deleted one.
  EXPECT_TRUE(context.SetLineStyle(false, owned));
  EXPECT_TRUE(context.SetLineStyle(true, owned));
  EXPECT_EQ(context.lineStyle.get(), owned);
  EXPECT_TRUE(context.lineStyle.owned());
  EXPECT_EQ(LiveFakes(), live);

  EXPECT_TRUE(context.SetLineStyle(false, &pen));  // the clone goes, the borrowed one stays
  EXPECT_EQ(LiveFakes(), live - 1);
  EXPECT_EQ(context.lineStyle.get(), &pen);
  EXPECT_FALSE(context.lineStyle.owned());
}

TEST_F(RenderContextTest, NullSelectsTheSharedDefaultWithoutOwningIt) {
  // Asking for a copy makes no difference with null: the default itself is selected, not a clone.
  EXPECT_TRUE(context.SetFill(true, nullptr));
  EXPECT_EQ(context.fill.get(), &defaults.blackFill);
  EXPECT_FALSE(context.fill.owned());
  EXPECT_TRUE(context.SetEffect(true, nullptr));
  EXPECT_EQ(context.effect.get(), &defaults.noEffect);
  SetDefaults({});  // a default that start-up could not make leaves the slot empty
  EXPECT_FALSE(context.SetLineEnds(true, nullptr));
  EXPECT_EQ(context.lineEnds.get(), nullptr);
}

TEST_F(RenderContextTest, ThePrimaryClipStaysWhenTheMatricesChange) {
  CMatrix zoom = kIdentityMatrix;
  zoom.a = zoom.d = 2;
  // The clip set last is the primary one and the other is derived from it. Here the device clip
  // leads, so a zoom of 2 halves the world clip to 50 by 25.
  context.SetDeviceClipRect({0, 0, 100, 50});
  context.SetViewMatrix(zoom);
  EXPECT_EQ(context.deviceClip, (LongRect{0, 0, 100, 50}));
  EXPECT_EQ(context.worldClip, (LongRect{0, 0, 50, 25}));

  context.SetClipRect({0, 0, 100, 50});
  // Now the world clip leads and the device clip goes through both matrices: 100 * 2 * 2 = 400 and
  // 50 * 2 * 2 = 200.
  context.SetDeviceMatrix(zoom);
  EXPECT_EQ(context.worldClip, (LongRect{0, 0, 100, 50}));
  EXPECT_EQ(context.deviceClip, (LongRect{0, 0, 400, 200}));
}

TEST_F(RenderContextTest, UnitsPerInchScaleByTheRoundedDeviceExtent) {
  fake.device->caps.printingOffsetX = 10;
  ASSERT_TRUE(context.SetUnitsPerInch(WORLD_UNITS_PER_INCH, false));
  // Adding 48, half of 96, rounds to the nearest unit: 26009648 / 96 gives 270933. The scale is
  // 1024 over that whole number, which differs slightly from 96 / 25400, hence the two checks of
  // different strictness.
  const int64_t width = (1024LL * 25400 + 48) / 96;
  EXPECT_DOUBLE_EQ(context.transforms.deviceMatrix.a, 1024.0 / double(width));
  EXPECT_NEAR(context.transforms.deviceMatrix.a, 96.0 / 25400, 1e-8);
  EXPECT_EQ(context.transforms.deviceMatrix.tx, -10);

  ASSERT_TRUE(context.SetUnitsPerInch(1000, true));  // per centimetre
  // 1000 per centimetre is 2540 per inch, so the scale is 96 / 2540.
  EXPECT_NEAR(context.transforms.deviceMatrix.a, 96.0 / (1000 * 2.54), 1e-6);

  const CMatrix before = context.transforms.deviceMatrix;
  // A zero width or a zero resolution leaves no usable scale. The call must then fail before it
  // touches the matrix.
  for (const auto& [pixels, perInch] : {std::pair{1024, 0}, std::pair{0, 96}}) {
    fake.device->caps.widthPixels = int16_t(pixels);
    fake.device->caps.pixelsPerInchX = int16_t(perInch);
    EXPECT_FALSE(context.SetUnitsPerInch(WORLD_UNITS_PER_INCH, false));
    EXPECT_EQ(context.transforms.deviceMatrix, before);
  }
  CRenderContext bare;
  EXPECT_FALSE(bare.SetUnitsPerInch(WORLD_UNITS_PER_INCH, false));
}

TEST_F(RenderContextTest, WithoutADeviceMakerAContextHasNoDevice) {
  const CRenderContext onNothing(nullptr);
  EXPECT_EQ(onNothing.device.get(), nullptr);
  EXPECT_EQ(onNothing.hdc, nullptr);
}

TEST_F(RenderContextTest, ACopyOwnsItsOwnAttributesAndDevice) {
  const FakeFill fill(FT_SOLID, "red");
  // Borrowed on purpose: the copy must still hold a clone of its own, so that it does not depend
  // on how long fill lives.
  context.SetFill(false, &fill);
  context.renderFlags |= RF_LINE_ENDS;
  context.SetClipRect({1, 2, 3, 4});
  auto copy = CRenderContext::CreateCopy(context);
  EXPECT_NE(copy->fill.get(), &fill);
  EXPECT_TRUE(copy->fill.owned() && copy->lineStyle.owned() && copy->effect.owned());
  EXPECT_EQ(copy->renderFlags, RF_DRAW | RF_LINE_ENDS);
  EXPECT_EQ(copy->worldClip, (LongRect{1, 2, 3, 4}));
  ASSERT_TRUE(copy->device);
  EXPECT_NE(copy->device.get(), fake.device);
  // A count of 1 on both sides shows that the two contexts do not share a device.
  EXPECT_EQ(copy->device->referenceCount(), 1u);
  EXPECT_EQ(fake.device->referenceCount(), 1u);

  // A context without a device copies to one without a device.
  CRenderContext bare;
  auto bareCopy = CRenderContext::CreateCopy(bare);
  EXPECT_EQ(bareCopy->device.get(), nullptr);
}

TEST_F(RenderContextTest, BoundsFollowTheStackUnlessInDeviceCoordinates) {
  CObjectTransform shift;
  shift.matrix.tx = 100;
  ASSERT_TRUE(context.PushTransform(shift));
  context.SetBounds({0, 0, 10, 10});
  // Bounds are stored after the pushed transform, 0 + 100 = 100, and GetLocalBounds takes the
  // shift off again.
  EXPECT_EQ(context.bounds, (LongRect{100, 0, 110, 10}));
  LongRect local;
  context.GetLocalBounds(local);
  EXPECT_EQ(local, (LongRect{0, 0, 10, 10}));
  // With this flag the pushed shift is skipped, so the point stays at (5, 6) rather than moving to
  // (105, 6).
  context.renderFlags |= RF_DEVICE_COORDS;
  context.SetBoundsToPoint({5, 6});
  EXPECT_EQ(context.bounds, (LongRect{5, 6, 5, 6}));
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// Kept at namespace scope because MakeFake is a plain function that receives just the DC; the test
// resets it before counting.
int madeDevices = 0;
RefPtr<COutputDevice> MakeFake(HDC) {
  ++madeDevices;
  return RefPtr<COutputDevice>(new FakeDevice);
}
RefPtr<COutputDevice> RefuseDevice(HDC) { return nullptr; }

TEST_F(RenderContextTest, ContextsOnNamedDevicesOwnTheirDCOnlyWithADevice) {
  madeDevices = 0;
  SetDeviceMakers({.gdi = MakeFake, .postScript = RefuseDevice});
  {
    auto display = CRenderContext::CreateForDevice("DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(madeDevices, 1);
    EXPECT_TRUE(display->ownsDC);
    EXPECT_NE(display->hdc, nullptr);
    EXPECT_EQ(display->deviceType, 0);
    // The device points back at the context that holds it.
    EXPECT_EQ(display->device->owner, display.get());
  }
  // Binding that fails leaves neither DC nor device, and says so.
  EXPECT_FALSE(context.AttachPostScriptDevice(CreateDC("DISPLAY", nullptr, nullptr, nullptr)));
  EXPECT_EQ(context.hdc, nullptr);
  SetDeviceMakers({.gdi = RefuseDevice});
  // The context itself is still returned when its device is refused, so callers have to look at
  // device to learn of the failure.
  auto refused = CRenderContext::CreateForDevice("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(refused->device.get(), nullptr);
  EXPECT_EQ(refused->hdc, nullptr);
  EXPECT_FALSE(refused->ownsDC);
  // Other tests here count on having no maker set.
  SetDeviceMakers({});
}

}  // namespace
}  // namespace crv
