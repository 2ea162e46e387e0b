/*
 * Checks in plain numbers how glyphs are placed along a path, without a text body or an engine.
 * Layout runs the calls in their order: path and mode first, then PreparePathLayout, then
 * SetPathAdvances. LayoutPathGlyphs reads the finished layout and gives a matrix for each advance,
 * with the glyph's origin in tx and ty. A start point is set after the layout is prepared and
 * before the glyphs are placed. Some geometry helpers are also called on their own.
 */
#include "text/objects/path_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/elements/element.h"

namespace crv {
namespace {

TextPathLayout Layout(std::vector<LongPoint> points, uint8_t mode, std::vector<int32_t> advances,
                      bool closed = false) {
  TextPathLayout layout;
  layout.path = InitPointElement(GraphicElementKind::Polyline, points, closed, 0, 0);
  layout.mode = mode;
  // A path that cannot be prepared is recorded as ready = 0 and is not a failure here; the
  // advances must still be accepted, and LayoutPathGlyphs refuses the layout later.
  layout.ready = PreparePathLayout(layout, nullptr) ? 1 : 0;
  EXPECT_TRUE(SetPathAdvances(advances, false, layout));
  return layout;
}

// The casts cut toward zero, so 399.99 would become 399.
LongPoint Origin(const CMatrix& m) { return {int32_t(m.tx), int32_t(m.ty)}; }

TEST(PathLayout, OnAStraightLineOriginsStepByTheAdvancesForEveryAlignment) {
  const std::vector<int32_t> advances = {1000, 2000, 500};
  // The advances add up to 3500. Text set to the end therefore starts at 10000 - 3500 = 6500. The
  // last advance moves no origin, but it counts in that total.
  const struct {
    uint8_t mode;
    std::vector<int32_t> xs;
  } cases[] = {
      {kPathFromStart, {0, 1000, 3000}},
      {kPathToEnd, {6500, 7500, 9500}},
      // The text's midpoint at the line's: 1750 of 3500 into the text lies at 5000.
      {kPathCentred, {3250, 4250, 6250}},
  };
  for (const auto& row : cases) {
    const TextPathLayout layout = Layout({{0, 0}, {10000, 0}}, row.mode, advances);
    std::vector<CMatrix> matrices;
    ASSERT_TRUE(LayoutPathGlyphs(matrices, layout)) << int(row.mode);
    ASSERT_EQ(matrices.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(matrices[k].tx, row.xs[k], 1) << int(row.mode) << " glyph " << k;
      EXPECT_EQ(matrices[k].ty, 0);
      // Upright text without baseline offset is a pure translation.
      EXPECT_EQ(matrices[k].a, 1);
      EXPECT_EQ(matrices[k].b, 0);
    }
  }
}

TEST(PathLayout, FittedTextSpreadsItsOriginsEvenlyAndOneGlyphHasNoSpacing) {
  // The extra point at 4000 makes two segments, so the spacing must come from the whole length of
  // 10000.
  TextPathLayout layout = Layout({{0, 0}, {4000, 0}, {10000, 0}}, kPathFitted, {1000, 1000, 1000});
  // (10000 - (1000 + 1000) / 2) / 2
  EXPECT_DOUBLE_EQ(layout.fitSpacing, 4500);
  std::vector<CMatrix> matrices;
  ASSERT_TRUE(LayoutPathGlyphs(matrices, layout));
  EXPECT_EQ(matrices[1].tx, 4500);
  // The last glyph starts at 9000 and, being 1000 wide, ends exactly at the end of the path.
  EXPECT_EQ(matrices[2].tx, 9000);
  // The spacing is divided by the number of glyphs less one, which is 0 here, so a single glyph
  // has to be handled apart.
  const TextPathLayout single = Layout({{0, 0}, {10000, 0}}, kPathFitted, {700});
  EXPECT_EQ(single.fitSpacing, 0.0);
}

TEST(PathLayout, RotatedGlyphsOnACircleStandOnItAChordOfTheirAdvanceApart) {
  constexpr double r = 50000;
  std::vector<LongPoint> circle;
  // Steps of a tenth of a degree, with the last point repeating the first. Rounding to whole units
  // is one reason why the radius is compared with a tolerance.
  for (int i = 0; i <= 3600; ++i) {
    const double t = i * std::numbers::pi / 1800;
    circle.push_back(
        {int32_t(std::lround(r * std::cos(t))), int32_t(std::lround(r * std::sin(t)))});
  }
  const std::vector<int32_t> advances = {3000, 5000, 2000, 4000};
  const TextPathLayout layout =
      Layout(circle, uint8_t(kPathFromStart | kPathRotated << kPathOrientationShift), advances);
  std::vector<CMatrix> matrices;
  ASSERT_TRUE(LayoutPathGlyphs(matrices, layout));
  double angle = 0;
  for (size_t k = 0; k < advances.size(); ++k) {
    const CMatrix& m = matrices[k];
    EXPECT_NEAR(std::hypot(m.tx, m.ty), r, 3) << k;
    EXPECT_NEAR(std::atan2(m.ty, m.tx), angle, 1e-4) << k;
    // The glyph's x axis runs along the chord to the next origin.
    EXPECT_NEAR(m.a * m.a + m.b * m.b, 1, 1e-9);
    // A chord c on radius r spans the angle 2 * asin(c / 2r): the advance of 3000 gives 2 *
    // asin(0.03), about 0.06 radians.
    angle += 2 * std::asin(advances[k] / (2 * r));
  }
}

TEST(PathLayout, RepeatedPointsAndTooShortPathsAreSafe) {
  // A zero-length segment is skipped; one distinct point is refused.
  const TextPathLayout repeated = Layout({{0, 0}, {0, 0}, {5000, 0}, {5000, 0}}, 0, {1000, 1000});
  EXPECT_EQ(repeated.ready, 1);
  EXPECT_EQ(repeated.segmentCount(), 1u);
  std::vector<CMatrix> matrices;
  EXPECT_TRUE(LayoutPathGlyphs(matrices, repeated));
  EXPECT_EQ(matrices[1].tx, 1000);
  const TextPathLayout point = Layout({{7, 7}, {7, 7}}, 0, {1000});
  EXPECT_EQ(point.ready, 0);
  EXPECT_FALSE(LayoutPathGlyphs(matrices, point));
  // A circle that does not reach the segment gives its nearest point, not NaN.
  const LongPoint nearest = ChordPointOnSegment({0, 1000}, 10, {0, 0}, {100, 0});
  EXPECT_EQ(nearest, (LongPoint{0, 0}));
}

TEST(PathLayout, AStartPointPicksItsSegmentAndTheNonePointChangesNothing) {
  TextPathLayout layout = Layout({{0, 0}, {1000, 0}, {1000, 1000}}, 0, {100});
  // The point lies on the second leg, 400 units below the corner at (1000, 0), hence segment 1 and
  // offset 400.
  ASSERT_TRUE(SetPathStartPoint({1000, 400}, layout));
  EXPECT_EQ(layout.startSegment, 1u);
  EXPECT_EQ(layout.useStartPoint, 1);
  EXPECT_DOUBLE_EQ(layout.startOffset, 400);
  std::vector<CMatrix> matrices;
  ASSERT_TRUE(LayoutPathGlyphs(matrices, layout));
  EXPECT_EQ(Origin(matrices[0]), (LongPoint{1000, 400}));
  // A marker value: if the none point caused the offset to be computed again, 12 would be lost.
  layout.startOffset = 12;
  ASSERT_TRUE(SetPathStartPoint(kNoStartPoint, layout));
  EXPECT_EQ(layout.startSegment, 1u);
  EXPECT_EQ(layout.startOffset, 12);
}

TEST(PathLayout, EqualEndsTurnOneUnitRightAndABaselineOffsetMovesAlongTheNormal) {
  TextPathLayout layout;
  layout.mode = kPathRotated << kPathOrientationShift;
  layout.baselineOffset = 100;
  CMatrix m;
  // Equal ends have no direction, so the x axis falls back to (1, 0). The ty of 100 is the
  // baseline offset alone; the origin (5, 5) is not added.
  OrientGlyphMatrix(m, {5, 5}, {5, 5}, layout);
  EXPECT_EQ(m.a, 1);
  EXPECT_EQ(m.b, 0);
  EXPECT_EQ(m.ty, 100);
  CMatrix down;
  // Heading along +y turns the normal to (-1, 0), so the same offset of 100 now shows up as tx =
  // -100.
  OrientGlyphMatrix(down, {0, 0}, {0, 10}, layout);
  EXPECT_EQ(down.b, 1);
  EXPECT_EQ(down.c, -1);
  EXPECT_EQ(down.tx, -100);
}

TEST(PathLayout, DistancesAreTheApproximationAndTheExactOne) {
  // The approximation is the longer step plus half the shorter, 40 + 15 = 55, where the exact
  // distance is 50. Signs do not matter.
  EXPECT_EQ(ApproxDistance({0, 0}, {-30, 40}), 55);
  EXPECT_DOUBLE_EQ(PathPointDistance({0, 0}, {-30, 40}), 50);
}

}  // namespace
}  // namespace crv
