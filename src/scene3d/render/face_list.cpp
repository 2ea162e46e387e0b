/*
 * Builds the faces of a rendering, projects and shades them, and keeps them in an ordered list.
 * The builders copy vertices from a scene's arrays and set the depth range that later orders the
 * pieces of a split face. Later steps reuse the same storage: flat shading puts a colour where the
 * first vertex's normal was, and colouring for output moves those values to `colours` and gives up
 * the vertices. Projection and shading must therefore come before that colouring.
 */
#include "scene3d/render/face_list.h"

#include <algorithm>
#include <cstdlib>

#include "scene3d/graph/appearance.h"
#include "scene3d/graph/camera.h"
#include "scene3d/render/render_pass.h"

namespace crv {

namespace {

// The vertex array of `count` vertices, each from `at(k)`; false when `at` refuses one.
template <class At>
bool FillVertices(size_t count, Face3D& face, At at) {
  // Built apart and moved in at the end, so a refused vertex leaves the face as it was. On success
  // the points are reset at the same count, ready for ProjectFace.
  std::vector<FaceVertex3D> vertices(count);
  for (size_t k = 0; k < count; ++k) {
    if (!at(k, vertices[k])) return false;
  }
  face.vertices = std::move(vertices);
  face.points.assign(count, {});
  UpdateFaceDepthRange(face);
  return true;
}

void SetBuilderFlags(Face3D& face, bool multiContour, bool moved) {
  // The whole builder mask is cleared, not just the two bits set below, so a plane normal kept
  // from earlier vertices no longer counts as valid.
  face.flags &= ~kFaceBuilderFlags;
  if (multiContour) face.flags |= FACE_MULTI_CONTOUR;
  if (moved) face.flags |= FACE_MOVED;
}

size_t IndexOf(int16_t index, bool multiContour) {
  // A negative index in a multi-contour face marks a contour's end and still names a vertex: -5
  // reads entry 5. The value is widened to int before std::abs, so -32768 gives 32768 without
  // overflow.
  return static_cast<size_t>(multiContour ? std::abs(index) : index);
}

}  // namespace

void CFaceList3D::FreeFaces() { faces.clear(); }

void CFaceList3D::AppendFace(FacePtr face) { faces.push_back(std::move(face)); }

void CFaceList3D::ReplaceFaceByTwo(size_t index, FacePtr front, FacePtr back) {
  // The piece with the lower zmin takes the old place and the other follows: with back at -9 and
  // front at -4, back comes first, as it does on a tie. Both references are bound before either
  // piece is moved, because the comparison reads through both pointers.
  FacePtr& first = back->zmin <= front->zmin ? back : front;
  FacePtr& second = back->zmin <= front->zmin ? front : back;
  faces[index] = std::move(first);
  faces.insert(faces.begin() + static_cast<ptrdiff_t>(index) + 1, std::move(second));
}

void CFaceList3D::ReserveFaces(size_t count) { faces.reserve(faces.size() + count); }

void InitFace(const RefPtr<CObject3D>& appearance, Face3D& face) {
  // The right side reads the old flags before the assignment replaces them, so bits outside the
  // builder mask survive while the other fields, save the appearance, return to their defaults.
  face = Face3D{.appearance = appearance,
                .flags = static_cast<uint8_t>(face.flags & ~kFaceBuilderFlags)};
}

bool InitFaceFromIndices(std::span<const int16_t> indices, std::span<const Vector3F> positions,
                         std::span<const Vector3F> normals, std::span<const Vector3F> eyeCoords,
                         const RefPtr<CObject3D>& appearance, bool multiContour, bool moved,
                         Face3D& face) {
  if (!indices.empty() && !multiContour &&
      std::any_of(indices.begin(), indices.end(), [](int16_t i) { return i < 0; }))
    return false;
  const bool filled = FillVertices(indices.size(), face, [&](size_t k, FaceVertex3D& vertex) {
    const size_t i = IndexOf(indices[k], multiContour);
    if (i >= positions.size() || i >= normals.size() || i >= eyeCoords.size()) return false;
    vertex = {positions[i], normals[i], eyeCoords[i]};
    return true;
  });
  if (!filled) return false;
  face.appearance = appearance;
  SetBuilderFlags(face, multiContour, moved);
  return true;
}

bool InitFaceWithContours(std::span<const int16_t> indices, std::span<const Vector3F> positions,
                          std::span<const Vector3F> normals, std::span<const Vector3F> eyeCoords,
                          const RefPtr<CObject3D>& appearance, bool multiContour, bool moved,
                          Face3D& face) {
  if (!InitFaceFromIndices(indices, positions, normals, eyeCoords, appearance, multiContour, moved,
                           face))
    return false;
  face.contourEnds.clear();
  if (multiContour) {
    for (size_t k = 0; k < indices.size(); ++k) {
      // k is the position in the face, not the index found there: indices {0, 1, -2, 3, 4, 5} give
      // contourEnds {2}.
      if (indices[k] < 0) face.contourEnds.push_back(static_cast<int16_t>(k));
    }
  }
  return true;
}

void InitFaceFromArrays(std::span<const Vector3F> positions, const Vector3F& normal,
                        std::span<const Vector3F> eyeCoords, const RefPtr<CObject3D>& appearance,
                        Face3D& face) {
  const size_t count = std::min(positions.size(), eyeCoords.size());
  static_cast<void>(FillVertices(count, face, [&](size_t k, FaceVertex3D& vertex) {
    vertex = {positions[k], normal, eyeCoords[k]};
    return true;
  }));
  face.appearance = appearance;
  SetBuilderFlags(face, false, false);
}

bool InitFaceFromPairs(std::span<const int16_t> indices, std::span<const PositionNormal3D> pairs,
                       std::span<const Vector3F> eyeCoords, const RefPtr<CObject3D>& appearance,
                       bool multiContour, bool moved, Face3D& face) {
  const bool filled = FillVertices(indices.size(), face, [&](size_t k, FaceVertex3D& vertex) {
    if (!multiContour && indices[k] < 0) return false;
    const size_t i = IndexOf(indices[k], multiContour);
    if (i >= pairs.size() || i >= eyeCoords.size()) return false;
    vertex = {pairs[i].position, pairs[i].normal, eyeCoords[i]};
    return true;
  });
  if (!filled) return false;
  face.appearance = appearance;
  SetBuilderFlags(face, multiContour, moved);
  return true;
}

CFaceList3D& CopyFaceList(const CFaceList3D& source, CFaceList3D& target) {
  // The target is emptied before the source is read, so the two must be different lists.
  target.FreeFaces();
  target.prepared = false;
  target.faces.reserve(source.faces.size());
  for (const FacePtr& from : source.faces) {
    if (!from) {
      target.faces.push_back(nullptr);
      continue;
    }
    auto face = std::make_unique<Face3D>();
    face->zmin = from->zmin;
    face->zmax = from->zmax;
    face->appearance = from->appearance;
    face->flags = from->flags & kFaceBuilderFlags;
    face->vertices = from->vertices;
    face->points = from->points;
    target.faces.push_back(std::move(face));
  }
  return target;
}

void ProjectFace(const RenderPass3D& pass, Face3D& face) {
  // Sizes the points by the vertices, so a face whose vertices were already given up would lose
  // its outline here.
  face.points.resize(face.vertices.size());
  if (pass.camera) pass.camera->ProjectFaceVertices(face.vertices, face.points, pass.sx, pass.sy);
}

size_t UpdateFaceDepthRange(Face3D& face) {
  if (face.vertices.empty()) return 0;
  face.zmin = face.zmax = face.vertices.front().eye.z;
  for (const FaceVertex3D& vertex : face.vertices) {
    face.zmin = std::min(face.zmin, vertex.eye.z);
    face.zmax = std::max(face.zmax, vertex.eye.z);
  }
  return face.vertices.size();
}

void ShadeFaceFlat(const RenderPass3D& pass, Face3D& face) {
  if (face.vertices.empty()) return;
  FaceVertex3D& first = face.vertices.front();
  // An appearance that sets no colour leaves black.
  Vector3F colour, second;
  const auto* appearance = dynamic_cast<const CAppearance3D*>(face.appearance.get());
  if (appearance && pass.camera) {
    const LightList3D lights = pass.lights ? LightList3D(*pass.lights) : LightList3D();
    appearance->Shade(first.position, first.normal, pass.camera->eye, lights, colour, second);
  }
  // Overwrites the normal that the shading above reads, so a face must be shaded only once. Only
  // the upper side is clamped: 1.4 becomes 1.0, and 0.3 stays.
  first.normal = {std::min(colour.x, 1.0f), std::min(colour.y, 1.0f), std::min(colour.z, 1.0f)};
}

void ColourFaceForOutput(int16_t renderMode, Face3D& face) {
  face.colours.clear();
  // The normals are read as colours, so shading must already have replaced them. Mode 3 takes only
  // the first vertex's, the one that ShadeFaceFlat sets.
  if (renderMode == 3) {
    if (!face.vertices.empty()) face.colours.push_back(face.vertices.front().normal);
  } else {
    face.colours.reserve(face.vertices.size());
    for (const FaceVertex3D& vertex : face.vertices) face.colours.push_back(vertex.normal);
  }
  face.vertices.clear();
  face.vertices.shrink_to_fit();
}

}  // namespace crv
