/*
 * Checks how an output context is set up for a display, and how rows of pixels travel through it
 * to a canvas. A context picks the DIB depth, renderers and palettes from the screen format and
 * mode; a band output then takes source rows through Flush, gathers them in a band and sends them
 * to the device. The screen format and the output method are shared by the whole process, so tests
 * that change them put them back. Gamma tables and the count of bands in use live in the context,
 * which lets several outputs share them.
 */
#include "image/output/output_context.h"

#include <gtest/gtest.h>

#include <vector>

#include "image/output/band_output.h"
#include "image/output/display_palettes.h"
#include "image/output/dither_tables.h"
#include "support/platform/canvas.h"

namespace crv {
namespace {

// The screen's format for one test; 24 bits again afterwards.
struct ScreenOf {
  // Declare this before the canvas and context: they are then created under the wanted format and
  // destroyed before the destructor brings back 24 bits.
  explicit ScreenOf(int bits) { EXPECT_TRUE(SetScreenFormat(640, 480, bits, 96)); }
  ~ScreenOf() { SetScreenFormat(1024, 768, 24, 96); }
};

std::vector<uint8_t> BandBlock() { return std::vector<uint8_t>(kImageBandBytes); }

TEST(DisplayPalettes, HoldTheirCubesAndGreys) {
  const auto cube = CubePaletteEntries();
  // A cube of 6 x 6 x 6 = 216 colours, plus 20 further entries.
  ASSERT_EQ(cube.size(), 236u);
  // The index is 36 x red + 6 x green + blue with steps 0 to 5, so 195 is red step 5, green step 2
  // and blue step 3. The steps are uneven: step 2 is 128 but step 3 is 160.
  EXPECT_EQ(cube[36 * 5 + 6 * 2 + 3].peRed, 255);
  EXPECT_EQ(cube[36 * 5 + 6 * 2 + 3].peGreen, 128);
  EXPECT_EQ(cube[36 * 5 + 6 * 2 + 3].peBlue, 160);
  for (size_t i = 0; i < kGreyLevels.size(); ++i) {
    const PALETTEENTRY& grey = cube[kGreyIndices[i]];
    EXPECT_EQ(grey.peRed, kGreyLevels[i]);
    EXPECT_EQ(grey.peBlue, kGreyLevels[i]);
  }
  for (const PALETTEENTRY& entry : cube) EXPECT_EQ(entry.peFlags, PC_RESERVED);

  const auto greyCube = GreyCubePaletteEntries();
  // Laid out as 5 entries, greys 0 to 49 from index 5, a 5 x 5 x 5 cube from 55, greys 50 to 100
  // from 180, and 5 more entries: 5 + 50 + 125 + 51 + 5 = 236.
  ASSERT_EQ(greyCube.size(), 236u);
  EXPECT_EQ(greyCube[4].peRed, 0);
  // Greys are percentages rounded to the nearest level: 49 gives 12545 / 100 = 125, and 50, on the
  // far side of the cube, gives 12800 / 100 = 128.
  EXPECT_EQ(greyCube[5 + 49].peRed, (49 * 255 + 50) / 100);
  // Cube colours sit at 55 + 25 x red + 5 x green + blue, here 162, with the steps 0, 64, 128, 192
  // and 255.
  EXPECT_EQ(greyCube[55 + 25 * 4 + 5 * 1 + 2].peRed, 255);
  EXPECT_EQ(greyCube[55 + 25 * 4 + 5 * 1 + 2].peGreen, 64);
  EXPECT_EQ(greyCube[55 + 25 * 4 + 5 * 1 + 2].peBlue, 128);
  EXPECT_EQ(greyCube[180].peRed, 128) << "grey 50 begins the upper ramp";
  EXPECT_EQ(greyCube[230].peRed, 255);
  EXPECT_EQ(greyCube[235].peRed, 0);
  EXPECT_EQ(kVgaEntries[8].peRed, 128);
  EXPECT_EQ(kVgaEntries[7].peRed, 192);
}

// The mode and the device's depth choose the DIB format and the renderers.
TEST(ImageOutputContext, ChoosesItsSetupByModeAndDevice) {
  // A one-bit screen still gets 4-bit DIBs; there the renderer alone decides between black and
  // white and sixteen colours. The diffused renderers are the ones that need an error row.
  const struct {
    int screenBits;
    int16_t mode;
    uint16_t bits;
    RowRenderer rgb;
    bool errorRow;
  } cases[] = {{24, kOutputBands, 24, RenderRgbRow24, false},
               {24, kOutputDeviceDepth, 24, RenderRgbRow24, false},
               {8, kOutputBands, 8, RenderRgbRow8, false},
               {8, kOutput24, 24, RenderRgbRow24, false},
               {8, kOutputDiffused4, 4, RenderRgbRow4Diffused, true},
               {4, kOutputBands, 4, RenderRgbRow4, false},
               {1, kOutputBands, 4, RenderRgbRowMono, false},
               {1, kOutputDiffused4, 4, RenderRgbRowMonoDiffused, true},
               {1, kOutputDeviceDepth, 4, RenderRgbRow4, false}};
  for (const auto& [screenBits, mode, bits, rgb, errorRow] : cases) {
    const ScreenOf screen(screenBits);
    Canvas canvas(4, 4);
    auto block = BandBlock();
    const auto context = CreateImageOutputContext(canvas.dc(), mode, block, true, false, true);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->bitsPerPixel(), bits) << screenBits << " " << mode;
    EXPECT_EQ(context->rgbRenderer, rgb) << screenBits << " " << mode;
    EXPECT_EQ(context->needsErrorRow, errorRow);
    EXPECT_EQ(context->gammaThroughPalette, bits == 8);
    // The colour count is 256 for 8 bits and 16 for 4 bits; a 24-bit DIB has no colour table and
    // leaves it 0.
    EXPECT_EQ(context->bitmapInfo.header.biClrUsed, bits == 24 ? 0u : 1u << bits);
    EXPECT_EQ(context->paletteB != nullptr, bits != 24);
    EXPECT_EQ(context->rgbReducedRenderer != nullptr, bits == 8);
  }
}

TEST(ImageOutputContext, EightBitContextsKeepBothPalettes) {
  const ScreenOf screen(8);
  Canvas canvas(4, 4);
  auto block = BandBlock();
  const auto context =
      CreateImageOutputContext(canvas.dc(), kOutputBands, block, true, false, true);
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(context->paletteAEntries.size(), 236u);
  ASSERT_EQ(context->paletteBEntries.size(), 236u);
  // Entry 180 = 36 x 5 is pure red in the colour cube, while entry 59 = 55 + 4 is pure blue in the
  // grey-and-cube palette, so the two checks tell the palettes apart.
  EXPECT_EQ(context->paletteBEntries[180].peRed, 255);
  EXPECT_EQ(context->paletteAEntries[59].peBlue, 255) << "the grey-and-cube palette is A";
  // The DIB's colour table holds palette indices instead of colours, and each maps to itself, so a
  // rendered byte is directly a palette entry.
  EXPECT_EQ(context->bitmapInfo.indices[200], 200);
}

TEST(ImageOutputContext, GammaThroughPalettesRewritesTheirEntries) {
  const ScreenOf screen(8);
  Canvas canvas(4, 4);
  auto block = BandBlock();
  auto context = CreateImageOutputContext(canvas.dc(), kOutputBands, block, true, false, true);
  ASSERT_NE(context, nullptr);
  // Red alone gets a gamma of 2.0, so a mix-up between the channel tables would show in green or
  // blue.
  SetImageOutputGamma(*context, 2 * kFixedOne, kFixedOne, kFixedOne);
  PALETTEENTRY entries[236];
  ASSERT_EQ(GetPaletteEntries(context->paletteB, 0, 236, entries), 236);
  // Entry 36 x 2 is red 128: the red table moves it, green and blue stay.
  EXPECT_EQ(entries[72].peRed, context->gammaTables[0][128]);
  EXPECT_NE(entries[72].peRed, 128);
  EXPECT_EQ(entries[72].peFlags, PC_RESERVED);
  EXPECT_EQ(entries[6].peGreen, 64);
  // A gamma of 1.0 must give the exact first colours, so changes may not pile up on what the
  // palette holds at the moment.
  SetImageOutputGamma(*context, kFixedOne, kFixedOne, kFixedOne);
  ASSERT_EQ(GetPaletteEntries(context->paletteB, 0, 236, entries), 236);
  EXPECT_EQ(entries[72].peRed, 128) << "the created entries come back";
  // Animation goes through the tables too, on 8-bit contexts only.
  SetImageOutputGamma(*context, kFixedOne / 2, kFixedOne, kFixedOne);
  const PALETTEENTRY grey[1] = {{100, 100, 100, PC_RESERVED}};
  // The caller passes plain colours and the tables are applied on the way in: red 100 is looked
  // up, while green keeps 100 because its gamma is 1.0.
  EXPECT_TRUE(AnimateImageOutputPalette(*context, context->paletteB, grey));
  ASSERT_EQ(GetPaletteEntries(context->paletteB, 0, 1, entries), 1);
  EXPECT_EQ(entries[0].peRed, context->gammaTables[0][100]);
  EXPECT_EQ(entries[0].peGreen, 100);
  // Without entries the palette's own go through the tables.
  LookupTable inverse;
  // An inverting table makes the effect plain: entry 59 starts as (0, 0, 255) and must come out
  // with red 255 and blue 0, its flags unchanged.
  for (size_t i = 0; i < inverse.size(); ++i) inverse[i] = static_cast<uint8_t>(255 - i);
  ASSERT_TRUE(
      SetPaletteThroughLuts(context->paletteA, 236, nullptr, inverse, inverse, inverse, false));
  ASSERT_EQ(GetPaletteEntries(context->paletteA, 59, 1, entries), 1);
  EXPECT_EQ(entries[0].peRed, 255);
  EXPECT_EQ(entries[0].peBlue, 0);
  EXPECT_EQ(entries[0].peFlags, PC_RESERVED);
}

TEST(ImageOutputContext, OnlyEightBitContextsAnimate) {
  Canvas canvas(4, 4);
  auto block = BandBlock();
  // No screen format is set here, so the context is a 24-bit one without palettes, and both calls
  // must refuse instead of touching a null palette.
  auto context = CreateImageOutputContext(canvas.dc(), kOutputBands, block, true, false, true);
  ASSERT_NE(context, nullptr);
  const PALETTEENTRY grey[1] = {{100, 100, 100, PC_RESERVED}};
  EXPECT_FALSE(AnimateImageOutputPalette(*context, context->paletteB, grey));
  EXPECT_FALSE(ApplyGammaToPalettes(*context));
}

// Bands of 24-bit rows on a true-colour canvas.
struct BandCanvas {
  BandCanvas(int width, int height) : canvas(width, height) {
    context = CreateImageOutputContext(canvas.dc(), kOutputBands, block, true, false, false);
    EXPECT_NE(context, nullptr);
  }
  // The order of these members matters: the constructor's body passes the block on, so it must
  // exist by then, and the context is destroyed before the block and the canvas.
  Canvas canvas;
  std::vector<uint8_t> block = BandBlock();
  std::unique_ptr<ImageOutputContext> context;
};

TEST(ImageBandOutput, SizesItsRowsAndBands) {
  BandCanvas target(4, 4);
  // The right edge is inclusive, so 999 means 1000 pixels and 3000 bytes a row. One row is taken
  // off the band before dividing: (65500 - 3000) / 3000 = 20. A maxRows above 0 lowers that to at
  // most its own value. For 36000-byte rows the division gives 0, which is raised to 1.
  const struct {
    int16_t right;
    int32_t maxRows;
    size_t rowBytes;
    int32_t capacity;
  } cases[] = {{2, 0, 12, (65500 - 12) / 12},
               {999, 0, 3000, 20},
               {999, 10, 3000, 10},
               // Rows larger than the band still get one row each.
               {21999, 0, 66000, 1},
               {11999, 0, 36000, 1}};
  for (const auto& [right, maxRows, rowBytes, capacity] : cases) {
    ImageBandOutput output;
    ASSERT_TRUE(output.Begin(target.canvas.dc(), nullptr, *target.context, {0, 0, right, 3},
                             IMAGE_ROW_RGB, maxRows, 0, 0, kGammaLookup, nullptr));
    EXPECT_EQ(output.dibRowBytes(), rowBytes);
    EXPECT_EQ(output.capacity(), capacity);
    // Three rows go into a rectangle four rows high, so row 2 is painted and row 3 stays white in
    // the checks after the loop. Column 3 is reached by the wider cases, whose rows run past the
    // canvas.
    const std::vector<uint8_t> row((size_t(right) + 1) * 3, 0x80);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(output.Flush(row.data()));
    EXPECT_TRUE(output.End());
  }
  EXPECT_EQ(target.canvas.At(3, 2), 0x808080u);
  EXPECT_EQ(target.canvas.At(3, 3), 0xFFFFFFu);
}

TEST(ImageBandOutput, RefusesEmptyRowsAndUnknownKinds) {
  BandCanvas target(4, 4);
  ImageBandOutput output;
  // The left edge 2 lies beyond the right edge 1, so there is no pixel to draw. The failed Begin
  // must not leave a band counted as in use.
  EXPECT_FALSE(output.Begin(target.canvas.dc(), nullptr, *target.context, {2, 0, 1, 3},
                            IMAGE_ROW_RGB, 0, 0, 0, kGammaLookup, nullptr));
  EXPECT_TRUE(output.failed());
  const uint8_t row[12] = {};
  EXPECT_FALSE(output.Flush(row)) << "a failed output does nothing";
  EXPECT_EQ(target.context->bandsInUse, 0);
  // Row kind 2 is neither grey, RGB nor CMYK; the function reports it with a null result and
  // leaves the count at 0.
  EXPECT_EQ(BeginImageBandOutput(target.canvas.dc(), nullptr, *target.context, {0, 0, 3, 3}, 2, 0,
                                 0, 0, kGammaLookup, nullptr),
            nullptr);
  EXPECT_EQ(target.context->bandsInUse, 0);
}

TEST(ImageBandOutput, ASecondOutputOnAContextHasItsOwnBand) {
  BandCanvas target(4, 4);
  ImageBandOutput first, second;
  ASSERT_TRUE(first.Begin(target.canvas.dc(), nullptr, *target.context, {0, 0, 3, 1},
                          IMAGE_ROW_GREY, 0, 0, 0, kGammaLookup, nullptr));
  ASSERT_TRUE(second.Begin(target.canvas.dc(), nullptr, *target.context, {0, 2, 3, 3},
                           IMAGE_ROW_GREY, 0, 0, 0, kGammaLookup, nullptr));
  // The first output borrows the context's band; the second must allocate one, or its rows would
  // overwrite those still waiting in the first.
  EXPECT_FALSE(first.ownsBandBuffer());
  EXPECT_TRUE(second.ownsBandBuffer());
  EXPECT_EQ(target.context->bandsInUse, 2);
  const uint8_t black[4] = {}, grey[4] = {50, 50, 50, 50};
  EXPECT_TRUE(first.Flush(black));
  EXPECT_TRUE(second.Flush(grey));
  // The second output ends before the first, so releasing must work in either order and bring the
  // count back to 0.
  EXPECT_TRUE(second.End());
  EXPECT_TRUE(first.End());
  EXPECT_EQ(target.context->bandsInUse, 0);
  // Each rectangle has two rows but got one, so the rows 1 and 3 stay white. Grey 50 is 0x32 in
  // each channel.
  EXPECT_EQ(target.canvas.Picture({{0x323232, 'g'}}), Rows({"####", "....", "gggg", "...."}));
}

TEST(ImageBandOutput, EndingWithNoRowsSendsNothing) {
  BandCanvas target(4, 4);
  ImageBandOutput output;
  ASSERT_TRUE(output.Begin(target.canvas.dc(), nullptr, *target.context, {0, 0, 3, 3},
                           IMAGE_ROW_CMYK, 0, 0, 0, kGammaLookup, nullptr));
  // Ending is a success even when no row arrived, and the canvas must stay white rather than show
  // the band's old contents.
  EXPECT_TRUE(output.End());
  EXPECT_FALSE(output.running());
  EXPECT_EQ(target.canvas.Picture(), Rows({"....", "....", "....", "...."}));
}

// Rows of one band after another, each from the top, whatever the method.
TEST(ImageBandOutput, EveryMethodPutsTheRowsInPlace) {
  for (const int16_t method :
       {OUTPUT_SET_DIBITS_TO_DEVICE, OUTPUT_DIB_BITMAP_BLT, OUTPUT_SET_DIBITS_BLT}) {
    // The method is a process-wide setting; the call returns the old one, which is put back at the
    // end of each pass.
    const int16_t previous = SetImageOutputMethod(method);
    BandCanvas target(3, 5);
    ImageBandOutput output;
    // With at most 2 rows a band, the five rows make bands of 2, 2 and 1, so the last band is sent
    // partly filled.
    ASSERT_TRUE(output.Begin(target.canvas.dc(), nullptr, *target.context, {0, 0, 2, 4},
                             IMAGE_ROW_RGB, 2, 0, 0, kGammaLookup, nullptr));
    // The first four rows show the vertical order; the last has a different colour in each pixel
    // and so also shows the order of columns and channels.
    const uint8_t rows[5][9] = {{255, 0, 0, 255, 0, 0, 255, 0, 0},
                                {0, 255, 0, 0, 255, 0, 0, 255, 0},
                                {0, 0, 255, 0, 0, 255, 0, 0, 255},
                                {0, 0, 0, 0, 0, 0, 0, 0, 0},
                                {255, 0, 0, 0, 255, 0, 0, 0, 255}};
    for (const auto& row : rows) EXPECT_TRUE(output.Flush(row));
    EXPECT_TRUE(output.End());
    EXPECT_EQ(target.canvas.Picture({{0xFF0000, 'R'}, {0x00FF00, 'G'}, {0x0000FF, 'B'}}),
              Rows({"RRR", "GGG", "BBB", "###", "RGB"}))
        << method;
    SetImageOutputMethod(previous);
  }
}

TEST(ImageBandOutput, WithATargetBitmapDrawsOntoIt) {
  BandCanvas target(4, 4);
  const HBITMAP bitmap = CreateBitmap(4, 4, 1, 24, nullptr);
  ImageBandOutput output;
  ASSERT_TRUE(output.Begin(target.canvas.dc(), bitmap, *target.context, {1, 1, 2, 1},
                           IMAGE_ROW_GREY, 0, 0, 0, kGammaLookup, nullptr));
  const uint8_t white[2] = {255, 255};
  EXPECT_TRUE(output.Flush(white));
  EXPECT_TRUE(output.End());
  // The canvas's DC is passed along with the bitmap, yet nothing may appear on the canvas itself.
  EXPECT_EQ(target.canvas.Picture(), Rows({"....", "....", "....", "...."}));
  // The bitmap is read through a DC of its own after the output has ended, as GDI lets a bitmap be
  // selected into one DC at a time.
  const HDC memory = CreateCompatibleDC(target.canvas.dc());
  const HGDIOBJ previous = SelectObject(memory, bitmap);
  EXPECT_EQ(GetPixel(memory, 1, 1), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(memory, 0, 1), RGB(0, 0, 0));
  // The old bitmap goes back first, because GDI can't delete a bitmap that is still selected.
  SelectObject(memory, previous);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

// Writes the changed row to the block and returns it, leaving the caller's row as it was. The kind
// is used as the number of bytes per pixel.
const uint8_t* Invert(const uint8_t* row, uint8_t* block, int32_t width, int16_t kind) {
  for (int32_t i = 0; i < width * kind; ++i) block[i] = static_cast<uint8_t>(255 - row[i]);
  return block;
}

TEST(ImageBandOutput, GammaAndTransformsChangeRowsOnlyWhenAsked) {
  // A transform runs when the context's flag is set and a function is given: the second case has
  // the function without the flag and keeps 100 = 0x64, the third gives 255 - 100 = 155 = 0x9B.
  const struct {
    Fixed gamma;
    bool transformRows;
    RowTransform transform;
    uint32_t pixel;
  } cases[] = {{kFixedOne, false, nullptr, 0x646464},
               {kFixedOne, false, Invert, 0x646464},
               {kFixedOne, true, Invert, 0x9B9B9B}};
  for (const auto& [gamma, transformRows, transform, pixel] : cases) {
    BandCanvas target(1, 1);
    target.context->transformRows = transformRows;
    SetImageOutputGamma(*target.context, gamma, gamma, gamma);
    ImageBandOutput output;
    ASSERT_TRUE(output.Begin(target.canvas.dc(), nullptr, *target.context, {0, 0, 0, 0},
                             IMAGE_ROW_GREY, 0, 0, 0, kGammaLookup, transform));
    const uint8_t grey[1] = {100};
    EXPECT_TRUE(output.Flush(grey));
    EXPECT_TRUE(output.End());
    EXPECT_EQ(target.canvas.At(0, 0), pixel);
  }
  // A gamma that is not 1.0 goes through the tables, unless the lookup is off.
  for (const int16_t lookup : {kGammaLookup, kNoLookup}) {
    BandCanvas target(1, 1);
    SetImageOutputGamma(*target.context, 2 * kFixedOne, 2 * kFixedOne, 2 * kFixedOne);
    ImageBandOutput output;
    ASSERT_TRUE(output.Begin(target.canvas.dc(), nullptr, *target.context, {0, 0, 0, 0},
                             IMAGE_ROW_RGB, 0, 0, 0, lookup, nullptr));
    const uint8_t rgb[3] = {100, 100, 100};
    EXPECT_TRUE(output.Flush(rgb));
    EXPECT_TRUE(output.End());
    // The three gammas are equal, so the red table stands for each channel, and multiplying by
    // 0x010101 repeats the level in all three.
    const uint8_t shown = lookup ? target.context->gammaTables[0][100] : 100;
    EXPECT_EQ(target.canvas.At(0, 0), shown * 0x010101u) << lookup;
    // Makes sure the table really moves 100; otherwise the two lookups would give the same picture
    // and prove nothing.
    EXPECT_NE(target.context->gammaTables[0][100], 100);
  }
}

// On a 256-colour display the cube palette goes into the context for the band, and pure red is
// its entry 180.
TEST(ImageBandOutput, APaletteDisplayTakesCubeIndices) {
  const ScreenOf screen(8);
  Canvas canvas(2, 1);
  auto block = BandBlock();
  auto context = CreateImageOutputContext(canvas.dc(), kOutputBands, block, false, false, true);
  ASSERT_NE(context, nullptr);
  auto output = BeginImageBandOutput(canvas.dc(), nullptr, *context, {0, 0, 1, 0}, IMAGE_ROW_RGB, 0,
                                     0, 0, kGammaLookup, nullptr);
  ASSERT_NE(output, nullptr);
  uint8_t rendered[4] = {};
  const uint8_t red[6] = {255, 0, 0, 255, 0, 0};
  // Calls the chosen renderer by itself first, so a wrong index can be told from a wrong palette
  // on the canvas.
  output->renderer()({.source = red, .count = 2, .destination = rendered});
  EXPECT_EQ(rendered[0], 180);
  FlushImageBandOutput(*output, red);
  // A null row marks the end of the rows, where other tests call End.
  FlushImageBandOutput(*output, nullptr);
  EXPECT_EQ(canvas.At(0, 0), 0xFF0000u);
  EXPECT_EQ(canvas.At(1, 0), 0xFF0000u);
}

TEST(FillRectDithered, RepeatsSixteenRenderedRows) {
  const ScreenOf screen(8);
  Canvas canvas(20, 40);
  auto block = BandBlock();
  auto context = CreateImageOutputContext(canvas.dc(), kOutputBands, block, false, false, true);
  ASSERT_NE(context, nullptr);
  // The rendered bytes are palette indices, so the palette must be selected and realized before
  // the fill, and the old one selected again afterwards.
  const HPALETTE previous = SelectPalette(canvas.dc(), context->paletteB, false);
  RealizePalette(canvas.dc());
  // Grey 100: 112 where the Bayer entry is below 16, 96 elsewhere.
  EXPECT_TRUE(
      FillRectDithered(canvas.dc(), *context, {2, 3, 17, 36}, 0, 0, 100 | 100 << 8, 100, nullptr));
  // The inclusive rectangle has 34 rows, two runs of sixteen and two more, so a repeat that is out
  // of step with the 8-row matrix would show.
  for (int y = 3; y <= 36; ++y)
    for (int x = 2; x <= 17; ++x) {
      // The dither positions are the device's own pixels.
      const bool up = kBayerMatrix[static_cast<size_t>(y) % 8][static_cast<size_t>(x) % 8] < 16;
      ASSERT_EQ(canvas.At(x, y), up ? 0x707070u : 0x606060u) << x << " " << y;
    }
  EXPECT_EQ(canvas.At(1, 3), 0xFFFFFFu);
  EXPECT_EQ(canvas.At(2, 37), 0xFFFFFFu);
  const int16_t method = SetImageOutputMethod(OUTPUT_SET_DIBITS_BLT);
  // With this output method the fill is refused, whatever the colour.
  EXPECT_FALSE(FillRectDithered(canvas.dc(), *context, {0, 0, 1, 1}, 0, 0, 0, 0, nullptr));
  SetImageOutputMethod(method);
  SelectPalette(canvas.dc(), previous, false);
}

}  // namespace
}  // namespace crv
