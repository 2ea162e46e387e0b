// The pixel rules that callers' arithmetic relies on, each shown as a small picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "crvrendr/gdi.h"
#include "support/platform/canvas.h"

namespace crv {
namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);

// Selects a new object into a context for a scope, and deletes it afterwards.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object)
      : dc_(dc), object_(object), previous_(SelectObject(dc, object)) {}
  ~Selected() {
    SelectObject(dc_, previous_);
    DeleteObject(object_);
  }

 private:
  HDC dc_;
  HGDIOBJ object_;
  HGDIOBJ previous_;
};

TEST(PixelRules, RectanglesCoverTheirBoxAndLoseARowAndColumnWithTheNullPen) {
  Canvas canvas(8, 6);
  const Selected brush(canvas.dc(), CreateSolidBrush(kRed));
  ASSERT_TRUE(Rectangle(canvas.dc(), 1, 1, 6, 5));
  EXPECT_EQ(canvas.Picture({{0xFF0000, 'r'}}),
            Rows({"........", ".#####..", ".#rrr#..", ".#rrr#..", ".#####..", "........"}));
  canvas.Fill(0xFFFFFF);
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  // Callers add one to paint exactly w by h: 3 by 2 here.
  ASSERT_TRUE(Rectangle(canvas.dc(), 2, 2, 2 + 3 + 1, 2 + 2 + 1));
  EXPECT_EQ(canvas.Picture({{0xFF0000, 'r'}}),
            Rows({"........", "........", "..rrr...", "..rrr...", "........", "........"}));
}

TEST(PixelRules, LinesLeaveOutTheirLastPoint) {
  Canvas canvas(6, 4);
  const POINT points[] = {{0, 0}, {4, 0}, {4, 3}};
  ASSERT_TRUE(Polyline(canvas.dc(), points, 3));
  EXPECT_EQ(canvas.Picture(), Rows({"#####.", "....#.", "....#.", "......"}));
  MoveToEx(canvas.dc(), 0, 3, nullptr);
  LineTo(canvas.dc(), 3, 3);
  POINT position{};
  GetCurrentPositionEx(canvas.dc(), &position);
  EXPECT_EQ(canvas.Picture().substr(21), "###...");
  EXPECT_EQ(position.x, 3);
}

// A thin line steps along its longer axis from its first point, leaving out its last; across,
// each step takes the nearest pixel of the exact line, halves rounding up. A dotted pen draws
// the first three steps of every six, counted from the first point, wherever it is.
TEST(PixelRules, ThinLinesStepTheNearestPixelOfTheExactLine) {
  constexpr int kSize = 24;
  Canvas canvas(kSize, kSize);
  std::mt19937 random(77);
  // Within the canvas, just beyond its edges, and far beyond them.
  std::uniform_int_distribution<int> inside(0, kSize - 1);
  std::uniform_int_distribution<int> near(-6, kSize + 6);
  std::uniform_int_distribution<int> beyond(-300, kSize + 300);
  const auto nearest = [](int64_t numerator, int64_t denominator) {
    // floor(numerator / denominator + 1/2), for a positive denominator.
    const int64_t twice = 2 * numerator + denominator;
    const int64_t divisor = 2 * denominator;
    return twice >= 0 ? twice / divisor : -((-twice + divisor - 1) / divisor);
  };
  for (int round = 0; round < 600; ++round) {
    const int reach = round % 3;
    const bool dotted = round % 2 == 1;
    const auto pick = [&] {
      return reach == 0 ? inside(random) : reach == 1 ? near(random) : beyond(random);
    };
    const POINT line[] = {{static_cast<int16_t>(pick()), static_cast<int16_t>(pick())},
                          {static_cast<int16_t>(pick()), static_cast<int16_t>(pick())}};
    canvas.Fill(0xFFFFFF);
    const Selected pen(canvas.dc(), CreatePen(dotted ? PS_DOT : PS_SOLID, 1, 0));
    if (round % 4 < 2) {
      ASSERT_TRUE(Polyline(canvas.dc(), line, 2));
    } else {
      MoveToEx(canvas.dc(), line[0].x, line[0].y, nullptr);
      ASSERT_TRUE(LineTo(canvas.dc(), line[1].x, line[1].y));
    }
    std::vector<bool> expected(kSize * kSize, false);
    const int64_t dx = line[1].x - line[0].x;
    const int64_t dy = line[1].y - line[0].y;
    const int64_t steps = std::max(std::abs(dx), std::abs(dy));
    for (int64_t step = 0; step < steps; ++step) {
      const int64_t x = line[0].x + nearest(step * dx, steps);
      const int64_t y = line[0].y + nearest(step * dy, steps);
      if (x < 0 || x >= kSize || y < 0 || y >= kSize || (dotted && step % 6 >= 3)) continue;
      expected[static_cast<size_t>(y * kSize + x)] = true;
    }
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        ASSERT_EQ(canvas.At(x, y) == 0, expected[static_cast<size_t>(y * kSize + x)])
            << "round " << round << ": (" << line[0].x << ", " << line[0].y << ") to (" << line[1].x
            << ", " << line[1].y << ") at " << x << ", " << y;
  }
}

TEST(PixelRules, NeighbouringPolygonsAbutWithoutOverlap) {
  // Each polygon inverts what it covers: an overlap would show white, a gap stays white.
  Canvas canvas(6, 6);
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  // White on white gives black.
  SetROP2(canvas.dc(), R2_XORPEN);
  canvas.Fill(0xFFFFFF);
  const POINT left[] = {{0, 0}, {3, 0}, {5, 6}, {0, 6}};
  const POINT right[] = {{3, 0}, {6, 0}, {6, 6}, {5, 6}};
  ASSERT_TRUE(Polygon(canvas.dc(), left, 4));
  ASSERT_TRUE(Polygon(canvas.dc(), right, 4));
  EXPECT_EQ(canvas.Picture(), Rows({"######", "######", "######", "######", "######", "######"}));
}

TEST(PixelRules, ACallPaintsEachPixelOnceSoTwoXorsRestore) {
  Canvas canvas(10, 10);
  SetROP2(canvas.dc(), R2_NOT);
  // A star crosses itself, and its outline meets its fill.
  const POINT star[] = {{5, 0}, {8, 9}, {0, 3}, {9, 3}, {1, 9}};
  const Selected pen(canvas.dc(), CreatePen(PS_SOLID, 3, 0));
  ASSERT_TRUE(Polygon(canvas.dc(), star, 5));
  const std::string once = canvas.Picture();
  EXPECT_EQ(once.find('?'), std::string::npos);
  EXPECT_NE(once.find('#'), std::string::npos);
  ASSERT_TRUE(Polygon(canvas.dc(), star, 5));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(canvas.At(x, y), 0xFFFFFFu) << x << ", " << y;
}

// A PolyPolygon's figures are closed, as a Polygon's outline; drawn as given, the closing side
// from (1, 4) back to (1, 1) is left out.
TEST(PixelRules, PolyPolygonClosesItsFiguresUnlessDrawnAsGiven) {
  using Draw = bool (*)(HDC, const POINT*, const int16_t*, int);
  const struct {
    const char* name;
    Draw draw;
    std::string picture;
  } cases[] = {
      {"closed", &PolyPolygon, Rows({".......", ".#####.", ".#rrr#.", ".#rrr#.", ".#####."})},
      {"as given", &PolyPolygonAsGiven,
       Rows({".......", ".#####.", ".rrrr#.", ".rrrr#.", "..####."})},
  };
  const POINT points[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
  const int16_t counts[] = {4};
  for (const auto& [name, draw, picture] : cases) {
    Canvas canvas(7, 5);
    const Selected brush(canvas.dc(), CreateSolidBrush(kRed));
    ASSERT_TRUE(draw(canvas.dc(), points, counts, 1)) << name;
    EXPECT_EQ(canvas.Picture({{0xFF0000, 'r'}}), picture) << name;
  }
  Canvas polygon(7, 5);
  const Selected brush(polygon.dc(), CreateSolidBrush(kRed));
  ASSERT_TRUE(Polygon(polygon.dc(), points, 4));
  EXPECT_EQ(polygon.Picture({{0xFF0000, 'r'}}), cases[0].picture);
}

TEST(PixelRules, EllipsesAndRoundedRectanglesKeepToTheBox) {
  // With the null pen the box 1..12 by 1..9 loses a column and a row: 1..11 by 1..8, and a pixel
  // is inside when its centre is.
  Canvas canvas(13, 10);
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
  ASSERT_TRUE(Ellipse(canvas.dc(), 1, 1, 12, 9));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 13; ++x) {
      const double dx = (x + 0.5 - 6) / 5;
      const double dy = (y + 0.5 - 4.5) / 3.5;
      EXPECT_EQ(canvas.At(x, y) == 0, dx * dx + dy * dy < 1) << x << ", " << y;
    }
  canvas.Fill(0xFFFFFF);
  ASSERT_TRUE(RoundRect(canvas.dc(), 0, 0, 9, 6, 4, 4));
  // A 4 by 4 corner ellipse leaves the corner pixels out and nothing else on the edges.
  EXPECT_EQ(canvas.Picture().substr(0, 14 * 6 - 1),
            Rows({".######......", "########.....", "########.....", "########.....",
                  ".######......", "............."}));
}

TEST(PixelRules, RoundShapesPaintAlikeWhetherOrNotTheMixReadsTheDestination) {
  // On white, R2_MASKPEN gives what R2_COPYPEN gives, but it cannot paint straight to the
  // surface: the two ways of painting must agree, the clip cutting the shapes anywhere.
  const struct {
    int left, top, right, bottom, corner;
    RECT clip;
  } cases[] = {
      {2, 2, 25, 17, 0, {0, 0, 30, 20}},   {2, 2, 25, 17, 0, {3, 3, 24, 16}},
      {2, 2, 25, 17, 0, {0, 0, 13, 9}},    {2, 2, 25, 17, 0, {12, 8, 30, 20}},
      {-9, -5, 12, 10, 0, {0, 0, 30, 20}}, {20, 14, 40, 30, 0, {0, 0, 30, 20}},
      {4, 4, 6, 5, 0, {0, 0, 30, 20}},     {2, 2, 25, 17, 8, {0, 0, 30, 20}},
      {2, 2, 25, 17, 8, {2, 5, 26, 6}},    {1, 1, 28, 19, 30, {5, 0, 6, 20}},
  };
  for (const auto& c : cases) {
    std::string pictures[2];
    for (const int mix : {R2_COPYPEN, R2_MASKPEN}) {
      Canvas canvas(30, 20);
      const Selected brush(canvas.dc(), CreateSolidBrush(kRed));
      const Selected pen(canvas.dc(), CreatePen(PS_SOLID, 0, RGB(0, 0, 255)));
      const HRGN clip = CreateRectRgnIndirect(&c.clip);
      SelectClipRgn(canvas.dc(), clip);
      DeleteObject(clip);
      SetROP2(canvas.dc(), mix);
      ASSERT_TRUE(c.corner
                      ? RoundRect(canvas.dc(), c.left, c.top, c.right, c.bottom, c.corner, c.corner)
                      : Ellipse(canvas.dc(), c.left, c.top, c.right, c.bottom));
      pictures[mix == R2_MASKPEN] = canvas.Picture({{0xFF0000, 'r'}, {0x0000FF, 'b'}});
    }
    EXPECT_EQ(pictures[0], pictures[1]) << c.left << ", " << c.top << ", " << c.corner;
    EXPECT_NE(pictures[0].find('b'), std::string::npos);
  }
}

TEST(PixelRules, PiesAndChordsCutTheEllipseAnticlockwise) {
  Canvas canvas(9, 9);
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
  // From the ray to the right round to the ray upwards: the top right quarter.
  ASSERT_TRUE(Pie(canvas.dc(), 0, 0, 10, 10, 9, 4, 4, 0));
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      // The upward ray is the sector's left edge, and left edges are inside.
      const bool inQuarter = x >= 4 && y < 4;
      if (!inQuarter) {
        EXPECT_EQ(canvas.At(x, y), 0xFFFFFFu) << x << ", " << y;
      }
    }
  }
  EXPECT_EQ(canvas.At(6, 2), 0u);
  canvas.Fill(0xFFFFFF);
  ASSERT_TRUE(Chord(canvas.dc(), 0, 0, 10, 10, 9, 4, 4, 0));
  EXPECT_EQ(canvas.At(7, 1), 0u);
  EXPECT_EQ(canvas.At(5, 4), 0xFFFFFFu) << "the centre lies beyond the chord";
}

TEST(PixelRules, HatchTwoFallsToTheRightAndOpaqueFillsItsGaps) {
  for (const int mode : {TRANSPARENT, OPAQUE}) {
    Canvas canvas(8, 4);
    SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    const Selected brush(canvas.dc(), CreateHatchBrush(HS_FDIAGONAL, 0));
    SetBkColor(canvas.dc(), kRed);
    SetBkMode(canvas.dc(), mode);
    ASSERT_TRUE(Rectangle(canvas.dc(), 0, 0, 9, 5));
    EXPECT_EQ(canvas.Picture({{0xFF0000, 'r'}}),
              mode == TRANSPARENT ? Rows({"#.......", ".#......", "..#.....", "...#...."})
                                  : Rows({"#rrrrrrr", "r#rrrrrr", "rr#rrrrr", "rrr#rrrr"}));
  }
}

TEST(PixelRules, DashedPensDrawTheirGapsOnlyWhenOpaque) {
  Canvas canvas(12, 2);
  const Selected pen(canvas.dc(), CreatePen(PS_DOT, 0, 0));
  SetBkColor(canvas.dc(), kRed);
  const POINT top[] = {{0, 0}, {12, 0}};
  const POINT bottom[] = {{0, 1}, {12, 1}};
  ASSERT_TRUE(Polyline(canvas.dc(), top, 2));
  SetBkMode(canvas.dc(), TRANSPARENT);
  ASSERT_TRUE(Polyline(canvas.dc(), bottom, 2));
  EXPECT_EQ(canvas.Picture({{0xFF0000, 'r'}}), Rows({"###rrr###rrr", "###...###..."}));
}

TEST(PixelRules, BlitsCoverTheirSizeWhateverTheMixAndMirrorOnOppositeSigns) {
  Canvas source(3, 2);
  const POINT corner[] = {{0, 0}, {1, 0}};
  Polyline(source.dc(), corner, 2);  // black at (0, 0)
  Canvas canvas(8, 4);
  SetROP2(canvas.dc(), R2_NOP);
  ASSERT_TRUE(BitBlt(canvas.dc(), 0, 0, 3, 2, source.dc(), 0, 0, SRCCOPY));
  ASSERT_TRUE(StretchBlt(canvas.dc(), 7, 0, -3, 2, source.dc(), 0, 0, 3, 2, SRCCOPY));
  ASSERT_TRUE(BitBlt(canvas.dc(), 0, 2, 0, 2, source.dc(), 0, 0, BLACKNESS));
  ASSERT_TRUE(StretchBlt(canvas.dc(), 0, 2, 6, 2, source.dc(), 0, 0, 3, 1, SRCCOPY));
  EXPECT_EQ(canvas.Picture(), Rows({"#.....#.", "........", "##......", "##......"}));
}

TEST(PixelRules, StretchedBlitsTakeTheNearestSourcePixelOfEachTargetPixel) {
  // Target pixel i of w takes source pixel (2i + 1) * count / 2w; the canvas's left edge cuts
  // targets that begin before it.
  const struct {
    int count, x, width;
  } cases[] = {{7, 0, 3},   {7, 0, 7},      {13, 0, 20},   {50, 0, 97},     {500, 0, 2000},
               {3, -5, 40}, {97, -90, 300}, {13, 10, -20}, {50, 200, -297}, {1999, -7, 2000}};
  for (const auto& [count, x, width] : cases) {
    Canvas source(count, 1);
    for (int i = 0; i < count; ++i) SetPixel(source.dc(), i, 0, RGB(i % 256, i / 256, 1));
    Canvas canvas(300, 1);
    ASSERT_TRUE(StretchBlt(canvas.dc(), x, 0, width, 1, source.dc(), 0, 0, count, 1, SRCCOPY));
    const int64_t w = std::abs(width);
    const int left = width < 0 ? x + width : x;
    for (int at = std::max(left, 0); at < std::min<int64_t>(left + w, canvas.width()); ++at) {
      const int64_t i = at - left;
      const int64_t nearest = (2 * i + 1) * count / (2 * w);
      const int64_t taken = width < 0 ? count - 1 - nearest : nearest;
      ASSERT_EQ(canvas.At(at, 0), static_cast<uint32_t>(taken % 256 << 16 | taken / 256 << 8 | 1))
          << count << " to " << width << " at " << x << ", pixel " << at;
    }
  }
}

TEST(PixelRules, MonochromeTakesTextAndBackgroundColoursAndBackgroundBecomesWhite) {
  const uint8_t bits[] = {0x50, 0, 0, 0};  // .#.# over two rows of 4, padded to 2 bytes
  const HBITMAP mono = CreateBitmap(4, 2, 1, 1, bits);
  const HDC memory = CreateCompatibleDC(nullptr);
  SelectObject(memory, mono);
  Canvas canvas(4, 2);
  SetTextColor(canvas.dc(), RGB(0, 0, 255));
  SetBkColor(canvas.dc(), kRed);
  ASSERT_TRUE(BitBlt(canvas.dc(), 0, 0, 4, 2, memory, 0, 0, SRCCOPY));
  EXPECT_EQ(canvas.Picture({{0xFF0000, 'r'}, {0x0000FF, 'b'}}), Rows({"brbr", "bbbb"}));

  // Back to monochrome: the source's background colour gives 1 (white), all else 0.
  SetBkColor(canvas.dc(), RGB(0, 0, 255));
  ASSERT_TRUE(BitBlt(memory, 0, 0, 4, 2, canvas.dc(), 0, 0, SRCCOPY));
  uint8_t read[4] = {};
  ASSERT_EQ(GetBitmapBits(mono, 4, read), 4);
  EXPECT_EQ(read[0], 0xA0);
  EXPECT_EQ(read[2], 0xF0);
  DeleteDC(memory);
  DeleteObject(mono);
}

TEST(PixelRules, DeviceBitmapsAreTopDownRgbAndDibsBottomUpBgr) {
  const uint8_t device[] = {255, 0, 0, 0, 0, 255, 0, 0};  // two rows of one pixel, padded to 4
  const HBITMAP bitmap = CreateBitmap(1, 2, 1, 24, device);
  const HDC memory = CreateCompatibleDC(nullptr);
  SelectObject(memory, bitmap);
  EXPECT_EQ(GetPixel(memory, 0, 0), kRed);
  EXPECT_EQ(GetPixel(memory, 0, 1), RGB(0, 255, 0));

  struct {
    BITMAPINFOHEADER header;
    uint8_t bits[8];
  } dib{{40, 1, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0}, {255, 0, 0, 0, 0, 0, 255, 0}};
  Canvas canvas(1, 2);
  const auto* info = reinterpret_cast<const BITMAPINFO*>(&dib.header);
  ASSERT_EQ(SetDIBitsToDevice(canvas.dc(), 0, 0, 1, 2, 0, 0, 0, 2, dib.bits, info, DIB_RGB_COLORS),
            2);
  EXPECT_EQ(canvas.At(0, 0), 0xFF0000u) << "the last row stored is the top one";
  EXPECT_EQ(canvas.At(0, 1), 0x0000FFu);
  // StretchDIBits counts source y from the bottom: row 1 from the bottom is the top row.
  canvas.Fill(0xFFFFFF);
  ASSERT_EQ(
      StretchDIBits(canvas.dc(), 0, 0, 1, 2, 0, 1, 1, 1, dib.bits, info, DIB_RGB_COLORS, SRCCOPY),
      1);
  EXPECT_EQ(canvas.At(0, 1), 0xFF0000u);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

TEST(PixelRules, PaletteIndicesAndRelativeColours) {
  Canvas canvas(2, 1);
  const HPALETTE palette = CreateTestPalette({{0, 0, 0, 0}, {10, 20, 30, 0}});
  SelectPalette(canvas.dc(), palette, false);
  SetPixel(canvas.dc(), 0, 0, PALETTEINDEX(1));
  // A true-colour surface takes a palette-relative colour as it is.
  SetPixel(canvas.dc(), 1, 0, PALETTERGB(1, 2, 3));
  EXPECT_EQ(canvas.At(0, 0), 0x0A141Eu);
  EXPECT_EQ(canvas.At(1, 0), 0x010203u);
  SelectPalette(canvas.dc(), static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), false);
  DeleteObject(palette);
}

TEST(PixelRules, TheClipIsACopyAndExcludesItsRightAndBottom) {
  Canvas canvas(6, 3);
  const HRGN region = CreateRectRgn(1, 0, 4, 2);
  ASSERT_EQ(SelectClipRgn(canvas.dc(), region), SIMPLEREGION);
  SetRectRgn(region, 0, 0, 6, 3);  // changes nothing for the context
  PatBlt(canvas.dc(), 0, 0, 6, 3, BLACKNESS);
  RECT box{};
  EXPECT_EQ(GetClipBox(canvas.dc(), &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 4);
  EXPECT_EQ(canvas.Picture(), Rows({".###..", ".###..", "......"}));
  SelectClipRgn(canvas.dc(), nullptr);
  PatBlt(canvas.dc(), 0, 2, 6, 1, BLACKNESS);
  EXPECT_EQ(canvas.Picture().substr(14), "######");
  DeleteObject(region);
}

}  // namespace
}  // namespace crv
