// The free-form outline: points, each with a type byte that makes it a vertex, a node, a Bézier
// or spline control point or a point the curve passes through. The points are walked as runs of
// one kind that share their joints.
#pragma once

#include <vector>

#include "geometry/point_array.h"
#include "model/primitives/built_in_primitive.h"

namespace crv {

// The bits of a point type byte.
enum PointType : uint8_t {
  PT_NODE = 0x01,
  PT_SMOOTH = 0x02,
  PT_CURVE = 0x03,  // node kind 3: the outline passes through, tangents from the neighbours
  PT_BEZIER = 0x10,
  PT_SPLINE = 0x20,
  PT_CLOSE = 0x80,  // on the last point: the figure is closed
};
constexpr uint8_t kNodeKindMask = 0x03;
constexpr uint8_t kControlKindMask = 0x30;

// Type patterns of the constructor; any value below 0x100 is written into every point.
enum PolyPattern : uint16_t {
  kPatternBezier = 0x100,  // 1, 16, 16, 1, ..., the point after the last whole triple 0
  kPatternSpline = 0x200,  // 32 for every point, the first and the last 0
};

enum class RunKind : uint8_t { Polyline, Bezier, Spline, Curve };
// A run of points from `first` to `last`, both included.
struct PolyRun {
  RunKind kind;
  size_t first;
  size_t last;
};

class CPolyPrimitive final : public CBuiltInPrimitive {
 public:
  CPolyPrimitive() : CBuiltInPrimitive(PRIM_POLY, kCodePoly) {}
  // Types by `pattern`; more than two points are closed when the last equals the first, or by
  // adding a copy of the first point when `close` is set. Too many points leave it empty.
  CPolyPrimitive(uint16_t pattern, std::span<const LongPoint> points, bool close);

  RefPtr<CPathPrimitive> Copy() const override { return MakeRef<CPolyPrimitive>(*this); }
  RefPtr<CPolyPrimitive> ToPoly() const override { return MakeRef<CPolyPrimitive>(*this); }
  uint16_t GetNodeCount() const override;
  uint16_t GetPointCount() const override;
  uint16_t GetPoints(std::span<LongPoint> out) const override;
  bool AppendElements(CElementList& list, bool asBezier, uint16_t flatness) const override;
  bool AddToPath(CRenderContext& context, uint32_t value) const override;
  void Offset(LongPoint delta) override;
  void Transform(const CObjectTransform& transform) override;

  size_t pointCount() const { return points_.size(); }
  std::span<const LongPoint> points() const { return points_.points(); }
  std::span<const uint8_t> types() const { return types_; }
  uint8_t GetPointType(size_t index) const { return types_[index]; }
  void SetPointType(size_t index, uint8_t type) { types_[index] = type; }
  void SetPoint(size_t index, LongPoint point) { points_[index] = point; }
  LongPoint GetPoint(size_t index) const { return points_[index]; }
  // Grows both arrays by the points, all of `type`, at `index`; false when they cannot grow.
  [[nodiscard]] bool InsertPoints(size_t index, uint8_t type, std::span<const LongPoint> points);
  void RemovePoints(size_t index, size_t count);

  // The runs in order; `forDrawing` takes the drawing's rules for curve-through and spline runs
  // and cuts a Bézier run after 28 segments, going on in the next run.
  std::vector<PolyRun> Runs(bool forDrawing) const;
  // The run that starts at point `first`, by the same rules; the next starts at its last point,
  // and the runs end where one ends at the last point.
  PolyRun RunAt(size_t first, bool forDrawing) const;

 private:
  bool ClosedFigure() const override;
  bool ReadItem(CRiffStream& stream, ItemTag tag) override;
  bool WriteItems(CRiffStream& stream) const override;
  void FinishRead() override;

  PointArray points_;
  std::vector<uint8_t> types_;
};

}  // namespace crv
