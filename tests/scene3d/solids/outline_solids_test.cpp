// The solids made from outlines, judged by the volume their faces enclose (the divergence
// theorem: a wrong winding or a missing face shows at once) and by what they draw.
#include "scene3d/solids/outline_solids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/elements/element.h"
#include "scene3d/graph/camera.h"
#include "scene3d/graph/material.h"
#include "scene3d/render/depth_sort.h"
#include "scene3d/render/render_pass.h"
#include "scene3d/solids/contour_groups.h"

namespace crv {
namespace {

std::unique_ptr<CElementList> Outline(std::initializer_list<std::vector<LongPoint>> contours) {
  auto list = std::make_unique<CElementList>();
  for (const auto& points : contours)
    list->elements.push_back(InitPointElement(GraphicElementKind::Polyline, points, true, 0, 0));
  return list;
}

std::vector<LongPoint> Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
}

// The volume the faces enclose, each face turned the way its stored normal says (which is what
// culling reads): the sum over faces of a point of the face dotted with its area vector, over 3.
double Volume(const MeshList3D& meshes) {
  double volume = 0;
  for (const RefPtr<CMesh3D>& mesh : meshes) {
    for (size_t f = 0; f < mesh->FaceCount(); ++f) {
      const auto face = mesh->Face(f);
      const auto at = [&](size_t k) {
        return mesh->vertices[static_cast<size_t>(std::abs(face[k]))];
      };
      // Newell's area vector, contour by contour: a negative index ends a contour.
      double ax = 0, ay = 0, az = 0;
      for (size_t start = 0, k = 0; k < face.size(); ++k) {
        if (face[k] >= 0 && k + 1 < face.size()) continue;
        for (size_t i = start; i <= k; ++i) {
          const Vector3F p = at(i), q = at(i == k ? start : i + 1);
          ax += (double{p.y} - q.y) * (double{p.z} + q.z);
          ay += (double{p.z} - q.z) * (double{p.x} + q.x);
          az += (double{p.x} - q.x) * (double{p.y} + q.y);
        }
        start = k + 1;
      }
      // The area vector in double; the stored normal gives only its sense, so that thin faces
      // of long outlines do not carry the float rounding of their normals into the sum.
      const Vector3F& n = mesh->faceNormals[f];
      const double sense = ax * n.x + ay * n.y + az * n.z < 0 ? -1 : 1;
      const Vector3F p = at(0);
      volume += sense * 0.5 * (p.x * ax + p.y * ay + p.z * az) / 3;
    }
  }
  return volume;
}

struct SolidPass {
  SolidPass() {
    InitRenderState(*root, pass.state);
    pass.camera = &camera;
    pass.renderMode = 3;
  }
  RefPtr<CShape3D> root = MakeRef<CShape3D>();
  CCamera3D camera;
  RenderPass3D pass;
};

TEST(OutlineSolids, ExtrudedRectangleEnclosesItsPrism) {
  SolidPass fixture;
  CExtrudedSolid solid(Outline({Rectangle(0, 0, 30000, 18000)}), 1);
  // The drawing-object nodes extrude away from the viewer, along -z.
  solid.SetExtrusion({0, 0, -12000});
  PrepareOutlineMeshes(fixture.pass, solid);
  ASSERT_FALSE(solid.sideMeshes.empty());
  ASSERT_EQ(solid.capMeshes.size(), 1u);
  const double volume = Volume(solid.sideMeshes) + Volume(solid.capMeshes);
  // Outward faces enclose a positive volume.
  EXPECT_NEAR(volume, 6.48e12, 6.48e12 * 1e-6);
  // Different scales at the far end split the sides into triangles.
  solid.SetScale(1, 0.5);
  PrepareOutlineMeshes(fixture.pass, solid);
  ASSERT_FALSE(solid.sideMeshes.empty());
  EXPECT_EQ(solid.sideMeshes[0]->Face(0).size(), 3u);
}

TEST(OutlineSolids, RevolvedRectangleEnclosesItsPrismaticRing) {
  const double a = 10000, b = 16000, h = 5000;
  EXPECT_EQ(RevolvedSegments(1200, 40000), 12);
  SolidPass fixture;
  CRevolvedSolid solid(Outline({Rectangle(10000, 0, 16000, 5000)}), 1200);
  solid.sweepAngle = 2 * std::numbers::pi;
  PrepareOutlineMeshes(fixture.pass, solid);
  ASSERT_FALSE(solid.sideMeshes.empty());
  const int32_t n = solid.cacheKey;
  EXPECT_EQ(n % 2, 0);
  EXPECT_GE(n, 8);
  const double expected = n / 2.0 * std::sin(2 * std::numbers::pi / n) * (b * b - a * a) * h;
  EXPECT_NEAR(Volume(solid.sideMeshes), expected, expected * 1e-5);
}

TEST(OutlineSolids, ARevolvedRetryMovesTheProfileOffTheAxisOnce) {
  // A star of 8,000 points, none of them on the line of its neighbours: at the first segment
  // count the revolution would make more vertices than a contour may, so the build grows the
  // tolerance and starts again.
  constexpr int kPoints = 8000;
  std::vector<LongPoint> star;
  for (int i = 0; i < kPoints; ++i) {
    const double angle = 2 * std::numbers::pi * i / kPoints, radius = 300000 + (i % 2) * 2000;
    star.push_back({static_cast<int32_t>(std::lround(1300000 + radius * std::cos(angle))),
                    static_cast<int32_t>(std::lround(250000 + radius * std::sin(angle)))});
  }
  star.push_back(star.front());
  int32_t left = star[0].x, right = star[0].x;
  for (const LongPoint& p : star) left = std::min(left, p.x), right = std::max(right, p.x);
  SolidPass fixture;
  CRevolvedSolid solid(Outline({star}), 1);
  solid.sweepAngle = 2 * std::numbers::pi;
  const double offset = 50000;
  solid.axisOffset = offset;
  const double size = solid.SizeOnOutput(fixture.pass);
  const auto tolerance = static_cast<int32_t>(size * 0.00005);
  solid.SetDetail(tolerance);
  ASSERT_GT(int64_t{RevolvedSegments(tolerance, size)} * (kPoints + 4), kMaxContourVertices);
  PrepareOutlineMeshes(fixture.pass, solid);
  ASSERT_FALSE(solid.sideMeshes.empty());
  EXPECT_LT(solid.cacheKey, RevolvedSegments(tolerance, size));
  EXPECT_LE(int64_t{solid.cacheKey} * (kPoints + 4), kMaxContourVertices);
  // Every vertex lies at the profile's distance from the axis: the offset counts once.
  for (const RefPtr<CMesh3D>& mesh : solid.sideMeshes) {
    for (const Vector3F& v : mesh->vertices) {
      const double radius = std::hypot(double{v.x}, double{v.z});
      ASSERT_GE(radius, left + offset - 1);
      ASSERT_LE(radius, right + offset + 1);
    }
  }
}

// A star of `points` points about (cx, cy), its points 1% in and out of `radius` by turns, so
// that none lies on the line of its neighbours; closed by repeating its first point.
std::vector<LongPoint> Star(int points, double cx, double cy, double radius) {
  std::vector<LongPoint> circle;
  for (int i = 0; i < points; ++i) {
    const double angle = 2 * std::numbers::pi * i / points, r = radius * (i % 2 ? 1.01 : 0.99);
    circle.push_back({static_cast<int32_t>(std::lround(cx + r * std::cos(angle))),
                      static_cast<int32_t>(std::lround(cy + r * std::sin(angle)))});
  }
  circle.push_back(circle.front());
  return circle;
}

// The polygon's area and its first moment about the y axis (the integral of x over it), by
// the shoelace sums, both taken positive.
void AreaAndMoment(const std::vector<LongPoint>& polygon, double& area, double& moment) {
  area = moment = 0;
  for (size_t i = 0; i + 1 < polygon.size(); ++i) {
    const double x0 = polygon[i].x, y0 = polygon[i].y;
    const double x1 = polygon[i + 1].x, y1 = polygon[i + 1].y;
    const double cross = x0 * y1 - x1 * y0;
    area += cross / 2;
    moment += (x0 + x1) * cross / 6;
  }
  area = std::fabs(area);
  moment = std::fabs(moment);
}

TEST(OutlineSolids, LongOutlinesRevolveAndExtrudeWhole) {
  // Every point of the outline takes part: the faces enclose the volume of the whole polygon,
  // extruded (area x depth) or turned in n flat segments, where each height's cross-section is
  // an n-gon of circumradius x, of area n/2 sin(2 pi/n) x^2 (Pappus, for a faceted turn).
  // As many points as 16-bit memory held in an element, and fewer.
  for (const int points : {700, 3000, 8188}) {
    const std::vector<LongPoint> circle = Star(points, 50000, 0, 20000);
    double area = 0, moment = 0;
    AreaAndMoment(circle, area, moment);
    SolidPass fixture;
    CRevolvedSolid revolved(Outline({circle}), 100);
    revolved.sweepAngle = 2 * std::numbers::pi;
    PrepareOutlineMeshes(fixture.pass, revolved);
    ASSERT_FALSE(revolved.sideMeshes.empty()) << points;
    const int32_t n = revolved.cacheKey;
    EXPECT_LE(int64_t{n} * (points + 4), kMaxContourVertices) << points;
    const double turned = n * std::sin(2 * std::numbers::pi / n) * moment;
    EXPECT_NEAR(Volume(revolved.sideMeshes), turned, turned * 1e-5) << points;

    CExtrudedSolid extruded(Outline({circle}), 1);
    extruded.SetExtrusion({0, 0, -1000});
    PrepareOutlineMeshes(fixture.pass, extruded);
    ASSERT_FALSE(extruded.sideMeshes.empty()) << points;
    ASSERT_EQ(extruded.capMeshes.size(), 1u) << points;
    const double prism = area * 1000;
    EXPECT_NEAR(Volume(extruded.sideMeshes) + Volume(extruded.capMeshes), prism, prism * 1e-5)
        << points;
  }
}

TEST(OutlineSolids, ADensePolygonRevolvesInAsManySegmentsAsItsShapeNeeds) {
  // The same half circle as 700 and as 20,000 points: the profile leaves out the points on the
  // line of their neighbours, so both make as many vertices a segment, and both turn in the
  // segments that the tolerance asks for.
  const auto halfCircle = [](int n) {
    std::vector<LongPoint> points;
    for (int i = 0; i < n; ++i) {
      const double a = std::numbers::pi * (i / (n - 1.0) - 0.5);
      points.push_back({static_cast<int32_t>(std::lround(20000 * std::cos(a))),
                        static_cast<int32_t>(std::lround(20000 * std::sin(a)))});
    }
    auto list = std::make_unique<CElementList>();
    list->elements.push_back(InitPointElement(GraphicElementKind::Polyline, points, false, 0, 0));
    return list;
  };
  SolidPass fixture;
  std::vector<int32_t> segments;
  for (const int points : {700, 20000}) {
    CRevolvedSolid revolved(halfCircle(points), 1);
    revolved.sweepAngle = 2 * std::numbers::pi;
    PrepareOutlineMeshes(fixture.pass, revolved);
    ASSERT_FALSE(revolved.sideMeshes.empty()) << points;
    segments.push_back(revolved.cacheKey);
  }
  EXPECT_EQ(segments[0], RevolvedSegments(1, 4 * 20000.0));
  EXPECT_EQ(segments[1], segments[0]);
}

TEST(OutlineSolids, RunsLongerThanAMeshHoldsSpreadOverSeveralMeshes) {
  // 20,000 points of a circle, handed to the builders as one closed run: the side faces of the
  // whole circle, however many meshes they take, turned or pulled, and both caps.
  constexpr int kPoints = 20000;
  const double radius = 20000, centre = 50000;
  std::vector<Vector3F> run;
  for (int i = 0; i < kPoints; ++i) {
    const double angle = 2 * std::numbers::pi * i / kPoints;
    run.push_back({static_cast<float>(centre + radius * std::cos(angle)),
                   static_cast<float>(radius * std::sin(angle)), 0});
  }
  double area = 0, moment = 0;
  for (int i = 0; i < kPoints; ++i) {
    const Vector3F &a = run[i], &b = run[(i + 1) % kPoints];
    const double cross = double{a.x} * b.y - double{b.x} * a.y;
    area += cross / 2;
    moment += (double{a.x} + b.x) * cross / 6;
  }

  CExtrudedSolid extruded;
  extruded.SetExtrusion({0, 0, -1000});
  ASSERT_TRUE(extruded.BuildRun(extruded.sideMeshes, run, true));
  EXPECT_GT(extruded.sideMeshes.size(), 1u);
  for (const RefPtr<CMesh3D>& mesh : extruded.sideMeshes)
    EXPECT_LE(mesh->vertices.size(), kMaxMeshVertices);
  // The sides alone are open at both ends: with caps of their own they enclose the prism.
  CMesh3D caps;
  ASSERT_TRUE(AddExtrusionCap(run, {0, 0, -1000}, 1, 1, {}, true, ExtrusionCap::Near, caps));
  CMesh3D farCap;
  ASSERT_TRUE(AddExtrusionCap(run, {0, 0, -1000}, 1, 1, {}, true, ExtrusionCap::Far, farCap));
  MeshList3D capMeshes{MakeRef<CMesh3D>(caps), MakeRef<CMesh3D>(farCap)};
  const double prism = area * 1000;
  EXPECT_NEAR(Volume(extruded.sideMeshes) + Volume(capMeshes), prism, prism * 1e-5);

  CRevolvedSolid revolved;
  revolved.sweepAngle = 2 * std::numbers::pi;
  revolved.cacheKey = 20;
  ASSERT_TRUE(revolved.BuildRun(revolved.sideMeshes, run, true));
  EXPECT_GT(revolved.sideMeshes.size(), 12u);
  for (const RefPtr<CMesh3D>& mesh : revolved.sideMeshes)
    EXPECT_LE(mesh->vertices.size(), kMaxMeshVertices);
  const double turned = 20 * std::sin(2 * std::numbers::pi / 20) * moment;
  EXPECT_NEAR(Volume(revolved.sideMeshes), turned, turned * 1e-5);
}

TEST(OutlineSolids, ExtrudedRingCapsKeepTheHole) {
  SolidPass fixture;
  CExtrudedSolid solid(Outline({Rectangle(0, 0, 1000, 1000), Rectangle(300, 300, 700, 700)}), 1);
  solid.SetExtrusion({0, 0, -100});
  PrepareOutlineMeshes(fixture.pass, solid);
  ASSERT_EQ(solid.capMeshes.size(), 1u);
  const CMesh3D& caps = *solid.capMeshes[0];
  ASSERT_EQ(caps.FaceCount(), 2u);
  // Each cap marks the last point of the outer contour and of the hole.
  const auto cap = caps.Face(0);
  EXPECT_EQ(std::count_if(cap.begin(), cap.end(), [](int16_t i) { return i < 0; }), 2);
  // The hole's sides face into it: the volume is the ring's.
  const double ring = (1000.0 * 1000 - 400.0 * 400) * 100;
  EXPECT_NEAR(Volume(solid.sideMeshes) + Volume(solid.capMeshes), ring, ring * 1e-6);
}

TEST(OutlineSolids, BoundsFollowTheSweepAndTheFarEnd) {
  CRevolvedSolid revolved(Outline({Rectangle(100, 0, 200, 50)}), 1);
  revolved.sweepAngle = 2 * std::numbers::pi;
  Box3D box;
  ASSERT_EQ(revolved.GetBounds(box), 1);
  EXPECT_EQ(box.minimum, (Vector3F{-200, 0, -200}));
  EXPECT_EQ(box.maximum, (Vector3F{200, 50, 200}));
  CExtrudedSolid extruded(Outline({Rectangle(0, 0, 100, 50)}), 1);
  extruded.SetExtrusion({10, 20, 300});
  extruded.SetScale(2, 2);
  ASSERT_EQ(extruded.GetBounds(box), 1);
  EXPECT_EQ(box.maximum, (Vector3F{210, 120, 300}));
  EXPECT_EQ(box.middle, (Vector3F{105, 60, 150}));
  // A solid read from a file has no outline until its drawing object gives one.
  CExtrudedSolid read;
  EXPECT_EQ(read.GetBounds(box), 0);
}

TEST(OutlineSolids, FlatFacesOfAnExtrudedSolidReachTheDepthSort) {
  SolidPass fixture;
  fixture.camera.eye = {500, 500, 3000};
  fixture.camera.target = {500, 500, 0};
  fixture.camera.flags |= CAMERA_STALE;
  fixture.root->SetAppearance(MakeRef<CMaterial3D>());
  CDepthSortList3D list;
  fixture.pass.faceList = &list;
  CExtrudedSolid solid(Outline({Rectangle(0, 0, 1000, 1000)}), 1);
  solid.SetExtrusion({0, 0, -500});
  ASSERT_TRUE(solid.Render(fixture.pass));
  // The near cap and no side seen edge-on from straight in front.
  EXPECT_GE(list.FaceCount(), 1u);
  EXPECT_LE(list.FaceCount(), 5u);
}

}  // namespace
}  // namespace crv
