// A picture of every kind of shape, kept in the build tree for looking at, with checks of what
// the eye would look for first.
#include <gtest/gtest.h>

#include "crvrendr/gdi.h"
#include "support/platform/canvas.h"

namespace crv {
namespace {

TEST(Picture, EveryShapeDrawsWhereItsBoxSays) {
  Canvas canvas(200, 120);
  const HPEN wide = CreatePen(PS_SOLID, 5, RGB(0, 0, 160));
  const HPEN dashed = CreatePen(PS_DASHDOT, 0, RGB(160, 0, 0));
  const HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 128, 0));
  const HBRUSH yellow = CreateSolidBrush(RGB(255, 220, 0));
  const HDC dc = canvas.dc();
  SelectObject(dc, wide);
  SelectObject(dc, yellow);
  Ellipse(dc, 10, 10, 70, 50);
  RoundRect(dc, 80, 10, 140, 50, 20, 20);
  Pie(dc, 150, 10, 190, 50, 190, 30, 170, 10);
  SelectObject(dc, dashed);
  SelectObject(dc, hatch);
  Rectangle(dc, 10, 60, 70, 110);
  Chord(dc, 80, 60, 140, 110, 140, 60, 80, 60);
  Arc(dc, 150, 60, 190, 110, 190, 85, 150, 85);
  SelectObject(dc, wide);
  const POINT zigzag[] = {{150, 100}, {160, 70}, {170, 100}, {180, 70}};
  Polyline(dc, zigzag, 4);
  SelectObject(dc, dashed);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Ellipse(dc, 75, 5, 145, 55);
  canvas.Save("every-shape");
  // The wide pen's edge is centred on the box: blue inside and just outside the ellipse's left.
  EXPECT_EQ(canvas.At(10, 30), 0x0000A0u);
  EXPECT_EQ(canvas.At(40, 30), 0xFFDC00u);
  EXPECT_EQ(canvas.At(5, 30), 0xFFFFFFu);
  EXPECT_EQ(canvas.At(10, 60), 0xA00000u) << "the dashed pen starts with a dash";
  // The dashed ellipse round the rounded rectangle: its right edge, column 144, has dashes and
  // gaps in the (white) background colour.
  int dashes = 0;
  int gaps = 0;
  for (int y = 22; y < 39; ++y) {
    dashes += canvas.At(144, y) == 0xA00000u;
    gaps += canvas.At(144, y) == 0xFFFFFFu;
  }
  EXPECT_EQ(dashes + gaps, 17);
  EXPECT_GT(dashes, 0);
  EXPECT_GT(gaps, 0);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  for (const HGDIOBJ object : {HGDIOBJ(wide), dashed, hatch, yellow}) DeleteObject(object);
}

}  // namespace
}  // namespace crv
