/*
 * Renders polygons through the scanline renderer onto a 40 x 40 canvas and reads the pixels back.
 * The fixture sets up a parallel camera under which one model unit is one pixel, so expected rows
 * and columns can be read straight from the corners. A test makes a renderer, points pass.faceList
 * at it, adds edges through AddPolygon or by hand, and then calls RenderImage, which draws them
 * within pass.deviceClip. The list and the clip have to be in place before edges are added,
 * because edge setup already consults the pass.
 */
#include "scene3d/render/scanline.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scene3d/graph/base_appearance.h"
#include "scene3d/graph/camera.h"
#include "scene3d/graph/node3d.h"
#include "scene3d/render/vertex_stages.h"
#include "support/scene3d/scene_canvas.h"

namespace crv {
namespace {

TEST(Scanline, ImagePixelsGrowWithTheDeviceResolution) {
  const struct {
    int32_t dpi, step;
  } cases[] = {{72, 1},  {96, 1},  {149, 1}, {150, 2},  {300, 2},
               {301, 3}, {600, 3}, {601, 5}, {1200, 5}, {1201, 7}};
  for (const auto& [dpi, step] : cases) EXPECT_EQ(ResolutionStep(dpi), step) << dpi;
  // Each axis takes its own step: 900 pixels at 600 dpi are cut by 3 to 300 columns, and 600
  // pixels at 300 dpi by 2 to 300 rows.
  const CScanlineRenderer3D renderer(900, 600, 600, 300, 0, 0);
  EXPECT_EQ(renderer.columns, 300);
  EXPECT_EQ(renderer.rows, 300);
}

int rowsAllowed = 0;
// The count drops before the test, so a value of n lets n - 1 calls go on and the nth stops; 1
// stops at the first call. The callback receives nothing but the context, hence the variable
// outside it.
bool StopAfterRows(CRenderContext&) { return --rowsAllowed > 0; }

struct ScanlineImage : testing::Test {
  ScanlineImage() {
    auto appearance = MakeRef<CBaseAppearance3D>();
    appearance->color1 = {255, 0, 0, 0};
    appearance->Update();
    root->SetAppearance(appearance);
    InitRenderState(*root, pass.state);
    camera.eye = {0, 0, 100};
    camera.SetMode(CAMERA_PARALLEL);
    // The scale is 2 x sx / viewSize, here 2 x 1 / 2 = 1 pixel per unit. The derived values are
    // computed after these fields are set.
    camera.viewSize = 2;
    camera.nearDistance = 1;
    camera.farDistance = 200;
    UpdateCameraDerived(camera);
    pass.camera = &camera;
    pass.context = &canvas.context;
    pass.sx = pass.sy = 1;
    pass.renderMode = 4;
    canvas.context.GetDeviceClipRect(pass.deviceClip);
  }
  // A square facing the camera, its corners in device units.
  bool Square(int left, int top, int right, int bottom) {
    Vector3F points[] = {{float(left), float(top), 0},
                         {float(right), float(top), 0},
                         {float(right), float(bottom), 0},
                         {float(left), float(bottom), 0}};
    // One normal for four points makes a flat face; it points at the eye on the positive z axis,
    // so the face is not dropped as turned away.
    Vector3F normal{0, 0, 1};
    return AddPolygon({.points = points, .normals = std::span(&normal, 1)}, pass);
  }
  int InkedRows() const {
    int rows = 0;
    for (int y = 0; y < 40; ++y) {
      bool inked = false;
      for (int x = 0; x < 40; ++x) inked |= canvas.At(x, y) != 0xFFFFFF;
      rows += inked;
    }
    return rows;
  }

  SceneCanvas canvas{40, 40};
  CCamera3D camera;
  RefPtr<CShape3D> root = MakeRef<CShape3D>();
  RenderPass3D pass;
};

TEST_F(ScanlineImage, EdgesCoverTheRowsFromTheirUpperEndToTheRowBeforeTheLower) {
  CScanlineRenderer3D renderer(40, 40, 96, 96, 0, 0);
  pass.faceList = &renderer;
  ASSERT_TRUE(Square(5, 5, 25, 15));
  ASSERT_TRUE(renderer.RenderImage(0, pass));
  // Rows 5 to 14 are inked; row 15, the lower end, is not.
  EXPECT_EQ(InkedRows(), 10);
  EXPECT_EQ(canvas.At(10, 10), 0xFF0000u);
  // The right edge's own pixels go to the face on its right.
  EXPECT_EQ(canvas.At(25, 10), 0xFFFFFFu);
}

TEST_F(ScanlineImage, RowsOutsideTheClipAreWalkedButNotDrawn) {
  pass.deviceClip = {0, 12, 39, 30};
  CScanlineRenderer3D renderer(40, 40, 96, 96, 0, 0);
  pass.faceList = &renderer;
  // Far above the clip: walked down to it by arithmetic.
  ASSERT_TRUE(Square(5, -2'000'000'000, 25, 20));
  ASSERT_TRUE(renderer.RenderImage(0, pass));
  // The clip's top row is 12 and is itself drawn; the square ends before row 20, well inside the
  // clip's bottom.
  EXPECT_EQ(canvas.At(10, 11), 0xFFFFFFu);
  EXPECT_EQ(canvas.At(10, 12), 0xFF0000u);
  EXPECT_EQ(canvas.At(10, 19), 0xFF0000u);
  EXPECT_EQ(canvas.At(10, 20), 0xFFFFFFu);
  // An edge wholly above the clip never enters the renderer.
  ScanEdge3D edge;
  EXPECT_FALSE(SetUpEdge(pass, {}, {}, {}, {}, {0, 0, 1}, {0, 11, 1}, 1, edge));
}

TEST_F(ScanlineImage, StoppingAfterTheFirstRowOutputsOneRow) {
  CScanlineRenderer3D renderer(40, 40, 96, 96, 0, 0);
  pass.faceList = &renderer;
  ASSERT_TRUE(Square(5, 5, 25, 15));
  // The first row is already on the canvas when the callback refuses, so one row remains although
  // RenderImage reports false.
  rowsAllowed = 1;
  canvas.context.SetAbortProc(StopAfterRows);
  EXPECT_FALSE(renderer.RenderImage(0, pass));
  canvas.context.SetAbortProc(nullptr);
  EXPECT_EQ(InkedRows(), 1);
}

// A gradient triangle with shallow and steep sides, its edges handed in directly.
void AddTriangle(RenderPass3D& pass, CScanlineRenderer3D& renderer) {
  const DevicePoint3D corners[] = {{3, 2, 500}, {37, 14, 900}, {11, 37, 300}};
  const Vector3F colours[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int k = 0; k < 3; ++k) {
    const int next = (k + 1) % 3;
    auto edge = std::make_unique<ScanEdge3D>();
    // Edges without rows in the clip are left out here: with the clip's top at 20, the side from
    // row 2 to row 14 is refused.
    if (SetUpEdge(pass, {}, {}, colours[k], colours[next], corners[k], corners[next], 1, *edge)) {
      ASSERT_TRUE(renderer.AddEdge(std::move(edge), pass));
    }
  }
}

TEST_F(ScanlineImage, AClipShowsThePixelsOfTheWholeImageUnchanged) {
  const LongRect full = pass.deviceClip;
  std::vector<uint32_t> whole;
  {
    CScanlineRenderer3D renderer(40, 40, 96, 96, 0, 0);
    pass.faceList = &renderer;
    AddTriangle(pass, renderer);
    ASSERT_TRUE(renderer.RenderImage(0, pass));
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) whole.push_back(canvas.At(x, y));
  }
  // The clipped renders skip the rows above and the columns left of the clip by arithmetic.
  const LongRect clips[] = {{0, 9, 39, 39}, {13, 0, 39, 39}, {17, 11, 33, 30}, {5, 20, 30, 36}};
  for (const LongRect& clip : clips) {
    // A fresh canvas for each clip keeps pixels of an earlier render from passing for this one's.
    SceneCanvas clipped{40, 40};
    pass.context = &clipped.context;
    pass.deviceClip = clip;
    CScanlineRenderer3D renderer(40, 40, 96, 96, 0, 0);
    pass.faceList = &renderer;
    AddTriangle(pass, renderer);
    ASSERT_TRUE(renderer.RenderImage(0, pass));
    int inked = 0;
    for (int y = clip.top; y <= clip.bottom; ++y) {
      for (int x = clip.left; x <= clip.right; ++x) {
        const uint32_t expected = whole[static_cast<size_t>(y * 40 + x)];
        ASSERT_EQ(clipped.At(x, y), expected) << x << "," << y << " clip top " << clip.top;
        inked += expected != 0xFFFFFFu;
      }
    }
    // Guards against a comparison of nothing but white pixels.
    EXPECT_GT(inked, 20) << clip.left << "," << clip.top;
  }
  // The loop's canvases are gone by now, so the pass must not keep pointing at the last one.
  pass.context = &canvas.context;
  pass.deviceClip = full;
}

}  // namespace
}  // namespace crv
