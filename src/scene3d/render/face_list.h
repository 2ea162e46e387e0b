// Faces: planar polygons that a render pass makes of a scene's geometry, each with its vertices
// in three spaces, a shared appearance and, once shaded, its colours. A face list collects them
// for one rendering; the depth-sorting list, the output walker and the scanline renderer derive
// from it.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "scene3d/math/point2f.h"
#include "scene3d/math/vector3f.h"
#include "scene3d/records/object3d.h"

namespace crv {

struct RenderPass3D;

enum FaceFlags : uint8_t {
  FACE_MOVED = 0x01,          // moved behind another face during the current depth sort
  FACE_MULTI_CONTOUR = 0x02,  // several closed contours, split at `contourEnds`
  FACE_LINE = 0x04,           // stands for the segment from vertex 0 to vertex 2
  FACE_NORMAL_VALID = 0x08,   // `normal` holds the plane normal of the eye-space vertices
};
inline constexpr uint8_t kFaceBuilderFlags = 0x0F;

struct Face3D {
  // The farthest and the nearest eye z of the vertices.
  float zmin = std::numeric_limits<float>::max();
  float zmax = -std::numeric_limits<float>::max();
  RefPtr<CObject3D> appearance;
  Vector3F normal;
  std::vector<FaceVertex3D> vertices;
  // The projection of the vertices.
  std::vector<Point2F> points;
  // Filled when the face is prepared for output: one in render mode 3, one per vertex otherwise.
  std::vector<Vector3F> colours;
  uint8_t flags = 0;
  // Of a multi-contour face: the position of the last vertex of each contour but the last.
  std::vector<int16_t> contourEnds;

  bool IsLine() const { return flags & FACE_LINE; }
  bool IsMultiContour() const { return flags & FACE_MULTI_CONTOUR; }
};

using FacePtr = std::unique_ptr<Face3D>;

class CFaceList3D {
 public:
  CFaceList3D() = default;
  CFaceList3D(const CFaceList3D&) = delete;
  CFaceList3D& operator=(const CFaceList3D&) = delete;
  virtual ~CFaceList3D() = default;

  // Releases every face and its appearance reference.
  virtual void FreeFaces();
  // Puts the faces in drawing order; false (and the faces freed) on failure.
  [[nodiscard]] virtual bool SortFaces(RenderPass3D& pass, bool resolve,
                                       bool includeMultiContour) = 0;
  // Projects and colours the faces unless a sort already has.
  virtual void PrepareFaces(RenderPass3D& pass) = 0;
  // Draws the faces in list order (0) or in reverse (1); false when an output stopped.
  [[nodiscard]] virtual bool OutputFaces(int16_t order, RenderPass3D& pass) = 0;
  virtual void AppendFace(FacePtr face);
  // The face at `index` gives way to the two pieces, the one farther away first.
  virtual void ReplaceFaceByTwo(size_t index, FacePtr front, FacePtr back);

  size_t FaceCount() const { return faces.size(); }
  // A hint of how many faces are to come.
  void ReserveFaces(size_t count);
  // Gives back storage that the hint left unused.
  void TrimFaces() { faces.shrink_to_fit(); }

  std::vector<FacePtr> faces;
  bool prepared = false;
  // Scratch of the depth sort's point-in-polygon test.
  std::vector<double> xs;
  std::vector<double> ys;
};

// An empty face sharing `appearance`.
void InitFace(const RefPtr<CObject3D>& appearance, Face3D& face);
// Vertex k takes the position, normal and eye coordinates at index indices[k] (its absolute value
// for a multi-contour face); false when an index lies outside the arrays.
[[nodiscard]] bool InitFaceFromIndices(std::span<const int16_t> indices,
                                       std::span<const Vector3F> positions,
                                       std::span<const Vector3F> normals,
                                       std::span<const Vector3F> eyeCoords,
                                       const RefPtr<CObject3D>& appearance, bool multiContour,
                                       bool moved, Face3D& face);
// As `InitFaceFromIndices`; a multi-contour face also notes each position whose index is
// negative as the end of a contour.
[[nodiscard]] bool InitFaceWithContours(std::span<const int16_t> indices,
                                        std::span<const Vector3F> positions,
                                        std::span<const Vector3F> normals,
                                        std::span<const Vector3F> eyeCoords,
                                        const RefPtr<CObject3D>& appearance, bool multiContour,
                                        bool moved, Face3D& face);
// Vertex k takes positions[k], the one normal and eyeCoords[k].
void InitFaceFromArrays(std::span<const Vector3F> positions, const Vector3F& normal,
                        std::span<const Vector3F> eyeCoords, const RefPtr<CObject3D>& appearance,
                        Face3D& face);
// As `InitFaceFromIndices`, each vertex taking its position and normal from one pair.
struct PositionNormal3D {
  Vector3F position;
  Vector3F normal;
};
[[nodiscard]] bool InitFaceFromPairs(std::span<const int16_t> indices,
                                     std::span<const PositionNormal3D> pairs,
                                     std::span<const Vector3F> eyeCoords,
                                     const RefPtr<CObject3D>& appearance, bool multiContour,
                                     bool moved, Face3D& face);
// Makes `target` hold copies of the source's faces (depth range, appearance, flags, vertices,
// points); answers the target.
CFaceList3D& CopyFaceList(const CFaceList3D& source, CFaceList3D& target);
// The points of the face from its vertices' eye coordinates.
void ProjectFace(const RenderPass3D& pass, Face3D& face);
// zmin and zmax from the vertices; answers the vertex count.
size_t UpdateFaceDepthRange(Face3D& face);
// The colour of the face's first vertex from its appearance, clamped to 1.0, in place of that
// vertex's normal. Black when the appearance gives none.
void ShadeFaceFlat(const RenderPass3D& pass, Face3D& face);
// The colours of the face for output, and its vertices given up.
void ColourFaceForOutput(int16_t renderMode, Face3D& face);

}  // namespace crv
