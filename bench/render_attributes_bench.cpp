// Wide polylines stroked through a geometric line style: the cost must grow with the number of
// lines, not faster, and painting them on a GDI surface must keep up with Ghostscript stroking
// the same lines.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "comparison.h"
#include "device/gdi_device.h"
#include "render/attributes/geometric_line.h"
#include "support/render/pixel_device.h"
#include "support/test_files.h"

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

constexpr int kSurface = 250;
constexpr int kGhostscriptLines = 20000;

// Our lines on a 250-pixel GDI surface, round caps and joins, 6 pixels wide.
void StrokeOnSurface(benchmark::State& state) {
  const ScopedRealDefaults defaults;
  std::vector<uint32_t> pixels(size_t{kSurface} * kSurface, 0xFFFFFF);
  HDC dc = CreateSurfaceDC(pixels.data(), kSurface, kSurface, kSurface * sizeof(uint32_t));
  RefPtr<CGdiDevice> device(new CGdiDevice);
  if (!device->AttachDC(dc)) state.SkipWithError("attach");
  {
    CRenderContext context;
    if (!context.AttachDevice(device)) state.SkipWithError("context");
    context.SetDeviceMatrix(kIdentityMatrix);
    context.SetViewMatrix(kIdentityMatrix);
    context.SetDeviceClipRect({0, 0, kSurface - 1, kSurface - 1});
    (void)context.SetFill(false, Defaults().noFill);
    CGeometricLineStyle pen;
    pen.widths[0] = pen.widths[1] = 6;
    (void)context.SetLineStyle(false, &pen);
    const auto lines = Polylines(kGhostscriptLines);
    for (auto _ : state) {
      for (const auto& line : lines)
        if (!context.DrawPolyline(line, false)) state.SkipWithError("stroke");
      benchmark::DoNotOptimize(pixels.data());
    }
    // So many lines leave hardly any paper.
    const auto paper = size_t(std::count(pixels.begin(), pixels.end(), 0xFFFFFFu));
    if (paper > pixels.size() / 10) state.SkipWithError("the lines were not painted");
  }
  (void)device->DetachDC();
  DeleteDC(dc);
}

// Ghostscript strokes the same lines into a raw picture of the same size that it throws away.
void StrokeWithGhostscript(benchmark::State& state) {
  const TemporaryFolder folder;
  const std::string program = folder / "lines.ps";
  {
    std::ofstream ps(program);
    ps << "0 " << kSurface << " translate 1 -1 scale 6 setlinewidth 1 setlinecap 1 setlinejoin\n";
    for (const auto& line : Polylines(kGhostscriptLines)) {
      ps << "newpath " << line[0].x << ' ' << line[0].y << " moveto";
      for (size_t i = 1; i < line.size(); ++i)
        ps << ' ' << line[i].x << ' ' << line[i].y << " lineto";
      ps << " stroke\n";
    }
    ps << "showpage\n";
  }
  const std::string size = std::to_string(kSurface);
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 -g" + size +
                              "x" + size + " -sOutputFile=/dev/null " + program;
  for (auto _ : state)
    if (RunCommand(command).status != 0) state.SkipWithError("gs");
}

const Comparison kAgainstGhostscript(
    "20000 wide polylines of 20 points on a GDI surface : Ghostscript on the same strokes",
    StrokeOnSurface, StrokeWithGhostscript, 2);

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
