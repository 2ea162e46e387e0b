/*
 * Checks strip bitmaps from their creation figures down to a pixel drawn on the screen. A bitmap
 * made by CreateVbm is driven through the field, palette, pixel and row calls, and Row() then
 * shows the stored bytes behind the answers. The device tests depend on state that outlives a
 * test: DisplayPixels() holds the display's pixel order, and clearing its probed flag makes the
 * next bitmap creation or layout query read it again. Those tests must put the saved state back,
 * or later ones would run with the order left behind.
 */
#include "image/strip/vbm.h"

#include <gtest/gtest.h>

#include <vector>

#include "crvrendr/gdi.h"
#include "crvrendr/window.h"
#include "image/strip/transfer.h"
#include "image/strip/vbm_device.h"
#include "support/test_files.h"

namespace crv {
namespace {

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

// Rows are padded to 16 bits, and a strip takes the whole rows that fit in 32768 bytes, but at
// least one. At 1000 bytes a row 32 rows fit, so 100 rows need 4 strips; a 36000-byte row exceeds
// the limit and gets a strip to itself. The padding is applied per plane: 33 one-bit pixels take 5
// bytes, padded to 6, and 3 planes make 18.
TEST(VbmHeader, StripFiguresFollowTheRowsThatFitIn32KB) {
  const struct {
    int32_t width, height;
    uint8_t planes, bits;
    int32_t rowBytes, bytesPerRow, bytesPerStrip, rowsPerStrip, strips;
  } cases[] = {
      {100, 100, 1, 1, 14, 14, 1400, 100, 1},
      {1000, 100, 1, 8, 1000, 1000, 32000, 32, 4},
      {12000, 3, 1, 24, 36000, 36000, 36000, 1, 3},
      {33, 2, 3, 1, 6, 18, 36, 2, 1},
      {7, 1, 1, 32, 28, 28, 28, 1, 1},
  };
  for (const auto& c : cases) {
    const HVBM vbm = CreateVbm(c.width, c.height, c.planes, c.bits, kGmemMoveable);
    ASSERT_TRUE(vbm) << c.width;
    EXPECT_EQ(GetVbmField(vbm.get(), VBM_ROW_BYTES_PER_PLANE), c.rowBytes) << c.width;
    EXPECT_EQ(GetVbmField(vbm.get(), VBM_BYTES_PER_ROW), c.bytesPerRow) << c.width;
    EXPECT_EQ(GetVbmField(vbm.get(), VBM_BYTES_PER_STRIP), c.bytesPerStrip) << c.width;
    EXPECT_EQ(GetVbmField(vbm.get(), VBM_ROWS_PER_STRIP), c.rowsPerStrip) << c.width;
    EXPECT_EQ(GetVbmField(vbm.get(), VBM_STRIP_COUNT), c.strips) << c.width;
    // The total counts the last strip at full size: 4 strips of 32000 bytes give 128000, though
    // 100 rows of 1000 fill only 100000.
    EXPECT_EQ(GetVbmField(vbm.get(), VBM_TOTAL_BYTES), c.strips * c.bytesPerStrip) << c.width;
    EXPECT_EQ(GetVbmField(vbm.get(), VBM_FORMAT), c.planes << 8 | c.bits);
    EXPECT_EQ(GetVbmField(vbm.get(), VBM_ALLOC_FLAGS), kGmemMoveable);
    EXPECT_EQ(GetVbmField(vbm.get(), 99), 0);
  }
}

// Planes and bits are judged as a pair: 2 planes are accepted with 1 bit in the next test, but not
// with 2 bits here. Sizes must be positive, and the width ends at 32767.
TEST(VbmHeader, UnacceptedFormatsAndSizesGiveNoBitmap) {
  const struct {
    int32_t width, height;
    uint8_t planes, bits;
  } cases[] = {{4, 4, 1, 3},     {4, 4, 2, 2},     {0, 4, 1, 8}, {4, 0, 1, 8}, {-4, 4, 1, 8},
               {32768, 1, 1, 1}, {1, 65537, 1, 1}, {4, 4, 0, 1}, {4, 4, 1, 0}, {4, 4, 5, 1}};
  for (const auto& c : cases)
    EXPECT_FALSE(CreateVbm(c.width, c.height, c.planes, c.bits, kGmemMoveable))
        << c.width << "x" << c.height << " " << int(c.planes) << "/" << int(c.bits);
  EXPECT_TRUE(CreateVbm(32767, 1, 1, 1, kGmemMoveable));
}

TEST(VbmHeader, CreationStoresTheDefaultPaletteAndLayout) {
  const struct {
    uint8_t planes, bits;
    int16_t count;
    uint16_t layout;
    // The last entry is listed before the second. Grey ramps step by 255 / (count - 1), so the
    // second entry is 85 (0x55) for 4 colours, 17 (0x11) for 16 and 1 for 256.
    uint32_t last, second;
  } cases[] = {
      {1, 1, 2, kVbmLayoutMono, kWhite, kWhite},
      {1, 2, 4, kVbmLayoutUnset4, kWhite, 0x555555},
      {2, 1, 4, kVbmLayoutUnset4, kWhite, 0x555555},
      {3, 1, 8, kVbmLayoutThreePlanes, kWhite, kRed},
      {1, 4, 16, kVbmLayoutUnset16, kWhite, 0x111111},
      {1, 8, 256, kVbmLayoutUnset256, kWhite, 0x010101},
      {1, 16, -1, kVbmLayout16, 0, 0},
      {1, 24, -1, kVbmLayout24, 0, 0},
      {3, 8, -1, kVbmLayout24, 0, 0},
  };
  for (const auto& c : cases) {
    const HVBM vbm = CreateVbm(5, 5, c.planes, c.bits, kGmemMoveable);
    ASSERT_TRUE(vbm);
    EXPECT_EQ(GetVbmField(vbm.get(), VBM_PALETTE_COUNT), c.count);
    EXPECT_EQ(GetVbmField(vbm.get(), VBM_LAYOUT), c.layout);
    // A count of -1 marks a format without a palette. Going on would turn it into a huge size_t
    // for the vector.
    if (c.count < 0) continue;
    std::vector<uint32_t> palette(static_cast<size_t>(c.count));
    ASSERT_EQ(GetVbmPalette(vbm.get(), 0, palette), palette.size());
    EXPECT_EQ(palette.front(), 0u);
    EXPECT_EQ(palette.back(), c.last);
    EXPECT_EQ(palette[1], c.second);
  }
  // Each plane supplies one primary: bit 0 of the index is red, bit 1 green and bit 2 blue, so
  // index 5 is red with blue.
  const HVBM eight = CreateVbm(2, 2, 3, 1, kGmemMoveable);
  uint32_t primaries[8];
  ASSERT_EQ(GetVbmPalette(eight.get(), 0, primaries), 8u);
  EXPECT_EQ(std::vector<uint32_t>(primaries, primaries + 8),
            (std::vector<uint32_t>{0, kRed, kGreen, kRed | kGreen, kBlue, kRed | kBlue,
                                   kGreen | kBlue, kWhite}));
}

TEST(VbmHeader, StoringAPaletteMarksItSetAndRangesBeyondTheCountFail) {
  const HVBM vbm = CreateVbm(4, 4, 1, 8, kGmemMoveable);
  const uint32_t entries[2] = {kRed, kBlue};
  // Two entries from 255 would run past the last index, so neither is stored and the layout stays
  // unset. From 254 they just fit.
  EXPECT_EQ(SetVbmPalette(vbm.get(), 255, entries), 0u);
  EXPECT_EQ(GetVbmField(vbm.get(), VBM_LAYOUT), kVbmLayoutUnset256);
  EXPECT_EQ(SetVbmPalette(vbm.get(), 254, entries), 2u);
  EXPECT_EQ(GetVbmField(vbm.get(), VBM_LAYOUT), kVbmLayoutSet256);
  EXPECT_EQ(SetVbmPalette(vbm.get(), 0, entries), 2u);
  EXPECT_EQ(GetVbmField(vbm.get(), VBM_LAYOUT), kVbmLayoutSet256);
  uint32_t back[2] = {};
  EXPECT_EQ(GetVbmPalette(vbm.get(), 254, back), 2u);
  EXPECT_EQ(back[1], kBlue);
  const HVBM direct = CreateVbm(4, 4, 1, 24, kGmemMoveable);
  EXPECT_EQ(SetVbmPalette(direct.get(), 0, entries), 0u);
  EXPECT_EQ(GetVbmPalette(direct.get(), 0, back), 0u);
}

TEST(VbmHeader, PixelsSnapToTheFormatAndOutsideAnswerMinusOne) {
  const HVBM mono = CreateVbm(10, 3, 1, 1, kGmemMoveable);
  EXPECT_EQ(SetVbmPixel(mono.get(), 9, 0, kWhite), int32_t(kWhite));
  // Pixel 9 is the second bit from the top of byte 1, hence 0x40.
  EXPECT_EQ(mono->Row(0)[1], 0x40);
  // One step short of white in a single channel already becomes black: one-bit pixels get no
  // nearest match. The setter answers with the colour stored, not the one asked for.
  EXPECT_EQ(SetVbmPixel(mono.get(), 2, 0, 0xFEFFFF), 0);
  EXPECT_EQ(GetVbmPixel(mono.get(), 9, 0), int32_t(kWhite));
  EXPECT_EQ(GetVbmPixel(mono.get(), 10, 0), -1);
  EXPECT_EQ(GetVbmPixel(mono.get(), 0, 3), -1);
  EXPECT_EQ(GetVbmPixel(mono.get(), -1, 0), -1);
  EXPECT_EQ(SetVbmPixel(mono.get(), 0, -1, kWhite), -1);

  const HVBM grey = CreateVbm(3, 1, 1, 4, kGmemMoveable);
  EXPECT_EQ(SetVbmPixel(grey.get(), 1, 0, 0x202020), 0x222222);  // the nearest of 17 x k
  // 0x20 is 32, which lies between 17 and 34 and goes to 34, index 2. Pixel 1 is the low half of
  // byte 0.
  EXPECT_EQ(grey->Row(0)[0], 0x02);
  const HVBM rgb = CreateVbm(3, 1, 1, 24, kGmemMoveable);
  EXPECT_EQ(SetVbmPixel(rgb.get(), 2, 0, 0x123456), 0x123456);
  EXPECT_EQ(rgb->Row(0)[6], 0x56);
  EXPECT_EQ(GetVbmPixel(rgb.get(), 2, 0), 0x123456);
}

// The two kinds of overrun differ. Rows past the end of the bitmap are dropped and the rest are
// copied, while a buffer too small for the rows gets nothing at all.
TEST(VbmHeader, RowsCopyWholeAndStopAtTheBitmapOrTheBuffer) {
  const HVBM vbm = CreateVbm(16, 3, 1, 8, kGmemMoveable);
  std::vector<uint8_t> rows(48);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(SetVbmRows(vbm.get(), 0, 3, rows), 48u);
  std::vector<uint8_t> back(32);
  EXPECT_EQ(GetVbmRows(vbm.get(), 2, 2, back), 16u);  // one row is left
  EXPECT_EQ(back[0], 32);
  EXPECT_EQ(GetVbmRows(vbm.get(), 0, 3, back), 0u);  // the buffer cannot take three
  // Here the position is a byte offset and the data is cut to fit: 48 - 40 leaves room for 8 of
  // the 20 bytes.
  EXPECT_EQ(SetVbmBits(vbm.get(), 40, std::vector<uint8_t>(20, 7)), 8u);
  EXPECT_EQ(vbm->Row(2)[15], 7);
  EXPECT_EQ(LockVbmRow(vbm.get(), 3), nullptr);
  EXPECT_EQ(UnlockVbmRow(vbm.get(), 3), -1);
  EXPECT_EQ(UnlockVbmRow(vbm.get(), 2), 0);
  FillVbmStrips(vbm.get(), 0xAB);
  EXPECT_EQ(vbm->Row(1)[3], 0xAB);
}

TEST(VbmHeader, DuplicatesKeepPaletteAndRowsAndFreeingEndsThem) {
  HVBM vbm = CreateVbm(5, 2, 1, 8, kGmemMoveable);
  const uint32_t entry = kRed;
  ASSERT_EQ(SetVbmPalette(vbm.get(), 7, {&entry, 1}), 1u);
  vbm->Row(1)[4] = 7;
  HVBM copy = DuplicateVbm(vbm.get(), 0);
  ASSERT_TRUE(copy);
  EXPECT_EQ(GetVbmField(copy.get(), VBM_ALLOC_FLAGS), 0);
  EXPECT_EQ(GetVbmField(copy.get(), VBM_LAYOUT), kVbmLayoutSet256);
  EXPECT_EQ(GetVbmPixel(copy.get(), 4, 1), int32_t(kRed));
  EXPECT_TRUE(FreeVbm(vbm));
  // A handle already freed answers false. The copy still finds index 7 and its red entry
  // afterwards, so it shares neither rows nor palette with the source.
  EXPECT_FALSE(FreeVbm(vbm));
  EXPECT_EQ(GetVbmPixel(copy.get(), 4, 1), int32_t(kRed));
  // A monochrome bitmap's two colours go with it too.
  const HVBM mono = CreateVbm(3, 3, 1, 1, kGmemMoveable);
  const uint32_t colours[2] = {kGreen, kBlue};
  ASSERT_EQ(SetVbmPalette(mono.get(), 0, colours), 2u);
  const HVBM monoCopy = DuplicateVbm(mono.get(), kGmemMoveable);
  uint32_t back[2] = {};
  ASSERT_EQ(GetVbmPalette(monoCopy.get(), 0, back), 2u);
  EXPECT_EQ(back[0], kGreen);
  EXPECT_EQ(back[1], kBlue);
}

TEST(VbmHeader, PrimaryPixelsAreTheFormatsOwnValues) {
  const HVBM mono = CreateVbm(1, 1, 1, 1, kGmemMoveable);
  uint32_t pixels[8];
  GetVbmPrimaryPixels(mono.get(), pixels);
  EXPECT_EQ(std::vector<uint32_t>(pixels, pixels + 8),
            (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 0, 1}));
  const HVBM eight = CreateVbm(1, 1, 3, 1, kGmemMoveable);
  GetVbmPrimaryPixels(eight.get(), pixels);
  EXPECT_EQ(std::vector<uint32_t>(pixels, pixels + 8),
            (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(VbmDevice, PrintersDefaultToRedFirstAndTheDisplayIsProbedOnce) {
  EXPECT_EQ(GetPixelLayoutCode(PixelDevice::Printer), 0x421);
  // The bitmap itself is not used: creating one is what makes sure that the display has been
  // probed.
  const HVBM any = CreateVbm(1, 1, 1, 1, kGmemMoveable);
  EXPECT_TRUE(DisplayPixels().probed);
  // The test screen keeps 24-bit pixels red first, and is no 15-bit device.
  EXPECT_EQ(DisplayPixels().layoutCode, 0x421);
  EXPECT_EQ(DisplayPixels().is15Bit, 0);
  EXPECT_EQ(GetPixelLayoutCode(PixelDevice::Display), 0x421);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

TEST(VbmDevice, WinIniNamesTheDisplaysOrderAndThenNothingIsProbed) {
  // A copy, not a reference, since the lines below overwrite the shared state that it has to
  // restore.
  const DisplayPixelFormat probed = DisplayPixels();
  {
    const ScopedSettings settings({{"WIN.INI", "[crvvbm]\nDisplayPColor=292\nIs15BitDevice=0\n"}});
    DisplayPixels().probed = false;
    const HVBM any = CreateVbm(1, 1, 1, 1, kGmemMoveable);
    EXPECT_EQ(DisplayPixels().layoutCode, 0x124);
    EXPECT_EQ(GetPixelLayoutCode(PixelDevice::Display), 0x124);
    // A display said to keep blue first gets red and blue exchanged.
    HVBM red = CreateVbm(1, 1, 1, 24, kGmemMoveable);
    (void)SetVbmPixel(red.get(), 0, 0, 0x0000FF);
    const HDC screen = GetDC(nullptr);
    ASSERT_TRUE(TransferBitmap(red.get(), nullptr, nullptr, screen, {1, 1}, {0, 0}, {6, 6}, {5, 5},
                               kRopSrcCopy, 0));
    EXPECT_EQ(GetPixel(screen, 5, 5), 0xFF0000u);
    ReleaseDC(nullptr, screen);
  }
  DisplayPixels() = probed;
}

// WIN.INI is read once, with the display's probe, and not again for every bitmap drawn: a later
// change waits for the next start.
TEST(VbmDevice, ThePrintersOrderIsReadOnceWithTheDisplays) {
  const DisplayPixelFormat probed = DisplayPixels();
  {
    const ScopedSettings settings(
        {{"WIN.INI", "[crvvbm]\nDisplayPColor=292\nIs15BitDevice=0\nPrinterPColor=292\n"}});
    // The printer query alone has to trigger the read here, as no bitmap is created first.
    DisplayPixels().probed = false;
    EXPECT_EQ(GetPixelLayoutCode(PixelDevice::Printer), 0x124);
    // 1057 is 0x421 and 292 is 0x124, so a second read of either order would show up in the
    // answers below.
    const ScopedSettings changed(
        {{"WIN.INI", "[crvvbm]\nDisplayPColor=1057\nIs15BitDevice=0\nPrinterPColor=1057\n"}});
    EXPECT_EQ(GetPixelLayoutCode(PixelDevice::Printer), 0x124);
    EXPECT_EQ(GetPixelLayoutCode(PixelDevice::Display), 0x124);
  }
  DisplayPixels() = probed;
}

}  // namespace
}  // namespace crv
