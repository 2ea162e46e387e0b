// Bitmaps of every depth: DIBs through their colour tables, device bits both ways, and
// monochrome patterns in the context's colours.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "crvrendr/gdi.h"
#include "support/platform/canvas.h"

namespace crv {
namespace {

// A DIB of two pixels in one row: a header, a colour table and four bytes of bits.
struct TwoPixelDib {
  BITMAPINFOHEADER header;
  RGBQUAD colors[256];
  uint8_t bits[4];
};

TEST(Bitmaps, DibsOfEveryDepthDecodeThroughTheirColourTables) {
  const RGBQUAD red{0, 0, 255, 0};
  const RGBQUAD blue{255, 0, 0, 0};
  const struct {
    int bits;
    uint8_t first;
    uint8_t second;
  } cases[] = {
      // Pixel 0 takes entry 1 (red) and pixel 1 entry 2 (blue), packed high bits first.
      {4, 0x12, 0x00},
      {8, 1, 2},
  };
  for (const auto& [bits, first, second] : cases) {
    TwoPixelDib dib{};
    dib.header = {40, 2, 1, 1, static_cast<uint16_t>(bits), BI_RGB, 0, 0, 0, 3, 0};
    dib.colors[1] = red;
    dib.colors[2] = blue;
    // The bits follow the three colours that biClrUsed names.
    auto* bytes = reinterpret_cast<uint8_t*>(&dib.colors[3]);
    bytes[0] = first;
    bytes[1] = second;
    Canvas canvas(2, 1);
    ASSERT_EQ(SetDIBitsToDevice(canvas.dc(), 0, 0, 2, 1, 0, 0, 0, 1, bytes,
                                reinterpret_cast<const BITMAPINFO*>(&dib), DIB_RGB_COLORS),
              1)
        << bits;
    EXPECT_EQ(canvas.At(0, 0), 0xFF0000u) << bits;
    EXPECT_EQ(canvas.At(1, 0), 0x0000FFu) << bits;
    // A source that starts left of the picture shows black there.
    Canvas wider(3, 1);
    ASSERT_EQ(StretchDIBits(wider.dc(), 0, 0, 3, 1, -1, 0, 3, 1, bytes,
                            reinterpret_cast<const BITMAPINFO*>(&dib), DIB_RGB_COLORS, SRCCOPY),
              1);
    EXPECT_EQ(wider.Picture({{0xFF0000, 'r'}, {0x0000FF, 'b'}}), "#rb") << bits;
  }
}

TEST(Bitmaps, PaletteColourDibsIndexTheSelectedPalette) {
  Canvas canvas(2, 1);
  const HPALETTE palette = CreateTestPalette({{0, 0, 0, 0}, {0, 200, 0, 0}});
  SelectPalette(canvas.dc(), palette, false);
  struct {
    BITMAPINFOHEADER header;
    uint16_t indices[2];
    uint8_t bits[4];
  } dib{{40, 2, 1, 1, 1, BI_RGB, 0, 0, 0, 2, 0}, {1, 0}, {0x40, 0, 0, 0}};
  ASSERT_EQ(StretchDIBits(canvas.dc(), 0, 0, 2, 1, 0, 0, 2, 1, dib.bits,
                          reinterpret_cast<const BITMAPINFO*>(&dib), DIB_PAL_COLORS, SRCCOPY),
            1);
  EXPECT_EQ(canvas.At(0, 0), 0x00C800u) << "bit 0 takes index 1";
  EXPECT_EQ(canvas.At(1, 0), 0x000000u);
  SelectPalette(canvas.dc(), static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), false);
  DeleteObject(palette);
}

TEST(Bitmaps, DeviceBitsGoBackAsTheyCameForEveryDepth) {
  for (const int bits : {1, 4, 8, 16, 24, 32}) {
    const int width = 5;
    const size_t rowBytes = (static_cast<size_t>(width * bits) + 15) / 16 * 2;
    std::vector<uint8_t> stored(rowBytes * 2);
    // Values that each format holds exactly: black and white everywhere, pure red beyond 1 bit.
    for (size_t i = 0; i < stored.size(); ++i) stored[i] = i % 3 ? 0xFF : 0x00;
    if (bits == 16)
      for (size_t i = 0; i + 1 < stored.size(); i += 2) {
        stored[i] = 0x00;
        stored[i + 1] = 0x7C;  // 5 bits of red
      }
    if (bits == 32)
      for (size_t i = 3; i < stored.size(); i += 4) stored[i] = 0;
    if (bits == 4)
      for (uint8_t& byte : stored) byte = 0x9F;  // red then white
    if (bits == 8)
      for (uint8_t& byte : stored) byte = byte ? 255 : 0;
    for (size_t row = 0; row < 2; ++row) {
      // Padding bits beyond the last pixel come back as zero.
      const size_t used = static_cast<size_t>(width * bits);
      for (size_t bit = used; bit < rowBytes * 8; ++bit)
        stored[row * rowBytes + bit / 8] &= static_cast<uint8_t>(~(0x80 >> bit % 8));
    }
    const HBITMAP bitmap = CreateBitmap(width, 2, 1, bits, stored.data());
    ASSERT_NE(bitmap, nullptr) << bits;
    std::vector<uint8_t> read(stored.size());
    EXPECT_EQ(GetBitmapBits(bitmap, static_cast<int32_t>(read.size()), read.data()),
              static_cast<int32_t>(read.size()));
    EXPECT_EQ(read, stored) << bits << " bits a pixel";
    DeleteObject(bitmap);
  }
}

TEST(Bitmaps, GetDIBitsWritesRowsBottomUp) {
  const uint8_t stored[] = {255, 0, 0, 0, 0, 0, 255, 0};  // red above blue, R, G, B
  const HBITMAP bitmap = CreateBitmap(1, 2, 1, 24, stored);
  Canvas canvas(1, 1);
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[1];
  } info{};
  info.header.biSize = 40;
  info.header.biBitCount = 24;
  ASSERT_EQ(GetDIBits(canvas.dc(), bitmap, 0, 2, nullptr, reinterpret_cast<BITMAPINFO*>(&info),
                      DIB_RGB_COLORS),
            2);
  EXPECT_EQ(info.header.biSizeImage, 8u);
  uint8_t bits[8] = {};
  ASSERT_EQ(GetDIBits(canvas.dc(), bitmap, 0, 2, bits, reinterpret_cast<BITMAPINFO*>(&info),
                      DIB_RGB_COLORS),
            2);
  const uint8_t expected[] = {255, 0, 0, 0, 0, 0, 255, 0};  // blue first, as B, G, R
  EXPECT_EQ(std::vector<uint8_t>(bits, bits + 8), std::vector<uint8_t>(expected, expected + 8));
  DeleteObject(bitmap);
}

TEST(Bitmaps, MonochromePatternsTakeTheTextAndBackgroundColours) {
  std::array<uint8_t, 16> rows{};
  for (size_t row = 0; row < 8; ++row) rows[row * 2] = 0x0F;  // left half 0, right half 1
  const HBITMAP mono = CreateBitmap(8, 8, 1, 1, rows.data());
  const HBRUSH brush = CreatePatternBrush(mono);
  DeleteObject(mono);
  Canvas canvas(8, 1);
  SelectObject(canvas.dc(), brush);
  SetTextColor(canvas.dc(), RGB(255, 0, 0));
  SetBkColor(canvas.dc(), RGB(0, 0, 255));
  PatBlt(canvas.dc(), 0, 0, 8, 1, PATCOPY);
  EXPECT_EQ(canvas.Picture({{0xFF0000, 'r'}, {0x0000FF, 'b'}}), "rrrrbbbb");
  // The pattern is anchored at the brush origin.
  SetBrushOrgEx(canvas.dc(), 2, 0, nullptr);
  PatBlt(canvas.dc(), 0, 0, 8, 1, PATCOPY);
  EXPECT_EQ(canvas.Picture({{0xFF0000, 'r'}, {0x0000FF, 'b'}}), "bbrrrrbb");
  SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
}

}  // namespace
}  // namespace crv
