#include "scene3d/render/depth_sort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <vector>

#include "render/context/render_context.h"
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

TEST_F(DepthSort, ThreeFacesInACycleAreCutIntoAPaintersOrder) {
  // A lies over C, C over B and B over A: no order of the three whole faces is right.
  struct Plane {
    std::vector<Point2F> outline;
    double a, b, c;  // z = a + b x + c y
  };
  const std::vector<Plane> planes = {
      {{{0, 0}, {10, 0}, {10, 2}, {0, 2}}, -10, -0.5, 0},
      {{{8, 0}, {10, 0}, {10, 10}, {8, 10}}, -10, 0, -1},
      {{{0.5f, 0.5f}, {2.5f, 0.5f}, {9.5f, 7.5f}, {7.5f, 7.5f}}, -15, 0.3, 0},
  };
  for (size_t k = 0; k < planes.size(); ++k) {
    std::vector<Vector3F> eye;
    for (const Point2F& p : planes[k].outline)
      eye.push_back(
          {p.x, p.y, static_cast<float>(planes[k].a + planes[k].b * p.x + planes[k].c * p.y)});
    FacePtr face = EyeFace({eye[0], eye[1], eye[2], eye[3]});
    // The colour names the face, and every piece cut from it keeps it.
    for (FaceVertex3D& v : face->vertices) v.normal = {static_cast<float>(k), 0, 0};
    list.AppendFace(std::move(face));
  }
  ASSERT_TRUE(list.SortFaces(pass, true, true));
  EXPECT_GT(list.FaceCount(), 3u);
  const auto inside = [](const std::vector<Point2F>& outline, double x, double y) {
    std::vector<double> xs, ys;
    for (const Point2F& p : outline) xs.push_back(p.x - x), ys.push_back(p.y - y);
    return OriginInsidePolygon(xs, ys);
  };
  int checked = 0;
  for (double x = 0.3; x < 10; x += 0.5) {
    for (double y = 0.1; y < 10; y += 0.5) {
      // The nearest face at the point must be the one painted last there.
      int nearest = -1;
      double nearestZ = 0;
      for (size_t k = 0; k < planes.size(); ++k) {
        const double z = planes[k].a + planes[k].b * x + planes[k].c * y;
        if (inside(planes[k].outline, x, y) && (nearest < 0 || z > nearestZ))
          nearest = static_cast<int>(k), nearestZ = z;
      }
      int painted = -1;
      for (const FacePtr& face : list.faces) {
        if (inside(face->points, x, y)) painted = static_cast<int>(face->colours.at(0).x);
      }
      EXPECT_EQ(painted, nearest) << "at " << x << ", " << y;
      if (nearest >= 0) ++checked;
    }
  }
  EXPECT_GT(checked, 50);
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

TEST(DepthSortTests, DepthsThatAreNoNumberSortAsTheFarthest) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float a, b;
    int order;
  } cases[] = {{nan, 1, 1}, {1, nan, -1}, {nan, nan, 0}, {inf, inf, 0}, {-inf, inf, -1}, {2, 1, 1}};
  for (const auto& [a, b, order] : cases) {
    Face3D first, second;
    first.zmin = a;
    second.zmin = b;
    EXPECT_EQ(CompareFaceDepth(first, second), order) << a << " " << b;
  }
}

TEST_F(DepthSort, ManyFacesWithoutADepthStayInTheList) {
  // An order that is not strict sends the sort past the ends of the list.
  for (int k = 0; k < 64; ++k) {
    list.AppendFace(EyeFace({{0, 0, -1}, {10, 0, -1}, {0, 10, -1}}));
    if (k % 3 == 0) list.faces.back()->zmin = std::numeric_limits<float>::quiet_NaN();
  }
  ASSERT_TRUE(list.SortFaces(pass, false, true));
  EXPECT_EQ(list.faces.size(), 64u);
}

TEST_F(DepthSort, FacesThatAllOverlapAreDrawnBeyondTheMostPairsTested) {
  // Equal faces each meet every later one on the screen: n (n - 1) / 2 pairs are tested, and past
  // the most the sort may test the faces keep their plain order of depth.
  for (const size_t count : {4000, 4200}) {
    CDepthSortList3D faces;
    for (size_t k = 0; k < count; ++k)
      faces.AppendFace(EyeFace({{0, 0, -1}, {10, 0, -1}, {0, 10, -1}}));
    EXPECT_TRUE(faces.SortFaces(pass, true, true)) << count;
    EXPECT_EQ(faces.FaceCount(), count);
    for (const FacePtr& face : faces.faces) ASSERT_EQ(face->points.size(), 3u);
  }
}

// Answers "stop" from its first call on.
bool StopDrawing(CRenderContext&) { return false; }

TEST_F(DepthSort, AStopFromTheProgressCallbackFailsTheSort) {
  // The callback is asked after each hundred steps of the resolution.
  const struct {
    size_t faces;
    bool sorted;
  } cases[] = {{101, true}, {102, false}};
  for (const auto& c : cases) {
    CRenderContext context;
    context.SetAbortProc(StopDrawing);
    pass.context = &context;
    CDepthSortList3D faces;
    for (size_t k = 0; k < c.faces; ++k)
      faces.AppendFace(EyeFace({{0, 0, -1}, {10, 0, -1}, {0, 10, -1}}));
    EXPECT_EQ(faces.SortFaces(pass, true, true), c.sorted) << c.faces;
    EXPECT_EQ(faces.FaceCount(), c.sorted ? c.faces : 0) << c.faces;
    // Sorting only by depth asks nothing.
    faces.faces.clear();
    for (size_t k = 0; k < c.faces; ++k)
      faces.AppendFace(EyeFace({{0, 0, -1}, {10, 0, -1}, {0, 10, -1}}));
    EXPECT_TRUE(faces.SortFaces(pass, false, true));
    pass.context = nullptr;
  }
}

ScreenExtent Square(float x, float y, float side) { return {{x, y}, {x + side, y + side}}; }

TEST(ScreenIndexTests, CrowdedCellsAreLookedAtNoMoreThanTheLaterFaces) {
  // A wide face stretches the grid to 32 x 32 cells of 10; 1,024 faces each reach 8 x 8 of them,
  // so a walk of the cells would meet each face 64 times.
  std::vector<ScreenExtent> extents{Square(0, 0, 320)};
  for (int k = 0; k < 1024; ++k) extents.push_back(Square(0, 0, 75));
  ScreenIndex index;
  index.Build(extents);
  std::vector<size_t> out;
  EXPECT_EQ(index.Candidates(extents[1], 0, out), 1024u);
  ASSERT_EQ(out.size(), 1024u);
  for (size_t k = 0; k < out.size(); ++k) ASSERT_EQ(out[k], k + 1);
  EXPECT_EQ(index.Candidates(extents[1], 1000, out), 24u);
  EXPECT_EQ(out.size(), 24u);
}

TEST(ScreenIndexTests, SparseCellsGiveOnlyTheFacesThatMayMeet) {
  // Sixteen squares apart in a grid of 4 x 4 cells, one to a cell; the seventh is met twice.
  std::vector<ScreenExtent> extents;
  for (int k = 0; k < 16; ++k) extents.push_back(Square(10.0f * (k % 4), 10.0f * (k / 4), 5));
  extents[6] = extents[5];
  ScreenIndex index;
  index.Build(extents);
  std::vector<size_t> out;
  EXPECT_EQ(index.Candidates(extents[5], 0, out), 2u);
  EXPECT_EQ(out, (std::vector<size_t>{5, 6}));
  EXPECT_EQ(index.Candidates(extents[5], 5, out), 2u);
  EXPECT_EQ(out, (std::vector<size_t>{6}));
}

// A disc of `points` vertices about (centre, 0), of radius 10, in the plane z = -20 + slope x.
FacePtr TiltedDisc(int points, float centre, float slope) {
  auto face = std::make_unique<Face3D>();
  for (int k = 0; k < points; ++k) {
    const double angle = 2 * std::numbers::pi * k / points;
    const auto x = static_cast<float>(centre + 10 * std::cos(angle));
    const auto y = static_cast<float>(10 * std::sin(angle));
    const Vector3F eye{x, y, -20 + slope * x};
    face->vertices.push_back({.position = eye, .eye = eye});
  }
  face->points.resize(face->vertices.size());
  UpdateFaceDepthRange(*face);
  return face;
}

TEST_F(DepthSort, OutlinesTooLargeToCompareKeepThePlainOrderOfDepth) {
  // Two discs that cross each other's plane: their outlines are compared edge by edge, at
  // points x points, before the one is cut by the other. Past the most comparisons the sort may
  // make, neither is cut and the farther comes first.
  const struct {
    int points;
    bool cut;
  } cases[] = {{1000, true}, {8200, false}};
  for (const auto& c : cases) {
    CDepthSortList3D discs;
    discs.AppendFace(TiltedDisc(c.points, 5, -0.5f));
    discs.AppendFace(TiltedDisc(c.points, 0, 0.5f));
    EXPECT_TRUE(discs.SortFaces(pass, true, true)) << c.points;
    EXPECT_EQ(discs.FaceCount() > 2, c.cut) << c.points;
    if (!c.cut) {
      ASSERT_EQ(discs.FaceCount(), 2u);
      EXPECT_LE(discs.faces[0]->zmin, discs.faces[1]->zmin) << c.points;
    }
  }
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
