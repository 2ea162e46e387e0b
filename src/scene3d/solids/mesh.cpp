/*
 * Builds polygon meshes from outlines by filling, extruding, revolving and capping them, and
 * reads, writes and measures such meshes. The generators size the vertex array and fill positions
 * first, then hand index lists to AddFace, which checks them against that array and derives the
 * normal, so the vertices a face names must exist before the face is added. Face starts, the flat
 * index list and the face normals run in step: entry k of the first and last belongs to face k.
 * Vertex normals come last, summed from the face normals. Extrusion, revolution and caps append
 * after the vertices already there and check the 16-bit limit before growing anything. When one of
 * them fails part way it returns false and leaves what it had added.
 */
#include "scene3d/solids/mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>

#include "base/arithmetic.h"
#include "scene3d/math/vector_records.h"
#include "scene3d/render/mesh_pipelines.h"
#include "scene3d/render/render_pass.h"

namespace crv {

namespace {

// The mesh's own record holds just the int16_t face count; each face follows as a record of its
// own.
constexpr uint32_t kFaceCountBytes = 2;

// Widened to 32 bits before abs, because -32768 has no positive 16-bit counterpart. It becomes
// 32768, which the range checks in AddFace and ReadFaces can then compare with the vertex count.
size_t VertexOf(int16_t index) { return static_cast<size_t>(std::abs(int32_t{index})); }

// The face normal from the vertices of `indices`, differences rounded to floats first.
Vector3F FaceNormal(std::span<const int16_t> indices, const GrowArray3D<Vector3F>& vertices,
                    bool fromFirstThree) {
  // The cross product of two edges leaving vertex a; its length is twice the area of triangle a,
  // b, c.
  const auto term = [&](size_t a, size_t b, size_t c) {
    const Vector3F& p = vertices[VertexOf(indices[a])];
    return CrossVector3F(SubtractVector3F(p, vertices[VertexOf(indices[b])]),
                         SubtractVector3F(p, vertices[VertexOf(indices[c])]));
  };
  const size_t n = indices.size();
  // Faces of fewer than three vertices are allowed and get a zero normal.
  if (n < 3) return {};
  if (n == 3 || fromFirstThree) return term(0, 1, 2);
  double x = 0;
  double y = 0;
  double z = 0;
  // Summing every corner's product lets a face with collinear or slightly bent corners still get a
  // usable normal. The square (0,0), (1,0), (1,1), (0,1) gives z = 1 at each corner, so the sum is
  // (0, 0, 4), while the first three points alone would give (0, 0, 1). The sum is kept in doubles
  // and rounded once at the end.
  for (size_t k = 0; k < n; ++k) {
    const Vector3F t = term(k, (k + 1) % n, (k + 2) % n);
    x += t.x;
    y += t.y;
    z += t.z;
  }
  Vector3F sum;
  MakeVector3F(x, y, z, sum);
  return sum;
}

// Indices of generated vertices: a mesh never grows past what 16 bits can name.
int16_t Index(size_t vertex) { return static_cast<int16_t>(vertex); }

}  // namespace

// Each face costs 36 bytes a vertex plus 50: with 4 vertices that is 194, so 8 faces give 1552.
// Overflow wraps.
int32_t FaceBytes(int32_t count, int32_t vertices) {
  return WrapMul(WrapAdd(WrapMul(36, vertices), 50), count);
}

CMesh3D::CMesh3D(bool closed) : CGeometry3D(closed) { faceNormals.growBy = kMeshFaceGrowth; }

CMesh3D::CMesh3D(const CMesh3D& source)
    : CGeometry3D(source),
      vertices(source.vertices),
      vertexNormals(source.vertexNormals),
      faceNormals(source.faceNormals),
      bounds_(source.bounds_),
      indices_(source.indices_),
      faceStarts_(source.faceStarts_) {}

// The last face has no following start, so it runs to the end of the index list. With starts 0, 4,
// 7 and 10 indices, face 1 is entries 4 to 6 and face 2 is 7 to 9. The span points into the mesh's
// own list, so adding, clearing or trimming faces can leave it dangling. The index is not checked.
std::span<const int16_t> CMesh3D::Face(size_t index) const {
  const size_t start = faceStarts_[index];
  const size_t end = index + 1 < faceStarts_.size() ? faceStarts_[index + 1] : indices_.size();
  return std::span(indices_).subspan(start, end - start);
}

// Every index is checked before anything is appended, so a bad one leaves the mesh as it was. An
// empty list is accepted and makes an empty face. The indices must not be a span from Face of this
// same mesh, since a vector cannot insert a range of itself. Bounds and vertex normals are not
// touched.
bool CMesh3D::AddFace(std::span<const int16_t> indices, bool fromFirstThree) {
  for (const int16_t index : indices) {
    if (VertexOf(index) >= vertices.size()) return false;
  }
  const size_t position = faceStarts_.size();
  const size_t indexCount = indices_.size();
  try {
    faceNormals.SetAtGrow(position, FaceNormal(indices, vertices, fromFirstThree));
    faceStarts_.push_back(static_cast<uint32_t>(indexCount));
    indices_.insert(indices_.end(), indices.begin(), indices.end());
  } catch (const std::bad_alloc&) {
    // Nothing of the face stays behind.
    faceStarts_.resize(std::min(faceStarts_.size(), position));
    // With std::min the resize can only shrink, so it needs no memory and cannot throw out of the
    // handler.
    indices_.resize(std::min(indices_.size(), indexCount));
    return false;
  }
  return true;
}

size_t CMesh3D::InsertVertex(size_t index, const Vector3F& point) {
  GrowArray3D<Vector3F> one;
  one.Append(point);
  vertices.InsertArray(index, one);
  for (int16_t& entry : indices_) {
    if (entry >= 0 && static_cast<size_t>(entry) >= index) ++entry;
  }
  return index;
}

// Vertices, vertex normals and bounds stay, so new faces can be laid over the same points.
void CMesh3D::ClearFaces() {
  indices_.clear();
  faceStarts_.clear();
  faceNormals.SetSize(0);
}

// The box only grows through this; points that are later moved or dropped do not shrink it.
void CMesh3D::ExtendBounds(const Vector3F& point) { ExtendBox3D(bounds_, bounds_, point); }

// Vertices and vertex normals keep their spare room. Storage may move here, so references into
// faceNormals and spans from Face must not be used afterwards.
void CMesh3D::Trim() {
  faceNormals.FreeExtra();
  indices_.shrink_to_fit();
  faceStarts_.shrink_to_fit();
}

// The box is reset first, so a mesh without vertices reports an empty one even if SetBounds stored
// something. The count is capped at 32767, though Read accepts one vertex more.
int32_t CMesh3D::GetBounds(Box3D& box) {
  box = Box3D{};
  if (!vertices.empty()) box = bounds_;
  return static_cast<int32_t>(std::min<size_t>(vertices.size(), kMaxMeshVertices));
}

bool CMesh3D::EstimateSize(RenderPass3D& pass) {
  if (!pass.statistics) return false;
  const auto faces = static_cast<int32_t>(std::min<size_t>(FaceCount(), INT32_MAX));
  SizeEstimate3D& estimate = *pass.statistics;
  // Two thirds of the faces are counted, each as a quad: 12 faces count as 8.
  estimate.bytes = FaceBytes(faces * 2 / 3, 4);
  estimate.faces = faces;
  estimate.vertices = static_cast<int32_t>(vertices.size());
  estimate.firstFlag = 0;
  estimate.secondFlag = 1;
  estimate.thirdFlag = 1;
  return true;
}

// The base call fills in all the fields, then only the byte count is replaced: 8 vertices give 36
// x 4 + 60 = 204.
bool CTransientMesh3D::EstimateSize(RenderPass3D& pass) {
  if (!CMesh3D::EstimateSize(pass)) return false;
  const auto half = static_cast<int32_t>(std::min<size_t>(vertices.size(), INT32_MAX) / 2);
  pass.statistics->bytes = WrapAdd(WrapMul(36, half), 60);
  return true;
}

bool CMesh3D::Render(RenderPass3D& pass) { return RenderMesh(pass, *this); }

// Faces of more than three vertices get the sum around the face here, whichever way AddFace was
// asked to take the normal. A normal whose z was turned by an orient option comes out unturned,
// because only the vertices and their order count.
void CMesh3D::RecomputeFaceNormals() {
  faceNormals.SetSize(0);
  for (size_t face = 0; face < FaceCount(); ++face)
    faceNormals.SetAtGrow(face, FaceNormal(Face(face), vertices, false));
}

void CMesh3D::ComputeBoundsFromVertices() {
  bounds_ = Box3D{};
  for (const Vector3F& vertex : vertices) ExtendBounds(vertex);
}

// The vertices must have been read already, since each index is checked against them. No normals
// are made here: Read compares their number with the face count afterwards. On failure the faces
// read so far stay in the mesh.
bool CMesh3D::ReadFaces(CObjectStream3D& stream) {
  uint32_t type = 0;
  int16_t count = 0;
  if (!stream.SkipHeader() || !stream.stream().ReadFields(count) || count < 0 ||
      !stream.EndRead(type))
    return false;
  for (int16_t face = 0; face < count; ++face) {
    int16_t length = 0;
    if (!stream.SkipHeader() || !stream.stream().ReadFields(length) || length < 0) return false;
    auto indices = stream.stream().ReadArray<int16_t>(static_cast<size_t>(length));
    if (!indices) return false;
    for (const int16_t index : *indices) {
      if (VertexOf(index) >= vertices.size()) return false;
    }
    faceStarts_.push_back(static_cast<uint32_t>(indices_.size()));
    indices_.insert(indices_.end(), indices->begin(), indices->end());
  }
  return true;
}

bool CMesh3D::Read(CObjectStream3D& stream) {
  bool read = false;
  try {
    // The && chain fixes the stream order, which must match Write, and stops at the first failure.
    // One vertex over the limit is accepted because indices 0 to 32767 can name 32768 of them.
    read = ReadVectorArray3D(stream, vertices) && ReadVectorArray3D(stream, vertexNormals) &&
           ReadVectorArray3D(stream, faceNormals) && ReadVectorArray3D(stream, fourth) &&
           vertices.size() <= kMaxMeshVertices + 1 && ReadFaces(stream);
  } catch (const std::bad_alloc&) {
    read = false;
  }
  // Normals that do not fit the mesh are made again from its faces; the bounds, which the
  // stream does not carry, from its vertices.
  if (faceNormals.size() != FaceCount()) RecomputeFaceNormals();
  // An empty array means that no vertex normals were wanted and is left alone. The face normals
  // must be put right before this step, because the vertex normals are summed from them. All these
  // repairs run after a failed read too, so the mesh is consistent even then.
  if (!vertexNormals.empty() && vertexNormals.size() != vertices.size()) {
    vertexNormals.SetSize(0);
    ComputeVertexNormals(*this);
  }
  ComputeBoundsFromVertices();
  Trim();
  return read;
}

bool CMesh3D::Write(CObjectStream3D& stream) const {
  // Tested before the cast, which would otherwise cut a larger count down to a wrong 16-bit one;
  // the index count of each face is treated the same way below.
  if (FaceCount() > kMaxStoredCount3D) return false;
  const auto count = static_cast<int16_t>(FaceCount());
  if (!WriteVectorArray3D(stream, vertices) || !WriteVectorArray3D(stream, vertexNormals) ||
      !WriteVectorArray3D(stream, faceNormals) || !WriteVectorArray3D(stream, fourth) ||
      !stream.BeginWrite(kMeshTypeId, kFaceCountBytes) || !stream.stream().WriteFields(count) ||
      !stream.EndWrite(kMeshTypeId))
    return false;
  for (size_t face = 0; face < FaceCount(); ++face) {
    const auto indices = Face(face);
    if (indices.size() > kMaxStoredCount3D) return false;
    const auto length = static_cast<int16_t>(indices.size());
    // The record size is two bytes for the length and two for each index: a quad takes 10. Indices
    // go out with their signs, so contour marks survive storage.
    if (!stream.BeginWrite(kPooledWords3D, static_cast<uint32_t>(length) * 2 + 2) ||
        !stream.stream().WriteFields(length))
      return false;
    for (const int16_t index : indices) {
      if (!stream.stream().WriteFields(index)) return false;
    }
    if (!stream.EndWrite(kPooledWords3D)) return false;
  }
  return true;
}

// Uses the stored face normals as they stand, so they must be current. As they are not unit
// length, larger faces pull a shared vertex's normal further their way. Faces beyond the end of
// faceNormals are passed over.
void ComputeVertexNormals(CMesh3D& mesh) {
  // Emptied first so that no old normal remains as the start of a new sum.
  mesh.vertexNormals.SetSize(0);
  mesh.vertexNormals.SetSize(mesh.vertices.size());
  for (size_t face = 0; face < mesh.FaceCount() && face < mesh.faceNormals.size(); ++face) {
    const Vector3F& normal = mesh.faceNormals[face];
    for (const int16_t index : mesh.Face(face)) {
      Vector3F& sum = mesh.vertexNormals[VertexOf(index)];
      MakeVector3F(double{sum.x} + normal.x, double{sum.y} + normal.y, double{sum.z} + normal.z,
                   sum);
    }
  }
  for (Vector3F& normal : mesh.vertexNormals) NormalizeVector3F(normal);
}

void ComputeContourVertexNormals(CMesh3D& mesh) {
  // Indices are taken by their absolute values everywhere, so both are one computation.
  ComputeVertexNormals(mesh);
}

bool AddFaceWithNormal(std::span<const int16_t> indices, bool fromFirstThree, CMesh3D& mesh) {
  return mesh.AddFace(indices, fromFirstThree);
}

// Replaces the mesh's vertices and faces instead of appending. Fewer than three points still make
// a face, with a zero normal that is never turned.
bool MakePolygonMesh(std::span<const Vector3F> points, const Vector3F& hint, bool orient,
                     CMesh3D& mesh) {
  if (points.size() > kMaxMeshVertices) return false;
  std::vector<int16_t> indices;
  try {
    mesh.ClearFaces();
    mesh.vertices.SetSize(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
      indices.push_back(Index(i));
      mesh.vertices[i] = points[i];
      mesh.ExtendBounds(points[i]);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!mesh.AddFace(indices, true)) return false;
  Vector3F& normal = mesh.faceNormals[mesh.FaceCount() - 1];
  // A negative product means opposite sides: z = 2 with a hint of -1 becomes -2. A zero on either
  // side turns nothing. Only z changes; x, y and the index order stay. This must come before Trim,
  // which may move the normals.
  if (orient && double{normal.z} * hint.z < 0) normal.z = -normal.z;
  mesh.Trim();
  return true;
}

namespace {

// The face `indices` with its normal's z turned when `turn` says so of it.
template <class Turn>
bool AddOrientedFace(std::span<const int16_t> indices, bool fromFirstThree, bool orient, Turn turn,
                     CMesh3D& mesh) {
  if (!mesh.AddFace(indices, fromFirstThree)) return false;
  Vector3F& normal = mesh.faceNormals[mesh.FaceCount() - 1];
  if (orient && turn(double{normal.z})) normal.z = -normal.z;
  return true;
}

}  // namespace

// Ring j starts at vertex base + j * n, so ring 0 is the outline itself and ring `steps` the far
// end. A closed outline of 4 points in 2 steps makes 12 vertices and 8 side quads, plus 2 faces
// with caps.
bool ExtrudeToMesh(std::span<const Vector3F> points, const Vector3F& direction,
                   const ExtrusionOptions& options, CMesh3D& mesh) {
  const size_t n = points.size();
  const int32_t steps = options.steps;
  if (n == 0 || steps < 1 || (static_cast<size_t>(steps) + 1) * n > kMaxMeshVertices) return false;
  // An open outline has no side from its last point back to its first.
  const size_t sides = options.closed ? n : n - 1;
  const size_t base = mesh.vertices.size();
  if (base + (static_cast<size_t>(steps) + 1) * n > kMaxMeshVertices) return false;
  try {
    mesh.vertices.growBy = static_cast<int16_t>(n);
    // All rings are allocated at once, so the references into the array taken below stay valid
    // while the rings are filled.
    mesh.vertices.SetSize(base + (static_cast<size_t>(steps) + 1) * n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  auto& v = mesh.vertices;
  for (size_t i = 0; i < n; ++i) {
    v[base + i] = points[i];
    mesh.ExtendBounds(points[i]);
  }
  const bool caps = options.caps && n >= 3;
  const double dz = direction.z;
  std::vector<int16_t> face;
  bool built = true;
  if (caps) {
    for (size_t i = 0; i < n; ++i) face.push_back(Index(base + i));
    // The first `options.orient` chooses how the normal is taken, from the first three points when
    // orienting and around the whole outline otherwise; the second allows the turn. The near cap
    // is turned when its normal runs along the direction, so it ends up facing backwards. With dz
    // = 0 nothing is turned.
    built = AddOrientedFace(
        face, options.orient, options.orient, [dz](double z) { return z * dz > 0; }, mesh);
  }
  for (int32_t j = 0; j < steps && built; ++j) {
    const size_t b = base + static_cast<size_t>(j) * n;
    for (size_t i = 0; i < n; ++i) {
      const Vector3F& from = v[b + i];
      // Each ring is made from the one before, so scales compound and earlier shifts are scaled
      // too. With sx = 0.5, direction.x = 4 and 2 steps, x = 8 becomes 8 x 0.5 + 2 = 6, then 6 x
      // 0.5 + 2 = 5.
      MakeVector3F(from.x * options.sx + direction.x / steps,
                   from.y * options.sy + direction.y / steps, double{from.z} + dz / steps,
                   v[b + n + i]);
    }
    for (size_t i = 0; i < sides && built; ++i) {
      const size_t i1 = (i + 1) % n;
      // The two triangles share the diagonal from b + i to b + n + i1 and keep the quad's winding.
      // The modulo closes the ring: with n = 4 and base 0, side 3 of the first step is the quad 3,
      // 7, 4, 0.
      if (options.triangles) {
        const int16_t first[] = {Index(b + i), Index(b + n + i), Index(b + n + i1)};
        const int16_t second[] = {Index(b + i), Index(b + n + i1), Index(b + i1)};
        built = mesh.AddFace(first, true) && mesh.AddFace(second, true);
      } else {
        const int16_t quad[] = {Index(b + i), Index(b + n + i), Index(b + n + i1), Index(b + i1)};
        built = mesh.AddFace(quad, true);
      }
    }
  }
  const size_t last = base + static_cast<size_t>(steps) * n;
  // The two end rings are enough for the box when the scales are not negative: a coordinate then
  // moves one way from ring to ring, so the middle rings lie between the ends.
  for (size_t i = 0; i < n; ++i) mesh.ExtendBounds(v[last + i]);
  if (caps && built) {
    face.clear();
    // Listed backwards, so that the far cap winds opposite to the near one and the two face away
    // from each other even without orienting.
    for (size_t i = n; i-- > 0;) face.push_back(Index(last + i));
    built = AddOrientedFace(
        face, options.orient, options.orient, [dz](double z) { return z * dz < 0; }, mesh);
  }
  mesh.Trim();
  return built;
}

// A profile point on the axis gets one vertex, shared by all steps; any other gets one per ring.
// From `base` come the a axis vertices, then s rings of r vertices. `position` is a point's rank
// within its own group. For a profile of axis, off, off, axis the positions are 0, 0, 1, 1, and 8
// steps need 2 + 8 x 2 = 18 vertices.
bool RevolveToMesh(std::span<const Vector3F> profile, double sweep, int32_t steps, bool profileOpen,
                   CMesh3D& mesh) {
  constexpr double kAxisTolerance = 1e-5;
  constexpr double kTrigTolerance = 1e-6;
  const size_t m = profile.size();
  if (m == 0 || steps < 1) return false;
  const auto s = static_cast<size_t>(steps);
  std::vector<bool> onAxis(m);
  std::vector<size_t> position(m);
  size_t a = 0;
  for (size_t k = 0; k < m; ++k) {
    // The comparison has no absolute value: x is a distance and is expected to be zero or more.
    onAxis[k] = profile[k].x < kAxisTolerance && profile[k].z < kAxisTolerance;
    if (onAxis[k]) position[k] = a++;
  }
  const size_t r = m - a;
  for (size_t k = 0, ring = 0; k < m; ++k) {
    if (!onAxis[k]) position[k] = ring++;
  }
  if (a + s * r > kMaxMeshVertices) return false;
  const size_t base = mesh.vertices.size();
  if (base + a + s * r > kMaxMeshVertices) return false;
  try {
    mesh.vertices.SetSize(base + a + s * r);
  } catch (const std::bad_alloc&) {
    return false;
  }
  auto& v = mesh.vertices;
  double widest = 0;
  const auto store = [&](size_t at, const Vector3F& point) {
    v[at] = point;
    mesh.ExtendBounds(point);
    widest = std::max(widest, double{point.x});
  };
  for (size_t k = 0; k < m; ++k) {
    if (onAxis[k]) {
      // Points within the tolerance are moved exactly onto the axis, so the triangles around them
      // meet in one place.
      store(base + position[k], {0, profile[k].y, 0});
    } else {
      store(base + a + position[k], profile[k]);
    }
  }
  const double delta = sweep / steps;
  const auto axisVertex = [&](size_t k) { return Index(base + position[k]); };
  bool built = true;
  for (size_t j = 0; j < s && built; ++j) {
    const size_t d = base + a + j * r;
    // The last step wraps round to ring 0, so the surface joins up. With 4 steps over a full turn
    // the rings stand at 0, 90, 180 and 270 degrees, and step 3 joins the last to the first.
    const size_t e = base + a + ((j + 1) % s) * r;
    // False on the wrap, where the ring already exists and must not be overwritten.
    if (d < e) {
      const double theta = static_cast<double>(j + 1) * delta;
      const double cosine = std::cos(theta);
      const double sine = std::sin(theta);
      for (size_t k = 0; k < m; ++k) {
        if (onAxis[k]) continue;
        const Vector3F& q = profile[k];
        Vector3F turned;
        // Turned from the profile itself, not from the previous ring, so rounding does not build
        // up. The profile's z is not used, hence it should lie in the plane z = 0. Tiny sines and
        // cosines become exact zeros: at 90 degrees x = 3 lands on x = 0, z = -3.
        MakeVector3F(std::fabs(cosine) < kTrigTolerance ? 0.0 : q.x * cosine, q.y,
                     std::fabs(sine) < kTrigTolerance ? 0.0 : -q.x * sine, turned);
        store(e + position[k], turned);
      }
    }
    const auto ring = [&](size_t start, size_t k) { return Index(start + position[k]); };
    // Joins one profile edge between rings d and e: a quad normally, a triangle when one end is on
    // the axis. An edge lying on the axis sweeps no surface, and true lets the loop go on.
    const auto join = [&](size_t k, size_t l) {
      if (onAxis[k] && onAxis[l]) return true;
      if (onAxis[k]) {
        const int16_t face[] = {axisVertex(k), ring(e, l), ring(d, l)};
        return mesh.AddFace(face, true);
      }
      if (onAxis[l]) {
        const int16_t face[] = {ring(d, k), ring(e, k), axisVertex(l)};
        return mesh.AddFace(face, true);
      }
      const int16_t face[] = {ring(d, k), ring(e, k), ring(e, l), ring(d, l)};
      return mesh.AddFace(face, true);
    };
    for (size_t k = 0; k + 1 < m && built; ++k) built = join(k, k + 1);
    // What follows closes the profile from its last point to its first, with the winding join
    // would give that edge. When both ends are on the axis no face is needed.
    if (profileOpen || !built || r == 0) continue;
    const size_t lastPoint = m - 1;
    if (a > 0) {
      if (onAxis[lastPoint] && !onAxis[0]) {
        // With two points the closing edge is the one join has just handled.
        if (m >= 3) {
          const int16_t face[] = {axisVertex(lastPoint), Index(e), Index(d)};
          built = mesh.AddFace(face, true);
        }
      } else if (onAxis[0] && !onAxis[lastPoint]) {
        const int16_t face[] = {axisVertex(0), Index(d + r - 1), Index(e + r - 1)};
        built = mesh.AddFace(face, true);
      } else if (!onAxis[0] && !onAxis[lastPoint]) {
        const int16_t face[] = {Index(d + r - 1), Index(e + r - 1), Index(e), Index(d)};
        built = mesh.AddFace(face, true);
      }
    } else {
      // Without axis points r equals m, and a point's place in the ring is its place in the
      // profile.
      const int16_t face[] = {Index(d), Index(d + m - 1), Index(e + m - 1), Index(e)};
      built = mesh.AddFace(face, true);
    }
  }
  Box3D bounds = mesh.bounds();
  // From half a turn on, the box takes the full radius both ways in x and z, since a few rings
  // need not reach the widest directions: a widest x of 5 gives -5 to 5.
  if (sweep >= std::numbers::pi) {
    const auto x = static_cast<float>(widest);
    bounds.minimum = {-x, bounds.minimum.y, -x};
    bounds.maximum = {x, bounds.maximum.y, x};
  }
  bounds.middle = {};
  mesh.SetBounds(bounds);
  // Trim does not cover the vertices, so their spare room is given back here.
  mesh.vertices.FreeExtra();
  mesh.Trim();
  mesh.SetClosed(true);
  return built;
}

// Both caps list their points in the contour's order, so with positive scales and no orienting
// their normals face the same way. The normal comes from the first three points alone.
bool AddExtrusionCap(std::span<const Vector3F> contour, const Vector3F& offset, double xScale,
                     double yScale, std::span<const int16_t> contourEnds, bool orientNormals,
                     ExtrusionCap which, CMesh3D& mesh) {
  const size_t n = contour.size();
  const size_t b = mesh.vertices.size();
  if (n == 0 || b + n > kMaxMeshVertices) return false;
  const bool far = which == ExtrusionCap::Far;
  std::vector<int16_t> indices;
  try {
    mesh.vertices.growBy = static_cast<int16_t>(n);
    mesh.vertices.SetSize(b + n);
    for (size_t i = 0; i < n; ++i) {
      const Vector3F& p = contour[i];
      if (far) {
        MakeVector3F(p.x * xScale + offset.x, p.y * yScale + offset.y, double{p.z} + offset.z,
                     mesh.vertices[b + i]);
      } else {
        mesh.vertices[b + i] = p;
      }
      indices.push_back(Index(b + i));
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  // An end listed twice is marked once: the marks are set, not flipped.
  for (const int16_t end : contourEnds) {
    if (end < 0 || static_cast<size_t>(end) >= n) continue;
    const auto at = static_cast<size_t>(end);
    // With 10 vertices already there and contours of 4 and 3 points, ends 3 and 6 give 10, 11, 12,
    // -13, 14, 15, -16. Ends outside the contour were passed over above. Vertex 0 cannot carry a
    // mark, since -0 is 0.
    indices[at] = static_cast<int16_t>(-Index(b + at));
  }
  // The near cap faces away from the extrusion, the far one along it.
  const double dz = offset.z;
  const bool built =
      far ? AddOrientedFace(
                indices, true, orientNormals, [dz](double z) { return z * dz < 0; }, mesh)
          : AddOrientedFace(
                indices, true, orientNormals, [dz](double z) { return z * dz > 0; }, mesh);
  mesh.Trim();
  return built;
}

bool AddExtrusionCaps(std::span<const Vector3F> contour, const Vector3F& offset, double xScale,
                      double yScale, std::span<const int16_t> contourEnds, bool orientNormals,
                      CMesh3D& mesh) {
  // Room for both caps is checked up front, so the vertex limit cannot leave a mesh with only the
  // near one.
  if (contour.empty() || mesh.vertices.size() + 2 * contour.size() > kMaxMeshVertices) return false;
  return AddExtrusionCap(contour, offset, xScale, yScale, contourEnds, orientNormals,
                         ExtrusionCap::Near, mesh) &&
         AddExtrusionCap(contour, offset, xScale, yScale, contourEnds, orientNormals,
                         ExtrusionCap::Far, mesh);
}

// With an odd count the middle point stays put: 5 points take 2 swaps.
size_t ReversePointList(GrowArray3D<Vector3F>& points) {
  const size_t n = points.size();
  for (size_t i = 0; i < n / 2; ++i) points.Swap(i, n - 1 - i);
  return n / 2;
}

}  // namespace crv
