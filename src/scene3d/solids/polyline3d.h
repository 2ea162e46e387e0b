// Lines in a scene drawn as flat ribbons: a polyline of 3D points, open or closed, of a width
// across a given direction, solid or broken into dashes by one of the built-in patterns. Each
// ribbon piece reaches the render pass as one four-point face.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "scene3d/graph/node3d.h"
#include "scene3d/records/grow_array.h"

namespace crv {

inline constexpr uint32_t kPolyline3DTypeId = 0x1070;
inline constexpr int16_t kDashPatternCount3D = 43;
// A piece has at most this many runs; a unit so small that it would need more is drawn solid.
inline constexpr int64_t kMaxDashRunsPerPiece = 100000;

// Pattern `index` (1 to 43) as its bits, "1" a dash and "0" a gap; empty for any other index.
std::string_view DashPatterns3D(int16_t index);

class CPolyline3D : public CGeometry3D {
 public:
  explicit CPolyline3D(bool closed = false) : CGeometry3D(false), closed(closed) {}
  // The points, direction, pattern, unit and width; the bounds follow.
  CPolyline3D(const CPolyline3D& source);

  RefPtr<CRefObject> Clone() const override { return MakeRef<CPolyline3D>(*this); }
  uint32_t TypeId() const override { return kPolyline3DTypeId; }
  [[nodiscard]] bool Read(CObjectStream3D& stream) override;
  [[nodiscard]] bool Write(CObjectStream3D& stream) const override;
  // The number of points.
  int32_t GetBounds(Box3D& box) override;
  // Every mode draws.
  [[nodiscard]] bool Render(RenderPass3D& pass) override;
  // Writes nothing and answers 0.
  [[nodiscard]] bool EstimateSize(RenderPass3D&) override { return false; }

  void SetDashPattern(int16_t index, double minimumLength);
  void SetDashUnit(double unit) { dashUnit = unit; }
  void SetWidth(double width);
  [[nodiscard]] bool SetPoints(std::span<const Vector3F> points, const Vector3F& direction);
  // One ribbon piece, two-sided, its normal across the width direction.
  [[nodiscard]] virtual bool EmitQuad(RenderPass3D& pass, std::span<Vector3F, 4> quad);

  GrowArray3D<Vector3F> points;
  Vector3F widthDirection{0, 1, 0};
  bool closed;
  int16_t dashIndex = 0;
  double width = 1.0;
  double dashUnit = 0.5;
  double minimumLength = 0.1;
  double halfWidth = 0.5;
  Vector3F sideOffset{0, 0, 0.5f};
  Vector3F oppositeOffset{0, 0, -0.5f};

 private:
  // The pattern's runs in turn, times the unit; the stepper restarts at each drawing.
  void ResetDashRuns();
  double NextDashRun();
  void UpdateOffsets();
  void UpdateBounds();
  [[nodiscard]] bool DrawPiece(RenderPass3D& pass, const Vector3F& start, const Vector3F& end);
  [[nodiscard]] bool Quad(RenderPass3D& pass, const Vector3F& start, const Vector3F& end);
  bool Dashed() const { return !pattern_.empty(); }

  std::string_view pattern_;
  size_t bit_ = 0;
  bool runValue_ = false;
  bool thin_ = false;
  Box3D bounds_{{0, 0, 0}, {}, {0, 0, 0}};
};

}  // namespace crv
