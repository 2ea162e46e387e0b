/*
 * Draws shapes with CHatchFill on small pixel devices and checks which pixels took ink: where
 * lines fall, how thick they are, and what clipping, aborts and huge bounds do to them. A typical
 * test builds a fill, sets it on the context of a fresh PixelContext, draws one shape and reads
 * the device back through InkedRows or Inked. Where drawing changes the context for a while, a
 * ContextSnapshot taken after SetFill is compared with one taken after the draw. The scan
 * converter factory is state shared by the whole process, so the fixture clears it after each
 * test. The last test draws nothing and covers styles, record reading and equality.
 */
#include "render/attributes/hatch_fill.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "paint/default_attributes.h"
#include "render/attributes/readers.h"
#include "render/clip/device_scan_converter.h"
#include "support/render/fake_attributes.h"
#include "support/render/pixel_device.h"
#include "support/test_files.h"

namespace crv {
namespace {

class HatchFill : public ::testing::Test {
 protected:
  // A failed ASSERT leaves a test body early, so the factory is cleared here rather than at the
  // end of the test that sets it.
  ~HatchFill() override { SetScanConverterFactory(nullptr); }
  ScopedRealDefaults defaults;
};

// The rows (or columns) of the picture that hold any ink.
std::vector<int> InkedRows(const PixelDevice& device, bool columns = false) {
  std::vector<int> rows;
  // With `columns` set the two loops trade places: i runs across the width and j down the height.
  for (int i = 0; i < (columns ? device.picture.width : device.picture.height); ++i)
    for (int j = 0; j < (columns ? device.picture.height : device.picture.width); ++j)
      if (columns ? device.Inked(i, j) : device.Inked(j, i)) {
        // One inked pixel is enough. Leaving the inner loop lists each row once, in rising order,
        // so results compare directly with literal vectors.
        rows.push_back(i);
        break;
      }
  return rows;
}

// Replaces the flags a new fill starts with, which include HF_OPAQUE, so that no background is
// painted and all ink comes from lines.
CHatchFill Transparent(std::vector<HatchLineSet> sets) {
  CHatchFill fill(sets, kBlackColor, kWhiteColor);
  fill.flags = HF_OBJECT_SPACE;
  return fill;
}

// Angles are in tenths of a degree, so 900 is vertical. The offset moves the first line away from
// the shape's edge, and width 0 asks for the thinnest pen.
HatchLineSet Custom(AngleTenths angle, int32_t spacing, int16_t offset = 0, uint16_t width = 0) {
  return {.style = HS_CUSTOM, .angle = angle, .spacing = spacing, .width = width, .offset = offset};
}

TEST_F(HatchFill, StandardSetsLieHalfWayAlongTheDeviceGrid) {
  const struct {
    int dpi;
    LongRect shape;
    std::vector<int> rows;
  } cases[] = {
      {96, {0, 0, 40, 40}, {4, 12, 20, 28, 36}},
      // No resolution: 96 dpi.
      {0, {0, 0, 40, 40}, {4, 12, 20, 28, 36}},
      {300, {0, 0, 100, 100}, {12, 37, 62, 87}},
  };
  for (const auto& c : cases) {
    PixelContext pixels(120, 120, c.dpi);
    const CHatchFill fill = Transparent({{.style = HS_HORIZONTAL}});
    ASSERT_TRUE(pixels.context.SetFill(false, &fill));
    ASSERT_TRUE(pixels.context.DrawRectangle(c.shape));
    EXPECT_EQ(InkedRows(*pixels.device), c.rows) << c.dpi;
    // Vertical lines take the same positions across.
    PixelContext across(120, 120, c.dpi);
    // Needs a device of its own: the horizontal lines drawn above ink every column of the shape
    // and would hide the vertical positions.
    const CHatchFill vertical = Transparent({{.style = HS_VERTICAL}});
    ASSERT_TRUE(across.context.SetFill(false, &vertical));
    ASSERT_TRUE(across.context.DrawRectangle(c.shape));
    EXPECT_EQ(InkedRows(*across.device, true), c.rows) << c.dpi;
  }
}

TEST_F(HatchFill, DiagonalsRunAtFortyFiveDegreesAndStylesAboveSixDrawNothing) {
  PixelContext pixels(60, 60);
  const CHatchFill forward = Transparent({{.style = HS_FDIAGONAL}});
  ASSERT_TRUE(pixels.context.SetFill(false, &forward));
  ASSERT_TRUE(pixels.context.DrawRectangle({0, 0, 48, 48}));
  pixels.device->Save("hatch_forward");
  // A forward diagonal: each inked pixel's neighbour down and right is inked too.
  int64_t inked = 0, followed = 0;
  // Both loops stop at 45, so the neighbour looked at is at most (46, 46) and still inside the
  // 48-unit shape.
  for (int y = 0; y < 46; ++y)
    for (int x = 0; x < 46; ++x)
      if (pixels.device->Inked(x, y)) ++inked, followed += pixels.device->Inked(x + 1, y + 1);
  // Without this an empty picture would pass the next check, as 0 >= 0.
  EXPECT_GT(inked, 200);
  EXPECT_GE(followed, inked * 9 / 10);

  PixelContext backward(60, 60);
  const CHatchFill back = Transparent({{.style = HS_BDIAGONAL}});
  ASSERT_TRUE(backward.context.SetFill(false, &back));
  ASSERT_TRUE(backward.context.DrawRectangle({0, 0, 48, 48}));
  inked = followed = 0;
  // The neighbour is now down and to the left, so x starts at 1 to keep x - 1 on the device.
  for (int y = 0; y < 46; ++y)
    for (int x = 1; x < 47; ++x)
      if (backward.device->Inked(x, y)) ++inked, followed += backward.device->Inked(x - 1, y + 1);
  EXPECT_GT(inked, 200);
  EXPECT_GE(followed, inked * 9 / 10);

  PixelContext unknown(60, 60);
  // Unknown styles are no error: the fill is accepted and the draw succeeds, only without ink.
  CHatchFill odd = Transparent({{.style = 7}, {.style = 40}});
  ASSERT_TRUE(unknown.context.SetFill(false, &odd));
  ASSERT_TRUE(unknown.context.DrawRectangle({0, 0, 48, 48}));
  EXPECT_EQ(unknown.device->InkCount(), 0);
}

TEST_F(HatchFill, CustomSetsStepFromTheOffsetAndFollowTheAngle) {
  // Each call draws on a fresh device. The checks inside are EXPECTs because ASSERT can only be
  // used in a function returning void.
  const auto rows = [](const CHatchFill& fill, bool columns) {
    PixelContext pixels(60, 60);
    EXPECT_TRUE(pixels.context.SetFill(false, &fill));
    EXPECT_TRUE(pixels.context.DrawRectangle({0, 0, 50, 50}));
    return InkedRows(*pixels.device, columns);
  };
  // Offset 3 and spacing 10 give 3 + 10k below 50. Half a turn leaves a line's direction as it
  // was, so 1800 matches 0 and 2700 matches 900, with the offset still counted from the same edge.
  const std::vector<int> every10{3, 13, 23, 33, 43};
  EXPECT_EQ(rows(Transparent({Custom(0, 10, 3)}), false), every10);
  EXPECT_EQ(rows(Transparent({Custom(1800, 10, 3)}), false), every10);
  EXPECT_EQ(rows(Transparent({Custom(900, 10, 3)}), true), every10);
  EXPECT_EQ(rows(Transparent({Custom(2700, 10, 3)}), true), every10);
  // Spacing and offset are scaled.
  CHatchFill scaled = Transparent({Custom(0, 10, 3)});
  // A percentage: spacing 10 becomes 20 and offset 3 becomes 6, hence 6, 26 and 46.
  scaled.spacingScale = 200;
  EXPECT_EQ(rows(scaled, false), (std::vector<int>{6, 26, 46}));
  // Spacing 0 still advances: every row, the bottom edge included (the test device does not
  // clip to the shape).
  EXPECT_EQ(rows(Transparent({Custom(0, 0)}), false).size(), 51u);

  // -900 is turned rather than taken as vertical; the lines still run vertically.
  PixelContext turned(60, 60);
  const CHatchFill minus = Transparent({Custom(-900, 10)});
  ASSERT_TRUE(turned.context.SetFill(false, &minus));
  ASSERT_TRUE(turned.context.DrawRectangle({0, 0, 50, 50}));
  const std::vector<int> columns = InkedRows(*turned.device, true);
  ASSERT_GE(columns.size(), 4u);
  EXPECT_LE(columns.size(), 7u);
  // Vertical lines ink every row they cross, whereas horizontal ones would ink only about five.
  EXPECT_GE(InkedRows(*turned.device).size(), 50u);

  // 45 degrees: the lines are diagonals 10 apart along y, about 7 across.
  PixelContext diagonal(60, 60);
  const CHatchFill slanted = Transparent({Custom(450, 10)});
  ASSERT_TRUE(diagonal.context.SetFill(false, &slanted));
  ASSERT_TRUE(diagonal.context.DrawRectangle({0, 0, 50, 50}));
  diagonal.device->Save("hatch_custom_45");
  int64_t inked = 0, along = 0;
  // Starting at 1 and ending at 48 keeps both diagonal neighbours within 0 to 49. Either one
  // counts, so the end pixels of a line are not held against it.
  for (int y = 1; y < 49; ++y)
    for (int x = 1; x < 49; ++x)
      if (diagonal.device->Inked(x, y))
        ++inked,
            along += diagonal.device->Inked(x + 1, y - 1) || diagonal.device->Inked(x - 1, y + 1);
  // A 45-degree line has one pixel per sqrt(2) of length: 48 x 48 / 10 / sqrt(2) = 163.
  EXPECT_NEAR(double(inked), 163, 25);
  EXPECT_GE(along, inked * 9 / 10);
}

TEST_F(HatchFill, StandardSetsKeepToDevicePixelsAndCustomSetsFollowTheMapping) {
  const auto rows = [](uint8_t flags) {
    PixelContext pixels(60, 60);
    CMatrix twice;
    // Doubles everything about the origin, so the 25-unit square covers 50 device pixels and the
    // standard lines, if they were scaled too, would lie 16 apart instead of 8.
    ScaleAbout({0, 0}, 2, 2, twice);
    pixels.context.SetViewMatrix(twice);
    CHatchFill fill({{{.style = HS_HORIZONTAL}, Custom(0, 10, 3)}}, kBlackColor, kWhiteColor);
    fill.flags = flags;
    EXPECT_TRUE(pixels.context.SetFill(false, &fill));
    EXPECT_TRUE(pixels.context.DrawRectangle({0, 0, 25, 25}));
    pixels.device->Save("hatch_mixed");
    return InkedRows(*pixels.device);
  };
  // Standard lines at 4 + 8k; custom ones at world 3 + 10k, device 6 + 20k.
  const std::vector<int> expected{4, 6, 12, 20, 26, 28, 36, 44, 46};
  EXPECT_EQ(rows(HF_OBJECT_SPACE), expected);
  // No object transform is pushed, so object space and page space coincide and the flag must make
  // no difference.
  EXPECT_EQ(rows(0), expected);
}

TEST_F(HatchFill, TheSwatchShowsAboutFourLinesOfTheDensestSet) {
  PixelContext pixels(60, 60);
  // A copy, since the swatch needs a scale of its own and has to put the caller's view back.
  const CMatrix view = pixels.context.transforms.viewMatrix;
  const CHatchFill fill = Transparent({Custom(0, 1000), Custom(900, 400)});
  fill.DrawSwatch(pixels.context, {0, 0, 40, 40}, nullptr);
  EXPECT_EQ(pixels.context.transforms.viewMatrix, view);
  pixels.device->Save("hatch_swatch");
  // 40 pixels over 4 x 400 units: one line every 10 pixels across, inside the black outline.
  int lines = 0;
  for (int x = 2; x < 38; ++x) lines += pixels.device->Inked(x, 20);
  EXPECT_GE(lines, 3);
  EXPECT_LE(lines, 5);
  EXPECT_TRUE(pixels.device->Inked(0, 20));
}

TEST_F(HatchFill, WidthZeroTakesTheDefaultWidthOnlyWhenScaledUp) {
  // Lines 20 apart; width 0 is a one-pixel pen unless the width is scaled above 100 %.
  const auto thickness = [](uint16_t widthScale) {
    CHatchFill fill = Transparent({Custom(0, 20, 10)});
    fill.widthScale = widthScale;
    fill.defaultWidth = 3;
    PixelContext pixels(60, 60);
    EXPECT_TRUE(pixels.context.SetFill(false, &fill));
    EXPECT_TRUE(pixels.context.DrawRectangle({0, 0, 50, 50}));
    int rows = 0;
    // Rows 0 to 19 hold just the line at 10, the next being at 30, so the inked pixels in this
    // column are that line's thickness.
    for (int y = 0; y < 20; ++y) rows += pixels.device->Inked(25, y);
    return rows;
  };
  EXPECT_EQ(thickness(100), 1);
  // 200 % of the default width 3 is 6; one pixel either way is left for rounding at the pen's
  // edges. At 100 % the default is not used at all, or the result would be 3.
  EXPECT_NEAR(thickness(200), 6, 1);
}

TEST_F(HatchFill, TheBackgroundFillsTheShapeOnlyWhenOpaque) {
  // The flags stay as the constructor sets them, opaque included, so red is expected between the
  // lines and black on row 4, where the first line covers the background.
  CHatchFill fill({{{.style = HS_HORIZONTAL}}}, kBlackColor, kRedColor);
  PixelContext pixels(60, 60);
  ASSERT_TRUE(pixels.context.SetFill(false, &fill));
  ASSERT_TRUE(pixels.context.DrawRectangle({0, 0, 40, 40}));
  EXPECT_EQ(pixels.device->picture.At(1, 1), 0xFF0000u);
  EXPECT_EQ(pixels.device->picture.At(1, 4), 0x000000u);
  EXPECT_FALSE(pixels.device->Inked(45, 45));
  fill.flags = HF_OBJECT_SPACE;
  PixelContext clear(60, 60);
  ASSERT_TRUE(clear.context.SetFill(false, &fill));
  ASSERT_TRUE(clear.context.DrawRectangle({0, 0, 40, 40}));
  EXPECT_FALSE(clear.device->Inked(1, 1));
}

TEST_F(HatchFill, UnderTheSoftwareClipLinesStayInsideTheShape) {
  SetScanConverterFactory(&MakeDeviceClipConverter);
  PixelContext pixels(120, 120);
  // The device refuses to clip, which leaves the converter from the factory as the only way to
  // keep lines inside the ellipse.
  pixels.device->clips = false;
  const CHatchFill fill = Transparent({{.style = HS_CROSS}, Custom(300, 5)});
  ASSERT_TRUE(pixels.context.SetFill(false, &fill));
  const ContextSnapshot before(pixels.context);
  ASSERT_TRUE(pixels.context.DrawEllipse({10, 10, 110, 110}));
  EXPECT_TRUE(ContextSnapshot(pixels.context) == before);
  // The converter belongs to the one draw and must not stay on the context.
  EXPECT_EQ(pixels.context.scanConverter, nullptr);
  pixels.device->Save("hatch_software_clip");
  int64_t outside = 0, inside = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x) {
      // The ellipse takes in its right and bottom edges: centre 60.5, radius 50.5. Pixels the
      // clip region touches may be inked, up to 2 from the outline.
      const double r = std::hypot(x - 60.0, y - 60.0);
      // x and y are pixel indices, so measuring from 60.0 is the same as measuring pixel middles
      // from the centre at 60.5.
      if (pixels.device->Inked(x, y)) (r > 52.5 ? outside : inside) += 1;
    }
  EXPECT_EQ(outside, 0);
  // A floor of about a quarter of the ellipse's area, so that a clip which lets nothing through
  // does not pass.
  EXPECT_GT(inside, 2000);
}

TEST_F(HatchFill, AClipThatCannotBeSetPaintsNothingAndResetsNothing) {
  PixelContext pixels(60, 60);
  pixels.device->clips = false;
  // Opaque and red, so a background painted without its clip would show up in the ink count as
  // well as the lines.
  const CHatchFill fill({{{.style = HS_CROSS}}}, kBlackColor, kRedColor);
  ASSERT_TRUE(pixels.context.SetFill(false, &fill));
  const ContextSnapshot before(pixels.context);
  // No converter factory is set in this test, so neither kind of clip is available; the draw still
  // reports success.
  EXPECT_TRUE(pixels.context.DrawRectangle({0, 0, 40, 40}));
  EXPECT_TRUE(ContextSnapshot(pixels.context) == before);
  EXPECT_EQ(pixels.device->InkCount(), 0);
  // A reset without a matching clip would leave the depth off zero.
  EXPECT_EQ(pixels.device->clipDepth, 0);
}

TEST_F(HatchFill, AnAbortedRenderLeavesTheContextAsItWas) {
  const struct {
    int allowed;
    int64_t lines;
  } cases[] = {{0, 0}, {3, 3}, {1000, 5}};  // one test before the first line, one after each
  for (const auto& [allowed, lines] : cases) {
    // Static so that the lambda can use it without a capture, which a plain function pointer does
    // not allow; it must therefore be set again for each case.
    static int left;
    left = allowed;
    PixelContext pixels(60, 60);
    (void)pixels.context.SetAbortProc([](CRenderContext&) { return left-- > 0; });
    const CHatchFill fill = Transparent({{.style = HS_HORIZONTAL}});
    ASSERT_TRUE(pixels.context.SetFill(false, &fill));
    const ContextSnapshot before(pixels.context);
    // Five lines need six polls, one before the first and one after each, so fewer than six
    // allowed means an aborted draw.
    EXPECT_EQ(pixels.context.DrawRectangle({0, 0, 40, 40}), allowed > 5) << allowed;
    EXPECT_TRUE(ContextSnapshot(pixels.context) == before) << allowed;
    EXPECT_EQ(pixels.device->clipDepth, 0);
    EXPECT_EQ(int64_t(InkedRows(*pixels.device).size()), lines) << allowed;
  }
}

TEST_F(HatchFill, HugeBoundsDrawOnlyWhatIsVisibleAndStopAtTheWorkLimit) {
  // The sides are 4,000,000,000 long, more than 32 signed bits hold, so extents and line counts
  // must be worked out in a wider type.
  const LongRect huge{-2000000000, -2000000000, 2000000000, 2000000000};
  // Timed because stepping through the lines outside the device would still give the right
  // picture, only far too late.
  const auto start = std::chrono::steady_clock::now();
  // Every row of the device gets a line; the phase is that of the shape's edge.
  PixelContext pixels(50, 50);
  const CHatchFill dense = Transparent({Custom(0, 1), Custom(900, 3)});
  ASSERT_TRUE(pixels.context.SetFill(false, &dense));
  EXPECT_TRUE(pixels.context.DrawRectangle(huge));
  EXPECT_EQ(InkedRows(*pixels.device).size(), 50u);
  EXPECT_EQ(pixels.device->strays, 0);
  // Columns at -2000000000 + 3k: x = 1 (mod 3).
  for (int x = 0; x < 50; ++x) EXPECT_EQ(pixels.device->Inked(x, 0) ? 1 : 0, 1) << x;
  PixelContext standard(50, 50);
  const CHatchFill cross = Transparent({{.style = HS_DIAGCROSS}, {.style = HS_CROSS}});
  ASSERT_TRUE(standard.context.SetFill(false, &cross));
  EXPECT_TRUE(standard.context.DrawRectangle(huge));
  EXPECT_GT(standard.device->InkCount(), 50 * 50 / 4);
  // A device clip that shows billions of lines fails instead of drawing them.
  PixelContext wide(50, 50);
  // With the clip as large as the shape no line can be skipped as invisible, so only the work
  // limit can end the draw, and it does so by failing.
  wide.context.SetDeviceClipRect(huge);
  ASSERT_TRUE(wide.context.SetFill(false, &dense));
  EXPECT_FALSE(wide.context.DrawRectangle(huge));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST_F(HatchFill, StylesSetsAndRecords) {
  CHatchFill fill;
  // HS_CUSTOM doubles as the answer when there is no single standard style: here for no sets at
  // all, further down for sets that differ.
  EXPECT_EQ(fill.GetCommonHatchStyle(), HS_CUSTOM);
  EXPECT_TRUE(fill.SetHatchStyle(HS_CROSS));
  EXPECT_EQ(fill.GetCommonHatchStyle(), HS_CROSS);
  EXPECT_FALSE(fill.SetHatchStyle(HS_CUSTOM));
  // The refused call leaves the set made by HS_CROSS in place.
  EXPECT_EQ(fill.lineSets.size(), 1u);
  fill.SetLineSets(std::vector<HatchLineSet>{{.style = 0}, {.style = 1}});
  EXPECT_EQ(fill.GetCommonHatchStyle(), HS_CUSTOM);
  fill.SetLineSets(std::vector<HatchLineSet>{{.style = 2}, {.style = 2}});
  EXPECT_EQ(fill.GetCommonHatchStyle(), 2);
  EXPECT_EQ(fill.Describe().commonHatchStyle, 2);

  // Flag word 3: opaque, page space.
  const Bytes record = FromHex(
      "03 00 01 00 00 00 00 00 00 00 11 22 33 00 00 00 00 44 55 66 03 00 64 00 64 00 60 01 00 00");
  ByteReader reader(record);
  std::unique_ptr<CFill> slot;
  ASSERT_TRUE(ReadFill(reader, slot));
  // Checks that ReadFill chose the hatch class from the record, before its fields are looked at.
  auto* hatch = dynamic_cast<CHatchFill*>(slot.get());
  ASSERT_NE(hatch, nullptr);
  EXPECT_EQ(hatch->flags, HF_OPAQUE);
  EXPECT_TRUE(hatch->lineSets.empty());
  // A cut record leaves the flags alone.
  CHatchFill cut;
  // Read starts after the two bytes that ReadFill consumes first, hence + 2; dropping the last
  // byte makes the read run out of data at its very end.
  const Bytes shortRecord(record.begin() + 2, record.end() - 1);
  ByteReader shortReader(shortRecord);
  EXPECT_FALSE(cut.Read(shortReader));
  // Both flags are those of a new fill. The record itself carries HF_OPAQUE alone, so flags stored
  // before the read had succeeded would show here.
  EXPECT_EQ(cut.flags, HF_OPAQUE | HF_OBJECT_SPACE);

  CHatchFill a({{Custom(450, 10)}}, kBlackColor, kWhiteColor), b = a;
  EXPECT_TRUE(a.IsEqual(b));
  b.lineSets[0].dashStyle = 3;
  EXPECT_FALSE(a.IsEqual(b));
  // Starts again from an equal copy, so that the next difference rests on defaultWidth alone.
  b = a;
  b.defaultWidth = 1;
  EXPECT_FALSE(a.IsEqual(b));
}

}  // namespace
}  // namespace crv
