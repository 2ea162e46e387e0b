// The ready-made solids of a scene, each of unit size about the origin (from -0.5 to 0.5 on every
// axis), and their shape nodes, which place, scale and colour them. A solid stores one detail
// value and builds its faces on demand into meshes that it keeps: the cone, cylinder and sphere
// at a segment count chosen from their size through the pass's transform, the pyramid once, and
// the cube's six faces once for every cube.
#pragma once

#include <cstdint>
#include <vector>

#include "scene3d/graph/node3d.h"
#include "scene3d/solids/mesh.h"

namespace crv {

inline constexpr uint32_t kConeSolidTypeId = 0x1002;
inline constexpr uint32_t kConeShapeTypeId = 0x1004;
inline constexpr uint32_t kCylinderSolidTypeId = 0x1006;
inline constexpr uint32_t kCylinderShapeTypeId = 0x1008;
inline constexpr uint32_t kSphereSolidTypeId = 0x100C;
inline constexpr uint32_t kSphereShapeTypeId = 0x100E;
inline constexpr uint32_t kCubeSolidTypeId = 0x102A;
inline constexpr uint32_t kCubeShapeTypeId = 0x102C;
inline constexpr uint32_t kPyramidSolidTypeId = 0x1038;
inline constexpr uint32_t kPyramidShapeTypeId = 0x103A;

// A sphere whose count comes out above the first is built with the second.
inline constexpr int32_t kMaxSphereSegments = 52;
inline constexpr int32_t kSphereFallbackSegments = 32;
// Cones and cylinders keep both rings of vertices within a mesh's 16-bit indices.
inline constexpr int32_t kMaxRoundSegments = 16382;
// A pyramid's base is one face: its corners must fit a mesh.
inline constexpr int32_t kMinPyramidSides = 3;
inline constexpr int32_t kMaxPyramidSides = static_cast<int32_t>(kMaxMeshVertices);

using MeshCache3D = std::vector<RefPtr<CMesh3D>>;

// The common part: the detail value in the stream, the box, and the render slot over the cache.
class CPrimitiveSolid3D : public CGeometry3D {
 public:
  [[nodiscard]] bool Read(CObjectStream3D& stream) override;
  [[nodiscard]] bool Write(CObjectStream3D& stream) const override;
  // The unit box about the origin.
  int32_t GetBounds(Box3D& box) override;
  void SetDetail(int32_t detail) override;
  [[nodiscard]] bool Render(RenderPass3D& pass) override;

  int32_t detail() const { return detail_; }
  const MeshCache3D& cache() const { return cache_; }
  virtual void ReleaseCache();

 protected:
  explicit CPrimitiveSolid3D(int32_t detail) : CGeometry3D(true), detail_(detail) {}
  // Brings the cache up to date for the pass.
  virtual void Rebuild(RenderPass3D& pass) = 0;
  virtual const MeshCache3D& Meshes() const { return cache_; }
  // Appends `mesh` when its builder succeeded.
  void Keep(RefPtr<CMesh3D> mesh, bool built);

  int32_t detail_;
  MeshCache3D cache_;
};

// The cone, cylinder and sphere: their segment count follows their size on the output.
class CRoundSolid3D : public CPrimitiveSolid3D {
 public:
  // The count for the pass's transform; the tolerance is at least 1.
  int32_t SegmentCountForTolerance(const RenderPass3D& pass) const;
  int32_t segments() const { return segments_; }

 protected:
  explicit CRoundSolid3D(int32_t tolerance) : CPrimitiveSolid3D(tolerance) {}
  void Rebuild(RenderPass3D& pass) override;
  virtual void Build(int32_t n) = 0;
  // Whether the y radius counts for the size.
  virtual bool RoundInY() const { return false; }
  virtual int32_t MaxSegments(int32_t n) const { return std::min(n, kMaxRoundSegments); }

  int32_t segments_ = 0;
};

class CConeSolid final : public CRoundSolid3D {
 public:
  explicit CConeSolid(int32_t tolerance = 1) : CRoundSolid3D(tolerance) {}
  RefPtr<CRefObject> Clone() const override { return MakeRef<CConeSolid>(*this); }
  uint32_t TypeId() const override { return kConeSolidTypeId; }
  [[nodiscard]] bool EstimateSize(RenderPass3D& pass) override;

 private:
  void Build(int32_t n) override;
};

class CCylinderSolid final : public CRoundSolid3D {
 public:
  explicit CCylinderSolid(int32_t tolerance = 1) : CRoundSolid3D(tolerance) {}
  RefPtr<CRefObject> Clone() const override { return MakeRef<CCylinderSolid>(*this); }
  uint32_t TypeId() const override { return kCylinderSolidTypeId; }
  [[nodiscard]] bool EstimateSize(RenderPass3D& pass) override;

 private:
  void Build(int32_t n) override;
};

class CSphereSolid final : public CRoundSolid3D {
 public:
  explicit CSphereSolid(int32_t tolerance = 1) : CRoundSolid3D(tolerance) {}
  RefPtr<CRefObject> Clone() const override { return MakeRef<CSphereSolid>(*this); }
  uint32_t TypeId() const override { return kSphereSolidTypeId; }
  [[nodiscard]] bool EstimateSize(RenderPass3D& pass) override;

 private:
  void Build(int32_t n) override;
  bool RoundInY() const override { return true; }
  int32_t MaxSegments(int32_t n) const override {
    return n > kMaxSphereSegments ? kSphereFallbackSegments : n;
  }
};

class CPyramidSolid final : public CPrimitiveSolid3D {
 public:
  explicit CPyramidSolid(int32_t sides = 4) : CPrimitiveSolid3D(sides) {}
  RefPtr<CRefObject> Clone() const override { return MakeRef<CPyramidSolid>(*this); }
  uint32_t TypeId() const override { return kPyramidSolidTypeId; }
  [[nodiscard]] bool EstimateSize(RenderPass3D& pass) override;
  // The stored count, within 3 and what a mesh can index.
  int32_t Sides() const;

 private:
  void Rebuild(RenderPass3D& pass) override;
};

// Every cube draws the one set of six faces.
class CCubeSolid final : public CPrimitiveSolid3D {
 public:
  CCubeSolid() : CPrimitiveSolid3D(0) {}
  CCubeSolid(const CCubeSolid& source) = default;
  // Gives up the shared faces, which the next cube drawn builds again.
  ~CCubeSolid() override;
  RefPtr<CRefObject> Clone() const override { return MakeRef<CCubeSolid>(*this); }
  uint32_t TypeId() const override { return kCubeSolidTypeId; }
  // The body is empty.
  [[nodiscard]] bool Read(CObjectStream3D&) override { return true; }
  [[nodiscard]] bool Write(CObjectStream3D&) const override { return true; }
  void SetDetail(int32_t) override {}
  [[nodiscard]] bool EstimateSize(RenderPass3D& pass) override;
  void ReleaseCache() override;

 private:
  void Rebuild(RenderPass3D& pass) override;
  const MeshCache3D& Meshes() const override;
};

// The six face meshes that all cubes share, built when empty; released by any cube.
const MeshCache3D& SharedCubeFaces();
void BuildCubeFaces();
void ReleaseCubeFaces();

// The nodes of the cone, cylinder and sphere take a detail and make their solid with it.
template <class Solid, uint32_t Type>
class CRoundShape3D final : public CShape3D {
 public:
  explicit CRoundShape3D(int32_t detail = 1) {
    static_cast<void>(CRoundShape3D::SetDetail(detail));
  }
  RefPtr<CRefObject> Clone() const override { return MakeRef<CRoundShape3D>(*this); }
  uint32_t TypeId() const override { return Type; }
  // Stores a positive detail; a node without geometry makes its solid.
  bool SetDetail(int32_t detail) override {
    static_cast<void>(CShape3D::SetDetail(detail));
    if (!geometry()) SetGeometry(MakeRef<Solid>(this->detail()));
    return true;
  }
};
using CConeShape3D = CRoundShape3D<CConeSolid, kConeShapeTypeId>;
using CCylinderShape3D = CRoundShape3D<CCylinderSolid, kCylinderShapeTypeId>;
using CSphereShape3D = CRoundShape3D<CSphereSolid, kSphereShapeTypeId>;

// The pyramid and cube nodes make their solid at once and ignore later details.
class CPyramidShape3D final : public CShape3D {
 public:
  explicit CPyramidShape3D(int32_t sides = 4);
  RefPtr<CRefObject> Clone() const override { return MakeRef<CPyramidShape3D>(*this); }
  uint32_t TypeId() const override { return kPyramidShapeTypeId; }
  bool SetDetail(int32_t) override { return false; }
};

class CCubeShape3D final : public CShape3D {
 public:
  CCubeShape3D();
  RefPtr<CRefObject> Clone() const override { return MakeRef<CCubeShape3D>(*this); }
  uint32_t TypeId() const override { return kCubeShapeTypeId; }
  bool SetDetail(int32_t) override { return false; }
};

}  // namespace crv
