// Linear gradients painted on a pixel surface in each of the three ways of limiting the bands
// to the shape, compared with the closed form: grey grows with the distance along the axis.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>

#include "crvrendr/gdi.h"
#include "paint/default_attributes.h"
#include "render/attributes/gradient/fill.h"
#include "render/attributes/gradient/linear.h"
#include "render/attributes/gradient/painter.h"
#include "support/png_file.h"
#include "support/render/fake_attributes.h"
#include "support/test_files.h"

namespace crv {
namespace {

// Sets pixels, honouring the XOR raster operation.
class XorSurface final : public COutputDevice {
 public:
  XorSurface(int width, int height, int16_t kind) : width(width), height(height) {
    pixels.assign(size_t(width) * size_t(height), 0xFFFFFF);
    caps.kind = kind;
    caps.widthPixels = int16_t(width);
    caps.heightPixels = int16_t(height);
    caps.pixelsPerInchX = caps.pixelsPerInchY = 96;
    caps.aspectX = caps.aspectY = 36;
  }
  void SetPixel(const LongPoint& p, const ColorRecord& color) override {
    if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) return;
    const RgbColor rgb = ColorToRGB(color);
    const uint32_t value = uint32_t(rgb.red) << 16 | uint32_t(rgb.green) << 8 | rgb.blue;
    uint32_t& pixel = pixels[size_t(p.y) * size_t(width) + size_t(p.x)];
    pixel = rop2 == R2_XORPEN ? pixel ^ value : value;
  }
  LongRect GetClipBox() override { return {0, 0, width - 1, height - 1}; }
  int width, height;
  std::vector<uint32_t> pixels;
};

constexpr int kSize = 440;
constexpr int kLeft = 20, kRight = 420;  // a 400-pixel square, half-open

CElementList Square() {
  const LongPoint points[] = {{kLeft, kLeft}, {kRight, kLeft}, {kRight, kRight}, {kLeft, kRight}};
  CElementList list;
  EXPECT_TRUE(
      AppendElement(InitPointElement(GraphicElementKind::Polyline, points, true, 0, 0), list));
  return list;
}

struct Case {
  const char* name;
  int16_t angle;
  int16_t kind;
  bool noise;
};

TEST(LinearGradient, BandsFollowTheAxisDistanceInEveryMode) {
  const Case cases[] = {{"spans", 0, DT_PLOTTER, false},
                        {"spans_quarter", 900, DT_PLOTTER, false},
                        {"clip", 300, DT_RASPRINTER, false},
                        {"xor", 300, DT_RASDISPLAY, true}};
  for (const auto& c : cases) {
    const ScopedFakeDefaults fakes;
    CBandFill black;
    DefaultAttributes defaults = Defaults();
    defaults.blackFill = &black;
    SetDefaults(defaults);

    CRenderContext context;
    auto* surface = new XorSurface(kSize, kSize, c.kind);
    ASSERT_TRUE(context.AttachDevice(surface));
    std::mt19937 random(7);
    if (c.noise)
      for (auto& p : surface->pixels) p = random() & 0xFFFFFF;
    const std::vector<uint32_t> background = surface->pixels;

    GradientSpec spec;
    // Colour 2 (black) on band 0, colour 1 (white) on the last band.
    InitGradientSpec(kWhiteColor, kBlackColor, GRAD_LINEAR, 0, 0, 100, c.angle, 4, spec);
    const CGradientFill fill(spec);
    CElementList shape = Square();
    EXPECT_TRUE(fill.Render(context, shape)) << c.name;
    EXPECT_EQ(context.device->rop2, R2_COPYPEN) << c.name;
    ASSERT_TRUE(WritePng(BuildPath(std::string("gradient_linear_") + c.name + ".png"),
                         surface->pixels, kSize, kSize));

    const double a = c.angle * std::numbers::pi / 1800;
    const double ux = std::sin(a), uy = std::cos(a);
    double tmin = 1e9, tmax = -1e9;
    for (int x : {kLeft, kRight - 1})
      for (int y : {kLeft, kRight - 1}) {
        tmin = std::min(tmin, x * ux + y * uy);
        tmax = std::max(tmax, x * ux + y * uy);
      }
    const double tolerance = 2 * 4 * 255 / (tmax - tmin) + 1.5;
    int wrong = 0, spoilt = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const uint32_t pixel = surface->pixels[size_t(y) * kSize + size_t(x)];
        const bool inside = x >= kLeft + 2 && x < kRight - 2 && y >= kLeft + 2 && y < kRight - 2;
        const bool outside = x < kLeft - 2 || x >= kRight + 2 || y < kLeft - 2 || y >= kRight + 2;
        if (inside) {
          const double grey = 255 * ((x * ux + y * uy) - tmin) / (tmax - tmin);
          const int red = int(pixel >> 16), blue = int(pixel & 0xFF);
          if (std::abs(red - grey) > tolerance || red != blue) ++wrong;
        } else if (outside && pixel != background[size_t(y) * kSize + size_t(x)]) {
          ++spoilt;
        }
      }
    // Turned bands share their edges; the polygon filler leaves a stray pixel on such a seam
    // now and then (two in this picture), which no band then covers.
    EXPECT_LE(wrong, 4) << c.name;
    EXPECT_EQ(spoilt, 0) << c.name;
  }
}

TEST(LinearGradient, BandCountsAndHeights) {
  const struct {
    int32_t extent, width, peak;
    LinearBands bands;
  } cases[] = {
      {1000, 4, 100, {250, 4, 0}}, {1000, 3, 100, {256, 3, 232}}, {10, 4, 100, {3, 3, 1}},
      {10, 4, 50, {3, 3, 1}},      {10, 5, 50, {3, 3, 1}},
  };
  for (const auto& c : cases) {
    const LinearBands b = LinearBandCount(c.extent, c.width, c.peak);
    EXPECT_EQ(b.count, c.bands.count) << c.extent << " " << c.width;
    EXPECT_EQ(b.height, c.bands.height) << c.extent << " " << c.width;
    EXPECT_EQ(b.thickCount, c.bands.thickCount) << c.extent << " " << c.width;
  }
}

TEST(LinearGradient, ThePeakMirrorsTheColours) {
  const struct {
    int32_t peak, bands;
    std::vector<int> indices;
  } cases[] = {
      {100, 4, {3, 2, 1, 0}},
      {75, 8, {5, 4, 3, 2, 1, 0, 1, 2}},
      {25, 8, {2, 1, 0, 1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    const ScopedFakeDefaults fakes;
    CRenderContext context;
    CLinearGradientPainter painter(context);
    painter.peak = c.peak;
    painter.bandCount = c.bands;
    const int32_t m = c.peak < 50 ? 100 - c.peak : c.peak;
    painter.lastColor = (c.bands * m + 50) / 100 - 1;
    painter.peakSplit = c.bands - painter.lastColor - 1;
    for (int i = 0; i <= painter.lastColor; ++i)
      painter.bandColors.push_back(RgbRecord(uint8_t(i), 0, 0));
    for (int i = 0; i < c.bands; ++i) {
      painter.SelectLinearBandColor(i);
      EXPECT_EQ(context.fill->GetColor().data[0], c.indices[size_t(i)]) << c.peak << " " << i;
      painter.RestoreBandColor();
    }
  }
}

}  // namespace
}  // namespace crv
