/*
 * Turns a geometry's bounds into eight corners plus fixed edge and face tables, then draws the
 * outline of the faces turned toward the camera. Corners are first taken to scene coordinates,
 * where each face's normal is tested, and from there through the view transform to the projection
 * that supplies the line ends. The box's own edge table doubles as the record of what is already
 * drawn, so each box serves one drawing.
 */
#include "scene3d/render/box_edges.h"

#include <cstdlib>

#include "base/arithmetic.h"
#include "scene3d/graph/camera.h"
#include "scene3d/graph/node3d.h"
#include "scene3d/render/scene_output.h"

namespace crv {

namespace {

constexpr std::array<std::array<int16_t, 2>, 12> kBoxEdges = {{{3, 0},
                                                               {3, 2},
                                                               {2, 1},
                                                               {1, 0},
                                                               {7, 3},
                                                               {6, 2},
                                                               {5, 1},
                                                               {4, 0},
                                                               {7, 4},
                                                               {7, 6},
                                                               {6, 5},
                                                               {5, 4}}};
// The first two references of a face fix its normal, so their order matters. In the first face, 8
// runs 7 to 4 and -11 runs 4 to 5; (7 - 4) x (7 - 5) then points to +z, out of the untransformed
// box. Edge 0 cannot carry a sign and runs 3 to 0 in both its faces.
constexpr std::array<std::array<int16_t, 4>, 6> kBoxFaces = {{{8, -11, -10, -9},
                                                              {4, 0, -7, -8},
                                                              {9, 5, -1, -4},
                                                              {10, 6, -2, -5},
                                                              {11, 7, -3, -6},
                                                              {1, 2, 3, 0}}};

// The start and end corner of an edge reference.
std::array<int16_t, 2> Ends(const BoxEdges3D& box, int16_t reference) {
  const auto& edge = box.edges[static_cast<size_t>(std::abs(reference))];
  // A drawn edge has a negated start, yet later faces still need its corner number for their
  // normals.
  const int16_t first = static_cast<int16_t>(std::abs(edge[0]));
  return reference >= 0 ? std::array{first, edge[1]} : std::array{edge[1], first};
}

}  // namespace

bool BuildBoxEdges(BoxEdges3D& box, CGeometry3D& geometry) {
  Box3D bounds;
  if (!geometry.GetBounds(bounds)) return false;
  const Vector3F& a = bounds.minimum;
  const Vector3F& b = bounds.maximum;
  // Corners 0 to 3 go round the minimum z side and 4 to 7 repeat that order at maximum z; both
  // tables depend on this numbering.
  box.corners = {{{a.x, a.y, a.z},
                  {b.x, a.y, a.z},
                  {b.x, b.y, a.z},
                  {a.x, b.y, a.z},
                  {a.x, a.y, b.z},
                  {b.x, a.y, b.z},
                  {b.x, b.y, b.z},
                  {a.x, b.y, b.z}}};
  box.edges = kBoxEdges;
  box.faces = kBoxFaces;
  return true;
}

// A face seen exactly edge-on, or collapsed to a zero normal, gives 0 and does not count as turned
// toward a parallel or perspective camera.
bool IsFaceTowardCamera(const Vector3F& point, const Vector3F& normal, const CCamera3D& camera) {
  if (camera.mode == CAMERA_PARALLEL) return DotVector3F(camera.viewU, normal) > 0;
  if (camera.mode == CAMERA_PERSPECTIVE)
    return DotVector3F(SubtractVector3F(camera.eye, point), normal) > 0;
  return true;
}

bool DrawBoundingBoxEdges(RenderPass3D& pass, CGeometry3D& geometry) {
  BoxEdges3D box;
  // Having nothing to draw is success, since false would report stopped output.
  if (!pass.camera || !BuildBoxEdges(box, geometry)) return true;
  std::array<Vector3F, 8> scene = box.corners;
  for (Vector3F& corner : scene) TransformPointInPlace3D(corner, CurrentTransform(pass.state));
  RefreshCamera(*pass.camera);
  std::array<Vector3F, 8> projected = scene;
  for (Vector3F& corner : projected) TransformPointInPlace3D(corner, pass.camera->viewTransform);
  pass.camera->ProjectPoints(projected, pass.sx, pass.sy);
  bool result = true;
  for (const auto& face : box.faces) {
    const auto [a, b] = Ends(box, face[0]);
    const int16_t c = Ends(box, face[1])[1];
    const Vector3F normal =
        CrossVector3F(SubtractVector3F(scene[a], scene[b]), SubtractVector3F(scene[a], scene[c]));
    if (!IsFaceTowardCamera(scene[a], normal, *pass.camera)) continue;
    for (const int16_t reference : face) {
      auto& edge = box.edges[static_cast<size_t>(std::abs(reference))];
      // Two faces share each edge, and the first visible one draws it: edge 8 then starts at -7
      // and is passed over.
      if (edge[0] < 0 || edge[1] < 0) continue;
      const auto [from, to] = Ends(box, reference);
      const LongPoint line[2] = {
          {Saturate<int32_t>(projected[from].x), Saturate<int32_t>(projected[from].y)},
          {Saturate<int32_t>(projected[to].x), Saturate<int32_t>(projected[to].y)}};
      // Marks the edge drawn; no edge starts at corner 0.
      edge[0] = static_cast<int16_t>(-edge[0]);
      result = DrawSceneLine(pass, line);
      if (!result) return false;
    }
  }
  return result;
}

}  // namespace crv
