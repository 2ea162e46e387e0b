// Region algebra and polygon fills against a model that decides each pixel on its own, in exact
// integer arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "crvrendr/gdi.h"
#include "support/platform/canvas.h"

namespace crv {
namespace {

constexpr int kSize = 40;

// Whether the centre of pixel (x, y) is inside the polygon, counting the edges that cross its row
// strictly right of it: a centre on a left edge is then inside and one on a right edge outside.
bool ModelInside(const std::vector<POINT>& polygon, int x, int y, int fillMode) {
  const int64_t cx = 2 * x + 1;
  const int64_t cy = 2 * y + 1;
  int winding = 0;
  int crossings = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const POINT a = polygon[i];
    const POINT b = polygon[(i + 1) % polygon.size()];
    const int64_t ax = 2 * a.x, ay = 2 * a.y, bx = 2 * b.x, by = 2 * b.y;
    const bool down = ay <= cy && cy < by;
    const bool up = by <= cy && cy < ay;
    if (!down && !up) continue;
    // (crossing x - centre x) times (by - ay).
    const int64_t side = (ax - cx) * (by - ay) + (cy - ay) * (bx - ax);
    if (down ? side > 0 : side < 0) {
      ++crossings;
      winding += down ? 1 : -1;
    }
  }
  return fillMode == WINDING ? winding != 0 : crossings % 2 == 1;
}

std::string Describe(const std::vector<POINT>& polygon) {
  std::string text;
  for (const POINT& point : polygon)
    text += "(" + std::to_string(point.x) + ", " + std::to_string(point.y) + ") ";
  return text;
}

std::vector<POINT> RandomPolygon(std::mt19937& random) {
  std::uniform_int_distribution<int> coordinate(-5, kSize + 5);
  std::uniform_int_distribution<int> count(3, 12);
  std::vector<POINT> polygon(static_cast<size_t>(count(random)));
  for (POINT& point : polygon)
    point = {static_cast<int16_t>(coordinate(random)), static_cast<int16_t>(coordinate(random))};
  return polygon;
}

// Corners at rising angles about a centre: convex, or nearly so once rounded, as most figures
// on a page are; some reach past the canvas.
std::vector<POINT> RandomRoundPolygon(std::mt19937& random) {
  std::uniform_int_distribution<int> centre(0, kSize);
  std::uniform_int_distribution<int> radius(1, kSize / 2);
  std::uniform_int_distribution<int> count(3, 16);
  std::uniform_real_distribution<double> start(0, 6.3);
  const double cx = centre(random), cy = centre(random), rx = radius(random), ry = radius(random);
  double angle = start(random);
  std::vector<POINT> polygon(static_cast<size_t>(count(random)));
  for (POINT& point : polygon) {
    point = {static_cast<int16_t>(std::lround(cx + rx * std::cos(angle))),
             static_cast<int16_t>(std::lround(cy + ry * std::sin(angle)))};
    angle += 2 * std::numbers::pi / static_cast<double>(polygon.size());
  }
  return polygon;
}

// Figures that go down once and up once, whose rows are walked along their two sides, beside
// the random ones: flat tops and bottoms, a side that zigzags, sides that cross.
const std::vector<std::vector<POINT>> kOneWayFigures = {
    {{4, 4}, {30, 4}, {30, 20}, {4, 20}},
    {{10, 2}, {25, 2}, {35, 30}, {2, 30}},
    {{20, 1}, {20, 1}, {30, 15}, {30, 15}, {20, 38}, {5, 15}},
    {{5, 0}, {30, 10}, {12, 20}, {30, 30}, {5, 39}},
    {{0, 0}, {30, 10}, {0, 20}, {30, 30}},
    {{-10, -6}, {50, 12}, {-3, 45}},
};

TEST(Polygons, FillsMatchTheModelPixelForPixel) {
  std::mt19937 random(1234);
  Canvas canvas(kSize, kSize);
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
  const int rounds = 400 + 2 * static_cast<int>(kOneWayFigures.size());
  for (int round = 0; round < rounds; ++round) {
    const std::vector<POINT> polygon = round < 200   ? RandomPolygon(random)
                                       : round < 400 ? RandomRoundPolygon(random)
                                                     : kOneWayFigures[(round - 400) / 2];
    const int fillMode = round % 2 ? WINDING : ALTERNATE;
    canvas.Fill(0xFFFFFF);
    SetPolyFillMode(canvas.dc(), fillMode);
    ASSERT_TRUE(Polygon(canvas.dc(), polygon.data(), static_cast<int>(polygon.size())));
    const HRGN region =
        CreatePolygonRgn(polygon.data(), static_cast<int>(polygon.size()), fillMode);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const bool inside = ModelInside(polygon, x, y, fillMode);
        ASSERT_EQ(canvas.At(x, y) == 0, inside) << Describe(polygon) << "at " << x << ", " << y;
        ASSERT_EQ(PtInRegion(region, x, y), inside) << "round " << round;
      }
    DeleteObject(region);
  }
}

TEST(Regions, CombinationsMatchTheModel) {
  std::mt19937 random(99);
  std::uniform_int_distribution<int> coordinate(0, kSize);
  const auto randomRegion = [&](std::vector<bool>& model) {
    // A union of three rectangles, some of them empty or turned round.
    const HRGN region = CreateRectRgn(0, 0, 0, 0);
    model.assign(kSize * kSize, false);
    for (int i = 0; i < 3; ++i) {
      const int l = coordinate(random), t = coordinate(random), r = coordinate(random),
                b = coordinate(random);
      const HRGN part = CreateRectRgn(l, t, r, b);
      CombineRgn(region, region, part, RGN_OR);
      DeleteObject(part);
      for (int y = std::min(t, b); y < std::max(t, b); ++y)
        for (int x = std::min(l, r); x < std::max(l, r); ++x) model[size_t(y * kSize + x)] = true;
    }
    return region;
  };
  const struct {
    int mode;
    bool (*combine)(bool, bool);
  } modes[] = {{RGN_AND, [](bool a, bool b) { return a && b; }},
               {RGN_OR, [](bool a, bool b) { return a || b; }},
               {RGN_XOR, [](bool a, bool b) { return a != b; }},
               {RGN_DIFF, [](bool a, bool b) { return a && !b; }},
               {RGN_COPY, [](bool a, bool) { return a; }}};
  for (int round = 0; round < 50; ++round)
    for (const auto& [mode, combine] : modes) {
      std::vector<bool> a, b;
      const HRGN first = randomRegion(a);
      const HRGN second = randomRegion(b);
      const HRGN result = CreateRectRgn(0, 0, 0, 0);
      const int complexity = CombineRgn(result, first, second, mode);
      ASSERT_NE(complexity, ERROR);
      int count = 0;
      RECT box{};
      GetRgnBox(result, &box);
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
          const bool expected = combine(a[size_t(y * kSize + x)], b[size_t(y * kSize + x)]);
          count += expected;
          ASSERT_EQ(PtInRegion(result, x, y), expected) << "mode " << mode << " round " << round;
          if (expected) {
            ASSERT_TRUE(x >= box.left && x < box.right && y >= box.top && y < box.bottom);
          }
        }
      EXPECT_EQ(complexity == NULLREGION, count == 0);
      for (const HRGN region : {first, second, result}) DeleteObject(region);
    }
}

TEST(Regions, FillRgnPaintsTheRegionThroughTheClip) {
  Canvas canvas(6, 2);
  const HRGN region = CreateRectRgn(0, 0, 4, 2);
  const HRGN clip = CreateRectRgn(2, 0, 6, 1);
  SelectClipRgn(canvas.dc(), clip);
  SetROP2(canvas.dc(), R2_NOP);  // FillRgn copies whatever the mix
  ASSERT_TRUE(FillRgn(canvas.dc(), region, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
  EXPECT_EQ(canvas.Picture(), Rows({"..##..", "......"}));
  EXPECT_EQ(OffsetRgn(region, 10, 0), SIMPLEREGION);
  EXPECT_FALSE(PtInRegion(region, 0, 0));
  EXPECT_EQ(CombineRgn(region, region, nullptr, RGN_AND), ERROR);
  DeleteObject(region);
  DeleteObject(clip);
}

TEST(Regions, ClipRectanglesIntersectExcludeAndMove) {
  Canvas canvas(8, 1);
  IntersectClipRect(canvas.dc(), 1, 0, 7, 1);
  ExcludeClipRect(canvas.dc(), 3, 0, 5, 1);
  EXPECT_EQ(OffsetClipRgn(canvas.dc(), 1, 0), COMPLEXREGION);
  PatBlt(canvas.dc(), 0, 0, 8, 1, BLACKNESS);
  EXPECT_EQ(canvas.Picture(), "..##..##");
  EXPECT_FALSE(PtVisible(canvas.dc(), 4, 0));
  const RECT inside{6, 0, 7, 1};
  EXPECT_TRUE(RectVisible(canvas.dc(), &inside));
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// Outlines and fills painted straight onto a surface that shows one rectangle must equal those
// painted through a clip of many rectangles, which goes by regions.
TEST(Polygons, OneRectangleContextsPaintAsClippedOnes) {
  std::mt19937 random(77);
  Canvas plain(kSize, kSize);
  Canvas clipped(kSize, kSize);
  // Everything but the bottom right pixel, which no polygon reaches.
  const HRGN most = CreateRectRgn(0, 0, kSize, kSize - 1);
  const HRGN row = CreateRectRgn(0, kSize - 1, kSize - 1, kSize);
  CombineRgn(most, most, row, RGN_OR);
  SelectClipRgn(clipped.dc(), most);
  DeleteObject(most);
  DeleteObject(row);
  for (int round = 0; round < 200; ++round) {
    std::vector<POINT> polygon = RandomPolygon(random);
    for (POINT& point : polygon) point.x = static_cast<int16_t>(std::min<int>(point.x, kSize - 2));
    const HPEN pen = CreatePen(round % 5, 0, RGB(200, 0, 0));
    const HBRUSH brush =
        round % 3 ? CreateSolidBrush(RGB(0, 0, 200)) : CreateHatchBrush(round % 6, 0);
    for (Canvas* canvas : {&plain, &clipped}) {
      SetBkColor(canvas->dc(), RGB(0, 200, 0));
      SetPolyFillMode(canvas->dc(), round % 2 ? WINDING : ALTERNATE);
      SetROP2(canvas->dc(), round % 4 ? R2_COPYPEN : R2_NOTCOPYPEN);
      SelectObject(canvas->dc(), pen);
      SelectObject(canvas->dc(), brush);
      const int count = static_cast<int>(polygon.size());
      ASSERT_TRUE(round % 7 ? Polygon(canvas->dc(), polygon.data(), count)
                            : Polyline(canvas->dc(), polygon.data(), count));
      SelectObject(canvas->dc(), GetStockObject(BLACK_PEN));
      SelectObject(canvas->dc(), GetStockObject(WHITE_BRUSH));
    }
    DeleteObject(pen);
    DeleteObject(brush);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        ASSERT_EQ(plain.At(x, y), clipped.At(x, y))
            << Describe(polygon) << "round " << round << " at " << x << ", " << y;
  }
}

}  // namespace
}  // namespace crv
