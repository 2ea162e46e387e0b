/*
 * Refits a poly run by run: each Bézier or polyline run is turned into plain points, fitted with
 * curves, and replaced only when the result has fewer points than the run had. Runs are found once
 * and handled from the back, and the closing point is put right after the last replacement. For
 * compounds the same pass goes down through the member shapes.
 */
#include "model/primitives/poly_fitting.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "geometry/curves/fit.h"
#include "geometry/curves/flatten.h"
#include "geometry/point_kernels.h"
#include "model/objects/path_shape.h"
#include "model/primitives/compound_primitive.h"
#include "model/primitives/poly_primitive.h"
#include "model/service_registry.h"
#include "render/context/render_context.h"

namespace crv {
namespace {

constexpr int32_t kMaxTolerance = 300;
constexpr uint16_t kFittingLevel = 7;
constexpr uint16_t kCubic = 3;

// The run's points, flattened first when they are Bézier points; nothing when fitting has no
// points to work on.
std::optional<PointArray> FittingInput(const CPolyPrimitive& poly, const PolyRun& run,
                                       int32_t tolerance) {
  const auto points = poly.points().subspan(run.first, run.last - run.first + 1);
  if (run.kind != RunKind::Bezier) return PointArray(points);
  PointArray flat;
  if (!FlattenBezier(flat, points, kCubic, false, false, tolerance)) return std::nullopt;
  // Three points may be a tiny curve with repeated points; if only one is left, the run has
  // nothing to fit and stays as it is.
  if (flat.size() == 3) flat.Truncate(RemoveDuplicatePoints(flat));
  if (flat.size() <= 1) return std::nullopt;
  return flat;
}

// Replaces the run's points by `points`, typed by `typeOf` (index within the new points).
template <class TypeOf>
bool ReplaceRun(CPolyPrimitive& poly, const PolyRun& run, std::span<const LongPoint> points,
                TypeOf typeOf) {
  // The old type bytes go with the points, a close bit on the last one too; FitPolyCurves sets
  // that bit again at the end. The new points go in as plain and are then typed one by one.
  poly.RemovePoints(run.first, run.last - run.first + 1);
  if (!poly.InsertPoints(run.first, 0, points)) return false;
  for (size_t i = 0; i < points.size(); ++i) poly.SetPointType(run.first + i, typeOf(i));
  return true;
}

// Whole triples 1, 16, 16 from the first point; the run's first and last points are 0.
uint8_t BezierPattern(size_t i, size_t count) {
  // Seven points give 0, 16, 16, 1, 16, 16, 0.
  if (i == 0 || i + 1 == count) return 0;
  return i % 3 == 0 ? PT_NODE : PT_BEZIER;
}

bool FitRun(CPolyPrimitive& poly, const PolyRun& run, int32_t tolerance) {
  if (run.kind == RunKind::Curve || run.kind == RunKind::Spline) return true;
  // Counts the run's own points, not the flattened ones: a 7-point Bézier run may flatten to 40
  // points, yet a fit is taken only with 6 or fewer.
  const size_t count = run.last - run.first + 1;
  const std::optional<PointArray> input = FittingInput(poly, run, tolerance);
  if (!input) return true;
  const std::optional<PointArray> fitted = FitCurves(*input, 0, kFittingLevel, tolerance);
  if (fitted && !fitted->empty() && fitted->size() < count) {
    const size_t n = fitted->size();
    return ReplaceRun(poly, run, *fitted, [n](size_t i) { return BezierPattern(i, n); });
  }
  // A Bézier run keeps its points when no shorter fit exists, since simplifying its flattened
  // input would turn the curve into straight pieces.
  if (run.kind != RunKind::Polyline) return true;
  const std::optional<PointArray> simpler = CreateSimplifiedPoints(*input, 0);
  if (simpler && !simpler->empty() && simpler->size() < count)
    return ReplaceRun(poly, run, *simpler, [](size_t) { return uint8_t{0}; });
  return true;
}

}  // namespace

int32_t FittingTolerance(int32_t parameter) {
  CRenderContext* context = GetTaskRenderContext();
  if (!context) return std::min(parameter, kMaxTolerance);
  // One unit along each device axis is mapped back to world units, and the shorter length wins,
  // cut to an integer. Vectors (30, 40) and (-24, 18) have lengths 50 and 30, so the tolerance is
  // 30. `parameter` plays no part here.
  std::array<LongPoint, 2> units{{{1, 0}, {0, 1}}};
  UnmapVectorsFromDevice(units, context->transforms);
  const auto length = [](LongPoint v) { return std::hypot(double(v.x), double(v.y)); };
  return static_cast<int32_t>(std::min(length(units[0]), length(units[1])));
}

bool FitPolyCurves(CPolyPrimitive& poly, int32_t parameter) {
  const size_t n = poly.pointCount();
  // Without this, n - 1 would wrap around and index past the types.
  if (n == 0) return true;
  const int32_t tolerance = FittingTolerance(parameter);
  // Must be read before fitting, which may overwrite the last point's type.
  const bool closed = poly.GetPointType(n - 1) & PT_CLOSE;
  // From the last run back, so that the runs before keep their places.
  const std::vector<PolyRun> runs = poly.Runs(false);
  for (auto run = runs.rbegin(); run != runs.rend(); ++run)
    if (!FitRun(poly, *run, tolerance)) return false;
  const size_t last = poly.pointCount() - 1;
  const LongPoint first = poly.GetPoint(0);
  // Coinciding ends are marked closed even if the bit was not set before. If a closed figure's
  // ends now differ, a copy of the first point is added with the first point's type plus the close
  // bit.
  if (last > 0 && poly.GetPoint(last) == first) {
    poly.SetPointType(last, poly.GetPointType(last) | PT_CLOSE);
  } else if (closed) {
    const uint8_t type = poly.GetPointType(0) | PT_CLOSE;
    if (!poly.InsertPoints(last + 1, type, std::array{first})) return false;
  }
  return true;
}

bool FitCompoundCurves(CCompoundPrimitive& compound, int32_t parameter) {
  for (const auto& object : compound.objects()) {
    auto* shape = dynamic_cast<CPathShape*>(object.get());
    // Members that are not path shapes, or have no outline, are passed over without failing.
    if (!shape || !shape->primitive()) continue;
    CPathPrimitive* primitive = shape->primitive();
    if (auto* nested = dynamic_cast<CCompoundPrimitive*>(primitive)) {
      if (!FitCompoundCurves(*nested, parameter)) return false;
      continue;
    }
    if (primitive->type() != PRIM_POLY) continue;
    // A shared poly is fitted on a copy of its own.
    RefPtr<CPathPrimitive> own(primitive);
    // Two references are the shape's and `own`; a third means another holder, whose outline would
    // change too.
    if (primitive->referenceCount() > 2) own = primitive->Copy();
    auto* poly = dynamic_cast<CPolyPrimitive*>(own.get());
    // A null from Copy fails the cast as well, and so ends the pass with false.
    if (!poly || !FitPolyCurves(*poly, parameter)) return false;
    shape->SetPrimitive(std::move(own));
  }
  return true;
}

}  // namespace crv
