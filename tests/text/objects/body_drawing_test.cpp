#include "text/objects/body_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <vector>

#include "device/font_record.h"
#include "model/primitives/path_primitive.h"
#include "model/primitives/rect_primitive.h"
#include "support/device/described_attributes.h"
#include "support/model/riff_builder.h"
#include "support/model/scoped_registry.h"
#include "support/platform/canvas.h"
#include "support/render/text_engine.h"
#include "support/text/objects/test_texts.h"
#include "text/objects/frame_reference.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"
#include "text/objects/text_formats.h"
#include "text/objects/text_object.h"

namespace crv {
namespace {

// Ink of a canvas: its bounding box and the columns where ink starts after white (one for each
// letter H, whose bar joins its stems).
struct Ink {
  LongRect box = kEmptyLongRect;
  std::vector<int> stems;
};

Ink InkOf(const Canvas& canvas) {
  Ink ink;
  bool previous = false;
  for (int x = 0; x < canvas.width(); ++x) {
    bool column = false;
    for (int y = 0; y < canvas.height(); ++y) {
      if (canvas.At(x, y) == 0xFFFFFF) continue;
      column = true;
      ink.box = {std::min(ink.box.left, x), std::min(ink.box.top, y), std::max(ink.box.right, x),
                 std::max(ink.box.bottom, y)};
    }
    if (column && !previous) ink.stems.push_back(x);
    previous = column;
  }
  return ink;
}

// A context on a canvas at 100 world units a pixel, filling text black.
class BodyDrawingTest : public ::testing::Test {
 protected:
  BodyDrawingTest() : context(canvas.dc()) {
    context.SetViewMatrix({0.01, 0, 0, 0.01, 0, 0});
    EXPECT_TRUE(context.SetFill(false, &black));
  }

  const ScopedRegistry registry;
  ScopedTextEngine engine;
  Canvas canvas{400, 250};
  CRenderContext context;
  const DescribedFill black = SolidFill(kBlackColor);
};

TEST_F(BodyDrawingTest, PlainAndEngineTextSitOnTheSameBaselineAndAdvances) {
  const FontRecord font = TestFont(10000);
  CTextBody plain("HH", &font, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  plain.settings().anchor = {5000, 5000};
  ASSERT_TRUE(plain.isPlain());
  ASSERT_TRUE(plain.Draw(context, 0, 1));
  canvas.Save("text-body-plain-HH");
  const Ink plainInk = InkOf(canvas);
  // The baseline 10000 below the anchor; the second origin 7222 after the first.
  EXPECT_NEAR(plainInk.box.bottom, 150, 1);
  ASSERT_EQ(plainInk.stems.size(), 2u);
  EXPECT_NEAR(plainInk.stems[1] - plainInk.stems[0], 72.22, 1);

  canvas.Fill(0xFFFFFF);
  const ParagraphFormat paragraph;
  CTextBody composed("HH", &font, nullptr, nullptr, nullptr, &paragraph, nullptr, nullptr);
  ASSERT_FALSE(composed.isPlain());
  composed.PlaceFrame({5000, 5000}, 5, 2);
  ASSERT_TRUE(composed.Draw(context, 0, 1));
  canvas.Save("text-body-engine-HH");
  const Ink engineInk = InkOf(canvas);
  ASSERT_EQ(engineInk.stems.size(), 2u);
  for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(engineInk.stems[i], plainInk.stems[i], 1) << i;
  EXPECT_NEAR(engineInk.box.top, plainInk.box.top, 1);
  EXPECT_NEAR(engineInk.box.bottom, plainInk.box.bottom, 1);
}

TEST_F(BodyDrawingTest, PlainAlignmentsMoveTheTextByItsMeasuredExtent) {
  const FontRecord font = TestFont(4000);
  CTextBody plain("HH", &font, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  plain.settings().anchor = {20000, 12000};
  ASSERT_TRUE(plain.Draw(context, 0, 1));
  const Ink left = InkOf(canvas);
  canvas.Fill(0xFFFFFF);
  plain.settings().alignment = 0;
  plain.settings().verticalAlignment = 1;
  ASSERT_TRUE(plain.Draw(context, 0, 1));
  const Ink centred = InkOf(canvas);
  context.font = font;
  const LongPoint extent = context.MeasureText("HH", 2);
  EXPECT_NEAR(left.box.left - centred.box.left, extent.x / 200.0, 1);
  EXPECT_NEAR(left.box.top - centred.box.top, extent.y / 200.0, 1);
}

TEST_F(BodyDrawingTest, BoundsOfPointTextAreTheDrawnTextsAndNothingReachesTheDevice) {
  const FontRecord font = TestFont(10000);
  const ParagraphFormat paragraph;
  CTextBody body("HH", &font, nullptr, nullptr, nullptr, &paragraph, nullptr, nullptr);
  body.PlaceFrame({5000, 5000}, 5, 2);
  LongRect bounds;
  body.GetBounds(&context, bounds, BoundsMode::Drawn, 0);
  EXPECT_EQ(InkOf(canvas).stems.size(), 0u);
  ASSERT_TRUE(bounds.right > bounds.left && bounds.bottom > bounds.top);
  ASSERT_TRUE(body.Draw(context, 0, 1));
  const Ink ink = InkOf(canvas);
  // The cells of the glyphs hold their ink.
  EXPECT_LE(bounds.left / 100, ink.box.left);
  EXPECT_GE(bounds.right / 100 + 1, ink.box.right);
  EXPECT_LE(bounds.top / 100, ink.box.top);
  EXPECT_GE(bounds.bottom / 100 + 1, ink.box.bottom);
  EXPECT_NEAR(bounds.left, 5000, 100);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// Plain and engine text drawn through their objects under one turned matrix cover the same
// pixels, within the pixel that their roundings may differ by.
TEST_F(BodyDrawingTest, TurnedPlainAndEngineTextAgreeUnderTheObjectsMatrix) {
  const FontRecord font = TestFont(6000);
  const ParagraphFormat paragraph;
  auto plainBody =
      MakeRef<CTextBody>("HH", &font, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  plainBody->settings().anchor = {8000, 8000};
  auto engineBody =
      MakeRef<CTextBody>("HH", &font, nullptr, nullptr, nullptr, &paragraph, nullptr, nullptr);
  engineBody->PlaceFrame({8000, 8000}, 5, 2);
  const double angle = 30 * std::numbers::pi / 180;
  const CObjectTransform turned{
      {std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 2000, -2000}, {}};
  std::vector<Canvas*> canvases;
  Canvas plainCanvas(400, 250), engineCanvas(400, 250);
  const std::pair<RefPtr<CTextBody>, Canvas*> cases[] = {{plainBody, &plainCanvas},
                                                         {engineBody, &engineCanvas}};
  for (const auto& [body, target] : cases) {
    auto object = MakeRef<CTextObject>(body);
    object->SetTransform(turned);
    CRenderContext on(target->dc());
    on.SetViewMatrix({0.01, 0, 0, 0.01, 0, 0});
    ASSERT_TRUE(on.SetFill(false, &black));
    ASSERT_TRUE(object->Draw(on, 0, 0));
  }
  plainCanvas.Save("text-object-turned-plain");
  engineCanvas.Save("text-object-turned-engine");
  size_t both = 0, either = 0;
  for (int y = 1; y + 1 < 250; ++y)
    for (int x = 1; x + 1 < 400; ++x) {
      auto inkNear = [&](const Canvas& c) {
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (c.At(x + dx, y + dy) != 0xFFFFFF) return true;
        return false;
      };
      const bool a = plainCanvas.At(x, y) != 0xFFFFFF, b = engineCanvas.At(x, y) != 0xFFFFFF;
      either += a || b;
      // Every inked pixel of one has ink within a pixel in the other.
      both += (!a || inkNear(engineCanvas)) && (!b || inkNear(plainCanvas)) && (a || b);
    }
  ASSERT_GT(either, 200u);
  EXPECT_EQ(both, either);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

const AttributeRecord kCream{.code = 194, .data = FromHex("02 00 01 00 00 00 00 00 FF F0 BE")};
const AttributeRecord kNoFill{.code = 194, .data = FromHex("06 00 01 00")};
constexpr uint32_t kCreamPixel = 0xFFF0BE;

TEST_F(BodyDrawingTest, ABackgroundFillPaintsTheTextsBoxOrItsFrameShape) {
  const FontRecord font = TestFont(3000);
  const struct {
    const AttributeRecord* background;
    bool framed;
    bool painted;
  } cases[] = {{&kCream, false, true}, {&kNoFill, false, false}, {&kCream, true, true}};
  for (const auto& row : cases) {
    canvas.Fill(0xFFFFFF);
    const ParagraphFormat paragraph;
    auto body =
        row.framed
            ? MakeRef<CTextBody>("HH", &font, nullptr, nullptr, nullptr, &paragraph, nullptr,
                                 MakeRef<CRectPrimitive>(LongRect{2000, 2000, 30000, 20000}, 0))
            : MakeRef<CTextBody>("HH", &font, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    body->settings().anchor = {2000, 2000};
    body->settings().attributes.fourthAttribute = *row.background;
    ASSERT_TRUE(body->Draw(context, 0, 1)) << row.framed;
    canvas.Save(std::string("text-body-background-") + (row.framed ? "framed" : "plain") +
                (row.painted ? "" : "-none"));
    size_t cream = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 70; ++x) cream += canvas.At(x, y) == kCreamPixel;
    EXPECT_EQ(cream > 400, row.painted) << row.framed;
    // The frame is painted far below the text too.
    if (row.framed) {
      EXPECT_EQ(canvas.At(250, 180), kCreamPixel);
    }
  }
}

TEST_F(BodyDrawingTest, ADrawOverrideCollectsTheOutlinesAndDrawsNothing) {
  const FontRecord font = TestFont(3000);
  const ParagraphFormat paragraph;
  auto body = MakeRef<CTextBody>("HH", &font, nullptr, nullptr, nullptr, &paragraph, nullptr,
                                 MakeRef<CRectPrimitive>(LongRect{2000, 2000, 30000, 20000}, 0));
  CElementList outlines;
  ASSERT_TRUE(body->DrawWithOverride(context, &outlines, 1));
  EXPECT_TRUE(InkOf(canvas).stems.empty());
  ASSERT_FALSE(outlines.empty());
  LongRect box = kEmptyLongRect;
  ElementListBounds(box, outlines);
  EXPECT_GE(box.left, 2000);
  EXPECT_LE(box.right, 2000 + 2 * 2200);
  EXPECT_EQ(body->holder()->drawOverride, nullptr);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

std::vector<LongRect>& ToldAreas() {
  static std::vector<LongRect> areas;
  return areas;
}

void RecordArea(CTextBody&, const LongRect& area) { ToldAreas().push_back(area); }

TEST_F(BodyDrawingTest, FrameUpdatesKeepTheTextBoxAndTellTheHostTheWorldArea) {
  const FontRecord font = TestFont(1000);
  const ParagraphFormat paragraph;
  auto body = MakeRef<CTextBody>("HH", &font, nullptr, nullptr, nullptr, &paragraph, nullptr,
                                 MakeRef<CRectPrimitive>(LongRect{2000, 3000, 12000, 9000}, 0));
  TextFrameGeometry& geometry = *body->settings().frameRef->geometry;
  ASSERT_EQ(geometry.frameRect, (LongRect{2000, 3000, 12000, 9000}));
  ToldAreas().clear();
  body->holder()->redrawNotify = &RecordArea;
  FrameUpdate updates[2];
  updates[0].frame = body->engineFrame();
  updates[0].hostData = reinterpret_cast<uintptr_t>(&geometry);
  updates[0].textBounds = {10, 20, 3000, 1500};
  updates[0].removedArea = {100, 200, 300, 400};
  ApplyFrameUpdates(*body->holder(), 0, updates, body.get(), false);
  EXPECT_EQ(geometry.textRect, (LongRect{2010, 3020, 5010, 4520}));
  ASSERT_EQ(ToldAreas().size(), 1u);
  EXPECT_EQ(ToldAreas()[0], (LongRect{2100, 3200, 2400, 3600}));
  // An empty area of framed text stands for the whole frame.
  updates[0].removedArea = {};
  ApplyFrameUpdates(*body->holder(), 0, updates, body.get(), false);
  ASSERT_EQ(ToldAreas().size(), 2u);
  EXPECT_EQ(ToldAreas()[1], geometry.frameRect);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// The colours of the ink drawn: how many pixels of each.
std::map<uint32_t, size_t> InkColours(const Canvas& canvas) {
  std::map<uint32_t, size_t> colours;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x)
      if (canvas.At(x, y) != 0xFFFFFF) ++colours[canvas.At(x, y)];
  return colours;
}

TEST_F(BodyDrawingTest, AFillImposedByTheParentsReplacesTheTextsOwn) {
  const FontRecord font = TestFont(5000);
  const ParagraphFormat paragraph;
  const AttributeRecord red{.code = 194, .data = FromHex("02 00 01 00 00 00 00 00 C8 00 00")};
  auto plain = MakeRef<CTextBody>("HH", &font, &red, nullptr, nullptr, nullptr, nullptr, nullptr);
  plain->settings().anchor = {2000, 2000};
  auto composed =
      MakeRef<CTextBody>("HH", &font, &red, nullptr, nullptr, &paragraph, nullptr, nullptr);
  composed->PlaceFrame({2000, 2000}, 5, 2);
  for (const auto& body : {plain, composed})
    for (const uint32_t flags : {uint32_t{0}, uint32_t{kAttributeFill}}) {
      canvas.Fill(0xFFFFFF);
      ASSERT_TRUE(body->Draw(context, flags, 1));
      const auto colours = InkColours(canvas);
      const uint32_t wanted = flags ? 0x000000 : 0xC80000;
      ASSERT_TRUE(colours.count(wanted)) << body->isPlain() << " " << flags;
      EXPECT_GT(colours.at(wanted), 200u);
      EXPECT_FALSE(colours.count(flags ? 0xC80000 : 0x000000)) << body->isPlain() << " " << flags;
    }
}

}  // namespace
}  // namespace crv
