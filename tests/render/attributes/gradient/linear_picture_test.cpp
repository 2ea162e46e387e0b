// Linear gradients painted on a pixel surface in each of the three ways of limiting the bands
// to the shape, compared with the closed form: grey grows with the distance along the axis.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>

#include "crvrendr/gdi.h"
#include "paint/default_attributes.h"
#include "render/attributes/gradient/fill.h"
#include "render/attributes/gradient/linear.h"
#include "render/attributes/plain_fills.h"
#include "support/png_file.h"
#include "support/render/fake_attributes.h"
#include "support/render/gradient_pictures.h"
#include "support/test_files.h"

namespace crv {
namespace {

TEST(LinearGradient, BandsFollowTheAxisDistanceInEveryMode) {
  const struct {
    const char* name;
    int16_t angle;
    int16_t kind;  // a plotter clips in software, a display only natively
    bool noise;
  } cases[] = {
      {"spans", 0, DT_PLOTTER, false},
      {"spans_quarter", 900, DT_PLOTTER, false},
      {"spans_negative", -900, DT_PLOTTER, false},
      {"clip", 300, DT_RASPRINTER, false},
      // A plotter that cannot clip: the XOR mask, as no software clip is made in these tests.
      {"plotter", 300, DT_PLOTTER, false},
      {"xor", 300, DT_RASDISPLAY, true},
      {"xor_negative", -3300, DT_RASDISPLAY, true}};
  for (const auto& c : cases) {
    // Only the printer case lets the surface clip to paths; the other kinds must limit the bands
    // by spans or by the XOR mask.
    GradientCanvas canvas(kGradientPicture, c.kind, c.kind == DT_RASPRINTER);
    CRenderContext& context = canvas.context;
    GradientSurface* surface = canvas.surface;
    if (c.noise) surface->AddNoise(7);
    // The copy is taken after the noise and before painting, so that every pixel outside the shape
    // can be checked against what was there. On a plain background, XOR passes that fail to cancel
    // could be harder to tell.
    const std::vector<uint32_t> background = surface->pixels;

    GradientSpec spec;
    // Colour 2 (black) on band 0, colour 1 (white) on the last band.
    InitGradientSpec(kWhiteColor, kBlackColor, GRAD_LINEAR, 0, 0, 100, c.angle, 4, spec);
    const CGradientFill fill(spec);
    CElementList shape = GradientSquareShape();
    EXPECT_TRUE(fill.Render(context, shape)) << c.name;
    // The XOR mask changes the drawing mode while it works, so the mode and the render flags are
    // checked after each way of painting: a leftover XOR would spoil whatever is drawn next.
    EXPECT_EQ(context.device->rop2, R2_COPYPEN) << c.name;
    EXPECT_EQ(context.GetRenderFlags(), RF_DRAW) << c.name;
    ASSERT_TRUE(WritePng(BuildPath(std::string("gradient_linear_") + c.name + ".png"),
                         surface->pixels, kGradientPicture, kGradientPicture));

    // Bands advance along (sin a, cos a) on the device.
    const double a = c.angle * std::numbers::pi / 1800;
    // Angles are in tenths of a degree: 900 gives (1, 0), -900 gives (-1, 0), and -3300 points the
    // same way as 300, about (0.5, 0.87).
    const double ux = std::sin(a), uy = std::cos(a);
    double tmin = 1e9, tmax = -1e9;
    for (int x : {kGradientShapeLeft, kGradientShapeRight})
      for (int y : {kGradientShapeLeft, kGradientShapeRight}) {
        // The corners projected on the axis give the ends of the gradient, whichever corner comes
        // first at this angle. Unturned, the square from 20 to 420 gives exactly these two values,
        // and the grey at y = 220 is 127.5.
        tmin = std::min(tmin, x * ux + y * uy);
        tmax = std::max(tmax, x * ux + y * uy);
      }
    const auto grey = [&](int x, int y) { return 255 * (x * ux + y * uy - tmin) / (tmax - tmin); };
    // The tolerance is the grey change over two bands of 4 pixels, plus 1.5 for rounding: 8 * 255
    // / 400 + 1.5 = 6.6 for the unturned square.
    const auto mismatch =
        CompareWithClosedForm(*surface, background, grey, 2 * 4 * 255 / (tmax - tmin) + 1.5);
    // Turned bands share their edges; the polygon filler leaves a stray pixel on such a seam
    // now and then (two in this picture), which no band then covers.
    EXPECT_LE(mismatch.wrongInside, 4) << c.name;
    EXPECT_EQ(mismatch.spoiltOutside, 0) << c.name;
  }
}

TEST(LinearGradient, BandCountsAndHeights) {
  const struct {
    int32_t extent, width, peak;
    LinearBands bands;
  } cases[] = {
      {1000, 4, 100, {250, 4, 0}}, {1000, 3, 100, {256, 3, 232}}, {10, 4, 100, {3, 3, 1}},
      {10, 4, 50, {3, 3, 1}},      {10, 5, 50, {3, 3, 1}},
  };
  // The bands fill the extent exactly, with thickCount of them one unit higher: 256 * 3 + 232 =
  // 1000 and 3 * 3 + 1 = 10. Width 3 would need 334 bands for 1000 units, but the count stays at
  // 256. With the peak at 50, an extent of 10 gets three bands even at width 5.
  for (const auto& c : cases) {
    const LinearBands b = LinearBandCount(c.extent, c.width, c.peak);
    EXPECT_EQ(b.count, c.bands.count) << c.extent << " " << c.width;
    EXPECT_EQ(b.height, c.bands.height) << c.extent << " " << c.width;
    EXPECT_EQ(b.thickCount, c.bands.thickCount) << c.extent << " " << c.width;
  }
}

TEST(LinearGradient, ThePeakMirrorsTheColours) {
  const struct {
    int32_t peak, bands;
    std::vector<int> indices;
  } cases[] = {
      {100, 4, {3, 2, 1, 0}},
      {75, 8, {5, 4, 3, 2, 1, 0, 1, 2}},
      {25, 8, {2, 1, 0, 1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    const ScopedFakeDefaults fakes;
    CRenderContext context;
    CLinearGradientPainter painter(context);
    painter.peak = c.peak;
    painter.bandCount = c.bands;
    const int32_t m = c.peak < 50 ? 100 - c.peak : c.peak;
    // No engine runs here, so the painter's fields are filled in by hand. For peak 75 and 8 bands,
    // lastColor is 650 / 100 - 1 = 5 and peakSplit is 8 - 5 - 1 = 2: the indices fall from 5 to 0
    // and the two bands left climb again. Peak 25 gives the same numbers, with the short side
    // first.
    painter.lastColor = (c.bands * m + 50) / 100 - 1;
    painter.peakSplit = c.bands - painter.lastColor - 1;
    for (int i = 0; i <= painter.lastColor; ++i)
      painter.bandColors.push_back(RgbRecord(uint8_t(i), 0, 0));
    for (int i = 0; i < c.bands; ++i) {
      painter.SelectLinearBandColor(i);
      // The red channel holds the index of the colour, so reading it back tells which entry was
      // chosen.
      EXPECT_EQ(context.fill->GetColor().data[0], c.indices[size_t(i)]) << c.peak << " " << i;
      painter.RestoreBandColor();
    }
  }
}

TEST(LinearGradient, SpanModeLeavesTheCallersPointsAsTheyWere) {
  const ScopedFakeDefaults fakes;
  CRenderContext context;
  ASSERT_TRUE(context.AttachDevice(new GradientSurface(64, 64, DT_PLOTTER)));
  std::vector<SubPolygon> shape = {{{4, 4}, {60, 4}, {60, 50}, {4, 50}}};
  const auto before = shape;
  GradientSpec spec;
  // At 2700 the bands run across the shape, and the peak at 30 puts colours on both sides of it.
  InitGradientSpec(kWhiteColor, kBlackColor, GRAD_LINEAR, 0, 0, 30, 2700, 4, spec);
  CLinearGradientPainter painter(context);
  // The mode is passed in directly, so the fill's own choice of a way to paint plays no part.
  EXPECT_TRUE(RenderLinearGradient(spec, shape, 0, nullptr, 1, 1, 4, GradientMode::SPANS, painter));
  EXPECT_EQ(shape, before);
}

TEST(LinearGradient, CoordinatesAtTheLimitsPaintWithoutOverflow) {
  // One above the minimum, so that the coordinate can still be negated in 32 bits. The sides are
  // 4294967294 long, which no 32-bit difference can hold.
  constexpr int32_t kLow = INT32_MIN + 1;
  constexpr int32_t kHigh = INT32_MAX;
  const struct {
    int16_t angle;
    GradientMode mode;
  } cases[] = {{0, GradientMode::SPANS},     {900, GradientMode::SPANS},
               {1000, GradientMode::SPANS},  {2700, GradientMode::CLIPPED},
               {900, GradientMode::CLIPPED}, {450, GradientMode::CLIPPED}};
  // The result is ignored and no pixel is compared: each pair of angle and mode only has to come
  // back, whether or not it reports success.
  for (const auto& [angle, mode] : cases) {
    const ScopedFakeDefaults fakes;
    CRenderContext context;
    ASSERT_TRUE(context.AttachDevice(new GradientSurface(64, 64, DT_PLOTTER)));
    std::vector<SubPolygon> shape = {{{kLow, kLow}, {kHigh, kLow}, {kHigh, kHigh}, {kLow, kHigh}}};
    GradientSpec spec;
    InitGradientSpec(kWhiteColor, kBlackColor, GRAD_LINEAR, 0, 0, 50, angle, 4, spec);
    CLinearGradientPainter painter(context);
    (void)RenderLinearGradient(spec, shape, 0, nullptr, 1, 1, 4, mode, painter);
  }
}

}  // namespace
}  // namespace crv
