/*
 * Checks a fixed 236-entry palette and the 8 by 8 dithering built on it. A colour and a pixel
 * position, or a cell number, give a palette index; the tests turn that index back into a colour
 * and compare it. Brushes for colours on the palette must be solid, others patterned.
 */
#include "device/sweeping_palette.h"

#include <gtest/gtest.h>

#include "support/platform/canvas.h"

namespace crv {
namespace {

TEST(SweepingPalette, NeedsAtLeast236FreeEntries) {
  HPALETTE palette = CreateSweepingPalette(236);
  ASSERT_NE(palette, nullptr);
  PALETTEENTRY entries[236];
  ASSERT_EQ(GetPaletteEntries(palette, 0, 236, entries), 236);
  // The index is red * 36 + green * 6 + blue with six levels each, so 183 is full red, no green
  // and blue level 3. Entry 221 lies past these 216.
  EXPECT_EQ(entries[5 * 36 + 0 * 6 + 3].peRed, 255);
  EXPECT_EQ(entries[5 * 36 + 0 * 6 + 3].peBlue, 160);
  EXPECT_EQ(entries[221].peGreen, 112);
  DeleteObject(palette);
  EXPECT_EQ(CreateSweepingPalette(235), nullptr);
}

TEST(SweepingPalette, GreyHundredAtTheOriginDithersUpOneLevel) {
  EXPECT_EQ(DitherIndexAt(RGB(100, 100, 100), 0, 0), 221);
  // The pattern repeats every 8 pixels, to negative coordinates as well.
  EXPECT_EQ(DitherIndexAt(RGB(100, 100, 100), 8, -8), 221);
  EXPECT_EQ(PaletteIndexToRGB(221), RGB(112, 112, 112));
}

// Over the 64 cells the dithered colours average to the colour asked, channel by channel.
TEST(SweepingPalette, TheCellsOfAColourAverageToIt) {
  for (int v = 0; v < 256; ++v) {
    for (const COLORREF color : {RGB(v, v, v), RGB(v, 0, 255), RGB(64, v, 0)}) {
      double red = 0, green = 0;
      for (int t = 0; t < 64; ++t) {
        const COLORREF shown = PaletteIndexToRGB(DitherIndexFor(color, static_cast<uint8_t>(t)));
        red += GetRValue(shown);
        green += GetGValue(shown);
      }
      // F(32) and F(96) are one low on purpose: their means are a little below.
      const double tolerance = (v == 32 || v == 96) ? 1.1 : 1.0;
      EXPECT_NEAR(red / 64, GetRValue(color), tolerance) << v;
      EXPECT_NEAR(green / 64, GetGValue(color), tolerance) << v;
    }
  }
}

TEST(SweepingPalette, ColoursOnThePaletteGetSolidBrushes) {
  Canvas canvas(8, 8);
  const struct {
    COLORREF color;
    uint16_t style;
  } cases[] = {{RGB(128, 64, 255), BS_SOLID},
               {RGB(112, 112, 112), BS_SOLID},
               {RGB(100, 100, 100), BS_PATTERN}};
  for (const auto& [color, style] : cases) {
    HBRUSH brush = CreateDitherBrush(canvas.dc(), color);
    ASSERT_NE(brush, nullptr);
    LOGBRUSH logical{};
    ASSERT_EQ(GetObject(brush, sizeof logical, &logical), static_cast<int>(sizeof logical));
    EXPECT_EQ(logical.lbStyle, style) << color;
    // The pattern's bitmap handle is taken while the brush still exists; afterwards its type must
    // be 0, which shows that the bitmap was deleted with the brush.
    const auto bitmap = reinterpret_cast<HGDIOBJ>(logical.lbHatch);
    DeleteDitherBrush(brush);
    if (style == BS_PATTERN) {
      EXPECT_EQ(GetObjectType(bitmap), 0);
    }
  }
}

}  // namespace
}  // namespace crv
