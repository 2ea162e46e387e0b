#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "base/engine_settings.h"
#include "render/context/render_context.h"
#include "render/text/font_choice.h"
#include "render/text/outline_cache.h"
#include "support/device/described_attributes.h"
#include "support/platform/canvas.h"
#include "support/render/ink_rows.h"
#include "support/render/text_engine.h"
#include "support/test_files.h"

namespace crv {
namespace {

// The engine with the screen's font list and memory context, and a context on a canvas.
class TextOutputTest : public ::testing::Test {
 protected:
  TextOutputTest() : context(canvas.dc()) {
    ClearOutlineCache();
    EXPECT_TRUE(context.SetFill(false, &black));
  }

  void Request(int32_t height, const char* face = "Liberation Sans", int16_t escapement = 0) {
    InitFontRecord({0, height}, 400, escapement, false, false, false, face, 0, 0, context.font);
  }

  ScopedTextEngine engine;
  Canvas canvas{400, 200};
  CRenderContext context;
  const DescribedFill black = SolidFill(kBlackColor);
};

// A device of the kind given, `size` pixels square, that draws TrueType text itself, measuring
// each character 20 pixels wide and 40 tall, and counts what it is asked to draw.
class TextCountingDevice final : public COutputDevice {
 public:
  TextCountingDevice(uint16_t kind, int32_t size) {
    caps.kind = kind;
    caps.widthPixels = caps.heightPixels = size;
    caps.textCaps = DCAPS_TRUETYPETEXT;
  }
  uint16_t SelectAttributes(const CFill*, const CLineStyle*, bool) override { return 3; }
  TextExtent GetTextExtent(std::span<const uint8_t> text) override {
    return {int32_t(text.size()) * 20, 40};
  }
  void TextOut(const LongPoint&, std::span<const uint8_t>, const int32_t*, const CFill*) override {
    ++texts;
    escapements.push_back(font ? font->escapement : -1);
  }
  bool DrawPolyPolygon(CElementList&) override { return ++outlines > 0; }
  int texts = 0;
  int outlines = 0;
  std::vector<int16_t> escapements;
};

// An object transform whose envelope stays undistorted: within a 1024th of its size it maps the
// rectangle `within` as the identity does, but no matrix can say so.
CObjectTransform Enveloped(const LongRect& within = {0, 0, 1000, 1000}) {
  CObjectTransform transform;
  CEnvelope& envelope = transform.envelopes.items.emplace_back();
  EXPECT_TRUE(InitEnvelope(within, 1, 1, false, envelope));
  return transform;
}

// Every drawing object pushes its transform, the identity too. What a matrix does to text the
// composite matrix tells: moved, scaled or turned text stays device text (turned by the
// escapement), mirrored or skewed text and text under an envelope become outlines.
TEST(TextOutputTransforms, ObjectTransformsKeepDeviceTextWhereAMatrixCanSayWhatTheyDo) {
  CObjectTransform turned;
  RotateAbout({0, 0}, 30 * std::numbers::pi / 180, turned.matrix);
  const struct {
    const char* name;
    std::vector<CObjectTransform> stack;
    bool deviceText;
    int16_t escapement;
  } cases[] = {
      {"empty stack", {}, true, 0},
      {"identity", {CObjectTransform{}}, true, 0},
      {"identities nested", {CObjectTransform{}, CObjectTransform{}}, true, 0},
      {"moved and scaled", {CObjectTransform{.matrix = {2, 0, 0, 3, 500, 700}}}, true, 0},
      {"turned", {turned}, true, 300},
      {"mirrored", {CObjectTransform{.matrix = {-1, 0, 0, 1, 900, 0}}}, false, 0},
      {"skewed", {CObjectTransform{.matrix = {1, 0, 0.5, 1, 0, 0}}}, false, 0},
      {"enveloped", {CObjectTransform{}, Enveloped()}, false, 0},
  };
  for (const auto& [name, stack, deviceText, escapement] : cases) {
    const ScopedTextEngine engine;
    CRenderContext context;
    auto display = MakeRef<TextCountingDevice>(DT_RASDISPLAY, 1000);
    const TextCountingDevice& seen = *display;
    ASSERT_TRUE(context.AttachDevice(RefPtr<COutputDevice>(std::move(display))));
    context.SetRenderFlags(RF_DRAW);
    const DescribedFill black = SolidFill(kBlackColor);
    ASSERT_TRUE(context.SetFill(false, &black));
    InitFontRecord({0, 40}, 400, 0, false, false, false, "Liberation Sans", 0, 0, context.font);
    for (const CObjectTransform& t : stack) ASSERT_TRUE(context.PushTransform(t));
    ASSERT_TRUE(context.DrawText({300, 300}, "Hello", -1, nullptr, nullptr));
    EXPECT_EQ(seen.texts, deviceText ? 1 : 0) << name;
    EXPECT_EQ(seen.outlines > 0, !deviceText) << name;
    if (deviceText && !seen.escapements.empty()) {
      EXPECT_EQ(seen.escapements.front(), escapement) << name;
    }
  }
}

// The bounds of device text are in world units, as those of every other drawing are: under an
// object transform that moves by (1000, 500) they move by as much.
TEST_F(TextOutputTest, DeviceTextIsBoundedInWorldUnitsUnderObjectTransforms) {
  Request(100);
  context.SetRenderFlags(RF_BOUNDS);
  ASSERT_TRUE(context.DrawText({40, 60}, "HEMNH", -1, nullptr, nullptr));
  ASSERT_EQ(context.fontValid, kChoiceDeviceText);
  const LongRect alone = context.bounds;
  ASSERT_TRUE(context.PushTransform(CObjectTransform{.matrix = {1, 0, 0, 1, 1000, 500}}));
  ASSERT_TRUE(context.DrawText({40, 60}, "HEMNH", -1, nullptr, nullptr));
  const LongRect moved = context.bounds;
  (void)context.PopTransform();
  ASSERT_GT(alone.right - alone.left, 300);
  EXPECT_EQ(moved.left, alone.left + 1000);
  EXPECT_EQ(moved.top, alone.top + 500);
  EXPECT_EQ(moved.right, alone.right + 1000);
  EXPECT_EQ(moved.bottom, alone.bottom + 500);
}

// Device text that would cross a raster printer's page edge is drawn as outlines, unless
// PCLBorderTextAsCurves is 0.
TEST(TextOutputSettings, PCLBorderTextAsCurvesDrawsTextAcrossThePageEdgeAsOutlines) {
  const struct {
    const char* settings;
    int32_t x;
    bool deviceText;
  } cases[] = {
      {"", 10, true}, {"", 150, false}, {"[Crvgre]\nPCLBorderTextAsCurves=0\n", 150, true}};
  for (const auto& [settings, x, deviceText] : cases) {
    const ScopedSettings files({{"crv.ini", settings}});
    {
      const ScopedTextEngine engine;
      CRenderContext context;
      auto printer = MakeRef<TextCountingDevice>(DT_RASPRINTER, 200);
      const TextCountingDevice& seen = *printer;
      ASSERT_TRUE(context.AttachDevice(RefPtr<COutputDevice>(std::move(printer))));
      context.SetRenderFlags(RF_DRAW | RF_DEVICE_COORDS);
      const DescribedFill black = SolidFill(kBlackColor);
      ASSERT_TRUE(context.SetFill(false, &black));
      InitFontRecord({0, 40}, 400, 0, false, false, false, "Liberation Sans", 0, 0, context.font);
      ASSERT_TRUE(context.DrawText({x, 100}, "Hello", -1, nullptr, nullptr));
      EXPECT_EQ(seen.texts, deviceText ? 1 : 0) << settings << " at " << x;
      EXPECT_EQ(seen.outlines > 0, !deviceText) << settings << " at " << x;
    }
    // A missing key keeps the value held.
    Settings() = EngineSettings{};
  }
}

TEST_F(TextOutputTest, WorldUnitMetricsAndExtentsScaleExactly) {
  ASSERT_NE(context.device, nullptr);
  context.SetRenderFlags(RF_DRAW | RF_DEVICE_COORDS);
  Request(1000);
  FontMetrics metrics;
  ASSERT_TRUE(context.GetTextMetrics(metrics, true));
  EXPECT_EQ(metrics.ascent, 905);
  EXPECT_EQ(metrics.descent, 212);
  const LongPoint hello = context.MeasureText("Hello", -1);
  EXPECT_EQ(hello.x, 2278);
  Request(2000);
  FontMetrics twice;
  ASSERT_TRUE(context.GetTextMetrics(twice, true));
  EXPECT_EQ(twice.ascent, 2 * metrics.ascent);
  EXPECT_EQ(twice.descent, 2 * metrics.descent);
  EXPECT_EQ(context.MeasureText("Hello", -1).x, 2 * hello.x);
  // The tallest line and the widest, not their sum.
  const LongPoint lines = context.MeasureText("Hello\r\nHe", -1);
  EXPECT_EQ(lines.x, 2 * hello.x);
  EXPECT_EQ(lines.y, context.MeasureText("He", -1).y);
}

TEST_F(TextOutputTest, ZeroHeightDrawsNothingAndKeepsTheChoice) {
  Request(40);
  ASSERT_TRUE(context.DrawText({10, 10}, "Hi", -1, nullptr, nullptr));
  const uint16_t state = context.fontState, valid = context.fontValid;
  const FontRecord chosen = context.deviceFont;
  canvas.Fill(0xFFFFFF);
  Request(0);
  EXPECT_TRUE(context.DrawText({10, 10}, "Hi", -1, nullptr, nullptr));
  EXPECT_EQ(canvas.Picture().find('#'), std::string::npos);
  EXPECT_EQ(context.fontState, state);
  EXPECT_EQ(context.fontValid, valid);
  EXPECT_EQ(context.deviceFont, chosen);
}

TEST_F(TextOutputTest, AnUnlistedFaceBecomesTheDefaultFace) {
  Request(40, "No Such Face Anywhere");
  EXPECT_NE(ChooseFont(false, 0, context), kChoiceNothing);
  EXPECT_STREQ(context.deviceFont.face.data(), "Arial");
}

// Bounds of text drawn as outlines take in every character, as device text's do.
TEST_F(TextOutputTest, TextDrawnAsOutlinesIsBoundedWhole) {
  Request(100);
  context.SetRenderFlags(RF_BOUNDS);
  ASSERT_TRUE(context.DrawText({40, 60}, "HEMNH", -1, nullptr, nullptr));
  const LongRect device = context.bounds;
  // An envelope on the transform stack sends text through its outlines.
  ASSERT_TRUE(context.PushTransform(Enveloped()));
  ASSERT_TRUE(context.DrawText({40, 60}, "HEMNH", -1, nullptr, nullptr));
  const LongRect outlines = context.bounds;
  (void)context.PopTransform();
  ASSERT_GT(device.right - device.left, 300);
  // The ink lies within a side bearing of the advances' box.
  EXPECT_NEAR(outlines.left, device.left, 15);
  EXPECT_NEAR(outlines.right, device.right, 15);
}

InkRows InkOf(const Canvas& canvas) {
  return FindInkRows(canvas.width(), canvas.height(),
                     [&](int x, int y) { return canvas.At(x, y) != 0xFFFFFF; });
}

// Underline and strike-out show on text drawn as device text and as outlines: the underline below
// the letters, the strike-out across them.
TEST_F(TextOutputTest, UnderlineAndStrikeOutShowWhateverDrawsTheText) {
  enum class Way { DeviceText, Outlines };
  const auto draw = [&](Way way, uint8_t style) {
    Canvas canvas(400, 200);
    CRenderContext c(canvas.dc());
    EXPECT_TRUE(c.SetFill(false, &black));
    InitFontRecord({0, 100}, 400, 0, false, style & kFontUnderline, style & kFontStrikeOut,
                   "Liberation Sans", 0, 0, c.font);
    if (way == Way::Outlines) {
      EXPECT_TRUE(c.PushTransform(Enveloped()));
    }
    EXPECT_TRUE(c.DrawText({40, 40}, "HEMNH", -1, nullptr, nullptr));
    EXPECT_EQ(c.fontValid == kChoiceDeviceText && !c.transforms.stack.envelopeEntries,
              way == Way::DeviceText);
    canvas.Save("text-bars-" + std::to_string(int(way)) + "-" + std::to_string(style));
    return InkOf(canvas);
  };
  for (const Way way : {Way::DeviceText, Way::Outlines}) {
    const InkRows plain = draw(way, 0);
    ASSERT_GT(plain.right - plain.left, 200) << int(way);
    EXPECT_TRUE(plain.barRows.empty()) << int(way);
    const InkRows underlined = draw(way, kFontUnderline);
    ASSERT_FALSE(underlined.barRows.empty()) << int(way);
    for (const int y : underlined.barRows) EXPECT_GT(y, plain.bottom) << int(way);
    EXPECT_NEAR(underlined.left, plain.left, 12) << int(way);
    const InkRows struck = draw(way, kFontStrikeOut);
    ASSERT_FALSE(struck.barRows.empty()) << int(way);
    EXPECT_EQ(struck.bottom, plain.bottom) << int(way);
    for (const int y : struck.barRows) {
      EXPECT_GT(y, plain.top + (plain.bottom - plain.top) / 4) << int(way);
      EXPECT_LT(y, plain.bottom - (plain.bottom - plain.top) / 4) << int(way);
    }
  }
}

// Each line of a text starts a line height of the requested font below the one before: the
// height and external leading in world units, whatever the size of the font on the device.
TEST(TextOutputLines, LinesFollowOneAnotherByTheRequestedFontsLineHeight) {
  for (const bool outlines : {false, true}) {
    const ScopedTextEngine engine;
    Canvas canvas(400, 400);
    CRenderContext c(canvas.dc());
    ASSERT_TRUE(c.SetUnitsPerInch(WORLD_UNITS_PER_INCH, false));
    const DescribedFill black = SolidFill(kBlackColor);
    ASSERT_TRUE(c.SetFill(false, &black));
    InitFontRecord({0, 5080}, 400, 0, false, false, false, "Liberation Sans", 0, 0, c.font);
    FontMetrics metrics;
    ASSERT_TRUE(c.GetTextMetrics(metrics, true));
    if (outlines) {
      ASSERT_TRUE(c.PushTransform(Enveloped({0, 0, 50000, 50000})));
    }
    ASSERT_TRUE(c.DrawText({2540, 2540}, "HH\r\nHH", -1, nullptr, nullptr));
    canvas.Save("text-lines-" + std::to_string(outlines));
    // The tops of the two bands of ink, in pixels of 96 to the inch.
    std::vector<int> tops;
    bool inked = false;
    for (int y = 0; y < canvas.height(); ++y) {
      bool row = false;
      for (int x = 0; x < canvas.width(); ++x) row |= canvas.At(x, y) != 0xFFFFFF;
      if (row && !inked) tops.push_back(y);
      inked = row;
    }
    ASSERT_EQ(tops.size(), 2u) << outlines;
    const double line = (metrics.height + metrics.externalLeading) * 96.0 / WORLD_UNITS_PER_INCH;
    EXPECT_NEAR(tops[1] - tops[0], line, 1.5) << outlines;
  }
}

// Outlines drawn by the engine and device text cover the same pixels.
TEST_F(TextOutputTest, OutlineTextSharesItsInkWithDeviceText) {
  for (const int16_t escapement : {int16_t(0), int16_t(300)}) {
    Request(100, "Liberation Sans", escapement);
    Canvas device(400, 200), outline(400, 200);
    CRenderContext onDevice(device.dc()), onOutline(outline.dc());
    for (CRenderContext* c : {&onDevice, &onOutline}) {
      c->font = context.font;
      EXPECT_TRUE(c->SetFill(false, &black));
    }
    ASSERT_TRUE(onDevice.DrawText({40, 60}, "Hag", -1, nullptr, nullptr));
    ASSERT_EQ(onDevice.fontValid, kChoiceDeviceText);
    CElementList list;
    ASSERT_TRUE(onOutline.TextToElements(list, {40, 60}, "Hag", -1, nullptr, 1));
    ASSERT_FALSE(list.empty());
    for (const CGraphicElement& e : list.elements) EXPECT_EQ(e.kind, GraphicElementKind::Bezier);
    ASSERT_TRUE(onOutline.RenderElements(list));
    size_t both = 0, either = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 400; ++x) {
        const bool a = device.At(x, y) != 0xFFFFFF, b = outline.At(x, y) != 0xFFFFFF;
        both += a && b;
        either += a || b;
      }
    ASSERT_GT(either, 0u);
    // Outlines are scaled from a 1000-unit em with truncating division and sit about a pixel
    // above and left of the device's hinted baseline and advances: at 100 pixels that costs the
    // edges of every stroke.
    EXPECT_GE(double(both) / double(either), 0.75) << escapement;
    // Moved back by that pixel, the outlines share 85% of the device's ink.
    double best = 0;
    for (const auto& [dx, dy] : {std::pair{-1, -1}, {-1, 0}, {0, -1}}) {
      size_t shiftedBoth = 0, shiftedEither = 0;
      for (int y = 1; y < 200; ++y)
        for (int x = 1; x < 400; ++x) {
          const bool a = device.At(x, y) != 0xFFFFFF;
          const bool b = outline.At(x + dx, y + dy) != 0xFFFFFF;
          shiftedBoth += a && b;
          shiftedEither += a || b;
        }
      best = std::max(best, double(shiftedBoth) / double(shiftedEither));
    }
    EXPECT_GE(best, 0.85) << escapement;
    device.Save("text-device-" + std::to_string(escapement));
    outline.Save("text-outline-" + std::to_string(escapement));
  }
}

TEST_F(TextOutputTest, FlattenedOutlinesBecomePolygons) {
  context.SetRenderFlags(RF_DRAW | RF_DEVICE_COORDS);
  Request(1000);
  CElementList list;
  ASSERT_TRUE(context.TextToElements(list, {0, 0}, "o", -1, nullptr, 0));
  ASSERT_EQ(list.size(), 2u);
  for (const CGraphicElement& e : list.elements) {
    EXPECT_EQ(e.kind, GraphicElementKind::Polyline);
    EXPECT_TRUE(e.closed);
  }
}

TEST_F(TextOutputTest, TheOutlineCacheReplacesItsOldestEntry) {
  context.SetRenderFlags(RF_DRAW | RF_DEVICE_COORDS);
  Request(1000);
  CPolyPolygon outline;
  for (uint16_t code = 33; code < 33 + kOutlineCacheEntries; ++code)
    ASSERT_TRUE(GetCharOutline(context, nullptr, true, OutlineForm::Bezier, code, outline));
  const size_t misses = OutlineCacheMisses();
  ASSERT_TRUE(GetCharOutline(context, nullptr, true, OutlineForm::Bezier, 33, outline));
  EXPECT_EQ(OutlineCacheMisses(), misses);
  // The 53rd character takes the place of the first, the oldest.
  ASSERT_TRUE(GetCharOutline(context, nullptr, true, OutlineForm::Bezier, 33 + 52, outline));
  ASSERT_TRUE(GetCharOutline(context, nullptr, true, OutlineForm::Bezier, 34, outline));
  EXPECT_EQ(OutlineCacheMisses(), misses + 1);
  ASSERT_TRUE(GetCharOutline(context, nullptr, true, OutlineForm::Bezier, 33, outline));
  EXPECT_EQ(OutlineCacheMisses(), misses + 2);
}

// An independent reader reads what the context's device text draws.
TEST_F(TextOutputTest, TesseractReadsUprightDeviceText) {
  Request(100);
  ASSERT_TRUE(context.DrawText({30, 40}, "Quick", -1, nullptr, nullptr));
  ASSERT_EQ(context.fontValid, kChoiceDeviceText);
  canvas.Save("text-device-read");
  const std::string read = RecogniseText(BuildPath("pictures/text-device-read.png"));
  EXPECT_NE(read.find("Quick"), std::string::npos) << read;
}

}  // namespace
}  // namespace crv
