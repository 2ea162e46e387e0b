// libwmf's wmf2gd, a reader of its own, shows what we record as we play it. It crops to the ink
// and fills no ellipses, so the picture holds rectangles, polygons, wide lines and a DIB, and the
// two are compared on their inked boxes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "crvrendr/gdi.h"
#include "support/platform/canvas.h"
#include "support/png_file.h"
#include "support/test_files.h"

namespace crv {
namespace {

void DrawPlainScene(HDC dc) {
  const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
  const HPEN wide = CreatePen(PS_SOLID, 6, RGB(0, 0, 200));
  SelectObject(dc, red);
  SelectObject(dc, GetStockObject(NULL_PEN));
  Rectangle(dc, 10, 10, 111, 61);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, green);
  const POINT triangle[] = {{10, 80}, {110, 80}, {60, 150}};
  Polygon(dc, triangle, 3);
  SelectObject(dc, wide);
  const POINT zigzag[] = {{130, 20}, {160, 140}, {190, 20}, {220, 140}};
  Polyline(dc, zigzag, 4);
  // An 8 by 4 DIB of 24 bits in blocks of 2 by 2, stretched 5 times: wmf2gd smooths what it
  // stretches, so only the middles of the blocks keep their colours there.
  std::vector<uint32_t> storage(10 + 24);
  auto* info = reinterpret_cast<BITMAPINFO*>(storage.data());
  info->bmiHeader = {40, 8, 4, 1, 24, BI_RGB, 96, 0, 0, 0, 0};
  auto* bits = reinterpret_cast<uint8_t*>(storage.data()) + 40;
  const uint8_t blocks[2][4][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}},
                                   {{0, 255, 255}, {255, 0, 255}, {255, 255, 0}, {128, 128, 128}}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) std::memcpy(bits + y * 24 + x * 3, blocks[y / 2][x / 2], 3);
  StretchDIBits(dc, 240, 60, 40, 20, 0, 0, 8, 4, bits, info, DIB_RGB_COLORS, SRCCOPY);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  for (const HGDIOBJ object : {HGDIOBJ(red), green, wide}) DeleteObject(object);
}

struct Box {
  int left, top, right, bottom;
};

// The box of the pixels that are not white.
template <class At>
Box Ink(int width, int height, At at) {
  Box box{width, height, 0, 0};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (at(x, y) != 0xFFFFFFu)
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
               std::max(box.bottom, y + 1)};
  return box;
}

TEST(IndependentReader, Wmf2gdShowsWhatWeRecordAsWePlayIt) {
  TemporaryFolder folder;
  const std::string wmf = folder / "plain.wmf";
  const std::string png = folder / "plain.png";
  const HDC recording = CreateMetaFile(wmf.c_str());
  ASSERT_NE(recording, nullptr);
  DrawPlainScene(recording);
  const HMETAFILE metafile = CloseMetaFile(recording);
  ASSERT_NE(metafile, nullptr);
  Canvas played(300, 160);
  ASSERT_TRUE(PlayMetaFile(played.dc(), metafile));
  DeleteMetaFile(metafile);
  played.Save("metafile-plain");
  ASSERT_EQ(RunCommand("wmf2gd -t png -o '" + png + "' '" + wmf + "' >/dev/null 2>&1").status, 0);
  const auto theirs = ReadPng(png);
  ASSERT_TRUE(theirs);
  const Box ours =
      Ink(played.width(), played.height(), [&](int x, int y) { return played.At(x, y); });
  const Box judged =
      Ink(theirs->width, theirs->height, [&](int x, int y) { return theirs->At(x, y); });
  const int width = ours.right - ours.left;
  const int height = ours.bottom - ours.top;
  EXPECT_NEAR(judged.right - judged.left, width, 2);
  EXPECT_NEAR(judged.bottom - judged.top, height, 2);
  // Pixel for pixel, all but the edges of shapes agree.
  int same = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int tx = judged.left + x;
      const int ty = judged.top + y;
      if (tx < theirs->width && ty < theirs->height &&
          theirs->At(tx, ty) == played.At(ours.left + x, ours.top + y))
        ++same;
    }
  EXPECT_GT(same, width * height * 95 / 100) << same << " of " << width * height;
  // Inside each shape and each cell of the DIB the colours are the same.
  const POINT inside[] = {{60, 35},  {60, 100}, {145, 80}, {245, 65}, {255, 65},
                          {265, 65}, {275, 65}, {245, 75}, {275, 75}};
  for (const POINT& point : inside)
    EXPECT_EQ(theirs->At(point.x - ours.left + judged.left, point.y - ours.top + judged.top),
              played.At(point.x, point.y))
        << point.x << ", " << point.y;
}

}  // namespace
}  // namespace crv
