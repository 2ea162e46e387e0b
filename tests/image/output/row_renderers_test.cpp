/*
 * Runs the row renderers one row at a time on flat colours and checks the bytes they write.
 * RenderFlat repeats one source pixel, calls the renderer at a given dither position and returns
 * the row, which the tests read as bytes or nibbles. Ordered dithering compares a pixel with
 * matrices that are global, so the fixture resets them around each test. Diffusion instead carries
 * its state in an error row that the caller keeps from one row to the next.
 */
#include "image/output/row_renderers.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <vector>

#include "image/output/display_palettes.h"
#include "image/output/dither_tables.h"

namespace crv {
namespace {

// Renders `count` pixels of one source pixel at dither position (x, y); the renderers take the
// pixel's bytes as given.
std::vector<uint8_t> RenderFlat(RowRenderer renderer, std::vector<uint8_t> pixel, int32_t count,
                                int32_t x, int32_t y, int16_t* errorRow = nullptr) {
  std::vector<uint8_t> source;
  for (int32_t i = 0; i < count; ++i) source.insert(source.end(), pixel.begin(), pixel.end());
  // Three bytes a pixel is enough for the widest output, 24 bits; the four spare bytes and the
  // 0xAA fill show whether a renderer writes too far.
  std::vector<uint8_t> row(static_cast<size_t>(count) * 3 + 4, 0xAA);
  renderer({.source = source.data(),
            .count = count,
            .errorRow = errorRow,
            .destination = row.data(),
            .ditherX = x,
            .ditherY = y});
  return row;
}

uint8_t Nibble(const std::vector<uint8_t>& row, int32_t n) {
  // The left pixel of a pair is in the high nibble: pixel 0 is byte 0 >> 4 and pixel 1 is byte 0 &
  // 15.
  return n % 2 ? row[static_cast<size_t>(n / 2)] & 15 : row[static_cast<size_t>(n / 2)] >> 4;
}

// The colour each 8-bit index stands for in the cube palette.
PALETTEENTRY CubeColor(uint8_t index) { return CubePaletteEntries().at(index); }

class RowRenderers : public ::testing::Test {
 protected:
  // The reset comes before as well as after, so a test neither inherits disabled dithering nor
  // passes it on.
  void SetUp() override { ResetDitherMatrices(); }
  void TearDown() override { ResetDitherMatrices(); }
};

TEST_F(RowRenderers, ColoursOnTheCubeKeepTheirIndexAtEveryPosition) {
  // These colours lie exactly on cube steps, leaving nothing to dither: {64, 64, 0} is 36 + 6 = 42
  // and grey 128 is 72 + 12 + 2 = 86. Full magenta and yellow ink make pure red, 180.
  const struct {
    RowRenderer renderer;
    std::vector<uint8_t> pixel;
    uint8_t index;
  } cases[] = {{RenderRgbRow8, {255, 0, 0}, 180},    {RenderRgbRow8, {64, 64, 0}, 42},
               {RenderGreyRow8, {128}, 86},          {RenderGreyRow8, {255}, 215},
               {RenderRgbRow8, {128, 128, 128}, 86}, {RenderCmykRow8, {0, 255, 255, 0}, 180}};
  for (const auto& [renderer, pixel, index] : cases)
    for (int32_t y = 0; y < 8; ++y) {
      const auto row = RenderFlat(renderer, pixel, 8, 3, y);
      for (int32_t n = 0; n < 8; ++n) EXPECT_EQ(row[static_cast<size_t>(n)], index) << n << y;
    }
}

TEST_F(RowRenderers, GreyHundredDithersBetweenItsTwoGreysByTheBayerMatrix) {
  int up = 0;
  for (int32_t y = 0; y < 8; ++y) {
    const auto row = RenderFlat(RenderGreyRow8, {100}, 8, 0, y);
    for (int32_t x = 0; x < 8; ++x) {
      const uint8_t expected =
          kBayerMatrix[static_cast<size_t>(y)][static_cast<size_t>(x)] < 16 ? 221 : 220;
      EXPECT_EQ(row[static_cast<size_t>(x)], expected);
      up += row[static_cast<size_t>(x)] == 221;
    }
  }
  // Entry 220 is grey 96 and 221 is grey 112, so 16 raised cells of 64 average to (16 x 112 + 48 x
  // 96) / 64 = 100.
  EXPECT_EQ(up, 16);
}

// Over the 64 cells the colours shown average to the colour asked, channel by channel.
TEST_F(RowRenderers, AFlatColourAveragesToItselfOverTheMatrix) {
  for (int v = 0; v < 256; v += 3)
    for (const std::vector<uint8_t>& pixel :
         {std::vector<uint8_t>{uint8_t(v), 17, 250},
          std::vector<uint8_t>{uint8_t(v), uint8_t(v), 100},
          std::vector<uint8_t>{uint8_t(v), uint8_t(v), uint8_t(v)}}) {
      double sum[3] = {};
      for (int32_t y = 0; y < 8; ++y) {
        // Starting at column 5 is no loss: eight columns in a row meet each matrix column once, so
        // the 64 cells are complete.
        const auto row = RenderFlat(RenderRgbRow8, pixel, 8, 5, y);
        for (int32_t x = 0; x < 8; ++x) {
          const PALETTEENTRY shown = CubeColor(row[static_cast<size_t>(x)]);
          sum[0] += shown.peRed;
          sum[1] += shown.peGreen;
          sum[2] += shown.peBlue;
        }
      }
      for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(sum[c] / 64, pixel[c], 1.0) << v << " " << c;
    }
}

TEST_F(RowRenderers, TheThresholdTableHoldsEveryLevelOnce) {
  std::map<int, int> seen;
  for (const auto& row : kDefaultThresholds16)
    for (const uint8_t t : row) ++seen[t];
  // The 256 cells hold the levels 1 to 255, with 255 twice. With no 0 among them a channel at 0
  // never turns on, and a channel at 255 passes them all.
  EXPECT_EQ(seen.size(), 255u);
  EXPECT_EQ(seen.count(0), 0u);
  for (int t = 1; t < 255; ++t) EXPECT_EQ(seen[t], 1) << t;
  EXPECT_EQ(seen[255], 2);
}

TEST_F(RowRenderers, FourBitRowsPackTwoPixelsABytePaddingUntouched) {
  for (int32_t y = 0; y < 16; ++y) {
    const auto white = RenderFlat(RenderRgbRow4, {255, 255, 255}, 3, 7, y);
    EXPECT_EQ(white[0], 0xFF);
    EXPECT_EQ(white[1], 0xF0) << "the odd last pixel leaves its low nibble 0";
    EXPECT_EQ(white[2], 0xAA) << "padding is left alone";
    const auto black = RenderFlat(RenderCmykRow4, {255, 255, 255, 255}, 3, 7, y);
    EXPECT_EQ(black[0], 0x00);
    EXPECT_EQ(black[1], 0x00);
  }
  // A channel is on from its threshold: at (0, 0) that is 2.
  const auto row = RenderFlat(RenderRgbRow4, {2, 1, 0}, 1, 0, 0);
  // Red 2 reaches the threshold and green 1 doesn't, so the index is 8 plus the red bit, 9.
  EXPECT_EQ(Nibble(row, 0), 9) << "red";
}

TEST_F(RowRenderers, FourGreysKeepTheirLevelsEverywhere) {
  // The indices don't follow brightness: 7 is the lighter grey, 192, and 8 the darker, 128.
  const std::pair<uint8_t, uint8_t> cases[] = {{255, 15}, {192, 7}, {128, 8}, {0, 0}};
  for (const auto& [grey, index] : cases)
    for (int32_t y = 0; y < 16; ++y) {
      const auto row = RenderFlat(RenderGreyRow4, {grey}, 16, 0, y);
      for (int32_t n = 0; n < 16; ++n) EXPECT_EQ(Nibble(row, n), index) << int(grey);
    }
}

TEST_F(RowRenderers, ClusteredBlackAndWhiteFollowsItsMatrix) {
  int white = 0;
  for (int32_t y = 0; y < 8; ++y) {
    const auto row = RenderFlat(RenderGreyRowMono, {128}, 8, 0, y);
    for (int32_t x = 0; x < 8; ++x) {
      // Black and white is still written as 4-bit pixels, 15 or 0. A cell is white where its
      // matrix entry is below the grey, which for 128 is half of the 64 cells.
      const bool below = kClusteredMatrix[static_cast<size_t>(y)][static_cast<size_t>(x)] < 128;
      EXPECT_EQ(Nibble(row, x), below ? 15 : 0);
      white += Nibble(row, x) == 15;
    }
    for (int32_t x = 0; x < 8; ++x) {
      EXPECT_EQ(Nibble(RenderFlat(RenderRgbRowMono, {255, 255, 255}, 8, 0, y), x), 15);
      EXPECT_EQ(Nibble(RenderFlat(RenderCmykRowMono, {255, 255, 255, 255}, 8, 0, y), x), 0);
    }
  }
  EXPECT_EQ(white, 32);
}

TEST_F(RowRenderers, DiffusionKeepsWhiteAndBlackAndAveragesGreys) {
  constexpr int32_t kSide = 256;
  const struct {
    RowRenderer renderer;
    std::vector<uint8_t> pixel;
    size_t errorsPerPixel;
  } cases[] = {
      {RenderGreyRowMonoDiffused, {0}, 1},        {RenderGreyRowMonoDiffused, {255}, 1},
      {RenderGreyRowMonoDiffused, {77}, 1},       {RenderRgbRowMonoDiffused, {200, 100, 0}, 1},
      {RenderRgbRow4Diffused, {30, 128, 240}, 3}, {RenderCmykRow4Diffused, {0, 0, 0, 0}, 3}};
  for (const auto& [renderer, pixel, errorsPerPixel] : cases) {
    // One entry more than the row has pixels, for each channel diffused. It starts at zero and
    // isn't cleared between rows, since the errors left by one row feed the next.
    std::vector<int16_t> errors((kSide + 1) * errorsPerPixel, 0);
    std::array<double, 3> on{};
    for (int32_t y = 0; y < kSide; ++y) {
      const auto row = RenderFlat(renderer, pixel, kSide, 0, y, errors.data());
      for (int32_t x = 0; x < kSide; ++x) {
        const uint8_t index = Nibble(row, x);
        if (errorsPerPixel == 1) {
          ASSERT_TRUE(index == 0 || index == 15);
          on[0] += index == 15;
        } else {
          // Bright colours are 8 plus 1 for red, 2 for green and 4 for blue, so 10 counts for
          // green alone; black, index 0, counts for none.
          for (size_t c = 0; c < 3; ++c) on[c] += index && (index - 8) >> c & 1;
        }
      }
    }
    const double cells = double{kSide} * kSide;
    if (errorsPerPixel == 1) {
      // The colour {200, 100, 0} should look like grey (200 + 0) / 2 = 100.
      const int grey = pixel.size() == 1 ? pixel[0] : (200 + 0) / 2;
      EXPECT_NEAR(on[0] / cells * 255, grey, 3) << grey;
    } else {
      // Four bytes mean the CMYK case, where no ink is white paper, so each channel should be on
      // throughout.
      const std::array<int, 3> expected =
          pixel.size() == 4 ? std::array<int, 3>{255, 255, 255} : std::array<int, 3>{30, 128, 240};
      for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(on[c] / cells * 255, expected[c], 3) << c;
    }
  }
}

// Black ink alone leaves v - v x 255 / 256 = 1 in each channel, which some thresholds pass.
TEST_F(RowRenderers, FullBlackInkLeavesOneLevelOfLight) {
  EXPECT_EQ(RenderFlat(RenderCmykRow24, {0, 0, 0, 255}, 1, 0, 0)[0], 1);
  // Nine pixels are drawn from column 0 so that the last lands on column 8; there the level 1
  // reaches the threshold in all three channels and gives white.
  EXPECT_EQ(Nibble(RenderFlat(RenderCmykRow4, {0, 0, 0, 255}, 9, 0, 8), 8), 15)
      << "the threshold at (8, 8) is 1";
}

TEST_F(RowRenderers, TwentyFourBitRowsAreBlueGreenRed) {
  const struct {
    RowRenderer renderer;
    std::vector<uint8_t> pixel;
    // In the CMYK case yellow 55 leaves 200, and black takes 200 x 128 / 256 = 100 of it, so blue
    // is 100; full magenta leaves green at 0.
    std::array<uint8_t, 3> bgr;
  } cases[] = {{RenderRgbRow24, {10, 20, 30}, {30, 20, 10}},
               {RenderGreyRow24, {99}, {99, 99, 99}},
               // 255 - ink, less v x K / 256: 255 - 255 x 128 / 256 = 128.
               {RenderCmykRow24, {0, 255, 55, 128}, {100, 0, 128}}};
  for (const auto& [renderer, pixel, bgr] : cases) {
    const auto row = RenderFlat(renderer, pixel, 2, 0, 0);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(row[i], bgr[i % 3]) << i;
    EXPECT_EQ(row[6], 0xAA);
  }
}

TEST_F(RowRenderers, GreyCubeMovesALevelByTheResidual) {
  // Levels are 0, 64, 128, 192, 255; the residual moves up past t / 4.
  const struct {
    // The index is 55 + 25 x red + 5 x green + blue with levels 0 to 4: grey 128 is level 2 in
    // each, 50 + 10 + 2 = 62. A pixel exactly on a level has residual 0 and never moves, as the
    // last case shows next to 65.
    std::vector<uint8_t> pixel;
    int32_t x, y;
    uint8_t index;
  } cases[] = {{{0, 0, 0}, 0, 0, 55},
               {{255, 255, 255}, 5, 9, 55 + 124},
               {{128, 128, 128}, 3, 3, 55 + 62},
               // Threshold 2 at (0, 0): s = 0, so 65 moves up from 64 to 128.
               {{65, 0, 0}, 0, 0, 55 + 50},
               {{64, 0, 0}, 0, 0, 55 + 25}};
  for (const auto& [pixel, x, y, index] : cases)
    EXPECT_EQ(RenderFlat(RenderRgbRowGreyCube, pixel, 1, x, y)[0], index) << int(pixel[0]);
  EXPECT_EQ(RenderFlat(RenderCmykRowGreyCube, {255, 255, 255, 0}, 1, 0, 0)[0], 55);
}

TEST_F(RowRenderers, DisabledDitherPicksTheLevelBelow) {
  // With dithering off a channel needs the full 255 to turn on, so 254 gives black. The change is
  // global and lasts until the reset below, after which the cell at (0, 0) raises grey 100 again.
  DisableOrderedDither();
  EXPECT_EQ(Nibble(RenderFlat(RenderRgbRow4, {254, 254, 254}, 1, 0, 0), 0), 0);
  EXPECT_EQ(Nibble(RenderFlat(RenderRgbRow4, {255, 255, 255}, 1, 0, 0), 0), 15);
  // No cell of the 8 x 8 matrix lies below 64 now: 100 stays on 96 everywhere.
  for (int32_t y = 0; y < 8; ++y) {
    const auto row = RenderFlat(RenderGreyRow8, {100}, 8, 0, y);
    for (size_t x = 0; x < 8; ++x) EXPECT_EQ(row[x], 220);
  }
  ResetDitherMatrices();
  EXPECT_EQ(RenderFlat(RenderGreyRow8, {100}, 1, 0, 0)[0], 221);
}

}  // namespace
}  // namespace crv
