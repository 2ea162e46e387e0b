#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "geometry/point_kernels.h"
#include "raster/shape_filling.h"
#include "raster/span_chains.h"
#include "raster/span_rects.h"
#include "support/raster/span_mask.h"

namespace crv {
namespace {

class RectRecorder final : public CSpanRectList {
 public:
  std::vector<LongRect> rects;

 protected:
  bool EmitRect(const LongRect& rect) override {
    rects.push_back(rect);
    return true;
  }
};

class PolygonRecorder final : public CSpanChainList {
 public:
  explicit PolygonRecorder(bool transposed = false) : CSpanChainList(transposed) {}
  std::vector<std::vector<LongPoint>> polygons;

 protected:
  bool EmitPolygon(std::span<const LongPoint> points) override {
    polygons.emplace_back(points.begin(), points.end());
    return true;
  }
};

TEST(SpanRects, StackedSpansOfOneExtentMerge) {
  RectRecorder list;
  for (int y = 0; y <= 4; ++y) ASSERT_TRUE(list.AddSpan(0, 9, y));
  EXPECT_TRUE(list.rects.empty());
  ASSERT_TRUE(list.Flush());
  EXPECT_EQ(list.rects, (std::vector<LongRect>{{0, 0, 9, 4}}));

  RectRecorder narrowing;
  ASSERT_TRUE(narrowing.AddSpan(0, 9, 0));
  ASSERT_TRUE(narrowing.AddSpan(0, 8, 1));
  EXPECT_EQ(narrowing.rects, (std::vector<LongRect>{{0, 0, 9, 0}}));
  ASSERT_TRUE(narrowing.Flush());
  EXPECT_EQ(narrowing.rects.back(), (LongRect{0, 1, 8, 1}));
}

TEST(SpanRects, AnEleventhSpanPushesOutTheRightmost) {
  RectRecorder list;
  for (int i = 0; i < 11; ++i) ASSERT_TRUE(list.AddSpan(i * 10, i * 10 + 5, 0));
  EXPECT_EQ(list.rects, (std::vector<LongRect>{{90, 0, 95, 0}}));
  ASSERT_TRUE(list.Flush());
  EXPECT_EQ(list.rects.size(), 11u);
  EXPECT_EQ(list.rects.back(), (LongRect{100, 0, 105, 0}));
}

TEST(SpanChains, RowsOfSpansBecomeOneOutline) {
  PolygonRecorder chains;
  for (int y = 0; y <= 4; ++y) ASSERT_TRUE(chains.AddSpan({0, y, 9, y}, y));
  chains.Flush();
  ASSERT_EQ(chains.polygons.size(), 1u);
  EXPECT_EQ(chains.polygons[0], (std::vector<LongPoint>{{0, 0}, {0, 5}, {10, 5}, {10, 0}}));
}

TEST(SpanChains, TransposedColumnsComeBackTransposed) {
  PolygonRecorder chains(true);
  ASSERT_TRUE(chains.AddSpan({5, 0, 5, 9}, 5));
  chains.Flush();
  ASSERT_EQ(chains.polygons.size(), 1u);
  // A column one pixel wide: the simplification may cut its corners, but not leave it.
  EXPECT_EQ(PointsBounds(chains.polygons[0]), (LongRect{5, 0, 6, 10}));
}

TEST(SpanChains, ManyOpenOutlinesLeaveSpansAsRectangles) {
  PolygonRecorder chains;
  for (int i = 0; i < 64; ++i) ASSERT_TRUE(chains.AddSpan({i * 4, 0, i * 4 + 1, 0}, 0));
  ASSERT_TRUE(chains.AddSpan({1000, 0, 1001, 0}, 0));
  ASSERT_EQ(chains.polygons.size(), 1u);
  EXPECT_EQ(chains.polygons[0],
            (std::vector<LongPoint>{{1000, 0}, {1000, 1}, {1002, 1}, {1002, 0}}));
}

TEST(SpanChains, JoinedColumnsGoAroundTheNotch) {
  // Two columns, then a wide span below both.
  PolygonRecorder chains;
  for (int y = 0; y < 4; ++y) {
    ASSERT_TRUE(chains.AddSpan({0, y, 3, y}, y));
    ASSERT_TRUE(chains.AddSpan({8, y, 11, y}, y));
  }
  for (int y = 4; y < 8; ++y) ASSERT_TRUE(chains.AddSpan({0, y, 11, y}, y));
  chains.Flush();
  ASSERT_EQ(chains.polygons.size(), 1u);
  // The outline encloses exactly the spans.
  const CPolyPolygon outline{{chains.polygons[0]}};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool expected = y < 8 && (y >= 4 ? x <= 11 : (x <= 3 || (x >= 8 && x <= 11)));
      EXPECT_EQ(WindingNumber(outline, x + 0.5, y + 0.5) != 0, expected) << x << "," << y;
    }
  }
}

TEST(SpanChains, LongOutlinesLeaveEarlyAndOnesTooLongToJoinLeaveApart) {
  // A span adds 4 points: the 1025th of a column passes 4096 and its outline leaves with it.
  PolygonRecorder column;
  for (int y = 0; y < 2000; ++y) ASSERT_TRUE(column.AddSpan({0, y, 9, y}, y));
  ASSERT_EQ(column.polygons.size(), 1u);
  EXPECT_EQ(PointsBounds(column.polygons[0]), (LongRect{0, 0, 10, 1025}));
  column.Flush();
  ASSERT_EQ(column.polygons.size(), 2u);
  EXPECT_EQ(PointsBounds(column.polygons[1]), (LongRect{0, 1025, 10, 2000}));

  // Two columns of n rows joined by a wide span make one outline of 8n + 4 points, which must
  // fit a point array with its growth slack of 32 (below 8190) when its sides are joined. Past
  // that the right column leaves on its own, and the left one takes the wide span: the two
  // outlines still cover every span.
  const struct {
    int rows;
    std::vector<LongRect> bounds;
  } cases[] = {{1019, {{0, 0, 30, 1020}}}, {1020, {{20, 0, 30, 1020}, {0, 0, 30, 1021}}}};
  for (const auto& [rows, expected] : cases) {
    PolygonRecorder chains;
    for (int y = 0; y < rows; ++y) {
      ASSERT_TRUE(chains.AddSpan({0, y, 9, y}, y));
      ASSERT_TRUE(chains.AddSpan({20, y, 29, y}, y));
    }
    ASSERT_TRUE(chains.AddSpan({0, rows, 29, rows}, rows)) << rows;
    chains.Flush();
    std::vector<LongRect> bounds;
    for (const auto& polygon : chains.polygons) bounds.push_back(PointsBounds(polygon));
    EXPECT_EQ(bounds, expected) << rows;
  }
}

// Random unions of rectangles on a grid of 4, so that their outlines have no one-pixel steps
// that the simplification would cut.
CPolyPolygon RandomBlocks(std::mt19937& random) {
  std::uniform_int_distribution<int> cell(0, 30), size(1, 8);
  CPolyPolygon pp;
  for (int i = 0; i < 6; ++i) {
    const int x = cell(random) * 4, y = cell(random) * 4;
    const int w = size(random) * 4, h = size(random) * 4;
    pp.subpolygons.push_back({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
  }
  return pp;
}

TEST(ShapeFilling, CollectorsCoverExactlyTheSpans) {
  std::mt19937 random(77);
  for (int trial = 0; trial < 40; ++trial) {
    const CPolyPolygon pp = RandomBlocks(random);
    const FillMode mode{.winding = true, .halfOpen = true};
    SpanRecorder filler(mode.winding, mode.halfOpen);
    ASSERT_TRUE(filler.FillPolyPolygon(pp));
    PixelCounts expected(160);
    for (const auto& s : filler.spans) expected.Paint({s.left, s.y, s.right, s.y});

    PixelCounts rects(160);
    ASSERT_TRUE(FillPolyPolygonSpans(
        [&](const LongRect& r) {
          rects.Paint(r);
          return true;
        },
        mode, pp));
    EXPECT_EQ(rects.counts, expected.counts) << trial;

    PixelCounts polygons(160);
    ASSERT_TRUE(FillPolyPolygonAsPolygons(
        [&](std::span<const LongPoint> points) {
          // The outline runs along pixel boundaries: a pixel is inside when its centre is.
          const CPolyPolygon outline{{SubPolygon(points.begin(), points.end())}};
          const LongRect box = PointsBounds(points);
          for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
              if (WindingNumber(outline, x + 0.5, y + 0.5) != 0) polygons.Paint({x, y, x, y});
            }
          }
          return true;
        },
        mode, pp));
    for (int y = 0; y < 160; ++y) {
      for (int x = 0; x < 160; ++x) {
        if (polygons.At(x, y) != expected.At(x, y)) {
          ADD_FAILURE() << trial << " at " << x << "," << y << ": " << polygons.At(x, y);
          return;
        }
      }
    }
  }
}

TEST(ShapeFilling, AStoppedCallbackFailsTheFill) {
  const LongPoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  int calls = 0;
  EXPECT_FALSE(FillPolygonSpans([&](const LongRect&) { return ++calls > 5; }, {}, square));
  EXPECT_FALSE(FillPolygonAsPolygons([](std::span<const LongPoint>) { return false; }, {}, square));
  std::vector<LongRect> rects;
  EXPECT_TRUE(FillPolygonSpans(
      [&](const LongRect& r) {
        rects.push_back(r);
        return true;
      },
      {}, square));
  EXPECT_EQ(rects, (std::vector<LongRect>{{0, 0, 10, 10}}));
}

}  // namespace
}  // namespace crv
