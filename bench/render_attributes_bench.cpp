// Wide polylines stroked through a geometric line style: the cost must grow with the number of
// lines, not faster.
#include <cstdint>
#include <vector>

#include "comparison.h"
#include "render/attributes/geometric_line.h"
#include "support/render/pixel_device.h"

namespace crv {
namespace {

// `count` polylines of 20 points, zigzagging across a 250-pixel square.
std::vector<std::vector<LongPoint>> Polylines(int count) {
  std::vector<std::vector<LongPoint>> lines(static_cast<size_t>(count));
  uint32_t seed = 12345;
  const auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return int32_t((seed >> 8) % 250);
  };
  for (auto& line : lines)
    for (int i = 0; i < 20; ++i) line.push_back({next(), next()});
  return lines;
}

void StrokeLines(benchmark::State& state, int count, uint16_t flags = RF_DRAW) {
  const ScopedRealDefaults defaults;
  PixelContext pixels(250, 250);
  pixels.context.renderFlags = flags;
  CGeometricLineStyle pen;
  pen.widths[0] = pen.widths[1] = 6;
  (void)pixels.context.SetLineStyle(false, &pen);
  const auto lines = Polylines(count);
  for (auto _ : state) {
    for (const auto& line : lines)
      if (!pixels.context.DrawPolyline(line, false)) state.SkipWithError("stroke");
    benchmark::DoNotOptimize(pixels.device->picture.pixels.data());
  }
}

const Comparison kWideLines(
    "20000 wide polylines of 20 points : 2000 of them",
    [](benchmark::State& s) { StrokeLines(s, 20000); },
    [](benchmark::State& s) { StrokeLines(s, 2000); }, 12);

// The bounds pass strokes the same lines without painting them.
const Comparison kWideLineBounds(
    "Bounds of 20000 wide polylines of 20 points : 2000 of them",
    [](benchmark::State& s) { StrokeLines(s, 20000, RF_BOUNDS); },
    [](benchmark::State& s) { StrokeLines(s, 2000, RF_BOUNDS); }, 12);

}  // namespace
}  // namespace crv
