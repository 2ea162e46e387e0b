// Lines in a scene: the line set holds pairs of points, and its shape node draws each pair as a
// projected 2D line with the node's 3D line style.
#pragma once

#include <cstdint>

#include "scene3d/graph/node3d.h"
#include "scene3d/records/grow_array.h"

namespace crv {

inline constexpr uint32_t kLineSetTypeId = 0x1018;
inline constexpr uint32_t kLineSetShapeTypeId = 0x101A;

class CLineSet3D final : public CGeometry3D {
 public:
  CLineSet3D() : CGeometry3D(false) {}
  CLineSet3D(const CLineSet3D& source)
      : CGeometry3D(source), points(source.points), bounds_(source.bounds_) {}

  RefPtr<CRefObject> Clone() const override { return MakeRef<CLineSet3D>(*this); }
  uint32_t TypeId() const override { return kLineSetTypeId; }
  [[nodiscard]] bool Read(CObjectStream3D& stream) override;
  [[nodiscard]] bool Write(CObjectStream3D& stream) const override;
  // The number of points.
  int32_t GetBounds(Box3D& box) override;
  // Draws in every mode but the size estimate; a point without its partner is not drawn.
  [[nodiscard]] bool Render(RenderPass3D& pass) override;
  [[nodiscard]] bool EstimateSize(RenderPass3D& pass) override;

  [[nodiscard]] bool AddSegment(const Vector3F& a, const Vector3F& b);
  [[nodiscard]] bool AddSegment2D(double x0, double y0, double x1, double y1);

  // Points 2k and 2k + 1 make segment k.
  GrowArray3D<Vector3F> points;

 private:
  Box3D bounds_;
};

class CLineSetShape3D final : public CShape3D {
 public:
  RefPtr<CRefObject> Clone() const override { return MakeRef<CLineSetShape3D>(*this); }
  uint32_t TypeId() const override { return kLineSetShapeTypeId; }
  // Selects the node's line style, or the engine's no-line style, and draws the geometry.
  [[nodiscard]] bool Render(RenderPass3D& pass) override;
  bool SetDetail(int32_t) override { return true; }
};

}  // namespace crv
