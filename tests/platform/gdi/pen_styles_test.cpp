// Pen styles on the outlines of closed arcs: a dashed pen dashes the whole outline, the straight
// edges as well as the curve, and loses none of the solid pen's pixels.
#include <gtest/gtest.h>

#include "crvrendr/gdi.h"
#include "support/platform/canvas.h"

namespace crv {
namespace {

constexpr uint32_t kPen = 0xC80000;
constexpr uint32_t kGap = 0x00C800;
constexpr uint32_t kBrush = 0x0000C8;

enum class Kind { Chord, Pie };

// A quarter of a 200-pixel circle, from 0 to 90 degrees: the chord joins (199, 100) and
// (100, 0); the pie's radii run along row 100 and column 100.
void DrawQuarter(Canvas& canvas, Kind kind, int style) {
  const HPEN pen = CreatePen(style, 0, RGB(0xC8, 0, 0));
  const HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0xC8));
  SelectObject(canvas.dc(), pen);
  SelectObject(canvas.dc(), brush);
  SetBkColor(canvas.dc(), RGB(0, 0xC8, 0));
  SetBkMode(canvas.dc(), OPAQUE);
  if (kind == Kind::Chord)
    Chord(canvas.dc(), 0, 0, 200, 200, 300, 100, 100, -100);
  else
    Pie(canvas.dc(), 0, 0, 200, 200, 300, 100, 100, -100);
  SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
  SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
  DeleteObject(pen);
  DeleteObject(brush);
}

TEST(PenStyles, DashedChordsAndPiesDashTheirWholeOutline) {
  for (const Kind kind : {Kind::Chord, Kind::Pie}) {
    Canvas solid(220, 220);
    Canvas dashed(220, 220);
    DrawQuarter(solid, kind, PS_SOLID);
    DrawQuarter(dashed, kind, PS_DASH);
    dashed.Save(kind == Kind::Chord ? "dashed_chord" : "dashed_pie");
    int pen = 0, gap = 0;
    for (int y = 0; y < 220; ++y)
      for (int x = 0; x < 220; ++x) {
        const uint32_t outline = solid.At(x, y);
        const uint32_t pixel = dashed.At(x, y);
        // The dashes and gaps together cover the solid outline exactly.
        ASSERT_EQ(outline == kPen, pixel == kPen || pixel == kGap) << x << ", " << y;
        if (outline != kPen) {
          ASSERT_EQ(pixel, outline) << x << ", " << y;
        }
        pen += pixel == kPen;
        gap += pixel == kGap;
      }
    // Dashes of 18 and gaps of 6: three quarters of the outline is pen.
    const double share = double(pen) / (pen + gap);
    EXPECT_NEAR(share, 0.75, 0.08);
    // The straight edges have gaps too: the chord's diagonal, the pie's vertical radius.
    int straightGaps = 0;
    for (int i = 10; i < 90; ++i) {
      if (kind == Kind::Chord) {
        // Along the chord from (100, 0) to (199, 100), a pixel or so inside it.
        for (int dy = 0; dy <= 2; ++dy) straightGaps += dashed.At(100 + i, i + dy) == kGap;
      } else {
        straightGaps += dashed.At(100, 100 - i) == kGap;
      }
    }
    EXPECT_GT(straightGaps, 8);
    EXPECT_EQ(dashed.At(140, 60) == kBrush, kind == Kind::Pie);
  }
}

}  // namespace
}  // namespace crv
