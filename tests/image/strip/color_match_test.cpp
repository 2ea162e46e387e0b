/*
 * Pins down the rules of the colour and block helpers: how ties and flag bytes count in the
 * palette searches, how distance and grey are computed, and what the copies do when source and
 * destination overlap. Colours are 0x00BBGGRR values whose top byte may carry palette flags. The
 * tests share no state; each builds its own input and compares the results.
 */
#include "image/strip/color_match.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace crv {
namespace {

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kDarkGrey = 0x404040;

// The first case ties two blacks and takes index 2, yet black itself ends the search at index 0. A
// palette without entries gives 0.
TEST(ColorMatch, NearestTiesGoToTheLaterEntryButAnExactMatchStopsAtTheFirst) {
  const struct {
    std::vector<uint32_t> palette;
    uint32_t color;
    uint16_t index;
  } cases[] = {
      {{kBlack, kWhite, kBlack}, kDarkGrey, 2},
      {{kBlack, kWhite, kBlack}, kBlack, 0},
      {{0x000010, 0x000030}, 0x000020, 1},  // equally far: the later one
      {{0xFF0000FF, 0x00FF}, 0x0000FF, 0},  // flags bytes play no part
      {{}, kWhite, 0},
  };
  for (const auto& [palette, color, index] : cases)
    EXPECT_EQ(FindNearestPaletteIndex(color, palette), index) << std::hex << color;
}

// 0x80 skips entry 1, whose top byte differs. A colour that is not found gives 0, the same answer
// as a match at entry 0.
TEST(ColorMatch, ExactMatchComparesAllFourBytesAndElseGivesZero) {
  const uint32_t palette[] = {kBlack, 0x01000080, 0x80, kWhite};
  const struct {
    uint32_t color;
    uint16_t index;
  } cases[] = {{0x80, 2}, {0x01000080, 1}, {kWhite, 3}, {0x123456, 0}};
  for (const auto& [color, index] : cases)
    EXPECT_EQ(FindExactPaletteIndex(palette, color), index) << std::hex << color;
}

TEST(ColorMatch, DistanceAndGreyUseTheLowThreeBytes) {
  EXPECT_EQ(ColorDistance(0xFF030201, 0x00000000), 1u + 4 + 9);
  EXPECT_EQ(ColorDistance(kBlack, kWhite), 3u * 255 * 255);
  // Each term rounds on its own: 30 x 1 / 100 -> 0, 59 x 1 / 100 -> 1, 11 x 5 / 100 -> 1.
  const struct {
    uint32_t color, grey;
  } cases[] = {{0x050101, 0x020202}, {kWhite, kWhite}, {0x0000FF, 0x4D4D4D}, {kBlack, kBlack}};
  for (const auto& [color, grey] : cases) EXPECT_EQ(ColorToGrey(color), grey) << std::hex << color;
}

TEST(ColorMatch, CompareAndSwapBytes) {
  std::vector<uint8_t> a = {1, 2, 3}, b = {1, 2, 4};
  EXPECT_EQ(CompareBytes(a, a), 0);
  EXPECT_EQ(CompareBytes(a, b), -1);
  EXPECT_EQ(CompareBytes(b, a), 1);
  SwapBytes(a, b);
  EXPECT_EQ(a, (std::vector<uint8_t>{1, 2, 4}));
  EXPECT_EQ(b, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(ColorMatch, HugeCopyOfOverlappingBlocksActsAsMemmoveBothWays) {
  // 70,000 bytes is more than 64 KB, and the 100-byte gap makes the blocks overlap, so each
  // direction needs the opposite copying order.
  constexpr size_t kCount = 70000, kGap = 100;
  for (const bool upward : {true, false}) {
    std::vector<uint8_t> block(kCount + kGap), expected;
    std::iota(block.begin(), block.end(), uint8_t{7});
    expected = block;
    uint8_t* source = block.data() + (upward ? 0 : kGap);
    uint8_t* destination = block.data() + (upward ? kGap : 0);
    std::memmove(expected.data() + (upward ? kGap : 0), expected.data() + (upward ? 0 : kGap),
                 kCount);
    HugeCopy(destination, source, kCount);
    EXPECT_EQ(block, expected) << upward;
  }
}

TEST(ColorMatch, ForwardCopyRepeatsTheHeadOfAnOverlappedSource) {
  std::vector<uint8_t> block = {1, 2, 3, 4, 5, 6, 7};
  // Byte 2 is overwritten with byte 0 before it is read as the source of byte 4, so 1, 2 repeats.
  HugeCopyForward(block.data() + 2, block.data(), 5);
  EXPECT_EQ(block, (std::vector<uint8_t>{1, 2, 1, 2, 1, 2, 1}));
  std::vector<uint8_t> target(5, 0);
  // Here the source comes first, unlike in HugeCopyForward.
  EXPECT_EQ(CopySegmentBytes(block.data(), target.data(), 3), target.data());
  FillBytesAcrossSegments(target.data() + 3, 0xEE, 2);
  EXPECT_EQ(target, (std::vector<uint8_t>{1, 2, 1, 0xEE, 0xEE}));
}

}  // namespace
}  // namespace crv
