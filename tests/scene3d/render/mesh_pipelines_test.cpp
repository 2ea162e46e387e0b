#include "scene3d/render/mesh_pipelines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "scene3d/graph/base_appearance.h"
#include "scene3d/graph/camera.h"
#include "scene3d/graph/node3d.h"
#include "scene3d/render/depth_sort.h"
#include "scene3d/render/scanline.h"
#include "scene3d/solids/mesh.h"
#include "support/scene3d/scene_canvas.h"

namespace crv {
namespace {

int lines = 0;
bool CountLines(CRenderContext&) {
  ++lines;
  return true;
}

// A cube of edge 100 from the origin, its faces wound counter-clockwise seen from outside.
RefPtr<CMesh3D> Cube(bool closed = true) {
  auto mesh = MakeRef<CMesh3D>(closed);
  for (int k = 0; k < 8; ++k) {
    const Vector3F corner{k & 1 ? 100.0f : 0, k & 2 ? 100.0f : 0, k & 4 ? 100.0f : 0};
    mesh->vertices.SetAtGrow(k, corner);
    mesh->ExtendBounds(corner);
  }
  const std::vector<std::vector<int16_t>> faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                   {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& face : faces) EXPECT_TRUE(mesh->AddFace(face, false));
  return mesh;
}

struct MeshPipeline : testing::Test {
  MeshPipeline() {
    auto appearance = MakeRef<CBaseAppearance3D>();
    appearance->color1 = {0, 128, 255, 0};
    appearance->Update();
    root->SetAppearance(appearance);
    InitRenderState(*root, pass.state);
    pass.camera = &camera;
    pass.lights = &lights;
    pass.context = &canvas.context;
    pass.sx = 100;
    pass.sy = -100;
    canvas.context.SetViewMatrix({.tx = 100, .ty = 100});
    canvas.context.GetDeviceClipRect(pass.deviceClip);
  }
  void Look(const Vector3F& eye, int16_t mode) {
    camera.eye = eye;
    camera.target = {50, 50, 50};
    camera.viewSize = 400;
    camera.SetMode(mode);
    Box3D box;
    box.minimum = {0, 0, 0};
    box.maximum = {100, 100, 100};
    camera.FitDepthToBox(box);
    UpdateCameraDerived(camera);
  }
  int LinesDrawn(int16_t renderMode, CMesh3D& mesh) {
    pass.renderMode = renderMode;
    lines = 0;
    canvas.context.SetAbortProc(CountLines);
    EXPECT_TRUE(RenderMesh(pass, mesh));
    canvas.context.SetAbortProc(nullptr);
    return lines;
  }

  SceneCanvas canvas{200, 200};
  CCamera3D camera;
  RefPtr<CShape3D> root = MakeRef<CShape3D>();
  std::vector<RefPtr<CObject3D>> lights;
  RenderPass3D pass;
};

TEST_F(MeshPipeline, BoundingBoxShowsTheEdgesOfItsVisibleFacesOnce) {
  const auto cube = Cube();
  const struct {
    Vector3F eye;
    int16_t cameraMode;
    int edges;
  } cases[] = {{{50, 50, 400}, CAMERA_PARALLEL, 4},
               {{400, 400, 400}, CAMERA_PARALLEL, 9},
               {{400, 300, 200}, CAMERA_PERSPECTIVE, 9},
               {{400, 300, 200}, 7, 12}};
  for (const auto& [eye, cameraMode, edges] : cases) {
    Look(eye, cameraMode);
    EXPECT_EQ(LinesDrawn(0, *cube), edges) << cameraMode;
  }
}

TEST_F(MeshPipeline, WireframeDrawsEachSharedEdgeOnce) {
  Look({400, 300, 200}, CAMERA_PERSPECTIVE);
  // One progress call before drawing, then one per line.
  EXPECT_EQ(LinesDrawn(1, *Cube()), 1 + 12);
  // An open mesh: the last face whole, a progress call, then three edges of each other face.
  EXPECT_EQ(LinesDrawn(1, *Cube(false)), 1 + 4 + 1 + 5 * 3);
  pass.renderMode = 2;
  EXPECT_FALSE(RenderMesh(pass, *Cube()));
}

TEST_F(MeshPipeline, ContourWireframeDrawsOpenSidesThenClosingSides) {
  // A square with a square hole, as a cap and its twin: a marked index ends each contour.
  auto mesh = MakeRef<CMesh3D>(true);
  const float corners[][2] = {{0, 0},   {100, 0}, {100, 100}, {0, 100},
                              {30, 30}, {70, 30}, {70, 70},   {30, 70}};
  for (int k = 0; k < 8; ++k) {
    const Vector3F point{corners[k][0], corners[k][1], 0};
    mesh->vertices.SetAtGrow(k, point);
    mesh->ExtendBounds(point);
  }
  const std::vector<int16_t> cap = {0, 1, 2, -3, 4, 5, 6, -7};
  ASSERT_TRUE(mesh->AddFace(cap, true));
  ASSERT_TRUE(mesh->AddFace(cap, true));
  Look({50, 50, 400}, CAMERA_PARALLEL);
  pass.renderMode = 1;
  lines = 0;
  canvas.context.SetAbortProc(CountLines);
  EXPECT_TRUE(RenderMultiContourMesh(pass, *mesh));
  canvas.context.SetAbortProc(nullptr);
  // A progress call, the three open sides of each contour of face 0, a progress call, then the
  // closing side of each contour of face 1.
  EXPECT_EQ(lines, 1 + 6 + 1 + 2);
}

TEST_F(MeshPipeline, ClosedMeshesCullWhatOpenMeshesLightFromBehind) {
  Look({400, 300, 200}, CAMERA_PERSPECTIVE);
  pass.renderMode = 3;
  const struct {
    bool closed;
    size_t faces;
  } cases[] = {{true, 3}, {false, 6}};
  for (const auto& [closed, faces] : cases) {
    CDepthSortList3D list;
    pass.faceList = &list;
    EXPECT_TRUE(RenderMesh(pass, *Cube(closed)));
    EXPECT_EQ(list.FaceCount(), faces);
  }
  camera.SetMode(9);
  CDepthSortList3D all;
  pass.faceList = &all;
  EXPECT_TRUE(RenderMesh(pass, *Cube()));
  EXPECT_EQ(all.FaceCount(), 6u);
}

TEST_F(MeshPipeline, ShadedImageCoversTheCubesOutline) {
  Look({400, 300, 200}, CAMERA_PERSPECTIVE);
  for (const int16_t mode : {4, 5}) {
    canvas.canvas.Fill(0xFFFFFF);
    CScanlineRenderer3D renderer(200, 200, 96, 96, 0, 0);
    pass.faceList = &renderer;
    pass.renderMode = mode;
    EXPECT_TRUE(RenderMesh(pass, *Cube()));
    EXPECT_TRUE(renderer.RenderImage(0, pass));
    canvas.Save("scene3d-mesh-cube-mode" + std::to_string(mode));
    // The base appearance shades every point in its first colour.
    const uint32_t middle = canvas.At(100, 100);
    EXPECT_EQ(middle >> 16, 0u) << mode;
    EXPECT_NEAR(int(middle >> 8 & 0xFF), 128, 1) << mode;
    EXPECT_NEAR(int(middle & 0xFF), 255, 1) << mode;
    EXPECT_EQ(canvas.At(2, 2), 0xFFFFFFu);
  }
}

// A sphere of `radius` about the origin: a half circle of `points` points from the south pole to
// the north revolved in `segments` steps, as the revolved solid builds it.
RefPtr<CMesh3D> Sphere(int points, int segments, double radius) {
  std::vector<Vector3F> profile;
  for (int k = 0; k < points; ++k) {
    const double a = std::numbers::pi * k / (points - 1);
    profile.push_back(
        {static_cast<float>(radius * std::sin(a)), static_cast<float>(-radius * std::cos(a)), 0});
  }
  auto mesh = MakeRef<CMesh3D>(true);
  EXPECT_TRUE(RevolveToMesh(profile, 2 * std::numbers::pi, segments, true, *mesh));
  return mesh;
}

// A torus: a closed circle of `points` points, of a quarter of `radius` about the point at three
// quarters of `radius` from the axis, revolved in `segments` steps.
RefPtr<CMesh3D> Torus(int points, int segments, double radius) {
  std::vector<Vector3F> profile;
  for (int k = 0; k < points; ++k) {
    const double a = 2 * std::numbers::pi * k / points;
    profile.push_back({static_cast<float>(radius * (0.75 + 0.25 * std::cos(a))),
                       static_cast<float>(radius * 0.25 * std::sin(a)), 0});
  }
  auto mesh = MakeRef<CMesh3D>(true);
  EXPECT_TRUE(RevolveToMesh(profile, 2 * std::numbers::pi, segments, false, *mesh));
  return mesh;
}

// The paper-white pixels of each row between its first and its last inked one.
int Pinholes(const SceneCanvas& canvas, int size) {
  int holes = 0;
  for (int y = 0; y < size; ++y) {
    int first = size, last = -1;
    for (int x = 0; x < size; ++x) {
      if (canvas.At(x, y) == 0xFFFFFFu) continue;
      first = std::min(first, x);
      last = x;
    }
    for (int x = first; x < last; ++x) holes += canvas.At(x, y) == 0xFFFFFFu;
  }
  return holes;
}

TEST_F(MeshPipeline, ShadedImagesOfAClosedSolidLeaveNoPinholes) {
  // Neighbouring faces share their edges: every pixel inside the outline of a sphere, or of a
  // torus seen from too low to see through its hole, is some face's.
  Box3D box;
  box.minimum = {-80, -80, -80};
  box.maximum = {80, 80, 80};
  const struct {
    Vector3F eye;
    int points, segments;
    RefPtr<CMesh3D> (*solid)(int, int, double) = Sphere;
  } cases[] = {{{0, 300, 500}, 100, 32},        {{0, 300, 500}, 400, 64},
               {{250, -120, 400}, 3000, 8},     {{0, 500, 0.5f}, 200, 96},
               {{-300, 200, 350}, 1000, 24},    {{0, 150, 500}, 3000, 10, Torus},
               {{0, 100, 500}, 300, 48, Torus}, {{100, 120, 450}, 1500, 20, Torus}};
  for (const auto& [eye, points, segments, solid] : cases) {
    camera.eye = eye;
    camera.target = {0, 0, 0};
    camera.viewSize = 400;
    camera.SetMode(CAMERA_PERSPECTIVE);
    camera.FitDepthToBox(box);
    UpdateCameraDerived(camera);
    const RefPtr<CMesh3D> mesh = solid(points, segments, 80);
    for (const int16_t mode : {4, 5}) {
      canvas.canvas.Fill(0xFFFFFF);
      CScanlineRenderer3D renderer(200, 200, 96, 96, 0, 0);
      pass.faceList = &renderer;
      pass.renderMode = mode;
      EXPECT_TRUE(RenderMesh(pass, *mesh));
      EXPECT_TRUE(renderer.RenderImage(0, pass));
      EXPECT_EQ(Pinholes(canvas, 200), 0)
          << points << " points, " << segments << " segments, mode " << mode;
    }
  }
}

}  // namespace
}  // namespace crv
