#include "scene3d/render/depth_sort.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "scene3d/graph/camera.h"
#include "scene3d/graph/node3d.h"
#include "scene3d/render/render_pass.h"

namespace crv {
namespace {

// A face of the eye-space vertices, in a parallel view where projection keeps x and y.
FacePtr EyeFace(std::initializer_list<Vector3F> eye, uint8_t flags = 0) {
  auto face = std::make_unique<Face3D>();
  for (const Vector3F& e : eye) face->vertices.push_back({.position = e, .eye = e});
  face->points.resize(face->vertices.size());
  face->flags = flags;
  UpdateFaceDepthRange(*face);
  return face;
}

struct DepthSort : testing::Test {
  DepthSort() {
    camera.SetMode(CAMERA_PARALLEL);
    camera.viewSize = 2;
    camera.nearDistance = 0;
    camera.farDistance = 1000;
    UpdateCameraDerived(camera);
    pass.camera = &camera;
    pass.sx = pass.sy = 1;
    pass.renderMode = 3;
  }
  float Zmin(size_t k) const { return list.faces[k]->zmin; }

  CCamera3D camera;
  RenderPass3D pass;
  CDepthSortList3D list;
};

TEST_F(DepthSort, WithoutResolvingFacesComeFarthestFirst) {
  for (const float z : {-10.0f, -30.0f, -20.0f})
    list.AppendFace(EyeFace({{0, 0, z}, {10, 0, z}, {0, 10, z}}));
  ASSERT_TRUE(list.SortFaces(pass, false, true));
  EXPECT_EQ(Zmin(0), -30);
  EXPECT_EQ(Zmin(1), -20);
  EXPECT_EQ(Zmin(2), -10);
  EXPECT_TRUE(list.prepared);
  EXPECT_TRUE(list.faces[0]->vertices.empty());
  EXPECT_EQ(list.faces[0]->points[1], (Point2F{10, 0}));
  EXPECT_EQ(list.faces[0]->colours.size(), 1u);
}

TEST_F(DepthSort, FacesThatOnlyTouchOnScreenKeepTheirOrder) {
  // The nearer face stands in front, its extent touching the other's along x = 10.
  list.AppendFace(EyeFace({{10, 0, -5}, {20, 0, -25}, {20, 10, -25}}));
  list.AppendFace(EyeFace({{0, 0, -20}, {10, 0, -20}, {10, 10, -20}}));
  ASSERT_TRUE(list.SortFaces(pass, true, true));
  EXPECT_EQ(list.FaceCount(), 2u);
  EXPECT_EQ(Zmin(0), -25);
}

TEST_F(DepthSort, AFaceWhollyBehindAnotherGoesFirstWithoutACut) {
  // A steep face reaches farthest, so depth alone puts it first, yet where the small face lies
  // (x 30..40, z -50) the steep one stands in front of it (z about -20 there).
  list.AppendFace(EyeFace({{30, 0, -50}, {40, 0, -50}, {40, 10, -50}, {30, 10, -50}}));
  list.AppendFace(EyeFace({{-50, -50, -100}, {50, -50, -2}, {50, 50, -2}, {-50, 50, -100}}));
  ASSERT_TRUE(list.SortFaces(pass, false, true));
  EXPECT_EQ(Zmin(0), -100);
  list.FreeFaces();
  list.AppendFace(EyeFace({{30, 0, -50}, {40, 0, -50}, {40, 10, -50}, {30, 10, -50}}));
  list.AppendFace(EyeFace({{-50, -50, -100}, {50, -50, -2}, {50, 50, -2}, {-50, 50, -100}}));
  ASSERT_TRUE(list.SortFaces(pass, true, true));
  ASSERT_EQ(list.FaceCount(), 2u);
  EXPECT_EQ(Zmin(0), -50);
  EXPECT_EQ(Zmin(1), -100);
}

TEST_F(DepthSort, MutualOverlapIsCutByAPlane) {
  // Two squares crossing each other like the blades of scissors.
  list.AppendFace(EyeFace({{-10, -10, -30}, {10, -10, -10}, {10, 10, -10}, {-10, 10, -30}}));
  list.AppendFace(EyeFace({{-10, -10, -10}, {10, -10, -30}, {10, 10, -30}, {-10, 10, -10}}));
  ASSERT_TRUE(list.SortFaces(pass, true, true));
  EXPECT_GE(list.FaceCount(), 3u);
  for (size_t k = 0; k + 1 < list.FaceCount(); ++k) EXPECT_LE(Zmin(k), Zmin(k + 1) + 1e-3);
}

TEST_F(DepthSort, APieceOfFewerThanThreeVerticesEndsTheResolution) {
  CDepthSortList3D cut;
  cut.AppendFace(EyeFace({{0, 0, -10}, {10, 0, -20}, {0, 10, -20}}));
  cut.depthTolerance = 0.001;
  // The plane z = -10 touches the face at its first vertex only.
  auto plane = EyeFace({{0, 0, -10}, {1, 0, -10}, {0, 1, -10}});
  EXPECT_FALSE(cut.SplitFaceByPlane(0, *plane, pass));
  EXPECT_EQ(cut.FaceCount(), 1u);
  // A line face that does not cross the plane is not cut either.
  auto line = EyeFace({{0, 0, -20}, {0, 0, -20}, {5, 5, -30}, {5, 5, -30}}, FACE_LINE);
  cut.AppendFace(std::move(line));
  EXPECT_FALSE(cut.SplitLineFaceByPlane(1, *plane, pass));
  auto crossing = EyeFace({{0, 0, -5}, {0, 0, -5}, {5, 5, -15}, {5, 5, -15}}, FACE_LINE);
  cut.AppendFace(std::move(crossing));
  EXPECT_TRUE(cut.SplitLineFaceByPlane(2, *plane, pass));
  ASSERT_EQ(cut.FaceCount(), 4u);
  EXPECT_TRUE(cut.faces[2]->IsLine());
  EXPECT_NEAR(cut.faces[2]->vertices[2].eye.z, -10, 1e-4);
}

TEST_F(DepthSort, EqualDepthsPutTheBackPieceFirst) {
  list.AppendFace(EyeFace({{0, 0, -1}, {1, 0, -1}, {0, 1, -1}}));
  auto front = EyeFace({{0, 0, -5}, {1, 0, -5}, {0, 1, -5}});
  auto back = EyeFace({{0, 0, -5}, {2, 0, -5}, {0, 2, -5}});
  const Face3D* backPiece = back.get();
  list.ReplaceFaceByTwo(0, std::move(front), std::move(back));
  EXPECT_EQ(list.faces[0].get(), backPiece);
}

TEST_F(DepthSort, OutputOrderMustBeForwardOrBack) {
  EXPECT_TRUE(list.OutputFaces(0, pass));
  EXPECT_TRUE(list.OutputFaces(1, pass));
  EXPECT_FALSE(list.OutputFaces(2, pass));
  list.prepared = true;
  list.AppendFace(EyeFace({{0, 0, -1}, {1, 0, -1}, {0, 1, -1}}));
  list.PrepareFaces(pass);
  EXPECT_FALSE(list.faces[0]->vertices.empty());
}

TEST(DepthSortTests, OriginInsidePolygonCountsCrossingsToTheRight) {
  const std::vector<double> xs = {-1, 1, 1, -1}, ys = {-1, -1, 1, 1};
  EXPECT_TRUE(OriginInsidePolygon(xs, ys));
  const std::vector<double> right = {1, 3, 3, 1};
  EXPECT_FALSE(OriginInsidePolygon(right, ys));
  const std::vector<double> left = {-3, -1, -1, -3};
  EXPECT_FALSE(OriginInsidePolygon(left, ys));
}

}  // namespace
}  // namespace crv
