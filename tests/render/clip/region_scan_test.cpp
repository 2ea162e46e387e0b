/*
 * Checks the region scan, which turns outlines, clip trees and occluders into runs of pixels, and
 * the output stage that joins those runs into rectangles or polylines. A scene holds the clip
 * regions and their tree; a request is prepared against it, scanned line by line, and flushed into
 * a sink that keeps what arrives. Expected results come from hand-made pixel sets, from brute
 * force, or from a second scan with the shortcuts switched off. The random tests use fixed
 * generator seeds, so a failing case number can be run again.
 */
#include "render/clip/region_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <set>

#include "support/render/accepting_scan_sink.h"

namespace crv {
namespace {

using Points = std::vector<LongPoint>;
using Spans = std::vector<std::span<const LongPoint>>;
using Pixels = std::set<std::pair<int32_t, int32_t>>;

// Corners run from the top left to the top right and on around, without repeating the first. Edge
// 0 is therefore the top and edge 1 the right side, which the segment test relies on. When drawn,
// the right and bottom coordinates belong to the shape: Box({0, 0, 9, 9}) is 10 by 10 pixels.
Points Box(const LongRect& r) {
  return {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
}

// Paints what reaches the device, and keeps the calls.
class PixelSink final : public AcceptingScanSink {
 public:
  Pixels pixels;
  std::vector<LongRect> rects;
  std::vector<Points> polylines;
  // Off, only the rectangles are kept.
  bool paints = true;

  // The closed flag is dropped, so comparisons of polylines cover the points and their order
  // alone.
  bool OutputPolyline(std::span<const LongPoint> points, bool) override {
    polylines.emplace_back(points.begin(), points.end());
    return true;
  }
  // The rectangle is stored before the paints check, so switching painting off loses no rectangle.
  bool OutputFillRect(const LongRect& r) override {
    rects.push_back(r);
    if (!paints) return true;
    // Right and bottom are exclusive. A pixel that is already in the set makes insert report
    // false, so overlapping rectangles fail the test even when the final picture would be right.
    for (int32_t y = r.top; y < r.bottom; ++y) {
      for (int32_t x = r.left; x < r.right; ++x) EXPECT_TRUE(pixels.insert({x, y}).second);
    }
    return true;
  }
};

// Regions live in the store, and nodes refer to them by number or to other nodes by index. Adding
// or combining nodes leaves root alone; the test has to set it, otherwise the scene draws without
// a clip.
struct Scene {
  CRegionStore store;
  std::vector<ClipNode> nodes;
  int16_t root = kNoClipRoot;

  // Returns the index of the new leaf node, not the number of the region. That index is what root
  // and Combine expect.
  uint16_t AddClip(const Points& outline, bool winding = false) {
    const Spans subs{outline};
    // The bounds grow point by point, and right and bottom end up as the largest coordinates
    // themselves, so they are inclusive.
    LongRect bounds = kEmptyLongRect;
    for (const LongPoint p : outline) {
      bounds = {std::min(bounds.left, p.x), std::min(bounds.top, p.y), std::max(bounds.right, p.x),
                std::max(bounds.bottom, p.y)};
    }
    const int32_t number = store.RegisterRegion(subs, winding, bounds);
    EXPECT_GE(number, 0);
    // In a leaf, left holds the region's number in the store; leftIsNode is set only by Combine.
    nodes.push_back({.operation = ClipOperation::Leaf, .left = uint16_t(number)});
    return uint16_t(nodes.size() - 1);
  }
  // Both operands are node indices, so they must have been added before. The order matters for
  // Difference, which keeps left without right.
  uint16_t Combine(ClipOperation operation, uint16_t left, uint16_t right) {
    nodes.push_back({.operation = operation,
                     .leftIsNode = true,
                     .rightIsNode = true,
                     .left = left,
                     .right = right});
    return uint16_t(nodes.size() - 1);
  }
};

// The scan's verdict together with what its output delivered. The sink is a member, so the pieces
// written during the scan stay with the returned object.
struct Result {
  ScanResult result;
  PixelSink sink;
};

// Draws one outline through the scene's clip and occluders into filled rectangles. The scene is
// const, so a drawn shape does not hide later ones; a test that wants an occluder stores it
// itself.
std::unique_ptr<Result> Draw(const Scene& scene, const Points& outline,
                             const ScanParameters& parameters, bool winding = false) {
  const Spans subs{outline};
  LongRect bounds = kEmptyLongRect;
  for (const LongPoint p : outline) {
    bounds = {std::min(bounds.left, p.x), std::min(bounds.top, p.y), std::max(bounds.right, p.x),
              std::max(bounds.bottom, p.y)};
  }
  const auto request =
      PrepareRequest(scene.store, scene.nodes, scene.root,
                     {.subPolygons = subs, .bounds = bounds, .winding = winding}, {});
  EXPECT_TRUE(request);
  auto result = std::make_unique<Result>();
  // The output is told the same axis as the scan, because it joins runs on neighbouring lines and
  // has to know whether a line is a row or a column.
  CScanOutput output(result->sink, {.mode = ScanOutputMode::FilledRects,
                                    .columns = parameters.axis == ScanAxis::Columns});
  result->result = ScanRequest(*request, scene.nodes, scene.root, parameters, &output);
  // Runs are held back so that they can be joined; without the flush the last ones would not reach
  // the sink.
  output.FlushOutput();
  return result;
}

// Inclusive on all four sides, like the bounds built in AddClip.
LongRect Bounds(const Points& outline) {
  LongRect bounds = kEmptyLongRect;
  for (const LongPoint p : outline) {
    bounds = {std::min(bounds.left, p.x), std::min(bounds.top, p.y), std::max(bounds.right, p.x),
              std::max(bounds.bottom, p.y)};
  }
  return bounds;
}

// The scan of a request shape (its outline or polyline given apart) as traced pieces, in the
// order the lines give their runs.
std::unique_ptr<Result> Trace(const Scene& scene, const Points& outline, RequestShape shape,
                              const ScanParameters& parameters) {
  const Spans subs{outline};
  // The span list is local to this call, so the caller fills in the other fields of the shape and
  // leaves this one to be set here.
  shape.subPolygons = subs;
  const auto request = PrepareRequest(scene.store, scene.nodes, scene.root, shape,
                                      {.wholeRequest = false, .hatchSteps = {4, 4, 6}});
  EXPECT_TRUE(request);
  auto result = std::make_unique<Result>();
  CScanOutput output(result->sink, {.mode = ScanOutputMode::Polylines,
                                    .columns = parameters.axis == ScanAxis::Columns});
  // A test scan gets no output, so its sink stays empty and a comparison then rests on the result
  // value alone.
  result->result = ScanRequest(*request, scene.nodes, scene.root, parameters,
                               parameters.mode == ScanMode::Test ? nullptr : &output);
  output.FlushOutput();
  return result;
}

// Inclusive on all four sides, unlike the rectangles the sink receives: Rect(0, 0, 9, 9) holds 100
// pixels and matches a filled rectangle of {0, 0, 10, 10}.
Pixels Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Pixels pixels;
  for (int32_t y = top; y <= bottom; ++y) {
    for (int32_t x = left; x <= right; ++x) pixels.insert({x, y});
  }
  return pixels;
}

TEST(RegionScan, EdgesCoverTheirSharesOfPixels) {
  // The edge climbs one row in five columns. Columns 0 to 2 are nearer to row 0 and columns 3 to 5
  // nearer to row 1, so the six pixels split three and three.
  EXPECT_EQ(EdgePixelsOnLine({0, 0}, {5, 1}, 0, ScanAxis::Rows), (PixelRun{0, 2}));
  EXPECT_EQ(EdgePixelsOnLine({0, 0}, {5, 1}, 1, ScanAxis::Rows), (PixelRun{3, 5}));
  EXPECT_EQ(EdgePixelsOnLine({5, 0}, {4, 2}, 0, ScanAxis::Rows), (PixelRun{5, 5}));
  // Halfway down, the edge is at x = 4.5, equally far from two pixels. The tie goes to 5.
  EXPECT_EQ(EdgePixelsOnLine({5, 0}, {4, 2}, 1, ScanAxis::Rows), (PixelRun{5, 5}));
  EXPECT_EQ(EdgePixelsOnLine({5, 0}, {4, 2}, 2, ScanAxis::Rows), (PixelRun{4, 4}));
  // Either way round, and by columns, the same pixels.
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> coordinate(-40, 40);
  for (int n = 0; n < 300; ++n) {
    const LongPoint p{coordinate(random), coordinate(random)},
        q{coordinate(random), coordinate(random)};
    // Two equal points make no edge to measure, so such a draw is skipped.
    if (p == q) continue;
    Pixels byRows, byColumns, reversed;
    // The lines are counted in 64 bits, as the function under test takes them, and pixels are
    // narrowed back when stored.
    for (int64_t y = std::min(p.y, q.y); y <= std::max(p.y, q.y); ++y) {
      const PixelRun run = EdgePixelsOnLine(p, q, y, ScanAxis::Rows);
      for (int64_t x = run.first; x <= run.last; ++x) byRows.insert({int32_t(x), int32_t(y)});
      const PixelRun back = EdgePixelsOnLine(q, p, y, ScanAxis::Rows);
      for (int64_t x = back.first; x <= back.last; ++x) reversed.insert({int32_t(x), int32_t(y)});
    }
    for (int64_t x = std::min(p.x, q.x); x <= std::max(p.x, q.x); ++x) {
      const PixelRun run = EdgePixelsOnLine(p, q, x, ScanAxis::Columns);
      for (int64_t y = run.first; y <= run.last; ++y) byColumns.insert({int32_t(x), int32_t(y)});
    }
    EXPECT_EQ(byRows, byColumns) << p.x << ',' << p.y << ' ' << q.x << ',' << q.y;
    EXPECT_EQ(byRows, reversed);
    // One pixel for each step along the longer direction, plus the starting one: from (0, 0) to
    // (5, 1) that is max(5, 1) + 1 = 6.
    EXPECT_EQ(byRows.size(), size_t(std::max(std::abs(p.x - q.x), std::abs(p.y - q.y)) + 1));
  }
}

TEST(RegionScan, ARunLastsUntilItsEdgeMoves) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int32_t> coordinate(-60, 60);
  // Far from the origin too, where the products need more than 64 bits.
  for (const int32_t shift : {0, 1 << 30, -(1 << 30)}) {
    for (int n = 0; n < 300; ++n) {
      // The shift is added to x and taken from y, so the far cases lie in two opposite corners of
      // the coordinate range. With a shift of 1 << 30 the values stay within 60 of plus or minus
      // 1,073,741,824 and still fit in 32 bits.
      const LongPoint p{coordinate(random) + shift, coordinate(random) - shift},
          q{coordinate(random) + shift, coordinate(random) - shift};
      if (p == q) continue;
      for (const ScanAxis axis : {ScanAxis::Rows, ScanAxis::Columns}) {
        const bool rows = axis == ScanAxis::Rows;
        const int64_t low = rows ? std::min(p.y, q.y) : std::min(p.x, q.x);
        const int64_t high = rows ? std::max(p.y, q.y) : std::max(p.x, q.x);
        for (int64_t line = low; line <= high; ++line) {
          // Brute force: walk on while the next line has the same run, and stop at the edge's last
          // line.
          int64_t last = line;
          while (last < high &&
                 EdgePixelsOnLine(p, q, last + 1, axis) == EdgePixelsOnLine(p, q, line, axis))
            ++last;
          // The function may name a line past the end of the edge, because the slope alone does
          // not tell it where to stop there. The minimum brings it back to the range the walk
          // covers.
          EXPECT_EQ(std::min(LastLineOfSameRun(p, q, line, axis), high), last)
              << p.x << ',' << p.y << ' ' << q.x << ',' << q.y << " line " << line;
        }
      }
    }
  }
}

// Gradient bands over a turned shape: each line alone, and all lines in one scan, show the same
// pixels, whether the shape's edges cross the bands or stay beside them.
TEST(RegionScan, LinesScannedTogetherShowWhatEachShowsAlone) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int32_t> corner(-30, 30), tilt(-12, 12), width(2, 25);
  int shown = 0;
  for (int n = 0; n < 120; ++n) {
    Scene scene;
    // Each corner moves by up to 30 around a rectangle of 80 by 240, so the sides are slanted
    // differently from case to case.
    const Points shape{{corner(random) - 40, corner(random) - 120},
                       {corner(random) + 40, corner(random) - 120},
                       {corner(random) + 40, corner(random) + 120},
                       {corner(random) - 40, corner(random) + 120}};
    scene.root = int16_t(scene.AddClip(shape, n % 2 == 1));
    // Some bands steep, others shallow enough to leave the device clip at its sides.
    const int32_t x = corner(random), dx = (n % 4 < 2 ? 1 : 30) * tilt(random), w = width(random);
    // The band runs from -150 to 150 while the clip ends at -100 and 100, so its short sides stay
    // out of sight.
    const Points band{{x, -150}, {x + w, -150}, {x + w + dx, 150}, {x + dx, 150}};
    const auto axis = n % 3 == 2 ? ScanAxis::Columns : ScanAxis::Rows;
    const LongRect clip{-70, -100, 70, 100};
    const auto all = Draw(scene, band, {.flags = 9, .axis = axis, .deviceClip = clip});
    Pixels alone;
    const bool rows = axis == ScanAxis::Rows;
    for (int32_t line = rows ? clip.top : clip.left; line <= (rows ? clip.bottom : clip.right);
         ++line) {
      // Bounds one line thick limit the scan to that line. The 200 to either side reaches past the
      // clip in both directions, so the line itself is not shortened.
      const LongRect one = rows ? LongRect{-200, line, 200, line} : LongRect{line, -200, line, 200};
      const auto part =
          Draw(scene, band, {.flags = 9, .axis = axis, .bounds = one, .deviceClip = clip});
      alone.insert(part->sink.pixels.begin(), part->sink.pixels.end());
    }
    EXPECT_EQ(all->sink.pixels, alone) << "case " << n;
    shown += alone.empty() ? 0 : 1;
  }
  // Most bands cross the shape.
  EXPECT_GT(shown, 80);
}

Points RandomPolygon(std::mt19937& random) {
  std::uniform_int_distribution<int32_t> coordinate(0, 47);
  // Between 3 and 8 corners in the square from 0 to 47, with nothing to keep the sides from
  // crossing.
  Points points(3 + random() % 6);
  for (LongPoint& p : points) p = {coordinate(random), coordinate(random)};
  return points;
}

// A random shape of one of the kinds a drawing sends: a thin band, shallow or steep, a convex
// triangle, or a polygon that may cross itself.
Points RandomShape(std::mt19937& random) {
  // Bands run from -5 to 52, past the range of the other corners, so their ends lie outside most
  // clips. A tilt of 60 over these 57 lines is slightly more than 45 degrees.
  std::uniform_int_distribution<int32_t> coordinate(0, 47), tilt(-60, 60), width(1, 6);
  switch (random() % 3) {
    case 0: {
      const int32_t x = coordinate(random), dx = tilt(random), w = width(random);
      if (random() % 2) return {{x, -5}, {x + w, -5}, {x + w + dx, 52}, {x + dx, 52}};
      return {{-5, x}, {52, x + dx}, {52, x + dx + w}, {-5, x + w}};
    }
    case 1:
      return {{coordinate(random), coordinate(random)},
              {coordinate(random), coordinate(random)},
              {coordinate(random), coordinate(random)}};
    default: return RandomPolygon(random);
  }
}

// Every line that the shortcuts for common shapes make is the line the general set operations
// make, run for run and in the same order: over clip trees, occluders, both fill rules, both
// axes, either direction, device clips, and segment, hatch and polyline requests.
TEST(RegionScan, ShortcutsShowWhatTheGeneralWayShows) {
  std::mt19937 random(23);
  const ClipOperation operations[] = {ClipOperation::Intersection, ClipOperation::Difference,
                                      ClipOperation::Union, ClipOperation::ExclusiveOr};
  int drawn = 0;
  for (int n = 0; n < 1000; ++n) {
    Scene scene;
    // Used for the first clip region and the request, while a second clip region gets the opposite
    // rule, so both rules meet in one tree.
    const bool winding = random() % 2;
    switch (random() % 3) {
      case 0: break;
      case 1: scene.root = int16_t(scene.AddClip(RandomShape(random), winding)); break;
      default: {
        const uint16_t left = scene.AddClip(RandomShape(random), winding);
        const uint16_t right = scene.AddClip(RandomShape(random), !winding);
        scene.root = int16_t(scene.Combine(operations[random() % 4], left, right));
      }
    }
    if (random() % 3 == 0) {
      // An occluder drawn earlier: filled, or hatched and hiding only its lines and edges.
      const Points front = RandomShape(random);
      const Spans subs{front};
      // Chosen once, since the filled flag and the hatch type have to agree: a filled occluder
      // gets no hatch.
      const bool filled = random() % 2;
      auto occluder =
          PrepareRequest(scene.store, scene.nodes, scene.root,
                         {.subPolygons = subs,
                          .bounds = Bounds(front),
                          .filled = filled,
                          .hatch = filled ? HatchType::None : HatchType(1 + random() % 6)},
                         {.hatchSteps = {5, 5, 7}});
      ASSERT_TRUE(occluder);
      // The occluder has to be in the store before the shape is traced, since Trace prepares its
      // request from that store.
      ASSERT_TRUE(FinishRequest(scene.store, std::move(*occluder), FinishCode::StoreOccluder));
    }
    const Points shape = RandomShape(random);
    const bool polyline = random() % 5 == 0;
    // The value 9 is listed three times, which gives it three of the eight draws.
    const uint16_t shapeFlags[] = {9, 9, 9, 8, 1, 11, 17, 18};
    const uint16_t polylineFlags[] = {4, 20};
    const uint16_t flags = polyline ? polylineFlags[random() % 2] : shapeFlags[random() % 8];
    ScanParameters parameters{
        .mode = random() % 4 == 0 ? ScanMode::Test : ScanMode::Draw,
        .flags = flags,
        .axis = random() % 3 == 0 ? ScanAxis::Columns : ScanAxis::Rows,
        .along = random() % 2 ? 1 : -1,
        .lineStep = random() % 4 == 0 ? -1 : 1,
        .alternate = random() % 2 == 0,
        .selectedEdge = uint32_t(random() % shape.size()),
    };
    // This clip lies inside the range of the corners on all four sides, so shapes can be cut at
    // any of them.
    if (random() % 3 == 0) parameters.deviceClip = LongRect{5, 3, 40, 44};
    const RequestShape request{.polyline = polyline,
                               .bounds = Bounds(shape),
                               .winding = winding,
                               .hatch = flags & kDrawHatch ? HatchType::Grid : HatchType::None};
    const auto fast = Trace(scene, shape, request, parameters);
    // The second trace repeats the first with the shortcuts turned off. Nothing else changes
    // between the two, so a difference points to a shortcut.
    parameters.everyLineInFull = true;
    const auto full = Trace(scene, shape, request, parameters);
    EXPECT_EQ(fast->result, full->result) << "case " << n;
    // Order counts as well as content, because the polylines are compared as lists rather than as
    // sets of pixels.
    EXPECT_EQ(fast->sink.polylines, full->sink.polylines) << "case " << n;
    drawn += fast->result == ScanResult::Drawn;
  }
  // Two empty results also agree. This count makes sure that more than 400 of the 1000 cases
  // really drew something.
  EXPECT_GT(drawn, 400);
}

// A square about `centre` with one corner at `centre + corner`, the others turned from it.
Points TurnedSquare(LongPoint centre, LongPoint corner) {
  const auto at = [&](int32_t dx, int32_t dy) { return LongPoint{centre.x + dx, centre.y + dy}; };
  return {at(corner.x, corner.y), at(-corner.y, corner.x), at(-corner.x, -corner.y),
          at(corner.y, -corner.x)};
}

// Stretches of lines that differ from line to line, made from their edges alone where an edge
// moves, are the lines the general set operations make, run for run: thin turned bands and the
// rings between two turned squares (as gradients draw them), under one turned square or the
// intersection of two (and, as a check that the stretches step aside, their union), by both fill
// rules, along both axes and both directions, with and without alternation and a device clip,
// into rectangles and into traced pieces.
TEST(RegionScan, StretchesShowWhatTheGeneralWayShows) {
  std::mt19937 random(41);
  std::uniform_int_distribution<int32_t> offset(-40, 40), reach(60, 400), width(1, 30);
  int drawn = 0;
  for (int n = 0; n < 300; ++n) {
    Scene scene;
    const bool winding = random() % 2;
    const auto clipSquare = [&] {
      // The corner lies at least 60 to the right of the centre and at most 40 above or below it,
      // so the square is turned but cannot shrink to nothing.
      return TurnedSquare({offset(random), offset(random)}, {reach(random), offset(random)});
    };
    scene.root = int16_t(scene.AddClip(clipSquare(), winding));
    if (random() % 2) {
      const uint16_t other = scene.AddClip(clipSquare(), !winding);
      // About one pair in six becomes a union, the case in which the stretches are expected to
      // step aside.
      const auto operation = random() % 6 == 0 ? ClipOperation::Union : ClipOperation::Intersection;
      scene.root = int16_t(scene.Combine(operation, uint16_t(scene.root), other));
    }
    std::vector<Points> shapes;
    const LongPoint corner{reach(random), offset(random)};
    if (random() % 2) {
      // A band across the clip, a few pixels wide, steep or shallow.
      const int32_t x = offset(random), w = width(random), dx = corner.y;
      Points band{{x, -corner.x}, {x + w, -corner.x}, {x + w + dx, corner.x}, {x + dx, corner.x}};
      // Exchanging x and y lays the band on its side, so that it crosses the other scan axis.
      if (random() % 2) {
        for (LongPoint& p : band) std::swap(p.x, p.y);
      }
      shapes.push_back(band);
    } else {
      const LongPoint centre{offset(random), offset(random)};
      const int32_t inner = 1 + int32_t(random() % 15);
      shapes.push_back(TurnedSquare(centre, corner));
      // The hole is the outer square scaled by 1 to 15 sixteenths: a corner of (160, 32) with
      // inner = 4 gives (40, 8). Integer division drops fractions, so its sides need not be
      // exactly parallel to the outer ones.
      Points hole = TurnedSquare(centre, {corner.x * inner / 16, corner.y * inner / 16});
      // Direction matters when windings are counted: a hole running the same way as the outer
      // square adds up, one running the other way cancels out. The even-odd rule gives the same
      // ring for both.
      if (random() % 2) std::reverse(hole.begin(), hole.end());
      shapes.push_back(hole);
    }
    // These spans point into the vectors in shapes, so shapes must not change from here until both
    // scans are done.
    const Spans subs(shapes.begin(), shapes.end());
    LongRect bounds = kEmptyLongRect;
    for (const Points& shape : shapes) {
      const LongRect b = Bounds(shape);
      bounds = {std::min(bounds.left, b.left), std::min(bounds.top, b.top),
                std::max(bounds.right, b.right), std::max(bounds.bottom, b.bottom)};
    }
    // One prepared request serves both scans, so they start from the same edges and differ in the
    // scan alone.
    const auto request =
        PrepareRequest(scene.store, scene.nodes, scene.root,
                       {.subPolygons = subs, .bounds = bounds, .winding = winding}, {});
    ASSERT_TRUE(request);
    ScanParameters parameters{.flags = uint16_t(random() % 5 == 0 ? 8 : 9),
                              .axis = random() % 2 ? ScanAxis::Columns : ScanAxis::Rows,
                              .along = random() % 2 ? 1 : -1,
                              .alternate = random() % 2 == 0};
    if (random() % 3 == 0) parameters.deviceClip = LongRect{-150, -120, 130, 160};
    const auto mode = random() % 2 ? ScanOutputMode::FilledRects : ScanOutputMode::Polylines;
    // Parameters are captured by reference: setting everyLineInFull between the two calls is what
    // makes the second scan the full one.
    const auto scan = [&] {
      auto result = std::make_unique<Result>();
      // These shapes can be hundreds of pixels across. The comparison needs the rectangles, not a
      // set holding each pixel.
      result->sink.paints = false;
      CScanOutput output(result->sink,
                         {.mode = mode, .columns = parameters.axis == ScanAxis::Columns});
      result->result = ScanRequest(*request, scene.nodes, scene.root, parameters, &output);
      output.FlushOutput();
      return result;
    };
    const auto fast = scan();
    parameters.everyLineInFull = true;
    const auto full = scan();
    EXPECT_EQ(fast->result, full->result) << "case " << n;
    EXPECT_EQ(fast->sink.rects, full->sink.rects) << "case " << n;
    EXPECT_EQ(fast->sink.polylines, full->sink.polylines) << "case " << n;
    drawn += fast->result == ScanResult::Drawn;
  }
  EXPECT_GT(drawn, 200);
}

TEST(RegionScan, DrawingFlagsChooseEdgesAndInterior) {
  const Scene scene;
  const Points square = Box({0, 0, 9, 9});
  const struct {
    uint16_t flags;
    Pixels pixels;
  } cases[] = {
      {kDrawOutline | kDrawInterior, Rect(0, 0, 9, 9)},
      {kDrawInterior, Rect(1, 1, 8, 8)},
  };
  for (const auto& c : cases) {
    const auto drawn = Draw(scene, square, {.flags = c.flags});
    EXPECT_EQ(drawn->result, ScanResult::Drawn);
    EXPECT_EQ(drawn->sink.pixels, c.pixels) << c.flags;
  }
  // The outline alone is the ring.
  Pixels ring = Rect(0, 0, 9, 9);
  // The ring is the 100 pixels of the square without the 64 of its interior, which leaves 36.
  for (const auto& p : Rect(1, 1, 8, 8)) ring.erase(p);
  EXPECT_EQ(Draw(scene, square, {.flags = kDrawOutline})->sink.pixels, ring);
  // Inside a larger clip, the request is one rectangle.
  Scene clipped;
  clipped.root = clipped.AddClip(Box({-5, -5, 20, 20}));
  const auto inside = Draw(clipped, square, {.flags = kDrawOutline | kDrawInterior});
  // One rectangle rather than ten rows: equal runs on neighbouring lines have been joined. Its
  // right and bottom are one past the last pixel, 9 + 1 = 10.
  EXPECT_EQ(inside->sink.rects, (std::vector<LongRect>{{0, 0, 10, 10}}));
}

TEST(RegionScan, ClipsIncludeTheirBoundaries) {
  Scene scene;
  scene.root = scene.AddClip(Box({5, 5, 20, 20}));
  const auto drawn = Draw(scene, Box({0, 0, 9, 9}), {.flags = kDrawOutline | kDrawInterior});
  // The overlap starts at 5, the clip's own left and top coordinate, and ends at 9, the last pixel
  // of the square.
  EXPECT_EQ(drawn->sink.pixels, Rect(5, 5, 9, 9));
  // A clip square reaches exactly its corners on its top and bottom rows.
  Scene square;
  square.root = square.AddClip(Box({0, 0, 10, 10}));
  EXPECT_EQ(Draw(square, Box({-5, -5, 15, 15}), {.flags = 9})->sink.pixels, Rect(0, 0, 10, 10));
}

TEST(RegionScan, DiamondVerticesCountOnce) {
  // Side vertices pass through their rows, top and bottom turn back.
  const Scene scene;
  const Points diamond{{10, 0}, {20, 10}, {10, 20}, {0, 10}};
  const auto drawn = Draw(scene, diamond, {.flags = 9});
  Pixels expected;
  for (int y = 0; y <= 20; ++y) {
    // The row at y = 5 has half = 10 - 5 = 5 and spans columns 5 to 15. Rows 0 and 20 shrink to
    // the single pixel at x = 10, and row 10 is the widest, from 0 to 20. A side vertex counted
    // twice would break row 10.
    const int half = 10 - std::abs(y - 10);
    for (int x = 10 - half; x <= 10 + half; ++x) expected.insert({x, y});
  }
  EXPECT_EQ(drawn->sink.pixels, expected);
}

TEST(RegionScan, TestScansFindCuts) {
  Scene scene;
  scene.root = scene.AddClip(Box({0, 0, 100, 100}));
  // The first box lies well inside the clip; the second starts at 90 and passes the clip's right
  // side at 100.
  const Points inside = Box({10, 10, 20, 20}), across = Box({90, 10, 120, 20});
  // Corners 0 and 2 of a Box are its top left and bottom right, so they serve directly as the
  // bounds. Other outlines would need Bounds.
  const auto test = [&](const Points& outline) {
    const Spans subs{outline};
    const auto request = PrepareRequest(
        scene.store, scene.nodes, scene.root,
        {.subPolygons = subs, .bounds = {outline[0].x, outline[0].y, outline[2].x, outline[2].y}},
        {});
    return ScanRequest(*request, scene.nodes, scene.root, {.mode = ScanMode::Test, .flags = 9},
                       nullptr);
  };
  EXPECT_EQ(test(inside), ScanResult::Whole);
  EXPECT_EQ(test(across), ScanResult::Cut);
  // A difference that takes everything away draws nothing.
  Scene minus;
  const uint16_t a = minus.AddClip(Box({0, 0, 100, 100}));
  // Reaches 10 pixels past the first region on each side, so the boundary pixels are taken away
  // too.
  const uint16_t b = minus.AddClip(Box({-10, -10, 110, 110}));
  minus.root = minus.Combine(ClipOperation::Difference, a, b);
  EXPECT_EQ(Draw(minus, inside, {.flags = 9})->result, ScanResult::Nothing);
}

TEST(RegionScan, ClipTreesAreBooleanOperationsOnMasks) {
  std::mt19937 random(11);
  // Covers the polygons' range of 0 to 47 with a margin, so the clip tree alone decides which
  // pixels show.
  const Points everything = Box({-2, -2, 50, 50});
  for (int round = 0; round < 20; ++round) {
    const Points a = RandomPolygon(random), b = RandomPolygon(random);
    const bool winding = round % 2;
    // Each region drawn alone is its mask.
    const Pixels maskA = Draw(Scene{}, a, {.flags = 9}, winding)->sink.pixels;
    // Masks are drawn without a clip and by the same rule as the clip regions below, so
    // self-crossing polygons are treated alike on both sides of the comparison.
    const Pixels maskB = Draw(Scene{}, b, {.flags = 9}, winding)->sink.pixels;
    const struct {
      ClipOperation operation;
      // Tells for one pixel, from its membership in the left and right masks, whether the
      // operation keeps it.
      bool (*keep)(bool, bool);
    } operations[] = {
        {ClipOperation::Intersection, [](bool x, bool y) { return x && y; }},
        {ClipOperation::Difference, [](bool x, bool y) { return x && !y; }},
        {ClipOperation::Union, [](bool x, bool y) { return x || y; }},
        {ClipOperation::ExclusiveOr, [](bool x, bool y) { return x != y; }},
    };
    for (const auto& [operation, keep] : operations) {
      Scene scene;
      const uint16_t left = scene.AddClip(a, winding), right = scene.AddClip(b, winding);
      scene.root = scene.Combine(operation, left, right);
      Pixels expected;
      // Walks the pixels of the whole request, including the margin, so a pixel shown outside both
      // masks is noticed as well.
      for (const auto& p : Rect(-2, -2, 50, 50)) {
        if (keep(maskA.count(p) > 0, maskB.count(p) > 0)) expected.insert(p);
      }
      const Pixels rows = Draw(scene, everything, {.flags = 9})->sink.pixels;
      EXPECT_EQ(rows, expected) << round << ' ' << int(operation);
      // By columns, backward and alternating: the same pixels.
      const ScanParameters other{
          .flags = 9, .axis = ScanAxis::Columns, .along = -1, .lineStep = -1, .alternate = true};
      EXPECT_EQ(Draw(scene, everything, other)->sink.pixels, expected) << round;
    }
  }
}

TEST(RegionScan, FilledOccludersHideWhatLiesBehind) {
  Scene scene;
  const Points front = Box({0, 0, 9, 9});
  const Spans subs{front};
  // Prepared without a clip, so the occluder hides its entire square.
  auto first = PrepareRequest(scene.store, {}, kNoClipRoot,
                              {.subPolygons = subs, .bounds = {0, 0, 9, 9}, .filled = true}, {});
  ASSERT_TRUE(first);
  ASSERT_TRUE(FinishRequest(scene.store, std::move(*first), FinishCode::StoreOccluder));
  const auto behind = Draw(scene, Box({5, 0, 14, 9}), {.flags = 9});
  // Columns 5 to 9 are shared with the occluder. Its last column, 9, hides what is behind it, so
  // the visible part begins at 10.
  EXPECT_EQ(behind->sink.pixels, Rect(10, 0, 14, 9));
}

TEST(RegionScan, SegmentsOwnOnlyPixelsOfNoSmallerSegment) {
  // The square's corner (9, 0) belongs to edge 0 (top) and edge 1 (right).
  const Scene scene;
  const Points square = Box({0, 0, 9, 9});
  const auto right = Draw(scene, square, {.flags = kDrawSegment | kDrawOutline, .selectedEdge = 1});
  // The corner at (9, 0) goes to edge 0, the smaller number, so edge 1 begins one pixel lower.
  EXPECT_EQ(right->sink.pixels, Rect(9, 1, 9, 9));
  const auto top = Draw(scene, square, {.flags = kDrawSegment | kDrawOutline, .selectedEdge = 0});
  EXPECT_EQ(top->sink.pixels, Rect(0, 0, 9, 0));
}

TEST(RegionScan, HugeBoundsStayWithinTheDevice) {
  const Scene scene;
  // The corners fit in 32 bits, but the width of 2,147,483,648 between them is one more than a
  // signed 32-bit value can hold.
  const Points huge = Box({-(1 << 30), -(1 << 30), 1 << 30, 1 << 30});
  const auto drawn = Draw(scene, huge, {.flags = 9, .deviceClip = LongRect{0, 0, 19, 19}});
  EXPECT_EQ(drawn->sink.pixels, Rect(0, 0, 19, 19));
}

TEST(RegionScan, ARequestBesideTheDeviceClipVisitsNoLine) {
  // Its lines reach far down the clip, but none of it lies across it: a scan of every line
  // would run into the work limit and fail.
  const Scene scene;
  // Its columns start at 100, past the clip's last column 19, while its rows from 0 down to 1 <<
  // 30 all fall within the clip's rows.
  const Points tall = Box({100, 0, 200, 1 << 30});
  const auto drawn = Draw(scene, tall, {.flags = 9, .deviceClip = LongRect{0, 0, 19, INT32_MAX}});
  EXPECT_EQ(drawn->result, ScanResult::Nothing);
  EXPECT_TRUE(drawn->sink.pixels.empty());
}

TEST(RegionScan, AClipNoEdgeComesNearShowsTheSameOnEveryLine) {
  // An arch over a tall clip between its legs: its bounds hold the clip's lines, its edges keep
  // far from them. Scanning every line would run into the work limit and fail.
  const Scene scene;
  constexpr int32_t kHigh = 1 << 30;
  // The legs span columns -1000 to -100 and 100 to 1000, joined by a bar that starts at kHigh. The
  // first clip, columns 0 to 19, lies in the gap and ends 100 lines before the bar.
  const Points arch{{-1000, 0}, {-100, 0}, {-100, kHigh},      {100, kHigh},
                    {100, 0},   {1000, 0}, {1000, kHigh + 10}, {-1000, kHigh + 10}};
  const auto between =
      Draw(scene, arch, {.flags = 9, .deviceClip = LongRect{0, 0, 19, kHigh - 100}});
  EXPECT_EQ(between->result, ScanResult::Nothing);
  EXPECT_TRUE(between->sink.pixels.empty());
  // A clip inside a leg shows on every line.
  const auto inside = Draw(scene, arch, {.flags = 9, .deviceClip = LongRect{-900, 0, -801, 19}});
  EXPECT_EQ(inside->result, ScanResult::Drawn);
  EXPECT_EQ(inside->sink.pixels, Rect(-900, 0, -801, 19));
}

TEST(ScanOutput, TracedPiecesReachOnePixelFurtherOnADisplay) {
  PixelSink sink;
  CScanOutput output(sink, {.mode = ScanOutputMode::Polylines, .deviceKind = 1});
  // Ten runs of one pixel, each touching the one before on the same row, are joined into a single
  // record from 0 to 9.
  for (int x = 0; x <= 9; ++x) output.AddRun({x, 5}, {x, 5}, {});
  // Checked before the flush, while the joined run is still waiting in the buffer.
  EXPECT_EQ(output.recordCount(), 1u);
  output.FlushOutput();
  ASSERT_EQ(sink.polylines.size(), 1u);
  EXPECT_EQ(sink.polylines[0], (Points{{0, 5}, {10, 5}}));
}

TEST(ScanOutput, FullBuffersFlushInBatches) {
  // 600 rows of two runs each: more than one buffer, and the same pixels.
  PixelSink sink;
  CScanOutput output(sink, {.mode = ScanOutputMode::FilledRects});
  for (int y = 0; y < 600; ++y) {
    output.AddRun({0, y}, {3, y}, {1, 0});
    output.AddRun({6, y}, {9, y}, {1, 0});
  }
  output.FlushOutput();
  Pixels expected = Rect(0, 0, 3, 599);
  for (const auto& p : Rect(6, 0, 9, 599)) expected.insert(p);
  EXPECT_EQ(sink.pixels, expected);
  // Without a flush in between, the two columns of runs would come out as two rectangles. A flush
  // on the way splits them, so more than two proves that the buffer filled up, and fewer than
  // eight that rows were still joined within a batch.
  EXPECT_GT(sink.rects.size(), 2u);
  EXPECT_LT(sink.rects.size(), 8u);
}

TEST(ScanOutput, RunsOnManyLinesGiveTheRectanglesOfLineByLine) {
  std::mt19937 random(3);
  // A gap of at least 2 after the last pixel of a run leaves one pixel free, so neighbouring runs
  // on a line cannot merge into one.
  std::uniform_int_distribution<int32_t> count(0, 700), lines(1, 1500), gap(2, 9), length(1, 20);
  for (int n = 0; n < 60; ++n) {
    // Axis, direction and alternation follow the case number with different periods, so they meet
    // in many combinations over the 60 cases.
    const bool columns = n % 2 == 1, alternate = n % 3 != 0;
    const int along = n % 4 < 2 ? 1 : -1;
    // Turns a position along the line and a line number into a point, so the same runs serve for
    // rows and columns.
    const auto point = [&](int32_t u, int32_t line) {
      return columns ? LongPoint{line, u} : LongPoint{u, line};
    };
    const LongPoint forward = columns ? LongPoint{0, 1} : LongPoint{1, 0};
    const LongPoint backward{-forward.x, -forward.y};
    std::vector<LineRun> runs;
    // Between one and four runs, each starting from the end of the one before. A length of 1 gives
    // two pixels, since both ends belong to the run.
    for (int32_t u = 0, k = 1 + n % 4; k > 0; --k) {
      u += gap(random);
      runs.push_back({u, u + length(random)});
      u = runs.back().last;
    }
    // The lines before are numbered from 0 to before - 1, so the stack starts directly below them
    // with first = before. Varying their number lets the buffer fill at different points of the
    // stack.
    const int32_t before = count(random), first = before, lineCount = lines(random);
    PixelSink stacked, single;
    stacked.paints = single.paints = false;
    CScanOutput toStacked(stacked, {.mode = ScanOutputMode::FilledRects, .columns = columns});
    CScanOutput toSingle(single, {.mode = ScanOutputMode::FilledRects, .columns = columns});
    // Lines before with one of the runs, which the stack continues, and lines after it.
    const auto lineOfOneRun = [&](int32_t line) {
      for (CScanOutput* output : {&toStacked, &toSingle})
        output->AddRun(point(runs[0].first, line), point(runs[0].last, line), forward);
    };
    for (int32_t line = 0; line < before; ++line) lineOfOneRun(line);
    toStacked.AddRunsOnLines(runs, first, lineCount, along, alternate);
    for (int32_t i = 0; i < lineCount; ++i) {
      // Odd lines turn round when alternating, counted from the start of the stack and not by line
      // number. With along = 1, line i = 1 gives -1 and is reversed.
      const bool reversed = (alternate && (i & 1) ? -along : along) < 0;
      for (size_t j = 0; j < runs.size(); ++j) {
        // A reversed line takes the runs from last to first and, below, swaps the ends of each
        // run, as a pen moving backward would meet them.
        const LineRun& run = runs[reversed ? runs.size() - 1 - j : j];
        const int32_t line = first + i;
        if (reversed) {
          toSingle.AddRun(point(run.last, line), point(run.first, line), backward);
        } else {
          toSingle.AddRun(point(run.first, line), point(run.last, line), forward);
        }
      }
    }
    // Compared before the flush: equal counts show that both buffers are equally full, so later
    // lines will fill them at the same moment.
    EXPECT_EQ(toStacked.recordCount(), toSingle.recordCount());
    // Forty more lines show that the stacked call left the output in a state from which joining
    // goes on as it does line by line.
    for (int32_t line = first + lineCount; line < first + lineCount + 40; ++line)
      lineOfOneRun(line);
    toStacked.FlushOutput();
    toSingle.FlushOutput();
    EXPECT_EQ(stacked.rects, single.rects) << "case " << n;
  }
}

}  // namespace
}  // namespace crv
