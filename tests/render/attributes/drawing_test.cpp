#include <gtest/gtest.h>

#include "paint/default_attributes.h"
#include "render/attributes/arrowhead.h"
#include "render/attributes/effects.h"
#include "render/attributes/geometric_line.h"
#include "render/attributes/pens.h"
#include "render/attributes/plain_fills.h"
#include "support/render/fake_attributes.h"
#include "support/render/pixel_device.h"

namespace crv {
namespace {

class Drawing : public ::testing::Test {
 protected:
  ScopedRealDefaults defaults;
};

TEST_F(Drawing, SolidFillsPaintTheirSpansHalfOpen) {
  PixelContext pixels(100, 100);
  const CSolidFill fill(kRedColor);
  ASSERT_TRUE(pixels.context.SetFill(false, &fill));
  ASSERT_TRUE(pixels.context.DrawRectangle({10, 20, 50, 40}));
  EXPECT_EQ(pixels.device->InkCount(), 40 * 20);
  EXPECT_EQ(pixels.device->picture.At(10, 20), 0xFF0000u);
  EXPECT_EQ(pixels.device->InkBounds(), (LongRect{10, 20, 49, 39}));
}

TEST_F(Drawing, SwatchesOfSolidAndEmptyFills) {
  PixelContext pixels(60, 30);
  const CSolidFill fill(kBlueColor);
  const ContextSnapshot before(pixels.context);
  fill.DrawSwatch(pixels.context, {2, 2, 22, 22}, nullptr);
  EXPECT_TRUE(ContextSnapshot(pixels.context) == before);
  EXPECT_EQ(pixels.device->picture.At(12, 12), 0x0000FFu);
  // The black pen's outline.
  EXPECT_EQ(pixels.device->picture.At(2, 12), 0x000000u);

  const CNoFill none;
  none.DrawSwatch(pixels.context, {32, 2, 52, 22}, nullptr);
  // White inside, crossed by both diagonals; the white fill and black pen stay selected.
  EXPECT_EQ(pixels.device->picture.At(42, 12), 0x000000u);
  EXPECT_EQ(pixels.device->picture.At(46, 8), 0x000000u);
  EXPECT_EQ(pixels.device->picture.At(38, 8), 0x000000u);
  EXPECT_EQ(pixels.device->picture.At(42, 6), 0xFFFFFFu);
  EXPECT_EQ(pixels.context.fill.get(), Defaults().whiteFill);
  EXPECT_EQ(pixels.context.lineStyle.get(), Defaults().blackPen);
  pixels.device->Save("attributes_swatches");
}

// A horizontal line from (100, 100) to (300, 100) with arrowheads sized by a 20-unit line.
struct ArrowScene {
  explicit ArrowScene(CArrowHead arrow, const CLineStyle* line = nullptr,
                      LongPoint size = {400, 200})
      : pixels(size.x, size.y), arrow(std::move(arrow)) {
    static const CDashedLineStyle pen(kBlackColor);
    CRenderContext& c = pixels.context;
    EXPECT_TRUE(c.SetLineStyle(false, line ? line : &pen));
    EXPECT_TRUE(c.SetLineEnds(false, &this->arrow));
    c.renderFlags |= RF_LINE_ENDS;
  }
  void Draw() {
    const LongPoint line[] = {{100, 100}, {300, 100}};
    EXPECT_TRUE(pixels.context.DrawPolyline(line, false));
  }
  LongRect Bounds() {
    const uint16_t saved = pixels.context.renderFlags;
    pixels.context.renderFlags = RF_BOUNDS | RF_LINE_ENDS;
    Draw();
    pixels.context.renderFlags = saved;
    return pixels.context.bounds;
  }
  PixelContext pixels;
  CArrowHead arrow;
};

CArrowHead Arrows(uint16_t start, uint16_t end) {
  CArrowHead arrow(start, end);
  arrow.cosmeticSize = 80;  // a 20-unit line, arrows 80 long
  return arrow;
}

TEST_F(Drawing, ArrowheadsOpenTowardTheLineAtBothEnds) {
  ArrowScene scene(Arrows(2, 2));
  const ContextSnapshot before(scene.pixels.context);
  scene.Draw();
  EXPECT_TRUE(ContextSnapshot(scene.pixels.context) == before);
  scene.pixels.device->Save("attributes_arrowheads");
  const PixelDevice& d = *scene.pixels.device;
  // Tips at the ends, bases 80 inward, 40 either side of the line.
  EXPECT_NEAR(d.InkBounds().left, 100, 1);
  EXPECT_NEAR(d.InkBounds().right, 300, 1);
  EXPECT_NEAR(d.InkBounds().top, 60, 1);
  EXPECT_NEAR(d.InkBounds().bottom, 140, 1);
  // Filled: inside each V, not beyond the ends.
  EXPECT_TRUE(d.Inked(160, 110));
  EXPECT_TRUE(d.Inked(240, 90));
  EXPECT_FALSE(d.Inked(150, 130));
  ExpectBoundsHoldInk(scene.Bounds(), d.InkBounds());
}

TEST_F(Drawing, ArrowheadFieldsMoveMirrorAndSkipTheShapes) {
  const struct {
    const char* name;
    void (*change)(CArrowHead&);
    LongRect ink;
  } cases[] = {
      {"no start shape", [](CArrowHead& a) { a.start.shape = 0; }, {100, 60, 300, 140}},
      {"no shapes", [](CArrowHead& a) { a.start.shape = a.end.shape = 0; }, {100, 100, 300, 100}},
      {"size factor 0", [](CArrowHead& a) { a.sizeFactor = 0; }, {100, 100, 300, 100}},
      {"half length",
       [](CArrowHead& a) { a.start.length = a.end.length = 50; },
       {100, 60, 300, 140}},
      // Half the 80-unit scaled box.
      {"moved outward",
       [](CArrowHead& a) { a.start.offsetAlong = a.end.offsetAlong = 50; },
       {60, 60, 340, 140}},
      {"moved across",
       [](CArrowHead& a) { a.start.offsetAcross = a.end.offsetAcross = 10; },
       {100, 52, 300, 132}},
  };
  for (const auto& c : cases) {
    CArrowHead arrow = Arrows(2, 2);
    c.change(arrow);
    ArrowScene scene(arrow);
    scene.Draw();
    const LongRect ink = scene.pixels.device->InkBounds();
    EXPECT_NEAR(ink.left, c.ink.left, 1) << c.name;
    EXPECT_NEAR(ink.top, c.ink.top, 1) << c.name;
    EXPECT_NEAR(ink.right, c.ink.right, 1) << c.name;
    EXPECT_NEAR(ink.bottom, c.ink.bottom, 1) << c.name;
  }
}

TEST_F(Drawing, OutlineShapesAreNotFilledAndUseLineZeroDrawsBlack) {
  CArrowHead arrow = Arrows(9, 10);
  arrow.start.useLine = arrow.end.useLine = 1;
  const CDashedLineStyle red(kRedColor);
  ArrowScene scene(arrow, &red);
  scene.Draw();
  const PixelDevice& d = *scene.pixels.device;
  // The squares are 80 wide about the ends: 9 is an outline, 10 is filled in the line's colour.
  EXPECT_FALSE(d.Inked(80, 80));
  EXPECT_EQ(d.picture.At(320, 80), 0xFF0000u);

  CArrowHead black = Arrows(10, 10);
  black.start.useLine = 0;
  ArrowScene other(black, &red);
  other.Draw();
  EXPECT_EQ(other.pixels.device->picture.At(80, 80), 0x000000u);
  EXPECT_EQ(other.pixels.device->picture.At(320, 80), 0xFF0000u);
  scene.pixels.device->Save("attributes_square_ends");
}

TEST_F(Drawing, ArrowheadLineWidthsByPen) {
  CArrowHead arrow;
  CGeometricLineStyle wide;
  wide.widths[0] = 0;
  wide.widths[1] = 2000;
  const CDashedLineStyle pen;
  const CNullLineStyle none;
  EXPECT_EQ(ArrowheadLineWidth(arrow, &wide), 2000.0);
  EXPECT_EQ(ArrowheadLineWidth(arrow, &pen), 793.75);
  EXPECT_EQ(ArrowheadLineWidth(arrow, &none), 0.0);
  EXPECT_EQ(ArrowheadLineWidth(arrow, nullptr), 0.0);
  arrow.sizeFactor = 0;
  EXPECT_EQ(ArrowheadLineWidth(arrow, &pen), 0.0);
  // Products of wide pens do not wrap.
  wide.widths[0] = 2'000'000'000;
  wide.widths[1] = 1'000'000'000;
  wide.penAngle = 3150;
  EXPECT_NEAR(ArrowheadLineWidth(arrow, &wide), 2'121'320'343.0, 2e5);
}

TEST_F(Drawing, ARoundPenSizesItsHeadsByItsWidthWhateverItsAngle) {
  // The stroker draws a pen of equal half widths, or of no second width, round and unturned.
  const struct {
    int32_t x, y;
    AngleTenths angle;
    double width;
  } cases[] = {
      {2000, 2000, 0, 2000},
      {2000, 2000, 450, 2000},
      {2000, 2000, 900, 2000},
      {2000, 2000, 1800, 2000},
      {2000, 2000, 2700, 2000},
      {1999, 2000, 900, 2000},
      {2000, 0, 0, 2000},
      {2000, 0, 1350, 2000},
      // An elliptical pen keeps its turned widths, -sin a x 1000 + cos a x 3000, but as a size:
      // turned half a turn it is the same pen, and a negative size would turn its heads round.
      {1000, 3000, 0, 3000},
      {1000, 3000, 1800, 3000},
      {1000, 3000, 900, 1000},
      {1000, 3000, 2700, 1000},
      {1000, 3000, 1350, 707 + 2121},
  };
  CArrowHead arrow;
  for (const auto& c : cases) {
    CGeometricLineStyle pen;
    pen.widths[0] = c.x;
    pen.widths[1] = c.y;
    pen.penAngle = c.angle;
    EXPECT_EQ(ArrowheadLineWidth(arrow, &pen), c.width) << c.x << " " << c.y << " " << c.angle;
  }
}

TEST_F(Drawing, AWideLineGetsArrowheadsOfItsWidthAndFill) {
  // A round pen's angle changes nothing, and nor does its width following the transforms: the
  // heads' outlines are as wide as the line, not scaled with the heads.
  const struct {
    AngleTenths angle;
    uint8_t flags;
  } cases[] = {{0, 0}, {450, 0}, {900, 0}, {1800, 0}, {0, kLineWidthFollowsTransforms}};
  for (const auto& [angle, flags] : cases) {
    CGeometricLineStyle wide;
    wide.widths[0] = wide.widths[1] = 10;
    wide.penAngle = angle;
    wide.flags = flags;
    wide.fill = std::make_unique<CSolidFill>(kBlueColor);
    CArrowHead arrow(2, 14);
    ArrowScene scene(arrow, &wide);
    scene.Draw();
    if (angle == 0 && flags == 0) scene.pixels.device->Save("attributes_wide_arrows");
    const PixelDevice& d = *scene.pixels.device;
    EXPECT_EQ(d.picture.At(120, 100), 0x0000FFu) << angle;
    // The V's tip at the start, opening toward the line; the triangle's apex at the end.
    EXPECT_TRUE(d.Inked(100, 100)) << angle;
    EXPECT_FALSE(d.Inked(90, 100)) << angle;
    EXPECT_TRUE(d.Inked(300, 75)) << angle;
    // Arrows of four widths, 40 across, outlined with the 10-wide pen.
    EXPECT_NEAR(d.InkBounds().top, 75, 1) << angle;
    EXPECT_NEAR(d.InkBounds().bottom, 125, 1) << angle;
    ExpectBoundsHoldInk(scene.Bounds(), d.InkBounds());
  }
}

TEST_F(Drawing, AShadowedLineHasItsHeadsOnceAndItsShadowsHeadsOnce) {
  // The shadow lies 100 right of and below the line: its own heads come with it, sized by its
  // pen, and the line's heads cast nothing.
  const CDashedLineStyle grey(kGreyColor);
  const CSolidFill greyFill(kGreyColor);
  const CNoFill noFill;
  const CNullLineStyle noLine;
  const struct {
    const char* name;
    const CLineStyle* line;
    const CFill* fill;
    LongRect ink, bounds;
  } cases[] = {
      {"painted", &grey, &greyFill, {100, 60, 400, 240}, {100, 60, 400, 240}},
      // Unpainted, the copy adds its bare line, its heads sized by no pen at all.
      {"neither fill nor line", &noLine, &noFill, {100, 60, 300, 140}, {100, 60, 400, 200}},
  };
  for (const auto& c : cases) {
    CTransformedCopyEffect shadow;
    shadow.matrix = {1, 0, 0, 1, 100, 100};
    shadow.lineStyle = c.line->Clone();
    shadow.fill = c.fill->Clone();
    ArrowScene scene(Arrows(2, 2), nullptr, {500, 300});
    ASSERT_TRUE(scene.pixels.context.SetEffect(false, &shadow));
    scene.Draw();
    const PixelDevice& d = *scene.pixels.device;
    const LongRect ink = d.InkBounds();
    EXPECT_NEAR(ink.left, c.ink.left, 1) << c.name;
    EXPECT_NEAR(ink.top, c.ink.top, 1) << c.name;
    EXPECT_NEAR(ink.right, c.ink.right, 1) << c.name;
    EXPECT_NEAR(ink.bottom, c.ink.bottom, 1) << c.name;
    EXPECT_EQ(d.picture.At(120, 100), 0x000000u) << c.name;
    EXPECT_EQ(d.picture.At(280, 100), 0x000000u) << c.name;
    // Where a shadow of the line's start head would lie.
    EXPECT_FALSE(d.Inked(120, 150)) << c.name;
    const LongRect b = scene.Bounds();
    EXPECT_NEAR(b.left, c.bounds.left, 1) << c.name;
    EXPECT_NEAR(b.top, c.bounds.top, 1) << c.name;
    EXPECT_NEAR(b.right, c.bounds.right, 1) << c.name;
    EXPECT_NEAR(b.bottom, c.bounds.bottom, 1) << c.name;
    if (c.line == &grey) {
      EXPECT_EQ(d.picture.At(220, 200), 0x808080u) << c.name;
      EXPECT_EQ(d.picture.At(380, 200), 0x808080u) << c.name;
      scene.pixels.device->Save("attributes_shadowed_arrows");
    }
  }
}

TEST_F(Drawing, ATransformedCopyIsDrawnAboutItsAnchor) {
  const struct {
    const char* name;
    uint16_t anchor;
    CMatrix matrix;
    LongRect copy;
  } cases[] = {
      {"offset", 0x22, {1, 0, 0, 1, 40, 20}, {50, 40, 69, 59}},
      {"scaled about the centre", kAnchorCentre, {2, 0, 0, 2, 0, 0}, {0, 10, 39, 49}},
      {"scaled about the top left", kAnchorTopLeft, {2, 0, 0, 2, 0, 0}, {10, 20, 49, 59}},
  };
  for (const auto& c : cases) {
    PixelContext pixels(100, 100);
    CTransformedCopyEffect shadow;
    shadow.anchor = c.anchor;
    shadow.matrix = c.matrix;
    shadow.fill = std::make_unique<CSolidFill>(kGreyColor);
    const CNoFill none;
    ASSERT_TRUE(pixels.context.SetFill(false, &none));
    ASSERT_TRUE(pixels.context.SetEffect(false, &shadow));
    const ContextSnapshot before(pixels.context);
    ASSERT_TRUE(pixels.context.DrawRectangle({10, 20, 30, 40}));
    EXPECT_TRUE(ContextSnapshot(pixels.context) == before) << c.name;
    EXPECT_EQ(pixels.device->InkBounds(), c.copy) << c.name;
    // The bounds hold the unpainted shape and its copy.
    const LongRect ink = pixels.device->InkBounds();
    pixels.context.renderFlags = RF_BOUNDS;
    ASSERT_TRUE(pixels.context.DrawRectangle({10, 20, 30, 40}));
    LongRect both;
    UnionLongRect({10, 20, 30, 40}, {ink.left, ink.top, ink.right + 1, ink.bottom + 1}, both);
    const LongRect& b = pixels.context.bounds;
    EXPECT_NEAR(b.left, both.left, 1) << c.name;
    EXPECT_NEAR(b.top, both.top, 1) << c.name;
    EXPECT_NEAR(b.right, both.right, 1) << c.name;
    EXPECT_NEAR(b.bottom, both.bottom, 1) << c.name;
  }
}

TEST_F(Drawing, AShadowUnderAShapePicture) {
  PixelContext pixels(120, 120);
  CTransformedCopyEffect shadow;
  shadow.matrix = {1, 0, 0, 1, 8, 8};
  shadow.fill = std::make_unique<CSolidFill>(kGreyColor);
  const CSolidFill red(kRedColor);
  CGeometricLineStyle outline;
  outline.widths[0] = outline.widths[1] = 6;
  ASSERT_TRUE(pixels.context.SetFill(false, &red));
  ASSERT_TRUE(pixels.context.SetLineStyle(false, &outline));
  ASSERT_TRUE(pixels.context.SetEffect(false, &shadow));
  ASSERT_TRUE(pixels.context.DrawEllipse({20, 20, 90, 80}));
  pixels.device->Save("attributes_shadow");
  EXPECT_EQ(pixels.device->picture.At(55, 50), 0xFF0000u);
  EXPECT_EQ(pixels.device->picture.At(96, 58), 0x808080u);
  EXPECT_EQ(pixels.device->picture.At(20, 50), 0x000000u);
  const LongRect ink = pixels.device->InkBounds();
  pixels.context.renderFlags = RF_BOUNDS;
  ASSERT_TRUE(pixels.context.DrawEllipse({20, 20, 90, 80}));
  ExpectBoundsHoldInk(pixels.context.bounds, ink);
}

}  // namespace
}  // namespace crv
