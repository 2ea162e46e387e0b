// How a render pass carries points through the stages of the pipeline (object, world, camera,
// projected, device) and takes polygons in: by render mode, as lines drawn at once, as faces
// for the depth sort, or as edges for the scanline renderer.
#pragma once

#include <cstdint>
#include <span>

#include "geometry/point_rect.h"
#include "scene3d/graph/scene3d.h"
#include "scene3d/math/vector3f.h"
#include "scene3d/render/render_pass.h"
#include "scene3d/render/scanline.h"

namespace crv {

// Device depths are projected depths times this.
inline constexpr double kDeviceDepthScale = 1073741824.0;

// The current node's transform followed by the camera's view, the camera brought up to date.
Transform3D EyeTransform(RenderPass3D& pass);

// A projected point's x and y truncated toward zero to 32-bit integers, as lines and the
// corners of a scene's box are drawn.
LongPoint TruncatedXY(const Vector3F& point);

// Copies the points (unless in place) and carries them from one stage to a later one; false,
// with only the copy made, when `to` is not later.
bool MoveVertices(std::span<const Vector3F> source, std::span<Vector3F> destination, Stage3D from,
                  Stage3D to, RenderPass3D& pass);
// The points carried to the projected stage and turned into device points with integer depth.
void ToDevicePoints(std::span<const Vector3F> points, std::span<DevicePoint3D> out, Stage3D from,
                    RenderPass3D& pass);
// Device points (or, with `vectors`, device vectors) back to the current node's coordinates at
// the depth of its origin.
void UnmapDevicePoints(std::span<const LongPoint> points, std::span<Vector3F> out, bool vectors,
                       RenderPass3D& pass);
// Hands a set-up edge to the pass's scanline renderer.
bool PassAddEdge(ScanEdgePtr edge, RenderPass3D& pass);

// A polygon handed to a pass. `normals[0]` is the face normal, carried to world coordinates in
// place; with `perVertexNormals` there is one normal per point, otherwise the first serves every
// point. Render modes 4 and 5 put the shaded colours in their place.
struct PolygonIn3D {
  std::span<Vector3F> points;
  std::span<Vector3F> normals;
  Stage3D stage = Stage3D::Object;
  bool perVertexNormals = false;
  bool twoSided = false;
  // A line quad: in modes 0 and 1 the segment from point 0 to point 1; in modes 3 to 5 the one
  // from point 0 to point 2.
  bool line = false;
};
// False when drawing failed or stopped, or memory ran out; a face turned away is dropped with
// true.
[[nodiscard]] bool AddPolygon(const PolygonIn3D& polygon, RenderPass3D& pass);
// Takes nothing, in every render mode.
[[nodiscard]] bool AddPolygonAlternate(const PolygonIn3D& polygon, RenderPass3D& pass);

}  // namespace crv
