// The camera of a scene: the user's view (eye, target, up direction, view size, near and far
// distances, aspect, perspective or parallel) and what rendering derives from it (the view
// basis, the world-to-eye transform, the projection scale and depth mapping). Eye coordinates
// have their origin at the eye, x to the right, y up and z backwards, so that visible points
// have negative z and a smaller z is farther away.
#pragma once

#include <cstdint>
#include <span>

#include "scene3d/math/box3d.h"
#include "scene3d/math/point2f.h"
#include "scene3d/math/transform3d.h"
#include "scene3d/math/vector3f.h"
#include "scene3d/records/object3d.h"

namespace crv {

inline constexpr uint32_t kCameraTypeId = 0x1000;
// What the camera's sub-record header says; the fields that follow are 30 bytes.
inline constexpr uint32_t kCameraHeaderSize = 20;

enum CameraMode : int16_t {
  CAMERA_PARALLEL = 0,
  CAMERA_PERSPECTIVE = 1,
};

enum CameraFlags : uint16_t {
  CAMERA_STORED_FLAG = 0x0001,  // kept in the stream for the scene object
  CAMERA_STALE = 0x0002,        // the derived values must be recomputed before use
};

// The margins that `FitDepthToBox` leaves before and behind the box, and the nearest near
// distance.
inline constexpr double kDepthFitNearMargin = 2000.0;
inline constexpr double kDepthFitFarMargin = 1000.0;
inline constexpr double kMinNearDistance = 1.0;

class CCamera3D : public CObject3D {
 public:
  CCamera3D();
  CCamera3D(const CCamera3D& source);
  CCamera3D& operator=(const CCamera3D&) = delete;

  RefPtr<CRefObject> Clone() const override;
  [[nodiscard]] bool Read(CObjectStream3D& stream) override;
  [[nodiscard]] bool Write(CObjectStream3D& stream) const override;
  uint32_t TypeId() const override { return kCameraTypeId; }

  void SetTarget(const Vector3F& point);
  void SetViewSize(double size);
  void SetMode(int16_t newMode);
  bool IsStale() const { return flags & CAMERA_STALE; }

  // Near and far distances that take in the world-space box with margins.
  void FitDepthToBox(const Box3D& box);
  // View-space points to 2D (scaled by sx, sy) and a depth, in place; in perspective, points at
  // or behind the eye are left as they are.
  void ProjectPoints(std::span<Vector3F> points, int32_t sx, int32_t sy) const;
  // The x and y of each vertex's eye coordinates, projected.
  void ProjectFaceVertices(std::span<const FaceVertex3D> vertices, std::span<Point2F> out,
                           int32_t sx, int32_t sy) const;
  // The inverse of the x and y of `ProjectPoints`, at the depths the points hold.
  void UnprojectPoints(std::span<Vector3F> points, int32_t sx, int32_t sy) const;

  Vector3F eye{150, 150, 150};
  Vector3F target{0, 0, 0};
  Vector3F up{0, 1, 0};
  Vector3F viewU;  // backwards, from the target towards the eye
  Vector3F viewV;  // right
  Vector3F viewW;  // up
  double projScale = 0;
  double viewSize = 150.0;
  double nearDistance = 0.0;
  double farDistance = -1.0;
  double aspect = 1.0;
  double depthNear = 0;
  double depthRange = 0;
  Transform3D viewTransform;  // world to eye
  Transform3D projTransform;  // identity in this library
  int16_t mode = CAMERA_PERSPECTIVE;
  uint16_t flags = CAMERA_STORED_FLAG | CAMERA_STALE;

 private:
  // The x and y of one point, projected.
  void ProjectXY(float& x, float& y, float z, int32_t sx, int32_t sy) const;
};

// The derived values from the set ones; clears the stale bit.
void UpdateCameraDerived(CCamera3D& camera);
// The two halves of `UpdateCameraDerived`.
void ComputeViewTransform(CCamera3D& camera);
void ComputeProjection(CCamera3D& camera);
// `UpdateCameraDerived` when the camera is stale.
void RefreshCamera(CCamera3D& camera);

}  // namespace crv
