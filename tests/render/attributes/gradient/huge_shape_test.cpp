// Gradients over shapes whose device coordinates reach across nearly the whole 32-bit range, as
// a damaged drawing can give: every engine, in every way of limiting its bands, paints what can
// be seen of the shape, in band colours, and nothing else.

#include <gtest/gtest.h>

#include <cstdlib>

#include "crvrendr/gdi.h"
#include "paint/default_attributes.h"
#include "render/attributes/gradient/fill.h"
#include "render/attributes/gradient/linear.h"
#include "render/attributes/gradient/radial.h"
#include "render/attributes/gradient/square.h"
#include "render/attributes/plain_fills.h"
#include "support/render/fake_attributes.h"
#include "support/render/gradient_pictures.h"

namespace crv {
namespace {

bool IsGrey(uint32_t pixel) {
  return (pixel & 0xFF) == ((pixel >> 8) & 0xFF) && (pixel & 0xFF) == (pixel >> 16);
}

TEST(GradientOverAHugeShape, PaintsWhatCanBeSeenAndNothingElse) {
  const struct {
    uint16_t type;
    int16_t angle;
    int16_t kind;  // a plotter clips in software, a display only natively
    bool clips;    // the device takes the clip path (as the 20..420 square)
  } cases[] = {{GRAD_LINEAR, 0, DT_PLOTTER, false},     {GRAD_LINEAR, 900, DT_PLOTTER, false},
               {GRAD_LINEAR, 300, DT_RASPRINTER, true}, {GRAD_LINEAR, 300, DT_RASDISPLAY, false},
               {GRAD_RADIAL, 0, DT_RASPRINTER, true},   {GRAD_RADIAL, 0, DT_PLOTTER, false},
               {GRAD_TYPE2, 0, DT_PLOTTER, false},      {GRAD_TYPE2, 300, DT_PLOTTER, false},
               {GRAD_TYPE2, 300, DT_RASPRINTER, true},  {GRAD_TYPE2, 300, DT_RASDISPLAY, false}};
  // Far enough that every product and sum of two coordinates overflows 32 bits, near enough that
  // the shape turned by any angle still has 32-bit corners.
  constexpr int32_t kFar = 1'200'000'000;
  const struct {
    LongRect shape;
    int top, bottom;  // rows of the 64-pixel surface inside the shape
  } shapes[] = {{{-kFar, -kFar, kFar, kFar}, 0, 64},
                {{kFar - 3000, kFar - 3000, kFar, kFar}, 0, 0},
                {{-kFar, 30, kFar, 50}, 30, 50}};
  constexpr int kSize = 64;
  for (const auto& s : shapes)
    for (const auto& c : cases) {
      GradientCanvas canvas(kSize, c.kind, c.clips);
      CRenderContext& context = canvas.context;
      GradientSurface* surface = canvas.surface;
      surface->AddNoise(3);
      const std::vector<uint32_t> background = surface->pixels;
      GradientSpec spec;
      InitGradientSpec(kWhiteColor, kBlackColor, c.type, 0, 50, 50, c.angle, 4, spec);
      const CGradientFill fill(spec);
      CElementList shape;
      shape.elements.push_back(InitRectElement(GraphicElementKind::Rect, s.shape));
      const std::string name = std::to_string(c.type) + "/" + std::to_string(c.angle) + "/" +
                               std::to_string(c.kind) + " rows " + std::to_string(s.top);
      EXPECT_TRUE(fill.Render(context, shape)) << name;
      // The fake device clips to its own square, from 20 on, not to the shape: bands that
      // overrun the shape show beside it.
      const int from = c.clips ? kGradientShapeLeft : 0;
      int wrong = 0;
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
          const size_t at = size_t(y) * kSize + size_t(x);
          const bool clippedAway = x < from || y < from;
          const bool inside = !clippedAway && y >= s.top && y < s.bottom;
          // A row of slack at the shape's edges, where quarter-turned spans end.
          if (std::abs(y - s.top) <= 1 || std::abs(y - s.bottom) <= 1) continue;
          if (inside ? !IsGrey(surface->pixels[at])
                     : (clippedAway || !c.clips) && surface->pixels[at] != background[at])
            ++wrong;
        }
      EXPECT_EQ(wrong, 0) << name;
    }
  // At the very edge of the range a turned shape no longer has 32-bit corners: whatever shows,
  // every engine comes back, with defined arithmetic.
  for (const auto& c : cases) {
    const ScopedFakeDefaults fakes;
    CRenderContext context;
    auto* surface = new GradientSurface(kSize, kSize, c.kind);
    surface->clipsToPaths = c.clips;
    ASSERT_TRUE(context.AttachDevice(surface));
    GradientSpec spec;
    InitGradientSpec(kWhiteColor, kBlackColor, c.type, 0, 50, 50, c.angle, 4, spec);
    CElementList shape;
    shape.elements.push_back(InitRectElement(GraphicElementKind::Rect,
                                             {-2147483000, -2147483000, 2147483000, 2147483000}));
    (void)CGradientFill(spec).Render(context, shape);
  }
}

// Without a clip box, as on a metafile, the engines' span rectangles reach as far as the shape:
// bands that end at the edge of the range step past it in 64 bits.
TEST(GradientOverAHugeShape, SpansWithoutAClipBoxReachTheEndOfTheRange) {
  constexpr int32_t kFar = 2147483000;
  const LongPoint corners[] = {{-kFar, 0}, {kFar, 0}, {kFar, 40}, {-kFar, 40}};
  for (const int16_t angle : {0, 300})
    for (const uint8_t centre : {0, 100}) {
      const ScopedFakeDefaults fakes;
      CRenderContext context;
      ASSERT_TRUE(context.AttachDevice(new GradientSurface(64, 64, DT_METAFILE)));
      // The surface's pixels are all the fills look at; the engines see no clip box.
      context.SetDeviceClipRect({0, 0, 63, 63});
      GradientSpec spec;
      CPolyPolygon polygons;
      polygons.subpolygons.emplace_back(std::begin(corners), std::end(corners));
      InitGradientSpec(kWhiteColor, kBlackColor, GRAD_TYPE2, 0, centre, 50, angle, 4, spec);
      CType2GradientPainter square(context);
      EXPECT_TRUE(RenderType2Gradient(spec, polygons.subpolygons, 0, nullptr, 1, 1, 4,
                                      GradientMode::SPANS, square));
      InitGradientSpec(kWhiteColor, kBlackColor, GRAD_LINEAR, 0, centre, 50, 0, 4, spec);
      CLinearGradientPainter linear(context);
      EXPECT_TRUE(RenderLinearGradient(spec, polygons.subpolygons, 0, nullptr, 1, 1, 4,
                                       GradientMode::SPANS, linear));
      InitGradientSpec(kWhiteColor, kBlackColor, GRAD_RADIAL, 0, centre, 50, 0, 4, spec);
      CRadialGradientPainter radial(context);
      EXPECT_TRUE(RenderRadialGradient(spec, polygons.subpolygons, angle, nullptr, 1, 1, false, 4,
                                       false, radial));
      radial.Destroy();
    }
}

}  // namespace
}  // namespace crv
