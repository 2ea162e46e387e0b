// Every ROP3 code and every ROP2 mix against its truth table, bit by bit.
#include <gtest/gtest.h>

#include <array>

#include "crvrendr/gdi.h"
#include "support/platform/canvas.h"

namespace crv {
namespace {

// Eight pixels whose bits, taken across pattern, source and destination, meet every one of the
// eight combinations in every channel.
constexpr std::array<uint32_t, 8> kPattern = {0x000000, 0xFFFFFF, 0x00FF00, 0xFF00FF,
                                              0x0F0F0F, 0xF0F0F0, 0x123456, 0xEDCBA9};
constexpr std::array<uint32_t, 8> kSource = {0xFFFFFF, 0x000000, 0x0F0F0F, 0x3C3C3C,
                                             0x33CC33, 0xAA55AA, 0x654321, 0x9ABCDE};
constexpr std::array<uint32_t, 8> kDestination = {0x555555, 0xAAAAAA, 0xFF0000, 0x00FFFF,
                                                  0x0000FF, 0x5A5A5A, 0xC0FFEE, 0x13579B};

// The truth table itself: bit b of the result is bit (P << 2 | S << 1 | D) of the table.
uint32_t Expected(uint8_t table, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t result = 0;
  for (int bit = 0; bit < 24; ++bit) {
    const int index = (p >> bit & 1) << 2 | (s >> bit & 1) << 1 | (d >> bit & 1);
    result |= uint32_t{table >> index & 1u} << bit;
  }
  return result;
}

COLORREF ColorOfPixel(uint32_t pixel) {
  return RGB(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF);
}

// A pattern brush whose first row holds the eight pattern pixels.
HBRUSH PatternBrush() {
  std::array<uint8_t, 8 * 8 * 3> bits{};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t pixel = kPattern[static_cast<size_t>(x)];
      uint8_t* at = &bits[static_cast<size_t>((y * 8 + x) * 3)];
      at[0] = static_cast<uint8_t>(pixel >> 16);
      at[1] = static_cast<uint8_t>(pixel >> 8);
      at[2] = static_cast<uint8_t>(pixel);
    }
  const HBITMAP bitmap = CreateBitmap(8, 8, 1, 24, bits.data());
  const HBRUSH brush = CreatePatternBrush(bitmap);
  DeleteObject(bitmap);
  return brush;
}

TEST(RasterOperations, AllTwoHundredAndFiftySixCodesFollowTheirTruthTables) {
  Canvas source(8, 1);
  for (int x = 0; x < 8; ++x) SetPixel(source.dc(), x, 0, ColorOfPixel(kSource[size_t(x)]));
  Canvas canvas(8, 1);
  const HBRUSH brush = PatternBrush();
  SelectObject(canvas.dc(), brush);
  for (uint32_t table = 0; table < 256; ++table) {
    for (int x = 0; x < 8; ++x) SetPixel(canvas.dc(), x, 0, ColorOfPixel(kDestination[size_t(x)]));
    // The low word of the code is of no account.
    ASSERT_TRUE(BitBlt(canvas.dc(), 0, 0, 8, 1, source.dc(), 0, 0, table << 16 | 0x1234));
    for (size_t x = 0; x < 8; ++x)
      ASSERT_EQ(canvas.At(int(x), 0),
                Expected(static_cast<uint8_t>(table), kPattern[x], kSource[x], kDestination[x]))
          << "code " << table << " pixel " << x;
  }
  SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
}

TEST(RasterOperations, PatBltRefusesCodesThatNeedASource) {
  Canvas canvas(2, 1);
  EXPECT_FALSE(PatBlt(canvas.dc(), 0, 0, 2, 1, SRCCOPY));
  EXPECT_TRUE(PatBlt(canvas.dc(), 0, 0, 2, 1, DSTINVERT));
  EXPECT_EQ(canvas.At(1, 0), 0u);
}

TEST(RasterOperations, EverySixteenMixesCombineThePenWithTheDestination) {
  // The mix R2_n is the table n - 1: bit (P << 1 | D) of it gives the result.
  constexpr uint32_t kPen = 0x0FF0A5;
  constexpr uint32_t kBefore = 0x33CC5A;
  for (int mix = R2_BLACK; mix <= R2_WHITE; ++mix) {
    Canvas canvas(3, 1);
    SetPixel(canvas.dc(), 0, 0, ColorOfPixel(kBefore));
    SetPixel(canvas.dc(), 1, 0, ColorOfPixel(kBefore));
    const HPEN pen = CreatePen(PS_SOLID, 0, ColorOfPixel(kPen));
    SelectObject(canvas.dc(), pen);
    SetROP2(canvas.dc(), mix);
    MoveToEx(canvas.dc(), 0, 0, nullptr);
    LineTo(canvas.dc(), 2, 0);
    uint32_t expected = 0;
    for (int bit = 0; bit < 24; ++bit) {
      const int index = (kPen >> bit & 1) << 1 | (kBefore >> bit & 1);
      expected |= uint32_t((mix - 1) >> index & 1) << bit;
    }
    EXPECT_EQ(canvas.At(0, 0), expected) << "mix " << mix;
    EXPECT_EQ(canvas.At(1, 0), expected) << "mix " << mix;
    EXPECT_EQ(canvas.At(2, 0), 0xFFFFFFu) << "the last point is left out";
    SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
    DeleteObject(pen);
  }
}

}  // namespace
}  // namespace crv
