#include "raster/stroker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <numbers>
#include <optional>
#include <random>
#include <set>
#include <utility>

#include "base/arithmetic.h"
#include "geometry/point_kernels.h"
#include "support/raster/span_mask.h"
#include "support/raster/stroke_recorder.h"

namespace crv {
namespace {

using Cap = StrokeCapStyle;
using Join = StrokeJoinStyle;
using Polygons = std::vector<std::vector<LongPoint>>;

const std::vector<LongPoint> kLine{{0, 0}, {1000, 0}};

TEST(Stroker, TwoPointLinesGetTheirCaps) {
  const StrokeOptions flat{.widths = {10, 10}, .cap = Cap::CAP_FLAT};
  EXPECT_EQ(StrokeFigure({{0, 0}, {100, 0}}, flat),
            (Polygons{{{0, 5}, {100, 5}, {100, -5}, {0, -5}}}));
  const StrokeOptions square{.widths = {10, 10}, .cap = Cap::CAP_SQUARE};
  EXPECT_EQ(StrokeFigure({{0, 0}, {100, 0}}, square),
            (Polygons{{{-5, 5}, {105, 5}, {105, -5}, {-5, -5}}}));
}

TEST(Stroker, CapsAddTheirAreaToALine) {
  const struct {
    Cap cap;
    double area, tolerance;
  } cases[] = {{Cap::CAP_FLAT, 100'000, 0},
               {Cap::CAP_SQUARE, 110'000, 0},
               // A 24-gon of radius 50 at the two ends.
               {Cap::CAP_ROUND, 107'765, 150}};
  for (const auto& [cap, area, tolerance] : cases) {
    const Polygons polygons = StrokeFigure(kLine, {.widths = {100, 100}, .cap = cap});
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_NEAR(TotalArea(polygons), area, tolerance) << int(cap);
  }
}

TEST(Stroker, PenWidthsRoundUpAndDefault) {
  const struct {
    LongPoint widths;
    AngleTenths angle;
    int32_t x, y;
    AngleTenths penAngle;
  } cases[] = {{{9, 7}, 300, 5, 4, 300},     {{10, 10}, 300, 5, 5, 0},
               {{0, 0}, 300, 1, 1, 0},       {{20, 0}, 450, 10, 10, 0},
               {{-8, -3}, 0, 1, 1, 0},       {{INT32_MAX, 4}, 0, 1 << 30, 2, 0},
               {{20, 10}, -300, 10, 5, 3300}};
  for (const auto& c : cases) {
    StrokeRecorder stroker({.widths = c.widths, .penAngle = c.angle});
    EXPECT_EQ(stroker.halfWidthX(), c.x) << c.widths.x;
    EXPECT_EQ(stroker.halfWidthY(), c.y) << c.widths.y;
    EXPECT_EQ(stroker.penAngle(), c.penAngle) << c.widths.x;
  }
}

TEST(Stroker, OutOfRangeSettingsFallBack) {
  EXPECT_EQ(MiterThreshold(0), 1690);
  EXPECT_EQ(MiterThreshold(50), 1700);
  EXPECT_EQ(MiterThreshold(600), 1200);
  EXPECT_EQ(MiterThreshold(2000), 1200);
  for (const uint16_t index : {0, 44, 999}) {
    EXPECT_EQ(StrokeFigure(kLine, {.dashIndex = index}).size(), 1u) << index;
  }
  // Cap 7 is round.
  StrokeRecorder stroker({.widths = {100, 100}, .cap = Cap(7)});
  std::vector<LongPoint> line = kLine;
  ASSERT_TRUE(stroker.Stroke(line, false, false));
  EXPECT_NEAR(TotalArea(stroker.polygons), 107'765, 150);
}

TEST(Stroker, ADotIsThePenOrABar) {
  const std::vector<LongPoint> dot{{50, 50}, {50, 50}, {50, 50}};
  // Round: the pen itself, a 24-gon, closed on its first point.
  const Polygons round = StrokeFigure(dot, {.widths = {800, 800}, .cap = Cap::CAP_ROUND});
  ASSERT_EQ(round.size(), 1u);
  EXPECT_EQ(round[0].size(), 25u);
  EXPECT_EQ(round[0].front(), round[0].back());
  EXPECT_NEAR(TotalArea(round), 12 * 400 * 400 * std::sin(std::numbers::pi / 12), 500);
  EXPECT_EQ(StrokeFigure(dot, {.widths = {40, 20}, .cap = Cap::CAP_FLAT}),
            (Polygons{{{50, 60}, {51, 60}, {51, 40}, {50, 40}}}));
  EXPECT_EQ(StrokeFigure(dot, {.widths = {40, 20}, .cap = Cap::CAP_SQUARE}),
            (Polygons{{{30, 60}, {70, 60}, {70, 40}, {30, 40}}}));
  // A closed figure whose points are all one is a dot as well.
  EXPECT_EQ(StrokeFigure(dot, {.widths = {40, 20}, .cap = Cap::CAP_FLAT}, true).size(), 1u);
}

TEST(Stroker, EllipticalPensTurnWithTheirAngle) {
  // The line's thickness is the pen's extent across it.
  const struct {
    AngleTenths angle;
    double area;
  } cases[] = {{0, 40'000}, {900, 100'000}, {2700, 100'000}};
  for (const auto& [angle, area] : cases) {
    const Polygons polygons =
        StrokeFigure(kLine, {.widths = {100, 40}, .penAngle = angle, .cap = Cap::CAP_FLAT});
    EXPECT_NEAR(TotalArea(polygons), area, area * 0.01) << angle;
  }
}

// The outline points of a corner at the origin between a long arriving and departing segment,
// turning by `turn` tenths to the left.
std::vector<LongPoint> Corner(int turn, const StrokeOptions& options) {
  const auto angle = static_cast<AngleTenths>(turn);
  const LongPoint next{MulCos(angle, 1'000'000), MulNegSin(angle, 1'000'000)};
  EXPECT_EQ(AngleOfVector(next.x, next.y, 1, 1), turn);
  const Polygons polygons = StrokeFigure({{-1'000'000, 0}, {0, 0}, next}, options);
  EXPECT_EQ(polygons.size(), 1u);
  return polygons.empty() ? std::vector<LongPoint>{} : polygons[0];
}

// Whether the corner has a point beyond the pen's reach, short of the caps: a miter.
bool HasMiter(const std::vector<LongPoint>& outline, double nearest, double farthest = 500'000) {
  for (const LongPoint p : outline) {
    const double d = std::hypot(double(p.x), double(p.y));
    if (d > nearest && d < farthest) return true;
  }
  return false;
}

TEST(Stroker, MitersStayWithinTheThreshold) {
  const struct {
    int turn;
    AngleTenths miterAngle;
    bool miter;
  } cases[] = {{99, 0, false},    {100, 0, true},     {1690, 0, true}, {1691, 0, false},
               {1200, 600, true}, {1201, 600, false}, {900, 0, true}};
  for (const auto& c : cases) {
    const StrokeOptions options{
        .widths = {20'000, 20'000}, .join = Join::JOIN_MITER, .miterAngle = c.miterAngle};
    EXPECT_EQ(HasMiter(Corner(c.turn, options), 10'010), c.miter) << c.turn;
    // Right turns alike.
    EXPECT_EQ(HasMiter(Corner(3600 - c.turn, options), 10'010), c.miter) << -c.turn;
  }
}

TEST(Stroker, AMiterLiesOnTheOuterBisector) {
  // Left, then up: the outer corner is down and to the right, at sqrt 2 half widths.
  const Polygons polygons = StrokeFigure({{-1000, 0}, {0, 0}, {0, -1000}},
                                         {.widths = {200, 200}, .join = Join::JOIN_MITER});
  ASSERT_EQ(polygons.size(), 1u);
  bool found = false;
  for (const LongPoint p : polygons[0])
    found |= std::abs(p.x - 100) <= 1 && std::abs(p.y - 100) <= 1;
  EXPECT_TRUE(found);
  // Huge pens: the miter distance needs more than 32 bits on its way.
  const StrokeOptions wide{.widths = {1 << 30, 1 << 30}, .join = Join::JOIN_MITER};
  EXPECT_TRUE(HasMiter(Corner(900, wide), 1.4 * (1 << 29), 1.5 * (1 << 29)));
}

TEST(Stroker, ACollinearVertexAddsNothing) {
  for (const Join join : {Join::JOIN_ROUND, Join::JOIN_BEVEL, Join::JOIN_MITER}) {
    EXPECT_EQ(
        StrokeFigure({{0, 0}, {50, 0}, {50, 0}, {100, 0}}, {.widths = {10, 10}, .join = join}),
        StrokeFigure({{0, 0}, {100, 0}}, {.widths = {10, 10}, .join = join}));
  }
}

TEST(Stroker, JoinsFillTheCorner) {
  // An L of two legs 1000 long and 100 wide with flat caps covers 200000 less their 50 x 50
  // overlap; the join adds its wedge at the outer corner. The inner side doubles back on itself
  // in a triangle of 1250, which a winding fill paints once and the shoelace sum counts twice.
  const double legs = 200'000 - 2500 + 1250;
  const struct {
    Join join;
    double extra;
  } cases[] = {{Join::JOIN_BEVEL, 1250},
               // The miter distance is truncated: the corner lies at (-49, -49), which leaves out a
               // sliver 1 wide and 1049 long beside each leg.
               {Join::JOIN_MITER, 2500 - 1049},
               // A quarter of a 24-gon.
               {Join::JOIN_ROUND, 0.25 * 12 * 2500 * 0.258819}};
  for (const auto& [join, extra] : cases) {
    const Polygons polygons =
        StrokeFigure({{0, 1000}, {0, 0}, {1000, 0}}, {.widths = {100, 100}, .join = join});
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_NEAR(std::llabs(DoubleSignedArea(polygons[0])) / 2.0, legs + extra, 30) << int(join);
  }
}

TEST(Stroker, AClosedFigureIsTwoRingsAndABridge) {
  const std::vector<LongPoint> square{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
  const Polygons polygons =
      StrokeFigure(square, {.widths = {10, 10}, .join = Join::JOIN_MITER}, true);
  ASSERT_EQ(polygons.size(), 1u);
  // The ring, and at each inner corner the triangle in which the inner side doubles back.
  EXPECT_EQ(std::llabs(DoubleSignedArea(polygons[0])), 2 * (110 * 110 - 90 * 90) + 4 * 25);
  // Corners -5 and 105 outside, 5 and 95 inside.
  EXPECT_EQ(PointsBounds(polygons[0]), (LongRect{-5, -5, 105, 105}));
}

TEST(Stroker, LongOutlinesArriveInAbuttingPieces) {
  // A zigzag whose round joins make far more than 512 points.
  std::vector<LongPoint> zigzag;
  for (int i = 0; i < 200; ++i) zigzag.push_back({i * 100, (i % 2) * 100});
  const Polygons polygons =
      StrokeFigure(zigzag, {.widths = {40, 40}, .cap = Cap::CAP_ROUND, .join = Join::JOIN_ROUND});
  ASSERT_GT(polygons.size(), 2u);
  for (size_t k = 0; k + 1 < polygons.size(); ++k) {
    EXPECT_LE(polygons[k].size(), COutlineBuffer::kStrokerCapacity);
    // The next piece starts with the last point of side 0 and ends with the last of side 1,
    // which follow each other where the two sides meet in this one.
    const auto& piece = polygons[k];
    const LongPoint first = polygons[k + 1].front(), last = polygons[k + 1].back();
    bool abuts = false;
    for (size_t i = 0; i + 1 < piece.size(); ++i)
      abuts |= piece[i] == first && piece[i + 1] == last;
    EXPECT_TRUE(abuts) << k;
  }
}

TEST(Stroker, BoundsCoverEveryFigure) {
  StrokeRecorder stroker({.widths = {10, 10}}, false);
  std::vector<LongPoint> a{{0, 0}, {100, 0}}, b{{500, 500}, {500, 600}};
  ASSERT_TRUE(stroker.Stroke(a, false, false));
  ASSERT_TRUE(stroker.Stroke(b, false, false));
  EXPECT_EQ(stroker.bounds(), (LongRect{0, -5, 505, 600}));
  // Without collecting, nothing is emitted.
  EXPECT_TRUE(stroker.polygons.empty());
}

TEST(Stroker, ARefusedPolygonFailsTheStroke) {
  StrokeRecorder stroker({.widths = {10, 10}, .dashIndex = 2});
  stroker.limit = 3;
  std::vector<LongPoint> line = kLine;
  EXPECT_FALSE(stroker.Stroke(line, false, false));
  EXPECT_EQ(stroker.polygons.size(), 3u);
  // The next figure starts afresh.
  stroker.limit = SIZE_MAX;
  std::vector<LongPoint> dot{{0, 0}};
  ASSERT_TRUE(stroker.Stroke(dot, false, false));
  EXPECT_EQ(stroker.polygons.back(), (std::vector<LongPoint>{{0, 5}, {1, 5}, {1, -5}, {0, -5}}));
}

// The x ranges of the pieces of a dashed horizontal line.
std::vector<std::pair<int32_t, int32_t>> DashRanges(const Polygons& polygons) {
  std::vector<std::pair<int32_t, int32_t>> ranges;
  for (const auto& polygon : polygons) {
    const LongRect r = PointsBounds(polygon);
    ranges.emplace_back(r.left, r.right);
  }
  return ranges;
}

TEST(Stroker, DashLengthsFollowTheCap) {
  using Ranges = std::vector<std::pair<int32_t, int32_t>>;
  // Index 1 is 4 on, 1 off, in units of the pen width.
  EXPECT_EQ(DashRanges(StrokeFigure({{0, 0}, {500, 0}}, {.widths = {20, 20}, .dashIndex = 1})),
            (Ranges{{0, 80}, {100, 180}, {200, 280}, {300, 380}, {400, 480}}));
  // Square: a dash is one pen longer, drawn with flat ends after a square start; the square end
  // joins the last dash.
  EXPECT_EQ(DashRanges(StrokeFigure({{0, 0}, {300, 0}},
                                    {.widths = {20, 20}, .cap = Cap::CAP_SQUARE, .dashIndex = 1})),
            (Ranges{{-10, 100}, {120, 220}, {240, 310}}));
  // Index 2, flat: dashes and gaps a pen width each, and the dash state runs over vertices.
  EXPECT_EQ(
      DashRanges(StrokeFigure({{0, 0}, {30, 0}, {100, 0}}, {.widths = {20, 20}, .dashIndex = 2})),
      (Ranges{{0, 20}, {40, 60}, {80, 100}}));
  // Round: a one-bit dash is a dot of the pen, touching the next.
  const Polygons dots =
      StrokeFigure({{0, 0}, {100, 0}}, {.widths = {20, 20}, .cap = Cap::CAP_ROUND, .dashIndex = 2});
  EXPECT_EQ(DashRanges(dots), (Ranges{{-10, 10}, {10, 30}, {30, 50}, {50, 70}, {70, 90}}));
}

TEST(Stroker, DashesOutsideTheClipAreSteppedOver) {
  // Half a billion dashes: too many to step through, but the clip leaves a hundred units.
  const std::vector<LongPoint> line{{-(1 << 30), 50}, {1 << 30, 50}};
  const StrokeOptions options{.widths = {2, 2}, .dashIndex = 2};
  std::vector<LongPoint> points = line;
  StrokeRecorder clipped(options);
  clipped.SetClipRect({0, 0, 100, 100});
  ASSERT_TRUE(clipped.Stroke(points, false, false));
  // The phase runs on: dashes 2 long every 4 units from the far start, which is a multiple of 4.
  size_t inside = 0;
  for (const auto& [left, right] : DashRanges(clipped.polygons)) {
    if (right < 0 || left > 100) continue;
    ++inside;
    EXPECT_EQ(left % 4, 0) << left;
    EXPECT_EQ(right - left, 2) << left;
  }
  EXPECT_EQ(inside, 26u);
  EXPECT_LT(clipped.polygons.size(), 100u);
}

TEST(Stroker, ALineOfTooManyDashesFails) {
  // Half a million dashes and gaps of two units, none of them passed over by a clip.
  const int32_t length = 2 * (1 << 19);
  std::vector<LongPoint> points{{-length / 2, 0}, {length / 2, 0}};
  StrokeRecorder stroker({.widths = {2, 2}, .dashIndex = 2}, false);
  EXPECT_FALSE(stroker.Stroke(points, false, false));
  // A line of the same pattern within reach strokes.
  points = {{0, 0}, {2000, 0}};
  EXPECT_TRUE(stroker.Stroke(points, false, false));
}

// A random figure, pen and clip, stroked twice: with the shortcuts for many dashes and without.
struct RandomStroke {
  StrokeOptions options;
  std::vector<std::vector<LongPoint>> figures;
  bool closed = false, curved = false, collect = true;
  std::optional<LongRect> clip;
  size_t limit = SIZE_MAX;
};

RandomStroke MakeRandomStroke(std::mt19937& random) {
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  RandomStroke r;
  // Thin pens on short lines and wide ones on long lines keep the dashes within a few thousand.
  const bool thin = pick(0, 2) == 0;
  const int reach = thin ? 400 : 20000;
  const int32_t width = thin ? pick(1, 4) : pick(5, 3000);
  r.options = {.widths = {width, pick(0, 3) == 0 ? 0 : (thin ? pick(1, 4) : pick(5, 3000))},
               .penAngle = AngleTenths(pick(0, 1) ? pick(0, 3599) : 0),
               .cap = StrokeCapStyle(pick(0, 3)),
               .join = StrokeJoinStyle(pick(0, 3)),
               .dashIndex = uint16_t(pick(0, 8) == 0 ? 0 : pick(1, 44))};
  r.closed = pick(0, 3) == 0;
  r.curved = pick(0, 2) == 0;
  r.collect = pick(0, 4) != 0;
  if (pick(0, 4) == 0) r.clip = LongRect{-reach / 4, -reach / 4, reach / 4, reach / 4};
  if (pick(0, 5) == 0) r.limit = size_t(pick(0, 20));
  // Now and then the figure lies at the edge of the coordinates, where outline points are
  // pinned.
  const int32_t shift = pick(0, 6) == 0 ? INT32_MAX - reach : 0;
  for (int f = pick(1, 2); f > 0; --f) {
    std::vector<LongPoint> points;
    // Long solid figures fill the outline buffer before they end.
    const bool solid = r.options.dashIndex == 0 || r.options.dashIndex > 43;
    const int count = (r.curved ? 1 + 3 * pick(1, 4) : pick(1, 8)) * (solid && pick(0, 1) ? 20 : 1);
    for (int i = 0; i < count; ++i) {
      // Some points repeat the one before, and some lines are axis-aligned.
      if (i > 0 && pick(0, 5) == 0) {
        points.push_back(points.back());
      } else if (i > 0 && pick(0, 4) == 0) {
        points.push_back({points.back().x, pick(-reach, reach)});
      } else {
        points.push_back({SaturateAdd(pick(-reach, reach), shift), pick(-reach, reach)});
      }
    }
    if (r.closed && points.size() > 2) points.push_back(points.front());
    r.figures.push_back(std::move(points));
  }
  return r;
}

struct StrokeResult {
  std::vector<bool> results;
  Polygons polygons;
  LongRect bounds;
  bool operator==(const StrokeResult&) const = default;
};

StrokeResult StrokeRandom(const RandomStroke& r, bool shortcuts) {
  StrokeRecorder stroker(r.options, r.collect);
  stroker.UseShortcuts(shortcuts);
  stroker.limit = r.limit;
  if (r.clip) stroker.SetClipRect(*r.clip);
  StrokeResult result;
  for (std::vector<LongPoint> points : r.figures) {
    result.results.push_back(stroker.Stroke(points, r.closed, r.curved));
  }
  result.polygons = std::move(stroker.polygons);
  result.bounds = stroker.bounds();
  return result;
}

TEST(Stroker, ShortcutsForManyDashesChangeNoOutline) {
  // Zigzags whose outline fills the buffer, somewhere in the end cap, and whose first emission
  // is refused: the bounds then hold the points up to the one that could not be added.
  for (int corners = 100; corners < 140; ++corners) {
    RandomStroke zigzag{
        .options = {.widths = {40, 40}, .cap = Cap::CAP_ROUND, .join = Join::JOIN_BEVEL},
        .limit = 0};
    zigzag.figures.emplace_back();
    for (int i = 0; i < corners; ++i) zigzag.figures[0].push_back({i * 50, (i % 2) * 3});
    EXPECT_EQ(StrokeRandom(zigzag, true), StrokeRandom(zigzag, false)) << corners;
  }
  std::mt19937 random(20261229);
  for (int i = 0; i < 3000; ++i) {
    const RandomStroke r = MakeRandomStroke(random);
    const StrokeResult general = StrokeRandom(r, false);
    ASSERT_EQ(StrokeRandom(r, true), general)
        << "case " << i << ": widths " << r.options.widths.x << "," << r.options.widths.y
        << " angle " << r.options.penAngle << " cap " << int(r.options.cap) << " join "
        << int(r.options.join) << " dash " << r.options.dashIndex << " closed " << r.closed
        << " curved " << r.curved << " collect " << r.collect;
  }
}

TEST(Stroker, BezierChainsFollowTheirCurve) {
  // A straight cubic: the area of the plain line.
  const std::vector<LongPoint> straight{{0, 0}, {300, 0}, {700, 0}, {1000, 0}};
  EXPECT_NEAR(TotalArea(StrokeFigure(straight, {.widths = {100, 100}}, false, true)), 100'000, 100);
  // A closed circle of four cubics, 20 wide: the ring's area.
  const double r = 1000, k = 0.5522847498 * r;
  const auto at = [](double x, double y) {
    return LongPoint{int32_t(std::lround(x)), int32_t(std::lround(y))};
  };
  const std::vector<LongPoint> circle{at(r, 0),  at(r, k),  at(k, r),   at(0, r),   at(-k, r),
                                      at(-r, k), at(-r, 0), at(-r, -k), at(-k, -r), at(0, -r),
                                      at(k, -r), at(r, -k), at(r, 0)};
  const Polygons ring = StrokeFigure(circle, {.widths = {20, 20}}, true, true);
  ASSERT_EQ(ring.size(), 1u);
  EXPECT_NEAR(std::llabs(DoubleSignedArea(ring[0])) / 2.0, 40 * std::numbers::pi * r,
              0.01 * 40 * std::numbers::pi * r);
  // Dashed along the curve: every piece is emitted, and they cover about the drawn share.
  const Polygons dashed = StrokeFigure(circle, {.widths = {20, 20}, .dashIndex = 7}, true, true);
  EXPECT_NEAR(TotalArea(dashed), 0.5 * 20 * 2 * std::numbers::pi * r,
              0.05 * 20 * std::numbers::pi * r);
}

// The pixels the polygons paint, each filled on its own by the winding rule, as the geometric
// line style paints them.
std::set<std::pair<int32_t, int32_t>> Ink(const Polygons& polygons) {
  std::set<std::pair<int32_t, int32_t>> ink;
  for (const auto& polygon : polygons) {
    SpanRecorder filler(true, true);
    CPolyPolygon outline;
    outline.subpolygons.push_back(polygon);
    EXPECT_TRUE(filler.FillPolyPolygon(outline));
    for (const auto& span : filler.spans)
      for (int32_t x = span.left; x <= span.right; ++x) ink.emplace(x, span.y);
  }
  return ink;
}

TEST(Stroker, JoinsOfBezierChainsLookPastSegmentsOfOnePoint) {
  // Up, then left, with and without a segment that stays on the corner.
  const std::vector<LongPoint> plain{{100, 300}, {100, 300},  {100, 100}, {100, 100},
                                     {100, 100}, {-100, 100}, {-100, 100}};
  std::vector<LongPoint> stopping = plain;
  stopping.insert(stopping.begin() + 4, 3, LongPoint{100, 100});
  for (const Join join : {Join::JOIN_MITER, Join::JOIN_BEVEL, Join::JOIN_ROUND}) {
    const StrokeOptions options{.widths = {40, 40}, .join = join};
    const auto expected = Ink(StrokeFigure(plain, options, false, true));
    EXPECT_GT(expected.size(), 15'000u);
    const auto ink = Ink(StrokeFigure(stopping, options, false, true));
    std::vector<std::pair<int32_t, int32_t>> differ;
    std::set_symmetric_difference(ink.begin(), ink.end(), expected.begin(), expected.end(),
                                  std::back_inserter(differ));
    EXPECT_EQ(differ, (std::vector<std::pair<int32_t, int32_t>>{})) << int(join);
  }
}

TEST(Stroker, BezierSegmentsFlattenByTheirKind) {
  std::array<LongPoint, kFlatSegmentPoints> out;
  const std::vector<LongPoint> two{{0, 0}, {9, 9}};
  EXPECT_EQ(FlattenBezierSegment(out, two), 2u);
  const std::vector<LongPoint> chord{{0, 0}, {0, 0}, {9, 9}, {9, 9}};
  ASSERT_EQ(FlattenBezierSegment(out, chord), 2u);
  EXPECT_EQ(out[1], (LongPoint{9, 9}));
  // A quadratic becomes the cubic with control points two thirds toward q.
  const std::vector<LongPoint> quadratic{{0, 0}, {300, 300}, {600, 0}};
  ASSERT_EQ(FlattenBezierSegment(out, quadratic), kFlatSegmentPoints);
  EXPECT_EQ(out[0], (LongPoint{0, 0}));
  EXPECT_EQ(out[16], (LongPoint{300, 150}));
  EXPECT_EQ(out[32], (LongPoint{600, 0}));
}

}  // namespace
}  // namespace crv
