/*
 * Runs TransferBitmap between bitmaps and device contexts and checks which source pixel lands
 * where, in what colour, and what stays untouched. Rectangles are given as start and end points;
 * BuildStepTable pairs source with destination positions, and a destination whose end lies before
 * its start is drawn mirrored. Colours may then pass through a palette mapping, a dither or the
 * DC's text and background colours, depending on formats and flags. Output is read back from
 * bitmaps, from DCs, or from the records RowPrinter collects in the shared RowLog, which has to be
 * reset before a transfer whose rows are counted.
 */
#include "image/strip/transfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/scope_guard.h"
#include "crvrendr/window.h"
#include "image/strip/row_escape.h"
#include "image/strip/step_table.h"
#include "image/strip/transfer_modes.h"
#include "image/strip/vbm_device.h"
#include "platform/gdi/printer_driver.h"
#include "support/platform/canvas.h"

namespace crv {
namespace {

// Red is in the low byte here. The canvas counts the other way, 0x00RRGGBB, so red is 0xFF0000 in
// the colour keys passed to Picture.
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

// A 24-bit bitmap whose pixel (x, y) is x | y << 8 | 0x40 << 16.
HVBM Numbered(int32_t width, int32_t height) {
  // The low byte names the source column and the next one the source row, so a copied pixel tells
  // where it came from. That holds for sides of up to 256.
  HVBM vbm = CreateVbm(width, height, 1, 24, kGmemMoveable);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      (void)SetVbmPixel(vbm.get(), x, y, uint32_t(x) | uint32_t(y) << 8 | 0x400000);
  return vbm;
}

// Both ends come before the starts, as in TransferBitmap. The source begins at (0, 0), and an end
// point is not part of its rectangle: start 0 and end 3 cover pixels 0 to 2.
bool VbmToVbm(VbmHeader* from, VbmHeader* to, TransferPoint sourceEnd, TransferPoint destinationEnd,
              TransferPoint destinationStart = {0, 0}, uint16_t flags = 0,
              const TransferCallbacks& callbacks = {}) {
  return TransferBitmap(from, to, nullptr, nullptr, sourceEnd, {0, 0}, destinationEnd,
                        destinationStart, kRopSrcCopy, flags, callbacks);
}

// The arguments are the first source pixel, the source count and the destination count; the longer
// of the two gives the number of steps. A negative destination count makes the offsets run down
// from 0. Offsets are relative, so the caller adds the destination start.
TEST(StepTable, EnlargingRepeatsAndShrinkingMergesSourcePixels) {
  const auto pairs = [](const std::vector<TransferStep>& steps) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const TransferStep& s : steps) out.emplace_back(s.source, s.offset);
    return out;
  };
  using P = std::vector<std::pair<int32_t, int32_t>>;
  EXPECT_EQ(pairs(BuildStepTable(0, 2, 4)), (P{{0, 0}, {0, 1}, {1, 2}, {1, 3}}));
  EXPECT_EQ(pairs(BuildStepTable(0, 4, 2)), (P{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
  EXPECT_EQ(pairs(BuildStepTable(5, 3, 3)), (P{{5, 0}, {6, 1}, {7, 2}}));
  EXPECT_EQ(pairs(BuildStepTable(5, 2, -2)), (P{{5, 0}, {6, -1}}));
}

TEST(Transfer, EqualRectanglesCopyPixelForPixel) {
  const HVBM from = Numbered(3, 3);
  const HVBM to = CreateVbm(3, 3, 1, 24, kGmemMoveable);
  ASSERT_TRUE(VbmToVbm(from.get(), to.get(), {3, 3}, {3, 3}));
  EXPECT_EQ(to->bits, from->bits);
}

TEST(Transfer, EnlargingStaysWithinOnePixelOfTheCentreRuleAndNeverLeavesTheSource) {
  for (const int32_t size : {7, 13, 40, 97}) {
    const HVBM from = Numbered(5, 3);
    const HVBM to = CreateVbm(size, size, 1, 24, kGmemMoveable);
    ASSERT_TRUE(VbmToVbm(from.get(), to.get(), {5, 3}, {size, size}));
    for (int32_t x = 0; x < size; ++x) {
      // The low byte is the source column. For size 7, x 6 has its centre at 6.5 x 5 / 7 - 0.5 =
      // 4.14. Both 4 and 5 lie within 1.0 of that, so the bounds below are needed to rule out 5,
      // which the source does not have.
      const int32_t picked = GetVbmPixel(to.get(), x, size - 1) & 0xFF;
      const double centre = (x + 0.5) * 5 / size - 0.5;
      EXPECT_LE(std::abs(picked - centre), 1.0) << size << " " << x;
      EXPECT_GE(picked, 0);
      EXPECT_LT(picked, 5);
      EXPECT_EQ(GetVbmPixel(to.get(), x, size - 1) >> 8 & 0xFF, 2);
    }
  }
}

TEST(Transfer, ADestinationWhoseEndLiesBeforeItsStartIsMirrored) {
  const HVBM from = Numbered(3, 1);
  const HVBM to = CreateVbm(3, 1, 1, 24, kGmemMoveable);
  // The extent is -1 - 2 = -3: drawing starts at column 2 and runs down to 0, and the end, -1, is
  // left out.
  ASSERT_TRUE(VbmToVbm(from.get(), to.get(), {3, 1}, {-1, 1}, {2, 0}));
  for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(GetVbmPixel(to.get(), x, 0) & 0xFF, 2 - x) << x;
}

TEST(Transfer, EightBitPixelsTakeTheirPaletteColoursAlongTheStepsAndTouchNothingBeside) {
  // Pixel i of a row of 20 has palette entry i; each destination column takes the colour of the
  // last step that lands on it, and the marked pixels around the destination stay.
  constexpr int32_t kSourceWidth = 20;
  HVBM from = CreateVbm(kSourceWidth, 1, 1, 8, kGmemMoveable);
  std::vector<uint32_t> palette;
  // Red is i + 3, green twice that and blue 11 x i, at most 209, so the 20 entries differ and none
  // equals the 0xEEEEEE marker.
  for (uint32_t i = 0; i < kSourceWidth; ++i) palette.push_back(11 * i << 16 | 0x0201 * (i + 3));
  ASSERT_EQ(SetVbmPalette(from.get(), 0, palette), palette.size());
  for (int32_t x = 0; x < kSourceWidth; ++x) from->Row(0)[x] = static_cast<uint8_t>(x);
  // A start of 19 and an end of -1 mirrors onto columns 19 to 0. With -3 to 10 the first three
  // destination columns fall outside the bitmap and are dropped.
  const struct {
    int32_t sourceWidth, start, end, bitmapWidth;
  } cases[] = {{7, 0, 20, 20},  {7, 1, 20, 21},  {20, 0, 7, 8},   {20, 2, 9, 12},
               {9, 0, 9, 9},    {9, 3, 12, 16},  {7, 19, -1, 20}, {20, 6, -1, 7},
               {7, -3, 10, 10}, {20, 5, 25, 10}, {1, 0, 10, 10},  {20, 0, 1, 1}};
  for (const auto& [sourceWidth, start, end, bitmapWidth] : cases) {
    HVBM to = CreateVbm(bitmapWidth, 1, 1, 24, kGmemMoveable);
    FillVbmStrips(to.get(), 0xEE);
    ASSERT_TRUE(VbmToVbm(from.get(), to.get(), {sourceWidth, 1}, {end, 1}, {start, 0}));
    std::vector<uint32_t> expected(static_cast<size_t>(bitmapWidth), 0xEEEEEE);
    // Later steps overwrite earlier ones in the same column, which is how the last step wins when
    // shrinking.
    for (const TransferStep& step : BuildStepTable(0, sourceWidth, end - start)) {
      const int32_t x = start + step.offset;
      if (x >= 0 && x < bitmapWidth) expected[static_cast<size_t>(x)] = palette[step.source];
    }
    for (int32_t x = 0; x < bitmapWidth; ++x)
      EXPECT_EQ(static_cast<uint32_t>(GetVbmPixel(to.get(), x, 0)), expected[size_t(x)])
          << sourceWidth << " pixels to " << start << ".." << end << ", column " << x;
  }
}

TEST(Transfer, ShrinkingKeepsTheLaterSourcePixel) {
  const HVBM from = Numbered(4, 1);
  const HVBM to = CreateVbm(2, 1, 1, 24, kGmemMoveable);
  ASSERT_TRUE(VbmToVbm(from.get(), to.get(), {4, 1}, {2, 1}));
  // The steps put sources 0 and 1 on column 0 and sources 2 and 3 on column 1; the later ones, 1
  // and 3, remain.
  EXPECT_EQ(GetVbmPixel(to.get(), 0, 0) & 0xFF, 1);
  EXPECT_EQ(GetVbmPixel(to.get(), 1, 0) & 0xFF, 3);
}

TEST(Transfer, ExtentsOfZeroDrawNothingAndOf16383Fail) {
  const HVBM from = Numbered(4, 4);
  const HVBM to = CreateVbm(4, 4, 1, 24, kGmemMoveable);
  const std::vector<uint8_t> before = to->bits;
  // An empty rectangle counts as done, so true does not mean that something was drawn.
  EXPECT_TRUE(VbmToVbm(from.get(), to.get(), {0, 4}, {4, 4}));
  EXPECT_TRUE(VbmToVbm(from.get(), to.get(), {4, 4}, {4, 0}));
  EXPECT_EQ(to->bits, before);
  EXPECT_FALSE(VbmToVbm(from.get(), to.get(), {4, 4}, {16383, 4}));
  EXPECT_FALSE(VbmToVbm(from.get(), to.get(), {4, 4}, {4, 16383}));
  // The limit is on the extent asked for, not on the bitmap: 16382 columns pass although the
  // destination has 4.
  EXPECT_TRUE(VbmToVbm(from.get(), to.get(), {4, 4}, {16382, 4}));
  // Neither both VBMs nor both DCs on one side, and never DC to DC.
  const Canvas canvas(4, 4);
  EXPECT_FALSE(TransferBitmap(from.get(), to.get(), canvas.dc(), nullptr, {4, 4}, {0, 0}, {4, 4},
                              {0, 0}, kRopSrcCopy, 0));
  EXPECT_FALSE(TransferBitmap(nullptr, nullptr, canvas.dc(), canvas.dc(), {4, 4}, {0, 0}, {4, 4},
                              {0, 0}, kRopSrcCopy, 0));
}

TEST(Transfer, PixelsOutsideEitherBitmapAreSkipped) {
  const HVBM from = Numbered(4, 4);
  const HVBM to = CreateVbm(4, 4, 1, 24, kGmemMoveable);
  FillVbmStrips(to.get(), 0xEE);
  // Half the destination lies beyond each edge; half the source does too.
  ASSERT_TRUE(VbmToVbm(from.get(), to.get(), {8, 8}, {10, 10}, {2, 2}));
  EXPECT_EQ(GetVbmPixel(to.get(), 1, 1), 0xEEEEEE);
  // Both extents are 8, so nothing is scaled: destination (3, 3) is one pixel past the start (2,
  // 2) and takes source (1, 1).
  EXPECT_EQ(GetVbmPixel(to.get(), 3, 3), 0x400101);
  // Six source columns, -2 to 3, go onto four, and the bitmap has just 0 and 1 of them. Row 0
  // still holds the 0xEE marks because the transfer above began at row 2.
  const HVBM wide = Numbered(2, 2);
  ASSERT_TRUE(TransferBitmap(wide.get(), to.get(), nullptr, nullptr, {4, 2}, {-2, 0}, {4, 2},
                             {0, 0}, kRopSrcCopy, 0));
  EXPECT_EQ(GetVbmPixel(to.get(), 0, 0), 0xEEEEEE);  // source x -2 is skipped
  EXPECT_EQ(GetVbmPixel(to.get(), 2, 0), 0x400001);
  EXPECT_EQ(GetVbmPixel(to.get(), 3, 0), 0xEEEEEE);  // source x 3 lies beyond the bitmap
}

TEST(Transfer, BlackOnAMonochromeBitmapLeavesTheSpecksWhereTheThresholdIsZero) {
  const HVBM from = CreateVbm(16, 16, 1, 24, kGmemMoveable);
  const HVBM to = CreateVbm(16, 16, 1, 1, kGmemMoveable);
  ASSERT_TRUE(VbmToVbm(from.get(), to.get(), {16, 16}, {16, 16}));
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      // Black is level 0 and a bit is set when the level reaches the threshold, so cells with
      // threshold 0 come out white even here. The pattern repeats every 8 pixels and has two such
      // cells.
      const bool speck = (y % 8 == 1 && x % 8 == 1) || (y % 8 == 5 && x % 8 == 5);
      EXPECT_EQ(GetVbmPixel(to.get(), x, y), speck ? int32_t(kWhite) : 0) << x << "," << y;
    }
}

TEST(Transfer, ColoursBecomeGreyLevelsOrPrimariesByTheTargetPalette) {
  HVBM from = CreateVbm(4, 1, 1, 24, kGmemMoveable);
  (void)SetVbmPixel(from.get(), 0, 0, kWhite);
  (void)SetVbmPixel(from.get(), 1, 0, kRed);
  (void)SetVbmPixel(from.get(), 2, 0, 0x808080);
  const HVBM grey = CreateVbm(4, 1, 1, 8, kGmemMoveable);
  ASSERT_TRUE(VbmToVbm(from.get(), grey.get(), {4, 1}, {4, 1}));
  // Without a palette of its own the 8-bit bitmap stores grey: red gives 255 x 30 / 100, rounded
  // to 77. The fourth pixel was never set and stays black.
  EXPECT_EQ(std::vector<uint8_t>(grey->Row(0), grey->Row(0) + 4),
            (std::vector<uint8_t>{255, 77, 128, 0}));
  const HVBM sixteen = CreateVbm(4, 1, 1, 4, kGmemMoveable);
  ASSERT_TRUE(VbmToVbm(from.get(), sixteen.get(), {4, 1}, {4, 1}));
  EXPECT_EQ(sixteen->Row(0)[0], 0xF4);  // 255 / 16 and 77 / 16
  // A set palette of other colours takes the Bayer dither to its primaries.
  const HVBM primaries = CreateVbm(4, 1, 1, 8, kGmemMoveable);
  const uint32_t entries[3] = {0, kRed, kWhite};
  ASSERT_EQ(SetVbmPalette(primaries.get(), 0, entries), 3u);
  ASSERT_TRUE(VbmToVbm(from.get(), primaries.get(), {4, 1}, {4, 1}));
  EXPECT_EQ(GetVbmPixel(primaries.get(), 0, 0), int32_t(kWhite));
  EXPECT_EQ(GetVbmPixel(primaries.get(), 1, 0), int32_t(kRed));
}

TEST(Transfer, IdenticalSetPalettesCopyRawValuesAndMappingUsesTheNearestEntry) {
  HVBM from = CreateVbm(3, 1, 1, 8, kGmemMoveable);
  HVBM same = CreateVbm(3, 1, 1, 8, kGmemMoveable);
  // Blue fills all entries but 0, so matching by colour would stop at an earlier blue entry than
  // 200. Reading back 200 shows that the index was copied.
  std::vector<uint32_t> palette(256, kBlue);
  palette[0] = kRed;
  ASSERT_EQ(SetVbmPalette(from.get(), 0, palette), 256u);
  ASSERT_EQ(SetVbmPalette(same.get(), 0, palette), 256u);
  from->Row(0)[0] = 0;
  from->Row(0)[1] = 200;
  ASSERT_TRUE(VbmToVbm(from.get(), same.get(), {3, 1}, {3, 1}));
  EXPECT_EQ(same->Row(0)[1], 200);  // no colour matching: index 200 stays

  HVBM other = CreateVbm(3, 1, 1, 8, kGmemMoveable);
  std::vector<uint32_t> reversed(256, 0x000010);
  reversed[9] = kRed;
  reversed[5] = kBlue;
  ASSERT_EQ(SetVbmPalette(other.get(), 0, reversed), 256u);
  ASSERT_TRUE(VbmToVbm(from.get(), other.get(), {3, 1}, {3, 1}, {0, 0},
                       XFER_MAP_PALETTE | XFER_REBUILD_MAPPING));
  EXPECT_EQ(other->Row(0)[0], 9);
  EXPECT_EQ(other->Row(0)[1], 5);
  // Without a rebuild the stored translation serves again.
  other->Row(0)[0] = 0;
  // The pixel was cleared above, so the 9 must have been written by this second call.
  ASSERT_TRUE(VbmToVbm(from.get(), other.get(), {3, 1}, {3, 1}, {0, 0}, XFER_MAP_PALETTE));
  EXPECT_EQ(other->Row(0)[0], 9);
}

TEST(Transfer, AProgressAnswerOfZeroStopsBeforeAnyRow) {
  const HVBM from = Numbered(4, 4);
  const HVBM to = CreateVbm(4, 4, 1, 24, kGmemMoveable);
  const std::vector<uint8_t> before = to->bits;
  int calls = 0;
  TransferProgress progress;
  progress.data = &calls;
  progress.proc = [](void* data) {
    ++*static_cast<int*>(data);
    return false;
  };
  // False from the callback, asked once before the first row, turns into a failed transfer with
  // the destination unchanged.
  EXPECT_FALSE(VbmToVbm(from.get(), to.get(), {4, 4}, {4, 4}, {0, 0}, 0, {.progress = &progress}));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(to->bits, before);
  progress.magic = 0x2222;  // not a progress record: ignored
  // With another magic number the record is left out of the transfer, which then runs without
  // asking it.
  EXPECT_TRUE(VbmToVbm(from.get(), to.get(), {4, 4}, {4, 4}, {0, 0}, 0, {.progress = &progress}));
  EXPECT_EQ(calls, 1);
}

TEST(Transfer, PureRedStaysRedOnSurfacesAndPrinters) {
  HVBM from = CreateVbm(3, 2, 1, 24, kGmemMoveable);
  for (int32_t x = 0; x < 3; ++x) (void)SetVbmPixel(from.get(), x, 0, kRed);
  (void)SetVbmPixel(from.get(), 1, 1, kBlue);
  Canvas canvas(8, 8);
  // 3 x 2 pixels grow to 4 x 4: rows double, and of the columns the middle one is drawn twice, so
  // the lower half reads black, blue, blue, black.
  ASSERT_TRUE(TransferBitmap(from.get(), nullptr, nullptr, canvas.dc(), {3, 2}, {0, 0}, {6, 6},
                             {2, 2}, kRopSrcCopy, 0));
  EXPECT_EQ(canvas.Picture({{0xFF0000, 'r'}, {0x0000FF, 'b'}}),
            Rows({"........", "........", "..rrrr..", "..rrrr..", "..#bb#..", "..#bb#..",
                  "........", "........"}));
  // And back from the DC into a bitmap.
  const HVBM back = CreateVbm(8, 8, 1, 24, kGmemMoveable);
  ASSERT_TRUE(TransferBitmap(nullptr, back.get(), canvas.dc(), nullptr, {8, 8}, {0, 0}, {8, 8},
                             {0, 0}, kRopSrcCopy, 0));
  EXPECT_EQ(GetVbmPixel(back.get(), 3, 3), int32_t(kRed));
  EXPECT_EQ(GetVbmPixel(back.get(), 3, 4), int32_t(kBlue));
  EXPECT_EQ(GetVbmPixel(back.get(), 0, 0), int32_t(kWhite));
  // A printer keeps red first too (PrinterPColor 0x421).
  const HDC printer = CreateDC("CRVRAST", "Raster", "LPT1:", nullptr);
  ASSERT_TRUE(printer);
  const DOCINFO document{};
  ASSERT_GT(StartDoc(printer, &document), 0);
  ASSERT_GT(StartPage(printer), 0);
  // Each source column becomes two pixels wide, over 10 to 15, and rows keep their height, so the
  // blue pixel (1, 1) starts at (12, 11). Drawing and reading back both happen before the page is
  // ended.
  ASSERT_TRUE(TransferBitmap(from.get(), nullptr, nullptr, printer, {3, 2}, {0, 0}, {16, 12},
                             {10, 10}, kRopSrcCopy, 0));
  EXPECT_EQ(GetPixel(printer, 10, 10), kRed);
  EXPECT_EQ(GetPixel(printer, 12, 11), kBlue);
  EndPage(printer);
  EndDoc(printer);
  DeleteDC(printer);
}

TEST(Transfer, ADeviceClipCutsTheRowsAndColumnsDrawn) {
  const HVBM from = CreateVbm(4, 4, 1, 24, kGmemMoveable);
  FillVbmStrips(from.get(), 0);
  Canvas canvas(6, 6);
  // Right and bottom are not part of the clip: columns 1 and 2 and rows 2 and 3 are drawn.
  IntersectClipRect(canvas.dc(), 1, 2, 3, 4);
  ASSERT_TRUE(TransferBitmap(from.get(), nullptr, nullptr, canvas.dc(), {4, 4}, {0, 0}, {4, 4},
                             {0, 0}, kRopSrcCopy, 0));
  EXPECT_EQ(canvas.Picture(), Rows({"......", "......", ".##...", ".##...", "......", "......"}));
}

TEST(Transfer, OneBitImagesTakeTheDcColoursAndTransparentOnesKeepTheBackground) {
  HVBM mono = CreateVbm(4, 1, 1, 1, kGmemMoveable);
  (void)SetVbmPixel(mono.get(), 1, 0, kWhite);
  (void)SetVbmPixel(mono.get(), 3, 0, kWhite);
  // Pixels 0 and 2 are 0 bits and take the text colour, red. Pixels 1 and 3 take the white
  // background colour, or leave the green canvas as it is when the transfer is transparent.
  for (const bool transparent : {false, true}) {
    Canvas canvas(4, 1);
    canvas.Fill(kGreen);  // in the canvas's own 0x00RRGGBB
    SetTextColor(canvas.dc(), kRed);
    SetBkColor(canvas.dc(), kWhite);
    ASSERT_TRUE(TransferBitmap(mono.get(), nullptr, nullptr, canvas.dc(), {4, 1}, {0, 0}, {4, 1},
                               {0, 0}, kRopSrcCopy,
                               static_cast<uint16_t>(transparent ? XFER_TRANSPARENT : 0)));
    EXPECT_EQ(canvas.Picture({{0xFF0000, 'r'}, {0x00FF00, 'g'}}), transparent ? "rgrg" : "r.r.");
  }
}

TEST(DitherMatrices, HoldTheirDefiningRowsAndEachValueOnce) {
  EXPECT_EQ(
      std::vector<uint8_t>(kBayer16[0].begin(), kBayer16[0].end()),
      (std::vector<uint8_t>{0, 128, 32, 160, 8, 136, 40, 168, 2, 130, 34, 162, 10, 138, 42, 170}));
  std::vector<int> seen(256);
  for (const auto& row : kBayer16)
    for (const uint8_t v : row) ++seen[v];
  // 16 x 16 cells and 256 counts of exactly one: each value from 0 to 255 occurs once.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 256);
  // A level equal to the threshold counts as reached: cell (1, 1) has threshold 0 and cell (0, 0)
  // has 112, which repeats at (8, 8).
  EXPECT_EQ(DitherThresholdMono(1, 1, 0), 1);
  EXPECT_EQ(DitherThresholdMono(0, 0, 111), 0);
  EXPECT_EQ(DitherThresholdMono(8, 8, 112), 1);
  EXPECT_EQ(DitherThresholdRgb(0, 1, 0x7F7FFF), 0x0000FF);
  // At the cell with threshold 0 even black reaches it in all three channels, 1 + 2 + 4 = 7.
  EXPECT_EQ(DitherIndexRgb(0, 0, 0), 7);
  EXPECT_EQ(TransferModeFor(kVbmLayout24, kVbmLayoutMono), 0x0A08);
  EXPECT_EQ(TransferModeFor(kVbmLayoutUnset4, kVbmLayoutSet4), 0x000C);
  EXPECT_EQ(TransferModeFor(kVbmLayoutThreePlanes, kVbmLayoutThreePlanes), 0x000C);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// A printer whose driver takes a transfer's rows through the row escape, and scales 24-bit rows
// itself when its second capability word says so.
struct RowPrinterLog {
  uint16_t scaleBits = 0;
  std::vector<std::vector<uint8_t>> records;
};
// The driver object is made by the factory given to the platform, so tests reach its settings and
// records through this one static object. It outlives the DC, and the records can be read after
// DeleteDC.
RowPrinterLog& RowLog() {
  static RowPrinterLog log;
  return log;
}

// Says that it does not draw pixels and supports the row escape, which makes the transfer hand
// over finished rows instead of painting. The document and page calls just succeed.
class RowPrinter final : public platform::PrinterDriver {
 public:
  platform::DeviceCaps Caps() const override {
    platform::DeviceCaps caps;
    caps.technology = DT_RASPRINTER;
    caps.horzRes = caps.vertRes = 100;
    caps.rasterCaps = RC_BITBLT;
    return caps;
  }
  bool DrawsPixels() const override { return false; }
  bool SupportsEscape(int escape) const override {
    return escape == QUERYESCSUPPORT || escape == kRowEscape || escape == EXT_DEVICE_CAPS;
  }
  int Escape(platform::DeviceContext&, int escape, std::span<const uint8_t> input,
             void* output) override {
    // Hands back two 16-bit words, so output needs room for 4 bytes. The second is what a test
    // sets to let the device do the scaling.
    if (escape == EXT_DEVICE_CAPS) {
      const uint16_t words[2] = {0x0010, RowLog().scaleBits};
      std::memcpy(output, words, sizeof words);
      return 1;
    }
    // Copies the record, as the input span is a view of the caller's memory. Any escape other than
    // EXT_DEVICE_CAPS that gets here is logged, so the record counts below rely on rows alone
    // arriving.
    RowLog().records.emplace_back(input.begin(), input.end());
    return 1;
  }
  int StartDoc(platform::DeviceContext&, const DOCINFO&) override { return 1; }
  int StartPage(platform::DeviceContext&) override { return 1; }
  int EndPage(platform::DeviceContext&, const platform::Bitmap*) override { return 1; }
  int EndDoc(platform::DeviceContext&) override { return 1; }
  int AbortDoc(platform::DeviceContext&) override { return 1; }
};

HDC RowPrinterDC() {
  // The static is initialised once, so the driver is registered a single time however many DCs are
  // made. The caller deletes the DC.
  static const bool registered = [] {
    platform::RegisterPrinterDriver(
        "CRVROWS",
        [](const std::string&, const std::string&) -> std::unique_ptr<platform::PrinterDriver> {
          return std::make_unique<RowPrinter>();
        });
    return true;
  }();
  (void)registered;
  return CreateDC("CRVROWS", "Rows", "LPT1:", nullptr);
}

int16_t Field(const std::vector<uint8_t>& record, size_t offset) {
  return LoadLittle<int16_t>(record.data() + offset);
}

TEST(Transfer, RowsGoThroughTheDriversEscapeScaledByTheDeviceOrByTheTransfer) {
  HVBM from = Numbered(3, 2);
  for (const uint16_t scaleBits : {uint16_t{0x0010}, uint16_t{0}}) {
    RowLog() = {.scaleBits = scaleBits};
    const HDC printer = RowPrinterDC();
    ASSERT_TRUE(printer);
    ASSERT_TRUE(TransferBitmap(from.get(), nullptr, nullptr, printer, {3, 2}, {0, 0}, {16, 14},
                               {10, 10}, kRopSrcCopy, 0));
    DeleteDC(printer);
    const auto& records = RowLog().records;
    const bool deviceScales = scaleBits != 0;
    // The target is 6 x 4. A scaling device gets the 2 source rows of 3 pixels; otherwise the
    // transfer sends 4 rows of 6.
    ASSERT_EQ(records.size(), deviceScales ? 2u : 4u);
    const int16_t width = deviceScales ? 3 : 6;
    for (size_t i = 0; i < records.size(); ++i) {
      const auto& r = records[i];
      // A row of 3 x 3 = 9 bytes is padded to the even length 10; 6 x 3 = 18 needs nothing.
      ASSERT_EQ(r.size(), kRowEscapeRecordBytes + size_t(width) * 3 + (deviceScales ? 1 : 0));
      EXPECT_EQ(Field(r, 0), 64);
      EXPECT_EQ(Field(r, 6), 3);    // source width
      EXPECT_EQ(Field(r, 10), 10);  // destination x
      EXPECT_EQ(Field(r, 14), 6);   // destination width
      EXPECT_EQ(Field(r, 34), int16_t(records.size()));
      EXPECT_EQ(Field(r, 36), int16_t(i));  // the row number, twice
      EXPECT_EQ(Field(r, 38), int16_t(i));
      EXPECT_EQ(Field(r, 40), width);
      EXPECT_EQ(r[46], 1);   // planes
      EXPECT_EQ(r[47], 24);  // bits per pixel
      EXPECT_EQ(Field(r, 62), 0x0010);
      // The row follows the record, red first: the last pixel's red byte is its column.
      const size_t last = kRowEscapeRecordBytes + size_t(width - 1) * 3;
      EXPECT_EQ(r[last], 2);
      // The green byte is the source row, so records for a scaling device read 0, 1 and enlarged
      // ones 0, 0, 1, 1.
      EXPECT_EQ(r[last + 1], deviceScales ? int(i) : int(i) / 2);
    }
  }
  // A mirrored destination: the rows still hold the destination's pixels from its left edge, and
  // are numbered from its top row, so the last row sent is row 0 and holds source row 1.
  RowLog() = {.scaleBits = 0};
  {
    const HDC printer = RowPrinterDC();
    ASSERT_TRUE(TransferBitmap(from.get(), nullptr, nullptr, printer, {3, 2}, {0, 0}, {10, 10},
                               {16, 14}, kRopSrcCopy, 0));
    DeleteDC(printer);
    const auto& records = RowLog().records;
    ASSERT_EQ(records.size(), 4u);
    for (size_t i = 0; i < records.size(); ++i) {
      const auto& r = records[i];
      ASSERT_EQ(r.size(), kRowEscapeRecordBytes + 6 * 3);
      // The extent is -6 from start 16, covering columns 16 down to 11, as the end 10 is left out;
      // rows 14 down to 11 likewise.
      EXPECT_EQ(Field(r, 10), 11);  // the destination, from its left edge and top row
      EXPECT_EQ(Field(r, 12), 11);
      EXPECT_EQ(Field(r, 14), 6);
      EXPECT_EQ(Field(r, 16), 4);
      // Rows are sent in source order, and source row 0 belongs at the bottom: record 0 carries
      // number 3, record 3 number 0.
      EXPECT_EQ(Field(r, 36), int16_t(3 - i));
      // Source column 2 is drawn at the left edge, column 0 at the right, red byte first.
      EXPECT_EQ(r[kRowEscapeRecordBytes], 2);
      EXPECT_EQ(r[kRowEscapeRecordBytes + 5 * 3], 0);
      EXPECT_EQ(r[kRowEscapeRecordBytes + 1], int(i) / 2);
    }
  }
  // Columns whose source lies left of the bitmap are left out of the rows and the rectangle.
  RowLog() = {.scaleBits = 0};
  {
    const HDC printer = RowPrinterDC();
    // Four source columns, -1 to 2, go onto eight, two apiece. Column -1 would fill 10 and 11, so
    // 12 to 17 remain.
    ASSERT_TRUE(TransferBitmap(from.get(), nullptr, nullptr, printer, {3, 2}, {-1, 0}, {18, 12},
                               {10, 10}, kRopSrcCopy, 0));
    DeleteDC(printer);
    const auto& records = RowLog().records;
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records) {
      ASSERT_EQ(r.size(), kRowEscapeRecordBytes + 6 * 3);
      EXPECT_EQ(Field(r, 10), 12);
      EXPECT_EQ(Field(r, 14), 6);
      EXPECT_EQ(Field(r, 40), 6);
      for (size_t x = 0; x < 6; ++x) EXPECT_EQ(r[kRowEscapeRecordBytes + 3 * x], x / 2) << x;
    }
  }
  // Mapped 8-bit rows need the driver's 8-bit capability.
  const HDC printer = RowPrinterDC();
  EXPECT_FALSE(TransferBitmap(from.get(), nullptr, nullptr, printer, {3, 2}, {0, 0}, {3, 2}, {0, 0},
                              kRopSrcCopy, XFER_MAPPED_ROWS));
  DeleteDC(printer);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

TEST(Transfer, APaletteScreenShowsThePrimariesExactly) {
  ASSERT_TRUE(SetScreenFormat(64, 48, 8, 96));
  // The screen format is shared by the whole process; without this, later tests would run on a 64
  // x 48 palette screen.
  const ScopeExit restore([] { SetScreenFormat(1024, 768, 24, 96); });
  HVBM from = CreateVbm(4, 1, 1, 24, kGmemMoveable);
  const uint32_t colours[4] = {kRed, kGreen, kBlue, kWhite};
  for (int32_t x = 0; x < 4; ++x) (void)SetVbmPixel(from.get(), x, 0, colours[x]);
  const HDC screen = GetDC(nullptr);
  ASSERT_TRUE(TransferBitmap(from.get(), nullptr, nullptr, screen, {4, 1}, {0, 0}, {14, 11},
                             {10, 10}, kRopSrcCopy, 0));
  for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(screen, 10 + x, 10), colours[x]) << x;
  // And back into a bitmap of another palette, mapped to its nearest entries.
  HVBM back = CreateVbm(4, 1, 1, 8, kGmemMoveable);
  std::vector<uint32_t> palette(256, 0x101010);
  palette[9] = kRed;
  palette[7] = kWhite;
  ASSERT_EQ(SetVbmPalette(back.get(), 0, palette), 256u);
  ASSERT_TRUE(TransferBitmap(nullptr, back.get(), screen, nullptr, {14, 11}, {10, 10}, {4, 1},
                             {0, 0}, kRopSrcCopy, XFER_MAP_PALETTE | XFER_REBUILD_MAPPING));
  // The first pixel is red and the last white, whose exact colours sit at 9 and 7. Green and blue
  // have no such entry and are not checked.
  EXPECT_EQ(back->Row(0)[0], 9);
  EXPECT_EQ(back->Row(0)[3], 7);
  ReleaseDC(nullptr, screen);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

TEST(Transfer, PaletteImagesReachATrueColourDcInTheirColoursEnlarged) {
  for (const uint8_t bits : {uint8_t{8}, uint8_t{4}, uint8_t{1}}) {
    HVBM from = CreateVbm(2, 1, 1, bits, kGmemMoveable);
    // A one-bit bitmap gets no palette. The DC colours set below are the same red and blue, so one
    // expected picture serves all three depths, each pixel 2 x 2 in size.
    if (bits != 1) {
      const uint32_t colours[2] = {kRed, kBlue};
      ASSERT_EQ(SetVbmPalette(from.get(), 0, colours), 2u);
    }
    (void)SetVbmPixel(from.get(), 1, 0, bits == 1 ? kWhite : kBlue);
    Canvas canvas(4, 2);
    SetTextColor(canvas.dc(), kRed);
    SetBkColor(canvas.dc(), kBlue);
    ASSERT_TRUE(TransferBitmap(from.get(), nullptr, nullptr, canvas.dc(), {2, 1}, {0, 0}, {4, 2},
                               {0, 0}, kRopSrcCopy, 0));
    // One-bit images take the DC's colours: text for 0 bits, background for 1 bits.
    EXPECT_EQ(canvas.Picture({{0xFF0000, 'r'}, {0x0000FF, 'b'}}), "rrbb\nrrbb") << int(bits);
  }
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// Rectangles anywhere, of any sign and size, for every pair of formats: nothing is read or
// written outside a bitmap (the sanitizers watch), and pixels that change lie in the
// destination rectangle.
// A bitmap of a random format, with sides of 1 to 30, its bytes all one random value.
HVBM RandomVbm(std::mt19937& random) {
  static constexpr uint8_t kFormats[][2] = {{1, 1}, {1, 4},  {1, 8}, {1, 24},
                                            {3, 1}, {1, 16}, {1, 32}};
  const auto& f = kFormats[random() % std::size(kFormats)];
  const int32_t width = int32_t(random() % 30) + 1, height = int32_t(random() % 30) + 1;
  HVBM vbm = CreateVbm(width, height, f[0], f[1], kGmemMoveable);
  FillVbmStrips(vbm.get(), uint8_t(random()));
  return vbm;
}

TEST(Transfer, RectanglesAnywhereStayInsideTheBitmaps) {
  std::mt19937 random(7);
  // -20 to 39, against sides of at most 30, gives rectangles that miss, cross an edge or are empty
  // or mirrored. The fixed seed and the left-to-right order of braced initialisers repeat the same
  // rounds in every run.
  const auto coordinate = [&] { return int32_t(random() % 60) - 20; };
  for (int round = 0; round < 300; ++round) {
    HVBM from = RandomVbm(random);
    HVBM to = RandomVbm(random);
    const TransferPoint s0{coordinate(), coordinate()}, s1{coordinate(), coordinate()};
    const TransferPoint d0{coordinate(), coordinate()}, d1{coordinate(), coordinate()};
    const std::vector<uint8_t> before = to->bits;
    // Both extents of an axis negative is refused, as it always was; the rest draw.
    const bool refused = (s1.x < s0.x && d1.x < d0.x) || (s1.y < s0.y && d1.y < d0.y);
    EXPECT_EQ(
        TransferBitmap(from.get(), to.get(), nullptr, nullptr, s1, s0, d1, d0, kRopSrcCopy, 0),
        !refused);
    const int32_t left = std::min(d0.x, d1.x), right = std::max(d0.x, d1.x);
    const int32_t top = std::min(d0.y, d1.y), bottom = std::max(d0.y, d1.y);
    for (int32_t y = 0; y < to->info.height; ++y)
      for (int32_t x = 0; x < to->info.width; ++x) {
        // The columns and rows of both points are skipped, because a mirrored rectangle covers the
        // higher point and a plain one the lower.
        if (x >= left && x <= right && y >= top && y <= bottom) continue;
        const uint32_t raw = ReadVbmPixelRaw(to->pixels, to->Row(y), size_t(x));
        // A second bitmap with the old bytes lets the same read routine decode them. Comparing raw
        // values also catches changes between entries of equal colour.
        HVBM copy = CreateVbm(to->info.width, to->info.height, to->info.planes,
                              to->info.bitsPerPixel, kGmemMoveable);
        copy->bits = before;
        ASSERT_EQ(raw, ReadVbmPixelRaw(copy->pixels, copy->Row(y), size_t(x)))
            << round << ": " << x << "," << y;
      }
    Canvas canvas(24, 24);
    EXPECT_EQ(TransferBitmap(from.get(), nullptr, nullptr, canvas.dc(), s1, s0, d1, d0, kRopSrcCopy,
                             static_cast<uint16_t>(round % 2 ? XFER_TRANSPARENT : 0)),
              !refused);
  }
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// The same for device contexts, a screen-like surface and a printer taking rows through its
// escape, scaled by the transfer or by the device: rows are built inside their buffers, and
// nothing outside the destination rectangle changes on the surface.
TEST(Transfer, RectanglesAnywhereStayInsideTheRowsOfDevices) {
  std::mt19937 random(11);
  const auto coordinate = [&] { return int32_t(random() % 60) - 20; };
  for (int round = 0; round < 400; ++round) {
    HVBM from = RandomVbm(random);
    const TransferPoint s0{coordinate(), coordinate()}, s1{coordinate(), coordinate()};
    const TransferPoint d0{coordinate(), coordinate()}, d1{coordinate(), coordinate()};
    const uint16_t flags = random() % 3 == 0 ? XFER_TRANSPARENT : 0;
    // 0 draws on a canvas, 1 sends rows for the device to scale, 2 sends rows the transfer has
    // scaled.
    const int device = int(random() % 3);
    if (device == 0) {
      Canvas canvas(25, 25);
      std::vector<COLORREF> before;
      for (int32_t y = 0; y < 25; ++y)
        for (int32_t x = 0; x < 25; ++x) before.push_back(GetPixel(canvas.dc(), x, y));
      (void)TransferBitmap(from.get(), nullptr, nullptr, canvas.dc(), s1, s0, d1, d0, kRopSrcCopy,
                           flags);
      const int32_t left = std::min(d0.x, d1.x), right = std::max(d0.x, d1.x);
      const int32_t top = std::min(d0.y, d1.y), bottom = std::max(d0.y, d1.y);
      for (int32_t y = 0; y < 25; ++y)
        for (int32_t x = 0; x < 25; ++x) {
          if (x >= left && x <= right && y >= top && y <= bottom) continue;
          ASSERT_EQ(GetPixel(canvas.dc(), x, y), before[size_t(y) * 25 + x])
              << "round " << round << " at " << x << ", " << y;
        }
    } else {
      // Resets the log so records do not pile up over the rounds. The result of the transfer is
      // ignored because refused rectangles are part of the mix.
      RowLog() = {.scaleBits = uint16_t(device == 1 ? 0x0010 : 0)};
      const HDC printer = RowPrinterDC();
      (void)TransferBitmap(from.get(), nullptr, nullptr, printer, s1, s0, d1, d0, kRopSrcCopy,
                           flags);
      DeleteDC(printer);
    }
  }
}

}  // namespace
}  // namespace crv
