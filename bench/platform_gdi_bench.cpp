// Device contexts over our own pixels: solid fills and blits against memset and memcpy of the same
// bytes, small polygons against Cairo without anti-aliasing, and the costs that must not grow with
// a region's size, with the number of live objects, or with a shape's distance from the clip.
#include <cairo.h>

#include <cstring>
#include <random>
#include <vector>

#include "comparison.h"
#include "crvrendr/gdi.h"

namespace crv {
namespace {

constexpr int kSize = 2000;
constexpr size_t kStride = kSize * sizeof(uint32_t);
constexpr COLORREF kFillColor = RGB(40, 120, 200);
constexpr COLORREF kPenColor = RGB(10, 10, 10);

// A context over pixels it does not own, deleted with them.
class Surface {
 public:
  Surface()
      : pixels_(static_cast<size_t>(kSize) * kSize),
        dc_(CreateSurfaceDC(pixels_.data(), kSize, kSize, kStride)) {}
  ~Surface() { DeleteDC(dc_); }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  HDC dc() const { return dc_; }
  uint32_t* pixels() { return pixels_.data(); }
  size_t bytes() const { return pixels_.size() * sizeof(uint32_t); }

 private:
  std::vector<uint32_t> pixels_;
  HDC dc_;
};

// Fill and blit.

void FillSurface(benchmark::State& state) {
  Surface surface;
  const HBRUSH brush = CreateSolidBrush(kFillColor);
  SelectObject(surface.dc(), brush);
  for (auto _ : state) {
    PatBlt(surface.dc(), 0, 0, kSize, kSize, PATCOPY);
    benchmark::ClobberMemory();
  }
  DeleteObject(brush);
}

void SetBytes(benchmark::State& state) {
  std::vector<uint32_t> pixels(static_cast<size_t>(kSize) * kSize);
  for (auto _ : state) {
    std::memset(pixels.data(), 0x5a, pixels.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
}

void BlitSurface(benchmark::State& state) {
  Surface source;
  Surface destination;
  std::memset(source.pixels(), 0x5a, source.bytes());
  for (auto _ : state) {
    BitBlt(destination.dc(), 0, 0, kSize, kSize, source.dc(), 0, 0, SRCCOPY);
    benchmark::ClobberMemory();
  }
}

void CopyBytes(benchmark::State& state) {
  std::vector<uint32_t> source(static_cast<size_t>(kSize) * kSize, 0x5a5a5a5au);
  std::vector<uint32_t> destination(source.size());
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), source.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
}

// Polygons.

constexpr int kPolygons = 20000;

struct Figure {
  std::vector<POINT> points;
};

// Seeded, so every run and both sides draw the same shapes: 3 to 8 vertices inside a box of 8 to
// 60 pixels, somewhere on the surface.
const std::vector<Figure>& Polygons() {
  static const std::vector<Figure> figures = [] {
    std::mt19937 random(20000);
    std::uniform_int_distribution<int> span(8, 60);
    std::uniform_int_distribution<int> corners(3, 8);
    std::uniform_int_distribution<int> place(0, kSize - 61);
    std::vector<Figure> made(kPolygons);
    for (Figure& figure : made) {
      const int size = span(random);
      const int x = place(random);
      const int y = place(random);
      std::uniform_int_distribution<int> offset(0, size);
      figure.points.resize(static_cast<size_t>(corners(random)));
      for (POINT& point : figure.points)
        point = {static_cast<int16_t>(x + offset(random)),
                 static_cast<int16_t>(y + offset(random))};
    }
    return made;
  }();
  return figures;
}

void DrawPolygons(benchmark::State& state) {
  Surface surface;
  const HBRUSH brush = CreateSolidBrush(kFillColor);
  const HPEN pen = CreatePen(PS_SOLID, 1, kPenColor);
  SelectObject(surface.dc(), brush);
  SelectObject(surface.dc(), pen);
  const std::vector<Figure>& figures = Polygons();
  for (auto _ : state) {
    for (const Figure& figure : figures)
      Polygon(surface.dc(), figure.points.data(), static_cast<int>(figure.points.size()));
    benchmark::ClobberMemory();
  }
  // The last outline drawn runs through its first corner.
  const POINT corner = figures.back().points.front();
  if (GetPixel(surface.dc(), corner.x, corner.y) != kPenColor)
    state.SkipWithError("the polygons were not drawn");
  DeleteObject(brush);
  DeleteObject(pen);
}

void SetSource(cairo_t* cr, COLORREF color) {
  cairo_set_source_rgb(cr, (color & 0xff) / 255.0, ((color >> 8) & 0xff) / 255.0,
                       ((color >> 16) & 0xff) / 255.0);
}

void CairoPolygons(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1.0);
  const std::vector<Figure>& figures = Polygons();
  for (auto _ : state) {
    for (const Figure& figure : figures) {
      // Pixel centres, where a 1-pixel pen runs.
      for (const POINT& point : figure.points) cairo_line_to(cr, point.x + 0.5, point.y + 0.5);
      cairo_close_path(cr);
      SetSource(cr, kFillColor);
      cairo_fill_preserve(cr);
      SetSource(cr, kPenColor);
      cairo_stroke(cr);
    }
    cairo_surface_flush(surface);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// Costs that must stay flat.

// A checkerboard of `side` x `side` squares: side * side rectangles that merge into no fewer.
HRGN Checkerboard(int side) {
  const HRGN region = CreateRectRgn(0, 0, 0, 0);
  const HRGN row = CreateRectRgn(0, 0, 0, 0);
  const HRGN square = CreateRectRgn(0, 0, 0, 0);
  for (int y = 0; y < side; ++y) {
    SetRectRgn(row, 0, 0, 0, 0);
    for (int x = 0; x < side; ++x) {
      const int left = 2 * x * 8 + (y % 2) * 8;
      SetRectRgn(square, left, y * 8, left + 8, y * 8 + 8);
      CombineRgn(row, row, square, RGN_OR);
    }
    CombineRgn(region, region, row, RGN_OR);
  }
  DeleteObject(row);
  DeleteObject(square);
  return region;
}

void SelectClip(benchmark::State& state, int side) {
  Surface surface;
  const HRGN region = Checkerboard(side);
  // The clip must really be the checkerboard: its last square is visible, the gap after it is not.
  const int lastLeft = 2 * (side - 1) * 8 + ((side - 1) % 2) * 8;
  const int lastTop = (side - 1) * 8;
  SelectClipRgn(surface.dc(), region);
  if (!PtVisible(surface.dc(), lastLeft, lastTop) ||
      PtVisible(surface.dc(), lastLeft + 8, lastTop)) {
    state.SkipWithError("the checkerboard is not the clip");
    DeleteObject(region);
    return;
  }
  for (auto _ : state) {
    SelectClipRgn(surface.dc(), region);
    SelectClipRgn(surface.dc(), nullptr);
  }
  DeleteObject(region);
}

void SelectWithObjectsAlive(benchmark::State& state, int alive) {
  Surface surface;
  std::vector<HGDIOBJ> objects;
  for (int i = 0; i < alive; ++i)
    objects.push_back(i % 2
                          ? static_cast<HGDIOBJ>(CreateSolidBrush(static_cast<COLORREF>(i)))
                          : static_cast<HGDIOBJ>(CreatePen(PS_SOLID, 1, static_cast<COLORREF>(i))));
  // The same few pens and brushes are selected whatever else exists.
  constexpr int kSelected = 8;
  for (auto _ : state)
    for (int i = 0; i < kSelected; ++i) SelectObject(surface.dc(), objects[static_cast<size_t>(i)]);
  for (const HGDIOBJ object : objects) DeleteObject(object);
}

constexpr RECT kClip = {100, 100, 600, 600};

// One 40-pixel polygon, moved by `offset`, drawn into the clip.
void PolygonAgainstClip(benchmark::State& state, int offset) {
  Surface surface;
  const HBRUSH brush = CreateSolidBrush(kFillColor);
  const HPEN pen = CreatePen(PS_SOLID, 1, kPenColor);
  SelectObject(surface.dc(), brush);
  SelectObject(surface.dc(), pen);
  IntersectClipRect(surface.dc(), kClip.left, kClip.top, kClip.right, kClip.bottom);
  std::vector<POINT> points = {{300, 300}, {340, 310}, {330, 340}, {305, 335}, {290, 320}};
  for (POINT& point : points)
    point = {static_cast<int16_t>(point.x + offset), static_cast<int16_t>(point.y + offset)};
  for (auto _ : state) Polygon(surface.dc(), points.data(), static_cast<int>(points.size()));
  DeleteObject(brush);
  DeleteObject(pen);
}

const Comparison kFill("Solid fill, 2000 x 2000 : memset of its bytes", FillSurface, SetBytes, 1.5);
const Comparison kBlit("SRCCOPY blit, 2000 x 2000 : memcpy of its bytes", BlitSurface, CopyBytes,
                       1.5);
const Comparison kPolygon("20,000 filled, outlined polygons of 8-60 px : Cairo, no anti-aliasing",
                          DrawPolygons, CairoPolygons, 1.0);
const Comparison kClipSize(
    "SelectClipRgn of 10,000 rectangles : of 1 rectangle",
    [](benchmark::State& state) { SelectClip(state, 100); },
    [](benchmark::State& state) { SelectClip(state, 1); }, 1.5);
const Comparison kObjectsAlive(
    "SelectObject, 100,000 objects alive : 10 alive",
    [](benchmark::State& state) { SelectWithObjectsAlive(state, 100000); },
    [](benchmark::State& state) { SelectWithObjectsAlive(state, 10); }, 1.5);
const Comparison kFarOutside(
    "Polygon 20,000 px outside the clip : one inside it",
    [](benchmark::State& state) { PolygonAgainstClip(state, 20000); },
    [](benchmark::State& state) { PolygonAgainstClip(state, 0); }, 1.0);

}  // namespace
}  // namespace crv
