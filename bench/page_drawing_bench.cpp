// Whole drawings from file to picture through the drawing exports, as a program that loads the
// library draws them: a crowd of outlined figures to PNG against librsvg converting the same
// figures from SVG, in time and in memory, and how both grow with the number of figures.
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "comparison.h"
#include "crvrendr/crvrendr.h"
#include "crvrendr/gdi.h"
#include "library/startup.h"
#include "model/objects/path_shape.h"
#include "model/primitives/ellipse_primitive.h"
#include "model/primitives/poly_primitive.h"
#include "model/primitives/rect_primitive.h"
#include "model/riff/riff_stream.h"
#include "model/sheets.h"
#include "render/attributes/pens.h"
#include "render/attributes/plain_fills.h"
#include "support/png_file.h"
#include "support/test_files.h"

namespace crv {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// The figures lie on a page of 79,600 x 59,600 world units, which the drawing exports fit into
// 800 x 600 pixels less their margin of 2: 100 world units to the pixel.
constexpr int32_t kPageWidth = 79'600;
constexpr int32_t kPageHeight = 59'600;

// Writes one sheet of one layer of `objects` with the library's own writer, LZW coded as the
// program that made the drawings stored them.
[[nodiscard]] bool WriteDrawing(const std::string& path, const CObjectList& objects) {
  CSheetSet sheets;
  auto sheet = std::make_unique<CSheet>();
  auto layer = std::make_unique<CLayer>();
  layer->objects() = objects;
  sheet->layers().push_back(std::move(layer));
  sheets.sheets().push_back(std::move(sheet));
  sheets.setCurrentSheet(0);
  CRiffStream stream(kWriteLzw12, 0, 0, 0, 0x0200);
  if (!stream.AllocateBuffers() || !stream.OpenForWrite(path)) return false;
  // The loader passes over the chunk after the version, which holds the document's properties.
  bool isList = false;
  uint32_t id = mmioFOURCC('p', 'r', 'o', 'p');
  const bool written = stream.NextChunk(isList, id) == ChunkResult::Entered &&
                       stream.AscendTo(0, false) && sheets.Write(stream);
  return stream.Close(written, nullptr) && written;
}

template <class T>
AttributeRecord Record(const T& attribute, uint32_t code) {
  return *AttributeRecordOf<T>(&attribute, code);
}

std::string Hex(ColorRecord color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", color.data[0], color.data[1], color.data[2]);
  return text;
}

std::string Points(std::span<const LongPoint> points) {
  std::string text;
  for (const LongPoint& p : points) text += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
  return text;
}

// The crowd: polygons, ellipses and closed curves of 5 to 50 pixels, each filled and outlined
// in a colour of its own with a one-pixel pen, the same in a KQ8 drawing and in SVG.
struct Crowd {
  explicit Crowd(size_t count);
  TemporaryFolder folder;
  std::string drawing = folder / "crowd.kq8";
  std::string svg = folder / "crowd.svg";
};

// A figure's outline and its SVG element, without paint.
struct Figure {
  RefPtr<CPathPrimitive> primitive;
  std::string svg;
};

Figure RandomFigure(std::minstd_rand& random) {
  const auto uniform = [&](int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(random);
  };
  const int32_t rx = uniform(250, 2500);
  const int32_t ry = uniform(250, 2500);
  const int32_t cx = uniform(rx + 200, kPageWidth - rx - 200);
  const int32_t cy = uniform(ry + 200, kPageHeight - ry - 200);
  const auto around = [&](int corners) {
    // Corners at rising angles about the centre make a simple outline.
    std::vector<LongPoint> points;
    double angle = uniform(0, 359) * std::numbers::pi / 180;
    for (int i = 0; i < corners; ++i, angle += 2 * std::numbers::pi / corners)
      points.push_back({cx + static_cast<int32_t>(std::lround(rx * std::cos(angle))),
                        cy + static_cast<int32_t>(std::lround(ry * std::sin(angle)))});
    return points;
  };
  switch (uniform(0, 2)) {
    case 0: {
      const auto points = around(uniform(3, 8));
      return {MakeRef<CPolyPrimitive>(0, points, true),
              "<polygon points=\"" + Points(points) + "\""};
    }
    case 1:
      return {MakeRef<CEllipsePrimitive>(LongRect{cx - rx, cy - ry, cx + rx, cy + ry}),
              "<ellipse cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\" rx=\"" +
                  std::to_string(rx) + "\" ry=\"" + std::to_string(ry) + "\""};
    default: {
      // Three cubic segments through every other corner of a hexagon, back to the first.
      auto points = around(6);
      std::vector<LongPoint> curve{points[0]};
      for (size_t i = 0; i < 6; i += 2)
        curve.insert(curve.end(), {points[i + 1], points[(i + 1) % 6], points[(i + 2) % 6]});
      std::string path = "<path d=\"M" + Points({curve.data(), 1}) + "C";
      path += Points({curve.data() + 1, curve.size() - 1}) + "Z\"";
      return {MakeRef<CPolyPrimitive>(kPatternBezier, curve, false), path};
    }
  }
}

Crowd::Crowd(size_t count) {
  std::minstd_rand random(13);
  const auto colour = [&] {
    const auto byte = [&] { return static_cast<uint8_t>(random() >> 8); };
    return RgbRecord(byte(), byte(), byte());
  };
  // A white page fixes the drawing's bounds, and so its scale.
  auto page =
      MakeRef<CPathShape>(MakeRef<CRectPrimitive>(LongRect{0, 0, kPageWidth, kPageHeight}, 0));
  const auto white = Record<CFill>(CSolidFill(kWhiteColor), kAttributeCodeFill);
  const auto noLine = Record<CLineStyle>(CNullLineStyle(), kAttributeCodeLineStyle);
  page->SetFill(&white, 0);
  page->SetLineStyle(&noLine, 0);
  CObjectList objects;
  objects.AddTail(page);
  std::string text =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"600\" viewBox=\"-200 -200 "
      "80000 60000\">\n<rect width=\"79600\" height=\"59600\" fill=\"#fff\"/>\n"
      "<g stroke-width=\"100\" shape-rendering=\"crispEdges\">\n";
  for (size_t i = 0; i < count; ++i) {
    const Figure figure = RandomFigure(random);
    const ColorRecord fill = colour();
    const ColorRecord line = colour();
    auto shape = MakeRef<CPathShape>(figure.primitive);
    const auto fillRecord = Record<CFill>(CSolidFill(fill), kAttributeCodeFill);
    const auto lineRecord = Record<CLineStyle>(CDashedLineStyle(line), kAttributeCodeLineStyle);
    shape->SetFill(&fillRecord, 0);
    shape->SetLineStyle(&lineRecord, 0);
    objects.AddTail(shape);
    text += figure.svg + " fill=\"" + Hex(fill) + "\" stroke=\"" + Hex(line) + "\"/>\n";
  }
  WriteWholeFile(svg, text + "</g>\n</svg>\n");
  if (!WriteDrawing(drawing, objects)) throw std::runtime_error("cannot write " + drawing);
}

// Made once for each count, when first asked for.
const Crowd& CrowdOf(size_t count) {
  static std::map<size_t, std::unique_ptr<Crowd>> crowds;
  auto& crowd = crowds[count];
  if (!crowd) crowd = std::make_unique<Crowd>(count);
  return *crowd;
}

// What `kq8host draw` does.
[[nodiscard]] bool DrawToPng(const std::string& drawingPath, const std::string& picturePath) {
  std::vector<uint32_t> pixels(size_t{kWidth} * kHeight, 0x00FFFFFF);
  HDC dc = CreateSurfaceDC(pixels.data(), kWidth, kHeight, kWidth * 4);
  void* drawing = LOADDRAWING(drawingPath.c_str());
  const RECT destination{0, 0, kWidth, kHeight};
  const bool drawn = drawing && DRAWPAGE(drawing, dc, &destination, nullptr, 1, 1) != 0;
  if (drawing) FREEDRAWING(drawing);
  DeleteDC(dc);
  return drawn && WritePng(picturePath, pixels, kWidth, kHeight);
}

void CrowdToPng(benchmark::State& state, size_t count) {
  const Crowd& crowd = CrowdOf(count);
  const TemporaryFolder folder;
  StartLibrary();
  for (auto _ : state)
    if (!DrawToPng(crowd.drawing, folder / "crowd.png")) state.SkipWithError("draw");
  StopLibrary();
}

std::vector<std::string> RsvgCommand(const Crowd& crowd, const TemporaryFolder& folder) {
  return {"rsvg-convert", "-o", folder / "crowd.png", crowd.svg};
}

void RsvgToPng(benchmark::State& state, size_t count) {
  const Crowd& crowd = CrowdOf(count);
  const TemporaryFolder folder;
  const auto command = RsvgCommand(crowd, folder);
  for (auto _ : state)
    if (!PeakResidentBytes(command)) state.SkipWithError("rsvg-convert");
}

std::optional<double> Kq8hostPeak(size_t count) {
  const TemporaryFolder folder;
  return PeakResidentBytes({CRV_KQ8HOST, "draw", CrowdOf(count).drawing, folder / "crowd.png"});
}

std::optional<double> RsvgPeak(size_t count) {
  const TemporaryFolder folder;
  return PeakResidentBytes(RsvgCommand(CrowdOf(count), folder));
}

const Comparison kCrowdTime(
    "20,000 figures from KQ8 to PNG : rsvg-convert on the same as SVG",
    [](benchmark::State& state) { CrowdToPng(state, 20'000); },
    [](benchmark::State& state) { RsvgToPng(state, 20'000); }, 0.25);
const MemoryComparison kCrowdMemory(
    "20,000 figures to PNG, peak memory of kq8host draw : of rsvg-convert",
    [] { return Kq8hostPeak(20'000); }, [] { return RsvgPeak(20'000); }, 1.0);
// Linear growth takes ten times as long; the target allows a little more.
const Comparison kCrowdGrowth(
    "200,000 figures from KQ8 to PNG : 20,000",
    [](benchmark::State& state) { CrowdToPng(state, 200'000); },
    [](benchmark::State& state) { CrowdToPng(state, 20'000); }, 12.0);
const MemoryComparison kCrowdMemoryGrowth(
    "200,000 figures to PNG, peak memory of kq8host draw : of 20,000",
    [] { return Kq8hostPeak(200'000); }, [] { return Kq8hostPeak(20'000); }, 12.0);

}  // namespace
}  // namespace crv
