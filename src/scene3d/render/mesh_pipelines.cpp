/*
 * Turns a polygon mesh into the output that the render mode of the pass asks for. The estimate and
 * box modes go straight to a helper, while the others transform copies of the vertices and then
 * walk the faces. The wireframe draws its lines at once, the flat mode appends shaded faces to the
 * pass's face list, and modes 4 and 5 hand edges to `PassAddEdge`. Both mesh families share these
 * pipelines, told apart by the `contours` flag, and a false from a line or a stop request travels
 * up to the caller.
 */
#include "scene3d/render/mesh_pipelines.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <span>
#include <vector>

#include "base/arithmetic.h"
#include "scene3d/graph/appearance.h"
#include "scene3d/graph/camera.h"
#include "scene3d/render/box_edges.h"
#include "scene3d/render/face_list.h"
#include "scene3d/render/scene_output.h"
#include "scene3d/render/vertex_stages.h"
#include "scene3d/solids/mesh.h"

namespace crv {

namespace {

constexpr int16_t kBoxMode = 0;
constexpr int16_t kWireframeMode = 1;
constexpr int16_t kFlatMode = 3;
constexpr int16_t kSmoothMode = 4;
constexpr int16_t kLitMode = 5;

// The sign is a mark and not part of the index, so -5 names vertex 5. Vertex 0 cannot carry the
// mark. `std::abs` works on an int here, so even -32768 does not overflow.
size_t Vertex(int16_t index) { return static_cast<size_t>(std::abs(index)); }

// Whether every index of the face names a vertex.
bool FaceFits(std::span<const int16_t> face, size_t vertexCount) {
  // An empty face passes this test, so a caller that reads the first index has to test for
  // emptiness itself.
  return std::all_of(face.begin(), face.end(),
                     [&](int16_t index) { return Vertex(index) < vertexCount; });
}

// A normal turned by the 3x3 part of the current transform, as a row vector.
Vector3F Turned(const Vector3F& n, const Transform3D& t) {
  // Only the 3x3 part takes part, so a translation leaves the normal's direction alone.
  const auto& m = t.m;
  Vector3F out;
  MakeVector3F(n.x * m[0] + n.y * m[3] + n.z * m[6], n.x * m[1] + n.y * m[4] + n.z * m[7],
               n.x * m[2] + n.y * m[5] + n.z * m[8], out);
  return out;
}

Vector3F Negated(const Vector3F& v) { return {-v.x, -v.y, -v.z}; }

std::vector<Vector3F> Transformed(std::span<const Vector3F> points, const Transform3D& transform) {
  std::vector<Vector3F> out(points.begin(), points.end());
  for (Vector3F& p : out) TransformPointInPlace3D(p, transform);
  return out;
}

// The face's normal in scene coordinates and whether it is turned toward the eye.
bool FaceSeen(const RenderPass3D& pass, const CMesh3D& mesh, size_t face,
              std::span<const Vector3F> scene, Vector3F& normal) {
  // The face must have a first index that fits, which the callers check before. `normal` is set
  // whatever the answer, so that an open mesh can negate it for a back face; a mesh without a
  // normal for this face gives the default vector.
  normal = face < mesh.faceNormals.size()
               ? Turned(mesh.faceNormals[face], CurrentTransform(pass.state))
               : Vector3F{};
  return IsFaceTowardCamera(scene[Vertex(mesh.Face(face)[0])], normal, *pass.camera);
}

// Draws the segment between two projected vertices; false stops the wireframe.
class WireframeLines {
 public:
  WireframeLines(RenderPass3D& pass, std::span<const Vector3F> projected)
      : pass_(pass), projected_(projected) {}
  // The projected coordinates are looked up unchecked, so `RenderWireframe` tests every face
  // before the first line. Marked indices may be passed as they stand, since `Vertex` drops the
  // sign.
  bool Draw(int16_t a, int16_t b) {
    const LongPoint line[2] = {TruncatedXY(projected_[Vertex(a)]),
                               TruncatedXY(projected_[Vertex(b)])};
    return DrawSceneLine(pass_, line);
  }

 private:
  RenderPass3D& pass_;
  std::span<const Vector3F> projected_;
};

bool WireframePlain(const CMesh3D& mesh, RenderPass3D& pass, WireframeLines& lines) {
  const size_t faces = mesh.FaceCount();
  if (mesh.closed()) {
    for (size_t f = 0; f < faces; ++f) {
      const auto face = mesh.Face(f);
      for (size_t k = 0; k < face.size(); ++k) {
        const int16_t a = face[k], b = face[(k + 1) % face.size()];
        // Neighbours in a closed mesh run along their common edge in opposite directions: 2 to 5
        // in one face, 5 to 2 in the other. Taking just the ascending one draws the edge once.
        if (a < b && !lines.Draw(a, b)) return false;
      }
    }
    return true;
  }
  // An open mesh: every edge of the last face, then the others without their third edge.
  if (faces == 0) return true;
  const auto last = mesh.Face(faces - 1);
  for (size_t k = 0; k < last.size(); ++k) {
    if (!lines.Draw(last[k], last[(k + 1) % last.size()])) return false;
  }
  if (!ContinueScene(pass)) return false;
  for (size_t f = 0; f + 1 < faces; ++f) {
    const auto face = mesh.Face(f);
    for (size_t k = 0; k < face.size(); ++k) {
      // Position 2 starts the third edge: in a face of four vertices the one to the fourth vertex,
      // in a triangle the one back to the first.
      if (k != 2 && !lines.Draw(face[k], face[(k + 1) % face.size()])) return false;
    }
  }
  return true;
}

// Even-numbered faces give the edges inside the contours, odd-numbered ones the closing edges.
// With the indices 0, 1, -2, 3, 4, -5, the first pass draws 0-1, 1-2, 3-4 and 4-5, and the second
// 2-0 and 5-3.
bool WireframeContours(const CMesh3D& mesh, RenderPass3D& pass, WireframeLines& lines) {
  const size_t faces = mesh.FaceCount();
  for (size_t f = 0; f < faces; f += 2) {
    const auto face = mesh.Face(f);
    for (size_t k = 0; k < face.size(); ++k) {
      const int16_t a = face[k], b = face[(k + 1) % face.size()];
      // A marked start is passed over, as its successor belongs to the next contour. The
      // comparison goes through `Vertex` because the end may be marked and so negative.
      if (a >= 0 && Vertex(a) < Vertex(b) && !lines.Draw(a, b)) return false;
    }
  }
  if (!ContinueScene(pass)) return false;
  // The closing edge of each contour, from its marked vertex back to its first.
  for (size_t f = 1; f < faces; f += 2) {
    const auto face = mesh.Face(f);
    size_t start = 0;
    for (size_t k = 0; k < face.size(); ++k) {
      if (face[k] >= 0) continue;
      if (!lines.Draw(face[k], face[start])) return false;
      start = k + 1;
    }
  }
  return true;
}

// The end vertices of the edge from position k of a face; in a multi-contour face a marked
// position closes its contour, and `start` follows the contours.
std::pair<size_t, size_t> EdgeEnds(std::span<const int16_t> face, size_t k, bool contours,
                                   size_t& start) {
  // Call this for k = 0, 1, 2 and so on with `start` at 0 before the first, since `start`
  // remembers where the current contour began. For 0, 1, -2, 3, 4, -5, position 2 gives the edge
  // 2-0 and moves `start` to 3, so position 5 gives 5-3.
  const size_t a = Vertex(face[k]);
  if (contours && face[k] < 0) {
    const size_t first = Vertex(face[std::min(start, face.size() - 1)]);
    start = k + 1;
    return {a, first};
  }
  return {a, Vertex(face[(k + 1) % face.size()])};
}

// Modes 4 and 5: every face seen (or, on an open mesh, its back) becomes edges.
bool RenderEdges(RenderPass3D& pass, CMesh3D& mesh, bool contours) {
  CAppearance3D* appearance = CurrentAppearance(pass.state);
  if (!appearance) return true;
  const size_t count = mesh.vertices.size();
  const Transform3D& current = CurrentTransform(pass.state);
  const std::vector<Vector3F> world = Transformed(mesh.vertices.items(), current);
  std::vector<DevicePoint3D> device(count);
  ToDevicePoints(world, device, Stage3D::World, pass);
  // The normals are computed into the mesh itself, and again when their number does not match the
  // vertices.
  if (mesh.vertexNormals.size() != count) {
    if (contours)
      ComputeContourVertexNormals(mesh);
    else
      ComputeVertexNormals(mesh);
  }
  std::vector<Vector3F> front(count), back;
  for (size_t v = 0; v < count && v < mesh.vertexNormals.size(); ++v)
    front[v] = Turned(mesh.vertexNormals[v], current);
  const bool open = !mesh.closed();
  // On a closed mesh `back` stays empty. That holds because the face loop skips unseen faces there
  // and so never indexes it.
  if (open) {
    back.resize(count);
    for (size_t v = 0; v < count; ++v) back[v] = Negated(front[v]);
  }
  // Mode 4 replaces each normal in place by the colour lit at its vertex, so the edges carry
  // colours. In mode 5 the values stay normals and are lit later, pixel by pixel. The camera must
  // be set, which `Dispatch` has checked.
  if (pass.renderMode == kSmoothMode) {
    const LightList3D lights = pass.lights ? LightList3D(*pass.lights) : LightList3D();
    for (std::vector<Vector3F>* values : {&front, &back}) {
      for (size_t v = 0; v < values->size(); ++v) {
        Vector3F colour, second;
        appearance->Shade(world[v], (*values)[v], pass.camera->eye, lights, colour, second);
        (*values)[v] = colour;
      }
    }
  }
  for (size_t f = 0; f < mesh.FaceCount(); ++f) {
    const auto face = mesh.Face(f);
    if (face.empty() || !FaceFits(face, count)) continue;
    Vector3F normal;
    const bool seen = FaceSeen(pass, mesh, f, world, normal);
    if (!seen && !open) continue;
    const std::vector<Vector3F>& values = seen ? front : back;
    // The edges of one face share a number of their own, by which the scanline renderer keeps them
    // together and pairs them. Skipped faces use none up.
    const int32_t faceNumber = ++pass.counter;
    size_t start = 0;
    for (size_t k = 0; k < face.size(); ++k) {
      const auto [a, b] = EdgeEnds(face, k, contours, start);
      auto edge = std::make_unique<ScanEdge3D>();
      if (SetUpEdge(pass, world[a], world[b], values[a], values[b], device[a], device[b],
                    faceNumber, *edge))
        PassAddEdge(std::move(edge), pass);
    }
  }
  return true;
}

}  // namespace

bool RenderWireframe(RenderPass3D& pass, CMesh3D& mesh, bool contours) {
  std::vector<Vector3F> projected = Transformed(mesh.vertices.items(), EyeTransform(pass));
  pass.camera->ProjectPoints(projected, pass.sx, pass.sy);
  if (!ContinueScene(pass)) return false;
  // All faces are checked before anything is drawn. One index out of range fails the whole mesh
  // here, whereas the other pipelines skip just that face.
  for (size_t f = 0; f < mesh.FaceCount(); ++f) {
    if (!FaceFits(mesh.Face(f), projected.size())) return false;
  }
  WireframeLines lines(pass, projected);
  return contours ? WireframeContours(mesh, pass, lines) : WireframePlain(mesh, pass, lines);
}

bool RenderFlatFaces(RenderPass3D& pass, CMesh3D& mesh, bool contours) {
  CAppearance3D* appearance = CurrentAppearance(pass.state);
  // Without an appearance nothing shades: a shape of only a line style makes no faces.
  if (!appearance || !pass.faceList) return true;
  const size_t count = mesh.vertices.size();
  const std::vector<Vector3F> scene =
      Transformed(mesh.vertices.items(), CurrentTransform(pass.state));
  const std::vector<Vector3F> eye = Transformed(mesh.vertices.items(), EyeTransform(pass));
  std::vector<Vector3F> normals(count);
  const size_t faces = mesh.FaceCount();
  // A closed mesh loses the faces turned away, so room for three quarters is set aside, 75 for 100
  // faces; an open one keeps its backs too. `TrimFaces` ends the collecting.
  pass.faceList->ReserveFaces(mesh.closed() ? faces / 2 + faces / 4 : faces);
  const RefPtr<CObject3D> shared(appearance);
  for (size_t f = 0; f < faces; ++f) {
    const auto face = mesh.Face(f);
    if (face.size() < 3 || !FaceFits(face, count)) continue;
    Vector3F normal;
    if (!FaceSeen(pass, mesh, f, scene, normal)) {
      if (mesh.closed()) continue;
      normal = Negated(normal);  // an open surface is lit on its back
    }
    // The face builder takes normals by vertex, and the flat normal goes into the slot of the
    // face's first vertex. It must be written right before the build, as an earlier face starting
    // at the same vertex left its own there.
    normals[Vertex(face[0])] = normal;
    auto built = std::make_unique<Face3D>();
    const bool made =
        contours ? InitFaceWithContours(face, scene, normals, eye, shared, true, false, *built)
                 : InitFaceFromIndices(face, scene, normals, eye, shared, false, false, *built);
    if (!made) continue;
    ShadeFaceFlat(pass, *built);
    pass.faceList->AppendFace(std::move(built));
  }
  pass.faceList->TrimFaces();
  return true;
}

bool RenderSmoothEdges(RenderPass3D& pass, CMesh3D& mesh, bool contours) {
  // Whether colours or normals result is decided by `pass.renderMode`, not by which of the two
  // functions is called.
  return RenderEdges(pass, mesh, contours);
}

bool RenderLitEdges(RenderPass3D& pass, CMesh3D& mesh, bool contours) {
  return RenderEdges(pass, mesh, contours);
}

namespace {

bool Dispatch(RenderPass3D& pass, CMesh3D& mesh, bool contours) {
  // These two modes come before the camera test because they run without a camera. A mode that the
  // switch does not list, such as 2, fails.
  if (pass.renderMode == kRenderModeEstimate) return mesh.EstimateSize(pass);
  if (pass.renderMode == kBoxMode) return DrawBoundingBoxEdges(pass, mesh);
  if (!pass.camera) return false;
  // Running out of memory in a pipeline becomes a plain false here; a direct call of a pipeline
  // gets the exception. Faces or edges handed over before that stay where they are.
  try {
    switch (pass.renderMode) {
      case kWireframeMode: return RenderWireframe(pass, mesh, contours);
      case kFlatMode: return RenderFlatFaces(pass, mesh, contours);
      case kSmoothMode: return RenderSmoothEdges(pass, mesh, contours);
      case kLitMode: return RenderLitEdges(pass, mesh, contours);
      default: return false;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

bool RenderMesh(RenderPass3D& pass, CMesh3D& mesh) { return Dispatch(pass, mesh, false); }

bool RenderMultiContourMesh(RenderPass3D& pass, CMesh3D& mesh) {
  return Dispatch(pass, mesh, true);
}

}  // namespace crv
