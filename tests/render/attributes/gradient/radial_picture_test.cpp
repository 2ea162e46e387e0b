// Radial gradients on a pixel surface, compared with the closed form: grey falls with the
// distance from the centre, to black on the ring through the farthest corner.

#include <gtest/gtest.h>

#include <cmath>

#include "crvrendr/gdi.h"
#include "paint/default_attributes.h"
#include "render/attributes/gradient/fill.h"
#include "render/attributes/gradient/radial.h"
#include "support/png_file.h"
#include "support/render/fake_attributes.h"
#include "support/render/gradient_pictures.h"
#include "support/test_files.h"

namespace crv {
namespace {

enum class Way { SPANS, FILL };

TEST(RadialGradient, BandsFollowTheRadiusInEveryMode) {
  const struct {
    const char* name;
    int16_t kind;
    uint8_t shapeCaps;
    Way way;
    bool noise;
    uint8_t outputCaps = 0;
  } cases[] = {
      {"spans", DT_PLOTTER, 0, Way::SPANS, false},
      // A printer that takes bitmaps gets each rectangle in strips of offscreen images.
      {"strips", DT_RASPRINTER, 0, Way::SPANS, false, DCAPS_BITBLT},
      // A software clip path with spans, then with ellipses.
      {"clip_spans", DT_RASPRINTER, 0, Way::FILL, false},
      {"clip_circles", DT_RASPRINTER, DCAPS_ELLIPSE, Way::FILL, false},
      {"plotter", DT_PLOTTER, 0, Way::FILL, false},
      {"plotter_circles", DT_PLOTTER, DCAPS_ELLIPSE, Way::FILL, false},
      // A display that cannot clip: spans, and ellipses inside the inscribed circle.
      {"inner_circles", DT_RASDISPLAY, DCAPS_ELLIPSE, Way::FILL, true},
  };
  for (const auto& c : cases) {
    const ScopedFakeDefaults fakes;
    CRenderContext context;
    auto* surface = new GradientSurface(kGradientPicture, kGradientPicture, c.kind);
    surface->clipsToPaths = c.kind == DT_RASPRINTER;
    surface->caps.shapeCaps = c.shapeCaps;
    surface->caps.outputCaps = c.outputCaps;
    ASSERT_TRUE(context.AttachDevice(surface));
    if (c.noise) surface->AddNoise(5);
    const std::vector<uint32_t> background = surface->pixels;

    GradientSpec spec;
    InitGradientSpec(kWhiteColor, kBlackColor, GRAD_RADIAL, 0, 50, 50, 0, 4, spec);
    CElementList shape = GradientSquareShape();
    if (c.way == Way::SPANS) {
      CPolyPolygon polygons;
      ASSERT_TRUE(ElementListToPolyPolygon(polygons, shape));
      CRadialGradientPainter painter(context);
      EXPECT_TRUE(RenderRadialGradient(spec, polygons.subpolygons, 0, nullptr, 1, 1, false, 4,
                                       false, painter))
          << c.name;
    } else {
      const CGradientFill fill(spec);
      EXPECT_TRUE(fill.Render(context, shape)) << c.name;
    }
    ASSERT_TRUE(WritePng(BuildPath(std::string("gradient_radial_") + c.name + ".png"),
                         surface->pixels, kGradientPicture, kGradientPicture));

    const double centre = (kGradientShapeLeft + kGradientShapeRight) / 2.0;
    const double reach = std::hypot(centre - kGradientShapeLeft, centre - kGradientShapeLeft);
    const auto grey = [&](int x, int y) {
      return 255 * (1 - std::hypot(x - centre, y - centre) / reach);
    };
    const auto mismatch =
        CompareWithClosedForm(*surface, background, grey, 2 * 4 * 255 / reach + 1.5);
    EXPECT_LE(mismatch.wrongInside, 4) << c.name;
    EXPECT_EQ(mismatch.spoiltOutside, 0) << c.name;
    if (!c.outputCaps) {
      EXPECT_TRUE(surface->images.empty()) << c.name;
      continue;
    }
    // 400 pixels of 3 bytes a row: 65500 / 1200 = 54 rows to a strip, the last one shorter.
    ASSERT_EQ(surface->images.size(), 8u);
    for (size_t i = 0; i < surface->images.size(); ++i) {
      const LongRect& strip = surface->images[i];
      EXPECT_EQ(strip.left, kGradientShapeLeft);
      EXPECT_EQ(strip.right, kGradientShapeRight - 1);
      EXPECT_EQ(strip.top, kGradientShapeLeft + 54 * int32_t(i));
      EXPECT_EQ(strip.bottom, std::min(strip.top + 53, kGradientShapeRight - 1));
    }
  }
}

// Every pixel of a strip reaches the device as image data; a rectangle larger than the limit is
// painted band by band instead, and shows the same bands.
TEST(RadialGradient, ARectangleBeyondTheImageLimitIsPaintedWithoutStrips) {
  constexpr int kSize = 64;
  const struct {
    int32_t width, height;
    bool strips;
  } cases[] = {{4096, 4096, true}, {4097, 4096, false}};
  for (const auto& c : cases) {
    ASSERT_EQ(int64_t{c.width} * c.height <= kMaxRadialImagePixels, c.strips);
    const ScopedFakeDefaults fakes;
    CRenderContext context;
    auto* surface = new GradientSurface(kSize, kSize, DT_RASPRINTER);
    surface->caps.outputCaps = DCAPS_BITBLT;
    ASSERT_TRUE(context.AttachDevice(surface));
    surface->AddNoise(7);
    const std::vector<uint32_t> background = surface->pixels;
    const LongPoint corners[] = {{0, 0}, {c.width, 0}, {c.width, c.height}, {0, c.height}};
    CPolyPolygon polygons;
    polygons.subpolygons.emplace_back(std::begin(corners), std::end(corners));
    GradientSpec spec;
    InitGradientSpec(kWhiteColor, kBlackColor, GRAD_RADIAL, 0, 50, 50, 0, 255, spec);
    CRadialGradientPainter painter(context);
    EXPECT_TRUE(RenderRadialGradient(spec, polygons.subpolygons, 0, nullptr, 1, 1, false, 255,
                                     false, painter));
    painter.Destroy();
    const std::string name = std::to_string(c.width) + " x " + std::to_string(c.height);
    EXPECT_EQ(surface->images.empty(), !c.strips) << name;
    // The corner lies in the outermost band, nearly black, either way.
    int wrong = 0;
    for (size_t at = 0; at < surface->pixels.size(); ++at)
      if (surface->pixels[at] == background[at] || (surface->pixels[at] & 0xFF) > 0x20) ++wrong;
    EXPECT_EQ(wrong, 0) << name;
  }
}

TEST(RadialGradient, BandRadiiAndIndices) {
  const ScopedFakeDefaults fakes;
  CRenderContext context;
  CRadialGradientPainter painter(context);
  painter.radius = 100;
  painter.bandCount = RadialBandCount(100, 4);
  EXPECT_EQ(painter.bandCount, 25);
  const int32_t radii[] = {100, 96, 92, 88};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(painter.RadialBandRadius(i), radii[i]) << i;
  EXPECT_EQ(painter.RadialBandRadius(12), 52);
  EXPECT_EQ(painter.RadialBandRadius(13), 47);
  EXPECT_EQ(painter.RadialBandRadius(24), 3);
  EXPECT_EQ(painter.RadialBandIndex(0), 24);
  EXPECT_EQ(painter.RadialBandIndex(100), 0);
  EXPECT_EQ(RadialBandCount(10, 4), 3);
  // The stored count had 16 bits and no limit.
  EXPECT_EQ(RadialBandCount(2147483647, 1), kMaxRadialBands);
  // A distance beyond the radius, or a huge band, selects an end colour instead of running off.
  painter.bandColors = TwoColorBandColors(25, kWhiteColor, kBlackColor);
  for (int32_t band : {painter.RadialBandIndex(1000), -5, 40000}) {
    painter.SelectRadialBandColor(band);
    painter.RestoreBandColor();
  }
  EXPECT_EQ(painter.stripColor, kWhiteColor);
}

}  // namespace
}  // namespace crv
