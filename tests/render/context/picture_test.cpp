// The whole way from world units to pixels: a context over a base device that only sets pixels,
// with a fill that paints its list in spans through the device.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "raster/shape_filling.h"
#include "render/context/render_context.h"
#include "support/png_file.h"
#include "support/render/fake_attributes.h"
#include "support/test_files.h"

namespace crv {
namespace {

// Holds one red-green-blue word a pixel, row after row from the top, and starts all white. Only
// SetPixel is overridden, so a shape shows up here only when the base device breaks its drawing
// down to single pixels.
class PixelSurface final : public COutputDevice {
 public:
  PixelSurface(int width, int height) : width(width), height(height) {
    pixels.assign(size_t(width) * size_t(height), 0xFFFFFF);
    caps.widthPixels = int16_t(width);
    caps.heightPixels = int16_t(height);
    caps.pixelsPerInchX = caps.pixelsPerInchY = 96;
  }
  void SetPixel(const LongPoint& p, const ColorRecord& color) override {
    // Points off the surface are dropped, because they would index outside the vector or land in a
    // neighbouring row.
    if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) return;
    const RgbColor rgb = ColorToRGB(color);
    pixels[size_t(p.y) * size_t(width) + size_t(p.x)] =
        uint32_t(rgb.red) << 16 | uint32_t(rgb.green) << 8 | rgb.blue;
  }
  size_t Painted() const {
    // White counts as unpainted, so this measures a shape only when its colour is not white.
    return size_t(
        std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p != 0xFFFFFF; }));
  }
  int width, height;
  std::vector<uint32_t> pixels;
};

// Paints in spans through the device's FillRect, as a solid fill does.
class SpanFill final : public CFill {
 public:
  explicit SpanFill(ColorRecord color) : CFill(FT_SOLID), color(color) {}
  std::unique_ptr<CFill> Clone() const override { return std::make_unique<SpanFill>(*this); }
  void DrawSwatch(CRenderContext&, LongRect, const CLineStyle*) const override {}
  const ColorRecord& GetColor() const override { return color; }
  // Turns the list into polygons, paints them span by span, then hands them back together with the
  // list they came from. The spans must be finished before that release, since the filling reads
  // the polygons.
  bool Render(CRenderContext& context, CElementList& list) const override {
    CPolyPolygon polygons;
    if (!ElementListToPolyPolygon(polygons, list)) return false;
    const bool filled = FillPolyPolygonSpans(
        [&](const LongRect& rect) {
          (void)context.device->FillRect(rect);
          // The answer is true whatever FillRect reports, so filling runs on to the last span.
          return true;
        },
        {.winding = fillRule == kFillRuleWinding}, polygons);
    FreeListPolyPolygon(polygons, list);
    return filled;
  }
  ColorRecord color;
};

TEST(RenderPicture, ADiscDrawnInWorldUnitsHasItsAreaInPixels) {
  const ScopedFakeDefaults defaults;
  CRenderContext context;
  auto* surface = new PixelSurface(480, 480);
  ASSERT_TRUE(context.AttachDevice(surface));
  ASSERT_TRUE(context.SetUnitsPerInch(WORLD_UNITS_PER_INCH, false));
  const SpanFill blue(RgbRecord(40, 80, 200));
  context.SetFill(false, &blue);
  context.SetLineStyle(false, &defaults.noLine);
  // Radius 200 pixels: 200 / 96 inch.
  const int32_t radius = 200 * WORLD_UNITS_PER_INCH / 96;
  const int32_t centre = 240 * WORLD_UNITS_PER_INCH / 96;
  EXPECT_TRUE(context.DrawCircle({centre, centre}, radius));
  ASSERT_TRUE(WritePng(BuildPath("render_disc.png"), surface->pixels, 480, 480));
  const double area = std::numbers::pi * 200 * 200;
  // The area is about 125664 pixels, so one percent is about 1257, which is roughly one pixel of
  // error all along the circumference.
  EXPECT_NEAR(double(surface->Painted()), area, 0.01 * area);
  // Row 240, column 240 is the centre of the disc; 40, 80, 200 is 0x28, 0x50, 0xC8.
  EXPECT_EQ(surface->pixels[240 * 480 + 240], 0x2850C8u);
  // The point (20, 20) lies about 311 pixels from the centre, well outside the radius of 200.
  EXPECT_EQ(surface->pixels[20 * 480 + 20], 0xFFFFFFu);
}

}  // namespace
}  // namespace crv
