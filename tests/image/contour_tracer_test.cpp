/*
 * Traces areas in small pictures drawn as text and checks what the callback receives. Picture
 * builds the bitmap, a Recorder keeps a copy of each callback, and Scan runs ScanRect with a
 * tracer of its own; the tests of TraceFrom set up the tracer themselves. ScanRect names the
 * inside of an area in a separate call with an empty outline, while TraceFrom puts both colours in
 * one call. Read access to a bitmap is shared by the tracers, so one must be done before another
 * starts.
 */
#include "image/contour_tracer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "raster/shape_filling.h"

namespace crv {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0x0000FF;

// A 24-bit strip bitmap drawn from rows of characters: '.' white, '#' black, 'r' red.
HVBM Picture(const std::vector<std::string>& rows) {
  // The first row sets the width, so there must be at least one row and the others need the same
  // length.
  HVBM vbm = CreateVbm(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()), 1,
                       24, kGmemMoveable);
  EXPECT_TRUE(vbm);
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) {
      const char c = rows[y][x];
      const uint32_t color = c == '#' ? kBlack : c == 'r' ? kRed : kWhite;
      SetVbmPixel(vbm.get(), static_cast<int32_t>(x), static_cast<int32_t>(y), color);
    }
  return vbm;
}

// One callback as received. An empty outline marks a call that just names the colour inside an
// area; the colours cannot mark it, since black is 0 as well.
struct Call {
  std::vector<LongPoint> outline;
  uint32_t a, b;
};

// Runs one trace and records its calls; `answer` is what the callback says.
struct Recorder {
  std::vector<Call> calls;
  bool answer = true;
  // The lambda holds a pointer to this Recorder, which must therefore stay in place while a tracer
  // can still call it. The points are copied because a span does not own them.
  ContourCallback Callback() {
    return [this](std::span<const LongPoint> outline, const ColorRecord& a, const ColorRecord& b) {
      calls.push_back(
          {{outline.begin(), outline.end()}, GetColorRef(a) & 0xFFFFFF, GetColorRef(b) & 0xFFFFFF});
      return answer;
    };
  }
};

// The result tells how the scan ended: 1 when it ran through, 0 when the callback answered no.
int16_t Scan(const Vbm* image, Recorder& recorder, LongRect rect) {
  CContourTracer tracer;
  EXPECT_TRUE(
      tracer.Init(image, recorder.Callback(), kBlackColor, kWhiteColor, rect, 0, true, true));
  return tracer.ScanRect();
}

// Order, starting point and the repeated closing point all count. Being a function, it also lets a
// test pass a braced point list inside a macro argument.
bool OutlineIs(const std::vector<LongPoint>& outline, std::vector<LongPoint> expected) {
  return outline == expected;
}

TEST(ContourTracer, ASquareGivesItsBorderThenNamesItsInside) {
  const HVBM image = Picture({".....", ".###.", ".###.", ".###.", "....."});
  Recorder recorder;
  // The rectangle as stored drawings give it, one beyond the image: it is cut to the image.
  EXPECT_EQ(Scan(image.get(), recorder, {0, 0, 5, 5}), 1);
  ASSERT_EQ(recorder.calls.size(), 2u);
  // Clockwise on the screen around the border pixels, merged into its corners, and closed.
  EXPECT_TRUE(OutlineIs(recorder.calls[0].outline, {{1, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 1}}));
  EXPECT_EQ(recorder.calls[0].a, kBlack);
  EXPECT_EQ(recorder.calls[0].b, kBlack);
  EXPECT_TRUE(recorder.calls[1].outline.empty());
  EXPECT_EQ(recorder.calls[1].a, 0u);
  EXPECT_EQ(recorder.calls[1].b, kBlack);
}

TEST(ContourTracer, ASinglePixelIsIsolated) {
  const HVBM image = Picture({"...", ".#.", "..."});
  Recorder recorder;
  EXPECT_EQ(Scan(image.get(), recorder, {0, 0, 2, 2}), 1);
  EXPECT_TRUE(recorder.calls.empty());
}

TEST(ContourTracer, ARingNamesItsHoleWithoutTracingIt) {
  const HVBM image =
      Picture({".......", ".#####.", ".#...#.", ".#...#.", ".#...#.", ".#####.", "......."});
  Recorder recorder;
  EXPECT_EQ(Scan(image.get(), recorder, {0, 0, 6, 6}), 1);
  ASSERT_EQ(recorder.calls.size(), 2u);
  EXPECT_TRUE(OutlineIs(recorder.calls[0].outline, {{1, 1}, {5, 1}, {5, 5}, {1, 5}, {1, 1}}));
  EXPECT_EQ(recorder.calls[0].b, kBlack);
  // A second call with no outline is the sole sign of the hole: it carries white in b.
  EXPECT_TRUE(recorder.calls[1].outline.empty());
  EXPECT_EQ(recorder.calls[1].b, kWhite);
}

TEST(ContourTracer, AnIslandInAHoleGetsItsOwnOutline) {
  const HVBM image =
      Picture({"#########", "#.......#", "#..rrr..#", "#..rrr..#", "#.......#", "#########"});
  Recorder recorder;
  EXPECT_EQ(Scan(image.get(), recorder, {0, 0, 8, 5}), 1);
  std::vector<uint32_t> outlined;
  // Calls without an outline are skipped, so the check covers just the order in which areas are
  // outlined: the frame first, then the island.
  for (const Call& call : recorder.calls)
    if (!call.outline.empty()) outlined.push_back(call.a);
  EXPECT_EQ(outlined, (std::vector<uint32_t>{kBlack, kRed}));
  const auto red = std::find_if(recorder.calls.begin(), recorder.calls.end(),
                                [](const Call& c) { return c.a == kRed && !c.outline.empty(); });
  ASSERT_NE(red, recorder.calls.end());
  EXPECT_TRUE(OutlineIs(red->outline, {{3, 2}, {5, 2}, {5, 3}, {3, 3}, {3, 2}}));
}

// Filling the traced outline of a solid shape gives back its pixels.
TEST(ContourTracer, FillingTheOutlineGivesBackTheShape) {
  const std::vector<std::string> rows = {"............", "...####.....", "..#######...",
                                         ".##########.", "..########..", "....###.....",
                                         ".....#......", "............"};
  const HVBM image = Picture(rows);
  Recorder recorder;
  EXPECT_EQ(Scan(image.get(), recorder, {0, 0, 11, 7}), 1);
  ASSERT_FALSE(recorder.calls.empty());
  std::set<std::pair<int32_t, int32_t>> filled;
  // The outline runs through the border pixels themselves, so the fill has to include its edge,
  // and the spans are taken with right and bottom inclusive.
  ASSERT_TRUE(FillPolygonSpans(
      [&](const LongRect& r) {
        for (int32_t y = r.top; y <= r.bottom; ++y)
          for (int32_t x = r.left; x <= r.right; ++x) filled.insert({x, y});
        return true;
      },
      {.winding = false, .halfOpen = false}, recorder.calls[0].outline));
  std::set<std::pair<int32_t, int32_t>> shape;
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      if (rows[y][x] == '#') shape.insert({int32_t(x), int32_t(y)});
  EXPECT_EQ(filled, shape);
}

TEST(ContourTracer, ACallbackAnsweringNoStopsTheScan) {
  const HVBM image = Picture({"##..##", "##..##"});
  Recorder recorder;
  recorder.answer = false;
  EXPECT_EQ(Scan(image.get(), recorder, {0, 0, 5, 1}), 0);
  // The picture has a second block still to be found; the single recorded call shows that nothing
  // follows a refusal.
  EXPECT_EQ(recorder.calls.size(), 1u);
}

TEST(ContourTracer, OnlyOneTracerReadsAtATime) {
  const HVBM image = Picture({"##", "##"});
  Recorder recorder;
  CContourTracer first, second;
  ASSERT_TRUE(first.Init(image.get(), recorder.Callback(), kBlackColor, kWhiteColor, {0, 0, 1, 1},
                         0, true, true));
  EXPECT_FALSE(second.Init(image.get(), recorder.Callback(), kBlackColor, kWhiteColor, {0, 0, 1, 1},
                           0, true, true));
  EXPECT_EQ(second.ScanRect(), -1);
  first.Done();
  // These free functions read through the access that Init opened, and after Done they return
  // fixed values in place of pixels.
  EXPECT_EQ(ReadAccessPixel(0, 0), -1) << "closed";
  EXPECT_EQ(ReadAccessMask(0, 0), 0xFFFF);
}

TEST(ContourTracer, TracingFromAPointFindsTheNearestArea) {
  const HVBM image =
      Picture({"..........", "..........", "......###.", "......###.", "......###.", ".........."});
  Recorder recorder;
  CContourTracer tracer;
  ASSERT_TRUE(tracer.Init(image.get(), recorder.Callback(), kBlackColor, kWhiteColor, {0, 0, 9, 5},
                          0, true, false));
  EXPECT_EQ(tracer.TraceFrom({2, 3}), 1);
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].a, kBlack);
  EXPECT_EQ(recorder.calls[0].b, kBlack) << "nothing else inside";
  std::set<std::pair<int32_t, int32_t>> corners;
  // A set ignores where the trace started, its direction and the repeated last point, none of
  // which this test fixes.
  for (const LongPoint& p : recorder.calls[0].outline) corners.insert({p.x, p.y});
  EXPECT_EQ(corners, (std::set<std::pair<int32_t, int32_t>>{{6, 2}, {8, 2}, {8, 4}, {6, 4}}));
  tracer.Done();

  // From inside an area its own boundary is traced, whatever the point's distance to it.
  Recorder inside;
  // (7, 3) is the centre of the 3 by 3 block, so the trace has to reach the border first. The flag
  // before the last is false here and true in the other Init calls of this test.
  ASSERT_TRUE(tracer.Init(image.get(), inside.Callback(), kBlackColor, kWhiteColor, {0, 0, 9, 5}, 0,
                          false, false));
  EXPECT_EQ(tracer.TraceFrom({7, 3}), 1);
  ASSERT_EQ(inside.calls.size(), 1u);
  EXPECT_EQ(inside.calls[0].a, kBlack);
  tracer.Done();

  // Colour B names what lies inside, when it is more than a speck.
  const HVBM island = Picture({"......", ".####.", ".#rr#.", ".####.", "......"});
  Recorder named;
  ASSERT_TRUE(tracer.Init(island.get(), named.Callback(), kBlackColor, kWhiteColor, {0, 0, 5, 4}, 0,
                          true, false));
  EXPECT_EQ(tracer.TraceFrom({0, 2}), 1);
  ASSERT_EQ(named.calls.size(), 1u);
  EXPECT_EQ(named.calls[0].a, kBlack);
  // Two red pixels are enough to be named; in the plain block above, b repeats the area's own
  // black.
  EXPECT_EQ(named.calls[0].b, kRed);
  tracer.Done();

  const HVBM blank = Picture({"......", "......", "......"});
  Recorder none;
  ASSERT_TRUE(tracer.Init(blank.get(), none.Callback(), kBlackColor, kWhiteColor, {0, 0, 5, 2}, 0,
                          true, false));
  // Here -1 means that no area was found.
  EXPECT_EQ(tracer.TraceFrom({1, 1}), -1);
  EXPECT_TRUE(none.calls.empty());
}

TEST(ContourTracer, CoarseStepsStillCloseAroundTheArea) {
  const HVBM image =
      Picture({"........", ".######.", ".######.", ".######.", ".######.", "........"});
  Recorder recorder;
  CContourTracer tracer;
  // The 2 is the step setting, which is 0 in the other tests. The corners must still come out
  // exactly.
  ASSERT_TRUE(tracer.Init(image.get(), recorder.Callback(), kBlackColor, kWhiteColor, {0, 0, 7, 5},
                          2, true, false));
  EXPECT_EQ(tracer.TraceFrom({0, 0}), 1);
  ASSERT_EQ(recorder.calls.size(), 1u);
  // From the background the nearest area is traced from its pixel, and the long steps close.
  EXPECT_TRUE(OutlineIs(recorder.calls[0].outline, {{1, 1}, {6, 1}, {6, 4}, {1, 4}, {1, 1}}));
}

}  // namespace
}  // namespace crv
