// Whole drawings from file to picture through the drawing exports, as a program that loads the
// library draws them: a crowd of outlined figures to PNG against librsvg converting the same
// figures from SVG, in time and in memory, and how both grow with the number of figures; and a
// rich page redrawn at 1920 x 1080 against Cairo painting a like page without anti-aliasing.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <cairo.h>

#include "comparison.h"
#include "crvrendr/crvrendr.h"
#include "crvrendr/gdi.h"
#include "image/dib_image.h"
#include "library/page_fit.h"
#include "library/startup.h"
#include "model/objects/bitmap_object.h"
#include "model/objects/path_shape.h"
#include "model/primitives/ellipse_primitive.h"
#include "model/primitives/poly_primitive.h"
#include "model/primitives/rect_primitive.h"
#include "model/riff/riff_stream.h"
#include "model/section_loader.h"
#include "model/sheets.h"
#include "render/attributes/geometric_line.h"
#include "render/attributes/gradient/fill.h"
#include "render/attributes/pens.h"
#include "render/attributes/plain_fills.h"
#include "support/library/sheets_file.h"
#include "support/png_file.h"
#include "support/test_files.h"
#include "support/text/objects/test_texts.h"
#include "text/objects/text_body.h"
#include "text/objects/text_object.h"

namespace crv {
namespace {

// Builds two kinds of drawing on disk, a random crowd of figures and a mixed rich page, and
// measures loading, drawing, writing and converting them. CrowdOf and RichPage make their drawings
// on first request and keep them for the rest of the run, and the benchmarks ask for them before
// their timed loops. Work done in this process runs between StartLibrary and StopLibrary, while
// the rest launches whole commands. The constants at the end pair each measured side with its
// baseline and a limit on the ratio of the two.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
// The figures lie on a page of 79,600 x 59,600 world units, which the drawing exports fit into
// 800 x 600 pixels less their margin of 2: 100 world units to the pixel.
constexpr int32_t kPageWidth = 79'600;
// (800 - 4) * 100 is 79,600 and (600 - 4) * 100 is 59,600. The SVG text in Crowd's constructor
// repeats these sizes as literals, so a change here must be made there too.
constexpr int32_t kPageHeight = 59'600;

// One sheet of one layer of `objects`, with the library's own writer.
[[nodiscard]] bool WriteDrawing(const std::string& path, const CObjectList& objects) {
  return WriteOneLayerFile(path, objects);
}

// Callers name T as the base class, CFill or CLineStyle; left to deduction, it would be the
// concrete class of the argument.
template <class T>
AttributeRecord Record(const T& attribute, uint32_t code) {
  return *AttributeRecordOf<T>(&attribute, code);
}

// Eight characters hold the number sign, six digits and the closing zero. Bytes 255, 0 and 16 give
// #ff0010.
std::string Hex(ColorRecord color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", color.data[0], color.data[1], color.data[2]);
  return text;
}

// Points (10, 20) and (30, 40) give "10,20 30,40 ". The trailing space does no harm in SVG, where
// white space may end a list of points.
std::string Points(std::span<const LongPoint> points) {
  std::string text;
  for (const LongPoint& p : points) text += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
  return text;
}

// The crowd: polygons, ellipses and closed curves of 5 to 50 pixels, each filled and outlined
// in a colour of its own with a one-pixel pen, the same in a KQ8 drawing and in SVG.
struct Crowd {
  explicit Crowd(size_t count);
  // Must stay the first member: the two paths below are initialised from it.
  TemporaryFolder folder;
  std::string drawing = folder / "crowd.kq8";
  std::string svg = folder / "crowd.svg";
  // What the drawing was written from.
  CObjectList objects;
};

// A figure's outline and its SVG element, without paint.
struct Figure {
  RefPtr<CPathPrimitive> primitive;
  std::string svg;
};

// Draws a figure's size, place, kind and corners from one generator and builds the primitive and
// the SVG element from the same integers, so both renderers get identical geometry. The order of
// the draws is part of the result: an added or moved draw changes every later figure.
Figure RandomFigure(std::minstd_rand& random) {
  const auto uniform = [&](int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(random);
  };
  // Radii of 250 to 2,500 units are 2.5 to 25 pixels, which gives figures of 5 to 50 pixels
  // across.
  const int32_t rx = uniform(250, 2500);
  const int32_t ry = uniform(250, 2500);
  // The centre keeps its radius and 200 units more from the page's edges, so that no outline or
  // pen reaches past the page and widens the drawing's bounds. With rx at 2,500, cx lies between
  // 2,700 and 76,900.
  const int32_t cx = uniform(rx + 200, kPageWidth - rx - 200);
  const int32_t cy = uniform(ry + 200, kPageHeight - ry - 200);
  const auto around = [&](int corners) {
    // Corners at rising angles about the centre make a simple outline.
    std::vector<LongPoint> points;
    // A random start turns the figure; the corners then follow at equal steps. Four corners from
    // 30 degrees lie at 30, 120, 210 and 300.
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
      // Each segment uses an odd corner for both of its control points and ends at the next even
      // one: 1, 1, 2, then 3, 3, 4, then 5, 5, 0. With the starting point that makes ten points,
      // the last equal to the first.
      for (size_t i = 0; i < 6; i += 2)
        curve.insert(curve.end(), {points[i + 1], points[(i + 1) % 6], points[(i + 2) % 6]});
      // One point follows M, and the other nine follow a single C, which SVG reads as three cubic
      // segments.
      std::string path = "<path d=\"M" + Points({curve.data(), 1}) + "C";
      path += Points({curve.data() + 1, curve.size() - 1}) + "Z\"";
      return {MakeRef<CPolyPrimitive>(kPatternBezier, curve, false), path};
    }
  }
}

// The fixed seed makes crowds repeatable, and since the count does not enter into the draws, a
// small crowd is the beginning of a larger one. The growth comparisons therefore measure more
// figures of the same mix. Throws if the drawing cannot be written.
Crowd::Crowd(size_t count) {
  std::minstd_rand random(13);
  const auto colour = [&] {
    // Bits 8 to 15 of the generator's value. The three calls in the return below may be evaluated
    // in either direction, but the colour is drawn once and shared by both files, so they still
    // agree.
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
  // Added first, so it is the bottom object. With a count of 0 it is the only one, which the
  // one-shape comparisons rely on.
  objects.AddTail(page);
  // The view box starts at -200 and spans 80,000 units over 800 pixels, which reproduces the
  // two-pixel margin and the 100 units to the pixel. The stroke width of 100 is thus one pixel,
  // and crispEdges asks for edges without anti-aliasing.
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
    // The element from RandomFigure is still open; its paint is added here and the tag closed.
    text += figure.svg + " fill=\"" + Hex(fill) + "\" stroke=\"" + Hex(line) + "\"/>\n";
  }
  WriteWholeFile(svg, text + "</g>\n</svg>\n");
  if (!WriteDrawing(drawing, objects)) throw std::runtime_error("cannot write " + drawing);
}

// Made once for each count, when first asked for.
const Crowd& CrowdOf(size_t count) {
  static std::map<size_t, std::unique_ptr<Crowd>> crowds;
  // The first request for a count inserts a null pointer. If the constructor throws, the pointer
  // stays null and the next request tries again.
  auto& crowd = crowds[count];
  if (!crowd) crowd = std::make_unique<Crowd>(count);
  return *crowd;
}

// What `kq8host draw` does.
[[nodiscard]] bool DrawToPng(const std::string& drawingPath, const std::string& picturePath) {
  // Starts white, since DRAWPAGE draws over whatever the buffer holds. The width is widened to
  // size_t before the multiplication.
  std::vector<uint32_t> pixels(size_t{kWidth} * kHeight, 0x00FFFFFF);
  HDC dc = CreateSurfaceDC(pixels.data(), kWidth, kHeight, kWidth * 4);
  void* drawing = LOADDRAWING(drawingPath.c_str());
  const RECT destination{0, 0, kWidth, kHeight};
  // A drawing that failed to load skips DRAWPAGE and, through drawn, the PNG as well; the context
  // and the drawing are still released on that path.
  const bool drawn = drawing && DRAWPAGE(drawing, dc, &destination, nullptr, 1, 1) != 0;
  DeleteDC(dc);
  const bool written = drawn && WritePng(picturePath, pixels, kWidth, kHeight);
  if (drawing) FREEDRAWING(drawing);
  return written;
}

void CrowdToPng(benchmark::State& state, size_t count) {
  // Building the crowd can take long, so it happens before the loop. Every pass then writes over
  // the same picture.
  const Crowd& crowd = CrowdOf(count);
  const TemporaryFolder folder;
  if (!StartLibrary()) return state.SkipWithError("the library cannot start");
  for (auto _ : state)
    if (!DrawToPng(crowd.drawing, folder / "crowd.png")) state.SkipWithError("draw");
  StopLibrary();
}

std::vector<std::string> RsvgCommand(const Crowd& crowd, const TemporaryFolder& folder) {
  return {"rsvg-convert", "-o", folder / "crowd.png", crowd.svg};
}

void RsvgToPng(benchmark::State& state, size_t count) {
  const TemporaryFolder folder;
  const std::vector<std::string> command = RsvgCommand(CrowdOf(count), folder);
  // PeakResidentBytes serves here to run the command; its figure is dropped and only an empty
  // result counts, as a failure. The time takes in starting the process, which the in-process side
  // does not pay.
  for (auto _ : state)
    if (!PeakResidentBytes(command)) state.SkipWithError(command.front().c_str());
}

std::vector<std::string> Kq8hostCommand(const Crowd& crowd, const TemporaryFolder& folder) {
  return {CRV_KQ8HOST, "draw", crowd.drawing, folder / "crowd.png"};
}

// The whole process of `kq8host draw` against rsvg-convert on the same, start-up and all, or of
// `kq8host eps` against `rsvg-convert -f eps`, by turns.
std::optional<std::pair<double, double>> WholeProcesses(size_t count, bool eps) {
  // The pair holds kq8host first and rsvg-convert second, the order in which the ratio is taken.
  // Both write the same file name in the folder, each over the other's output.
  const Crowd& crowd = CrowdOf(count);
  const TemporaryFolder folder;
  if (eps)
    return FastestByTurns({CRV_KQ8HOST, "eps", crowd.drawing, folder / "crowd.eps"},
                          {"rsvg-convert", "-f", "eps", "-o", folder / "crowd.eps", crowd.svg});
  return FastestByTurns(Kq8hostCommand(crowd, folder), RsvgCommand(crowd, folder));
}

std::optional<double> Kq8hostPeak(size_t count) {
  const TemporaryFolder folder;
  return PeakResidentBytes(Kq8hostCommand(CrowdOf(count), folder));
}

// The steps of DrawToPng apart: loading, drawing again what was drawn before, and writing the
// drawing back with the library's writer.
void LoadCrowd(benchmark::State& state, size_t count) {
  const Crowd& crowd = CrowdOf(count);
  if (!StartLibrary()) return state.SkipWithError("the library cannot start");
  for (auto _ : state) {
    // Freeing is inside the loop, so the time covers building the drawing in memory and taking it
    // down again.
    void* drawing = LOADDRAWING(crowd.drawing.c_str());
    if (!drawing) state.SkipWithError("load");
    if (drawing) FREEDRAWING(drawing);
  }
  StopLibrary();
}

// Draws one loaded drawing again and again. Loading is not timed, nor the listing of the system's
// faces, which the untimed first drawing does.
void DrawAgain(benchmark::State& state, const std::string& path) {
  if (!StartLibrary()) return state.SkipWithError("the library cannot start");
  std::vector<uint32_t> pixels(size_t{kWidth} * kHeight, 0x00FFFFFF);
  HDC dc = CreateSurfaceDC(pixels.data(), kWidth, kHeight, kWidth * 4);
  const RECT destination{0, 0, kWidth, kHeight};
  void* drawing = LOADDRAWING(path.c_str());
  if (drawing) (void)DRAWPAGE(drawing, dc, &destination, nullptr, 1, 1);
  // The buffer is not cleared between passes: each picture is drawn over the last one.
  for (auto _ : state)
    if (!drawing || !DRAWPAGE(drawing, dc, &destination, nullptr, 1, 1))
      state.SkipWithError("draw");
  // The drawing and the context are released while the library is still running; StopLibrary comes
  // last.
  if (drawing) FREEDRAWING(drawing);
  DeleteDC(dc);
  StopLibrary();
}

// The first DRAWPAGE of a newly loaded drawing and the second of the same, by turns: each turn
// loads the drawing afresh, untimed, and draws it twice, and each side keeps its fastest, so that
// what else the machine does falls on both alike. As DrawAgain, an untimed drawing comes first.
std::optional<std::pair<double, double>> FirstAndSecondDraw(const std::string& path) {
  constexpr int kTurns = 20;
  if (!StartLibrary()) return std::nullopt;
  std::vector<uint32_t> pixels(size_t{kWidth} * kHeight, 0x00FFFFFF);
  HDC dc = CreateSurfaceDC(pixels.data(), kWidth, kHeight, kWidth * 4);
  const RECT destination{0, 0, kWidth, kHeight};
  // Times one DRAWPAGE call on a clock that never goes back, and returns the seconds, or nothing
  // if the drawing failed.
  const auto draw = [&](void* drawing) {
    const auto start = std::chrono::steady_clock::now();
    const bool drawn = DRAWPAGE(drawing, dc, &destination, nullptr, 1, 1) != 0;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return drawn ? std::optional(took.count()) : std::nullopt;
  };
  std::optional<std::pair<double, double>> fastest;
  bool failed = false;
  // Turn -1 is the untimed one: it goes through the same steps but its times are dropped below. 21
  // loads therefore give 20 counted turns.
  for (int turn = -1; turn < kTurns && !failed; ++turn) {
    void* drawing = LOADDRAWING(path.c_str());
    // Each step needs the one before: without a drawing there is no first time, and without a
    // first no second. An empty second therefore stands for a failure of any of the three.
    const auto first = drawing ? draw(drawing) : std::nullopt;
    const auto second = first ? draw(drawing) : std::nullopt;
    if (drawing) FREEDRAWING(drawing);
    failed = !second;
    if (failed || turn < 0) continue;
    // The first counted turn sets the pair, and later ones lower each side by itself. Turns of (5,
    // 4) and (6, 3) leave (5, 3), so the two numbers may come from different turns.
    fastest = fastest
                  ? std::pair(std::min(fastest->first, *first), std::min(fastest->second, *second))
                  : std::pair(*first, *second);
  }
  DeleteDC(dc);
  StopLibrary();
  // A failure in a late turn discards the times already gathered, so a result always rests on all
  // the turns.
  return failed ? std::nullopt : fastest;
}

std::optional<std::pair<double, double>> SecondAndFirstDraw(const std::string& path) {
  const auto both = FirstAndSecondDraw(path);
  // The same measurement with its sides exchanged, so that the second drawing becomes the measured
  // side and the first its baseline.
  return both ? std::optional(std::pair(both->second, both->first)) : std::nullopt;
}

void DrawCrowd(benchmark::State& state, size_t count) { DrawAgain(state, CrowdOf(count).drawing); }

void WriteCrowd(benchmark::State& state, size_t count) {
  const Crowd& crowd = CrowdOf(count);
  const TemporaryFolder folder;
  if (!StartLibrary()) return state.SkipWithError("the library cannot start");
  // Writes from the object list kept since the crowd was made, so no loading is timed. Each pass
  // replaces the same copy.
  for (auto _ : state)
    if (!WriteDrawing(folder / "copy.kq8", crowd.objects)) state.SkipWithError("write");
  StopLibrary();
}

std::optional<double> RsvgPeak(size_t count) {
  const TemporaryFolder folder;
  return PeakResidentBytes(RsvgCommand(CrowdOf(count), folder));
}

// The rich page: 1920 x 1080 pixels at 100 world units to the pixel, less the margin of 2.
constexpr int kPageColumns = 1920;
constexpr int kPageRows = 1080;
constexpr int32_t kUnitsPerPixel = 100;
// (1920 - 4) * 100 by (1080 - 4) * 100 gives 191,600 x 107,600 world units, which fill the picture
// less its margins at exactly 100 units to the pixel.
constexpr LongRect kPage{0, 0, (kPageColumns - 4) * kUnitsPerPixel,
                         (kPageRows - 4) * kUnitsPerPixel};
// Where each part of the page lies, in pixels from its top left corner.
constexpr LongRect kRadialPlace{60, 60, 460, 460};
constexpr LongRect kSquaresPlace{520, 80, 860, 420};
constexpr LongRect kLinesPlace{40, 560, 900, 1040};
constexpr LongRect kBitmapPlace{920, 60, 1400, 420};
constexpr LongRect kScenePlace{1440, 40, 1880, 480};
constexpr LongRect kTextPlace{960, 560, 1880, 1040};
constexpr int kWideLines = 40;
// Must be at least 2, since the spacing of the corners is divided by one less than this.
constexpr int kWideLinePoints = 8;
constexpr int32_t kWideLineWidth = 12;
constexpr int kImageColumns = 400;
constexpr int kImageRows = 300;
constexpr size_t kCharacters = 2000;
constexpr int32_t kTextHeight = 12;

// Takes a place in pixels to world units: 60, 60, 460, 460 becomes 6,000, 6,000, 46,000, 46,000.
// The Cairo functions use the same places as pixels, without this step.
LongRect World(LongRect pixels) {
  return {pixels.left * kUnitsPerPixel, pixels.top * kUnitsPerPixel, pixels.right * kUnitsPerPixel,
          pixels.bottom * kUnitsPerPixel};
}

// The corners of the wide polylines, in pixels: zigzags across their place.
std::vector<std::vector<LongPoint>> WideLinePoints() {
  std::vector<std::vector<LongPoint>> lines;
  const int32_t width = kLinesPlace.right - kLinesPlace.left;
  const int32_t height = kLinesPlace.bottom - kLinesPlace.top;
  for (int i = 0; i < kWideLines; ++i) {
    std::vector<LongPoint> points;
    for (int k = 0; k < kWideLinePoints; ++k)
      points.push_back({kLinesPlace.left + 20 + k * (width - 40) / (kWideLinePoints - 1),
                        kLinesPlace.top + 20 + (i * 11 + (k % 2) * 60) % (height - 40)});
    lines.push_back(std::move(points));
  }
  return lines;
}

// A 24-bit picture of colour ramps, as the DIB stores it: bottom row first, blue first.
Bytes ImageBits() {
  Bytes bits;
  // Rows of a DIB are padded to multiples of 4 bytes. 400 pixels of 3 bytes make 1,200, which
  // needs no padding; another width may need it, here and where CairoRichPage steps through the
  // rows.
  for (int y = 0; y < kImageRows; ++y)
    for (int x = 0; x < kImageColumns; ++x)
      bits.insert(bits.end(), {uint8_t(x * y), uint8_t(y * 255 / kImageRows),
                               uint8_t(x * 255 / kImageColumns)});
  return bits;
}

RefPtr<CDrawingObject> GradientShape(RefPtr<CPathPrimitive> outline, const GradientSpec& spec) {
  auto shape = MakeRef<CPathShape>(std::move(outline));
  const auto fill = Record<CFill>(CGradientFill(spec), kAttributeCodeFill);
  // Without an outline only the gradient is drawn, as on the Cairo page, where these shapes are
  // filled and not stroked.
  const auto noLine = Record<CLineStyle>(CNullLineStyle(), kAttributeCodeLineStyle);
  shape->SetFill(&fill, 0);
  shape->SetLineStyle(&noLine, 0);
  return shape;
}

// The linear gradient covers the whole page and goes in first, beneath everything that RichPage
// adds later. One spec is filled anew for each shape.
void AddGradients(CObjectList& objects) {
  GradientSpec spec;
  InitGradientSpec(RgbRecord(250, 250, 255), RgbRecord(120, 160, 220), GRAD_LINEAR, 0, 0, 0, 900, 0,
                   spec);
  objects.AddTail(GradientShape(MakeRef<CRectPrimitive>(kPage, 0), spec));
  InitGradientSpec(RgbRecord(255, 230, 0), RgbRecord(200, 20, 40), GRAD_RADIAL, 0, 40, 40, 0, 0,
                   spec);
  objects.AddTail(GradientShape(MakeRef<CEllipsePrimitive>(World(kRadialPlace)), spec));
  InitGradientSpec(RgbRecord(255, 140, 0), RgbRecord(200, 0, 200), GRAD_TYPE2, 0, 50, 50, 150, 0,
                   spec);
  objects.AddTail(GradientShape(MakeRef<CRectPrimitive>(World(kSquaresPlace), 0), spec));
}

void AddWideLines(CObjectList& objects) {
  CGeometricLineStyle pen;
  // 12 pixels at 100 units make a pen 1,200 units wide; both entries get the same width.
  pen.widths[0] = pen.widths[1] = kWideLineWidth * kUnitsPerPixel;
  int i = 0;
  for (auto points : WideLinePoints()) {
    // The points are a copy, scaled in place from pixels to world units; CairoWideLines uses them
    // unscaled.
    for (LongPoint& p : points) p = {p.x * kUnitsPerPixel, p.y * kUnitsPerPixel};
    pen.fill = std::make_unique<CSolidFill>(RgbRecord(uint8_t(i * 6), 60, uint8_t(255 - i * 6)));
    auto line = MakeRef<CPathShape>(MakeRef<CPolyPrimitive>(0, points, false));
    const auto record = Record<CLineStyle>(pen, kAttributeCodeLineStyle);
    line->SetLineStyle(&record, 0);
    objects.AddTail(line);
    ++i;
  }
}

void AddBitmap(CObjectList& objects) {
  // The size must agree with what ImageBits produces. The 400 x 300 pixels are placed on 480 x
  // 360, an enlargement of 1.2 both ways.
  const DibHeader header{.width = kImageColumns, .height = kImageRows, .bitsPerPixel = 24};
  CDibImage image(header, nullptr, ImageBits());
  objects.AddTail(MakeRef<CBitmapObject>(MakeRef<CBitmapPayload>(image),
                                         LongRect{0, 0, kImageColumns, kImageRows},
                                         World(kBitmapPlace), kRopSourceCopy));
}

void AddText(CObjectList& objects) {
  // The same height and the same words go into CairoText, so that both pages set a like amount of
  // text.
  const FontRecord font = TestFont(kTextHeight * kUnitsPerPixel);
  const ParagraphFormat paragraph;
  const auto black = Record<CFill>(CSolidFill(kBlackColor), kAttributeCodeFill);
  const auto body =
      MakeRef<CTextBody>(Words(kCharacters).c_str(), &font, &black, nullptr, nullptr, &paragraph,
                         nullptr, MakeRef<CRectPrimitive>(World(kTextPlace), 0));
  objects.AddTail(MakeRef<CTextObject>(body));
}

// The lit ring of the scene drawing, moved and scaled into its place.
[[nodiscard]] bool AddScene(CObjectList& objects) {
  CDrawingDocument document;
  // The name has to be set before loading, as LoadDrawingSections is given only the document to
  // find the file by.
  document.SetFileName(DrawingPath("scene-revolved-image.kq8"));
  if (!LoadDrawingSections(document, {})) return false;
  CSheet* sheet = FindCurrentSheet(document);
  if (!sheet) return false;
  LongRect bounds{};
  GetPageContentBounds(*sheet, nullptr, bounds);
  const LongRect place = World(kScenePlace);
  // The smaller of the two ratios keeps the proportions and fits the content inside its place. The
  // place is 44,000 units square, so content of 88,000 x 22,000 gets min(0.5, 2), which is 0.5.
  const double scale = std::min(double(place.right - place.left) / (bounds.right - bounds.left),
                                double(place.bottom - place.top) / (bounds.bottom - bounds.top));
  // The offsets take the content's top left corner to that of the place: bounds.left * scale plus
  // the offset is place.left. Content narrower or lower than its place is therefore not centred.
  const CMatrix matrix{
      scale, 0, 0, scale, place.left - bounds.left * scale, place.top - bounds.top * scale};
  for (const auto& layer : sheet->layers())
    for (const auto& object : layer->objects()) {
      // Changes the loaded object itself and not a copy; the document it came from is not used
      // again.
      object->Transform(matrix);
      objects.AddTail(object);
    }
  return true;
}

// Written once, when first asked for.
const std::string& RichPage() {
  // Declared before the path, whose initialiser writes into this folder.
  static const TemporaryFolder folder;
  static const std::string path = [] {
    // Starts and stops the library by itself, so callers ask for the page before they start the
    // library for their own work.
    if (!StartLibrary()) throw std::runtime_error("cannot start the library");
    CObjectList objects;
    AddGradients(objects);
    AddWideLines(objects);
    AddBitmap(objects);
    AddText(objects);
    // If the scene cannot be added, nothing is written, so a page lacking it is never measured.
    const bool made = AddScene(objects) && WriteDrawing(folder / "rich.kq8", objects);
    StopLibrary();
    // Thrown only after the library has been stopped. An exception leaves the static path
    // uninitialised, and the next call builds the page again.
    if (!made) throw std::runtime_error("cannot write the rich page");
    return folder / "rich.kq8";
  }();
  return path;
}

void RedrawRichPage(benchmark::State& state) {
  const std::string& path = RichPage();
  if (!StartLibrary()) return state.SkipWithError("the library cannot start");
  std::vector<uint32_t> pixels(size_t{kPageColumns} * kPageRows, 0x00FFFFFF);
  HDC dc = CreateSurfaceDC(pixels.data(), kPageColumns, kPageRows, kPageColumns * 4);
  void* drawing = LOADDRAWING(path.c_str());
  const RECT destination{0, 0, kPageColumns, kPageRows};
  // Unlike DrawAgain, nothing is drawn before the loop, so the first pass includes whatever only a
  // first drawing costs.
  for (auto _ : state)
    if (!drawing || !DRAWPAGE(drawing, dc, &destination, nullptr, 1, 1))
      state.SkipWithError("draw");
  if (drawing) FREEDRAWING(drawing);
  DeleteDC(dc);
  StopLibrary();
}

void CairoGradients(cairo_t* cairo) {
  // Runs from 2 to 1,918, the page without its margins, with the two colours that AddGradients
  // gives its linear gradient.
  cairo_pattern_t* linear = cairo_pattern_create_linear(2, 0, kPageColumns - 2, 0);
  cairo_pattern_add_color_stop_rgb(linear, 0, 250 / 255.0, 250 / 255.0, 1);
  cairo_pattern_add_color_stop_rgb(linear, 1, 120 / 255.0, 160 / 255.0, 220 / 255.0);
  cairo_set_source(cairo, linear);
  cairo_rectangle(cairo, 2, 2, kPageColumns - 4, kPageRows - 4);
  cairo_fill(cairo);
  cairo_pattern_destroy(linear);
  // Cairo has no gradient of squares: a second radial one stands in for it.
  for (const bool disc : {true, false}) {
    const LongRect& place = disc ? kRadialPlace : kSquaresPlace;
    const double cx = (place.left + place.right) / 2.0;
    const double cy = (place.top + place.bottom) / 2.0;
    // Half the width serves as radius, so both places are taken to be square: 200 for the disc and
    // 170 for the squares.
    const double r = (place.right - place.left) / 2.0;
    cairo_pattern_t* radial = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(radial, 0, 1, 230 / 255.0, 0);
    cairo_pattern_add_color_stop_rgb(radial, 1, 200 / 255.0, 20 / 255.0, 40 / 255.0);
    cairo_set_source(cairo, radial);
    if (disc) {
      cairo_arc(cairo, cx, cy, r, 0, 2 * std::numbers::pi);
    } else {
      // The corners lie farther out than the radius. Cairo extends a gradient with its last colour
      // by default, so they are filled too.
      cairo_rectangle(cairo, place.left, place.top, place.right - place.left,
                      place.bottom - place.top);
    }
    cairo_fill(cairo);
    cairo_pattern_destroy(radial);
  }
}

void CairoWideLines(cairo_t* cairo) {
  cairo_set_line_width(cairo, kWideLineWidth);
  cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
  int i = 0;
  for (const auto& points : WideLinePoints()) {
    // With no current point, the first call acts as a move. The stroke below clears the path, so
    // the next polyline starts by itself and is not joined to this one.
    for (const LongPoint& p : points) cairo_line_to(cairo, p.x, p.y);
    cairo_set_source_rgb(cairo, i * 6 / 255.0, 60 / 255.0, (255 - i * 6) / 255.0);
    cairo_stroke(cairo);
    ++i;
  }
}

void CairoBitmap(cairo_t* cairo, cairo_surface_t* image) {
  // Clip, translation and scale all last until the restore below; without it the scene and the
  // text would be clipped to the bitmap's place.
  cairo_save(cairo);
  cairo_rectangle(cairo, kBitmapPlace.left, kBitmapPlace.top,
                  kBitmapPlace.right - kBitmapPlace.left, kBitmapPlace.bottom - kBitmapPlace.top);
  cairo_clip(cairo);
  cairo_translate(cairo, kBitmapPlace.left, kBitmapPlace.top);
  cairo_scale(cairo, double(kBitmapPlace.right - kBitmapPlace.left) / kImageColumns,
              double(kBitmapPlace.bottom - kBitmapPlace.top) / kImageRows);
  cairo_set_source_surface(cairo, image, 0, 0);
  // The filter belongs to the current source pattern, so it can be set only after the surface has
  // become the source. Nearest takes single pixels without blending them.
  cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_NEAREST);
  cairo_paint(cairo);
  cairo_restore(cairo);
}

// The ring lit pixel by pixel, on the white of its drawing, stands as a shaded ring.
void CairoScene(cairo_t* cairo) {
  cairo_set_source_rgb(cairo, 1, 1, 1);
  cairo_rectangle(cairo, kScenePlace.left, kScenePlace.top + 40,
                  kScenePlace.right - kScenePlace.left, kScenePlace.bottom - kScenePlace.top - 110);
  cairo_fill(cairo);
  const double cx = (kScenePlace.left + kScenePlace.right) / 2.0;
  const double cy = (kScenePlace.top + kScenePlace.bottom) / 2.0;
  const double r = (kScenePlace.right - kScenePlace.left) / 2.0;
  cairo_pattern_t* light = cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r);
  cairo_pattern_add_color_stop_rgb(light, 0, 0.85, 0.68, 0.2);
  cairo_pattern_add_color_stop_rgb(light, 1, 0.3, 0.22, 0.02);
  cairo_set_source(cairo, light);
  // Both circles run the same way round, so the default winding rule would fill the hole; even-odd
  // leaves it open.
  cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_save(cairo);
  cairo_translate(cairo, cx, cy);
  // Flattens the circles to ellipses: the outer one has half axes of 220 and 121 pixels, and the
  // hole is 0.55 of that.
  cairo_scale(cairo, 1, 0.55);
  cairo_arc(cairo, 0, 0, r, 0, 2 * std::numbers::pi);
  // Without a new sub-path, Cairo would join the end of the outer circle to the start of the inner
  // one by a line.
  cairo_new_sub_path(cairo);
  cairo_arc(cairo, 0, 0, r * 0.55, 0, 2 * std::numbers::pi);
  // Only the transformation goes back. The path is not part of the saved state and keeps its
  // flattened shape for the fill.
  cairo_restore(cairo);
  cairo_fill(cairo);
  cairo_pattern_destroy(light);
}

void CairoText(cairo_t* cairo) {
  cairo_font_options_t* options = cairo_font_options_create();
  // The context's own anti-aliasing setting does not reach text, so it is turned off in the font
  // options as well.
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
  cairo_set_font_options(cairo, options);
  // The context has taken a copy of the options, so they can go at once.
  cairo_font_options_destroy(options);
  cairo_select_font_face(cairo, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                         CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cairo, kTextHeight);
  cairo_set_source_rgb(cairo, 0, 0, 0);
  // Lines broken at the last space that fits, as the frame breaks them.
  const std::string text = Words(kCharacters);
  const double width = kTextPlace.right - kTextPlace.left;
  // Cairo places text by its baseline, so the first line starts one text height below the top, at
  // 572; each further line is 13.8 pixels lower.
  double y = kTextPlace.top + kTextHeight;
  for (size_t start = 0; start < text.size(); y += kTextHeight * 1.15) {
    size_t end = text.size();
    cairo_text_extents_t extents;
    for (;;) {
      const std::string line = text.substr(start, end - start);
      cairo_text_extents(cairo, line.c_str(), &extents);
      if (extents.x_advance <= width) break;
      // Starts with all the text that is left and drops a word at a time until the line fits. In
      // "aa bb cc" the end goes from 8 to 5 and then to 2; searching from end - 1 passes over the
      // space found before.
      const size_t space = text.rfind(' ', end - 1);
      end = space == std::string::npos || space <= start ? end - 1 : space;
    }
    cairo_move_to(cairo, kTextPlace.left, y);
    cairo_show_text(cairo, text.substr(start, end - start).c_str());
    // Steps over the space at the break. After the last line this passes the text's size and ends
    // the loop.
    start = end + 1;
  }
}

void CairoRichPage(benchmark::State& state) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPageColumns, kPageRows);
  cairo_surface_t* image =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, kImageColumns, kImageRows);
  const Bytes bits = ImageBits();
  // Cairo requires a flush before the pixels are written directly and, after the loop, a mark that
  // they have changed.
  cairo_surface_flush(image);
  for (int y = 0; y < kImageRows; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image) +
                                            y * cairo_image_surface_get_stride(image));
    // The DIB's last row is the picture's top one: y 0 reads from row 299, at byte 358,800.
    const uint8_t* source = &bits[size_t(kImageRows - 1 - y) * kImageColumns * 3];
    // Blue, green and red bytes become one word with red highest: 1, 2, 3 gives 0x030201. The
    // highest byte is unused in this format.
    for (int x = 0; x < kImageColumns; ++x, source += 3)
      row[x] = uint32_t(source[2]) << 16 | source[1] << 8 | source[0];
  }
  cairo_surface_mark_dirty(image);
  for (auto _ : state) {
    // A new context each pass starts from default settings, so the fill rule and fonts of one pass
    // do not carry into the next. The surface is kept and painted white first.
    cairo_t* cairo = cairo_create(surface);
    cairo_set_antialias(cairo, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_paint(cairo);
    CairoGradients(cairo);
    CairoWideLines(cairo);
    CairoBitmap(cairo, image);
    CairoScene(cairo);
    CairoText(cairo);
    cairo_destroy(cairo);
  }
  cairo_surface_destroy(image);
  cairo_surface_destroy(surface);
}

// The crowd is requested inside the functions, so it is built when they run and not while the
// constants are constructed.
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

// One shape: the white page alone, in both.
const TurnsComparison kOneShape(
    "One shape from KQ8 to PNG, whole process of kq8host draw : rsvg-convert",
    [] { return WholeProcesses(0, false); }, 0.5);
const Comparison kLoadGrowth(
    "100,000 figures loaded : 10,000", [](benchmark::State& state) { LoadCrowd(state, 100'000); },
    [](benchmark::State& state) { LoadCrowd(state, 10'000); }, 12.0);
const Comparison kDrawGrowth(
    "100,000 figures drawn : 10,000", [](benchmark::State& state) { DrawCrowd(state, 100'000); },
    [](benchmark::State& state) { DrawCrowd(state, 10'000); }, 12.0);
const Comparison kWriteGrowth(
    "100,000 figures written : 10,000", [](benchmark::State& state) { WriteCrowd(state, 100'000); },
    [](benchmark::State& state) { WriteCrowd(state, 10'000); }, 12.0);
// Both sides draw the same loaded drawing, so at a limit of 1.0 the second drawing may not be
// slower than the first.
const TurnsComparison kSecondDraw(
    "20,000 figures, a second DRAWPAGE : the first",
    [] { return SecondAndFirstDraw(CrowdOf(20'000).drawing); }, 1.0);
// A first DRAWPAGE measures every object once before it draws; that may cost a fifth more.
const TurnsComparison kFirstDraw(
    "20,000 figures, a first DRAWPAGE : the second",
    [] { return FirstAndSecondDraw(CrowdOf(20'000).drawing); }, 1.2);
const TurnsComparison kFirstSampleDraw(
    "The sample's text, a first DRAWPAGE : the second",
    [] { return FirstAndSecondDraw(SourcePath("samples/poster.kq8")); }, 1.2);

// Whole processes, start-up and all.
const TurnsComparison kCrowdProcess(
    "20,000 figures to PNG, whole process of kq8host draw : rsvg-convert",
    [] { return WholeProcesses(20'000, false); }, 0.2);
const TurnsComparison kOneShapeEps(
    "One shape to EPS, whole process of kq8host eps : rsvg-convert -f eps",
    [] { return WholeProcesses(0, true); }, 0.7);
// The same measurement as at 20,000 figures, with the limit lowered from 1.0 to 0.3 for the larger
// crowd.
const MemoryComparison kLargeCrowdMemory(
    "200,000 figures to PNG, peak memory of kq8host draw : of rsvg-convert",
    [] { return Kq8hostPeak(200'000); }, [] { return RsvgPeak(200'000); }, 0.3);

const Comparison kRichPage(
    "Rich page redrawn at 1920 x 1080 : a like page in Cairo, no antialiasing", RedrawRichPage,
    CairoRichPage, 1.0);

}  // namespace
}  // namespace crv
