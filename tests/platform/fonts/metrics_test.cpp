/*
 * Compares the measurements of realized fonts with figures worked out from the face's design units
 * and with FreeType's advances. A negative height sets the em and a positive one the whole cell,
 * ascent plus descent, so the same face gives different numbers for the two. The later tests cover
 * a width that was asked for, a made-up bold and italic, and heights at the limits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/fonts/faces/realized_font.h"
#include "support/platform/free_type_judge.h"
#include "support/platform/logical_font.h"

namespace crv::platform::fonts {
namespace {

using test::FontAsk;
using test::Logical;

std::shared_ptr<RealizedFont> Realize(const FontAsk& ask) {
  auto font = RealizedFont::Realize(Logical(ask), {});
  // Not an ASSERT, because GoogleTest's fatal checks need a function that returns void.
  EXPECT_TRUE(font) << ask.face;
  return font;
}

TEST(FontMetrics, LiberationSansAtAnEmOfAThousand) {
  auto font = Realize({.face = "Arial", .height = -1000});
  const TEXTMETRIC& m = font->Metrics();
  EXPECT_EQ(font->FaceName(), "Arial");
  EXPECT_EQ(m.tmAscent, 905);   // 1854 / 2048 em
  EXPECT_EQ(m.tmDescent, 212);  // 434 / 2048 em
  EXPECT_EQ(m.tmHeight, 1117);
  // The cell less the em: 1117 - 1000.
  EXPECT_EQ(m.tmInternalLeading, 117);
  // The gap is in design units: 67 * 1000 / 2048 = 32.7, rounded to 33.
  EXPECT_EQ(m.tmExternalLeading, 33);  // A line gap of 67.
  EXPECT_EQ(m.tmAveCharWidth, 580);    // 1187 / 2048 em
  EXPECT_EQ(m.tmPitchAndFamily, FF_SWISS | TMPF_TRUETYPE | TMPF_VECTOR | TMPF_FIXED_PITCH);
  EXPECT_EQ(m.tmCharSet, ANSI_CHARSET);
  EXPECT_EQ(font->Extent("Hello").cx, 2278);  // 722 + 556 + 222 + 222 + 556
  EXPECT_EQ(font->Extent("Hello").cy, 1117);
  EXPECT_EQ(Realize({.face = "Arial", .height = -2000})->Extent("Hello").cx, 2 * 2278);
}

TEST(FontMetrics, APositiveHeightIsTheCell) {
  // The cell is 1854 + 434 = 2288 design units for an em of 2048. A cell of 1000 thus has an em of
  // 895, which leaves 105 as internal leading, and an ascent of 1854 * 1000 / 2288 = 810. At 2288
  // a pixel is a design unit.
  const struct {
    int32_t height;
    int32_t ascent;
    int32_t internalLeading;
  } cases[] = {{1000, 810, 105}, {2288, 1854, 240}, {13, 11, 1}};
  for (const auto& [height, ascent, internalLeading] : cases) {
    const TEXTMETRIC& m = Realize({.face = "Liberation Sans", .height = height})->Metrics();
    EXPECT_EQ(m.tmHeight, height);
    EXPECT_EQ(m.tmAscent, ascent) << height;
    EXPECT_EQ(m.tmAscent + m.tmDescent, height);
    EXPECT_EQ(m.tmInternalLeading, internalLeading) << height;
  }
}

TEST(FontMetrics, WidthsAreFreeTypesUnhintedAdvances) {
  const test::JudgeFace judge(test::FontFile("Liberation Sans"));
  ASSERT_TRUE(judge);
  for (const int32_t em : {11, 100, 1000, 3333}) {
    auto font = Realize({.face = "Arial", .height = -em});
    // FreeType takes sizes in 64ths of a point, and at 72 dpi a point is a pixel, so this sets an
    // em of em pixels.
    ASSERT_EQ(FT_Set_Char_Size(judge.get(), em * 64, 0, 72, 72), 0);
    for (const char32_t c : U" AHMWaegijlmw0179.,;@&%~\u00e9\u00c6\u00df") {
      FT_Fixed advance = 0;
      ASSERT_EQ(FT_Get_Advance(judge.get(), FT_Get_Char_Index(judge.get(), c), FT_LOAD_NO_HINTING,
                               &advance),
                0);
      const auto code = static_cast<uint16_t>(c);  // Latin-1 is the same in 1252.
      // The advance is in 16.16 fixed point pixels; dividing by 65536 gives pixels before
      // rounding.
      EXPECT_EQ(font->Advance(code), std::lround(advance / 65536.0)) << em << " " << code;
    }
  }
}

TEST(FontMetrics, AWidthScalesAcrossUnlessItIsTheAverage) {
  auto natural = Realize({.face = "Arial", .height = -1000});
  // The natural average is 580, so asking for 580 changes nothing and 1160 doubles the widths but
  // leaves the ascent alone.
  auto same = Realize({.face = "Arial", .height = -1000, .width = 580});
  auto wide = Realize({.face = "Arial", .height = -1000, .width = 1160});
  EXPECT_EQ(same->Extent("Hello").cx, 2278);
  EXPECT_EQ(wide->Metrics().tmAveCharWidth, 1160);
  EXPECT_EQ(wide->Metrics().tmAscent, 905);
  // Rounding a doubled advance and doubling a rounded one can differ by a pixel for each of the
  // five letters.
  EXPECT_NEAR(wide->Extent("Hello").cx, 2 * 2278, 5);
  EXPECT_EQ(natural->Advance('H'), 722);
}

TEST(FontMetrics, ABoldOrItalicThatTheFaceLacksIsMadeUp) {
  auto plain = Realize({.face = "Symbol", .height = -1000});
  auto bold = Realize({.face = "Symbol", .height = -1000, .weight = FW_BOLD, .italic = true});
  EXPECT_EQ(plain->Metrics().tmCharSet, SYMBOL_CHARSET);
  EXPECT_EQ(bold->Metrics().tmWeight, FW_BOLD);
  EXPECT_EQ(bold->Metrics().tmItalic, 1);
  EXPECT_GT(bold->Advance('a'), plain->Advance('a'));
  EXPECT_GT(bold->Mask('a')->width, plain->Mask('a')->width);
}

TEST(FontMetrics, HugeAndZeroHeightsStayInRange) {
  auto huge = Realize({.height = INT32_MIN});
  EXPECT_GT(huge->Metrics().tmHeight, 0);
  // A glyph this large gets a mask without bits, and the extent below stops at INT32_MAX instead
  // of wrapping round.
  EXPECT_TRUE(huge->Mask('H')->bits.empty());
  EXPECT_EQ(huge->Extent("HHHHHHHH").cx, INT32_MAX);
  auto standard = Realize({.height = 0});
  EXPECT_EQ(standard->Metrics().tmHeight, 16);  // A cell of 12 points at 96 dpi.
  // A height of 0 follows the device's resolution: 12 points are 12 * 300 / 72 = 50 pixels at 300
  // dpi.
  EXPECT_EQ(
      RealizedFont::Realize(Logical({.height = 0}), {.dpiX = 300, .dpiY = 300})->Metrics().tmHeight,
      50);
}

}  // namespace
}  // namespace crv::platform::fonts
