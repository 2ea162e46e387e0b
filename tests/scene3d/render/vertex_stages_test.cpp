/*
 * Carries points from a node's coordinates through world, camera and projected space to device
 * pixels and back, and checks which polygons reach a face list. The fixture moves the node by (10,
 * 20), puts the eye 500 units up the z axis and the view's origin at pixel (60, 60); the expected
 * numbers follow from these. AddPolygon runs the same stages and hands its result to whatever
 * pass.faceList points at, a depth-sorted list or the scanline renderer.
 */
#include "scene3d/render/vertex_stages.h"

#include <gtest/gtest.h>

#include <vector>

#include "scene3d/graph/base_appearance.h"
#include "scene3d/graph/camera.h"
#include "scene3d/graph/node3d.h"
#include "scene3d/render/depth_sort.h"
#include "support/scene3d/scene_canvas.h"

namespace crv {
namespace {

struct VertexStages : testing::Test {
  VertexStages() {
    Transform3D moved;
    // Elements 9 and 10 are the x and y translation. The transform is set before the render state
    // is initialised from the node.
    moved.m[9] = 10;
    moved.m[10] = 20;
    root->SetTransform(moved);
    InitRenderState(*root, pass.state);
    camera.eye = {0, 0, 500};
    camera.viewSize = 200;
    camera.nearDistance = 100;
    camera.farDistance = 900;
    UpdateCameraDerived(camera);
    pass.camera = &camera;
    pass.context = &canvas.context;
    pass.sx = 50;
    // The negative scale turns y upwards in the scene into rows counted downwards.
    pass.sy = -50;
    canvas.context.SetViewMatrix({.tx = 60, .ty = 60});
  }

  SceneCanvas canvas{120, 120};
  CCamera3D camera;
  RefPtr<CShape3D> root = MakeRef<CShape3D>();
  RenderPass3D pass;
};

TEST_F(VertexStages, PointsTravelThroughEveryStage) {
  const Vector3F object[] = {{0, 0, 0}};
  Vector3F out[1];
  // Equal stages leave nothing to do, which is reported as false although the output matches the
  // input.
  EXPECT_FALSE(MoveVertices(object, out, Stage3D::World, Stage3D::World, pass));
  EXPECT_EQ(out[0], object[0]);
  ASSERT_TRUE(MoveVertices(object, out, Stage3D::Object, Stage3D::Camera, pass));
  EXPECT_EQ(out[0], (Vector3F{10, 20, -500}));
  ASSERT_TRUE(MoveVertices(object, out, Stage3D::Object, Stage3D::Projected, pass));
  // At the target's distance a view of 200 units spans the scale of 2 x 50.
  EXPECT_NEAR(out[0].x, 5, 1e-4);
  // The y of 20 scales by 100 / 200 and changes sign.
  EXPECT_NEAR(out[0].y, -10, 1e-4);

  DevicePoint3D device[1];
  ToDevicePoints(object, device, Stage3D::Object, pass);
  EXPECT_EQ(device[0].x, 65);
  EXPECT_EQ(device[0].y, 50);
  // The depth comes to 900 x 0.8 / 800 = 0.9 of the range. The tolerance of 64 is tiny on the
  // integer scale and allows for float rounding.
  const double depth = 900 * (1 - 100.0 / 500) / 800;
  EXPECT_NEAR(device[0].depth, depth * kDeviceDepthScale, 64);

  // Back from the device to the node's coordinates, at the depth of its origin.
  const LongPoint screen[] = {{65, 50}, {75, 50}};
  Vector3F back[2];
  UnmapDevicePoints(screen, back, false, pass);
  EXPECT_NEAR(back[0].x, 0, 1e-3);
  EXPECT_NEAR(back[0].y, 0, 1e-3);
  // Ten pixels are 20 units at this distance.
  EXPECT_NEAR(back[1].x, 20, 1e-3);
  const LongPoint vector[] = {{10, 0}};
  // As a vector the same ten pixels give 20 units with neither the view's origin nor the node's
  // translation taken off.
  UnmapDevicePoints(vector, back, true, pass);
  EXPECT_NEAR(back[0].x, 20, 1e-3);
  EXPECT_NEAR(back[0].z, 0, 1e-3);
}

TEST_F(VertexStages, ProjectedDepthsBecomeThirtyBitIntegers) {
  const Vector3F projected[] = {{0, 0, -0.5f}};
  DevicePoint3D device[1];
  ToDevicePoints(projected, device, Stage3D::Projected, pass);
  // -0.5 x 2^30; the sign survives, so depths in front of the range stay ordered.
  EXPECT_EQ(device[0].depth, -536870912);
}

TEST_F(VertexStages, FacesTurnedAwayNeedTwoSidesToStay) {
  auto appearance = MakeRef<CBaseAppearance3D>();
  root->SetAppearance(appearance);
  pass.renderMode = 3;
  const struct {
    bool twoSided;
    size_t faces;
  } cases[] = {{false, 0}, {true, 1}};
  for (const auto& [twoSided, faces] : cases) {
    CDepthSortList3D list;
    pass.faceList = &list;
    Vector3F square[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    Vector3F away{0, 0, -1};
    // Dropping a face that is turned away is still success; the face count tells the cases apart.
    EXPECT_TRUE(
        AddPolygon({.points = square, .normals = std::span(&away, 1), .twoSided = twoSided}, pass));
    ASSERT_EQ(list.FaceCount(), faces);
    if (faces) {
      // The kept face has its normal turned round towards the viewer.
      EXPECT_EQ(list.faces[0]->vertices[1].normal, (Vector3F{0, 0, 1}));
    }
  }
  EXPECT_EQ(pass.counter, 2);
  // Flat faces are judged in world coordinates too.
  CDepthSortList3D world;
  // The loop's lists no longer exist, so the pass needs a new one before the next polygon.
  pass.faceList = &world;
  Vector3F inWorld[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
  Vector3F away{0, 0, -1};
  EXPECT_TRUE(AddPolygon(
      {.points = inWorld, .normals = std::span(&away, 1), .stage = Stage3D::World}, pass));
  EXPECT_EQ(world.FaceCount(), 0u);
  pass.renderMode = 6;
  Vector3F square[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
  Vector3F normal{0, 0, 1};
  // A mode that AddPolygon does not handle is a failure, unlike a dropped face.
  EXPECT_FALSE(AddPolygon({.points = square, .normals = std::span(&normal, 1)}, pass));
}

TEST_F(VertexStages, AThinLineQuadMakesOneLineEdge) {
  auto appearance = MakeRef<CBaseAppearance3D>();
  root->SetAppearance(appearance);
  pass.renderMode = 4;
  CScanlineRenderer3D renderer(120, 120, 96, 96, 0, 0);
  pass.faceList = &renderer;
  canvas.context.GetDeviceClipRect(pass.deviceClip);
  // Corners coincide in pairs, so the quad has no width. On the device it runs from (55, 60) to
  // (75, 35), about 25 rows; two pixels a row would exceed the bound of 40.
  Vector3F quad[] = {{-20, -20, 0}, {-20, -20, 0}, {20, 30, 0}, {20, 30, 0}};
  Vector3F normal{0, 0, 1};
  ASSERT_TRUE(AddPolygon({.points = quad, .normals = std::span(&normal, 1), .line = true}, pass));
  ASSERT_TRUE(renderer.RenderImage(0, pass));
  int inked = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x) inked += canvas.At(x, y) != 0xFFFFFF;
  // One pixel a row along the segment, and no span beside it nor a tail below its end.
  EXPECT_GT(inked, 20);
  EXPECT_LT(inked, 40);
}

}  // namespace
}  // namespace crv
