#include "raster/polygon_filler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "support/raster/span_mask.h"

namespace crv {
namespace {

using Span = SpanRecorder::Span;

std::vector<Span> Fill(const CPolyPolygon& pp, bool winding, bool halfOpen) {
  SpanRecorder recorder(winding, halfOpen);
  EXPECT_TRUE(recorder.FillPolyPolygon(pp));
  return recorder.spans;
}

std::vector<Span> Rows(int first, int last, int left, int right) {
  std::vector<Span> spans;
  for (int y = first; y <= last; ++y) spans.push_back({left, right, y});
  return spans;
}

const CPolyPolygon kSquare{{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}};

TEST(PolygonFiller, SquaresFollowThePixelConvention) {
  EXPECT_EQ(Fill(kSquare, false, false), Rows(0, 10, 0, 10));
  EXPECT_EQ(Fill(kSquare, false, true), Rows(0, 9, 0, 9));
  EXPECT_EQ(Fill(kSquare, true, true), Rows(0, 9, 0, 9));
  // The same square the other way round, and starting elsewhere.
  const CPolyPolygon reversed{{{{0, 10}, {10, 10}, {10, 0}, {0, 0}}}};
  EXPECT_EQ(Fill(reversed, true, false), Rows(0, 10, 0, 10));
}

TEST(PolygonFiller, FlatPolygonsPaintOnlyInclusively) {
  const CPolyPolygon flat{{{{5, 3}, {9, 3}, {-2, 3}}}};
  EXPECT_EQ(Fill(flat, false, false), (std::vector<Span>{{-2, 9, 3}}));
  EXPECT_EQ(Fill(flat, false, true), std::vector<Span>{});
  EXPECT_EQ(Fill({}, false, false), std::vector<Span>{});
}

TEST(PolygonFiller, ShallowEdgesCoverEveryPixelTheyCross) {
  EXPECT_EQ(EdgeRangeAtY(0, 0, 9, 1, 0, true), (EdgeRange{0, 4}));
  EXPECT_EQ(EdgeRangeAtY(0, 0, 9, 1, 1, true), (EdgeRange{5, 9}));
  EXPECT_EQ(EdgeRangeAtY(0, 0, 9, 1, 0, false), (EdgeRange{0, 0}));
  EXPECT_EQ(EdgeRangeAtY(0, 0, 9, 1, 1, false), (EdgeRange{9, 9}));
  EXPECT_EQ(EdgeRangeAtY(9, 1, 0, 0, 0, true), (EdgeRange{0, 4}));
  EXPECT_EQ(EdgeRangeAtY(0, 10, 4, 0, 5, false), (EdgeRange{2, 2}));
  EXPECT_EQ(EdgeRangeAtY(7, 2, -3, 2, 2, false), (EdgeRange{-3, 7}));
  int16_t low = 0, high = 0;
  EXPECT_EQ(EdgeRangeAtY16(low, high, 0, 0, 9, 1, 1, true), 5);
  EXPECT_EQ(high, 9);
  // Far apart ends: the products need more than 64 bits.
  EXPECT_EQ(EdgeRangeAtY(INT32_MIN, 0, INT32_MAX, 3, 1, true).low, -1073741824);
}

TEST(PolygonFiller, OverlapsFollowTheRule) {
  const CPolyPolygon overlapping{
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{5, 5}, {15, 5}, {15, 15}, {5, 15}}}};
  const auto row = [](const std::vector<Span>& spans, int y) {
    std::vector<Span> found;
    for (const Span& s : spans) {
      if (s.y == y) found.push_back(s);
    }
    return found;
  };
  EXPECT_EQ(row(Fill(overlapping, false, true), 7), (std::vector<Span>{{0, 4, 7}, {10, 14, 7}}));
  EXPECT_EQ(row(Fill(overlapping, true, true), 7), (std::vector<Span>{{0, 14, 7}}));
  // Squares drawn in opposite directions cancel under the winding rule.
  const CPolyPolygon opposed{
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{5, 5}, {5, 15}, {15, 15}, {15, 5}}}};
  EXPECT_EQ(row(Fill(opposed, true, true), 7), (std::vector<Span>{{0, 4, 7}, {10, 14, 7}}));
  // Touching spans merge: two squares side by side make one span per row.
  const CPolyPolygon adjacent{
      {{{0, 0}, {5, 0}, {5, 4}, {0, 4}}, {{5, 0}, {10, 0}, {10, 4}, {5, 4}}}};
  EXPECT_EQ(Fill(adjacent, true, false), Rows(0, 4, 0, 10));
}

TEST(PolygonFiller, StarsKeepOrFillTheirCentre) {
  const CPolyPolygon star{{{{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}}}};
  const auto centre = [](const std::vector<Span>& spans) {
    for (const Span& s : spans) {
      if (s.y == 50 && s.left <= 50 && 50 <= s.right) return true;
    }
    return false;
  };
  EXPECT_FALSE(centre(Fill(star, false, true)));
  EXPECT_TRUE(centre(Fill(star, true, true)));
}

TEST(PolygonFiller, AStoppedFillFails) {
  SpanRecorder recorder(false, false);
  recorder.limit = 0;
  EXPECT_FALSE(recorder.FillPolyPolygon(kSquare));
  EXPECT_TRUE(recorder.spans.empty());
  recorder.limit = SIZE_MAX;
  EXPECT_TRUE(recorder.FillPolyPolygon(kSquare));
  EXPECT_EQ(recorder.spans.size(), 11u);
}

TEST(PolygonFiller, ClipRowsSkipWhatLiesOutside) {
  const CPolyPolygon shape{{{{0, 0}, {40, 3}, {30, 30}, {12, 40}, {-5, 20}}}};
  for (const bool halfOpen : {false, true}) {
    auto all = Fill(shape, false, halfOpen);
    SpanRecorder clipped(false, halfOpen);
    clipped.SetClipRows(11, 25);
    ASSERT_TRUE(clipped.FillPolyPolygon(shape));
    std::erase_if(all, [](const Span& s) { return s.y < 11 || s.y > 25; });
    EXPECT_EQ(clipped.spans, all);
  }
  // A shape from a damaged file with 2^32 rows is refused instead of scanned.
  const CPolyPolygon huge{{{{0, INT32_MIN}, {10, INT32_MAX}, {0, INT32_MAX}}}};
  SpanRecorder recorder(false, false);
  EXPECT_FALSE(recorder.FillPolyPolygon(huge));
  recorder.SetClipRows(0, 3);
  EXPECT_TRUE(recorder.FillPolyPolygon(huge));
  EXPECT_EQ(recorder.spans.size(), 4u);
}

TEST(PolygonFiller, HalfOpenShapesThatShareAnEdgeShareNoPixel) {
  const struct {
    CPolyPolygon a, b;
  } cases[] = {
      {{{{{0, 0}, {40, 0}, {40, 17}, {0, 17}}}}, {{{{0, 17}, {40, 17}, {40, 40}, {0, 40}}}}},
      {{{{{0, 0}, {40, 0}, {0, 40}}}}, {{{{40, 0}, {40, 40}, {0, 40}}}}},
      {{{{{0, 0}, {40, 0}, {40, 13}, {25, 13}, {25, 40}, {0, 40}}}},
       {{{{40, 13}, {40, 40}, {25, 40}, {25, 13}}}}},
  };
  for (const auto& [a, b] : cases) {
    PixelCounts painted(50);
    for (const CPolyPolygon* shape : {&a, &b}) {
      for (const Span& s : Fill(*shape, false, true)) painted.Paint({s.left, s.y, s.right, s.y});
    }
    // Together they tile the square of 40 exactly once.
    for (int y = 0; y < 50; ++y) {
      for (int x = 0; x < 50; ++x) ASSERT_EQ(painted.At(x, y), x < 40 && y < 40) << x << "," << y;
    }
  }
}

// Gradient bands as polygons: rings between concentric 24-gons, a fan of wedges around a point
// off the centre, and strips of a turned square.
// Half-open, the bands of each set must paint every pixel of their union once: a pixel left out
// is a seam, one painted twice a band bleeding into the next. The rows where a band's lower
// vertices and horizontal edges lie belong to the band below.
TEST(PolygonFiller, HalfOpenGradientBandsTileTheirShapeWithoutSeams) {
  const auto gon = [](double radius) {
    SubPolygon points;
    for (int k = 0; k < 24; ++k) {
      const double a = (k + 0.3) * std::numbers::pi / 12;
      points.push_back({int32_t(std::lround(100 + radius * std::cos(a))),
                        int32_t(std::lround(100 + radius * std::sin(a)))});
    }
    return points;
  };
  std::vector<CPolyPolygon> rings{{{gon(9)}}}, wedges, strips;
  for (int r = 2; r <= 9; ++r) rings.push_back({{gon(9 * r), gon(9 * (r - 1))}});
  const SubPolygon rim = gon(81);
  for (size_t k = 0; k < rim.size(); ++k) {
    wedges.push_back({{{{101, 97}, rim[k], rim[(k + 1) % rim.size()]}}});
  }
  // A square turned by about 20 degrees, cut into strips across one pair of sides.
  const LongPoint a{40, 20}, b{181, 71}, d{-11, 161};
  for (int k = 0; k < 7; ++k) {
    const auto at = [&](int step, LongPoint from) {
      return LongPoint{from.x + (d.x - a.x) * step / 7, from.y + (d.y - a.y) * step / 7};
    };
    strips.push_back({{{at(k, a), at(k, b), at(k + 1, b), at(k + 1, a)}}});
  }
  SubPolygon outline;
  for (int k = 0; k <= 7; ++k)
    outline.push_back(strips[std::min(k, 6)].subpolygons[0][k < 7 ? 1 : 2]);
  for (int k = 7; k >= 0; --k)
    outline.push_back(strips[std::min(k, 6)].subpolygons[0][k < 7 ? 0 : 3]);
  const CPolyPolygon disc{{rim}}, square{{outline}};
  const struct {
    const std::vector<CPolyPolygon>& bands;
    const CPolyPolygon& whole;
  } sets[] = {{rings, disc}, {wedges, disc}, {strips, square}};
  for (const auto& [bands, whole] : sets) {
    PixelCounts painted(200), covered(200);
    for (const CPolyPolygon& band : bands) {
      for (const Span& s : Fill(band, false, true)) painted.Paint({s.left, s.y, s.right, s.y});
    }
    for (const Span& s : Fill(whole, false, true)) covered.Paint({s.left, s.y, s.right, s.y});
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 200; ++x) {
        ASSERT_EQ(painted.At(x, y), covered.At(x, y))
            << bands.size() << " bands, at " << x << "," << y;
      }
    }
  }
}

CPolyPolygon RandomPolygons(std::mt19937& random) {
  std::uniform_int_distribution<int> coordinate(0, 199), vertices(3, 12), count(1, 3);
  CPolyPolygon pp;
  for (int s = count(random); s > 0; --s) {
    SubPolygon sub;
    for (int v = vertices(random); v > 0; --v)
      sub.push_back({coordinate(random), coordinate(random)});
    pp.subpolygons.push_back(std::move(sub));
  }
  return pp;
}

TEST(PolygonFiller, MatchesTheWindingNumberAwayFromEdges) {
  std::mt19937 random(1234);
  for (int trial = 0; trial < 60; ++trial) {
    const CPolyPolygon pp = RandomPolygons(random);
    for (const bool winding : {false, true}) {
      for (const bool halfOpen : {false, true}) {
        PixelCounts painted(200);
        for (const Span& s : Fill(pp, winding, halfOpen)) {
          ASSERT_LE(s.left, s.right);
          painted.Paint({s.left, s.y, s.right, s.y});
        }
        for (int y = 0; y < 200; ++y) {
          for (int x = 0; x < 200; ++x) {
            ASSERT_LE(painted.At(x, y), 1) << "painted twice at " << x << "," << y;
            // Inclusive fills centre their pixels on the grid points, half-open ones between.
            const double cx = halfOpen ? x + 0.5 : x, cy = halfOpen ? y + 0.5 : y;
            if (DistanceToEdges(pp, cx, cy) <= 1.0) continue;
            const int w = WindingNumber(pp, cx, cy);
            const bool inside = winding ? w != 0 : (w & 1) != 0;
            ASSERT_EQ(painted.At(x, y) == 1, inside)
                << "trial " << trial << " winding " << winding << " halfOpen " << halfOpen << " at "
                << x << "," << y;
          }
        }
      }
    }
  }
}

// Inclusive fills paint every pixel their edges pass through, also where the spans of a row
// touch and merge (an opening edge that reaches past the span it joins keeps its pixels) and, under
// the winding rule, where an edge inside a span reaches past the edge that closes it.
TEST(PolygonFiller, InclusiveFillsPaintEveryPixelOfTheirEdges) {
  std::mt19937 random(99);
  for (int trial = 0; trial < 200; ++trial) {
    const CPolyPolygon pp = RandomPolygons(random);
    for (const bool winding : {false, true}) {
      PixelCounts painted(200);
      for (const Span& s : Fill(pp, winding, false)) painted.Paint({s.left, s.y, s.right, s.y});
      for (const SubPolygon& sub : pp.subpolygons) {
        for (size_t k = 0; k < sub.size(); ++k) {
          const LongPoint p = sub[k], q = sub[(k + 1) % sub.size()];
          for (int32_t y = std::min(p.y, q.y); y <= std::max(p.y, q.y); ++y) {
            const EdgeRange r = EdgeRangeAtY(p.x, p.y, q.x, q.y, y, true);
            for (int32_t x = r.low; x <= r.high; ++x) {
              ASSERT_GE(painted.At(x, y), 1)
                  << "trial " << trial << " winding " << winding << " at " << x << "," << y;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace crv
