// What RenderGradient leaves behind and what it hands each band.

#include <gtest/gtest.h>

#include <algorithm>

#include "base/engine_settings.h"
#include "base/scope_guard.h"
#include "crvrendr/gdi.h"
#include "paint/default_attributes.h"
#include "render/attributes/gradient/fill.h"
#include "render/attributes/gradient/painter.h"
#include "render/attributes/plain_fills.h"
#include "support/render/fake_attributes.h"
#include "support/render/gradient_pictures.h"

namespace crv {
namespace {

// Puts an effect, a line end and a black fill on the context before every test, so that a painter
// which passes them on to its bands, or fails to put them back, is caught.
struct Fixture : GradientCanvas {
  explicit Fixture(int16_t kind) : GradientCanvas(64, kind, kind == DT_RASPRINTER) {
    context.SetEffect(false, &effect);
    context.SetLineEnds(false, &ends);
    context.SetFill(false, &fakes.blackFill);
    // The log is shared between fixtures, so it is emptied here and later counts cover this
    // fixture's painting alone.
    RenderLog().clear();
  }
  FakeEffect effect{FX_TRANSFORMED_COPY};
  FakeLineEnd ends{LE_ARROWHEAD};
};

// A square 48 pixels wide around (32, 32), which leaves a white margin of 8 pixels on the 64-pixel
// canvas where stray paint would show.
CElementList SmallSquare() {
  const LongPoint points[] = {{8, 8}, {56, 8}, {56, 56}, {8, 56}};
  CElementList list;
  EXPECT_TRUE(
      AppendElement(InitPointElement(GraphicElementKind::Polyline, points, true, 0, 0), list));
  return list;
}

TEST(RenderGradient, BandsCarryNoEffectNorLineEndsAndTheContextIsAsBefore) {
  for (const uint16_t type : {GRAD_LINEAR, GRAD_RADIAL, GRAD_TYPE2}) {
    for (const int16_t angle : {0, 300}) {
      Fixture f(DT_RASPRINTER);
      // Taken once the fixture has set the effect, line ends and fill, so equality afterwards
      // proves that all three were put back.
      const ContextSnapshot before(f.context);
      GradientSpec spec;
      InitGradientSpec(kRedColor, kBlackColor, type, 0, 50, 50, angle, 4, spec);
      CElementList shape = SmallSquare();
      EXPECT_TRUE(CGradientFill(spec).Render(f.context, shape)) << type << " " << angle;
      EXPECT_EQ(ContextSnapshot(f.context), before) << type << " " << angle;
      const auto& log = RenderLog();
      EXPECT_EQ(std::count(log.begin(), log.end(), "effect") +
                    std::count(log.begin(), log.end(), "effect twice") +
                    std::count(log.begin(), log.end(), "ends"),
                0)
          << type << " " << angle;
      // Something was painted in the middle.
      EXPECT_NE(f.surface->pixels[32 * 64 + 32], 0xFFFFFFu) << type << " " << angle;
    }
  }
}

TEST(RenderGradient, AnUnknownTypePaintsNothingAndFails) {
  Fixture f(DT_RASPRINTER);
  GradientSpec spec;
  InitGradientSpec(kWhiteColor, kBlackColor, 3, 0, 50, 50, 0, 4, spec);
  CElementList shape = SmallSquare();
  EXPECT_FALSE(RenderGradient(spec, shape, f.context));
  // The context's own fill is black, so falling back to it would fail this check as well.
  EXPECT_TRUE(std::all_of(f.surface->pixels.begin(), f.surface->pixels.end(),
                          [](uint32_t p) { return p == 0xFFFFFF; }));
}

TEST(RenderGradient, AMetafileTakesItsBandWidthFromTheSettingsForOneCall) {
  Fixture f(DT_METAFILE);
  // Settings are shared by the whole process; the scoped value keeps the 16 from reaching other
  // tests.
  const ScopedValue<int32_t> resolution(Settings().wmfGradientRes, 16);
  GradientSpec spec;
  // Black to white over a frame of 49 rows: 16-row bands give four colours, 4-row bands 13.
  InitGradientSpec(kWhiteColor, kBlackColor, GRAD_LINEAR, 0, 0, 100, 0, 4, spec);
  CElementList shape = SmallSquare();
  EXPECT_TRUE(RenderGradient(spec, shape, f.context));
  // Back at 0, so the width taken from the settings does not carry over to the next gradient on
  // this context.
  EXPECT_EQ(f.context.gradientBandWidth, 0);
  std::vector<uint32_t> column;
  for (int y = 8; y < 56; ++y) column.push_back(f.surface->pixels[size_t(y) * 64 + 32]);
  // std::unique drops only neighbouring repeats, so equal colours must first be brought together
  // for the count to be that of distinct ones.
  std::sort(column.begin(), column.end());
  EXPECT_EQ(std::unique(column.begin(), column.end()) - column.begin(), 4);
}

TEST(RenderGradient, AnAbortStopsThePaintingAndRestoresTheContext) {
  for (const uint16_t type : {GRAD_LINEAR, GRAD_RADIAL, GRAD_TYPE2}) {
    for (const int16_t kind : {DT_PLOTTER, DT_RASPRINTER, DT_RASDISPLAY}) {
      Fixture f(kind);
      // Refuses at the first poll. It is installed before the snapshot, so the comparison below
      // includes it.
      f.context.SetAbortProc([](CRenderContext&) { return false; });
      const ContextSnapshot before(f.context);
      GradientSpec spec;
      InitGradientSpec(kRedColor, kBlackColor, type, 0, 50, 50, 300, 1, spec);
      CElementList shape = SmallSquare();
      EXPECT_FALSE(RenderGradient(spec, shape, f.context)) << type << " " << kind;
      EXPECT_EQ(ContextSnapshot(f.context), before) << type << " " << kind;
      // Read from the device itself: an XOR mode left on by an interrupted paint would mix with
      // whatever is drawn next.
      EXPECT_EQ(f.context.device->rop2, R2_COPYPEN) << type << " " << kind;
    }
  }
}

TEST(RenderGradient, AMirroredShapeThatCannotBeClippedIsPaintedInSpans) {
  for (const uint16_t type : {GRAD_LINEAR, GRAD_TYPE2}) {
    Fixture f(DT_RASDISPLAY);
    f.surface->AddNoise(3);
    // Copied after the noise and before the paint, as the reference for every pixel outside the
    // square.
    const std::vector<uint32_t> background = f.surface->pixels;
    CObjectTransform mirror;
    mirror.matrix.a = -1;
    // ASSERT, because without the mirror the display could paint another way and the checks below
    // would say nothing about spans.
    ASSERT_TRUE(f.context.PushTransform(mirror));
    GradientSpec spec;
    InitGradientSpec(kRedColor, kBlackColor, type, 0, 50, 50, 300, 4, spec);
    CElementList shape = SmallSquare();
    EXPECT_TRUE(RenderGradient(spec, shape, f.context)) << type;
    // No XOR mask: the shape's own spans, so nothing outside it changes and nothing inside
    // shows the background.
    size_t outside = 0, inside = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const size_t at = size_t(y) * 64 + size_t(x);
        const bool in = x >= 8 && x < 56 && y >= 8 && y < 56;
        if (in) {
          // Pixels are 0xRRGGBB, so the low 16 bits are green and blue; a noise pixel still
          // showing through would most likely have some of either.
          inside += (f.surface->pixels[at] & 0xFFFF) == 0;  // red to black: no green or blue
        } else {
          outside += f.surface->pixels[at] == background[at];
        }
      }
    EXPECT_EQ(inside, 48u * 48u) << type;
    EXPECT_EQ(outside, 64u * 64u - 48u * 48u) << type;
  }
}

}  // namespace
}  // namespace crv
