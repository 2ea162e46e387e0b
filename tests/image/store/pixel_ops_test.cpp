/*
 * Checks how rows of pixels change type, size and representation: whole-row conversion, resampling
 * through the per-type ImagePixelOps table, packing and filling, and copying spans into and out of
 * images. ConvertRasterRow takes source, type, palette and row number, then destination, type,
 * palette and pixel count. Going from RGB to a palette it diffuses error that outlives the call,
 * so the order of those calls and their row numbers matter. Tests that create images set the
 * raster cache options first.
 */
#include "image/store/pixel_ops.h"

#include <gtest/gtest.h>

#include <vector>

#include "image/store/row_convert.h"

namespace crv {
namespace {

TEST(RowConvert, OneBitRowsPackFromBitSevenWithTheirTailClear) {
  // The values sit around the threshold: 128 sets a bit and 127 does not. Ten pixels need two
  // bytes, so the third byte must keep its 0xAA, while the six spare bits of the second are
  // cleared.
  const uint8_t grey[10] = {255, 0, 128, 127, 255, 255, 255, 255, 200, 255};
  uint8_t bits[3] = {0xAA, 0xAA, 0xAA};
  ConvertRasterRow(grey, RIT_GRAY, nullptr, 0, bits, RIT_MONO, nullptr, 10);
  EXPECT_EQ(bits[0], 0b10101111);
  EXPECT_EQ(bits[1], 0b11000000);
  EXPECT_EQ(bits[2], 0xAA);
  uint8_t back[10]{};
  ConvertRasterRow(bits, RIT_MONO, nullptr, 0, back, RIT_GRAY, nullptr, 10);
  EXPECT_EQ(back[2], 255);
  EXPECT_EQ(back[3], 0);
}

TEST(RowConvert, EachPairOfTypesByItsRule) {
  auto palette = CreateDefaultRasterPalette();
  const struct {
    int16_t from;
    std::vector<uint8_t> source;
    int16_t to;
    std::vector<uint8_t> expected;
  } cases[] = {
      {RIT_GRAY, {100}, RIT_RGB, {100, 100, 100}},
      {RIT_GRAY, {100}, RIT_CMYK, {155, 155, 155, 0}},
      {RIT_RGB, {200, 100, 50}, RIT_GRAY, {(30 * 200 + 59 * 100 + 11 * 50) / 100}},
      {RIT_RGB, {200, 100, 50}, RIT_CMYK, {55, 155, 205, 0}},
      // 255 - 200 = 55 less 55 x 128 / 256; 255 - 128 = 127 less 63.
      {RIT_CMYK, {200, 0, 128, 128}, RIT_RGB, {28, 128, 64}},
      {RIT_CMYK, {0, 0, 0, 0}, RIT_GRAY, {255}},
      {RIT_CMYK, {0, 0, 0, 128}, RIT_MONO, {0x00}},
      {RIT_MONO, {0x80}, RIT_CMYK, {0, 0, 0, 0}},
      {RIT_MONO, {0x00}, RIT_CMYK, {255, 255, 255, 0}},
      {RIT_PALETTE, {180}, RIT_RGB, {255, 0, 0}},
      {RIT_PALETTE, {180}, RIT_GRAY, {76}},
  };
  for (const auto& [from, source, to, expected] : cases) {
    // The filler 0xEE differs from the expected bytes, so a byte left unwritten fails the
    // comparison.
    std::vector<uint8_t> out(expected.size(), 0xEE);
    ConvertRasterRow(source.data(), from, palette.get(), 0, out.data(), to, palette.get(), 1);
    EXPECT_EQ(out, expected) << from << " to " << to;
  }
  // Without a palette, a palette row is grey.
  uint8_t rgb[3]{};
  const uint8_t index = 180;
  ConvertRasterRow(&index, RIT_PALETTE, nullptr, 0, rgb, RIT_RGB, nullptr, 1);
  EXPECT_EQ(rgb[0], 180);
  EXPECT_EQ(rgb[1], 180);
}

TEST(RowConvert, RgbDiffusesToTheCubeAndCarriesItsError) {
  // With no rows and no pixels, this call can act only on the diffusion error kept between calls.
  // It starts the exact indices below from zero error.
  ConvertRasterRow(nullptr, RIT_RGB, nullptr, 0, nullptr, RIT_PALETTE, nullptr, 0);
  auto palette = CreateDefaultRasterPalette();
  const uint8_t red[3] = {255, 0, 0};
  uint8_t index = 0;
  // Pure red is itself a cube colour, 5 x 36 = 180, so it leaves no error for the grey that
  // follows.
  ConvertRasterRow(red, RIT_RGB, nullptr, 0, &index, RIT_PALETTE, palette.get(), 1);
  EXPECT_EQ(index, 180);
  const uint8_t grey[3] = {128, 128, 128};
  // Cube levels are 51 apart: 128 / 51 = 2.51 rounds to level 3, which is 153 and overshoots by
  // 25. The index is 3 x 36 + 3 x 6 + 3 = 129.
  ConvertRasterRow(grey, RIT_RGB, nullptr, 0, &index, RIT_PALETTE, palette.get(), 1);
  EXPECT_EQ(index, 129);
  // -25 x 26 / 64 = -10 carried below: 128 - 10 = 118 gives level 2.
  ConvertRasterRow(grey, RIT_RGB, nullptr, 1, &index, RIT_PALETTE, palette.get(), 1);
  EXPECT_EQ(index, 2 * 36 + 2 * 6 + 2);
  // A flat row averages to its colour over many rows.
  ConvertRasterRow(nullptr, RIT_RGB, nullptr, 0, nullptr, RIT_PALETTE, nullptr, 0);
  std::vector<uint8_t> flat(64 * 3, 90), indices(64);
  int64_t sum = 0;
  // Rows go in ascending order because each takes up the error left by the one before. The level
  // 90 lies between 51 and 102, so only a mix of the two can average to it.
  for (int row = 0; row < 64; ++row) {
    ConvertRasterRow(flat.data(), RIT_RGB, nullptr, row, indices.data(), RIT_PALETTE, palette.get(),
                     64);
    for (const uint8_t i : indices) sum += palette->entries[i][0];
  }
  EXPECT_NEAR(double(sum) / (64 * 64), 90, 3);
}

TEST(RowConvert, OneBitToAPaletteTakesItsBlackAndWhite) {
  RasterPalette palette;
  palette.count = 4;
  palette.entries = {};
  // Entries 1 and 2 are near misses: 40 is dark but entry 0 is darker, and 250 is light but entry
  // 3 is lighter.
  palette.entries[1] = {40, 40, 40};
  palette.entries[2] = {250, 250, 250};
  palette.entries[3] = {255, 255, 255};
  const uint8_t bits = 0b10000000;
  uint8_t out[2]{};
  ConvertRasterRow(&bits, RIT_MONO, nullptr, 0, out, RIT_PALETTE, &palette, 2);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[1], 0);
  // Another palette at the same address answers for itself.
  palette.entries[0] = {10, 10, 10};
  // Entry 2, at 250, is now the lightest, so white moves from index 3 to 2. Entry 0, at 10, is
  // still the darkest. An answer remembered by address alone would still say 3.
  palette.entries[3] = {200, 200, 200};
  ConvertRasterRow(&bits, RIT_MONO, nullptr, 0, out, RIT_PALETTE, &palette, 2);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 0);
  // A palette row to grey takes the luminance, to one bit the threshold.
  const uint8_t row[2] = {1, 2};
  uint8_t grey[2]{};
  uint8_t mono = 0;
  ConvertRasterRow(row, RIT_PALETTE, &palette, 0, grey, RIT_GRAY, nullptr, 2);
  ConvertRasterRow(row, RIT_PALETTE, &palette, 0, &mono, RIT_MONO, nullptr, 2);
  EXPECT_EQ(grey[0], 40);
  EXPECT_EQ(grey[1], 250);
  EXPECT_EQ(mono, 0b01000000);
}

TEST(PixelOps, ResamplingPicksPixelCentres) {
  const uint8_t source[4] = {1, 2, 3, 4};
  uint8_t out[8]{};
  // The source position is (x + 0.5) x step. At half a step, outputs 0 and 1 read 0.25 and 0.75,
  // both source pixel 0, and output 7 reads 3.75, pixel 3.
  ImagePixelOps[RIT_GRAY].resample({.source = source,
                                    .sourceLength = 4,
                                    .destination = out,
                                    .start = 0,
                                    .end = 8,
                                    .step = kFixedOne / 2});
  EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{1, 1, 2, 2, 3, 3, 4, 4}));
  // Far positions stay inside the source; a mask keeps pixels where it is 0.
  const uint8_t mask[3] = {1, 0, 1};
  uint8_t masked[3] = {9, 9, 9};
  // Output and mask are indexed from start, not from 0, so three bytes serve positions 1 to 3.
  // Position 1 reads 1.5 x 3 = 4.5, past the end, and is held at the last pixel.
  ImagePixelOps[RIT_GRAY].resampleMasked({.source = source,
                                          .sourceLength = 4,
                                          .destination = masked,
                                          .start = 1,
                                          .end = 4,
                                          .step = 3 * kFixedOne},
                                         mask);
  EXPECT_EQ(std::vector<uint8_t>(masked, masked + 3), (std::vector<uint8_t>{4, 9, 4}));
  const uint8_t rgb[6] = {1, 2, 3, 4, 5, 6};
  uint8_t wide[6]{};
  // No step is given, and the default copies pixel for pixel. A pixel here is three bytes, while
  // the lengths count pixels.
  ImagePixelOps[RIT_RGB].resample(
      {.source = rgb, .sourceLength = 2, .destination = wide, .start = 0, .end = 2});
  EXPECT_EQ(std::vector<uint8_t>(wide, wide + 6), std::vector<uint8_t>(rgb, rgb + 6));
}

TEST(PixelOps, ValuesColoursAndFillsByType) {
  SetRasterCacheOptions(nullptr, 100, 256);
  auto cmyk = CreateRasterImage(RIT_CMYK, 4, 1, 0);
  auto mono = CreateRasterImage(RIT_MONO, 12, 1, 0);
  auto indexed = CreateRasterImage(RIT_PALETTE, 4, 1, 0);
  ASSERT_TRUE(cmyk && mono && indexed);
  PixelValue value = 0;
  // Cyan is the lowest byte and black the highest: inks 0, 255, 204 and 0 give 0x00CCFF00.
  EXPECT_EQ(RasterColorToValue(cmyk.get(), {255, 0, 51}, value), 0x00CCFF00u);
  // The weighted grey of this colour is 125, under the 128 that sets a bit in a grey row, yet the
  // value is 1. Do not expect this call to agree with a conversion through grey.
  EXPECT_EQ(RasterColorToValue(mono.get(), {200, 100, 60}, value), 1u);
  EXPECT_EQ(RasterColorToValue(indexed.get(), {250, 0, 0}, value), 180u);
  RgbBytes color{};
  ASSERT_TRUE(RasterValueToColor(mono.get(), 7, color));
  EXPECT_EQ(color, (RgbBytes{255, 255, 255}));
  EXPECT_EQ(RasterValueToColor(nullptr, 7, color), 0);
  uint8_t row[16]{};
  FillRasterRow(mono.get(), 1, row, 12);
  // Filling sets the whole second byte, including the four bits past pixel 12, unlike
  // PackRasterRow below, which clears them.
  EXPECT_EQ(row[1], 0xFF);
  EXPECT_EQ(row[2], 0);
  PixelValue values[12]{};
  row[1] = 0x1F;
  UnpackRasterRow(mono.get(), row, values, 12);
  EXPECT_EQ(values[7], 1u);
  EXPECT_EQ(values[8], 0u);
  EXPECT_EQ(values[11], 1u);
  PackRasterRow(mono.get(), values, row, 12);
  EXPECT_EQ(row[1], 0x10);  // the bits past the count are clear
  FillRasterRowColor(cmyk.get(), {255, 0, 0}, row, 2);
  EXPECT_EQ(std::vector<uint8_t>(row, row + 8),
            (std::vector<uint8_t>{0, 255, 255, 0, 0, 255, 255, 0}));
}

TEST(PixelOps, SpansReadAndWriteThroughTheRow) {
  SetRasterCacheOptions(nullptr, 100, 256);
  auto image = CreateRasterImage(RIT_GRAY, 10, 2, 0);
  ASSERT_TRUE(image);
  const uint8_t source[2] = {7, 9};
  // Two source pixels are stretched over the four columns from 2 to 5 of row 1, so each is written
  // twice.
  ASSERT_TRUE(WriteRasterSpan(image.get(), 2, 1, 4, source, 2));
  uint8_t out[4]{};
  ASSERT_TRUE(ReadRasterSpan(image.get(), 2, 1, 4, out, 4));
  EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{7, 7, 9, 9}));
  // A span wholly right of the image still reports success. A null image reports failure.
  EXPECT_EQ(ReadRasterSpan(image.get(), 20, 1, 4, out, 4), 1);
  EXPECT_EQ(ReadRasterSpan(nullptr, 0, 0, 4, out, 4), 0);
}

TEST(RowConvert, WholeImagesGetAPaletteForTheirSource) {
  SetRasterCacheOptions(nullptr, 100, 256);
  auto grey = CreateRasterImage(RIT_GRAY, 3, 2, 0);
  ASSERT_TRUE(grey);
  for (int row = 0; row < 2; ++row) GetRasterRow(grey.get(), 0, row, true)[1] = uint8_t(40 + row);
  int calls = 0;
  auto count = [&](int32_t, int32_t height, int16_t) { calls += height; };
  const RasterRowProgress progress = count;
  auto indexed = ConvertRasterImage(grey.get(), RIT_PALETTE, &progress);
  ASSERT_TRUE(indexed && indexed->palette);
  // The heights reported add up to 4 for an image of 2 rows, so a caller must not take the image
  // height as the total when the result is indexed.
  EXPECT_EQ(calls, 4);
  // A grey source gets a grey ramp as its palette, so the index equals the level.
  EXPECT_EQ(indexed->palette->entries[41], (RasterRgb{41, 41, 41}));
  EXPECT_EQ(GetRasterRow(indexed.get(), 1, 1, false)[0], 41);
  EXPECT_FALSE(ConvertRasterImage(nullptr, RIT_RGB, nullptr));
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

TEST(RowConvert, AOneBitRowHeldForWritingIsConvertedAsWritten) {
  SetRasterCacheOptions(nullptr, 100, 256);
  auto image = CreateRasterImage(RIT_MONO, 8, 2, 0);
  ASSERT_TRUE(image);
  // The expanded row has one byte per pixel, and the write is still held in that form. Conversion
  // and copying must both pick it up: pixel 3 is bit 0x10 of the packed byte.
  GetRasterRowExpanded(image.get(), 0, 1, true)[3] = 255;
  auto grey = ConvertRasterImage(image.get(), RIT_GRAY, nullptr);
  ASSERT_TRUE(grey);
  EXPECT_EQ(GetRasterRow(grey.get(), 3, 1, false)[0], 255);
  auto copy = CopyRasterImage(image.get(), nullptr);
  EXPECT_EQ(GetRasterRow(copy.get(), 0, 1, false)[0], 0x10);
}

}  // namespace
}  // namespace crv
