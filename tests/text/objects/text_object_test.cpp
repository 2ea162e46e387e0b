/*
 * Checks how a text object works with the text body it holds: ownership, cloning, flags, attribute
 * forwarding and bounds. Two helpers build bodies with and without a frame, and the tests wrap
 * them in objects and compare what object and body report. Every test declares its ScopedRegistry
 * first, so it is destroyed last, after the objects and bodies made under it. The final test also
 * needs a text engine and a canvas, because it measures real glyphs.
 */
#include "text/objects/text_object.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "geometry/matrix.h"
#include "geometry/point_kernels.h"
#include "model/object_geometry.h"
#include "model/primitives/rect_primitive.h"
#include "render/context/render_context.h"
#include "support/device/described_attributes.h"
#include "support/model/scoped_registry.h"
#include "support/platform/canvas.h"
#include "support/render/text_engine.h"
#include "text/objects/text_formats.h"

namespace crv {
namespace {

RefPtr<CTextBody> PlainBody(const char* text) {
  FontRecord font;
  font.height = 500;
  return MakeRef<CTextBody>(text, &font, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Differs from PlainBody in the paragraph format and the rectangle passed last; the flags test
// relies on that difference.
RefPtr<CTextBody> FramedBody(const char* text) {
  FontRecord font;
  font.height = 500;
  const ParagraphFormat paragraph;
  return MakeRef<CTextBody>(text, &font, nullptr, nullptr, nullptr, &paragraph, nullptr,
                            MakeRef<CRectPrimitive>(LongRect{0, 0, 20000, 10000}, 0));
}

TEST(TextObject, HoldsItsBodyAndOwnsIt) {
  const ScopedRegistry registry;
  const auto body = PlainBody("abc");
  const auto object = MakeRef<CTextObject>(body);
  EXPECT_EQ(object->kind(), ObjectKind::Text);
  EXPECT_EQ(object->GetBody(), body.get());
  EXPECT_EQ(body->owner(), object.get());
  EXPECT_EQ(GetTextBody(object.get()), body.get());
  // A null body is refused: the call returns false and the earlier body stays in place.
  EXPECT_FALSE(object->SetBody(nullptr));
  EXPECT_EQ(object->GetBody(), body.get());
}

// The outer reference keeps the body alive past the inner scope, so owner() has to go back to null
// when the object dies, or it would point at a destroyed object.
TEST(TextObject, ASharedBodyForgetsAnOwnerThatIsGone) {
  const ScopedRegistry registry;
  const auto body = PlainBody("shared");
  {
    const auto first = MakeRef<CTextObject>(body);
    EXPECT_EQ(body->owner(), first.get());
  }
  EXPECT_EQ(body->owner(), nullptr);
}

TEST(TextObject, ACopyHasABodyOfItsOwn) {
  const ScopedRegistry registry;
  const auto object = MakeRef<CTextObject>(PlainBody("copied"));
  const auto copy = DynamicRefCast<CTextObject>(object->Clone());
  // The cast gives null if the clone is of another type, so the test stops here before using it.
  ASSERT_TRUE(copy);
  ASSERT_NE(copy->GetBody(), nullptr);
  EXPECT_NE(copy->GetBody(), object->GetBody());
  EXPECT_EQ(copy->GetBody()->owner(), copy.get());
  EXPECT_EQ(copy->GetBody()->settings().text, "copied");
  // The body's own clone slot shares: a body is never copied on write.
  EXPECT_EQ(static_cast<CRefObject&>(*object->GetBody()).Clone().get(), object->GetBody());
}

TEST(TextObject, FlagsTellFramedText) {
  const ScopedRegistry registry;
  EXPECT_EQ(MakeRef<CTextObject>()->GetFlags(), 0u);
  EXPECT_EQ(MakeRef<CTextObject>(PlainBody("point"))->GetFlags(), 0u);
  EXPECT_EQ(MakeRef<CTextObject>(FramedBody("framed"))->GetFlags(), kFramedTextFlags);
  // The variant reports the same flags with no body and with a framed one, so its flags don't
  // depend on the body.
  EXPECT_EQ(MakeRef<CTextObjectVariant>()->GetFlags(), kTextVariantFlags);
  EXPECT_EQ(MakeRef<CTextObjectVariant>(FramedBody("framed"))->GetFlags(), kTextVariantFlags);
}

TEST(TextObject, AttributesLiveInTheBody) {
  const ScopedRegistry registry;
  const auto object = MakeRef<CTextObject>(PlainBody("abc"));
  const AttributeRecord fill{.code = 194, .data = {1, 2, 3}};
  object->SetFill(&fill, 0x0010);
  ASSERT_NE(object->GetFill(), nullptr);
  EXPECT_EQ(*object->GetFill(), fill);
  EXPECT_EQ(object->GetBody()->GetFill(), object->GetFill());
  // The flags given to SetFill show up in the upper 16 bits: 0x0010 reads back only after the
  // shift.
  EXPECT_EQ(object->attributeFlags() >> 16, 0x0010u);
  EXPECT_EQ(object->GetLineEnds(), nullptr);
  // The object's own attribute set stays empty, because GetFill answers from the body.
  EXPECT_FALSE(object->attributes().fill);

  // Without a body the setters change nothing but the bounds.
  const auto empty = MakeRef<CTextObject>();
  empty->SetFill(&fill, 0x0010);
  EXPECT_EQ(empty->GetFill(), nullptr);
  EXPECT_EQ(empty->attributeFlags(), 0u);
}

TEST(TextObject, AnEmptyObjectHasEmptyBounds) {
  const ScopedRegistry registry;
  const auto object = MakeRef<CTextObject>();
  LongRect bounds{};
  object->ComputeBounds(nullptr, bounds, BoundsMode::Drawn, 0);
  EXPECT_EQ(bounds, kEmptyLongRect);
}

}  // namespace
}  // namespace crv
namespace crv {
namespace {

TEST(TextObject, ABackgroundTurnsWithTheObjectAsARectangle) {
  const ScopedRegistry registry;
  const ScopedTextEngine engine;
  Canvas canvas{200, 200};
  CRenderContext context(canvas.dc());
  const DescribedFill black = SolidFill(kBlackColor);
  ASSERT_TRUE(context.SetFill(false, &black));
  FontRecord font;
  InitFontRecord({0, 1000}, 400, 0, false, false, false, "Liberation Sans", 0, 0, font);
  const AttributeRecord background{.code = 194, .data = {0, 0, 0, 255, 255, 0}};
  auto body = MakeRef<CTextBody>("HH", &font, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  body->settings().anchor = {0, 0};
  body->SetFourthAttribute(&background);
  const auto object = MakeRef<CTextObject>(body);
  const LongRect upright = object->GetPathBounds(&context);
  // An empty rectangle would give meaningless corners to turn, so the test ends here if nothing
  // was measured.
  ASSERT_FALSE(IsEmptyLongRect(upright));
  object->Rotate({0, 0}, 300);
  // Bounds were already worked out for the upright object; dropping them makes the next call
  // measure under the turned matrix.
  object->InvalidateBounds();
  const LongRect turned = object->GetPathBounds(&context);
  // All four corners are needed, since after a turn any of them may be the outermost on a side.
  // They are transformed in place, and their enclosing box is the expected result, with 2 units of
  // slack per side for rounding.
  std::array<LongPoint, 4> corners{{{upright.left, upright.top},
                                    {upright.right, upright.top},
                                    {upright.right, upright.bottom},
                                    {upright.left, upright.bottom}}};
  TransformPoints(corners, object->GetTransform().matrix);
  const LongRect expected = PointsBounds(corners);
  EXPECT_NEAR(turned.left, expected.left, 2);
  EXPECT_NEAR(turned.top, expected.top, 2);
  EXPECT_NEAR(turned.right, expected.right, 2);
  EXPECT_NEAR(turned.bottom, expected.bottom, 2);
}

}  // namespace
}  // namespace crv
