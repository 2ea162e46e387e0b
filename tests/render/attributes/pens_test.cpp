#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/postscript/ps_device.h"
#include "paint/cosmetic_dashes.h"
#include "render/attributes/geometric_line.h"
#include "render/attributes/pens.h"
#include "render/attributes/plain_fills.h"
#include "support/platform/canvas.h"
#include "support/png_file.h"
#include "support/render/fake_attributes.h"
#include "support/render/pixel_device.h"
#include "support/render/text_engine.h"
#include "support/test_files.h"

namespace crv {
namespace {

// The lengths of the runs of ink and paper along row y from x0 on.
std::vector<int> RowRuns(const PixelDevice& device, int y, int x0, int x1) {
  std::vector<int> runs;
  bool ink = device.Inked(x0, y);
  int length = 0;
  for (int x = x0; x <= x1; ++x) {
    if (device.Inked(x, y) != ink) {
      runs.push_back(length);
      ink = !ink;
      length = 0;
    }
    ++length;
  }
  runs.push_back(length);
  return runs;
}

class Pens : public ::testing::Test {
 protected:
  ScopedRealDefaults defaults;
};

TEST_F(Pens, CosmeticDashesScaleWithTheDeviceResolution) {
  const struct {
    int16_t style;
    int dpi;
    int on, off;
  } cases[] = {{2, 96, 4, 4},   {2, 300, 12, 12}, {2, 0, 4, 4},    {1, 96, 16, 4},
               {0, 96, 200, 0}, {-1, 96, 200, 0}, {44, 96, 200, 0}};
  for (const auto& c : cases) {
    PixelContext pixels(260, 20, c.dpi);
    const CDashedLineStyle pen(kBlackColor, c.style);
    ASSERT_TRUE(pixels.context.SetLineStyle(false, &pen));
    const LongPoint line[] = {{0, 10}, {250, 10}};
    ASSERT_TRUE(pixels.context.DrawPolyline(line, false));
    const std::vector<int> runs = RowRuns(*pixels.device, 10, 0, 199);
    ASSERT_GE(runs.size(), 1u) << c.style;
    EXPECT_EQ(runs[0], c.on) << c.style << " at " << c.dpi;
    if (c.off) {
      EXPECT_EQ(runs[1], c.off) << c.style << " at " << c.dpi;
    }
  }
}

TEST_F(Pens, DashPhaseRunsOnOutsideTheClipAndAcrossEdges) {
  // The same dashed outline with and without a clip: inside the clip the pixels agree, outside
  // none is set.
  const auto draw = [](const LongRect& clip) {
    auto pixels = std::make_unique<PixelContext>(120, 120);
    pixels->context.SetDeviceClipRect(clip);
    static const CDashedLineStyle pen(kBlackColor, 3);
    EXPECT_TRUE(pixels->context.SetLineStyle(false, &pen));
    const LongPoint zigzag[] = {{5, 5}, {110, 5}, {110, 60}, {5, 110}};
    EXPECT_TRUE(pixels->context.DrawPolyline(zigzag, false));
    return pixels;
  };
  const auto whole = draw({0, 0, 119, 119});
  const LongRect clip{40, 0, 119, 80};
  const auto part = draw(clip);
  int inside = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x) {
      const bool in = x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
      EXPECT_EQ(part->device->Inked(x, y), in && whole->device->Inked(x, y)) << x << "," << y;
      inside += in && whole->device->Inked(x, y);
    }
  EXPECT_GT(inside, 50);
  EXPECT_EQ(part->device->strays, 0);
  whole->device->Save("attributes_dashed_zigzag");
}

TEST_F(Pens, AHugeOutlineIsSteppedOnlyWhereItCanBeSeen) {
  PixelContext pixels(100, 100);
  const CDashedLineStyle pen(kBlackColor, 2);
  ASSERT_TRUE(pixels.context.SetLineStyle(false, &pen));
  const LongPoint line[] = {{-2'000'000'000, 50}, {2'000'000'000, 50}};
  ASSERT_TRUE(pixels.context.DrawPolyline(line, false));
  EXPECT_LE(pixels.device->pixelsSet, 100);
  EXPECT_GT(pixels.device->InkCount(), 40);
}

TEST_F(Pens, AnOutlineIsSteppedOnlyWhereTheDeviceShowsIt) {
  // The context's clip spans the plane, as a page whose content does; the device shows 100 x 100.
  PixelContext pixels(100, 100);
  pixels.device->clipBox = LongRect{0, 0, 99, 99};
  pixels.context.SetDeviceClipRect({-20'000'000, -20'000'000, 20'000'000, 20'000'000});
  const CDashedLineStyle pen(kBlackColor, 43);
  ASSERT_TRUE(pixels.context.SetLineStyle(false, &pen));
  const LongPoint line[] = {{50, -10'000'000}, {50, 10'000'000}};
  ASSERT_TRUE(pixels.context.DrawPolyline(line, false));
  EXPECT_LE(pixels.device->pixelsSet, 100);
  EXPECT_GT(pixels.device->InkCount(), 30);
  EXPECT_EQ(pixels.device->strays, 0);
}

TEST_F(Pens, AnEpsFileGetsThePixelsOfItsBoxAlone) {
  // Dash style 43 has more lengths than PostScript is given, so the stepper sets its pixels one
  // by one: a line two million pixels tall crosses the one-inch box in 2000.
  const TemporaryFolder folder;
  const std::string path = folder / "line.eps";
  RefPtr<CPostScriptDevice> device(new CPostScriptDevice);
  device->OpenEpsFile(path.c_str(), 0, kEpsNoHeader, nullptr, 72, {0, 0, 72, 72});
  ASSERT_TRUE(device->StartDoc("line", nullptr) && device->StartPage());
  {
    CRenderContext context;
    ASSERT_TRUE(context.AttachDevice(device));
    context.SetDeviceMatrix(kIdentityMatrix);
    context.SetViewMatrix(kIdentityMatrix);
    const CDashedLineStyle pen(kBlackColor, 43);
    ASSERT_TRUE(context.SetLineStyle(false, &pen));
    const LongPoint line[] = {{1000, -1'000'000}, {1000, 1'000'000}};
    ASSERT_TRUE(context.DrawPolyline(line, false));
  }
  ASSERT_TRUE(device->EndPage() && device->EndDoc());
  const Bytes eps = ReadWholeFile(path);
  const std::string text(eps.begin(), eps.end());
  size_t pixels = 0;
  for (size_t at = text.find(" m 1 0 r s"); at != std::string::npos;
       at = text.find(" m 1 0 r s", at + 1))
    ++pixels;
  EXPECT_GT(pixels, 500u);
  EXPECT_LE(pixels, 2003u);
}

// Closed figures whose closing sides run up x = 20 and x = 220 from y = 180 to y = 20: a polygon
// of four points and a Bézier of one segment, neither repeating its first point.
constexpr LongPoint kClosedSquare[] = {{20, 20}, {180, 20}, {180, 180}, {20, 180}};
constexpr LongPoint kClosedArch[] = {{220, 20}, {440, 20}, {440, 180}, {220, 180}};

void DrawClosedFigures(CRenderContext& context) {
  ASSERT_TRUE(context.DrawPolyline(kClosedSquare, true));
  ASSERT_TRUE(context.DrawBezier(kClosedArch, true, 3));
}

// The ink down the closing sides, x = 20 and x = 220, rows 25 to 175: each of its 151 pixels is
// ink for a solid pen, and at least a third of them for every dash style.
void ExpectClosingSides(const std::function<bool(int, int)>& inked, int16_t dash,
                        const std::string& where) {
  for (const int x : {20, 220}) {
    int ink = 0;
    for (int y = 25; y <= 175; ++y) ink += inked(x, y);
    if (dash <= 0 || dash > 43)
      EXPECT_EQ(ink, 151) << where << " style " << dash << " at " << x;
    else
      EXPECT_GE(ink, 151 / 3) << where << " style " << dash << " at " << x;
  }
}

TEST_F(Pens, AClosedCosmeticOutlineSteppedInSoftwareKeepsItsClosingSide) {
  for (const int16_t dash : {0, 2, 5, 42, 43, -1, 44}) {
    PixelContext pixels(440, 200);
    const CDashedLineStyle pen(kBlackColor, dash);
    ASSERT_TRUE(pixels.context.SetLineStyle(false, &pen));
    DrawClosedFigures(pixels.context);
    if (dash == 5) pixels.device->Save("attributes_dashed_closed");
    ExpectClosingSides([&](int x, int y) { return pixels.device->Inked(x, y); }, dash, "software");
  }
}

TEST_F(Pens, ClosedOutlinesOfDashStylesPostScriptLacksKeepTheirClosingSide) {
  // Styles 42 and 43 have more lengths than PostScript is given: their pixels are set one by one.
  // Ghostscript draws the EPS file at the device's resolution; the leftmost ink is the square's
  // closing side, x = 20 from y = 20 to y = 180.
  for (const int16_t dash : {42, 43}) {
    const TemporaryFolder folder;
    const std::string path = folder / "closed.eps", png = folder / "closed.png";
    RefPtr<CPostScriptDevice> device(new CPostScriptDevice);
    // The box in the device's own pixels, 2000 to the inch.
    constexpr int kDpi = 2000;
    device->OpenEpsFile(path.c_str(), 0, kEpsNoHeader, nullptr, kDpi, {0, 0, 440, 200});
    ASSERT_TRUE(device->StartDoc("closed", nullptr) && device->StartPage());
    {
      CRenderContext context;
      ASSERT_TRUE(context.AttachDevice(device));
      context.SetDeviceMatrix(kIdentityMatrix);
      context.SetViewMatrix(kIdentityMatrix);
      const CDashedLineStyle pen(kBlackColor, dash);
      ASSERT_TRUE(context.SetLineStyle(false, &pen));
      DrawClosedFigures(context);
    }
    ASSERT_TRUE(device->EndPage() && device->EndDoc());
    ASSERT_EQ(RunCommand("gs -q -dNOPAUSE -dBATCH -dEPSCrop -sDEVICE=pnggray -r" +
                         std::to_string(kDpi) + " -sOutputFile='" + png + "' '" + path + "' 2>&1")
                  .status,
              0);
    const auto read = ReadPng(png);
    ASSERT_TRUE(read);
    const auto inked = [&](int x, int y) { return (read->At(x, y) & 0xFF) < 0x80; };
    std::optional<int> left;
    for (int x = 0; x < read->width && !left; ++x)
      for (int y = 0; y < read->height && !left; ++y)
        if (inked(x, y)) left = x;
    ASSERT_TRUE(left) << dash;
    int ink = 0;
    for (int y = 0; y < read->height; ++y) ink += inked(*left, y);
    EXPECT_GE(ink, 161 / 3) << "style " << dash;
  }
}

TEST(PensOnGdi, ClosedOutlinesOfDashStylesGdiLacksKeepTheirClosingSide) {
  // GDI draws styles 0 to 4 itself; the others, cosmetic pens and hairlines of geometric pens
  // alike, are stepped pixel by pixel.
  const ScopedTextEngine engine(true);
  for (const int16_t dash : {0, 2, 5, 43, -1, 44}) {
    for (const bool geometric : {false, true}) {
      Canvas canvas(440, 200);
      CRenderContext context(canvas.dc());
      context.SetDeviceMatrix(kIdentityMatrix);
      context.SetViewMatrix(kIdentityMatrix);
      context.SetDeviceClipRect({0, 0, 439, 199});
      const CDashedLineStyle pen(kBlackColor, dash);
      CGeometricLineStyle hairline;
      hairline.fill = std::make_unique<CSolidFill>(kBlackColor);
      hairline.widths[0] = hairline.widths[1] = 1;
      hairline.dashStyle = uint16_t(std::max<int16_t>(dash, 0));
      if (geometric && (dash < 0 || dash > 43)) continue;
      ASSERT_TRUE(context.SetLineStyle(
          false, geometric ? static_cast<const CLineStyle*>(&hairline) : &pen));
      ASSERT_TRUE(context.SetFill(false, Defaults().noFill));
      DrawClosedFigures(context);
      if (dash == 43 && !geometric) canvas.Save("attributes_dashed_closed_gdi");
      ExpectClosingSides([&](int x, int y) { return canvas.At(x, y) != 0xFFFFFF; }, dash,
                         geometric ? "GDI hairline" : "GDI pen");
    }
  }
}

TEST_F(Pens, ThePagesStrokesShareOneBudgetOfRunsAndPixels) {
  // A run costs one and each pixel it steps one more; a stroke that would go past what is left
  // fails before it steps the run, and takes nothing more from the budget.
  PixelContext pixels(300, 40);
  const CDashedLineStyle pen(kBlackColor, 5);
  ASSERT_TRUE(pixels.context.SetLineStyle(false, &pen));
  pixels.context.dashStepsLeftToDraw = 500;
  const struct {
    int32_t y, right;
    bool drawn;
    int64_t left;
  } strokes[] = {{5, 199, true, 299}, {15, 199, true, 98}, {25, 199, false, 98}, {35, 96, true, 0}};
  for (const auto& [y, right, drawn, left] : strokes) {
    const LongPoint line[] = {{0, y}, {right, y}};
    EXPECT_EQ(pixels.context.DrawPolyline(line, false), drawn) << y;
    EXPECT_EQ(pixels.context.dashStepsLeftToDraw, left) << y;
    EXPECT_EQ(pixels.device->Inked(0, y), drawn) << y;
  }
}

TEST_F(Pens, SkippingKeepsThePhaseOfSteppingPixelByPixel) {
  PixelDevice device(10, 10);
  const ColorRecord black = kBlackColor;
  for (const int16_t style : {1, 20, 43}) {
    for (const int64_t skip : {1, 7, 35, 1000, 123457}) {
      DashStepper stepped, skipped;
      InitDashStepper(stepped, &device, &black, CosmeticDashPatterns(style));
      InitDashStepper(skipped, &device, &black, CosmeticDashPatterns(style));
      stepped.clip = {-1, -1, -1, -1};
      for (int64_t i = 0; i < skip; ++i) StepDashPixel(stepped, {-5, -5});
      SkipDashPixels(skipped, skip);
      EXPECT_EQ(stepped.runIndex, skipped.runIndex) << style << " " << skip;
      EXPECT_EQ(stepped.remaining, skipped.remaining) << style << " " << skip;
      EXPECT_EQ(stepped.penDown, skipped.penDown) << style << " " << skip;
    }
  }
}

CGeometricLineStyle WidePen(int32_t width, uint8_t cap, uint16_t dash) {
  CGeometricLineStyle pen;
  pen.widths[0] = pen.widths[1] = width;
  pen.flags = cap;
  pen.dashStyle = dash;
  return pen;
}

TEST_F(Pens, WideDashesOfIndexOneAreFourWidthsLongAndOneApart) {
  PixelContext pixels(400, 60);
  const CGeometricLineStyle pen = WidePen(20, uint8_t(StrokeCapStyle::CAP_FLAT), 1);
  ASSERT_TRUE(pixels.context.SetLineStyle(false, &pen));
  const LongPoint line[] = {{0, 30}, {390, 30}};
  ASSERT_TRUE(pixels.context.DrawPolyline(line, false));
  pixels.device->Save("attributes_wide_dashes");
  const std::vector<int> runs = RowRuns(*pixels.device, 30, 0, 299);
  ASSERT_GE(runs.size(), 4u);
  for (size_t i = 0; i + 1 < runs.size(); ++i) EXPECT_NEAR(runs[i], i % 2 == 0 ? 80 : 20, 1) << i;
  // 20 wide across.
  int rows = 0;
  for (int y = 0; y < 60; ++y) rows += pixels.device->Inked(40, y);
  EXPECT_NEAR(rows, 20, 1);
}

TEST_F(Pens, WideDashesInsideTheClipAreThoseOfTheWholeStroke) {
  // Long dashes across the edges of the clip, on a line that leaves it and comes back in: only
  // dashes well outside are stepped over, and the phase runs on. The start moves through one
  // pass of each pattern, so that dashes begin everywhere along the edges.
  const LongRect clip{60, 30, 240, 270};
  const struct {
    uint8_t cap;
    uint16_t dash;
    int32_t period;
  } cases[] = {{uint8_t(StrokeCapStyle::CAP_FLAT), 19, 18 * 14},
               {uint8_t(StrokeCapStyle::CAP_SQUARE), 13, 12 * 14 + 14},
               {uint8_t(StrokeCapStyle::CAP_ROUND), 43, 37 * 14}};
  for (const auto& [cap, dash, period] : cases) {
    const CGeometricLineStyle pen = WidePen(14, cap, dash);
    for (int32_t shift = 0; shift < period; shift += 10) {
      const LongPoint figure[] = {{-3000 + shift, 60}, {3000, 140}, {-3000, 220}};
      const auto draw = [&](const LongRect& deviceClip) {
        auto pixels = std::make_unique<PixelContext>(300, 300);
        pixels->context.SetDeviceClipRect(deviceClip);
        EXPECT_TRUE(pixels->context.SetLineStyle(false, &pen));
        EXPECT_TRUE(pixels->context.DrawPolyline(figure, false));
        return pixels;
      };
      const auto whole = draw({-100'000, -100'000, 100'000, 100'000});
      const auto part = draw(clip);
      int inside = 0, differ = 0;
      for (int y = clip.top; y <= clip.bottom; ++y) {
        for (int x = clip.left; x <= clip.right; ++x) {
          inside += whole->device->Inked(x, y);
          differ += part->device->Inked(x, y) != whole->device->Inked(x, y);
        }
      }
      EXPECT_GT(inside, 1000) << dash << " " << shift;
      EXPECT_EQ(differ, 0) << dash << " " << shift;
    }
  }
}

// The distance from (x, y) to the nearest segment of the figure.
double DistanceToFigure(std::span<const LongPoint> figure, bool closed, double x, double y) {
  double nearest = 1e300;
  const size_t n = figure.size();
  for (size_t i = 0; i < (closed ? n : n - 1); ++i) {
    const double ax = figure[i].x, ay = figure[i].y;
    const double dx = figure[(i + 1) % n].x - ax, dy = figure[(i + 1) % n].y - ay;
    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    nearest = std::min(nearest, std::hypot(x - ax - t * dx, y - ay - t * dy));
  }
  return nearest;
}

TEST_F(Pens, AWideLineWithoutAFillCoversItsWholeWidth) {
  // Where a join turns, the inner side of the outline doubles back over the line: only the
  // winding rule paints that twice-wound corner. Round caps and round or mitred joins cover
  // every point within half a pen of the figure.
  const LongPoint zigzag[] = {{30, 270}, {40, 40}, {150, 200}, {270, 30}};
  const LongPoint square[] = {{60, 60}, {240, 60}, {240, 240}, {60, 240}};
  const struct {
    std::span<const LongPoint> figure;
    bool closed;
  } figures[] = {{zigzag, false}, {square, true}};
  for (const uint8_t join : {0, 2}) {
    for (const auto& [figure, closed] : figures) {
      PixelContext pixels(300, 300);
      const CGeometricLineStyle pen =
          WidePen(40, uint8_t(uint8_t(StrokeCapStyle::CAP_ROUND) | join << kLineJoinShift), 0);
      ASSERT_TRUE(pixels.context.SetLineStyle(false, &pen));
      ASSERT_TRUE(pixels.context.DrawPolyline(figure, closed));
      int holes = 0;
      for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
          holes += !pixels.device->Inked(x, y) &&
                   DistanceToFigure(figure, closed, x + 0.5, y + 0.5) < 18.5;
      EXPECT_EQ(holes, 0) << int(join) << " " << closed;
    }
  }
}

TEST_F(Pens, AClosedWideLineOfTwoPointsGoesThereAndBack) {
  for (const uint16_t dash : {0, 2}) {
    PixelContext pixels(200, 100);
    const CGeometricLineStyle pen = WidePen(10, uint8_t(StrokeCapStyle::CAP_FLAT), dash);
    ASSERT_TRUE(pixels.context.SetLineStyle(false, &pen));
    const LongPoint line[] = {{20, 50}, {180, 50}};
    ASSERT_TRUE(pixels.context.DrawPolyline(line, true));
    const LongRect ink = pixels.device->InkBounds();
    EXPECT_LE(ink.left, 20) << dash;
    EXPECT_GE(ink.right, 175) << dash;
    EXPECT_NEAR(ink.bottom - ink.top, 10, 1) << dash;
    if (dash == 0) {
      for (int x = 20; x < 180; x += 10) EXPECT_TRUE(pixels.device->Inked(x, 50)) << x;
    }
  }
}

TEST_F(Pens, TheBoundsPassEnclosesTheInkOfWideLinesTightly) {
  const struct {
    uint8_t cap;
    uint16_t dash;
    int32_t width;
  } cases[] = {{uint8_t(StrokeCapStyle::CAP_ROUND), 0, 30},
               {uint8_t(StrokeCapStyle::CAP_SQUARE), 0, 17},
               {uint8_t(StrokeCapStyle::CAP_FLAT), 5, 12},
               {uint8_t(StrokeCapStyle::CAP_ROUND) | (2 << kLineJoinShift), 0, 25}};
  for (const auto& c : cases) {
    PixelContext pixels(300, 300);
    const CGeometricLineStyle pen = WidePen(c.width, c.cap, c.dash);
    ASSERT_TRUE(pixels.context.SetLineStyle(false, &pen));
    const LongPoint figure[] = {{40, 60}, {250, 80}, {120, 240}};
    const ContextSnapshot before(pixels.context);
    ASSERT_TRUE(pixels.context.DrawPolyline(figure, false));
    EXPECT_TRUE(ContextSnapshot(pixels.context) == before);
    pixels.context.renderFlags = RF_BOUNDS;
    ASSERT_TRUE(pixels.context.DrawPolyline(figure, false));
    ExpectBoundsHoldInk(pixels.context.bounds, pixels.device->InkBounds());
  }
}

TEST_F(Pens, AWideStrokePaintsWithItsOwnFillAndReportsWhiteWithout) {
  PixelContext pixels(100, 100);
  CGeometricLineStyle pen = WidePen(10, 0, 0);
  EXPECT_EQ(pen.GetColor(), kWhiteColor);
  EXPECT_FALSE(pen.SetColor(kRedColor));
  const LongPoint line[] = {{10, 20}, {90, 20}};
  ASSERT_TRUE(pixels.context.SetLineStyle(false, &pen));
  ASSERT_TRUE(pixels.context.DrawPolyline(line, false));
  EXPECT_EQ(pixels.device->picture.At(50, 20), 0x000000u);
  pen.fill = std::make_unique<CSolidFill>(kBlueColor);
  ASSERT_TRUE(pen.SetColor(kRedColor));
  EXPECT_EQ(pen.GetColor(), kRedColor);
  const LongPoint lower[] = {{10, 60}, {90, 60}};
  ASSERT_TRUE(pixels.context.DrawPolyline(lower, false));
  EXPECT_EQ(pixels.device->picture.At(50, 60), 0xFF0000u);
  // The fill's rule is back as it was.
  EXPECT_EQ(pen.fill->fillRule, kFillRuleAlternate);
}

TEST_F(Pens, AnAbortStopsAWideStrokeAndRestoresTheContext) {
  PixelContext pixels(200, 200);
  const CGeometricLineStyle pen = WidePen(8, uint8_t(StrokeCapStyle::CAP_FLAT), 2);
  ASSERT_TRUE(pixels.context.SetLineStyle(false, &pen));
  (void)pixels.context.SetAbortProc([](CRenderContext&) { return false; });
  const ContextSnapshot before(pixels.context);
  const LongPoint line[] = {{0, 100}, {199, 100}};
  EXPECT_FALSE(pixels.context.DrawPolyline(line, false));
  EXPECT_TRUE(ContextSnapshot(pixels.context) == before);
  // One dash was painted before the stop.
  EXPECT_GT(pixels.device->InkCount(), 0);
  EXPECT_LT(pixels.device->InkCount(), 8 * 40);
}

}  // namespace
}  // namespace crv
