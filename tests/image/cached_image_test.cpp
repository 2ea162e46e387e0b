/*
 * Exercises CCachedImage through its serialized record, its pixel access and its conversions. The
 * record tests write an image into a ByteWriter and read the bytes back whole, cut short or
 * altered at fixed offsets, which pins the layout and the refusal of bad input. The pixel tests
 * compare colours with the raw row bytes. The fixture sets the raster cache options before each
 * test.
 */
#include "image/cached_image.h"

#include <gtest/gtest.h>

#include <random>

#include "support/test_files.h"

namespace crv {
namespace {

ColorRecord Rgb(uint8_t r, uint8_t g, uint8_t b) {
  ColorRecord color{};
  SetColorFromColorRef(uint32_t{r} | uint32_t{g} << 8 | uint32_t{b} << 16, color);
  return color;
}

RgbColor RgbAt(const CCachedImage& image, int32_t x, int32_t y) {
  return ColorToRGB(image.GetPixel({x, y}));
}

class CachedImageTest : public testing::Test {
 protected:
  void SetUp() override { SetRasterCacheOptions(nullptr, 100, 256); }
};

TEST_F(CachedImageTest, AnEmptyImageIsFourZeroBytes) {
  const CCachedImage empty;
  ByteWriter writer;
  ASSERT_TRUE(empty.Write(writer));
  EXPECT_EQ(writer.bytes(), Bytes(4, 0));
  EXPECT_EQ(empty.GetStreamSize(), 4);
  // Starting from a 2 by 2 image shows that reading the empty record drops the old raster.
  CCachedImage read(RIT_RGB, 2, 2, 72);
  ByteReader reader(writer.bytes());
  ASSERT_TRUE(read.Read(reader));
  EXPECT_FALSE(read.raster());
  EXPECT_EQ(read.width(), 0);
}

TEST_F(CachedImageTest, APaletteImageRecordHoldsItsPaletteAndRowsBottomFirst) {
  CCachedImage image(RIT_PALETTE, 2, 2, 300);
  ASSERT_TRUE(image.raster());
  image.GetRow(0, 0, true)[0] = 7;
  image.GetRow(0, 1, true)[1] = 9;
  ByteWriter writer;
  ASSERT_TRUE(image.Write(writer));
  const Bytes& bytes = writer.bytes();
  // The parts before the rows put the type at offset 12, the row bytes at 14 and the two palette
  // counts at 22 and 24. They add up to 799, so the four pixel bytes start there and the record
  // takes 803.
  ASSERT_EQ(bytes.size(), 4u + 8 + 2 + 4 + 4 + 2 + 775 + 4);
  EXPECT_EQ(LoadLittle<int32_t>(bytes.data()), 4);
  EXPECT_EQ(LoadLittle<int16_t>(bytes.data() + 22), 256);
  EXPECT_EQ(LoadLittle<int16_t>(bytes.data() + 24), 256);
  // Row 1 fills bytes 0 and 1 of this block and row 0 bytes 2 and 3, so the 9 at (1, 1) lands at 1
  // and the 7 at (0, 0) at 2.
  const size_t rows = bytes.size() - 4;
  EXPECT_EQ(bytes[rows + 1], 9);  // the bottom row first
  EXPECT_EQ(bytes[rows + 2], 7);
  EXPECT_EQ(image.GetStreamSize(), 4 + 18);

  CCachedImage back;
  ByteReader reader(bytes);
  ASSERT_TRUE(back.Read(reader));
  EXPECT_TRUE(back.IsEqual(image));
  ByteWriter again;
  ASSERT_TRUE(back.Write(again));
  EXPECT_EQ(again.bytes(), bytes);
  EXPECT_EQ(ColorToRGB(back.GetPixel({0, 0})).blue, 7 % 6 * 51);
}

TEST_F(CachedImageTest, TruncatedAndDamagedRecordsFailAndLeaveItEmpty) {
  CCachedImage image(RIT_PALETTE, 3, 2, 300);
  ByteWriter writer;
  ASSERT_TRUE(image.Write(writer));
  const Bytes good = writer.bytes();
  for (size_t size = 1; size < good.size(); size += 7) {
    CCachedImage read;
    ByteReader reader{std::span<const uint8_t>(good).first(size)};
    EXPECT_FALSE(read.Read(reader)) << size;
    EXPECT_FALSE(read.raster());
  }
  const struct {
    const char* what;
    size_t at;
    int16_t value;
  } damage[] = {{"a type outside 0-4", 12, 5},
                {"other row bytes", 14, 4},
                {"a palette count above 256", 22, 300},
                {"counts that differ", 24, 255}};
  for (const auto& [what, at, value] : damage) {
    Bytes bad = good;
    StoreLittle(bad.data() + at, value);
    CCachedImage read;
    ByteReader reader(bad);
    EXPECT_FALSE(read.Read(reader)) << what;
  }
  // A look-up cache outside the palette is reset.
  Bytes cache = good;
  // 900 lies beyond the 256 entries, yet the record still reads, unlike the damage above.
  StoreLittle(cache.data() + 29, int16_t{900});
  CCachedImage read;
  ByteReader reader(cache);
  ASSERT_TRUE(read.Read(reader));
  EXPECT_EQ(read.GetPalette()->cachedIndex, 0);
  // A huge size in a short record fails before any raster image is made.
  Bytes huge = good;
  // Width, height, row bytes and total, 32767 * 16383 = 536821761, change together so that they
  // agree with one another and still fit an int32_t.
  StoreLittle(huge.data() + 4, int32_t{32767});
  StoreLittle(huge.data() + 8, int32_t{16383});
  StoreLittle(huge.data() + 14, int32_t{32767});
  StoreLittle(huge.data(), int32_t{32767 * 16383});
  CCachedImage big;
  ByteReader bigReader(huge);
  EXPECT_FALSE(big.Read(bigReader));
}

TEST_F(CachedImageTest, OneBitPixelsAreTheirOwnBitsAndReachTheRecord) {
  CCachedImage image(RIT_MONO, 10, 2, 0);
  ASSERT_TRUE(image.SetPixel({9, 1}, Rgb(255, 255, 255)));
  EXPECT_EQ(RgbAt(image, 9, 1).red, 255);
  EXPECT_EQ(RgbAt(image, 8, 1).red, 0);
  // Pixel 9 is the second bit of the second byte, counted from the high end: 0x80 >> 1 is 0x40.
  EXPECT_EQ(image.GetRow(0, 1, false)[1], 0x40);
  image.FillRect({0, 0, 3, 0}, Rgb(200, 200, 200));
  EXPECT_EQ(image.GetRow(0, 0, false)[0], 0xF0);
  const CCachedImage copy(image);
  EXPECT_TRUE(copy.IsEqual(image));
  EXPECT_EQ(copy.GetBitsPerPixel(), 1);
  // Outside the image: black, and nothing changes.
  EXPECT_EQ(RgbAt(image, 10, 0).red, 0);
  EXPECT_FALSE(image.SetPixel({10, 0}, Rgb(255, 255, 255)));
  image.InvertRect({0, 0, 9, 1});
  EXPECT_TRUE(copy.IsEqual(image));
}

TEST_F(CachedImageTest, CopiesConversionsAndMoves) {
  CCachedImage image(RIT_RGB, 4, 3, 96);
  // The rectangle passes the left and bottom edges and is cut to x 0 to 2 and y 1 to 2, leaving
  // column 3 and row 0 untouched.
  image.FillRect({-5, 1, 2, 9}, Rgb(10, 20, 30));
  EXPECT_EQ(RgbAt(image, 2, 2).green, 20);
  EXPECT_EQ(RgbAt(image, 3, 2).green, 0);
  EXPECT_EQ(RgbAt(image, 0, 0).green, 0);
  auto grey = image.ConvertTo(RIT_GRAY);
  ASSERT_TRUE(grey->raster());
  EXPECT_EQ(grey->GetBitsPerPixel(), 8);
  // The weights are 30, 59 and 11 in a hundred, with the fraction dropped: 1810 / 100 is 18.
  EXPECT_EQ(grey->GetRow(0, 1, false)[0], (30 * 10 + 59 * 20 + 11 * 30) / 100);
  uint8_t cmyk[16]{};
  image.ConvertRow(1, cmyk, RIT_CMYK, 4);
  EXPECT_EQ(cmyk[0], 245);
  CCachedImage moved(image, true);
  EXPECT_FALSE(image.raster());
  EXPECT_EQ(moved.resolution(), 96);
  EXPECT_EQ(RgbAt(moved, 1, 1).blue, 30);
  CCachedImage other(RIT_RGB, 4, 3, 96);
  EXPECT_FALSE(other.IsEqual(moved));
  other = moved;
  EXPECT_TRUE(other.IsEqual(moved));
}

}  // namespace
}  // namespace crv
