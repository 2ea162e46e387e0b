/*
 * Draws the basic solids through a wireframe pass and checks how finely they are divided, what
 * they keep between drawings and what they write to a stream. WirePass supplies a pass whose scale
 * sets the size on the output, and Expected works out the segment count for that size
 * independently of the solids. Meshes built while rendering stay in a solid's cache, whereas the
 * cube's faces sit in a list shared between cubes. The order of drawing, changing the detail and
 * destroying is therefore part of what is tested.
 */
#include "scene3d/solids/primitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "scene3d/graph/camera.h"
#include "scene3d/render/render_pass.h"
#include "support/scene3d/test_object3d.h"

namespace crv {
namespace {

// A wireframe pass through a default camera, drawing nowhere, with the solid scaled by `scale`.
struct WirePass {
  // The members are built before this body runs, so the camera exists when its pointer goes into
  // the pass. Tests that need another render mode or statistics overwrite those fields afterwards.
  explicit WirePass(double scale = 1) {
    pass.camera = camera.get();
    pass.renderMode = 1;
    pass.sx = pass.sy = 100;
    pass.state.currentTransform.m[0] = pass.state.currentTransform.m[4] =
        pass.state.currentTransform.m[8] = scale;
  }
  // Holds a reference for as long as the struct lives, since the pass is handed the bare pointer
  // from get().
  RefPtr<CCamera3D> camera = MakeRef<CCamera3D>();
  RenderPass3D pass;
};

// The segment count of a circle of radius r within chord tolerance d, as the solids count it.
int32_t Expected(double d, double r) {
  // Here 1 - d / (4 * r) would be 0 or less and the formula would give at most 2 segments, so the
  // minimum is returned at once. This also keeps r = 0 out of the division.
  if (4 * r <= d) return 8;
  // One segment spans an angle of 2 * acos(1 - d / (4 * r)). With d = 1 and r = 500 the acos is
  // about 0.0316, which gives 99.3, cut to 99 and then raised to the even 100.
  auto n = static_cast<int32_t>(2 * std::numbers::pi / (2 * std::acos(1 - d / (4 * r))));
  if (n % 2) ++n;
  // With d = 1 and r = 0.5 about 3 segments would do, so the floor of 8 decides.
  return std::max(n, 8);
}

TEST(PrimitiveSolids, SegmentCountsFollowTheSizeOnTheOutput) {
  const struct {
    double scale;
    int32_t tolerance;
  } cases[] = {{1, 1}, {100, 10}, {1000, 30}, {1000, 3}, {5000, 1}};
  for (const auto& [scale, tolerance] : cases) {
    WirePass wire(scale);
    const CConeSolid cone(tolerance);
    EXPECT_EQ(cone.SegmentCountForTolerance(wire.pass),
              std::min(Expected(tolerance, 0.5 * scale), 16382))
        << scale;
    const CSphereSolid sphere(tolerance);
    const int32_t n = Expected(tolerance, 0.5 * scale);
    // Above 52 the sphere is expected to drop to 32 segments: scale 1000 with tolerance 3 gives 58
    // and so 32, while tolerance 30 gives 18, which is kept.
    EXPECT_EQ(sphere.SegmentCountForTolerance(wire.pass), n > 52 ? 32 : n) << scale;
  }
  // A tolerance of 0 or below counts as 1 rather than dividing by zero.
  WirePass wire(1000);
  EXPECT_EQ(CConeSolid(0).SegmentCountForTolerance(wire.pass), Expected(1, 500));
  EXPECT_EQ(CConeSolid(-5).SegmentCountForTolerance(wire.pass), Expected(1, 500));
}

TEST(PrimitiveSolids, CachesAreBuiltOnceForOneSize) {
  WirePass small(100);
  CConeSolid cone(10);
  EXPECT_TRUE(cone.Render(small.pass));
  ASSERT_EQ(cone.cache().size(), 2u) << "side and base";
  // The address identifies the mesh: finding it unchanged after a second Render shows that the
  // mesh was reused.
  const CMesh3D* side = cone.cache()[0].get();
  EXPECT_TRUE(cone.Render(small.pass));
  EXPECT_EQ(cone.cache()[0].get(), side);
  // At tolerance 10, scale 100 needs 10 segments and scale 10000 needs 100, so the cached side no
  // longer fits and must be replaced.
  WirePass large(10000);
  EXPECT_TRUE(cone.Render(large.pass));
  EXPECT_NE(cone.cache()[0].get(), side);
  // The cone was made with detail 10, so setting 10 again changes nothing and keeps the meshes. A
  // different value empties the cache at once, before any new drawing.
  cone.SetDetail(10);
  EXPECT_FALSE(cone.cache().empty());
  cone.SetDetail(11);
  EXPECT_TRUE(cone.cache().empty());

  CCylinderSolid cylinder(10);
  EXPECT_TRUE(cylinder.Render(small.pass));
  EXPECT_EQ(cylinder.cache().size(), 3u) << "side and two caps";
  // In this mode Render still succeeds but leaves no meshes behind, not even the three from the
  // drawing before.
  small.pass.renderMode = kRenderModeHook;
  EXPECT_TRUE(cylinder.Render(small.pass));
  EXPECT_TRUE(cylinder.cache().empty());
}

TEST(PrimitiveSolids, PyramidsHaveATriangleASideAndABase) {
  const struct {
    int32_t stored;
    // Stored counts of 0 and -2 fall back to 3 sides, so they end up with 4 meshes, the base
    // included.
    size_t sides;
  } cases[] = {{3, 3}, {4, 4}, {0, 3}, {-2, 3}};
  for (const auto& [stored, sides] : cases) {
    CPyramidSolid pyramid(stored);
    WirePass wire;
    EXPECT_TRUE(pyramid.Render(wire.pass)) << stored;
    EXPECT_EQ(pyramid.cache().size(), sides + 1) << stored;
  }
  CPyramidSolid pyramid(3);
  WirePass wire;
  SizeEstimate3D estimate;
  wire.pass.statistics = &estimate;
  wire.pass.renderMode = kRenderModeEstimate;
  EXPECT_TRUE(pyramid.Render(wire.pass));
  // Three sides and a triangular base make 4 faces of 3 vertices, hence 12 vertices; the byte
  // total is two FaceBytes(1, 3) amounts.
  EXPECT_EQ(estimate.bytes, 2 * FaceBytes(1, 3));
  EXPECT_EQ(estimate.faces, 4);
  EXPECT_EQ(estimate.vertices, 12);
}

TEST(PrimitiveSolids, CubesShareSixOutwardFaces) {
  WirePass wire;
  // Stays alive while the second cube is drawn and destroyed, which shows that the shared faces go
  // even though another cube still exists.
  auto first = MakeRef<CCubeSolid>();
  {
    CCubeSolid second;
    EXPECT_TRUE(second.Render(wire.pass));
    ASSERT_EQ(SharedCubeFaces().size(), 6u);
    for (const auto& face : SharedCubeFaces()) {
      const Vector3F& normal = face->faceNormals[0];
      Vector3F centre;
      for (const Vector3F& v : face->vertices) {
        // A quarter of each of the four corners adds up to the middle of the face. The cube is
        // centred on the origin, so a positive product means the normal points outward: the face
        // at x = 0.5 with normal (1, 0, 0) gives 0.5.
        MakeVector3F(centre.x + v.x / 4, centre.y + v.y / 4, centre.z + v.z / 4, centre);
      }
      EXPECT_GT(DotVector3F(normal, centre), 0);
    }
  }
  // Destroying one gives them up; the next drawing builds them again.
  EXPECT_TRUE(SharedCubeFaces().empty());
  EXPECT_TRUE(first->Render(wire.pass));
  EXPECT_EQ(SharedCubeFaces().size(), 6u);
  Box3D box;
  EXPECT_EQ(first->GetBounds(box), 1);
  EXPECT_EQ(box.maximum, (Vector3F{0.5f, 0.5f, 0.5f}));
}

TEST(PrimitiveSolids, BodiesHoldTheDetailAlone) {
  const CConeSolid cone(7);
  // The detail, 7, fills the last four bytes with the low byte first.
  const Bytes body = Written3D([&](auto& stream) { EXPECT_TRUE(cone.Write(stream)); });
  EXPECT_EQ(body, FromHex("02100000 04000000 07000000"));
  CConeSolid read;
  ASSERT_TRUE(Read3D(body, [&](auto& stream) { EXPECT_TRUE(read.Read(stream)); }));
  EXPECT_EQ(read.detail(), 7);
  const CCubeSolid cube;
  EXPECT_TRUE(Written3D([&](auto& stream) { EXPECT_TRUE(cube.Write(stream)); }).empty());

  // The nodes make their solids; the cube and pyramid nodes ignore later details.
  CSphereShape3D sphere;
  ASSERT_TRUE(sphere.geometry());
  EXPECT_EQ(sphere.geometry()->TypeId(), kSphereSolidTypeId);
  EXPECT_TRUE(sphere.SetDetail(5));
  EXPECT_EQ(static_cast<CSphereSolid&>(*sphere.geometry()).detail(), 5);
  CPyramidShape3D pyramid;
  EXPECT_EQ(static_cast<CPyramidSolid&>(*pyramid.geometry()).Sides(), 4);
  EXPECT_FALSE(pyramid.SetDetail(9));
  CCubeShape3D cubeNode;
  EXPECT_EQ(cubeNode.detail(), 4);
  EXPECT_FALSE(cubeNode.SetDetail(9));
}

}  // namespace
}  // namespace crv
