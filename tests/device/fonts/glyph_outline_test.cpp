/*
 * Checks the figures that GlyphOutlineOf and OutlineBuilder put into a CPolyPolygon. Real glyphs
 * are compared with FreeType's unscaled outlines, using a GDI font sized so that both sides count
 * in the same units. The type manager callbacks are driven by hand with a few points, and the
 * rounding of FIXED values is tested by itself.
 */
#include "device/glyph_outline.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/platform/canvas.h"
#include "support/platform/free_type_judge.h"

namespace crv {
namespace {

// The shift rounds down and the fraction is always added upwards: -1.25 becomes value -2 with
// fraction 0xC000, which is -2 + 0.75.
FIXED Fixed(double value) {
  const auto raw = int32_t(value * 65536);
  return {uint16_t(raw & 0xFFFF), int16_t(raw >> 16)};
}

TEST(GlyphOutline, FixedValuesRoundHalvesAwayFromZero) {
  // -1.5 is stored as -2 + 0.5, so adding a half and dropping the fraction would give -1 instead
  // of the expected -2.
  const struct {
    double value;
    int32_t rounded;
  } cases[] = {{-1.25, -1}, {-1.5, -2}, {1.5, 2}, {1.25, 1}, {0.5, 1}, {-0.5, -1}, {0, 0}};
  for (const auto& [value, rounded] : cases) EXPECT_EQ(RoundFixed(Fixed(value)), rounded) << value;
}

// A context with Liberation Sans at an em of 2048, where a device unit is a design unit.
struct DesignUnitFont {
  DesignUnitFont() {
    LOGFONT logical{};
    // A negative height asks GDI for the em height; a positive one would mean the cell height.
    logical.lfHeight = -2048;
    std::strcpy(logical.lfFaceName, "Liberation Sans");
    font = CreateFontIndirect(&logical);
    // The font has to be selected before the metrics are read, and it stays selected for the
    // outline calls that use this context.
    previous = SelectObject(canvas.dc(), font);
    TEXTMETRIC metric{};
    EXPECT_TRUE(::GetTextMetrics(canvas.dc(), &metric));
    TextMetricToFontMetrics(metric, logical, metrics);
  }
  ~DesignUnitFont() {
    // The old font goes back first, since a font should not be deleted while a context has it
    // selected. The canvas is a member, so its context still exists here.
    SelectObject(canvas.dc(), previous);
    DeleteObject(font);
  }
  Canvas canvas{4, 4};
  HGDIOBJ font = nullptr, previous = nullptr;
  FontMetrics metrics;
};

// Every on-curve point of FreeType's outline ends a segment of ours, with y measured down from
// the ascent, and each contour becomes one closed figure.
TEST(GlyphOutline, TrueTypeOutlinesFollowTheFontsPoints) {
  const test::JudgeFace judge(test::FontFile("Liberation Sans"));
  ASSERT_TRUE(judge);
  ASSERT_EQ(FT_Load_Glyph(judge.get(), 0, FT_LOAD_NO_SCALE), 0);
  DesignUnitFont context;
  for (const char c : std::string("LOg&")) {
    CPolyPolygon ours;
    ASSERT_TRUE(GlyphOutlineOf(context.canvas.dc(), uint8_t(c), context.metrics,
                               OutlineForm::Bezier, ours));
    ASSERT_EQ(
        FT_Load_Glyph(judge.get(), FT_Get_Char_Index(judge.get(), uint8_t(c)), FT_LOAD_NO_SCALE),
        0);
    const FT_Outline& theirs = judge->glyph->outline;
    ASSERT_EQ(ours.size(), size_t(theirs.n_contours)) << c;
    for (const SubPolygon& figure : ours.subpolygons) {
      // A Bezier figure is one start point plus three points for each segment, hence the remainder
      // of 1.
      EXPECT_EQ(figure.size() % 3, 1u);
      EXPECT_EQ(figure.front(), figure.back());
    }
    for (int i = 0; i < theirs.n_points; ++i) {
      // The lowest tag bit marks points on the curve. TrueType's quadratic control points are
      // skipped, as they do not reappear in cubic segments.
      if (!(theirs.tags[i] & 1)) continue;
      const LongPoint want{int32_t(theirs.points[i].x),
                           int32_t(context.metrics.ascent - theirs.points[i].y)};
      bool found = false;
      // Steps of three visit segment ends only, and a difference of one unit is allowed in each
      // direction.
      for (const SubPolygon& figure : ours.subpolygons)
        for (size_t k = 0; k < figure.size() && !found; k += 3)
          found = std::abs(figure[k].x - want.x) <= 1 && std::abs(figure[k].y - want.y) <= 1;
      EXPECT_TRUE(found) << c << " point " << i;
    }
    CPolyPolygon flat;
    ASSERT_TRUE(GlyphOutlineOf(context.canvas.dc(), uint8_t(c), context.metrics,
                               OutlineForm::Flattened, flat));
    ASSERT_EQ(flat.size(), ours.size());
    if (c == 'L') {
      // L has six corners, and the repeated start makes seven points.
      EXPECT_EQ(flat.subpolygons[0].size(), 7u);
    }
  }
}

// The type manager's callbacks build the same figures as the TrueType walk.
TEST(GlyphOutline, TypeManagerCallbacksCloseTheirFigures) {
  CPolyPolygon out;
  OutlineBuilder builder(out, OutlineForm::Bezier);
  const auto data = reinterpret_cast<intptr_t>(&builder);
  const POINTFX a{Fixed(0), Fixed(0)}, b{Fixed(10), Fixed(0)}, c{Fixed(10), Fixed(10)};
  // Closing with no figure open succeeds and adds nothing.
  EXPECT_TRUE(ATMCLOSEPATH(data));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(ATMMOVETO(&a, data));
  EXPECT_TRUE(ATMLINETO(&b, data));
  EXPECT_TRUE(ATMCURVETO(&b, &c, &c, data));
  EXPECT_TRUE(ATMCLOSEPATH(data));
  ASSERT_EQ(out.size(), 1u);
  // Ten points are the start plus three segments: the line to (10, 0), the curve to (10, 10) and
  // the closing line back to (0, 0). A straight line becomes a Bezier whose control points sit on
  // its two ends.
  EXPECT_EQ(out.subpolygons[0], (SubPolygon{{0, 0},
                                            {0, 0},
                                            {10, 0},
                                            {10, 0},
                                            {10, 0},
                                            {10, 10},
                                            {10, 10},
                                            {10, 10},
                                            {0, 0},
                                            {0, 0}}));
}

}  // namespace
}  // namespace crv
