// Pen styles: a dashed pen dashes the whole outline of a closed arc, the straight edges as well as
// the curve, and loses none of the solid pen's pixels; wide pens end and join their lines as the
// style word says, by the areas that geometry gives.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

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

int CountInk(const Canvas& canvas, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) count += canvas.At(x, y) == 0;
  return count;
}

int DrawWide(Canvas& canvas, int style, std::initializer_list<POINT> points) {
  canvas.Fill(0xFFFFFF);
  const HPEN pen = CreatePen(style, 20, 0);
  EXPECT_NE(pen, nullptr) << style;
  SelectObject(canvas.dc(), pen);
  Polyline(canvas.dc(), points.begin(), static_cast<int>(points.size()));
  SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
  DeleteObject(pen);
  return CountInk(canvas, 0, 0, canvas.width(), canvas.height());
}

TEST(PenStyles, WidePensEndTheirLinesAsTheStyleSays) {
  // A line of 100 pixels, 20 wide: flat ends add nothing, square ones half the pen at each end,
  // round ones a disc of the pen.
  const struct {
    int style;
    double area;
    double within;
  } cases[] = {{PS_ENDCAP_FLAT, 2000, 0},
               {PS_ENDCAP_SQUARE, 2400, 0},
               {PS_ENDCAP_ROUND, 2000 + 3.14159265 * 100, 15}};
  Canvas canvas(160, 100);
  for (const auto& [style, area, within] : cases)
    EXPECT_NEAR(DrawWide(canvas, style, {{20, 50}, {120, 50}}), area, within) << style;
}

TEST(PenStyles, WidePensJoinTheirSegmentsAsTheStyleSays) {
  // A right-angled corner at (100, 20), 20 wide: outside it a 10 by 10 square that a miter fills,
  // a bevel halves and a round join fills by a quarter disc.
  const struct {
    int style;
    double corner;
    double within;
  } cases[] = {{PS_ENDCAP_FLAT | PS_JOIN_MITER, 100, 0},
               {PS_ENDCAP_FLAT | PS_JOIN_BEVEL, 50, 6},
               {PS_ENDCAP_FLAT | PS_JOIN_ROUND, 3.14159265 * 25, 6}};
  Canvas canvas(130, 130);
  for (const auto& [style, corner, within] : cases) {
    DrawWide(canvas, style, {{20, 20}, {100, 20}, {100, 110}});
    canvas.Save("wide_join_" + std::to_string(style >> 12));
    EXPECT_NEAR(CountInk(canvas, 100, 10, 110, 20), corner, within) << style;
    // The segments themselves are there in full whatever the join.
    EXPECT_EQ(CountInk(canvas, 20, 10, 100, 30), 80 * 20) << style;
  }
}

// Pens wider than a pixel have no dashes, as on the systems whose metafiles store them: a played
// wide dashed pen draws the solid line and paints no gaps, even on an opaque background.
TEST(PenStyles, WideDashedPensDrawSolidEvenFromAMetafile) {
  const POINT zigzag[] = {{10, 10}, {150, 10}, {20, 80}, {150, 80}};
  const auto draw = [&](HDC dc, int style) {
    const HPEN pen = CreatePen(style, 5, RGB(0xC8, 0, 0));
    SelectObject(dc, pen);
    SetBkColor(dc, RGB(0, 0xC8, 0));
    SetBkMode(dc, OPAQUE);
    Polyline(dc, zigzag, 4);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
  };
  Canvas solid(170, 100);
  draw(solid.dc(), PS_SOLID);
  for (const int style : {PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT}) {
    Canvas direct(170, 100);
    draw(direct.dc(), style);
    EXPECT_EQ(direct.Picture(), solid.Picture()) << style;
    const HDC recorder = CreateMetaFile(nullptr);
    ASSERT_NE(recorder, nullptr);
    draw(recorder, style);
    const HMETAFILE metafile = CloseMetaFile(recorder);
    ASSERT_NE(metafile, nullptr);
    Canvas played(170, 100);
    EXPECT_TRUE(PlayMetaFile(played.dc(), metafile));
    EXPECT_EQ(played.Picture(), solid.Picture()) << style;
    DeleteMetaFile(metafile);
  }
}

TEST(PenStyles, PenStyleWordsOutsideTheModelAreRefused) {
  for (const int style : {PS_INSIDEFRAME + 1, 0x0300, 0x3000, 0x0010})
    EXPECT_EQ(CreatePen(style, 3, 0), nullptr) << style;
  const HPEN pen = CreatePen(PS_DASH | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, 3, 0);
  EXPECT_NE(pen, nullptr);
  DeleteObject(pen);
}

}  // namespace
}  // namespace crv
