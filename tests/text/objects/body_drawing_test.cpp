#include "text/objects/body_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <vector>

#include "base/scope_guard.h"
#include "device/font_record.h"
#include "device/postscript/ps_device.h"
#include "model/object_geometry.h"
#include "model/objects/group.h"
#include "model/objects/path_shape.h"
#include "model/primitives/line_primitive.h"
#include "model/primitives/path_primitive.h"
#include "model/primitives/rect_primitive.h"
#include "model/service_registry.h"
#include "render/text/font_metrics_cache.h"
#include "support/device/described_attributes.h"
#include "support/model/riff_builder.h"
#include "support/model/scoped_registry.h"
#include "support/platform/canvas.h"
#include "support/png_file.h"
#include "support/render/text_engine.h"
#include "support/test_files.h"
#include "support/text/objects/test_texts.h"
#include "text/objects/frame_reference.h"
#include "text/objects/path_layout.h"
#include "text/objects/run_format.h"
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
  ScopedTextEngine engine{true};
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
  // The face's advance of H is 1479 of its 2048 units.
  EXPECT_NEAR(GetCachedCharWidth('H', font, &context).x, 10000.0 * 1479 / 2048, 36);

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
  ApplyFrameUpdates(*body->holder(), nullptr, updates, body.get(), false);
  EXPECT_EQ(geometry.textRect, (LongRect{2010, 3020, 5010, 4520}));
  ASSERT_EQ(ToldAreas().size(), 1u);
  EXPECT_EQ(ToldAreas()[0], (LongRect{2100, 3200, 2400, 3600}));
  // An empty area of framed text stands for the whole frame.
  updates[0].removedArea = {};
  ApplyFrameUpdates(*body->holder(), nullptr, updates, body.get(), false);
  ASSERT_EQ(ToldAreas().size(), 2u);
  EXPECT_EQ(ToldAreas()[1], geometry.frameRect);
  // Vertical text: an empty area takes the last box, reaches across the text box and stops at
  // the frame's width.
  body->holder()->directionWords[1] = 3;
  updates[0].caretBox = {50, 60, 70, 80};
  updates[0].width = 2000;
  ApplyFrameUpdates(*body->holder(), nullptr, updates, body.get(), false);
  ASSERT_EQ(ToldAreas().size(), 3u);
  EXPECT_EQ(ToldAreas()[2], (LongRect{2010, 3020, 4000, 4520}));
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

// A text drawn once and then given another fill, outline or effect draws with the new one.
TEST_F(BodyDrawingTest, AttributesSetAfterADrawAreTheOnesDrawnNext) {
  const FontRecord font = TestFont(5000);
  const ParagraphFormat paragraph;
  const AttributeRecord red{.code = 194, .data = FromHex("02 00 01 00 00 00 00 00 C8 00 00")};
  const AttributeRecord blue{.code = 194, .data = FromHex("02 00 01 00 00 00 00 00 00 00 C8")};
  const AttributeRecord noLine{.code = 192, .data = FromHex("05 00 01 00")};
  auto composed =
      MakeRef<CTextBody>("HH", &font, &red, &noLine, nullptr, &paragraph, nullptr, nullptr);
  composed->PlaceFrame({2000, 2000}, 5, 2);
  ASSERT_TRUE(composed->Draw(context, 0, 1));
  EXPECT_TRUE(InkColours(canvas).count(0xC80000));
  composed->SetFill(&blue);
  canvas.Fill(0xFFFFFF);
  ASSERT_TRUE(composed->Draw(context, 0, 1));
  const auto colours = InkColours(canvas);
  EXPECT_TRUE(colours.count(0x0000C8));
  EXPECT_FALSE(colours.count(0xC80000));
}

TEST_F(BodyDrawingTest, AFillImposedByTheParentsReplacesTheTextsOwn) {
  const FontRecord font = TestFont(5000);
  const ParagraphFormat paragraph;
  const AttributeRecord red{.code = 194, .data = FromHex("02 00 01 00 00 00 00 00 C8 00 00")};
  // No outline: the context's default pen would stroke the letters.
  const AttributeRecord noLine{.code = 192, .data = FromHex("05 00 01 00")};
  auto plain = MakeRef<CTextBody>("HH", &font, &red, &noLine, nullptr, nullptr, nullptr, nullptr);
  plain->settings().anchor = {2000, 2000};
  auto composed =
      MakeRef<CTextBody>("HH", &font, &red, &noLine, nullptr, &paragraph, nullptr, nullptr);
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

namespace crv {
namespace {

TEST_F(BodyDrawingTest, TheSelectionOfPathTextFollowsItsGlyphs) {
  const RefPtr<CTextBody> body = TestPointText("HILL", 3000);
  const auto path = MakeRef<CLinePrimitive>(LongPoint{2000, 20000}, LongPoint{30000, 4000});
  ASSERT_TRUE(body->SetFrameGeometry(path, kPathRotated << kPathOrientationShift, 1, 0,
                                     kDefaultObjectTransform, 0, 0));
  ASSERT_TRUE(body->Draw(context, 0, 1));
  const auto& matrices = body->settings().glyphMatrices;
  ASSERT_EQ(matrices.size(), 4u);
  canvas.Fill(0xFFFFFF);
  CTextBlock& holder = *body->holder();
  const TextPosition* whole = nullptr;
  ASSERT_EQ(TESelectAtPoint(holder.engine(), body->engineFrame(), 0, 0, 6, &whole), TE_OK);
  holder.position = whole;
  holder.measureContext = &context;
  InvertPathSelection(holder, 3000);
  holder.measureContext = nullptr;
  canvas.Save("text-path-selection");
  const Ink ink = InkOf(canvas);
  ASSERT_FALSE(ink.stems.empty());
  // The band covers every glyph's origin, and no more than a glyph's height around them.
  for (const CMatrix& m : matrices) {
    EXPECT_GE(m.tx / 100, ink.box.left - 2);
    EXPECT_LE(m.tx / 100, ink.box.right + 2);
    EXPECT_GE(m.ty / 100, ink.box.top - 2);
    EXPECT_LE(m.ty / 100, ink.box.bottom + 2);
  }
  EXPECT_LT(ink.box.bottom - ink.box.top, 200);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// While typing at the end of text on a path, a redraw draws only the characters not drawn yet.
TEST_F(BodyDrawingTest, TypingAtTheEndOfPathTextDrawsOnlyTheNewCharacters) {
  const RefPtr<CTextBody> body = TestPointText("HHLL", 3000);
  const auto path = MakeRef<CLinePrimitive>(LongPoint{2000, 20000}, LongPoint{30000, 20000});
  ASSERT_TRUE(body->SetFrameGeometry(path, 0, 1, 0, kDefaultObjectTransform, 0, 0));
  const auto inkPixels = [&] {
    size_t count = 0;
    for (const auto& [colour, pixels] : InkColours(canvas)) count += pixels;
    return count;
  };
  ASSERT_TRUE(body->Draw(context, 0, 1));
  const size_t all = inkPixels();
  CTextBlock& holder = *body->holder();
  TextEngine& engine = holder.engine();
  const TextPosition* whole = nullptr;
  ASSERT_EQ(TESelectAtPoint(engine, body->engineFrame(), 0, 0, 6, &whole), TE_OK);
  CaretInfo anchor, active;
  ASSERT_EQ(TEGetSelectionInfo(engine, whole, &anchor, &active), TE_OK);
  for (const bool atEnd : {true, false}) {
    const CaretInfo& caret = atEnd ? active : anchor;
    ASSERT_EQ(TESetSelectionInfo(engine, caret, caret, &holder.position), TE_OK);
    body->settings().pendingRedraws = 1;
    holder.pathCharsDrawn = 2;
    canvas.Fill(0xFFFFFF);
    ASSERT_TRUE(body->Draw(context, 0, 1));
    // The two L's have less ink than the two H's before them.
    if (atEnd)
      EXPECT_LT(inkPixels(), all / 2);
    else
      EXPECT_EQ(inkPixels(), all);
    holder.position = nullptr;
  }
}

// Text on a path that comes to a single point, of itself or scaled down by its object's transform,
// has nowhere to go: it draws nothing, and neither the draw nor the measure fails.
TEST_F(BodyDrawingTest, PathTextOnAPathOfNoLengthDrawsNothingAndSucceeds) {
  const CObjectTransform dot{{0.00001, 0, 0, 0.00001, 0, 0}, {}};
  const struct {
    LongPoint end;
    const CObjectTransform* transform;
  } cases[] = {{{2000, 20000}, &kDefaultObjectTransform}, {{30000, 20000}, &dot}};
  for (const auto& [end, transform] : cases) {
    const RefPtr<CTextBody> body = TestPointText("HHLL", 3000);
    const auto path = MakeRef<CLinePrimitive>(LongPoint{2000, 20000}, end);
    if (!body->SetFrameGeometry(path, 0, 1, 0, *transform, 0, 0)) continue;
    canvas.Fill(0xFFFFFF);
    EXPECT_TRUE(body->Draw(context, 0, 1)) << end.x;
    EXPECT_TRUE(InkColours(canvas).empty()) << end.x;
    LongRect bounds{1, 2, 3, 4};
    body->GetBounds(&context, bounds, BoundsMode::Drawn, 0);
    EXPECT_TRUE(IsEmptyLongRect(bounds)) << end.x;
  }
}

// The caret of path text is as tall as the font of the character before it, counted past the
// items that are no characters.
TEST_F(BodyDrawingTest, APathCaretTakesTheHeightOfTheCharacterBeforeIt) {
  const FontRecord font = TestFont(3000);
  const ParagraphFormat paragraph;
  const AttributeRecord red{.code = 194, .data = FromHex("02 00 01 00 00 00 00 00 C8 00 00")};
  const AttributeRecord blue{.code = 194, .data = FromHex("02 00 01 00 00 00 00 00 00 00 C8")};
  auto body =
      MakeRef<CTextBody>("", &font, nullptr, nullptr, nullptr, &paragraph, nullptr, nullptr);
  body->AppendText("a", &red, nullptr);
  body->AppendText("b", &blue, nullptr);
  body->FlushAppendedText();
  CTextBlock& holder = *body->holder();
  TextEngine& engine = holder.engine();
  // An offset item before the text, then a taller font for the blue run.
  const TextPosition* position = nullptr;
  ASSERT_EQ(TEPlaceCaretAtStart(engine, body->engineFrame(), 0, &position), TE_OK);
  EditOp offset{.code = CODE_OFFSET, .value = 100};
  const FrameUpdate* updates = nullptr;
  ASSERT_EQ(TEApplyEdits(engine, &position, std::span(&offset, 1), &updates), TE_OK);
  body->settings().ApplyRunAttributes(holder, [&](RunAttributes& values) -> uint16_t {
    if (values.fill != blue || !values.font) return kRunUnchanged;
    values.font->height = 6000;
    return kRunFont;
  });
  const auto path = MakeRef<CLinePrimitive>(LongPoint{2000, 20000}, LongPoint{30000, 20000});
  ASSERT_TRUE(body->SetFrameGeometry(path, 0, 1, 0, kDefaultObjectTransform, 1, 0));
  ASSERT_TRUE(body->Draw(context, 0, 1));
  ASSERT_EQ(body->settings().glyphMatrices.size(), 2u);
  const TextPosition* whole = nullptr;
  ASSERT_EQ(TESelectAtPoint(engine, body->engineFrame(), 0, 0, 6, &whole), TE_OK);
  CaretInfo anchor, active;
  ASSERT_EQ(TEGetSelectionInfo(engine, whole, &anchor, &active), TE_OK);
  ASSERT_EQ(TESetSelectionInfo(engine, active, active, &holder.position), TE_OK);
  holder.measureContext = &context;
  InvertPathSelection(holder, 1000);
  holder.measureContext = nullptr;
  holder.position = nullptr;
  EXPECT_EQ(holder.caretRect.bottom - holder.caretRect.top, 6000);
}

TEST_F(BodyDrawingTest, AParagraphGraphicStandsBeforeTheFirstLine) {
  const FontRecord font = TestFont(2000);
  ParagraphFormat paragraph;
  auto group = MakeRef<CGroupObject>();
  group->AddChild(MakeRef<CPathShape>(MakeRef<CRectPrimitive>(LongRect{0, 0, 2000, 1000}, 0)));
  paragraph.graphic = group;
  auto body = MakeRef<CTextBody>("HH", &font, nullptr, nullptr, nullptr, &paragraph, nullptr,
                                 MakeRef<CRectPrimitive>(LongRect{20000, 2000, 60000, 20000}, 0));
  ASSERT_TRUE(body->Draw(context, 0, 1));
  canvas.Save("text-paragraph-graphic");
  // The graphic ends where the line starts, centred on the line's height.
  size_t before = 0;
  int top = canvas.height(), bottom = -1;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 170; x < 200; ++x)
      if (canvas.At(x, y) != 0xFFFFFF) {
        ++before;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  EXPECT_GT(before, 100u);
  EXPECT_NEAR(bottom - top, 10, 2);
  EXPECT_GT(top, 20);
  EXPECT_LT(bottom, 20 + 30);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// The ink of the columns [from, to).
LongRect InkBetween(const Canvas& canvas, int from, int to) {
  LongRect box = kEmptyLongRect;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = from; x < to; ++x)
      if (canvas.At(x, y) != 0xFFFFFF)
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
               std::max(box.bottom, y)};
  return box;
}

// The ink of "H" and of the letter after it, in a framed text whose character format has
// `effects`.
std::pair<LongRect, LongRect> EffectInk(Canvas& canvas, CRenderContext& context, const char* text,
                                        uint8_t effects) {
  canvas.Fill(0xFFFFFF);
  const FontRecord font = TestFont(10000);
  const ParagraphFormat paragraph;
  CharFormat character;
  character.effects = effects;
  auto body = MakeRef<CTextBody>(text, &font, nullptr, nullptr, nullptr, &paragraph, &character,
                                 MakeRef<CRectPrimitive>(LongRect{2000, 2000, 38000, 20000}, 0));
  EXPECT_TRUE(body->Draw(context, 0, 1));
  canvas.Save(std::string("text-effect-") + std::to_string(effects));
  return {InkBetween(canvas, 0, 20 + 72), InkBetween(canvas, 20 + 72, canvas.width())};
}

TEST_F(BodyDrawingTest, SmallCapitalsAndSuperscriptsChangeTheSizeAndTheBaseline) {
  // Small capitals: a lower-case letter is a capital of 70 percent, on the same baseline.
  const auto [capital, small] = EffectInk(canvas, context, "Hh", kEffectSmallCaps);
  ASSERT_FALSE(IsEmptyLongRect(capital) || IsEmptyLongRect(small));
  EXPECT_NEAR(double(small.bottom - small.top) / (capital.bottom - capital.top), 0.7, 0.05);
  EXPECT_NEAR(small.bottom, capital.bottom, 1);
  // A superscript or subscript is 58.3 percent high; its baseline rises by 0.4 of that size, or
  // sinks by 0.5 of it. The font is 100 pixels high; y grows downwards on the canvas.
  const auto [plain, unused] = EffectInk(canvas, context, "H", 0);
  ASSERT_FALSE(IsEmptyLongRect(plain));
  const struct {
    uint8_t effect;
    double rise;  // pixels above the plain baseline
  } cases[] = {{kEffectSuperscript, 0.4 * 58.3}, {kEffectSubscript, -0.5 * 58.3}};
  for (const auto& [effect, rise] : cases) {
    const auto [moved, none] = EffectInk(canvas, context, "H", effect);
    ASSERT_FALSE(IsEmptyLongRect(moved)) << int{effect};
    EXPECT_NEAR(double(moved.bottom - moved.top) / (plain.bottom - plain.top), 0.583, 0.05)
        << int{effect};
    EXPECT_NEAR(plain.bottom - moved.bottom, rise, 2) << int{effect};
  }
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// A raised, lowered or reduced character draws once, as its plain letter at the variant's scale,
// its baseline moved by the variant's shift in thousandths of the size.
TEST_F(BodyDrawingTest, RaisedAndLoweredCharactersDrawAtTheirVariantsSizeAndBaseline) {
  const struct {
    uint16_t variant;
    double scale;
    int shift;  // thousandths of the size, upwards
  } cases[] = {{0xFF, 0.65, 270}, {0xFC, 0.5, -230}, {0xFA, 0.7, 160}};
  const FontRecord font = TestFont(10000);
  const ParagraphFormat paragraph;
  for (const auto& [variant, scale, shift] : cases) {
    canvas.Fill(0xFFFFFF);
    auto body = MakeRef<CTextBody>("HH", &font, nullptr, nullptr, nullptr, &paragraph, nullptr,
                                   MakeRef<CRectPrimitive>(LongRect{2000, 2000, 38000, 20000}, 0));
    TextFrame* frame = body->engineFrame();
    ASSERT_NE(frame, nullptr);
    // The second H becomes the variant item, as a stored text holds it, and is measured again.
    frame->text->items[1].code = static_cast<uint16_t>(variant << 8 | 'H');
    frame->text->stateFlags |= STATE_MEASURE;
    const FrameUpdate* updates = nullptr;
    ASSERT_EQ(TERecomposeFrameNow(body->holder()->engine(), frame, &updates), TE_OK);
    ASSERT_TRUE(body->Draw(context, 0, 1));
    canvas.Save("text-variant-" + std::to_string(variant));
    // The plain H is 72 pixels wide; the variant's ink lies wholly after it.
    const LongRect plain = InkBetween(canvas, 0, 20 + 72);
    const LongRect raised = InkBetween(canvas, 20 + 72, canvas.width());
    ASSERT_FALSE(IsEmptyLongRect(plain) || IsEmptyLongRect(raised)) << int{variant};
    EXPECT_NEAR(double(raised.bottom - raised.top) / (plain.bottom - plain.top), scale, 0.03)
        << int{variant};
    EXPECT_NEAR(double(raised.right - raised.left) / (plain.right - plain.left), scale, 0.06)
        << int{variant};
    // 100 world units a pixel: a shift of s thousandths of 10000 units is s / 10 pixels.
    EXPECT_NEAR(plain.bottom - raised.bottom, shift / 10.0, 1.5) << int{variant};
  }
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// The ink columns of a picture: the first and the last that hold a dark pixel.
std::pair<int, int> InkColumns(int width, int height, const std::function<uint32_t(int, int)>& at) {
  int left = width, right = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((at(x, y) & 0xC0C0C0) != 0xC0C0C0) left = std::min(left, x), right = std::max(right, x);
  return {left, right};
}

// An EPS page of 400 by 250 points on which `paint` draws at 100 world units a point, as
// Ghostscript shows it at 72 dpi.
std::optional<Picture> PrintedPage(const std::function<void(CRenderContext&)>& paint) {
  const TemporaryFolder folder;
  const std::string eps = folder / "page.eps";
  {
    RefPtr<CPostScriptDevice> device(new CPostScriptDevice);
    device->OpenEpsFile(eps.c_str(), 0, kEpsNoHeader, nullptr, 72, {0, 0, 400, 250});
    CRenderContext context;
    context.Init(kPostScriptDeviceType);
    if (!context.AttachDevice(device) || !device->StartDoc("page", nullptr) || !device->StartPage())
      return std::nullopt;
    const double scale = device->caps.pixelsPerInchX / 72.0 / 100.0;
    context.SetViewMatrix({scale, 0, 0, scale, 0, 0});
    const DescribedFill black = SolidFill(kBlackColor);
    if (!context.SetFill(false, &black)) return std::nullopt;
    paint(context);
    if (!device->EndPage() || !device->EndDoc()) return std::nullopt;
  }
  const std::string png = folder / "page.png";
  const CommandResult run = RunCommand(
      "gs -q -dNOPAUSE -dBATCH -dNOSAFER -dEPSCrop -sDEVICE=png16m -r72 -sOutputFile=" + png + " " +
      eps + " 2>&1");
  if (run.status != 0) return std::nullopt;
  return ReadPng(png);
}

// Centred and right-aligned plain text ends where its anchor says, at every size, on a surface
// and in EPS: the glyphs advance by their cached widths, and the text is aligned by the sum of
// the same widths, whatever the display that measures would make of the line at its own
// resolution. In Liberation Sans the letter H leaves 168 of its 2048 units before its ink and
// 167 after it.
TEST_F(BodyDrawingTest, CentredAndRightAlignedPlainTextMeetsItsAnchor) {
  // The library measures on the display, as it does once started.
  auto display = CRenderContext::CreateForDevice("display", nullptr, nullptr, nullptr);
  ASSERT_TRUE(display && display->SetUnitsPerInch(WORLD_UNITS_PER_INCH, false));
  SetTaskRenderContext(display.get());
  const ScopeExit forget([] { SetTaskRenderContext(nullptr); });
  constexpr LongPoint kAnchor{26000, 5000};
  constexpr double kBefore = 168.0 / 2048, kAfter = 167.0 / 2048;
  const struct {
    int16_t alignment;
    double at;  // where the ink's edge or middle lies, in font sizes after the anchor
    bool middle;
  } cases[] = {{0, (kBefore - kAfter) / 2, true}, {2, -kAfter, false}, {4, -kAfter, false}};
  for (const int32_t size : {3000, 7000, 12000})
    for (const auto& [alignment, at, middle] : cases) {
      const FontRecord font = TestFont(size);
      CTextBody plain("HHH", &font, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
      plain.settings().anchor = kAnchor;
      plain.settings().alignment = alignment;
      ASSERT_TRUE(plain.isPlain());
      const double expected = (kAnchor.x + at * size) / 100.0;  // pixels
      const auto judge = [&](std::pair<int, int> ink, const char* output) {
        ASSERT_LT(ink.first, ink.second) << output;
        // A pixel's ink covers the pixel: the last inked column ends one further.
        const double found = middle ? (ink.first + ink.second + 1) / 2.0 : ink.second + 1.0;
        EXPECT_NEAR(found, expected, 1.5)
            << output << " size " << size << " alignment " << alignment;
      };
      canvas.Fill(0xFFFFFF);
      ASSERT_TRUE(plain.Draw(context, 0, 1));
      judge(InkColumns(canvas.width(), canvas.height(),
                       [&](int x, int y) { return canvas.At(x, y); }),
            "surface");
      const std::optional<Picture> printed =
          PrintedPage([&](CRenderContext& eps) { EXPECT_TRUE(plain.Draw(eps, 0, 1)); });
      ASSERT_TRUE(printed) << size;
      judge(InkColumns(printed->width, printed->height,
                       [&](int x, int y) { return printed->At(x, y); }),
            "EPS");
    }
}

}  // namespace
}  // namespace crv
