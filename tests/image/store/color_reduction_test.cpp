#include "image/store/color_reduction.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <numeric>

#include "support/png_file.h"
#include "support/test_files.h"

namespace crv {
namespace {

RasterImagePtr RgbImage(int32_t width, int32_t height, auto colorAt) {
  SetRasterCacheOptions(nullptr, 100, 256);
  auto image = CreateRasterImage(RIT_RGB, width, height, 0);
  for (int32_t y = 0; image && y < height; ++y) {
    uint8_t* row = GetRasterRow(image.get(), 0, y, true);
    for (int32_t x = 0; x < width; ++x) {
      const RgbBytes c = colorAt(x, y);
      std::memcpy(row + 3 * x, c.data(), 3);
    }
  }
  return image;
}

RgbBytes TenColors(int32_t x, int32_t) { return {uint8_t(x % 10 * 20), uint8_t(100 - x % 10), 7}; }

TEST(ColorReduction, FewColoursAreTheirOwnPaletteInKeyOrder) {
  auto image = RgbImage(30, 4, TenColors);
  ASSERT_TRUE(image);
  ReducedPalette palette{};
  ASSERT_EQ(PrepareColorReduction(image.get(), &palette, 16, nullptr, {}, 30), 10);
  EXPECT_EQ(GetCurrentRasterImage(), image.get());
  for (int i = 1; i < 10; ++i) {
    const auto key = [&](int k) {
      return palette[k][0] + palette[k][1] * 256 + palette[k][2] * 65536;
    };
    EXPECT_LT(key(i - 1), key(i));
  }
  const uint8_t* row = GetRasterRow(image.get(), 0, 0, false);
  uint8_t indices[30]{};
  ReduceRow(0, 0, 30, row, indices, 3);
  for (int x = 0; x < 30; ++x) EXPECT_EQ(palette[indices[x]], TenColors(x, 0)) << x;
  // Colour output copies the exact colours back.
  ASSERT_EQ(PrepareColorReduction(image.get(), &palette, 16, nullptr, {.colorOutput = true}, 30),
            10);
  uint8_t copy[90]{};
  ReduceRow(0, 0, 30, row, copy, 3);
  EXPECT_EQ(std::memcmp(copy, row, 90), 0);
  EndColorReduction();
  // Too many for the maximum: a median cut of what is asked.
  EXPECT_EQ(PrepareColorReduction(image.get(), &palette, 4, nullptr, {}, 0), 4);
}

TEST(ColorReduction, OneColourIsTheWeightedMeanSnappedToFiveBits) {
  auto image = RgbImage(10, 10, [](int32_t x, int32_t) {
    return x < 3 ? RgbBytes{200, 0, 0} : RgbBytes{0, 0, 200};
  });
  ReducedPalette palette{};
  ASSERT_EQ(PrepareColorReduction(image.get(), &palette, 1, nullptr, {}, 0), 1);
  // 0.3 x 200 = 60 and 0.7 x 200 = 140 as 5-bit values, held within the box of both colours.
  EXPECT_EQ(palette[0], (RgbBytes{56, 0, 136}));
}

TEST(ColorReduction, HistogramCellsStopAt65535) {
  SetRasterCacheOptions(nullptr, 100, 256);
  auto image = CreateRasterImage(RIT_GRAY, 300, 234, 0);
  ASSERT_TRUE(image);
  for (int32_t y = 0; y < 234; ++y) std::memset(GetRasterRow(image.get(), 0, y, true), 90, 300);
  auto histogram = std::make_unique<std::array<uint16_t, kColorCells>>();
  int16_t count = 256;
  EXPECT_EQ(BuildColorHistogram(image.get(), *histogram, nullptr, count, nullptr), 65535);
  EXPECT_EQ((*histogram)[ColorCell(90, 90, 90)], 65535);
  EXPECT_EQ(CollectExactColors(image.get(), nullptr, nullptr, 0, nullptr), 1);
}

TEST(ColorReduction, MedianCutReportsTheColoursItMade) {
  auto ramp = RgbImage(256, 8, [](int32_t x, int32_t y) {
    return RgbBytes{uint8_t(x), uint8_t(y * 30), 60};
  });
  ReducedPalette palette{};
  int16_t count = 300;  // more than a palette holds
  auto map = QuantizeColors(ramp.get(), palette, count, nullptr, true, false, false);
  ASSERT_TRUE(map);
  EXPECT_EQ(count, 256);
  // Every colour maps to an entry near it.
  for (int32_t x = 0; x < 256; x += 5) {
    const RgbBytes& p = palette[map->nearest[ColorCell(uint8_t(x), 60, 60)]];
    EXPECT_NEAR(p[0], x, 24) << x;
  }
  // Boxes that cannot split end the cut early; the count says so.
  std::array<uint16_t, kColorCells> empty{};
  std::vector<ColorBox> single{{0, {3, 4, 5}, {3, 4, 5}}};
  EXPECT_FALSE(SplitBox(single, empty));
}

// The cut stops at the first slice whose running sum reaches half the pixels, or before the last
// slice, and the two boxes share the box's pixels as they lie.
TEST(ColorReduction, SplitBoxCutsWhereHalfThePixelsLie) {
  struct Case {
    std::vector<std::pair<int, uint16_t>> slices;  // red slice, pixels there
    uint8_t high;
    uint8_t cut;
    uint32_t below;
  };
  const Case cases[] = {
      {{{0, 1}}, 1, 0, 1},                  // one pixel: half of it is 0, met at once
      {{{1, 1}}, 1, 0, 0},                  // one pixel in the last slice
      {{{0, 1}, {3, 3}}, 3, 2, 1},          // half not reached before the last slice
      {{{0, 2}, {1, 2}, {2, 4}}, 3, 1, 4},  // reached exactly
  };
  for (const Case& c : cases) {
    std::array<uint16_t, kColorCells> histogram{};
    uint32_t total = 0;
    for (const auto& [red, pixels] : c.slices) {
      histogram[size_t(red)] = pixels;
      total += pixels;
    }
    std::vector<ColorBox> boxes{{total, {0, 0, 0}, {c.high, 0, 0}}};
    ASSERT_TRUE(SplitBox(boxes, histogram));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].high[0], c.cut);
    EXPECT_EQ(boxes[1].count, c.below);
    EXPECT_EQ(boxes[0].low[0], c.cut + 1);
    EXPECT_EQ(boxes[0].count, total - c.below);
  }
}

TEST(ColorReduction, DiffusionKeepsAFlatGreyOnAverage) {
  auto ramp = RgbImage(64, 4, [](int32_t x, int32_t) {
    return RgbBytes{uint8_t(x * 4), uint8_t(x * 4), uint8_t(x * 4)};
  });
  ReducedPalette palette{};
  ASSERT_EQ(PrepareColorReduction(ramp.get(), &palette, 6, nullptr, {.errorDiffusion = true}, 64),
            6);
  std::vector<uint8_t> flat(64 * 3, 100), indices(64);
  int64_t sum = 0;
  for (int32_t y = 0; y < 64; ++y) {
    ReduceRow(0, y, 64, flat.data(), indices.data(), 3);
    for (const uint8_t i : indices) sum += palette[i][0];
  }
  EXPECT_NEAR(double(sum) / (64 * 64), 96, 3);  // 100 snapped to 5 bits
  // The checkerboard of two maps.
  ASSERT_EQ(PrepareColorReduction(ramp.get(), &palette, 6, nullptr, {.partnerMap = true}, 64), 6);
  ReduceRow(0, 0, 64, flat.data(), indices.data(), 3);
  EXPECT_NE(palette[indices[0]], RgbBytes{});
  EndColorReduction();
}

// Left the original, right the same reduced to 16 colours by diffusion. Error is lost only where
// a colour lies outside what the palette's colours can mix, towards the picture's corners.
TEST(ColorReduction, PictureOfAGradientReducedToSixteenColours) {
  constexpr int32_t kSize = 128;
  const auto colorAt = [](int32_t x, int32_t y) {
    return RgbBytes{uint8_t(x * 2), uint8_t(y * 2), uint8_t(255 - (x + y))};
  };
  auto image = RgbImage(kSize, kSize, colorAt);
  ReducedPalette palette{};
  ASSERT_EQ(
      PrepareColorReduction(image.get(), &palette, 16, nullptr, {.errorDiffusion = true}, kSize),
      16);
  std::vector<uint32_t> pixels(size_t{2} * kSize * kSize);
  std::array<int64_t, 3> centreError{};
  std::vector<uint8_t> indices(kSize);
  for (int32_t y = 0; y < kSize; ++y) {
    const uint8_t* row = GetRasterRow(image.get(), 0, y, false);
    ReduceRow(0, y, kSize, row, indices.data(), 3);
    for (int32_t x = 0; x < kSize; ++x) {
      ASSERT_LT(indices[x], 16);
      const RgbBytes& p = palette[indices[x]];
      const RgbBytes c = colorAt(x, y);
      pixels[size_t(y) * 2 * kSize + x] = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
      pixels[size_t(y) * 2 * kSize + kSize + x] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
      if (x >= kSize / 4 && x < kSize * 3 / 4 && y >= kSize / 4 && y < kSize * 3 / 4)
        for (int ch = 0; ch < 3; ++ch) centreError[ch] += p[ch] - c[ch];
    }
  }
  EndColorReduction();
  std::filesystem::create_directories(BuildPath("test-output"));
  EXPECT_TRUE(WritePng(BuildPath("test-output/reduced-gradient.png"), pixels, 2 * kSize, kSize));
  // The centre quarter lies well inside: its mean keeps near the input less the 3.5 levels that
  // snapping to 5 bits takes off on average.
  for (const int64_t sum : centreError) EXPECT_LE(std::abs(double(sum) / (kSize * kSize / 4)), 10);
}

TEST(ColorReduction, KeysStaySortedAndAreFound) {
  std::vector<ColorKey> keys;
  for (const ColorKey key : {50u, 10u, 30u, 20u}) InsertColorKey(keys, key);
  EXPECT_EQ(keys, (std::vector<ColorKey>{10, 20, 30, 50}));
  EXPECT_EQ(FindColorKey(keys, 30), 2);
  EXPECT_EQ(FindColorKey(keys, 31), -1);
  const RgbBytes colors[] = {{1, 2, 3}};
  ColorKey key = 0;
  RgbToColorKeys(colors, &key);
  EXPECT_EQ(key, 0x030201u);
  RgbBytes back{};
  ColorKeysToRgb(std::span(&key, 1), &back);
  EXPECT_EQ(back, colors[0]);
}

}  // namespace
}  // namespace crv
