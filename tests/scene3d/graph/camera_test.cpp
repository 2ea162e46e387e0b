/*
 * Checks the camera's stored body, the values derived from its eye, target and mode, and the
 * projection built on them. Changing a setting through a setter marks the camera stale, and
 * UpdateCameraDerived then refreshes the view transform and scale. In eye coordinates the view
 * runs down -z, so a point's depth is its negated z.
 */
#include "scene3d/graph/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/scene3d/test_object3d.h"

namespace crv {
namespace {

// A camera at the origin looking down -z, whose eye coordinates are the world's.
CCamera3D AxisCamera(int16_t mode) {
  CCamera3D camera;
  camera.eye = {0, 0, 0};
  camera.target = {0, 0, -1000};
  camera.SetMode(mode);
  camera.nearDistance = 500;
  camera.farDistance = 6000;
  // The fields above were assigned directly, so the derived values are brought up to date last,
  // before projection uses them.
  UpdateCameraDerived(camera);
  return camera;
}

TEST(Camera, DefaultCameraRoundTripsThroughItsBody) {
  CCamera3D camera;
  camera.viewSize = 321.5;
  camera.aspect = 0.75;
  camera.flags &= ~CAMERA_STORED_FLAG;
  const Bytes body = Written3D([&](CObjectStream3D& stream) { EXPECT_TRUE(camera.Write(stream)); });
  ASSERT_EQ(body.size(), 106u);
  // The camera's own header states 20 bytes for its 30.
  EXPECT_EQ(Bytes(body.begin() + 60, body.begin() + 68), FromHex("00100000 14000000"));

  CCamera3D read;
  ASSERT_TRUE(Read3D(body, [&](CObjectStream3D& stream) { EXPECT_TRUE(read.Read(stream)); }));
  EXPECT_EQ(read.eye, camera.eye);
  EXPECT_EQ(read.up, camera.up);
  EXPECT_EQ(read.viewSize, 321.5);
  EXPECT_EQ(read.aspect, 0.75);
  EXPECT_EQ(read.farDistance, -1.0);
  EXPECT_EQ(read.mode, CAMERA_PERSPECTIVE);
  // A good read leaves the stored flag clear, as it was written, but marks the camera stale
  // because its derived values do not yet match the new fields.
  EXPECT_EQ(read.flags, CAMERA_STALE);

  // A damaged body keeps what it read and sets the stored flag.
  CCamera3D cut;
  // Starting from zero proves that both flags checked below were set by the failed read. The cut
  // at 80 falls 12 bytes after the camera's own header, which ends at 68.
  cut.flags = 0;
  const Bytes shortBody(body.begin(), body.begin() + 80);
  ASSERT_TRUE(Read3D(shortBody, [&](CObjectStream3D& stream) { EXPECT_FALSE(cut.Read(stream)); }));
  EXPECT_EQ(cut.flags, CAMERA_STORED_FLAG | CAMERA_STALE);
}

TEST(Camera, ViewTransformMeasuresAlongTheViewBasis) {
  CCamera3D camera;
  ASSERT_FALSE(camera.IsStale());
  Vector3F target;
  TransformPoint3D(target, camera.target, camera.viewTransform);
  const double distance = std::sqrt(3.0) * 150;
  EXPECT_NEAR(target.x, 0, 1e-3);
  EXPECT_NEAR(target.y, 0, 1e-3);
  EXPECT_NEAR(target.z, -distance, 1e-3);
  // In perspective the scale is twice the distance to the target over the view size: 2 * 259.8 /
  // 150 = 3.464.
  EXPECT_NEAR(camera.projScale, 2 * distance / 150, 1e-6);
  // The up direction stays up on the screen.
  Vector3F above;
  TransformPoint3D(above, {0, 100, 0}, camera.viewTransform);
  EXPECT_GT(above.y, target.y);

  camera.SetViewSize(300);
  EXPECT_TRUE(camera.IsStale());
  camera.SetMode(CAMERA_PARALLEL);
  // Neither setter refreshes the derived values, so the scale is read after this call. In parallel
  // mode it is half the view size, 300 / 2 = 150.
  UpdateCameraDerived(camera);
  EXPECT_EQ(camera.projScale, 150);
  EXPECT_EQ(camera.depthNear, 0);
  EXPECT_EQ(camera.depthRange, -1.0);
}

TEST(Camera, FitDepthToBoxLeavesMargins) {
  CCamera3D camera = AxisCamera(CAMERA_PERSPECTIVE);
  Box3D box;
  // The box spans depths 2500 to 5000. The expected near plane lies 2000 in front of it and the
  // far plane 1000 behind it.
  box.minimum = {-10, -10, -5000};
  box.maximum = {10, 10, -2500};
  camera.FitDepthToBox(box);
  EXPECT_EQ(camera.nearDistance, 500);
  EXPECT_EQ(camera.farDistance, 6000);
  EXPECT_TRUE(camera.IsStale());
  // With the front face at depth 1500 the same gap would put the near plane at -500; it becomes
  // 1.0 instead and so stays in front of the eye.
  box.maximum.z = -1500;
  camera.FitDepthToBox(box);
  EXPECT_EQ(camera.nearDistance, 1.0);
}

TEST(Camera, ProjectionMapsNearAndFarToZeroAndOne) {
  const CCamera3D perspective = AxisCamera(CAMERA_PERSPECTIVE);
  // The first two points lie on the near and far planes. The third is at depth 0, where a
  // perspective division is impossible, so it must come back unchanged.
  Vector3F points[] = {{10, 20, -500}, {10, 20, -6000}, {7, 8, 0}};
  perspective.ProjectPoints(points, 100, 100);
  EXPECT_NEAR(points[0].z, 0, 1e-6);
  EXPECT_NEAR(points[1].z, 1, 1e-6);
  EXPECT_EQ(points[2], (Vector3F{7, 8, 0}));
  // Unprojecting at the original depth gives back x and y.
  Vector3F round[] = {{points[0].x, points[0].y, -500}};
  perspective.UnprojectPoints(round, 100, 100);
  EXPECT_NEAR(round[0].x, 10, 1e-3);
  EXPECT_NEAR(round[0].y, 20, 1e-3);

  CCamera3D parallel = AxisCamera(CAMERA_PARALLEL);
  parallel.aspect = 2;
  const double s = parallel.projScale;
  // On a 1 by 1 view, x is divided by the scale and y by the scale times the aspect, so (s, 2s)
  // lands on (1, 1).
  Vector3F corner[] = {{static_cast<float>(s), static_cast<float>(s * 2), -500}};
  parallel.ProjectPoints(corner, 1, 1);
  EXPECT_NEAR(corner[0].x, 1, 1e-6);
  EXPECT_NEAR(corner[0].y, 1, 1e-6);
  EXPECT_NEAR(corner[0].z, 0, 1e-6);

  // The second vertex lies behind the eye at z = 5. Its output slot is skipped, not cleared, so
  // the caller's (42, 43) remains and slots still match vertices by index.
  const FaceVertex3D vertices[] = {{.eye = {10, 20, -500}}, {.eye = {1, 1, 5}}};
  Point2F out[] = {{}, {42, 43}};
  perspective.ProjectFaceVertices(vertices, out, 100, 100);
  EXPECT_EQ(out[0], (Point2F{points[0].x, points[0].y}));
  EXPECT_EQ(out[1], (Point2F{42, 43}));
}

TEST(Camera, CloneIsStaleAndRecomputed) {
  CCamera3D camera = AxisCamera(CAMERA_PARALLEL);
  camera.SetName("view");
  const auto clone = CloneAs(camera);
  ASSERT_TRUE(clone);
  EXPECT_EQ(clone->referenceCount(), 1u);
  EXPECT_EQ(clone->eye, camera.eye);
  EXPECT_EQ(clone->name(), "view");
  // The clone can be used at once: its view transform already equals the source's with no update
  // call here.
  EXPECT_FALSE(clone->IsStale());
  EXPECT_EQ(clone->viewTransform, camera.viewTransform);
}

}  // namespace
}  // namespace crv
