// The polygon mesh: vertex positions, faces that index them (16-bit, in the order that gives the
// face its side), one unnormalised normal per face and, once asked for, one unit normal per
// vertex. Every solid turns into meshes to be drawn; a mesh can also stand in a scene as a
// node's geometry. In the index list of a multi-contour face, -k stands for vertex k and marks
// the last vertex of a contour.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "scene3d/graph/node3d.h"
#include "scene3d/records/grow_array.h"

namespace crv {

inline constexpr uint32_t kMeshTypeId = 0x1016;
// The grow step of the face list and the face normals.
inline constexpr int16_t kMeshFaceGrowth = 1024;
// Stored indices are 16-bit: a mesh has at most this many vertices.
inline constexpr size_t kMaxMeshVertices = 32767;

// The memory of `count` render faces of `vertices` vertices each, in 32-bit arithmetic.
int32_t FaceBytes(int32_t count, int32_t vertices);

class CMesh3D : public CGeometry3D {
 public:
  explicit CMesh3D(bool closed = true);
  CMesh3D(const CMesh3D& source);
  CMesh3D& operator=(const CMesh3D&) = delete;

  RefPtr<CRefObject> Clone() const override { return MakeRef<CMesh3D>(*this); }
  uint32_t TypeId() const override { return kMeshTypeId; }
  // A face that names a vertex the mesh does not have fails the read; normals of the wrong
  // count are computed again.
  [[nodiscard]] bool Read(CObjectStream3D& stream) override;
  [[nodiscard]] bool Write(CObjectStream3D& stream) const override;
  // The vertex count; the box is empty without vertices.
  int32_t GetBounds(Box3D& box) override;
  [[nodiscard]] bool Render(RenderPass3D& pass) override;
  [[nodiscard]] bool EstimateSize(RenderPass3D& pass) override;

  // Appends a face of the indices (their absolute values name the vertices) and its normal:
  // (p0 - p1) x (p0 - p2) for a triangle or with `fromFirstThree`, else the sum of those
  // products around the face. False, with nothing appended, when an index names no vertex.
  [[nodiscard]] bool AddFace(std::span<const int16_t> indices, bool fromFirstThree);
  // Inserts a vertex and moves every index at or above it up by one.
  size_t InsertVertex(size_t index, const Vector3F& point);
  void ClearFaces();
  void ExtendBounds(const Vector3F& point);
  void SetBounds(const Box3D& bounds) { bounds_ = bounds; }
  void SetClosed(bool closed) { closed_ = closed; }
  // Gives back the spare capacity of the face list and normals.
  void Trim();

  size_t FaceCount() const { return faceStarts_.size(); }
  std::span<const int16_t> Face(size_t index) const;
  const Box3D& bounds() const { return bounds_; }

  GrowArray3D<Vector3F> vertices;
  GrowArray3D<Vector3F> vertexNormals;
  GrowArray3D<Vector3F> faceNormals;
  // Read and written, never filled or used.
  GrowArray3D<Vector3F> fourth;

 private:
  [[nodiscard]] bool ReadFaces(CObjectStream3D& stream);
  void ComputeBoundsFromVertices();
  void RecomputeFaceNormals();

  Box3D bounds_;
  // All faces' indices one after the other, and where each face begins.
  std::vector<int16_t> indices_;
  std::vector<uint32_t> faceStarts_;
};

// A mesh of the same layout that a solid makes for one drawing and never stores.
class CTransientMesh3D final : public CMesh3D {
 public:
  CTransientMesh3D() = default;
  CTransientMesh3D(const CTransientMesh3D& source) = default;
  RefPtr<CRefObject> Clone() const override { return MakeRef<CTransientMesh3D>(*this); }
  uint32_t TypeId() const override { return 0; }
  bool Read(CObjectStream3D&) override { return true; }
  bool Write(CObjectStream3D&) const override { return true; }
  // bytes = 36 x (vertices / 2) + 60.
  [[nodiscard]] bool EstimateSize(RenderPass3D& pass) override;
};

// Face normals and vertex normals: each vertex the normalised sum of the normals of its faces.
void ComputeVertexNormals(CMesh3D& mesh);
// The same, taking the absolute values of contour-marked indices.
void ComputeContourVertexNormals(CMesh3D& mesh);
[[nodiscard]] bool AddFaceWithNormal(std::span<const int16_t> indices, bool fromFirstThree,
                                     CMesh3D& mesh);

// One face of the points; with `orient`, its normal's z takes the side of the hint's.
[[nodiscard]] bool MakePolygonMesh(std::span<const Vector3F> points, const Vector3F& hint,
                                   bool orient, CMesh3D& mesh);
// Sides (and caps) of the points moved along `direction` in `steps` rings, each ring scaled
// from the one before by (sx, sy).
struct ExtrusionOptions {
  int32_t steps = 1;
  bool caps = false;
  bool closed = true;
  bool triangles = false;
  double sx = 1;
  double sy = 1;
  bool orient = false;
};
[[nodiscard]] bool ExtrudeToMesh(std::span<const Vector3F> points, const Vector3F& direction,
                                 const ExtrusionOptions& options, CMesh3D& mesh);
// The profile (x the distance from the y axis) turned about the y axis by `sweep` radians in
// `steps` rings; an open profile is not closed from its last point to its first.
[[nodiscard]] bool RevolveToMesh(std::span<const Vector3F> profile, double sweep, int32_t steps,
                                 bool profileOpen, CMesh3D& mesh);
// One cap of an extruded outline: the near one is the contour, the far one its copy scaled and
// moved by `offset`; `contourEnds` are the positions of the last point of each contour. The cap's
// vertices follow those the mesh has.
enum class ExtrusionCap { Near, Far };
[[nodiscard]] bool AddExtrusionCap(std::span<const Vector3F> contour, const Vector3F& offset,
                                   double xScale, double yScale,
                                   std::span<const int16_t> contourEnds, bool orientNormals,
                                   ExtrusionCap which, CMesh3D& mesh);
// Both caps in one mesh, the near one first.
[[nodiscard]] bool AddExtrusionCaps(std::span<const Vector3F> contour, const Vector3F& offset,
                                    double xScale, double yScale,
                                    std::span<const int16_t> contourEnds, bool orientNormals,
                                    CMesh3D& mesh);
// Reverses in place; answers n / 2.
size_t ReversePointList(GrowArray3D<Vector3F>& points);

}  // namespace crv
