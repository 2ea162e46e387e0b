/*
 * Renders small scenes and checks what comes out: polygons and colours through the callback of
 * RenderScene3D, pixels through DrawScene3D on a canvas. ProbeScene wraps one geometry in a shape
 * with a material, and the mesh tests swap that geometry for their own. SplittingScene builds
 * scenes whose overlapping faces the depth sort resolves. Prepared faces stay with the scene
 * between drawings, so the order of drawings and edits within a test matters. A false from the
 * callback or the abort procedure makes the call return false.
 */
#include "scene3d/render/draw_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/elements/element_list.h"
#include "scene3d/graph/material.h"
#include "scene3d/graph/scene3d.h"
#include "scene3d/render/mesh_pipelines.h"
#include "scene3d/solids/mesh.h"
#include "support/scene3d/probe_geometry.h"
#include "support/scene3d/scene_canvas.h"

namespace crv {
namespace {

struct ProbeScene {
  explicit ProbeScene(std::vector<Vector3F> points) {
    geometry = MakeRef<CProbeFace3D>(std::move(points));
    auto root = MakeRef<CShape3D>();
    root->SetGeometry(geometry);
    root->SetAppearance(MakeRef<CMaterial3D>());
    scene.SetRoot(std::move(root));
    ViewAlongMinusZ(scene, 200);
  }
  CScene3D scene;
  // Held here as well as by the shape, so that a test can read the recorded modes after a drawing.
  RefPtr<CProbeFace3D> geometry;
};

TEST(RenderScene3D, HandsOutEachFaceAsAClosedPolygonOfRoundedPoints) {
  ProbeScene probe({{-2.5f, 0.4f, 0}, {2.5f, 0.4f, 0}, {2.5f, 10, 0}, {-2.5f, 10, 0}});
  std::vector<CElementList> faces;
  std::vector<std::array<float, 3>> colours;
  const auto collect = [&](CElementList& polygons, const float* colour) {
    // Both arguments are copied during the call, so the checks below do not depend on how long the
    // renderer keeps them.
    faces.push_back(polygons);
    colours.push_back({colour[0], colour[1], colour[2]});
    return true;
  };
  ASSERT_TRUE(RenderScene3D(nullptr, 0, 3, collect, probe.scene));
  ASSERT_EQ(faces.size(), 1u);
  ASSERT_EQ(faces[0].size(), 1u);
  const CGraphicElement& polygon = faces[0][0];
  EXPECT_EQ(polygon.kind, GraphicElementKind::Polyline);
  EXPECT_TRUE(polygon.closed);
  std::vector<int32_t> xs;
  std::vector<int32_t> ys;
  for (const LongPoint& point : polygon.points) {
    xs.push_back(point.x);
    ys.push_back(point.y);
  }
  // Sorted because the test fixes the corners, not which one comes first or which way round they
  // run. Halves round away from zero on both sides.
  std::ranges::sort(xs);
  std::ranges::sort(ys);
  // -2.5 is handed out at -3, 2.5 at 3, 0.4 at 0.
  EXPECT_EQ(xs, (std::vector<int32_t>{-3, -3, 3, 3}));
  EXPECT_EQ(ys, (std::vector<int32_t>{0, 0, 10, 10}));
  for (const float component : colours[0]) {
    EXPECT_GE(component, 0.0f);
    EXPECT_LE(component, 1.0f);
  }
}

TEST(RenderScene3D, QualityIsClampedAndAStopEndsTheWalk) {
  const struct {
    int16_t quality;
    int16_t mode;
  } cases[] = {{7, 3}, {0, 1}, {-4, 1}, {2, 2}};
  for (const auto& [quality, mode] : cases) {
    // A new scene for each case, so that its one render is the only mode recorded.
    ProbeScene probe({{0, 0, 0}, {5, 0, 0}, {5, 5, 0}});
    ASSERT_TRUE(RenderScene3D(
        nullptr, 0, quality, [](CElementList&, const float*) { return true; }, probe.scene));
    ASSERT_EQ(probe.geometry->modes.size(), 1u);
    EXPECT_EQ(probe.geometry->modes[0], mode) << quality;
  }
  ProbeScene stopped({{0, 0, 0}, {5, 0, 0}, {5, 5, 0}});
  EXPECT_FALSE(RenderScene3D(
      nullptr, 0, 3, [](CElementList&, const float*) { return false; }, stopped.scene));
  CScene3D empty;
  // This callback refuses whatever it is given, so a true result shows that an empty scene hands
  // out no face.
  EXPECT_TRUE(RenderScene3D(
      nullptr, 0, 3, [](CElementList&, const float*) { return false; }, empty));
}

// A mesh whose faces are drawn as faces of several contours.
class CContourMesh3D final : public CMesh3D {
 public:
  // Overridden so that a copy keeps this class's Render instead of falling back to a plain mesh.
  RefPtr<CRefObject> Clone() const override { return MakeRef<CContourMesh3D>(*this); }
  bool Render(RenderPass3D& pass) override { return RenderMultiContourMesh(pass, *this); }
};

TEST(RenderScene3D, AFaceWithAHoleIsHandedOutAsTwoPolygons) {
  // A square ring in the plane z = 0: the outline, then the hole the other way round.
  const std::vector<Vector3F> ring{{-40, -40, 0}, {40, -40, 0}, {40, 40, 0}, {-40, 40, 0},
                                   {-20, -20, 0}, {-20, 20, 0}, {20, 20, 0}, {20, -20, 0}};
  auto mesh = MakeRef<CContourMesh3D>();
  mesh->SetClosed(false);
  // Index of the last point of each contour, inclusive: the outline is points 0 to 3, the hole 4
  // to 7.
  const int16_t ends[] = {3, 7};
  ASSERT_TRUE(AddExtrusionCaps(ring, {0, 0, 0}, 1, 1, ends, false, *mesh));
  ProbeScene probe({});
  // The cast holds because ProbeScene always makes its root a CShape3D. The empty probe geometry
  // is replaced before anything is drawn.
  static_cast<CShape3D&>(*probe.scene.EditRoot()).SetGeometry(mesh);
  std::vector<CElementList> faces;
  ASSERT_TRUE(RenderScene3D(
      nullptr, 0, 3,
      [&](CElementList& polygons, const float*) {
        faces.push_back(polygons);
        return true;
      },
      probe.scene));
  ASSERT_FALSE(faces.empty());
  ASSERT_EQ(faces[0].size(), 2u);
  EXPECT_EQ(faces[0][0].points.size(), 4u);
  EXPECT_EQ(faces[0][1].points.size(), 4u);
  EXPECT_TRUE(faces[0][0].closed && faces[0][1].closed);
  EXPECT_EQ(faces[0][0].spare, 1);
}

// Sums the cross products of neighbouring corners, which gives twice the signed area; fabs drops
// the sign, so either winding will do. The modulo closes the outline. A square of side 10 at the
// origin sums to 0 + 100 + 100 + 0 = 200 and gives 100. The products are taken in double, as they
// could overflow int32_t.
double PolygonArea(const CGraphicElement& polygon) {
  double twice = 0;
  const auto& points = polygon.points;
  for (size_t i = 0; i < points.size(); ++i) {
    const LongPoint& a = points[i];
    const LongPoint& b = points[(i + 1) % points.size()];
    twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return std::fabs(twice) / 2;
}

TEST(RenderScene3D, ACubeAlongItsDiagonalShowsThreeFacesOfTheHexagonsArea) {
  // Large enough that rounding the corners to whole units costs well under 1% of the area.
  const float h = 300;
  auto mesh = MakeRef<CMesh3D>();
  const std::vector<Vector3F> square{{-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}};
  ASSERT_TRUE(ExtrudeToMesh(square, {0, 0, 2 * h}, {.caps = true, .orient = true}, *mesh));
  ProbeScene probe({});
  static_cast<CShape3D&>(*probe.scene.EditRoot()).SetGeometry(mesh);
  probe.scene.EditCamera().eye = {5000, 5000, 5000};
  // A view size of 2000 shown across 2000 units keeps one output unit to one scene unit, so the
  // areas compare directly.
  probe.scene.EditCamera().SetViewSize(2000);
  probe.scene.SetSceneViewSize(0, 0, 2000, 2000);
  double area = 0;
  size_t faces = 0;
  ASSERT_TRUE(RenderScene3D(
      nullptr, 0, 3,
      [&](CElementList& polygons, const float*) {
        ++faces;
        area += PolygonArea(polygons[0]);
        return true;
      },
      probe.scene));
  EXPECT_EQ(faces, 3u);
  // Each visible face has 600 x 600 = 360,000 units and is seen at a cosine of 1/sqrt(3). Three of
  // them give sqrt(3) x 360,000, about 623,538, and the tolerance is about 6,235. A cube is
  // convex, so the visible faces do not overlap and their areas may be added.
  const double hexagon = std::sqrt(3.0) * (2 * h) * (2 * h);
  EXPECT_NEAR(area, hexagon, hexagon * 0.01);
}

TEST(DrawScene3D, PreparesTheFacesOnceUntilTheSceneChanges) {
  SceneCanvas canvas(60, 60);
  ProbeScene probe({{0, 0, 0}, {20, 0, 0}, {20, 20, 0}});
  probe.scene.flags |= SCENE_SPLIT_OVERLAPS;
  ASSERT_TRUE(DrawScene3D(canvas.context, kSceneNoSplit, kRenderTypeFaces, probe.scene));
  ASSERT_TRUE(DrawScene3D(canvas.context, kSceneNoSplit, kRenderTypeFaces, probe.scene));
  // The geometry records a mode each time it is rendered, so one entry after two drawings means
  // the second used the kept faces.
  EXPECT_EQ(probe.geometry->modes.size(), 1u);
  // Not splitting for one drawing leaves the scene's own choice alone.
  EXPECT_TRUE(probe.scene.flags & SCENE_SPLIT_OVERLAPS);
  // The returned root is not used: asking for it to edit already counts as a change to the scene.
  probe.scene.EditRoot();
  ASSERT_TRUE(DrawScene3D(canvas.context, 0, kRenderTypeFaces, probe.scene));
  EXPECT_EQ(probe.geometry->modes.size(), 2u);
  ASSERT_TRUE(DrawScene3D(canvas.context, 0, kRenderTypeLines, probe.scene));
  EXPECT_EQ(probe.geometry->modes.back(), kRenderTypeLines);
  CScene3D empty;
  EXPECT_TRUE(DrawScene3D(canvas.context, 0, kRenderTypeFaces, empty));
}

// A geometry of the test's own: the faces it holds, handed in at the object stage.
class CFaces3D final : public CGeometry3D {
 public:
  explicit CFaces3D(std::vector<std::vector<Vector3F>> faces)
      : CGeometry3D(false), faces_(std::move(faces)) {}
  RefPtr<CRefObject> Clone() const override { return MakeRef<CFaces3D>(*this); }
  bool Read(CObjectStream3D&) override { return true; }
  bool Write(CObjectStream3D&) const override { return true; }
  int32_t GetBounds(Box3D& box) override {
    // A fixed box, whatever the faces are, so the points a test passes in should stay within 100
    // of the origin on each axis.
    box = {{-100, -100, -100}, {}, {100, 100, 100}};
    return 1;
  }
  bool Render(RenderPass3D& pass) override {
    for (std::vector<Vector3F>& points : faces_) {
      // One normal serves the whole polygon, and the tilted discs below get the same one.
      Vector3F normal{0, 0, 1};
      if (!AddPolygon({.points = points, .normals = {&normal, 1}, .twoSided = true}, pass))
        return false;
    }
    return true;
  }
  bool EstimateSize(RenderPass3D&) override { return true; }

 private:
  std::vector<std::vector<Vector3F>> faces_;
};

// A scene whose faces the depth sort resolves.
void SplittingScene(CScene3D& scene, std::vector<std::vector<Vector3F>> faces) {
  auto root = MakeRef<CShape3D>();
  root->SetGeometry(MakeRef<CFaces3D>(std::move(faces)));
  root->SetAppearance(MakeRef<CMaterial3D>());
  scene.SetRoot(std::move(root));
  // Without this flag the faces are sorted by depth alone, which never asks the abort procedure
  // and never cuts a face, so the tests below would have nothing to observe.
  scene.flags |= SCENE_SPLIT_OVERLAPS;
  ViewAlongMinusZ(scene, 200);
}

int PaintedPixels(const SceneCanvas& canvas, int size) {
  int painted = 0;
  // The mask drops the top byte and compares the rest with white, the empty canvas. A pixel
  // painted pure white is therefore not counted.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) painted += (canvas.At(x, y) & 0x00FFFFFF) != 0x00FFFFFF;
  return painted;
}

bool StopDrawing(CRenderContext&) { return false; }

TEST(DrawScene3D, AStopDuringTheDepthSortDrawsNothingAndSaysSo) {
  // The sort asks the callback after each hundred of its steps: 102 faces reach it.
  CScene3D scene;
  SplittingScene(scene,
                 std::vector<std::vector<Vector3F>>(102, {{0, 0, 0}, {40, 0, 0}, {0, 40, 0}}));
  SceneCanvas canvas(100, 100);
  canvas.context.SetAbortProc(StopDrawing);
  EXPECT_FALSE(DrawScene3D(canvas.context, 0, kRenderTypeFaces, scene));
  EXPECT_EQ(PaintedPixels(canvas, 100), 0);
  // The context is passed here for its abort procedure. The failed drawing left no sorted faces to
  // reuse, so this call sorts again and is stopped as well.
  EXPECT_FALSE(RenderScene3D(
      &canvas.context, 0, 3, [](CElementList&, const float*) { return true; }, scene));
  // The next drawing builds the faces again.
  canvas.context.SetAbortProc(nullptr);
  EXPECT_TRUE(DrawScene3D(canvas.context, 0, kRenderTypeFaces, scene));
  EXPECT_GT(PaintedPixels(canvas, 100), 0);
}

TEST(DrawScene3D, ASortOverItsBudgetDrawsInThePlainOrderOfDepth) {
  // Two discs of 6,000 points crossing each other's plane: comparing their outlines edge by edge
  // costs more than the sort may spend, so neither is cut.
  const int kDiscPoints = 6000;
  std::vector<std::vector<Vector3F>> discs(2);
  for (int k = 0; k < kDiscPoints; ++k) {
    const double angle = 2 * std::numbers::pi * k / kDiscPoints;
    const auto x = static_cast<float>(30 * std::cos(angle)),
               y = static_cast<float>(30 * std::sin(angle));
    // With X across the canvas the discs are z = 0.5 (X - 40) and z = -0.5 (X - 40). They cross
    // along X = 40, inside both outlines, so neither lies wholly in front and only a cut could
    // order them exactly.
    discs[0].push_back({x + 40, y + 50, 0.5f * x});
    discs[1].push_back({x + 50, y + 50, -0.5f * (x + 10)});
  }
  CScene3D scene;
  SplittingScene(scene, discs);
  SceneCanvas canvas(100, 100);
  // Running over the budget still counts as success, unlike a stop from the callback: 6,000 x
  // 6,000 is 36 million pairs of edges.
  EXPECT_TRUE(DrawScene3D(canvas.context, 0, kRenderTypeFaces, scene));
  ASSERT_TRUE(scene.faceCache());
  // A cut would have left more than two faces.
  EXPECT_EQ(scene.faceCache()->FaceCount(), 2u);
  canvas.Save("scene3d-sort-over-budget");
  // Both discs, whole: their union spans about 60 x 70 pixels.
  EXPECT_GT(PaintedPixels(canvas, 100), 2800);
}

}  // namespace
}  // namespace crv
