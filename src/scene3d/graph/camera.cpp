/*
 * Works out, from a viewpoint, the world-to-view transform and the scale and depth terms that map
 * view-space points to output coordinates and back. Setters only mark these derived values stale,
 * and `RefreshCamera` recomputes them. The projecting methods are const and do not check the mark,
 * so the caller refreshes after a change and before projecting. They expect points already in view
 * space, where the eye is the origin and looks along -z.
 */
#include "scene3d/graph/camera.h"

#include <algorithm>
#include <cmath>

#include "scene3d/math/vector_records.h"

namespace crv {

CCamera3D::CCamera3D() { UpdateCameraDerived(*this); }

CCamera3D::CCamera3D(const CCamera3D& source)
    : CObject3D(source),
      eye(source.eye),
      target(source.target),
      up(source.up),
      viewSize(source.viewSize),
      nearDistance(source.nearDistance),
      farDistance(source.farDistance),
      aspect(source.aspect),
      mode(source.mode),
      flags(static_cast<uint16_t>((source.flags & CAMERA_STORED_FLAG) | CAMERA_STALE)) {
  // The derived values are not copied; this computes them from the copied fields and clears the
  // stale mark set above.
  UpdateCameraDerived(*this);
}

RefPtr<CRefObject> CCamera3D::Clone() const { return MakeRef<CCamera3D>(*this); }

bool CCamera3D::Read(CObjectStream3D& stream) {
  // The derived values are recomputed at the next use, whatever was read.
  flags |= CAMERA_STALE;
  uint32_t storedFlags = 0;
  uint32_t type = 0;
  const bool read =
      ReadVector3F(stream, eye) && ReadVector3F(stream, target) && ReadVector3F(stream, up) &&
      stream.SkipHeader() &&
      stream.stream().ReadFields(storedFlags, viewSize, nearDistance, farDistance, aspect, mode) &&
      stream.EndRead(type);
  // Fields go straight into the members, so a failed read can leave some of them replaced. Failure
  // also sets the flag, whatever was stored.
  if (!read || (storedFlags & CAMERA_STORED_FLAG))
    flags |= CAMERA_STORED_FLAG;
  else
    flags &= ~CAMERA_STORED_FLAG;
  return read;
}

bool CCamera3D::Write(CObjectStream3D& stream) const {
  const uint32_t storedFlags = (flags & CAMERA_STORED_FLAG) ? 1 : 0;
  return WriteVector3F(stream, eye) && WriteVector3F(stream, target) && WriteVector3F(stream, up) &&
         stream.BeginWrite(kCameraTypeId, kCameraHeaderSize) &&
         stream.stream().WriteFields(storedFlags, viewSize, nearDistance, farDistance, aspect,
                                     mode) &&
         stream.EndWrite(kCameraTypeId);
}

void CCamera3D::SetTarget(const Vector3F& point) {
  target = point;
  flags |= CAMERA_STALE;
}

void CCamera3D::SetViewSize(double size) {
  viewSize = size;
  flags |= CAMERA_STALE;
}

void CCamera3D::SetMode(int16_t newMode) {
  mode = newMode;
  flags |= CAMERA_STALE;
}

void CCamera3D::FitDepthToBox(const Box3D& box) {
  // Just after reading, the derived values still describe the default view.
  RefreshCamera(*this);
  Transform3D inverse = projTransform;
  InvertTransform(inverse);
  Transform3D worldToView;
  ComposeTransform(viewTransform, inverse, worldToView);
  Box3D view = box;
  TransformBox3D(view, worldToView);
  // The eye looks along -z: the nearest point lies at -maximum.z.
  nearDistance = std::max(-double{view.maximum.z} - kDepthFitNearMargin, kMinNearDistance);
  // A box spanning view z from -10 to -4 gives a far distance of 10 plus the margin, and a near
  // one of 4 less its margin, but no lower than `kMinNearDistance`.
  farDistance = -double{view.minimum.z} + kDepthFitFarMargin;
  flags |= CAMERA_STALE;
}

void CCamera3D::ProjectXY(float& x, float& y, float z, int32_t sx, int32_t sy) const {
  if (mode == CAMERA_PERSPECTIVE) {
    // With projScale 2, z -4 and sx 100, h is 0.5 and x = 1 becomes 50. z must be below 0 here, as
    // `ProjectPoints` ensures.
    const double h = -projScale / z;
    x = static_cast<float>(x * h * sx);
    y = static_cast<float>(y * h * sy);
  } else {
    x = static_cast<float>(x / projScale * sx);
    y = static_cast<float>(y / (projScale * aspect) * sy);
  }
}

void CCamera3D::ProjectPoints(std::span<Vector3F> points, int32_t sx, int32_t sy) const {
  for (Vector3F& p : points) {
    if (mode == CAMERA_PERSPECTIVE) {
      // Points level with or behind the eye stay unchanged in view space, and nothing reports
      // which were skipped.
      if (p.z >= 0.0f) continue;
      // Depth is not linear in distance: with near 1 and far 5, z = -2 gives 5 * (1 - 1/2) / 4 =
      // 0.625.
      const double z = p.z;
      ProjectXY(p.x, p.y, p.z, sx, sy);
      // The near distance maps to 0 and the far distance to 1.
      p.z = static_cast<float>(depthRange * (1.0 - depthNear / -z) / (depthRange - depthNear));
    } else {
      ProjectXY(p.x, p.y, p.z, sx, sy);
      // Linear here: with near 1 and far 5, z = -3 gives 2 / 4 = 0.5.
      p.z = static_cast<float>(-(double{p.z} + nearDistance) / depthRange);
    }
  }
}

void CCamera3D::ProjectFaceVertices(std::span<const FaceVertex3D> vertices, std::span<Point2F> out,
                                    int32_t sx, int32_t sy) const {
  const size_t count = std::min(vertices.size(), out.size());
  for (size_t i = 0; i < count; ++i) {
    const Vector3F& e = vertices[i].eye;
    // A skipped vertex keeps its index, and its `out` entry holds whatever it held before.
    if (mode == CAMERA_PERSPECTIVE && e.z >= 0.0f) continue;
    float x = e.x, y = e.y;
    ProjectXY(x, y, e.z, sx, sy);
    out[i] = {x, y};
  }
}

// Undoes `ProjectXY`, so in perspective z must still be the view-space z, not the depth that
// `ProjectPoints` writes. With projScale 2, sx 100 and z -4, t is 2 and x = 50 returns to 1.
void CCamera3D::UnprojectPoints(std::span<Vector3F> points, int32_t sx, int32_t sy) const {
  for (Vector3F& p : points) {
    if (mode == CAMERA_PERSPECTIVE) {
      const double t = -double{p.z} / projScale;
      p.x = static_cast<float>(t / sx * p.x);
      p.y = static_cast<float>(t / sy * p.y);
    } else {
      p.x = static_cast<float>(projScale / sx * p.x);
      p.y = static_cast<float>(projScale * aspect / sy * p.y);
    }
  }
}

void UpdateCameraDerived(CCamera3D& camera) {
  ComputeViewTransform(camera);
  ComputeProjection(camera);
  camera.flags &= ~CAMERA_STALE;
}

void RefreshCamera(CCamera3D& camera) {
  if (camera.IsStale()) UpdateCameraDerived(camera);
}

void ComputeViewTransform(CCamera3D& camera) {
  Transform3D translation;
  translation.m[9] = -double{camera.eye.x};
  translation.m[10] = -double{camera.eye.y};
  translation.m[11] = -double{camera.eye.z};
  // A degenerate basis (eye on the target, up along the view) is kept as normalising leaves it.
  camera.viewU = SubtractVector3F(camera.eye, camera.target);
  NormalizeVector3F(camera.viewU);
  // viewU points from the target back to the eye, which puts what lies ahead at negative view z.
  // viewW is then rebuilt from the other two axes, so `up` need not be at right angles to the
  // view.
  camera.viewV = CrossVector3F(camera.up, camera.viewU);
  NormalizeVector3F(camera.viewV);
  camera.viewW = CrossVector3F(camera.viewU, camera.viewV);
  NormalizeVector3F(camera.viewW);
  Transform3D basis;
  TransformFromBasis3D(camera.viewV, camera.viewW, camera.viewU, basis);
  ComposeTransform(translation, basis, camera.viewTransform);
}

void ComputeProjection(CCamera3D& camera) {
  // Stays the identity in either mode; the projection itself lies in `projScale`, `depthNear` and
  // `depthRange`.
  camera.projTransform = kIdentityTransform3D;
  if (camera.mode == CAMERA_PARALLEL) {
    camera.depthNear = 0.0;
    camera.depthRange = camera.farDistance - camera.nearDistance;
    camera.projScale = camera.viewSize * 0.5;
    return;
  }
  camera.depthNear = camera.nearDistance;
  camera.depthRange = camera.farDistance;
  const double dx = double{camera.target.x} - camera.eye.x;
  const double dy = double{camera.target.y} - camera.eye.y;
  const double dz = double{camera.target.z} - camera.eye.z;
  // Makes half of `viewSize`, at the target's distance, land on `sx`: distance 10 and size 5 give
  // 4, and x = 2.5 becomes 2.5 * 4 / 10 = 1 times `sx`.
  camera.projScale = 2.0 * std::sqrt(dx * dx + dy * dy + dz * dz) / camera.viewSize;
}

}  // namespace crv
