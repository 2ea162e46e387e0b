#include "render/clip/scan_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace crv {
namespace {

using Points = std::vector<LongPoint>;
using Spans = std::vector<std::span<const LongPoint>>;
using Pixels = std::set<std::pair<int32_t, int32_t>>;

class TestFill final : public CFill {
 public:
  explicit TestFill(uint16_t type) : CFill(type) {}
  std::unique_ptr<CFill> Clone() const override { return std::make_unique<TestFill>(*this); }
  void DrawSwatch(CRenderContext&, LongRect, const CLineStyle*) const override {}
};

class TestLine final : public CLineStyle {
 public:
  explicit TestLine(uint16_t kind) : CLineStyle(kind) {}
  std::unique_ptr<CLineStyle> Clone() const override { return std::make_unique<TestLine>(*this); }
};

// Records what reaches the device.
class RecordingConverter final : public CScanConverter {
 public:
  explicit RecordingConverter(int16_t kind, bool vertical = false)
      : CScanConverter(Caps(kind), vertical) {}
  static DeviceCaps Caps(int16_t kind) {
    DeviceCaps caps;
    caps.kind = kind;
    return caps;
  }

  Pixels filled;
  std::vector<Points> polylines;
  std::vector<std::array<int32_t, 6>> transfers;
  const CFill* fill = nullptr;

  bool OutputPolyline(std::span<const LongPoint> points, bool) override {
    polylines.emplace_back(points.begin(), points.end());
    return true;
  }
  bool OutputImageRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy,
                       uint32_t) override {
    transfers.push_back({x, y, w, h, sx, sy});
    return true;
  }
  bool OutputStretchRect(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t) override {
    return true;
  }
  bool OutputPatternRect(int32_t, int32_t, int32_t, int32_t) override { return true; }
  // What the device shows, when it says.
  std::optional<LongRect> shown;
  std::optional<LongRect> VisibleArea() const override { return shown; }
  bool OutputFillRect(const LongRect& r) override {
    EXPECT_NE(fill, nullptr);
    for (int32_t y = r.top; y < r.bottom; ++y) {
      for (int32_t x = r.left; x < r.right; ++x) filled.insert({x, y});
    }
    return true;
  }

 protected:
  void SetOutputFill(const CFill* f) override { fill = f; }
  void SetOutputLineStyle(const CLineStyle*) override {}
};

Points Box(const LongRect& r) {
  return {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
}

Pixels Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Pixels pixels;
  for (int32_t y = top; y <= bottom; ++y) {
    for (int32_t x = left; x <= right; ++x) pixels.insert({x, y});
  }
  return pixels;
}

int16_t Clip(RecordingConverter& converter, const LongRect& r) {
  const Points box = Box(r);
  return converter.AddClipPolyPolygon(Spans{box}, 1);
}

const TestFill kSolid(FT_SOLID);
// Without polygon output a solid fill is stroked; other fills go out as rectangles.
const TestFill kPattern(FT_PATTERN);
const TestLine kNoLine(LS_NONE);

TEST(ScanConverter, FillsReachTheDeviceOnlyInsideTheClip) {
  // A printer set to fill with rectangles.
  RecordingConverter converter(2);
  // Clipping only (nothing is kept as an occluder), without polygon output.
  (void)converter.SetMode(0x02);
  EXPECT_EQ(converter.SetClipRoot(Clip(converter, {0, 0, 49, 49})), kNoClipRoot);
  const Points inside = Box({10, 10, 19, 19}), across = Box({40, 40, 59, 59}),
               outside = Box({100, 100, 120, 120});
  ASSERT_TRUE(converter.FillPolyPolygon(Spans{inside}, nullptr, &kPattern, &kNoLine));
  EXPECT_EQ(converter.filled, Rect(10, 10, 19, 19));
  EXPECT_EQ(converter.fill, nullptr);
  converter.filled.clear();
  ASSERT_TRUE(converter.FillPolyPolygon(Spans{across}, nullptr, &kPattern, &kNoLine));
  EXPECT_EQ(converter.filled, Rect(40, 40, 49, 49));
  converter.filled.clear();
  ASSERT_TRUE(converter.FillPolyPolygon(Spans{outside}, nullptr, &kPattern, &kNoLine));
  EXPECT_TRUE(converter.filled.empty());
  // A repeated closing point changes nothing.
  Points closed = inside;
  closed.push_back(closed.front());
  ASSERT_TRUE(converter.FillPolyPolygon(Spans{closed}, nullptr, &kPattern, &kNoLine));
  EXPECT_EQ(converter.filled, Rect(10, 10, 19, 19));
}

TEST(ScanConverter, PolygonOutputRebuildsTheVisibleShape) {
  RecordingConverter converter(2);
  (void)converter.SetClipRoot(Clip(converter, {0, 0, 49, 49}));
  const Points inside = Box({10, 10, 19, 19});
  ASSERT_TRUE(converter.FillPolyPolygon(Spans{inside}, nullptr, &kSolid, &kNoLine));
  ASSERT_EQ(converter.polylines.size(), 1u);
  // The outline of the pixels, right and bottom exclusive.
  const LongRect bounds = {
      std::min_element(converter.polylines[0].begin(), converter.polylines[0].end(),
                       [](LongPoint a, LongPoint b) { return a.x < b.x; })
          ->x,
      std::min_element(converter.polylines[0].begin(), converter.polylines[0].end(),
                       [](LongPoint a, LongPoint b) { return a.y < b.y; })
          ->y,
      std::max_element(converter.polylines[0].begin(), converter.polylines[0].end(),
                       [](LongPoint a, LongPoint b) { return a.x < b.x; })
          ->x,
      std::max_element(converter.polylines[0].begin(), converter.polylines[0].end(),
                       [](LongPoint a, LongPoint b) { return a.y < b.y; })
          ->y};
  EXPECT_EQ(bounds, (LongRect{10, 10, 20, 20}));
  EXPECT_EQ(converter.polylines[0].size(), 4u);
}

// A circle of `n` points about (cx, cy).
Points Circle(size_t n, double cx, double cy, double r) {
  Points points;
  for (size_t i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * double(i) / double(n);
    points.push_back(
        {int32_t(std::lround(cx + r * std::cos(a))), int32_t(std::lround(cy + r * std::sin(a)))});
  }
  return points;
}

TEST(ScanConverter, ShapesOfManyPointsAreDrawnWhole) {
  // Far more points than a request of 64 KB tables once took (5296): a circle of 9000 points,
  // then a square after it, filled through a clip that cuts the circle's right side. Judged
  // against the circle: inside it less a pixel and a half, and inside the clip, every pixel is
  // filled; beyond it plus a pixel and a half none is.
  RecordingConverter converter(2);
  (void)converter.SetMode(0x02);
  (void)converter.SetClipRoot(Clip(converter, {0, 0, 179, 299}));
  const Points circle = Circle(9000, 100, 100, 90), square = Box({20, 220, 60, 260});
  ASSERT_TRUE(converter.FillPolyPolygon(Spans{circle, square}, nullptr, &kPattern, &kNoLine));
  int wrongInside = 0, wrongOutside = 0;
  for (int32_t y = 0; y < 200; ++y) {
    for (int32_t x = 0; x < 180; ++x) {
      const double d = std::hypot(x + 0.5 - 100, y + 0.5 - 100);
      const bool filled = converter.filled.count({x, y}) > 0;
      wrongInside += d < 88.5 && !filled;
      wrongOutside += d > 91.5 && filled;
    }
  }
  EXPECT_EQ(wrongInside, 0);
  EXPECT_EQ(wrongOutside, 0);
  for (int32_t y = 221; y < 260; ++y)
    for (int32_t x = 21; x < 60; ++x)
      EXPECT_EQ(converter.filled.count({x, y}), 1u) << x << "," << y;
  EXPECT_EQ(converter.filled.count({180, 100}), 0u);

  // A polyline of 6000 points, clipped segment by segment, reaches its end.
  converter.polylines.clear();
  Points line;
  for (int32_t i = 0; i < 6000; ++i) line.push_back({i / 20, 280 + (i & 1)});
  const TestLine pen(LS_PEN);
  ASSERT_TRUE(converter.DrawPolyline(line, nullptr, &pen));
  int32_t furthest = 0;
  for (const Points& piece : converter.polylines)
    for (const LongPoint& p : piece) furthest = std::max(furthest, p.x);
  EXPECT_EQ(furthest, 179);
}

TEST(ScanConverter, NestedClipsIntersect) {
  RecordingConverter converter(2);
  // Clipping only (nothing is kept as an occluder), without polygon output.
  (void)converter.SetMode(0x02);
  const int16_t outer = Clip(converter, {0, 0, 29, 29});
  (void)converter.SetClipRoot(outer);
  const int16_t inner = converter.CombineClipNodes(outer, Clip(converter, {20, 20, 49, 49}), 1);
  ASSERT_GE(inner, 0);
  EXPECT_EQ(converter.SetClipRoot(inner), outer);
  const Points all = Box({0, 0, 59, 59});
  ASSERT_TRUE(converter.FillPolyPolygon(Spans{all}, nullptr, &kPattern, &kNoLine));
  EXPECT_EQ(converter.filled, Rect(20, 20, 29, 29));
  // Back to the outer clip.
  EXPECT_EQ(converter.SetClipRoot(outer), inner);
  converter.filled.clear();
  ASSERT_TRUE(converter.FillPolyPolygon(Spans{all}, nullptr, &kPattern, &kNoLine));
  EXPECT_EQ(converter.filled, Rect(0, 0, 29, 29));
  // A copy is its left operand again.
  const int16_t copy = converter.CombineClipNodes(inner, -1, 5);
  ASSERT_GE(copy, 0);
  EXPECT_EQ(converter.clipNodes()[size_t(copy)].operation, ClipOperation::Intersection);
  EXPECT_EQ(converter.CombineClipNodes(inner, outer, 9), -1);
}

TEST(ScanConverter, OcclusionHidesWhatWasDrawnBefore) {
  RecordingConverter converter(2);
  // Register mode 32: what a fill drew becomes an occluder.
  (void)converter.SetMode(0x20);
  const Points front = Box({0, 0, 9, 9}), back = Box({5, 0, 14, 9});
  ASSERT_TRUE(converter.FillPolyPolygon(Spans{front}, nullptr, &kPattern, &kNoLine));
  converter.filled.clear();
  ASSERT_TRUE(converter.FillPolyPolygon(Spans{back}, nullptr, &kPattern, &kNoLine));
  EXPECT_EQ(converter.filled, Rect(10, 0, 14, 9));
}

TEST(ScanConverter, PlottersFillWithOneStrokePerRow) {
  RecordingConverter plotter(0);
  (void)plotter.SetClipRoot(Clip(plotter, {0, 0, 99, 99}));
  const Points square = Box({10, 10, 14, 13});
  ASSERT_TRUE(plotter.FillPolyPolygon(Spans{square}, nullptr, &kSolid, &kNoLine));
  // The rows alternate, so each stroke starts beside the end of the last: one polyline.
  ASSERT_EQ(plotter.polylines.size(), 1u);
  EXPECT_EQ(
      plotter.polylines[0],
      (Points{{10, 10}, {14, 10}, {14, 11}, {10, 11}, {10, 12}, {14, 12}, {14, 13}, {10, 13}}));
}

TEST(ScanConverter, PolylinesAreClippedSegmentBySegment) {
  RecordingConverter converter(2);
  (void)converter.SetClipRoot(Clip(converter, {0, 0, 9, 9}));
  const TestLine geometric(LS_GEOMETRIC);
  const Points line{{-5, 5}, {20, 5}};
  ASSERT_TRUE(converter.DrawPolyline(line, nullptr, &geometric));
  ASSERT_EQ(converter.polylines.size(), 1u);
  EXPECT_EQ(converter.polylines[0], (Points{{0, 5}, {9, 5}}));
  // One point draws nothing and succeeds.
  EXPECT_TRUE(converter.DrawPolyline(std::span(line).first(1), nullptr, &geometric));
}

TEST(ScanConverter, TransfersArriveInVisiblePieces) {
  RecordingConverter converter(2);
  (void)converter.SetClipRoot(Clip(converter, {5, 0, 100, 100}));
  ASSERT_TRUE(converter.BlitRect(0, 0, 10, 4, 100, 200, 0x00CC0020, false));
  ASSERT_EQ(converter.transfers.size(), 1u);
  EXPECT_EQ(converter.transfers[0], (std::array<int32_t, 6>{5, 0, 4, 3, 105, 200}));
  // With the pre-test a whole transfer goes out as it is.
  (void)converter.SetMode(0x08 | 0x20);
  converter.transfers.clear();
  ASSERT_TRUE(converter.BlitRect(10, 10, 10, 4, 0, 0, 0x00CC0020, false));
  EXPECT_EQ(converter.transfers, (std::vector<std::array<int32_t, 6>>{{10, 10, 9, 3, 0, 0}}));
}

TEST(ScanConverter, ModesFollowTheDevice) {
  EXPECT_EQ(RecordingConverter(0).GetMode(), 0x20 | 0x40);
  EXPECT_EQ(RecordingConverter(1).GetMode(), 0x01 | 0x02 | 0x10);
  RecordingConverter other(2);
  EXPECT_EQ(other.GetMode(), 0x01 | 0x20 | 0x40);
  EXPECT_EQ(other.SetMode(0x02), 0x01 | 0x20);
  // Register mode 0 with bit 1: 16.
  EXPECT_EQ(other.GetMode(), 0x02 | 0x10);
}

// Every pixel that the polylines pass through, walked one 8-neighbour step at a time.
Pixels Traced(const std::vector<Points>& polylines) {
  Pixels pixels;
  for (const Points& line : polylines) {
    for (size_t i = 0; i < line.size(); ++i) {
      LongPoint p = line[i];
      pixels.insert({p.x, p.y});
      if (i + 1 == line.size()) break;
      const LongPoint q = line[i + 1];
      while (p != q) {
        p.x += (q.x > p.x) - (q.x < p.x);
        p.y += (q.y > p.y) - (q.y < p.y);
        pixels.insert({p.x, p.y});
      }
    }
  }
  return pixels;
}

// A ring of edges about a pixel long, many of them of no length at all, outlined through a clip
// over its left half as a metafile's converter does it (segment by segment, the clip's mode):
// every vertex on the visible side is the end pixel of an edge, and some piece covers it.
TEST(ScanConverter, ClippedOutlinesKeepTheirShortEdges) {
  const TestLine pen(LS_PEN);
  const TestFill none(FT_NONE);
  for (const bool vertical : {false, true})
    for (size_t n : {500u, 2000u, 6000u}) {
      RecordingConverter converter(2, vertical);
      (void)converter.SetMode(0x43);
      converter.shown = LongRect{0, 0, 2000, 2000};
      (void)converter.SetClipRoot(Clip(converter, {0, 0, 400, 800}));
      const Points ring = Circle(n, 400, 400, 320);
      ASSERT_TRUE(converter.FillPolyPolygon(Spans{ring}, nullptr, &none, &pen));
      const Pixels ink = Traced(converter.polylines);
      size_t missing = 0;
      for (const LongPoint& p : ring) missing += p.x <= 400 && !ink.count({p.x, p.y});
      EXPECT_EQ(missing, 0u) << n << " points, vertical " << vertical << ", "
                             << converter.polylines.size() << " pieces";
    }
}

}  // namespace
}  // namespace crv
