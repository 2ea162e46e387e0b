// A bitmap fill stored as a pattern (flag bit 1, and a scale of 0 as pattern records carry) on
// the surface, in a metafile and in EPS: each shows the whole image in its colours, repeated
// from the device's origin at its physical size; and tiles of image fills that meet in EPS. The
// metafile is judged by libwmf and the EPS file by Ghostscript.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/scope_guard.h"
#include "device/gdi_device.h"
#include "device/image_brush.h"
#include "device/postscript/ps_device.h"
#include "image/dib_image.h"
#include "render/attributes/image_fill_image.h"
#include "render/attributes/plain_fills.h"
#include "render/attributes/shape_clip.h"
#include "render/clip/device_scan_converter.h"
#include "render/context/software_clip.h"
#include "support/png_file.h"
#include "support/render/gdi_display.h"
#include "support/test_files.h"

namespace crv {
namespace {

// 16 x 12 pixels in four blocks of 8 x 6: wider and taller than a brush's 8 x 8, so that a
// device that kept only a brush's corner would show one colour.
constexpr int32_t kImageWidth = 16, kImageHeight = 12;
constexpr uint32_t kBlocks[2][2] = {{0xDC1E1E, 0x14A03C}, {0x1E3CDC, 0xFFDC00}};
constexpr int32_t kImageDpi = 96;
// The shape, in device pixels of a 96-dpi device; off the tiles' grid on purpose.
constexpr LongRect kShape{37, 29, 150, 110};

CDibImage BlockImage() {
  Bytes bits;
  // 24 bits, B G R, bottom row first; rows of 48 bytes need no padding.
  for (int32_t y = kImageHeight - 1; y >= 0; --y)
    for (int32_t x = 0; x < kImageWidth; ++x) {
      const uint32_t c = kBlocks[y / 6][x / 8];
      bits.insert(bits.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    }
  return CDibImage({.width = kImageWidth, .height = kImageHeight, .bitsPerPixel = 24}, nullptr,
                   bits);
}

CElementList Shape(double k) {
  const LongRect r{int32_t(kShape.left * k), int32_t(kShape.top * k), int32_t(kShape.right * k),
                   int32_t(kShape.bottom * k)};
  CElementList list;
  (void)AppendElement(InitRectElement(GraphicElementKind::Rect, r), list);
  return list;
}

// Paints the pattern fill over the shape through `context`, whose device has `dpi`.
void Paint(CRenderContext& context, int32_t dpi) {
  const CDibImage dib = BlockImage();
  CDibImage copy(dib);
  const CImageFillImage image{CImageRef(copy, true)};
  CBitmapFill fill(image, true, 0, true);
  context.SetRenderFlags(RF_DRAW | RF_DEVICE_COORDS);
  ASSERT_TRUE(context.SetFill(false, &fill));
  context.SetLineStyle(false, Defaults().noLine);
  CElementList shape = Shape(double(dpi) / kImageDpi);
  EXPECT_TRUE(context.RenderElements(shape));
  context.SetFill(false, Defaults().noFill);
}

// Whether `at` shows, at the middle of every block of every tile wholly inside the shape, that
// block's colour; `k` device pixels an image pixel, `origin` where the device's (0, 0) lies.
void ExpectWholeImageRepeated(const std::function<uint32_t(int, int)>& at, double k,
                              LongPoint origin, int tolerance, const char* device) {
  int checked = 0;
  const double tileW = kImageWidth * k, tileH = kImageHeight * k;
  for (int ty = 0; ty * tileH < kShape.bottom * k; ++ty)
    for (int tx = 0; tx * tileW < kShape.right * k; ++tx)
      for (int by = 0; by < 2; ++by)
        for (int bx = 0; bx < 2; ++bx) {
          const double x = tx * tileW + (bx * 8 + 4) * k, y = ty * tileH + (by * 6 + 3) * k;
          // Middles at least two image pixels inside the shape.
          if (x < (kShape.left + 2) * k || x > (kShape.right - 2) * k || y < (kShape.top + 2) * k ||
              y > (kShape.bottom - 2) * k)
            continue;
          const uint32_t found = at(origin.x + int(x), origin.y + int(y));
          const uint32_t wanted = kBlocks[by][bx];
          for (int shift : {0, 8, 16})
            EXPECT_NEAR(int(found >> shift & 0xFF), int(wanted >> shift & 0xFF), tolerance)
                << device << ": tile " << tx << "," << ty << " block " << bx << "," << by;
          ++checked;
        }
  EXPECT_GT(checked, 40) << device;
}

class PatternFillDevices : public ::testing::Test {
 protected:
  // As the library starts: metafiles clip in software, and GDI devices can make image brushes.
  PatternFillDevices() {
    SetScanConverterFactory(&MakeDeviceClipConverter);
    SetImageBrushReader(&ReadImageBrush);
  }
  ~PatternFillDevices() override {
    SetImageBrushReader(nullptr);
    SetScanConverterFactory(nullptr);
  }
  const ScopedDisplayEngine engine_;
};

TEST_F(PatternFillDevices, TheSurfaceRepeatsTheWholeImageFromItsOrigin) {
  GdiDisplay display(200, 140);
  const Canvas& canvas = display.canvas;
  const RefPtr<CGdiDevice>& device = display.device;
  CRenderContext& context = display.context;
  ASSERT_EQ(device->caps.pixelsPerInchX, kImageDpi);
  Paint(context, kImageDpi);
  canvas.Save("pattern-fill-surface");
  ExpectWholeImageRepeated([&](int x, int y) { return canvas.At(x, y); }, 1, {0, 0}, 0, "surface");
  EXPECT_EQ(canvas.At(kShape.left - 1, 60), 0xFFFFFFu);
  EXPECT_EQ(canvas.At(kShape.right + 1, 60), 0xFFFFFFu);
}

// An 8 x 8 pattern of 8 bits in quadrants of 4 x 4 pixels, whose first two colours are equal.
constexpr uint32_t kQuadrantPixels[] = {0xDC1E1E, 0xDC1E1E, 0x1E3CDC, 0x14A03C};
constexpr uint8_t kQuadrants[2][2] = {{0, 2}, {3, 1}};

CDibImage QuadrantPattern() {
  std::array<ColorRecord, 256> palette{};
  palette.fill(kWhiteColor);
  palette[0] = palette[1] = RgbRecord(220, 30, 30);
  palette[2] = RgbRecord(30, 60, 220);
  palette[3] = RgbRecord(20, 160, 60);
  Bytes bits;  // bottom row first, rows of 8 bytes
  for (int y = 7; y >= 0; --y)
    for (int x = 0; x < 8; ++x) bits.push_back(kQuadrants[y / 4][x / 4]);
  return CDibImage({.width = 8, .height = 8, .bitsPerPixel = 8}, palette.data(), bits);
}

uint32_t QuadrantPixelAt(int x, int y) { return kQuadrantPixels[kQuadrants[y % 8 / 4][x % 8 / 4]]; }

// An 8 x 8 pattern is the display's own brush; one of 8 bits whose first two colours are equal
// still shows all its colours.
TEST_F(PatternFillDevices, AnEightByEightPatternOfManyColoursIsNoSolidBrush) {
  CDibImage dib = QuadrantPattern();
  const CImageFillImage image{CImageRef(dib, true)};
  const CBitmapFill fill(image, true, 0, true);
  GdiDisplay display(64, 64);
  const Canvas& canvas = display.canvas;
  CRenderContext& context = display.context;
  const RefPtr<CGdiDevice>& device = display.device;
  EXPECT_EQ(device->SelectAttributes(&fill, nullptr, false), kDeviceDrawsFill);
  context.SetRenderFlags(RF_DRAW | RF_DEVICE_COORDS);
  ASSERT_TRUE(context.SetFill(false, &fill));
  context.SetLineStyle(false, Defaults().noLine);
  CElementList shape;
  (void)AppendElement(InitRectElement(GraphicElementKind::Rect, {5, 5, 60, 60}), shape);
  EXPECT_TRUE(context.RenderElements(shape));
  context.SetFill(false, Defaults().noFill);
  for (int y = 8; y < 56; ++y)
    for (int x = 8; x < 56; ++x) ASSERT_EQ(canvas.At(x, y), QuadrantPixelAt(x, y)) << x << "," << y;
}

// Paints into the metafile that `recording` records, through a context on the GDI device, handing
// `paint` the device's pixels per inch; false when the device cannot be attached.
bool PaintIntoMetafile(HDC recording,
                       const std::function<void(CRenderContext&, int32_t dpi)>& paint) {
  CRenderContext context;
  RefPtr<CGdiDevice> device(new CGdiDevice);
  if (!device->AttachDC(recording) || !context.AttachDevice(device)) return false;
  context.hdc = recording;
  paint(context, device->caps.pixelsPerInchX);
  return true;
}

// The image records of a metafile's bytes: StretchDIBits, DIBStretchBlt, DIBBitBlt,
// SetDIBitsToDevice, StretchBlt and BitBlt. Each record opens with its size in 16-bit words (32
// bits) and its function (16 bits), after the 18-byte header.
int ImageRecords(HMETAFILE metafile) {
  Bytes bits(GetMetaFileBitsEx(metafile, 0, nullptr));
  if (bits.size() < 18 || GetMetaFileBitsEx(metafile, uint32_t(bits.size()), bits.data()) == 0)
    return -1;
  constexpr uint16_t kImageFunctions[] = {0x0F43, 0x0B41, 0x0940, 0x0D33, 0x0B23, 0x0922};
  int images = 0;
  for (size_t at = 18; at + 6 <= bits.size();) {
    const uint32_t words = uint32_t(bits[at]) | uint32_t(bits[at + 1]) << 8 |
                           uint32_t(bits[at + 2]) << 16 | uint32_t(bits[at + 3]) << 24;
    const uint16_t function = uint16_t(bits[at + 4] | bits[at + 5] << 8);
    if (words < 3 || function == 0) break;
    for (const uint16_t image : kImageFunctions) images += function == image;
    at += size_t(words) * 2;
  }
  return images;
}

// A rectangle of a small pattern in a metafile, alone or under a clip, is a handful of records,
// not one image for every tile, and plays on a 96-dpi surface as the surface shows it: every
// pixel inside the shape is the pattern's, laid from the surface's origin.
TEST_F(PatternFillDevices, ASmallPatternInAMetafileIsFewRecordsAndPlaysAsTheSurfaceShowsIt) {
  constexpr int kWidth = 400, kHeight = 300;
  constexpr LongRect kRectangle{13, 11, 390, 285};
  constexpr LongRect kClip{40, 30, 300, 250};
  // The rectangle holds 47 x 34 tiles of 8 pixels.
  constexpr int kMostImageRecords = 4;
  CDibImage dib = QuadrantPattern();
  const CImageFillImage image{CImageRef(dib, true)};
  const CBitmapFill fill(image, true, 0, true);
  const auto scaled = [](const LongRect& r, double k) {
    return LongRect{int32_t(r.left * k), int32_t(r.top * k), int32_t(r.right * k),
                    int32_t(r.bottom * k)};
  };
  // Paints the rectangle, inside the ellipse of kClip when `clipped`, `k` device units a pixel.
  const auto paint = [&](CRenderContext& context, double k, bool clipped) {
    context.SetRenderFlags(RF_DRAW | RF_DEVICE_COORDS);
    bool clipSet = false;
    const ScopeExit unclip([&] {
      if (clipSet) (void)context.ResetClip();
    });
    if (clipped) {
      CElementList clip;
      (void)AppendElement(InitRectElement(GraphicElementKind::Ellipse, scaled(kClip, k)), clip);
      ASSERT_TRUE(clipSet = ClipToShape(context, clip));
    }
    ASSERT_TRUE(context.SetFill(false, &fill));
    context.SetLineStyle(false, Defaults().noLine);
    CElementList shape;
    (void)AppendElement(InitRectElement(GraphicElementKind::Rect, scaled(kRectangle, k)), shape);
    EXPECT_TRUE(context.RenderElements(shape));
    context.SetFill(false, Defaults().noFill);
  };
  // Whether (x, y) lies three pixels or more inside the shape, or outside it.
  const auto inside = [&](int x, int y, bool clipped, int margin) {
    if (x < kRectangle.left + margin || x > kRectangle.right - margin ||
        y < kRectangle.top + margin || y > kRectangle.bottom - margin)
      return false;
    if (!clipped) return true;
    const double a = (kClip.right - kClip.left) / 2.0 - margin,
                 b = (kClip.bottom - kClip.top) / 2.0 - margin;
    const double dx = x - (kClip.left + kClip.right) / 2.0,
                 dy = y - (kClip.top + kClip.bottom) / 2.0;
    return a > 0 && b > 0 && dx * dx / (a * a) + dy * dy / (b * b) <= 1;
  };
  for (const bool clipped : {false, true}) {
    GdiDisplay display(kWidth, kHeight);
    ASSERT_EQ(display.device->caps.pixelsPerInchX, kImageDpi);
    paint(display.context, 1, clipped);

    const HDC recording = CreateMetaFile(nullptr);
    ASSERT_NE(recording, nullptr);
    double k = 0;
    ASSERT_TRUE(PaintIntoMetafile(recording, [&](CRenderContext& context, int32_t dpi) {
      k = double(dpi) / kImageDpi;
      paint(context, k, clipped);
    }));
    ASSERT_GT(k, 1);
    const HMETAFILE metafile = CloseMetaFile(recording);
    ASSERT_NE(metafile, nullptr);
    EXPECT_LE(ImageRecords(metafile), kMostImageRecords) << "clipped " << clipped;
    Canvas played(kWidth, kHeight);
    SetMapMode(played.dc(), MM_ANISOTROPIC);
    SetWindowExtEx(played.dc(), int(kWidth * k), int(kHeight * k), nullptr);
    SetViewportExtEx(played.dc(), kWidth, kHeight, nullptr);
    EXPECT_TRUE(PlayMetaFile(played.dc(), metafile));
    DeleteMetaFile(metafile);
    played.Save(clipped ? "pattern-metafile-clipped" : "pattern-metafile");

    int wrong = 0, checked = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const bool in = inside(x, y, clipped, 3);
        if (!in && inside(x, y, clipped, -3)) continue;  // near an edge, rounded its own way
        const uint32_t wanted = in ? QuadrantPixelAt(x, y) : 0xFFFFFFu;
        ++checked;
        wrong += display.canvas.At(x, y) != wanted;
        wrong += played.At(x, y) != wanted;
      }
    EXPECT_GT(checked, kWidth * kHeight / 2);
    EXPECT_EQ(wrong, 0) << "clipped " << clipped;
  }
}

TEST_F(PatternFillDevices, AMetafileHoldsTheWholeImageAsLibwmfShowsIt) {
  const TemporaryFolder folder;
  const std::string wmf = folder / "pattern.wmf", png = folder / "pattern.png";
  const HDC recording = CreateMetaFile(wmf.c_str());
  ASSERT_NE(recording, nullptr);
  int32_t dpi = 0;
  ASSERT_TRUE(PaintIntoMetafile(recording, [&](CRenderContext& context, int32_t pixelsPerInch) {
    dpi = pixelsPerInch;
    Paint(context, dpi);
  }));
  ASSERT_GT(dpi, 0);
  const HMETAFILE metafile = CloseMetaFile(recording);
  ASSERT_NE(metafile, nullptr);
  DeleteMetaFile(metafile);
  ASSERT_EQ(RunCommand("wmf2gd -t png -o '" + png + "' '" + wmf + "' >/dev/null 2>&1").status, 0);
  const std::optional<Picture> judged = ReadPng(png);
  ASSERT_TRUE(judged);
  // wmf2gd crops the picture to what was drawn: the shape's top left.
  const double k = double(dpi) / kImageDpi;
  const LongPoint origin{-int32_t(kShape.left * k), -int32_t(kShape.top * k)};
  ExpectWholeImageRepeated([&](int x, int y) { return judged->At(x, y); }, k, origin, 8,
                           "metafile");
}

// Writes an EPS file of `points` by `points` × 3 / 4 points whose page `paint` fills through a
// context, and returns it as Ghostscript renders it at each of `dpis`.
std::vector<Picture> PrintedEps(int32_t points, const std::function<void(CRenderContext&)>& paint,
                                std::initializer_list<int32_t> dpis) {
  const TemporaryFolder folder;
  const std::string eps = folder / "fill.eps";
  {
    RefPtr<CPostScriptDevice> device(new CPostScriptDevice);
    device->OpenEpsFile(eps.c_str(), 0, kEpsNoHeader, nullptr, 72, {0, 0, points, points * 3 / 4});
    CRenderContext context;
    context.Init(kPostScriptDeviceType);
    EXPECT_TRUE(context.AttachDevice(device));
    EXPECT_TRUE(device->StartDoc("fill", nullptr));
    EXPECT_TRUE(device->StartPage());
    paint(context);
    EXPECT_TRUE(device->EndPage());
    EXPECT_TRUE(device->EndDoc());
  }
  std::vector<Picture> printed;
  for (const int32_t dpi : dpis) {
    const std::string png = folder / ("fill-" + std::to_string(dpi) + ".png");
    const CommandResult render =
        RunCommand("gs -q -dNOPAUSE -dBATCH -dNOSAFER -dEPSCrop -sDEVICE=png16m -r" +
                   std::to_string(dpi) + " -sOutputFile=" + png + " " + eps + " 2>&1");
    EXPECT_EQ(render.status, 0) << render.output;
    std::optional<Picture> picture = ReadPng(png);
    EXPECT_TRUE(picture) << dpi;
    printed.push_back(picture ? std::move(*picture) : Picture{});
  }
  return printed;
}

TEST_F(PatternFillDevices, AnEpsFileShowsTheWholeImageAsGhostscriptRendersIt) {
  // Ghostscript renders three pixels to an image pixel.
  constexpr int32_t kPrintedDpi = 3 * kImageDpi;
  const std::vector<Picture> printed = PrintedEps(
      160, [](CRenderContext& context) { Paint(context, context.device->caps.pixelsPerInchX); },
      {kPrintedDpi});
  ASSERT_EQ(printed.size(), 1u);
  ExpectWholeImageRepeated([&](int x, int y) { return printed[0].At(x, y); },
                           double(kPrintedDpi) / kImageDpi, {0, 0}, 8, "EPS");
}

// Tiles of an image fill that meet on a pixel's centre leave no seam in EPS: each scale from 100
// to 139 % gives another tile size, so that some of their edges come within a hundredth of a
// pixel of a pixel's centre at 72 and 144 dpi, where an interpreter that rounds each image's
// edges apart paints neither tile.
TEST_F(PatternFillDevices, TilesOfAnImageFillMeetWithoutSeamsInEps) {
  constexpr int32_t kPoints = 576, kColumns = 8, kRows = 5;
  constexpr int32_t kInch = 72, kCell = kPoints / kColumns;
  const auto paint = [](CRenderContext& context) {
    const int32_t ppi = context.device->caps.pixelsPerInchX;
    const auto units = [ppi](int32_t points) { return points * ppi / kInch; };
    CDibImage dib = BlockImage();
    const CImageFillImage image{CImageRef(dib, true)};
    context.SetRenderFlags(RF_DRAW | RF_DEVICE_COORDS);
    context.SetLineStyle(false, Defaults().noLine);
    for (int32_t i = 0; i < kColumns * kRows; ++i) {
      const CBitmapFill fill(image, false, uint16_t(100 + i), false);
      ASSERT_TRUE(context.SetFill(false, &fill));
      const int32_t x = i % kColumns * kCell + 4, y = i / kColumns * kCell + 4;
      const LongRect r{units(x), units(y), units(x + kCell - 8), units(y + kCell - 8)};
      CElementList shape;
      (void)AppendElement(InitRectElement(GraphicElementKind::Rect, r), shape);
      EXPECT_TRUE(context.RenderElements(shape));
      context.SetFill(false, Defaults().noFill);
    }
  };
  const std::vector<Picture> printed = PrintedEps(kPoints, paint, {72, 144});
  for (const Picture& picture : printed) {
    const int k = picture.width / kPoints;
    ASSERT_GT(k, 0);
    // The block image holds no white: a white pixel inside a shape is a seam.
    int seams = 0;
    for (int32_t i = 0; i < kColumns * kRows; ++i) {
      const int left = (i % kColumns * kCell + 4) * k, top = (i / kColumns * kCell + 4) * k;
      for (int y = top + 1; y < top + (kCell - 8) * k - 1; ++y)
        for (int x = left + 1; x < left + (kCell - 8) * k - 1; ++x)
          seams += picture.At(x, y) == 0xFFFFFFu;
    }
    EXPECT_EQ(seams, 0) << k * kInch << " dpi";
  }
}

}  // namespace
}  // namespace crv
