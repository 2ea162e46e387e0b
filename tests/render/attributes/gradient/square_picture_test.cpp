// Square gradients on a pixel surface, compared with the closed form: grey falls with the larger
// of |dx| and |dy| from the centre, in the squares' own turned axes.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "crvrendr/gdi.h"
#include "paint/default_attributes.h"
#include "render/attributes/gradient/fill.h"
#include "render/attributes/gradient/square.h"
#include "render/attributes/plain_fills.h"
#include "support/png_file.h"
#include "support/render/fake_attributes.h"
#include "support/render/gradient_pictures.h"
#include "support/test_files.h"

namespace crv {
namespace {

enum class Way { SPANS, FILL };

TEST(SquareGradient, BandsFollowTheLargerAxisDistanceInEveryMode) {
  const struct {
    const char* name;
    int16_t angle;
    int16_t kind;
    Way way;
    bool noise;
  } cases[] = {{"spans", 0, DT_PLOTTER, Way::SPANS, false},
               {"spans_turned", 300, DT_PLOTTER, Way::SPANS, false},
               {"spans_negative", -600, DT_PLOTTER, Way::SPANS, false},
               {"clip", 300, DT_RASPRINTER, Way::FILL, false},
               {"plotter", 300, DT_PLOTTER, Way::FILL, false},
               {"xor", 300, DT_RASDISPLAY, Way::FILL, true},
               {"xor_upright", 900, DT_RASDISPLAY, Way::FILL, true}};
  for (const auto& c : cases) {
    GradientCanvas canvas(kGradientPicture, c.kind, c.kind == DT_RASPRINTER);
    CRenderContext& context = canvas.context;
    GradientSurface* surface = canvas.surface;
    if (c.noise) surface->AddNoise(11);
    const std::vector<uint32_t> background = surface->pixels;

    GradientSpec spec;
    // White in the middle, black outside.
    InitGradientSpec(kWhiteColor, kBlackColor, GRAD_TYPE2, 0, 50, 50, c.angle, 4, spec);
    CElementList shape = GradientSquareShape();
    if (c.way == Way::SPANS) {
      CPolyPolygon polygons;
      ASSERT_TRUE(ElementListToPolyPolygon(polygons, shape));
      CType2GradientPainter painter(context);
      EXPECT_TRUE(RenderType2Gradient(spec, polygons.subpolygons, 0, nullptr, 1, 1, 4,
                                      GradientMode::SPANS, painter))
          << c.name;
    } else {
      const CGradientFill fill(spec);
      EXPECT_TRUE(fill.Render(context, shape)) << c.name;
    }
    EXPECT_EQ(context.device->rop2, R2_COPYPEN) << c.name;
    ASSERT_TRUE(WritePng(BuildPath(std::string("gradient_square_") + c.name + ".png"),
                         surface->pixels, kGradientPicture, kGradientPicture));

    // A positive turn is counter-clockwise on the screen.
    const double a = c.angle * std::numbers::pi / 1800;
    const double half = (kGradientShapeRight - kGradientShapeLeft) / 2.0;
    const double centre = kGradientShapeLeft + half;
    const double reach = half * (std::abs(std::cos(a)) + std::abs(std::sin(a)));
    const auto grey = [&](int x, int y) {
      const double dx = x - centre, dy = centre - y;
      const double u = dx * std::cos(a) + dy * std::sin(a);
      const double v = -dx * std::sin(a) + dy * std::cos(a);
      return 255 * (1 - std::max(std::abs(u), std::abs(v)) / reach);
    };
    const auto mismatch =
        CompareWithClosedForm(*surface, background, grey, 2 * 4 * 255 / reach + 1.5);
    // Rings share their edges with the squares inside them; see the linear pictures.
    EXPECT_LE(mismatch.wrongInside, 4) << c.name;
    EXPECT_EQ(mismatch.spoiltOutside, 0) << c.name;
  }
}

TEST(SquareGradient, BandStepsAndCounts) {
  const struct {
    int64_t halfExtent;
    int32_t width;
    SquareBands bands;
  } cases[] = {
      {50, 4, {13, 4}},                    // a 100-unit shape, centre in the middle
      {100, 4, {26, 4}},                   // the centre in a corner
      {500, 1, {255, 2}},                  // limited to 255 bands
      {0, 4, {1, 2}},     {0, 1, {1, 1}},  // never a zero step
  };
  for (const auto& c : cases) {
    const SquareBands b = SquareBandStep(c.halfExtent, c.width);
    EXPECT_EQ(b.count, c.bands.count) << c.halfExtent;
    EXPECT_EQ(b.step, c.bands.step) << c.halfExtent;
  }
}

}  // namespace
}  // namespace crv
