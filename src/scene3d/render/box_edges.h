// Render mode 0: a geometry drawn as the visible edges of its bounding box, each edge once.
#pragma once

#include <array>
#include <cstdint>

#include "scene3d/math/vector3f.h"
#include "scene3d/render/render_pass.h"

namespace crv {

class CCamera3D;
class CGeometry3D;

// The box as corners, edges (pairs of corner numbers) and faces (four edge references each: e
// runs edge e forwards, -e backwards).
struct BoxEdges3D {
  std::array<Vector3F, 8> corners;
  std::array<std::array<int16_t, 2>, 12> edges;
  std::array<std::array<int16_t, 4>, 6> faces;
};

// False when the geometry has no bounds.
[[nodiscard]] bool BuildBoxEdges(BoxEdges3D& box, CGeometry3D& geometry);
// Whether a face through `point` with `normal` (scene coordinates) is turned toward the camera.
bool IsFaceTowardCamera(const Vector3F& point, const Vector3F& normal, const CCamera3D& camera);
// False when the line output stopped.
[[nodiscard]] bool DrawBoundingBoxEdges(RenderPass3D& pass, CGeometry3D& geometry);

}  // namespace crv
