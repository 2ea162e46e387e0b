/*
 * Checks CGdiBitmapImage against live GDI bitmaps: geometry, ownership, equality, patterns, pixel
 * work and conversion from a one-bit DIB. Bits reads the raw rows back for comparison; they run
 * top first, unlike those of a DIB. An image owns its bitmap until another is constructed from it
 * with true, after which both hold the handle but just the new one owns it.
 */
#include "image/gdi_bitmap_image.h"

#include <gtest/gtest.h>

#include <vector>

#include "crvrendr/gdi.h"

namespace crv {
namespace {

constexpr ColorRecord kRed = RgbRecord(255, 0, 0), kBlue = RgbRecord(0, 0, 255);

std::vector<uint8_t> Bits(const CGdiBitmapImage& image) {
  std::vector<uint8_t> bits(static_cast<size_t>(image.height() * image.bytesPerRow()));
  EXPECT_EQ(image.GetBits(bits), static_cast<int32_t>(bits.size()));
  return bits;
}

TEST(GdiBitmapImage, TakesItsGeometryFromGdi) {
  const CGdiBitmapImage image(9, 3, 1, 1, nullptr);
  EXPECT_EQ(image.width(), 9);
  EXPECT_EQ(image.height(), 3);
  EXPECT_EQ(image.planes(), 1);
  EXPECT_EQ(image.bitsPerPixel(), 1);
  // Rows of a GDI bitmap are padded to 16 bits, so 9 one-bit pixels take 2 bytes.
  EXPECT_EQ(image.bytesPerRow(), 2);
  EXPECT_TRUE(image.owns());
  EXPECT_TRUE(CompareColors(image.background(), kWhiteColor));
  EXPECT_TRUE(CompareColors(image.foreground(), ColorRecord{}));
  const CGdiBitmapImage refused(0, 0, 1, 1, nullptr);
  EXPECT_EQ(refused.bitmap(), nullptr);
  EXPECT_EQ(refused.width(), 0);
}

TEST(GdiBitmapImage, AMovedFromImageKeepsItsHandleButLeavesTheBitmapAlive) {
  // Held by pointer so that the source can be destroyed first; the handle must still name a bitmap
  // afterwards.
  auto source = std::make_unique<CGdiBitmapImage>(8, 8, 1, 1, nullptr);
  const HBITMAP bitmap = source->bitmap();
  CGdiBitmapImage moved(*source, true);
  EXPECT_EQ(source->bitmap(), bitmap);
  EXPECT_FALSE(source->owns());
  source.reset();
  EXPECT_EQ(GetObjectType(moved.bitmap()), OBJ_BITMAP);
  EXPECT_TRUE(moved.owns());
}

TEST(GdiBitmapImage, ACopyOwnsANewBitmapOfTheSameBits) {
  CGdiBitmapImage image(16, 2, 1, 1, nullptr);
  const std::vector<uint8_t> bits = {0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(image.SetBits(bits), 4);
  const CGdiBitmapImage copy(image);
  EXPECT_NE(copy.bitmap(), image.bitmap());
  EXPECT_TRUE(copy.owns());
  EXPECT_EQ(Bits(copy), bits);
  EXPECT_TRUE(copy.IsEqual(image));
  // The target starts as 8 by 8, so assignment has to replace its geometry as well as its bits.
  CGdiBitmapImage assigned(8, 8, 1, 1, nullptr);
  assigned = image;
  EXPECT_EQ(Bits(assigned), bits);
}

TEST(GdiBitmapImage, EqualityWantsGeometryColoursAndBitsWhereBothHaveThem) {
  CGdiBitmapImage pattern;
  ASSERT_TRUE(pattern.MakePattern(10, kRed, kBlue));
  CGdiBitmapImage other;
  ASSERT_TRUE(other.MakePattern(10, kRed, kBlue));
  // This image must stay alive for the last check: it owns the bitmap that other still refers to.
  const CGdiBitmapImage moved(other, true);
  CGdiBitmapImage differentBits;
  ASSERT_TRUE(differentBits.MakePattern(11, kRed, kBlue));
  CGdiBitmapImage differentColours;
  // The bits are those of pattern with the two colours swapped, so this case turns on the colours
  // alone.
  ASSERT_TRUE(differentColours.MakePattern(10, kBlue, kRed));
  CGdiBitmapImage empty;
  const struct {
    const CGdiBitmapImage* other;
    bool equal;
  } cases[] = {
      {&moved, true}, {&differentBits, false}, {&differentColours, false}, {&empty, false}};
  for (const auto& [image, equal] : cases) EXPECT_EQ(pattern.IsEqual(*image), equal);
  EXPECT_TRUE(other.IsEqual(moved));  // the moved-from one still reads the same bits
}

TEST(GdiBitmapImage, PatternsAreEightWordRowsOfTheTable) {
  CGdiBitmapImage image(4, 4, 1, 8, nullptr);
  EXPECT_FALSE(image.MakePattern(32, kRed, kBlue));
  // A refused index leaves the old 4 by 4 image as it was.
  EXPECT_EQ(image.width(), 4);
  EXPECT_FALSE(image.MakePattern(-1, kRed, kBlue));
  ASSERT_TRUE(image.MakePattern(10, kRed, kBlue));
  EXPECT_EQ(image.width(), 8);
  EXPECT_EQ(image.bytesPerRow(), 2);
  std::vector<uint8_t> expected;
  for (int row = 0; row < 8; ++row) expected.insert(expected.end(), {0xAA, 0x00});
  EXPECT_EQ(Bits(image), expected);
  EXPECT_TRUE(CompareColors(image.foreground(), kRed));
  EXPECT_TRUE(CompareColors(image.background(), kBlue));
}

TEST(GdiBitmapImage, PixelWorkTouchesTheInclusiveRectangle) {
  CGdiBitmapImage image(8, 4, 1, 1, nullptr);
  image.FillRect({.left = 2, .top = 2, .right = 2, .bottom = 2}, kWhiteColor);
  // Row 2 starts at byte 4, and pixel 2 is 0x80 >> 2 = 0x20.
  EXPECT_EQ(Bits(image), (std::vector<uint8_t>{0, 0, 0, 0, 0x20, 0, 0, 0}));
  image.InvertRect({.left = 0, .top = 0, .right = 3, .bottom = 0});
  EXPECT_EQ(Bits(image), (std::vector<uint8_t>{0xF0, 0, 0, 0, 0x20, 0, 0, 0}));
  image.SetPixel({.x = 7, .y = 3}, kWhiteColor);
  const struct {
    LongPoint point;
    ColorRecord color;
  } cases[] = {{{.x = 2, .y = 2}, kWhiteColor},
               {{.x = 3, .y = 2}, kBlackColor},
               {{.x = 0, .y = 0}, kWhiteColor},
               {{.x = 7, .y = 3}, kWhiteColor}};
  for (const auto& [point, color] : cases)
    EXPECT_TRUE(CompareColors(image.GetPixel(point), color)) << point.x << "," << point.y;
  // An image without a bitmap reads as white.
  EXPECT_TRUE(CompareColors(CGdiBitmapImage().GetPixel({}), kWhiteColor));
}

CDibImage MonoDib(int32_t width) {
  const ColorRecord palette[] = {kBlackColor, kWhiteColor};
  // Rows bottom up, four-byte aligned: the bottom row 0xF0, the top row 0x0F.
  const std::vector<uint8_t> bits = {0xF0, 0, 0, 0, 0x0F, 0, 0, 0};
  return CDibImage({.width = width, .height = 2, .bitsPerPixel = 1}, palette, bits);
}

TEST(GdiBitmapImage, FromMonoDibSetsTheBitsAndTheColoursOfThePalette) {
  const auto image = CGdiBitmapImage::FromMonoDibOnScreen(MonoDib(8));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->bitsPerPixel(), 1);
  EXPECT_TRUE(image->owns());
  // The rows change order and shrink from four bytes to two: the DIB's last stored row, 0x0F,
  // comes first.
  EXPECT_EQ(Bits(*image), (std::vector<uint8_t>{0x0F, 0, 0xF0, 0}));
  // Palette entry 0 becomes the background and entry 1 the foreground, while MakePattern takes the
  // foreground first.
  EXPECT_TRUE(CompareColors(image->background(), kBlackColor));
  EXPECT_TRUE(CompareColors(image->foreground(), kWhiteColor));
}

TEST(GdiBitmapImage, FromMonoDibRefusesWhatItCannotHold) {
  const HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(CGdiBitmapImage::FromMonoDib(MonoDib(40000), dc), nullptr);
  // Width 8 converts in the test above, so here it is the null device context that is refused.
  EXPECT_EQ(CGdiBitmapImage::FromMonoDib(MonoDib(8), nullptr), nullptr);
  DeleteDC(dc);
}

}  // namespace
}  // namespace crv
