// Scene objects as a caller meets them: in a drawing file, loaded and drawn through the exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "model/attribute_block.h"
#include "model/objects/path_shape.h"
#include "model/primitives/compound_primitive.h"
#include "model/primitives/poly_primitive.h"
#include "paint/default_attributes.h"
#include "scene3d/graph/lights.h"
#include "scene3d/graph/material.h"
#include "scene3d/objects/scene_object.h"
#include "scene3d/objects/source_nodes.h"
#include "support/library/library_fixture.h"
#include "support/library/sample_objects.h"
#include "support/model/stream_fixtures.h"

namespace crv {
namespace {

// The stored form of the sample cube, its middle at (5000, 5000).
Bytes CubeSceneObject() { return ItemsOf(*SampleCubeScene({5000, 5000})); }

TEST_F(LibraryTest, SceneObjectsLoadAndDraw) {
  void* drawing = LOADDRAWING(OneSheetFile({CubeSceneObject()}).c_str());
  ASSERT_NE(drawing, nullptr);
  const RECT whole{0, 0, 800, 600};
  EXPECT_NE(DRAWPAGE(drawing, surface, &whole, nullptr, 1, 1), 0);
  FREEDRAWING(drawing);
  // The middle of the page shows the cube; its corners stay paper.
  EXPECT_NE(pixels[300 * 800 + 400], 0x00FFFFFFu);
  EXPECT_EQ(pixels[10 * 800 + 10], 0x00FFFFFFu);
  EXPECT_EQ(pixels[590 * 800 + 790], 0x00FFFFFFu);
}

TEST_F(LibraryTest, AnObjectWithoutSceneLetsTheRestOfThePageDraw) {
  const Bytes empty = WrittenItems([](CRiffStream& stream) {
    CSceneObject object;
    EXPECT_TRUE(object.Write(stream));
  });
  void* drawing = LOADDRAWING(OneSheetFile({empty, CubeSceneObject()}).c_str());
  ASSERT_NE(drawing, nullptr);
  const RECT whole{0, 0, 800, 600};
  EXPECT_NE(DRAWPAGE(drawing, surface, &whole, nullptr, 1, 1), 0);
  FREEDRAWING(drawing);
  EXPECT_NE(pixels[300 * 800 + 400], 0x00FFFFFFu);
}

// `n` points of a circle of `radius` about the origin, from the angle `from` on by `turn` in all,
// the last point at `from` + `turn`.
std::vector<LongPoint> Arc(int n, double radius, double from, double turn) {
  std::vector<LongPoint> points;
  for (int i = 0; i < n; ++i) {
    const double a = from + turn * i / (n - 1);
    points.push_back({static_cast<int32_t>(std::lround(radius * std::cos(a))),
                      static_cast<int32_t>(std::lround(radius * std::sin(a)))});
  }
  return points;
}

double Area(const std::vector<LongPoint>& polygon) {
  double twice = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const LongPoint &a = polygon[i], &b = polygon[(i + 1) % polygon.size()];
    twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return std::fabs(twice) / 2;
}

// A scene object whose root is `node`, in a dull orange that no light makes paper-white, seen along
// its z axis through a parallel camera whose view is `view` units wide.
Bytes HeadOnScene(RefPtr<CShape3D> node, double view, int16_t mode) {
  auto material = MakeRef<CMaterial3D>();
  material->diffuseBytes = {200, 100, 50, 0};
  material->specularBytes = {0, 0, 0, 0};
  material->Update();
  node->SetAppearance(material);
  auto holder = MakeRef<CSceneHolder>();
  CScene3D& scene = holder->scene();
  scene.SetRoot(std::move(node));
  scene.AddListMember(MakeRef<CDirectionalLight3D>(Vector3F{0, 0, 1}, 0x00FFFFFF));
  CCamera3D& camera = scene.EditCamera();
  camera.eye = {0, 0, 100000};
  camera.target = {0, 0, 0};
  camera.up = {0, 1, 0};
  camera.SetViewSize(view);
  camera.SetMode(CAMERA_PARALLEL);
  const auto size = static_cast<int32_t>(view);
  scene.SetSceneViewSize(0, 0, size, -size);
  CSceneObject object(holder);
  object.SetRenderMode(mode, true);
  ByteWriter fill;
  EXPECT_TRUE(Defaults().greyFill->Write(fill));
  const AttributeRecord record{.code = kAttributeCodeFill, .data = fill.bytes()};
  object.SetFill(&record, 0);
  return ItemsOf(object);
}

// The share of its bounding box that the ink of the page covers; 0 for a blank page.
double InkShare(const std::vector<uint32_t>& pixels) {
  int left = 800, top = 600, right = -1, bottom = -1;
  size_t ink = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      if (pixels[size_t(y) * 800 + x] == 0x00FFFFFFu) continue;
      ++ink;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  if (ink == 0) return 0;
  return static_cast<double>(ink) / ((right - left + 1.0) * (bottom - top + 1.0));
}

TEST_F(LibraryTest, LongOutlinesOfPathShapesExtrudeAndRevolveWhole) {
  // Seen head-on through a parallel camera, an extruded polygon shows the polygon itself, and a
  // half-circle profile revolved about its chord shows the profile beside its mirror image (a
  // revolution of an even number of segments keeps the profile at 0 and at half a turn). Either
  // covers the share of its bounding box that the polygon's area gives, whatever the page's
  // scale; a part of the outline left out, or nothing drawn, covers another share.
  constexpr double kRadius = 20000, kView = 50000, kPi = std::numbers::pi;
  for (const int points : {700, 3000, 20000}) {
    const std::vector<LongPoint> circle = Arc(points + 1, kRadius, 0, 2 * kPi);
    const std::vector<LongPoint> profile = Arc(points, kRadius, -kPi / 2, kPi);
    const double circleShare = Area(circle) / (4 * kRadius * kRadius);
    const double sphereShare = 2 * Area(profile) / (4 * kRadius * kRadius);
    for (const int16_t mode : {kSceneModeDefault, kSceneModeSmoothImage}) {
      auto extruded = MakeRef<CExtrudedObject3D>();
      extruded->sourceObject = MakeRef<CPathShape>(MakeRef<CPolyPrimitive>(0, circle, true));
      extruded->extrudeDepth = 10000;
      auto revolved = MakeRef<CRevolvedObject3D>();
      revolved->sourceObject = MakeRef<CPathShape>(MakeRef<CPolyPrimitive>(0, profile, false));
      const struct {
        const char* name;
        RefPtr<CShape3D> node;
        double share;
      } cases[] = {{"extruded", extruded, circleShare}, {"revolved", revolved, sphereShare}};
      for (const auto& [name, node, share] : cases) {
        std::fill(pixels.begin(), pixels.end(), 0x00FFFFFFu);
        const std::string file = OneSheetFile(
            {HeadOnScene(node, kView, mode)},
            std::string(name) + "-" + std::to_string(points) + "-" + std::to_string(mode) + ".kq8");
        void* drawing = LOADDRAWING(file.c_str());
        ASSERT_NE(drawing, nullptr);
        const RECT whole{0, 0, 800, 600};
        EXPECT_NE(DRAWPAGE(drawing, surface, &whole, nullptr, 1, 1), 0)
            << name << " " << points << " mode " << mode;
        FREEDRAWING(drawing);
        EXPECT_NEAR(InkShare(pixels), share, 0.015) << name << " " << points << " mode " << mode;
      }
    }
  }
}

// A closed poly of the points whose first run is one Bezier segment and the rest straight.
RefPtr<CPathShape> CurvedPoly(const std::vector<LongPoint>& points) {
  auto poly = MakeRef<CPolyPrimitive>(0, points, true);
  poly->SetPointType(0, PT_NODE);
  poly->SetPointType(1, PT_BEZIER);
  poly->SetPointType(2, PT_BEZIER);
  poly->SetPointType(3, PT_NODE);
  return MakeRef<CPathShape>(poly);
}

// A closed compound path of one member, a closed straight poly of the points.
RefPtr<CPathShape> CompoundOf(const std::vector<LongPoint>& points) {
  auto compound = MakeRef<CCompoundPrimitive>(1);
  compound->objects().AddTail(MakeRef<CPathShape>(MakeRef<CPolyPrimitive>(0, points, true)));
  return MakeRef<CPathShape>(compound);
}

TEST_F(LibraryTest, OutlinesWhoseBezierFormOverflowsAnElementExtrudeWhole) {
  // Taken in Bezier form, n points become 3n - 2: a compound member of 10,913 points and a
  // curved poly of 11,000 no longer fit an element of 32,767 points, and come flattened instead.
  // A straight poly comes as it is, up to the limit. Head-on, each covers the share of its
  // bounding box that the circle's area gives; nothing drawn covers none.
  constexpr double kRadius = 20000, kView = 50000, kPi = std::numbers::pi;
  const struct {
    const char* name;
    int points;
    RefPtr<CPathShape> (*shape)(const std::vector<LongPoint>&);
  } cases[] = {
      {"compound", 10912, CompoundOf}, {"compound", 10913, CompoundOf},
      {"curved", 11000, CurvedPoly},   {"curved", 20000, CurvedPoly},
      {"straight", 32735, nullptr},    {"straight", 32736, nullptr},
      {"straight", 32767, nullptr},
  };
  for (const auto& [name, points, shape] : cases) {
    // The points as stored, the last a copy of the first.
    const std::vector<LongPoint> circle = Arc(points, kRadius, 0, 2 * kPi);
    const double share = Area(circle) / (4 * kRadius * kRadius);
    auto extruded = MakeRef<CExtrudedObject3D>();
    extruded->sourceObject =
        shape ? shape(circle) : MakeRef<CPathShape>(MakeRef<CPolyPrimitive>(0, circle, true));
    extruded->extrudeDepth = 10000;
    std::fill(pixels.begin(), pixels.end(), 0x00FFFFFFu);
    const std::string file =
        OneSheetFile({HeadOnScene(extruded, kView, kSceneModeDefault)},
                     std::string(name) + "-" + std::to_string(points) + ".kq8");
    void* drawing = LOADDRAWING(file.c_str());
    ASSERT_NE(drawing, nullptr);
    const RECT whole{0, 0, 800, 600};
    EXPECT_NE(DRAWPAGE(drawing, surface, &whole, nullptr, 1, 1), 0) << name << " " << points;
    FREEDRAWING(drawing);
    EXPECT_NEAR(InkShare(pixels), share, 0.015) << name << " " << points;
  }
}

}  // namespace
}  // namespace crv
