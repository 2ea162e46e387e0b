// The two solids made from a 2D outline: the revolved solid sweeps each outer contour about the y
// axis; the extruded solid pulls every contour along a vector, scaling the far end, and closes
// it with caps. Both build their meshes when a pass needs them, at a resolution chosen from the
// solid's size on the output and the node's detail, and keep them while they fit. Their shape
// nodes carry no default geometry.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "scene3d/solids/outline_solid.h"

namespace crv {

inline constexpr uint32_t kExtrudedSolidTypeId = 0x1030;
inline constexpr uint32_t kExtrudedShapeTypeId = 0x1032;
inline constexpr uint32_t kRevolvedSolidTypeId = 0x1034;
inline constexpr uint32_t kRevolvedShapeTypeId = 0x1036;

inline constexpr int32_t kMinRevolvedSegments = 8;
// The vertices one contour of an outline solid may make, which bounds the work of building and
// drawing it: a revolved contour of m points in n segments makes about n (m + 4). Past it the
// revolution's tolerance grows, at most this many times, and then its segments are cut to fit.
inline constexpr int64_t kMaxContourVertices = int64_t{1} << 21;
inline constexpr int kMaxToleranceGrowths = 4;
// A revolved contour of more points fails its build: it cannot fit even the fewest segments.
inline constexpr size_t kMaxRevolvedPoints =
    static_cast<size_t>(kMaxContourVertices / kMinRevolvedSegments) - 4;
// So that each mesh of a revolution holds at least two points of the profile.
inline constexpr int32_t kMaxRevolvedSegments = static_cast<int32_t>(kMaxMeshVertices / 2) - 1;
// A contour of an extruded solid holds at most what the indices of a cap can name; one of more
// points fails its build.
inline constexpr size_t kMaxExtrudedPoints = kMaxMeshVertices;

// The segment count of a full turn for the tolerance and the size on the output.
int32_t RevolvedSegments(double tolerance, double size);

class CRevolvedSolid final : public COutlineSolid3D {
 public:
  CRevolvedSolid() = default;
  CRevolvedSolid(std::unique_ptr<CElementList> outline, int32_t tolerance)
      : COutlineSolid3D(std::move(outline), tolerance) {}
  CRevolvedSolid(const CRevolvedSolid& source) = default;

  RefPtr<CRefObject> Clone() const override { return MakeRef<CRevolvedSolid>(*this); }
  uint32_t TypeId() const override { return kRevolvedSolidTypeId; }
  int32_t GetBounds(Box3D& box) override;
  [[nodiscard]] bool EstimateSize(RenderPass3D& pass) override;
  [[nodiscard]] bool BuildRun(MeshList3D& meshes, std::span<const Vector3F> points,
                              bool closed) override;
  [[nodiscard]] bool BuildMeshes(RenderPass3D& pass) override;

  // The solid's size on the output: four times the largest transformed radius or height.
  double SizeOnOutput(const RenderPass3D& pass) const;

  double sweepAngle = 0;
  double axisOffset = 0;

 private:
  [[nodiscard]] bool BuildContour(const CElementList& source, size_t element, double size);
};

class CExtrudedSolid final : public COutlineSolid3D {
 public:
  CExtrudedSolid() = default;
  CExtrudedSolid(std::unique_ptr<CElementList> outline, int32_t tolerance)
      : COutlineSolid3D(std::move(outline), tolerance) {}
  // The cached extents are not copied.
  CExtrudedSolid(const CExtrudedSolid& source);

  RefPtr<CRefObject> Clone() const override { return MakeRef<CExtrudedSolid>(*this); }
  uint32_t TypeId() const override { return kExtrudedSolidTypeId; }
  int32_t GetBounds(Box3D& box) override;
  [[nodiscard]] bool EstimateSize(RenderPass3D& pass) override;
  [[nodiscard]] bool BuildRun(MeshList3D& meshes, std::span<const Vector3F> points,
                              bool closed) override;
  [[nodiscard]] bool BuildMeshes(RenderPass3D& pass) override;

  void SetExtrusion(const Vector3F& vector);
  void SetScale(double x, double y);

  double scaleX = 1;
  double scaleY = 1;
  Vector3F extrusion;
  double cachedExtentX = 0;
  double cachedExtentY = 0;

 private:
  // The half extents of the outline on the output, and the flattening tolerance they give.
  void Extents(const RenderPass3D& pass, double& lx, double& ly) const;
  double FlatteningTolerance(double lx, double ly) const;
  [[nodiscard]] bool BuildGroup(const CElementList& flat, const ContourGroup3D& group);
  [[nodiscard]] bool BuildCaps(std::span<const Vector3F> cap, std::span<const int16_t> ends);
};

// Shape nodes of the two solids; their detail is always taken.
class CRevolvedShape3D : public CShape3D {
 public:
  explicit CRevolvedShape3D(int32_t detail = 1) {
    static_cast<void>(CRevolvedShape3D::SetDetail(detail));
  }
  RefPtr<CRefObject> Clone() const override { return MakeRef<CRevolvedShape3D>(*this); }
  uint32_t TypeId() const override { return kRevolvedShapeTypeId; }
  bool SetDetail(int32_t detail) override;
};

class CExtrudedShape3D : public CShape3D {
 public:
  explicit CExtrudedShape3D(int32_t detail = 1) {
    static_cast<void>(CExtrudedShape3D::SetDetail(detail));
  }
  RefPtr<CRefObject> Clone() const override { return MakeRef<CExtrudedShape3D>(*this); }
  uint32_t TypeId() const override { return kExtrudedShapeTypeId; }
  bool SetDetail(int32_t detail) override;
};

}  // namespace crv
