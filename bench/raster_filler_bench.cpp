// The polygon filler against Cairo filling the same outline without antialiasing.
#include <cairo.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "comparison.h"
#include "raster/polygon_filler.h"

namespace crv {
namespace {

constexpr int kSize = 2000;

// A star of 1000 points filling most of the square: 2000 chains, every row crossing many.
std::vector<LongPoint> Star() {
  std::vector<LongPoint> points;
  for (int i = 0; i < 2000; ++i) {
    const double angle = i * std::numbers::pi / 1000;
    const double radius = i % 2 ? 990 : 700;
    points.push_back({static_cast<int32_t>(1000 + radius * std::cos(angle)),
                      static_cast<int32_t>(1000 - radius * std::sin(angle))});
  }
  return points;
}

// Paints the spans into a mask, as a device would paint rows.
class MaskFiller final : public CPolygonFiller {
 public:
  MaskFiller() : CPolygonFiller(false, true), mask(size_t{kSize} * kSize) {}
  std::vector<uint8_t> mask;

 protected:
  bool EmitSpan(int32_t left, int32_t right, int32_t y) override {
    std::fill(mask.begin() + size_t(y) * kSize + left, mask.begin() + size_t(y) * kSize + right + 1,
              uint8_t{0xFF});
    return true;
  }
};

void FillStar(benchmark::State& state) {
  const auto star = Star();
  MaskFiller filler;
  for (auto _ : state) {
    if (!filler.FillPolygon(star)) state.SkipWithError("fill");
    benchmark::DoNotOptimize(filler.mask.data());
  }
}

void CairoStar(benchmark::State& state) {
  const auto star = Star();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kSize, kSize);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  for (auto _ : state) {
    cairo_new_path(cr);
    for (const LongPoint& p : star) cairo_line_to(cr, p.x, p.y);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

const Comparison kFiller("CPolygonFiller, 2000-point star on 2000 x 2000 : Cairo, no antialias",
                         FillStar, CairoStar, 4);

}  // namespace
}  // namespace crv
