// Calls with extreme coordinates, mappings, sizes and damaged bitmap headers end cleanly, and cost
// no more than what they can show.
#include <gtest/gtest.h>

#include <vector>

#include "crvrendr/gdi.h"
#include "crvrendr/system.h"
#include "support/platform/canvas.h"

namespace crv {
namespace {

TEST(ExtremeInput, HugeShapesMappingsAndPensStayWithinTheSurface) {
  Canvas canvas(16, 16);
  const HDC dc = canvas.dc();
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1, 1, nullptr);
  SetViewportExtEx(dc, 32767, 32767, nullptr);
  const HPEN wide = CreatePen(PS_SOLID, 32767, 0);
  SelectObject(dc, wide);
  EXPECT_TRUE(Ellipse(dc, -32768, -32768, 32767, 32767));
  EXPECT_TRUE(Rectangle(dc, 0, 0, 1, 1));
  EXPECT_TRUE(Pie(dc, -5, -5, 5, 5, 1, 0, 0, 1));
  const POINT far[] = {{-32768, -32768}, {32767, 32767}, {-32768, 32767}};
  EXPECT_TRUE(Polygon(dc, far, 3));
  EXPECT_TRUE(Polyline(dc, far, 3));
  EXPECT_TRUE(PatBlt(dc, -32768, -32768, 32767, 32767, BLACKNESS));
  EXPECT_TRUE(StretchBlt(dc, 0, 0, 32767, 32767, canvas.dc(), 0, 0, 1, 1, SRCCOPY));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  DeleteObject(wide);
  EXPECT_FALSE(Polygon(dc, nullptr, 3));
  EXPECT_FALSE(Polygon(dc, far, -1));
  const int16_t counts[] = {3, -1};
  EXPECT_FALSE(PolyPolygon(dc, far, counts, 2));
}

// The calls take ints, and a corner plus a size far out must not overflow: blits, DIBs, regions
// and windows reaching past either end of the range show what lies on the surface, if anything.
TEST(ExtremeInput, CornersAndSizesAtTheEndsOfTheRangeEndCleanly) {
  Canvas canvas(16, 16);
  const HDC dc = canvas.dc();
  constexpr int kMax = INT32_MAX;
  constexpr int kMin = INT32_MIN;
  EXPECT_TRUE(BitBlt(dc, kMax - 5, 0, kMax, 10, dc, 0, 0, SRCCOPY));
  // A source this far out is out of reach: whatever the answer, the sum must not overflow.
  (void)BitBlt(dc, 0, 0, 16, 16, dc, kMax - 5, kMax - 5, SRCCOPY);
  EXPECT_TRUE(StretchBlt(dc, 0, 0, 16, 16, dc, kMin, kMin, kMax, kMax, SRCCOPY));
  EXPECT_TRUE(PatBlt(dc, kMax - 1, kMax - 1, kMax, kMax, BLACKNESS));
  EXPECT_EQ(canvas.At(15, 15), 0xFFFFFFu);

  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
  } info{{.biSize = sizeof(BITMAPINFOHEADER),
          .biWidth = 8,
          .biHeight = 8,
          .biPlanes = 1,
          .biBitCount = 1},
         {{0, 0, 0, 0}, {255, 255, 255, 0}}};
  const uint8_t bits[32] = {};
  const auto* dib = reinterpret_cast<const BITMAPINFO*>(&info);
  EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, kMax, kMax, kMax, kMax, kMax, kMax, bits, dib, 0), 0);
  SetDIBitsToDevice(dc, 0, 0, 8, 8, kMax - 1, kMin, kMax - 4, 8, bits, dib, 0);
  StretchDIBits(dc, 0, 0, 16, 16, kMax - 1, kMax - 1, kMax, kMax, bits, dib, 0, SRCCOPY);
  // A source from one end of the range to the other is far larger than any part we could make.
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 16, 16, kMin, kMin, kMax, kMax, bits, dib, 0, SRCCOPY), 0);

  // A region over the whole range is the whole surface, and stays so when moved by any amount.
  const HRGN all = CreateRectRgn(kMin, kMin, kMax, kMax);
  ASSERT_NE(all, nullptr);
  EXPECT_NE(OffsetRgn(all, kMax, kMax), ERROR);
  EXPECT_NE(OffsetRgn(all, kMin, kMin), ERROR);
  EXPECT_NE(OffsetRgn(all, kMin, kMin), ERROR);
  const HRGN back = CreateRectRgn(kMin, kMin, kMax, kMax);
  EXPECT_NE(SelectClipRgn(dc, back), ERROR);
  EXPECT_NE(OffsetClipRgn(dc, kMax, kMax), ERROR);
  SelectClipRgn(dc, nullptr);
  EXPECT_TRUE(PaintRgn(dc, back));
  EXPECT_EQ(canvas.At(15, 15), 0xFFFFFFu) << "the white brush";
  DeleteObject(all);
  DeleteObject(back);
}

TEST(ExtremeInput, ALineFromFarAwayKeepsItsDashesInStep) {
  // 30 000 pixels of dots (3 on, 3 off) before the surface: a whole number of periods.
  Canvas canvas(12, 1);
  const HPEN dotted = CreatePen(PS_DOT, 0, 0);
  SelectObject(canvas.dc(), dotted);
  SetBkMode(canvas.dc(), TRANSPARENT);
  const POINT line[] = {{-30000, 0}, {12, 0}};
  ASSERT_TRUE(Polyline(canvas.dc(), line, 2));
  EXPECT_EQ(canvas.Picture(), "###...###...");
  SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
  DeleteObject(dotted);
}

TEST(ExtremeInput, DamagedBitmapHeadersAreRefused) {
  Canvas canvas(4, 4);
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
    uint8_t bits[16];
  } dib{};
  const auto* info = reinterpret_cast<const BITMAPINFO*>(&dib);
  const BITMAPINFOHEADER good{40, 4, 4, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
  const auto draw = [&] {
    return StretchDIBits(canvas.dc(), 0, 0, 4, 4, 0, 0, 4, 4, dib.bits, info, DIB_RGB_COLORS,
                         SRCCOPY);
  };
  dib.header = good;
  EXPECT_EQ(draw(), 4);
  const struct {
    const char* damage;
    void (*apply)(BITMAPINFOHEADER&);
  } cases[] = {
      {"short header", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
      {"no width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
      {"too wide", [](BITMAPINFOHEADER& h) { h.biWidth = 40000; }},
      {"no height", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }},
      {"bad depth", [](BITMAPINFOHEADER& h) { h.biBitCount = 3; }},
      {"compressed", [](BITMAPINFOHEADER& h) { h.biCompression = 1; }},
      {"too many colours", [](BITMAPINFOHEADER& h) { h.biClrUsed = 3; }},
      {"two planes", [](BITMAPINFOHEADER& h) { h.biPlanes = 2; }},
  };
  for (const auto& [damage, apply] : cases) {
    dib.header = good;
    apply(dib.header);
    EXPECT_EQ(draw(), 0) << damage;
  }
  EXPECT_EQ(CreateDIBitmap(canvas.dc(), &dib.header, CBM_INIT, dib.bits, info, DIB_RGB_COLORS),
            nullptr);
}

TEST(ExtremeInput, DibPatternBrushesCheckTheirBlock) {
  const HGLOBAL small = GlobalAlloc(20);
  EXPECT_EQ(CreateDIBPatternBrush(small, DIB_RGB_COLORS), nullptr);
  GlobalFree(small);
  // A 2 by 2 DIB of 24 bits: the header and two rows of 8 bytes.
  const HGLOBAL block = GlobalAlloc(40 + 16);
  auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
  *header = {40, 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  auto* bits = reinterpret_cast<uint8_t*>(header + 1);
  bits[8 + 2] = 255;  // the top row's first pixel is red
  GlobalUnlock(block);
  const HBRUSH brush = CreateDIBPatternBrush(block, DIB_RGB_COLORS);
  ASSERT_NE(brush, nullptr);
  GlobalFree(block);  // the brush keeps its own copy
  Canvas canvas(2, 2);
  SelectObject(canvas.dc(), brush);
  PatBlt(canvas.dc(), 0, 0, 2, 2, PATCOPY);
  EXPECT_EQ(canvas.At(0, 0), 0xFF0000u);
  EXPECT_EQ(canvas.At(0, 1), 0u);
  SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
}

}  // namespace
}  // namespace crv
