/*
 * Draws scene faces, contours and image rows into pixel devices held in memory and checks the
 * pixels, the return values and the state left in the context. The fixture ties a pass to a 60 x
 * 60 context; render mode 3 fills a face in one colour, and mode 4 runs colours between the
 * corners. Shaded fills are also driven directly, by setting up edges and handing them to the
 * polygon filler. Drawing borrows the context's fill, line style and flags, and the tests expect
 * them back afterwards.
 */
#include "scene3d/render/scene_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "geometry/point_array.h"
#include "render/attributes/geometric_line.h"
#include "render/attributes/plain_fills.h"
#include "scene3d/graph/node3d.h"
#include "scene3d/render/shaded_fill.h"
#include "support/render/pixel_device.h"
#include "support/scene3d/scene_canvas.h"

namespace crv {
namespace {

struct OutputFixture : testing::Test {
  OutputFixture() {
    pass.context = &pixels.context;
    pass.renderMode = 3;
    pixels.context.GetDeviceClipRect(pass.deviceClip);
    pixels.device->caps.outputCaps |= DCAPS_BITBLT;
  }
  uint32_t At(int x, int y) const { return pixels.device->picture.At(x, y); }

  // Members are built in this order and destroyed in reverse, so the defaults are in place before
  // the context is made and outlast it.
  ScopedRealDefaults defaults;
  PixelContext pixels{60, 60};
  RenderPass3D pass;
};

// Packs as 0xRRGGBB, the layout of the device's pixels: Rgb(255, 127, 0) is 0xFF7F00. The three
// functions below take the components apart again.
uint32_t Rgb(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }
int Red(uint32_t c) { return c >> 16 & 0xFF; }
int Green(uint32_t c) { return c >> 8 & 0xFF; }
int Blue(uint32_t c) { return c & 0xFF; }

// Both variables outlive a test, so whoever uses the callback sets them before drawing and puts
// stopNow back after.
bool stopNow = false;
int progressCalls = 0;
bool CountingProgress(CRenderContext&) {
  ++progressCalls;
  return !stopNow;
}

TEST_F(OutputFixture, FlatFaceFillsInItsColourAndRestoresTheContext) {
  const LongPoint square[] = {{10, 10}, {40, 10}, {40, 40}, {10, 40}};
  const Vector3F colour[] = {{1.0f, 0.5f, 0.0f}};
  // Addresses are kept, not values: the context must end up with the very same objects, and an
  // equal copy would fail.
  const CLineStyle* lineBefore = pixels.context.lineStyle.get();
  const CFill* fillBefore = pixels.context.fill.get();
  const uint16_t flagsBefore = pixels.context.GetRenderFlags();
  EXPECT_TRUE(FillSceneFace(pass, square, colour));
  // The component 0.5 gives 127.5, and the fraction is dropped.
  EXPECT_EQ(At(25, 25), Rgb(255, 127, 0));
  EXPECT_EQ(At(5, 5), 0xFFFFFFu);
  EXPECT_EQ(pixels.context.lineStyle.get(), lineBefore);
  EXPECT_EQ(pixels.context.fill.get(), fillBefore);
  EXPECT_EQ(pixels.context.GetRenderFlags(), flagsBefore);

  // A face of no points stops; one wholly outside the clip draws nothing and goes on.
  EXPECT_FALSE(FillSceneFace(pass, {}, colour));
  const LongPoint outside[] = {{100, 100}, {120, 100}, {120, 120}};
  // The device's count is a running total, so it is compared before and after the call.
  const int64_t set = pixels.device->pixelsSet;
  EXPECT_TRUE(FillSceneFace(pass, outside, colour));
  EXPECT_EQ(pixels.device->pixelsSet, set);
  // Touching the clip along one edge counts as meeting it.
  EXPECT_TRUE(RectsMeet({59, 0, 80, 10}, pass.deviceClip));
  EXPECT_FALSE(RectsMeet({60, 0, 80, 10}, pass.deviceClip));
}

TEST_F(OutputFixture, ThinGeometricOutlineBecomesAPenForTheCallOnly) {
  CGeometricLineStyle wide;
  wide.fill = std::make_unique<CSolidFill>(RgbRecord(0, 0, 255));
  wide.widths[0] = wide.widths[1] = 1;
  // The context refers to this local object itself, as the address comparison after the drawing
  // shows.
  ASSERT_TRUE(pixels.context.SetLineStyle(false, &wide));
  const LongPoint square[] = {{10, 10}, {40, 10}, {40, 40}, {10, 40}};
  const Vector3F colour[] = {{1, 0, 0}};
  EXPECT_TRUE(FillSceneFace(pass, square, colour));
  EXPECT_EQ(pixels.context.lineStyle.get(), &wide);
  pixels.device->Save("scene3d-thin-outline");
  int blue = 0;
  for (const uint32_t pixel : pixels.device->picture.pixels) blue += pixel == Rgb(0, 0, 255);
  // The outline is about 4 x 30 = 120 pixels long; half of that is enough to prove that it was
  // drawn in the style's own colour.
  EXPECT_GT(blue, 60);
  EXPECT_EQ(At(25, 25), Rgb(255, 0, 0));
}

TEST_F(OutputFixture, ShadedTriangleRunsBetweenItsCornerColours) {
  pass.renderMode = 4;
  const LongPoint triangle[] = {{10, 5}, {50, 50}, {5, 50}};
  const Vector3F colours[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1.5f}};
  EXPECT_TRUE(FillSceneFace(pass, triangle, colours));
  // Near each corner its own colour leads; a component above 1 paints as 255.
  const uint32_t top = At(10, 7), right = At(45, 49), left = At(7, 49);
  EXPECT_GT(Red(top), 220);
  EXPECT_GT(Green(right), 200);
  EXPECT_GT(Blue(left), 220);
  EXPECT_LT(Red(right) + Blue(right), 60);
  // This is close to the triangle's centroid (21.7, 35), where each corner weighs about a third,
  // so every component should be near 85.
  const uint32_t middle = At(22, 35);
  EXPECT_GT(Red(middle), 40);
  EXPECT_GT(Green(middle), 40);
  EXPECT_GT(Blue(middle), 40);
  pixels.device->Save("scene3d-shaded-triangle");
}

TEST(ShadedFill, EdgesFromOneCornerSortByUpperRowThenSlope) {
  ShadedEdge3D down, left, right, flat;
  // The arguments are both x values and then both y values. This edge runs from (0, 5) to (10, 5),
  // covers no row and is refused.
  EXPECT_FALSE(SetUpShadedEdge(0, 10, 5, 5, {}, {}, flat));
  // Left and right both start at (20, 0) and part by 10 columns over 10 rows, so their upper rows
  // tie and the slope decides: -1 sorts before +1.
  ASSERT_TRUE(SetUpShadedEdge(20, 10, 0, 10, {}, {}, left));
  ASSERT_TRUE(SetUpShadedEdge(20, 30, 0, 10, {}, {}, right));
  // Given from its lower end (0, 10) to its upper end (0, -5), so setup has to swap the ends
  // together with their colours.
  ASSERT_TRUE(SetUpShadedEdge(0, 0, 10, -5, {1.5f, 0.5f, 0}, {0, 0, 0}, down));
  EXPECT_LT(CompareShadedEdges(left, right), 0);
  EXPECT_GT(CompareShadedEdges(right, left), 0);
  EXPECT_LT(CompareShadedEdges(down, left), 0);
  // The edge runs from its upper end: the colour there, clamped from above.
  EXPECT_EQ(down.walk.y, -5);
  EXPECT_EQ(down.colour, (FixedTriple{0, 0, 0}));
  // Red climbs from 0 at the top to 1.5, clamped to the ceiling, over the 15 rows from -5 to 10.
  EXPECT_EQ(down.colourStep[0], kColourCeiling16 / 15);
  FixedTriple low;
  // The minimum is taken per component, so the result may equal neither input: 1 from the first, 4
  // and -4 from the second.
  EXPECT_EQ(MinTriple({1, 5, -3}, {2, 4, -4}, low), (FixedTriple{1, 4, -4}));
}

TEST_F(OutputFixture, ShadedFillStopsAtAProgressPixel) {
  pass.renderMode = 4;
  stopNow = true;
  progressCalls = 0;
  pixels.context.SetAbortProc(CountingProgress);
  const LongPoint square[] = {{15, 10}, {45, 10}, {45, 30}, {15, 30}};
  const Vector3F colours[] = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
  EXPECT_FALSE(FillSceneFace(pass, square, colours));
  // One call shows that the first refusal ends the whole fill; later rows do not ask again.
  EXPECT_EQ(progressCalls, 1);
  // The first row stopped at x = 20, after the pixels before it.
  EXPECT_EQ(pixels.device->pixelsSet, 6);
  pixels.context.SetAbortProc(nullptr);
  stopNow = false;
}

// A gradient quadrilateral with shallow and steep sides, filled within `clip` on `device`.
bool FillQuad(PixelContext& device, const LongRect& clip) {
  RenderPass3D pass;
  pass.context = &device.context;
  pass.renderMode = 4;
  pass.deviceClip = clip;
  const LongPoint corners[] = {{20, 3}, {57, 19}, {41, 56}, {4, 33}};
  const Vector3F colours[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
  std::vector<ShadedEdge3D> edges(4);
  size_t kept = 0;
  for (size_t k = 0; k < 4; ++k) {
    const size_t next = (k + 1) % 4;
    // The call writes into the slot at kept, and kept moves on only if the edge was accepted, so a
    // refused edge's slot is reused by the next. All four sides here span rows, which leaves four
    // edges.
    kept += SetUpShadedEdge(corners[k].x, corners[next].x, corners[k].y, corners[next].y,
                            colours[k], colours[next], edges[kept]);
  }
  device.device->caps.outputCaps |= DCAPS_BITBLT;
  // The corners are device pixels already. The filler is called directly, so the flag that says so
  // is set here.
  device.context.SetRenderFlags(device.context.GetRenderFlags() | RF_DEVICE_COORDS);
  return FillShadedPolygon(pass, std::span(edges).first(kept));
}

TEST(ShadedFill, AClipShowsThePixelsOfTheWholeFillUnchanged) {
  ScopedRealDefaults defaults;
  PixelContext whole{60, 60};
  ASSERT_TRUE(FillQuad(whole, {0, 0, 59, 59}));
  whole.device->Save("scene3d-shaded-quad");
  // Rows above and columns left of the clip are skipped by arithmetic.
  const LongRect clips[] = {{0, 25, 59, 59}, {30, 0, 59, 59}, {12, 17, 44, 40}, {0, 40, 25, 59}};
  for (const LongRect& clip : clips) {
    PixelContext clipped{60, 60};
    ASSERT_TRUE(FillQuad(clipped, clip));
    int inked = 0;
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 60; ++x) {
        // The clip includes all four of its borders. Outside it white is expected, so a fill that
        // strays past the clip fails as well as one that shifts colours inside.
        const bool inside = x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
        const uint32_t expected = inside ? whole.device->picture.At(x, y) : 0xFFFFFFu;
        ASSERT_EQ(clipped.device->picture.At(x, y), expected) << x << "," << y;
        inked += inside && expected != 0xFFFFFFu;
      }
    }
    EXPECT_GT(inked, 40) << clip.left << "," << clip.top;
  }
}

TEST_F(OutputFixture, ContourEndsSplitThePath) {
  const CSolidFill black(RgbRecord(0, 0, 0));
  ASSERT_TRUE(pixels.context.SetFill(false, &black));
  // Two separate squares in one array. An end is the index of a contour's last point, so 3 closes
  // the first square and 7 the second.
  const LongPoint two[] = {{5, 5},   {25, 5},  {25, 25}, {5, 25},
                           {35, 35}, {55, 35}, {55, 55}, {35, 55}};
  const struct {
    std::vector<int16_t> ends;
    bool second;
  } cases[] = {{{3, 7}, true}, {{3}, false}};
  // With 3 as the sole end, points 4 to 7 belong to no contour and the second square must stay
  // white.
  for (const auto& [ends, second] : cases) {
    std::fill(pixels.device->picture.pixels.begin(), pixels.device->picture.pixels.end(),
              0xFFFFFFu);
    EXPECT_TRUE(DrawSceneContours(pass, two, ends));
    EXPECT_EQ(At(15, 15), 0u);
    EXPECT_EQ(At(45, 45) == 0, second) << ends.size();
  }
  std::fill(pixels.device->picture.pixels.begin(), pixels.device->picture.pixels.end(), 0xFFFFFFu);
  const Vector3F colour[] = {{0, 1, 0}};
  const int16_t ends[] = {3, 7};
  EXPECT_TRUE(FillSceneFaceContours(pass, two, ends, colour));
  EXPECT_EQ(At(45, 45), Rgb(0, 255, 0));
  // The face was filled green, yet the context holds the black fill again.
  EXPECT_EQ(pixels.context.fill.get(), &black);
}

TEST_F(OutputFixture, AFaceOfMorePointsThanAnElementHoldsFailsTheDrawing) {
  // Points of a square's outline at 1/1000 pixel steps, in the context's world units: one more
  // than an element holds is a face that cannot be drawn, not one drawn as nothing.
  std::vector<LongPoint> ring;
  // The bound is inclusive, so the ring gets kMaxPointCount + 1 points; the cases below take all
  // of them or all but the last.
  for (size_t i = 0; i <= kMaxPointCount; ++i) {
    // A side holds kMaxPointCount / 4 + 1 points, so side stays within 0 to 3, and step restarts
    // at 0 on each.
    const auto step = static_cast<int32_t>(i % (kMaxPointCount / 4 + 1));
    const int32_t side = static_cast<int32_t>(i / (kMaxPointCount / 4 + 1));
    const int32_t along = 10 + step * 30 / static_cast<int32_t>(kMaxPointCount / 4 + 1);
    // The four sides run clockwise on the screen: along = 10 gives (10, 10), (40, 10), (40, 40)
    // and (10, 40), each the start of its side.
    const LongPoint corners[] = {{along, 10}, {40, along}, {50 - along, 40}, {10, 50 - along}};
    ring.push_back(corners[side % 4]);
  }
  const Vector3F colour[] = {{0, 0, 1}};
  const int16_t ends[] = {static_cast<int16_t>(kMaxPointCount)};
  const struct {
    size_t points;
    bool drawn;
  } cases[] = {{kMaxPointCount, true}, {kMaxPointCount + 1, false}};
  for (const auto& [points, drawn] : cases) {
    std::fill(pixels.device->picture.pixels.begin(), pixels.device->picture.pixels.end(),
              0xFFFFFFu);
    const std::span<const LongPoint> face(ring.data(), points);
    EXPECT_EQ(FillSceneFace(pass, face, colour), drawn) << points;
    // The centre proves both cases: a false return must go with an untouched interior.
    EXPECT_EQ(At(25, 25) == Rgb(0, 0, 255), drawn) << points;
  }
  // The same face as one contour of a path: the path refuses it, and so does the drawing.
  EXPECT_FALSE(FillSceneFaceContours(pass, ring, ends, colour));
}

TEST(SceneOutput, ImageRowsAreCopiedPixelForPixel) {
  SceneCanvas canvas(60, 20);
  RenderPass3D pass;
  pass.context = &canvas.context;
  RasterImagePtr rows = CreateRasterImage(RIT_RGB, 8, 1, 0);
  ASSERT_TRUE(rows);
  uint8_t* row = GetRasterRow(rows.get(), 0, 0, true);
  // Three bytes a pixel, the first of which comes out as red; column x holds 30x, so a shifted
  // copy would show in the value.
  for (int x = 0; x < 8; ++x) row[x * 3] = static_cast<uint8_t>(30 * x);
  const uint16_t flags =
      canvas.context.SetRenderFlags(canvas.context.GetRenderFlags() | RF_DEVICE_COORDS);
  CCachedImage cached;
  // Ownership of the raster passes to the cached image, so the row is filled in before this.
  cached.Attach(std::move(rows));
  const CImageRef image(cached, true);
  // Both rectangles include their right and bottom edges: source columns 2 to 5 land on 20 to 23,
  // which gives 30 x 2 = 60 at the first and 30 x 5 = 150 at the last.
  EXPECT_TRUE(DrawSceneImageRows(pass, image, {2, 0, 5, 0}, {20, 7, 23, 7}));
  canvas.context.SetRenderFlags(flags);
  EXPECT_EQ(canvas.At(20, 7), Rgb(60, 0, 0));
  EXPECT_EQ(canvas.At(23, 7), Rgb(150, 0, 0));
  EXPECT_EQ(canvas.At(24, 7), 0xFFFFFFu);
  EXPECT_EQ(canvas.At(20, 8), 0xFFFFFFu);
}

}  // namespace
}  // namespace crv
