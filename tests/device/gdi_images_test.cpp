#include <gtest/gtest.h>

#include <climits>

#include "base/engine_settings.h"
#include "base/scope_guard.h"
#include "device/band_buffer.h"
#include "device/gdi_device.h"
#include "device/postscript/ps_device.h"
#include "device/screen_state.h"
#include "device/sweeping_palette.h"
#include "image/image_ref.h"
#include "image/patterns.h"
#include "image/store/raster_image.h"
#include "support/device/test_printer.h"
#include "support/platform/canvas.h"
#include "support/png_file.h"
#include "support/test_files.h"

namespace crv {
namespace {

struct ClipHost final : DeviceHost {
  explicit ClipHost(LongRect clip) : clip(clip) {}
  LongRect GetDeviceClipRect() const override { return clip; }
  bool ContinueDrawing() override { return ++tests < abortAfter; }
  CRenderContext& Context() override { return *reinterpret_cast<CRenderContext*>(this); }
  LongRect clip;
  int tests = 0;
  int abortAfter = 1 << 30;
};

struct ImageCanvas {
  ImageCanvas(int width, int height) : canvas(width, height), host({0, 0, width - 1, height - 1}) {
    EXPECT_TRUE(device.AttachDC(canvas.dc()));
    device.owner = &host;
  }
  Canvas canvas;
  ClipHost host;
  CGdiDevice device;
};

const std::map<uint32_t, char> kLegend = {{0xFF0000, 'R'}, {0x00FF00, 'G'}, {0x0000FF, 'B'}};

// Red, green over blue, white: 24 bits, rows stored bottom-up, four bytes a row.
CImageRef TwoByTwoDib() {
  const uint8_t bits[] = {0xFF, 0, 0,    0xFF, 0xFF, 0xFF, 0, 0,   // bottom: blue, white
                          0,    0, 0xFF, 0,    0xFF, 0,    0, 0};  // top: red, green
  CDibImage dib({.width = 2, .height = 2, .bitsPerPixel = 24}, nullptr, bits);
  return CImageRef(dib, true);
}

CCachedImage TwoByTwoCached() {
  CCachedImage image(RIT_RGB, 2, 2, 72);
  EXPECT_TRUE(image.SetPixel({0, 0}, kRedColor));
  EXPECT_TRUE(image.SetPixel({1, 0}, kGreenColor));
  EXPECT_TRUE(image.SetPixel({0, 1}, kBlueColor));
  EXPECT_TRUE(image.SetPixel({1, 1}, kWhiteColor));
  return image;
}

TEST(GdiImages, ADibDrawnUnscaledIgnoresMixAndSourceOrigin) {
  ImageCanvas target(4, 4);
  target.canvas.Fill(0);
  EXPECT_TRUE(
      target.device.DrawImage({1, 1, 2, 2}, 0x00000042u /* BLACKNESS */, TwoByTwoDib(), {5, 5}));
  EXPECT_EQ(target.canvas.Picture(kLegend), "####\n#RG#\n#B.#\n####");
}

TEST(GdiImages, ADibStretchesOverItsInclusiveDestination) {
  ImageCanvas target(4, 4);
  EXPECT_TRUE(target.device.StretchImage({0, 0, 3, 3}, SRCCOPY, TwoByTwoDib(), {0, 0, 2, 2}));
  EXPECT_EQ(target.canvas.Picture(kLegend), "RRGG\nRRGG\nBB..\nBB..");
  // A source bottom below the image counts from the image's bottom row; what lies past the image
  // reads as black.
  ImageCanvas past(4, 4);
  EXPECT_TRUE(past.device.StretchImage({0, 0, 3, 3}, SRCCOPY, TwoByTwoDib(), {0, 0, 4, 4}));
  EXPECT_EQ(past.canvas.Picture(kLegend), "####\n####\nRG##\nB.##");
}

// A one-bit GDI bitmap draws its 0 bits in its first colour and its 1 bits in its second, from
// the source origin, or stretched from the source rectangle.
TEST(GdiImages, AGdiBitmapBlitsInItsTwoColours) {
  constexpr int16_t kPattern = 5;
  CGdiBitmapImage bitmap;
  ASSERT_TRUE(bitmap.MakePattern(kPattern, kRedColor, kGreenColor));
  const CImageRef image(bitmap, true);
  const auto expected = [&](int x, int y) {
    return (kPatterns[kPattern][size_t(y)] >> (7 - x)) & 1 ? 'G' : 'R';
  };
  ImageCanvas unscaled(6, 4);
  EXPECT_TRUE(unscaled.device.DrawImage({1, 1, 5, 3}, SRCCOPY, image, {2, 3}));
  std::string picture;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x)
      picture += x >= 1 && x < 5 && y >= 1 && y < 3 ? expected(x + 1, y + 2) : '.';
    if (y < 3) picture += '\n';
  }
  EXPECT_EQ(unscaled.canvas.Picture(kLegend), picture);

  ImageCanvas stretched(4, 2);
  EXPECT_TRUE(stretched.device.StretchImage({0, 0, 4, 2}, SRCCOPY, image, {0, 3, 2, 4}));
  picture.clear();
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) picture += expected(x / 2, 3);
    if (y < 1) picture += '\n';
  }
  EXPECT_EQ(stretched.canvas.Picture(kLegend), picture);
}

TEST(GdiImages, KindsNotDrawnHereFail) {
  ImageCanvas target(2, 2);
  const CImageRef none;
  EXPECT_FALSE(target.device.DrawImage({0, 0, 1, 1}, SRCCOPY, none, {0, 0}));
  EXPECT_FALSE(target.device.StretchImage({0, 0, 1, 1}, SRCCOPY, none, {0, 0, 2, 2}));
}

TEST(GdiImages, ACachedImageDrawsUnscaledAndStretched) {
  CCachedImage image = TwoByTwoCached();
  const CImageRef ref(image, false);
  const struct {
    LongRect source;
    const char* picture;
  } cases[] = {
      {{0, 0, 1, 1}, "RRGG\nRRGG\nBB..\nBB.."},
      // Past the image the reads stay on its last row and column; the steps keep the size asked.
      {{0, 0, 3, 3}, "RGGG\nB...\nB...\nB..."},
      {{-2, -2, 1, 1}, "RRRG\nRRRG\nRRRG\nBBB."},
  };
  for (const auto& [source, picture] : cases) {
    ImageCanvas target(4, 4);
    EXPECT_TRUE(target.device.StretchImage({0, 0, 3, 3}, SRCCOPY, ref, source));
    EXPECT_EQ(target.canvas.Picture(kLegend), picture) << source.right;
  }
  ImageCanvas target(3, 3);
  EXPECT_TRUE(target.device.DrawImage({1, 1, 2, 2}, SRCCOPY, ref, {0, 0}));
  EXPECT_EQ(target.canvas.Picture(kLegend), "...\n.RG\n.B.");
}

TEST(GdiImages, ADestinationOutsideTheClipDrawsNothingAndSucceeds) {
  ImageCanvas target(4, 4);
  target.host.clip = {0, 0, 1, 1};
  CCachedImage image = TwoByTwoCached();
  CBandBuffer band;
  EXPECT_EQ(
      DrawImageBanded(image, {2, 2, 3, 3}, {0, 0, 1, 1}, target.canvas.dc(), &target.host, band),
      1);
  EXPECT_EQ(target.canvas.Picture(kLegend), "....\n....\n....\n....");
  // A clipped destination moves the source with it.
  // Half of the destination's width cut from the left moves the source a column right.
  target.host.clip = {2, 0, 3, 1};
  EXPECT_EQ(
      DrawImageBanded(image, {0, 0, 4, 4}, {0, 0, 2, 2}, target.canvas.dc(), &target.host, band),
      1);
  EXPECT_EQ(target.canvas.Picture(kLegend), "..GG\n....\n....\n....");
}

// A destination across the whole 32-bit range, cut by the clip to four columns, moves its source
// by less than a pixel each side: the picture is that of the four columns alone.
TEST(GdiImages, ADestinationAcrossThe32BitRangeCutsItsSourceByWhatItLoses) {
  CCachedImage image = TwoByTwoCached();
  CBandBuffer band, plainBand;
  ImageCanvas target(4, 4), plain(4, 4);
  target.host.clip = plain.host.clip = {0, 0, 3, 3};
  EXPECT_EQ(DrawImageBanded(image, {INT32_MIN, 0, INT32_MAX, 3}, {0, 0, 1, 1}, target.canvas.dc(),
                            &target.host, band),
            1);
  EXPECT_EQ(
      DrawImageBanded(image, {0, 0, 3, 3}, {0, 0, 1, 1}, plain.canvas.dc(), &plain.host, plainBand),
      1);
  EXPECT_EQ(target.canvas.Picture(kLegend), plain.canvas.Picture(kLegend));
}

// A picture stretched far beyond a device whose host clips nothing costs what the device shows:
// its rows and columns are resampled only there, within the band buffer's own blocks.
TEST(GdiImages, AStretchedImageCostsWhatTheDeviceShows) {
  constexpr int kSide = 40;
  CCachedImage image = TwoByTwoCached();
  ImageCanvas target(kSide, kSide);
  target.host.clip = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  CBandBuffer band;
  const Deadline deadline(20, "an image stretched across 2^31 pixels");
  EXPECT_EQ(DrawImageBanded(image, {0, 0, INT32_MAX, INT32_MAX}, {0, 0, 1, 1}, target.canvas.dc(),
                            &target.host, band),
            1);
  EXPECT_EQ(band.block2.size(), kImageBandBytes);
  EXPECT_EQ(target.host.tests, kSide / 20);
  EXPECT_EQ(target.canvas.At(0, 0), 0xFF0000u);
}

// A gradient wide enough that its rows go out in several bands.
CCachedImage Gradient(int32_t width, int32_t height) {
  CCachedImage image(RIT_RGB, width, height, 72);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      EXPECT_TRUE(image.SetPixel(
          {x, y}, RgbRecord(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0x80)));
  return image;
}

TEST(GdiImages, ACachedImageInBandsMatchesItDrawnWhole) {
  constexpr int32_t kWidth = 200, kHeight = 300;  // 600-byte rows: 109 rows a band
  CCachedImage image = Gradient(kWidth, kHeight);
  ImageCanvas banded(kWidth, kHeight), whole(kWidth, kHeight);
  CBandBuffer band;
  EXPECT_EQ(
      DrawBanded(image, {0, 0, kWidth - 1, kHeight - 1}, banded.canvas.dc(), &banded.host, band),
      1);
  const auto dib = image.ToDibImage();
  ASSERT_TRUE(dib);
  EXPECT_TRUE(whole.device.DrawImage({0, 0, kWidth - 1, kHeight - 1}, SRCCOPY,
                                     CImageRef(*dib, false), {0, 0}));
  EXPECT_EQ(banded.canvas.Picture(), whole.canvas.Picture());
  EXPECT_EQ(banded.canvas.At(199, 299), 0xC72B80u);
  EXPECT_EQ(banded.host.tests, kHeight / 20);
}

TEST(GdiImages, AnAbortEndsBandedOutputWithFailure) {
  CCachedImage image = Gradient(8, 100);
  ImageCanvas target(8, 100);
  target.host.abortAfter = 2;
  CBandBuffer band;
  EXPECT_EQ(DrawBanded(image, {0, 0, 7, 99}, target.canvas.dc(), &target.host, band), 0);
  EXPECT_EQ(target.host.tests, 2);
}

// A 256-colour screen for one test, with or without the engine's sweeping palette.
struct PaletteScreen {
  explicit PaletteScreen(bool sweeping) {
    EXPECT_TRUE(SetScreenFormat(640, 480, 8, 96));
    if (sweeping) Screen().sweepingPalette = CreateSweepingPalette(236);
  }
  ~PaletteScreen() {
    if (Screen().sweepingPalette) DeleteObject(std::exchange(Screen().sweepingPalette, nullptr));
    SetScreenFormat(1024, 768, 24, 96);
  }
};

// Red across, green down, blue fixed; the bottom rows grey, so that greys are seen to stay grey.
CCachedImage ColourField(int32_t width, int32_t height, int32_t greyRows) {
  CCachedImage image(RIT_RGB, width, height, 72);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const auto red = static_cast<uint8_t>(x * 255 / (width - 1));
      const auto green = static_cast<uint8_t>(y * 255 / (height - 1));
      EXPECT_TRUE(image.SetPixel(
          {x, y}, y >= height - greyRows ? RgbRecord(red, red, red) : RgbRecord(red, green, 160)));
    }
  return image;
}

// On a palette screen each 8 x 8 cell of the ordered dither averages to the picture's colours,
// greys are drawn in greys only, and colours on the cube come out exact.
TEST(GdiImages, ACachedImageOnAPaletteScreenDithersToTheCube) {
  for (const bool sweeping : {true, false}) {
    const PaletteScreen screen(sweeping);
    constexpr int32_t kWidth = 192, kHeight = 96, kGreyRows = 16;
    CCachedImage image = ColourField(kWidth, kHeight, kGreyRows);
    ImageCanvas target(kWidth, kHeight);
    EXPECT_TRUE(target.device.DrawImage({0, 0, kWidth - 1, kHeight - 1}, SRCCOPY,
                                        CImageRef(image, false), {0, 0}));
    target.canvas.Save(sweeping ? "palette_screen_image" : "palette_screen_image_own_palette");
    for (int32_t top = 0; top < kHeight; top += 8)
      for (int32_t left = 0; left < kWidth; left += 8) {
        double shown[3] = {}, asked[3] = {};
        for (int32_t y = top; y < top + 8; ++y)
          for (int32_t x = left; x < left + 8; ++x) {
            const uint32_t pixel = target.canvas.At(x, y);
            const ColorRecord color = image.GetPixel({x, y});
            const uint32_t ref = GetColorRef(color);
            for (int c = 0; c < 3; ++c) {
              shown[c] += (pixel >> (16 - 8 * c)) & 0xFF;
              asked[c] += (ref >> (8 * c)) & 0xFF;
            }
            if (y >= kHeight - kGreyRows) {
              ASSERT_EQ(pixel >> 16 & 0xFF, pixel & 0xFF) << x << " " << y;
              ASSERT_EQ(pixel >> 8 & 0xFF, pixel & 0xFF) << x << " " << y;
            }
          }
        // A gradient inside the cell moves the mean a little from a flat colour's.
        for (int c = 0; c < 3; ++c)
          EXPECT_NEAR(shown[c] / 64, asked[c] / 64, 2.5) << left << " " << top << " " << c;
      }
  }
  const PaletteScreen screen(true);
  CCachedImage red(RIT_RGB, 4, 4, 72);
  red.FillRect({0, 0, 3, 3}, kRedColor);
  ImageCanvas target(4, 4);
  EXPECT_TRUE(target.device.DrawImage({0, 0, 3, 3}, SRCCOPY, CImageRef(red, false), {0, 0}));
  EXPECT_EQ(target.canvas.Picture(kLegend), "RRRR\nRRRR\nRRRR\nRRRR");
}

// Sixteen-colour and monochrome screens take VGA indices: full colours ordered by the 16 x 16
// thresholds, black and white by the clustered matrix; each cell averages to the picture.
TEST(GdiImages, ACachedImageOnFewColoursDithersToThem) {
  const struct {
    int bits;
    const char* name;
    double tolerance;
  } cases[] = {{4, "sixteen_colour_screen_image", 6}, {1, "monochrome_screen_image", 8}};
  for (const auto& [bits, name, tolerance] : cases) {
    ASSERT_TRUE(SetScreenFormat(640, 480, bits, 96));
    constexpr int32_t kWidth = 192, kHeight = 96;
    CCachedImage image = ColourField(kWidth, kHeight, 16);
    {
      ImageCanvas target(kWidth, kHeight);
      EXPECT_TRUE(target.device.DrawImage({0, 0, kWidth - 1, kHeight - 1}, SRCCOPY,
                                          CImageRef(image, false), {0, 0}));
      target.canvas.Save(name);
      for (int32_t top = 0; top < kHeight; top += 16)
        for (int32_t left = 0; left < kWidth; left += 16) {
          double shown[3] = {}, asked[3] = {};
          for (int32_t y = top; y < top + 16; ++y)
            for (int32_t x = left; x < left + 16; ++x) {
              const uint32_t pixel = target.canvas.At(x, y);
              const uint32_t ref = GetColorRef(image.GetPixel({x, y}));
              const int channels[3] = {int(ref & 0xFF), int(ref >> 8 & 0xFF),
                                       int(ref >> 16 & 0xFF)};
              const int light = (std::max({channels[0], channels[1], channels[2]}) +
                                 std::min({channels[0], channels[1], channels[2]})) /
                                2;
              for (int c = 0; c < 3; ++c) {
                const uint32_t v = (pixel >> (16 - 8 * c)) & 0xFF;
                ASSERT_TRUE(v == 0 || v == 255) << name << " " << x << " " << y;
                shown[c] += v;
                asked[c] += bits == 1 ? light : channels[c];
              }
            }
          for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(shown[c] / 256, asked[c] / 256, tolerance)
                << name << " " << left << " " << top;
        }
    }
    SetScreenFormat(1024, 768, 24, 96);
  }
}

// A metafile records the bands in full colour, whatever depth it would report.
TEST(GdiImages, AMetafileRecordsTheBandsInFullColour) {
  CCachedImage image = Gradient(30, 20);
  const HDC recorder = CreateMetaFile(nullptr);
  CGdiDevice device;
  ASSERT_TRUE(device.AttachDC(recorder));
  ClipHost host({0, 0, 29, 19});
  device.owner = &host;
  EXPECT_TRUE(device.DrawImage({0, 0, 29, 19}, SRCCOPY, CImageRef(image, false), {0, 0}));
  (void)device.DetachDC();
  const HMETAFILE picture = CloseMetaFile(recorder);
  ASSERT_NE(picture, nullptr);
  Canvas canvas(30, 20);
  EXPECT_TRUE(PlayMetaFile(canvas.dc(), picture));
  DeleteMetaFile(picture);
  for (const auto& [x, y] : {std::pair{0, 0}, {29, 19}, {11, 7}})
    EXPECT_EQ(canvas.At(x, y), uint32_t(x) << 16 | uint32_t(y) << 8 | 0x80) << x << " " << y;
}

// A printer of `kBits` bits a pixel with a page of pixels and no escapes.
template <int kBits>
class DepthPrinter final : public AcceptingPrinter {
 public:
  bool SupportsEscape(int) const override { return false; }
  int Escape(platform::DeviceContext&, int, std::span<const uint8_t>, void*) override { return 0; }
  platform::DeviceCaps Caps() const override {
    platform::DeviceCaps caps;
    caps.technology = DT_RASPRINTER;
    caps.horzRes = caps.vertRes = 64;
    caps.horzSize = caps.vertSize = 5;
    caps.logPixelsX = caps.logPixelsY = 300;
    caps.bitsPixel = kBits;
    caps.rasterCaps = RC_BITBLT | RC_DIBTODEV;
    return caps;
  }
  bool DrawsPixels() const override { return true; }
};
using PagePrinter = DepthPrinter<24>;

// Settings files read as the engine reads them when it starts; the defaults come back after.
class ScopedEngineSettings {
 public:
  explicit ScopedEngineSettings(const std::string& crvgre)
      : files_({{"crv.ini", "[Crvgre]\n" + crvgre}}) {
    ReadEngineSettings(Settings());
  }
  ScopedEngineSettings(const ScopedEngineSettings&) = delete;
  ScopedEngineSettings& operator=(const ScopedEngineSettings&) = delete;
  // A missing key keeps the value held.
  ~ScopedEngineSettings() { Settings() = EngineSettings{}; }

 private:
  ScopedSettings files_;
};

// A page of a test printer, its job started, with `image` drawn at `at` through a GDI device.
template <class Printer>
class PrintedPage {
 public:
  PrintedPage(const char* driver, CCachedImage& image, LongPoint at)
      : printer(CreateTestPrinterDC<Printer>(driver, "Page")) {
    const DOCINFO job{sizeof(DOCINFO), "image", nullptr};
    EXPECT_GT(StartDoc(printer, &job), 0);
    EXPECT_GT(StartPage(printer), 0);
    CGdiDevice device;
    EXPECT_TRUE(device.AttachDC(printer));
    ClipHost host({0, 0, 63, 63});
    device.owner = &host;
    const LongRect destination{at.x, at.y, at.x + image.width() - 1, at.y + image.height() - 1};
    drawn = device.DrawImage(destination, SRCCOPY, CImageRef(image, false), {0, 0});
    (void)device.DetachDC();
  }
  PrintedPage(const PrintedPage&) = delete;
  PrintedPage& operator=(const PrintedPage&) = delete;
  ~PrintedPage() {
    EXPECT_GT(EndPage(printer), 0);
    EndDoc(printer);
    DeleteDC(printer);
  }

  HDC printer;
  bool drawn = false;
};

// Printers take their bands as DIB bitmaps blitted onto the page, as UseAlternateBlt asks.
TEST(GdiImages, APrinterGetsTheBandsAsBitmaps) {
  CCachedImage image = Gradient(40, 30);
  const PrintedPage<PagePrinter> page("CRVPAGE", image, {2, 3});
  EXPECT_TRUE(page.drawn);
  for (const auto& [x, y] : {std::pair{0, 0}, {39, 29}, {17, 3}})
    EXPECT_EQ(GetPixel(page.printer, x + 2, y + 3), RGB(x, y, 0x80)) << x << " " << y;
  EXPECT_EQ(GetPixel(page.printer, 0, 0), RGB(255, 255, 255));
}

// An eight-bit printer is sent bands reduced to the colour cube, unless UseGDIForBLTPrinting asks
// for full colour. The bands go to the page as they are, without a device bitmap between.
TEST(GdiImages, UseGDIForBLTPrintingSendsPrintersFullColour) {
  for (const auto& [settings, exact] : {std::pair{"UseAlternateBlt=0\n", false},
                                        {"UseAlternateBlt=0\nUseGDIForBLTPrinting=1\n", true}}) {
    const ScopedEngineSettings engine(settings);
    CCachedImage image = Gradient(40, 30);
    const PrintedPage<DepthPrinter<8>> page("CRVPAGE8", image, {0, 0});
    EXPECT_TRUE(page.drawn);
    int same = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) same += GetPixel(page.printer, x, y) == RGB(x, y, 0x80);
    // The cube's levels hold one red and one green of the gradient's.
    if (exact) {
      EXPECT_EQ(same, 40 * 30) << settings;
    } else {
      EXPECT_LT(same, 40 * 30 / 4) << settings;
    }
  }
}

// A memory context of the display takes its bands as DIB bitmaps; the pixels are the same.
TEST(GdiImages, AMemoryContextOfTheDisplayGetsTheSameRows) {
  CCachedImage image = Gradient(40, 30);
  const HDC memory = CreateCompatibleDC(nullptr);
  const HBITMAP bitmap = CreateBitmap(40, 30, 1, 24, nullptr);
  const HGDIOBJ previous = SelectObject(memory, bitmap);
  ClipHost host({0, 0, 39, 29});
  CBandBuffer band;
  EXPECT_EQ(DrawBanded(image, {0, 0, 39, 29}, memory, &host, band), 1);
  EXPECT_EQ(GetImageOutputMethod(), OUTPUT_SET_DIBITS_TO_DEVICE) << "put back after the call";
  for (const auto& [x, y] : {std::pair{0, 0}, {39, 29}, {17, 3}})
    EXPECT_EQ(GetPixel(memory, x, y), RGB(x, y, 0x80)) << x << " " << y;
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// Red, green over blue, white, as a 24-bit strip bitmap.
CImageRef TwoByTwoVbm() {
  CVbmImage image(2, 2, 1, 24);
  EXPECT_TRUE(image.SetPixel({0, 0}, kRedColor));
  EXPECT_TRUE(image.SetPixel({1, 0}, kGreenColor));
  EXPECT_TRUE(image.SetPixel({0, 1}, kBlueColor));
  EXPECT_TRUE(image.SetPixel({1, 1}, kWhiteColor));
  return CImageRef(image, true);
}

TEST(GdiImages, AStripBitmapStretchesAndDrawsFromItsSourceOrigin) {
  ImageCanvas stretched(4, 4);
  EXPECT_TRUE(stretched.device.StretchImage({0, 0, 3, 3}, SRCCOPY, TwoByTwoVbm(), {0, 0, 2, 2}));
  EXPECT_EQ(stretched.canvas.Picture(kLegend), "RRGG\nRRGG\nBB..\nBB..");
  ImageCanvas unscaled(4, 4);
  unscaled.canvas.Fill(0);
  EXPECT_TRUE(unscaled.device.DrawImage({1, 1, 3, 2}, SRCCOPY, TwoByTwoVbm(), {0, 1}));
  EXPECT_EQ(unscaled.canvas.Picture(kLegend), "####\n#B.#\n####\n####");
}

// A cropped source shows the same pixels in EPS, as Ghostscript renders it, as on the surface,
// for every kind of image: a DIB's and a strip bitmap's source ends before its right and bottom
// ({0, 0, 2, 2} is the whole of a 2 x 2 image), a cached image's holds them.
TEST(GdiImages, ACroppedImageShowsTheSamePixelsInEpsAsOnTheSurface) {
  // 36 by 27 points are 1000 by 750 units of the EPS device; at 80 dpi, 40 by 30 pixels.
  constexpr int kWidth = 40, kHeight = 30, kPrintedDpi = 80, kUnitsPerPixel = 25;
  CCachedImage cached = TwoByTwoCached();
  const CImageRef dib = TwoByTwoDib(), vbm = TwoByTwoVbm(), raster(cached, false);
  const struct {
    const char* kind;
    const CImageRef* image;
    LongRect source;
  } cases[] = {
      {"DIB", &dib, {0, 0, 2, 2}},          {"DIB", &dib, {1, 0, 2, 2}},
      {"DIB", &dib, {0, 1, 2, 2}},          {"strip bitmap", &vbm, {0, 0, 2, 2}},
      {"strip bitmap", &vbm, {1, 0, 2, 2}}, {"strip bitmap", &vbm, {0, 1, 2, 2}},
      {"cached", &raster, {0, 0, 1, 1}},    {"cached", &raster, {1, 0, 1, 1}},
      {"cached", &raster, {0, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " from " << c.source.left << "," << c.source.top
                                    << " to " << c.source.right << "," << c.source.bottom);
    ImageCanvas surface(kWidth, kHeight);
    ASSERT_TRUE(
        surface.device.StretchImage({0, 0, kWidth - 1, kHeight - 1}, SRCCOPY, *c.image, c.source));
    const TemporaryFolder folder;
    const std::string eps = folder / "crop.eps", png = folder / "crop.png";
    {
      RefPtr<CPostScriptDevice> device(new CPostScriptDevice);
      device->OpenEpsFile(eps.c_str(), 0, kEpsNoHeader, nullptr, 72, {0, 0, 36, 27});
      ASSERT_TRUE(device->StartDoc("crop", nullptr));
      ASSERT_TRUE(device->StartPage());
      ASSERT_TRUE(
          device->StretchImage({0, 0, kWidth * kUnitsPerPixel - 1, kHeight * kUnitsPerPixel - 1},
                               SRCCOPY, *c.image, c.source));
      ASSERT_TRUE(device->EndPage());
      ASSERT_TRUE(device->EndDoc());
    }
    const CommandResult render =
        RunCommand("gs -q -dNOPAUSE -dBATCH -dNOSAFER -dEPSCrop -sDEVICE=png16m -r" +
                   std::to_string(kPrintedDpi) + " -sOutputFile=" + png + " " + eps + " 2>&1");
    ASSERT_EQ(render.status, 0) << render.output;
    const std::optional<Picture> printed = ReadPng(png);
    ASSERT_TRUE(printed);
    ASSERT_EQ(printed->width, kWidth);
    // The middles of a grid of points, two pixels clear of where the source pixels meet.
    int differ = 0;
    for (int y = 2; y < kHeight; y += 5)
      for (int x = 2; x < kWidth; x += 5) differ += printed->At(x, y) != surface.canvas.At(x, y);
    EXPECT_EQ(differ, 0) << surface.canvas.Picture(kLegend);
  }
}

// A transfer is at most 16382 pixels long, but a strip bitmap enlarged far beyond the device
// still draws what shows of it, each source pixel where the nearest-neighbour walk over the whole
// destination puts it: 2 pixels over 24000 take 12000 each, 4000 over 20000 take 5 each.
TEST(GdiImages, AStripBitmapEnlargedFarBeyondTheDeviceDrawsWhatShows) {
  ImageCanvas square(8, 4);
  EXPECT_TRUE(square.device.StretchImage({-11996, -11998, 12003, 12001}, SRCCOPY, TwoByTwoVbm(),
                                         {0, 0, 2, 2}));
  EXPECT_EQ(square.canvas.Picture(kLegend), "RRRRGGGG\nRRRRGGGG\nBBBB....\nBBBB....");

  CVbmImage stripes(4000, 1, 1, 24);
  for (int32_t x = 0; x < 4000; ++x)
    ASSERT_TRUE(stripes.SetPixel({x, 0}, x % 2 ? kGreenColor : kRedColor));
  ImageCanvas wide(12, 1);
  EXPECT_TRUE(wide.device.StretchImage({-10000, -20000, 9999, 20000}, SRCCOPY,
                                       CImageRef(stripes, true), {0, 0, 4000, 1}));
  EXPECT_EQ(wide.canvas.Picture(kLegend), "RRRRRGGGGGRR");
}

TEST(GdiImages, AOneBitStripBitmapDrawsInItsPaletteAndMayLetTheBackgroundThrough) {
  CVbmImage mono(4, 1, 1, 1);
  mono.vbm()->Row(0)[0] = 0b0101'0000;
  // Entry 1 colours the 0 bits, entry 0 the 1 bits.
  const uint32_t entries[2] = {0x00FF00, 0x0000FF};
  ASSERT_EQ(mono.SetPaletteEntries(entries, 0), 2u);
  for (const bool transparent : {false, true}) {
    mono.SetTransparent(transparent);
    ImageCanvas target(4, 1);
    target.canvas.Fill(0);
    const int mode = SetBkMode(target.canvas.dc(), OPAQUE);
    EXPECT_TRUE(
        target.device.StretchImage({0, 0, 3, 0}, SRCCOPY, CImageRef(mono, false), {0, 0, 4, 1}));
    EXPECT_EQ(target.canvas.Picture(kLegend), transparent ? "R#R#" : "RGRG");
    // The device's colours and mode are as they were.
    EXPECT_EQ(GetBkMode(target.canvas.dc()), OPAQUE);
    (void)mode;
  }
}

TEST(GdiImages, AnAbortStopsAStripBitmap) {
  ImageCanvas target(4, 40);
  target.host.abortAfter = 0;
  CVbmImage tall(1, 40, 1, 24);
  EXPECT_FALSE(
      target.device.StretchImage({0, 0, 3, 39}, SRCCOPY, CImageRef(tall, true), {0, 0, 1, 40}));
}

// On a monochrome screen a one-bit bitmap goes out as its bits: set bits white. A bitmap in other
// colours than black on white is drawn through a copy whose bits show the lighter colour white,
// unless DoNotInvertMonoBmps asks for the bits as they are.
TEST(GdiImages, AMonochromeDeviceDrawsTheLighterColourWhite) {
  ASSERT_TRUE(SetScreenFormat(640, 480, 1, 96));
  const ScopedValue screenCaps(Screen().screenCaps, DeviceCaps{});
  {
    const Canvas probe(1, 1);
    ASSERT_EQ(QueryDeviceCaps(probe.dc(), DT_RASDISPLAY, Screen().screenCaps, nullptr), 1);
  }
  // Set bits in the first colour, clear bits in the second: 0 1 0 1.
  const struct {
    const char* settings;
    uint32_t set, clear;
    const char* picture;
  } cases[] = {{"", 0x000000, 0xFFFFFF, ".#.#"},
               {"DoNotInvertMonoBmps=1\n", 0x000000, 0xFFFFFF, "#.#."},
               {"", 0x800000, 0x00FFFF, ".#.#"},
               {"", 0xFFFFFF, 0x0000FF, "#.#."},
               {"", 0x00FFFF, 0x000000, "#.#."}};
  for (const auto& [settings, set, clear, picture] : cases) {
    const ScopedEngineSettings engine(settings);
    CVbmImage mono(4, 1, 1, 1);
    mono.vbm()->Row(0)[0] = 0b0101'0000;
    const uint32_t entries[2] = {set, clear};
    ASSERT_EQ(mono.SetPaletteEntries(entries, 0), 2u);
    ImageCanvas target(4, 1);
    ASSERT_EQ(target.device.caps.bitsPerPixel, 1);
    ASSERT_EQ(target.device.caps.colors, 2);
    EXPECT_TRUE(
        target.device.StretchImage({0, 0, 3, 0}, SRCCOPY, CImageRef(mono, false), {0, 0, 4, 1}));
    EXPECT_EQ(target.canvas.Picture(), picture) << settings << std::hex << set << " " << clear;
  }
  SetScreenFormat(1024, 768, 24, 96);
}

}  // namespace
}  // namespace crv
