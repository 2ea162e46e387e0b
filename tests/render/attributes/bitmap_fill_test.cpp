#include <gtest/gtest.h>

#include <vector>

#include "base/engine_settings.h"
#include "base/scope_guard.h"
#include "crvrendr/gdi.h"
#include "paint/default_attributes.h"
#include "render/attributes/bitmap_fill.h"
#include "support/render/fake_attributes.h"
#include "support/render/pixel_device.h"

namespace crv {
namespace {

// An image that records where it is drawn.
class TileImage final : public FillImage {
 public:
  TileImage(int16_t kind, int32_t width, int32_t height, bool mono = false)
      : kind_(kind), width_(width), height_(height), mono_(mono) {}
  std::unique_ptr<FillImage> Clone() const override { return std::make_unique<TileImage>(*this); }
  int16_t Kind() const override { return kind_; }
  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  int32_t Resolution() const override { return resolution; }
  bool IsMonochrome() const override { return mono_; }
  // Only indexes 0 and 1 are valid; they are used unchecked. The colour tests expect entry 0 as
  // the fill's colour and entry 1 as its back colour.
  std::optional<ColorRecord> GetPaletteEntry(int index) const override {
    return palette[size_t(index)];
  }
  bool SetPaletteEntry(int index, const ColorRecord& color) override {
    palette[size_t(index)] = color;
    return true;
  }
  // Equality looks at the kind alone, so images of different size or palette still count as equal
  // here.
  bool IsEqual(const FillImage& other) const override { return other.Kind() == kind_; }
  // Two bytes: the 16-bit kind is all that Read and Write carry.
  uint32_t StreamSize() const override { return 2; }
  bool Read(ByteStream& stream) override { return stream.ReadFields(kind_); }
  bool Write(ByteStream& stream) const override { return stream.WriteFields(kind_); }
  // Every tile must be asked for with the whole image as source, even one the clip cuts, so
  // trimming is left to the device's clip. It always succeeds, so a failed draw in these tests
  // comes from the fill and not from the image.
  bool Draw(CRenderContext&, const LongRect& destination, uint32_t rop,
            const LongRect& source) const override {
    EXPECT_EQ(rop, kSrcCopy);
    EXPECT_EQ(source, (LongRect{0, 0, width_, height_}));
    drawn->push_back(destination);
    return true;
  }
  const CImageRef* Handle() const override { return nullptr; }

  int32_t resolution = 0;
  ColorRecord palette[2] = {kRedColor, kGreenColor};
  // Shared by all copies: the fill draws its own clone, and the test can still read the log
  // through the pointer it kept from the original.
  std::shared_ptr<std::vector<LongRect>> drawn = std::make_shared<std::vector<LongRect>>();

 private:
  int16_t kind_;
  int32_t width_, height_;
  bool mono_;
};

class BitmapFill : public ::testing::Test {
 protected:
  ScopedRealDefaults defaults;
};

TEST_F(BitmapFill, TilesHaveTheImagesPhysicalSizeOnThePrinter) {
  const struct {
    uint16_t scale;
    LongRect tile;
  } cases[] = {{100, {0, 0, 300, 150}}, {50, {0, 0, 150, 75}}};
  for (const auto& c : cases) {
    PixelContext pixels(10, 10, 300);
    CMatrix toDevice = kIdentityMatrix;
    // 25400 units make an inch, so the device has 300 pixels per inch. At resolution 0 the image
    // counts as 96 pixels per inch: 96 x 48 is 1 by 0.5 inch, hence 300 x 150 device pixels, and
    // half that at scale 50.
    toDevice.a = toDevice.d = 300.0 / 25400.0;
    pixels.context.SetDeviceMatrix(toDevice);
    CBitmapFill fill(TileImage(kFillImageDib, 96, 48), false, c.scale, false);
    EXPECT_EQ(fill.TileSize(pixels.context), c.tile) << c.scale;
  }
  // A cached raster image counts its own resolution, and one pixel less each way.
  PixelContext pixels(10, 10, 96);
  TileImage cached(kFillImageCached, 193, 97);
  cached.resolution = 192;
  CBitmapFill fill(cached, false, 100, false);
  // (193 - 1) / 192 is one inch and (97 - 1) / 192 half an inch, which at 96 pixels per inch gives
  // 96 x 48.
  EXPECT_EQ(fill.TileSize(pixels.context), (LongRect{0, 0, 96, 48}));
}

TEST_F(BitmapFill, TilesStartAtTheShapeAndSkipWholeTilesBeforeTheClip) {
  PixelContext pixels(400, 200);
  TileImage image(kFillImageDib, 40, 30);
  const auto drawn = image.drawn;
  CBitmapFill fill(image, false, 100, false);
  // The clip starts 2.5 tiles right of the shape's left edge.
  pixels.context.SetDeviceClipRect({110, 0, 399, 199});
  ASSERT_TRUE(pixels.context.SetFill(false, &fill));
  // Taken after the fill is selected, so the comparison covers only what drawing changes.
  const ContextSnapshot before(pixels.context);
  ASSERT_TRUE(pixels.context.DrawRectangle({10, 20, 250, 100}));
  EXPECT_TRUE(ContextSnapshot(pixels.context) == before);
  ASSERT_FALSE(drawn->empty());
  // Each tile covers 40 x 30 pixels, its far edges inclusive.
  EXPECT_EQ(drawn->front(), (LongRect{90, 20, 129, 49}));
  // Columns from 90 while they start at or left of the shape's right edge (250), rows likewise.
  EXPECT_EQ(drawn->size(), size_t(5 * 3));
  EXPECT_EQ(drawn->back(), (LongRect{250, 80, 289, 109}));
  EXPECT_EQ(pixels.device->clipsSet, 1);
  EXPECT_EQ(pixels.device->clipDepth, 0);
}

TEST_F(BitmapFill, ATileOfNoPixelsPaintsNothingButStillClips) {
  PixelContext pixels(100, 100);
  TileImage image(kFillImageDib, 40, 30);
  const auto drawn = image.drawn;
  // Scale 0 shrinks the tile to nothing, so stepping by its size would never advance; the draw
  // must still succeed.
  CBitmapFill fill(image, false, 0, false);
  ASSERT_TRUE(pixels.context.SetFill(false, &fill));
  ASSERT_TRUE(pixels.context.DrawRectangle({10, 10, 50, 50}));
  EXPECT_TRUE(drawn->empty());
  EXPECT_EQ(pixels.device->clipsSet, 1);
  EXPECT_EQ(pixels.device->clipDepth, 0);
}

TEST_F(BitmapFill, AClipThatCannotBeSetPaintsNothingAndResetsNothing) {
  PixelContext pixels(100, 100);
  pixels.device->clips = false;
  SetScanConverterFactory(nullptr);
  TileImage image(kFillImageDib, 10, 10);
  const auto drawn = image.drawn;
  CBitmapFill fill(image, false, 100, false);
  ASSERT_TRUE(pixels.context.SetFill(false, &fill));
  const ContextSnapshot before(pixels.context);
  // A refused clip is not an error to the caller. Tiles drawn without it would spill past the
  // shape, so none may be drawn.
  EXPECT_TRUE(pixels.context.DrawRectangle({10, 10, 50, 50}));
  EXPECT_TRUE(ContextSnapshot(pixels.context) == before);
  EXPECT_TRUE(drawn->empty());
}

TEST_F(BitmapFill, MetafilesGetGreyWhenImageFillsAreOff) {
  PixelContext pixels(100, 100);
  pixels.device->caps.kind = 5;
  const ScopedValue off(Settings().wmfImageFill, 0);
  TileImage image(kFillImageDib, 4, 4);
  const auto drawn = image.drawn;
  CBitmapFill fill(image, false, 100, false);
  ASSERT_TRUE(pixels.context.SetFill(false, &fill));
  ASSERT_TRUE(pixels.context.DrawRectangle({10, 10, 50, 50}));
  EXPECT_TRUE(drawn->empty());
  // The shape's inside is painted mid-grey in place of the tiles.
  EXPECT_EQ(pixels.device->picture.At(30, 30), 0x808080u);
  EXPECT_EQ(pixels.device->clipDepth, 0);
}

TEST_F(BitmapFill, TooManyTilesOrTooManyImagePixelsSentFailBeforeDrawing) {
  // Pixels of the images sent count where the device takes each tile's image whole.
  const struct {
    int16_t deviceKind;
    int32_t size, imageSize;
    uint16_t scale;
    // Zero means the draw must fail with no tile drawn at all, not stop partway.
    size_t tiles;
  } cases[] = {
      {DT_RASDISPLAY, 500, 1, 100, 500 * 500},  // 250,000 tiles
      {DT_RASDISPLAY, 600, 1, 100, 0},          // 360,000 tiles
      {DT_RASPRINTER, 600, 1, 100, 0},
      {DT_RASDISPLAY, 512, 128, 6, 64 * 64},  // 8-pixel tiles of 16,384 pixels
      {DT_RASPRINTER, 512, 128, 6, 0},
      {DT_METAFILE, 512, 128, 6, 0},
      {DT_RASPRINTER, 512, 90, 9, 64 * 64},  // 33,177,600 pixels, under 2^25
      {DT_RASPRINTER, 512, 91, 9, 0},        // 33,918,976 pixels
  };
  for (const auto& c : cases) {
    PixelContext pixels(c.size, c.size);
    pixels.device->caps.kind = c.deviceKind;
    TileImage image(kFillImageDib, c.imageSize, c.imageSize);
    const auto drawn = image.drawn;
    CBitmapFill fill(image, false, c.scale, false);
    ASSERT_TRUE(pixels.context.SetFill(false, &fill));
    // The far edge is inclusive for tile starts: with size 512 and 8-pixel tiles, 511 gives 64
    // columns, while 512 would start a 65th.
    EXPECT_EQ(pixels.context.DrawRectangle({0, 0, c.size - 1, c.size - 1}), c.tiles > 0)
        << c.deviceKind << " " << c.size << " " << c.imageSize;
    EXPECT_EQ(drawn->size(), c.tiles) << c.deviceKind << " " << c.size << " " << c.imageSize;
    // Holds for the failing cases too: a clip set before the failure must be removed.
    EXPECT_EQ(pixels.device->clipDepth, 0);
  }
}

TEST_F(BitmapFill, ColoursComeFromTheMonochromePalette) {
  const struct {
    int16_t kind;
    bool mono;
    ColorRecord color, back;
    bool settable;
  } cases[] = {{kFillImageDib, true, kRedColor, kGreenColor, true},
               {kFillImageStripBitmap, true, kRedColor, kGreenColor, true},
               {kFillImageDib, false, kBlackColor, kWhiteColor, false},
               {kFillImageCached, true, kBlackColor, kWhiteColor, false}};
  // The palette counts only for a monochrome image of the DIB or strip kind; a cached image
  // answers black and white even when monochrome, and refuses a new colour.
  for (const auto& c : cases) {
    CBitmapFill fill(TileImage(c.kind, 8, 8, c.mono), false, 100, false);
    EXPECT_EQ(fill.GetColor(), c.color) << c.kind;
    EXPECT_EQ(fill.GetBackColor(), c.back) << c.kind;
    EXPECT_EQ(fill.SetColor(kBlueColor), c.settable) << c.kind;
    if (c.settable) {
      EXPECT_EQ(fill.GetColor(), kBlueColor);
    }
  }
  // Without an image the fill paints nothing and answers black and white.
  CBitmapFill empty(false, 100, false);
  empty.image.reset();
  EXPECT_EQ(empty.GetColor(), kBlackColor);
  PixelContext pixels(10, 10);
  CElementList list;
  // Having nothing to paint is a success, and returns before any clip is set.
  EXPECT_TRUE(empty.Render(pixels.context, list));
  EXPECT_EQ(pixels.device->clipsSet, 0);
}

TEST_F(BitmapFill, CopiesOwnTheirImage) {
  TileImage image(kFillImageDib, 8, 8);
  CBitmapFill fill(image, true, 75, false);
  const auto copy = fill.Clone();
  // Dropping the original's image must leave the clone's intact, which fails if the two share one.
  fill.image.reset();
  const auto& bitmap = static_cast<const CBitmapFill&>(*copy);
  ASSERT_TRUE(bitmap.image);
  EXPECT_EQ(bitmap.image->Width(), 8);
  EXPECT_EQ(bitmap.flags, kBitmapFillNativePattern);
  EXPECT_EQ(bitmap.scale, 75);
  // One side has no image now, so the fills differ although their flags and scale still match.
  EXPECT_FALSE(fill.IsEqual(bitmap));
  // Assignment must bring the image across as well, into a fill that holds none.
  fill = bitmap;
  EXPECT_TRUE(fill.IsEqual(bitmap));
}

}  // namespace
}  // namespace crv
