/*
 * Keeps an outline as two parallel arrays, points and type bytes, and reads the types to split it
 * into runs of one kind. Conversion to elements and drawing both walk these runs, each with its
 * own rules for where a run starts and ends. Neighbouring runs share their joint point, so the
 * code that joins their output must decide whether to repeat it. Everything relies on one type per
 * point: inserting and removing change both arrays together, and FinishRead evens them out after
 * loading.
 */
#include "model/primitives/poly_primitive.h"

#include <algorithm>

#include "base/arithmetic.h"
#include "geometry/curves/flatten.h"
#include "geometry/curves/points_to_bezier.h"
#include "model/attribute_item.h"
#include "model/riff/riff_stream.h"
#include "render/context/render_context.h"

namespace crv {
namespace {

constexpr uint32_t kItemPointTypes = 116;

// Masking drops the other bits: a closing point of type 0x83 still has node kind 3.
uint8_t NodeKind(uint8_t type) { return type & kNodeKindMask; }
uint8_t ControlKind(uint8_t type) { return type & kControlKindMask; }

std::vector<uint8_t> PatternTypes(uint16_t pattern, size_t count) {
  // The named patterns have a zero low byte, so this fill is only a start for them; a smaller
  // value is the final type of every point.
  std::vector<uint8_t> types(count, static_cast<uint8_t>(pattern));
  if (pattern == kPatternBezier) {
    // Eight points first get 1, 16, 16, 1, 16, 16, 1, 16. Then 7 % 3 = 1 picks index 7 - 1 = 6,
    // which becomes 0.
    for (size_t i = 0; i < count; ++i) types[i] = i % 3 == 0 ? PT_NODE : PT_BEZIER;
    // The point after the last whole triple is plain.
    if (count) types[count - 1 - (count - 1) % 3] = 0;
  } else if (pattern == kPatternSpline) {
    std::fill(types.begin(), types.end(), PT_SPLINE);
    if (count) types.front() = types.back() = 0;
  }
  return types;
}

// Bézier runs of 4 and 4 points join into 7, not 8, which keeps the count at whole triples plus
// one.
bool AppendSkippingJoint(PointArray& out, std::span<const LongPoint> points) {
  if (!out.empty() && !points.empty()) points = points.subspan(1);
  return AppendPoints(out, points);
}

}  // namespace

CPolyPrimitive::CPolyPrimitive(uint16_t pattern, std::span<const LongPoint> points, bool close)
    : CPolyPrimitive() {
  if (points.size() > kMaxPointCount || !AppendPoints(points_, points)) {
    points_ = PointArray();
    return;
  }
  types_ = PatternTypes(pattern, points.size());
  // One or two points cannot enclose anything, so `close` is ignored for them.
  if (points.size() <= 2) return;
  if (points.front() == points.back()) {
    types_.back() |= PT_CLOSE;
  } else if (close) {
    const LongPoint first = points.front();
    // The closing copy takes the first point's type, so 1 becomes 0x81. An outline already at
    // kMaxPointCount has no room for it and ends up empty instead of open.
    if (!InsertPoints(points_.size(), static_cast<uint8_t>(types_.front() | PT_CLOSE),
                      {&first, 1})) {
      points_ = PointArray();
      types_.clear();
    }
  }
}

bool CPolyPrimitive::InsertPoints(size_t index, uint8_t type, std::span<const LongPoint> points) {
  index = std::min(index, points_.size());
  if (points_.size() + points.size() > kMaxPointCount) return false;
  // The result is built aside and moved in only once complete, so a failure leaves both arrays as
  // they were. It also lets `points` view this poly's own array. An index past the end appends.
  std::vector<LongPoint> all(points_.begin(), points_.end());
  all.insert(all.begin() + static_cast<std::ptrdiff_t>(index), points.begin(), points.end());
  PointArray grown;
  if (!AppendPoints(grown, all)) return false;
  points_ = std::move(grown);
  types_.insert(types_.begin() + static_cast<std::ptrdiff_t>(index), points.size(), type);
  return true;
}

void CPolyPrimitive::RemovePoints(size_t index, size_t count) {
  if (index >= points_.size()) return;
  // Trimmed to the points that exist. Removing the last point also removes its close bit; it is
  // not passed on to the new last point.
  count = std::min(count, points_.size() - index);
  std::vector<LongPoint> rest(points_.begin(), points_.end());
  rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(index),
             rest.begin() + static_cast<std::ptrdiff_t>(index + count));
  points_ = PointArray(rest);
  types_.erase(types_.begin() + static_cast<std::ptrdiff_t>(index),
               types_.begin() + static_cast<std::ptrdiff_t>(index + count));
}

bool CPolyPrimitive::ClosedFigure() const {
  // The close bit alone is not enough here: two points stay open whatever their types.
  return points_.size() > 2 && !types_.empty() && (types_.back() & PT_CLOSE);
}

uint16_t CPolyPrimitive::GetNodeCount() const {
  size_t nodes =
      std::count_if(types_.begin(), types_.end(), [](uint8_t t) { return t != PT_BEZIER; });
  if (!types_.empty() && (types_.back() & PT_CLOSE)) ++nodes;
  return static_cast<uint16_t>(std::min<size_t>(nodes, 0xFFFF));
}

uint16_t CPolyPrimitive::GetPointCount() const {
  // Leaves out the closing copy: a triangle stored as four points answers 3, though GetPoints
  // copies all four if there is room.
  return static_cast<uint16_t>(points_.size() - (IsClosed() ? 1 : 0));
}

uint16_t CPolyPrimitive::GetPoints(std::span<LongPoint> out) const {
  const size_t count = std::min(out.size(), points_.size());
  std::copy_n(points_.begin(), count, out.begin());
  return static_cast<uint16_t>(count);
}

namespace {

// The drawing takes a Bézier run at most this many segments at a time; the rest of the run goes
// on in the next one.
constexpr size_t kBezierSegmentsPerCall = 28;

}  // namespace

std::vector<PolyRun> CPolyPrimitive::Runs(bool forDrawing) const {
  std::vector<PolyRun> runs;
  const size_t n = points_.size();
  if (n == 1) runs.push_back({RunKind::Polyline, 0, 0});
  // The next run starts on the last point of the one before. RunAt always moves at least one point
  // on while a segment remains, so the loop ends.
  for (size_t i = 0; i + 1 < n; i = runs.back().last) runs.push_back(RunAt(i, forDrawing));
  return runs;
}

PolyRun CPolyPrimitive::RunAt(size_t i, bool forDrawing) const {
  const size_t n = points_.size();
  if (i + 1 >= n) return {RunKind::Polyline, i, i};
  const uint8_t t0 = types_[i];
  const uint8_t t1 = types_[i + 1];
  // The types of a segment's two ends decide its kind, with curve tested first. From type 1 to
  // type 3 is a curve when converting but a polyline when drawing, where a start that is not a
  // curve point must be wholly plain.
  const bool curve = forDrawing ? NodeKind(t0) == PT_CURVE || (NodeKind(t1) == PT_CURVE && !t0)
                                : NodeKind(t0) == PT_CURVE || NodeKind(t1) == PT_CURVE;
  const bool spline = ControlKind(t1) == PT_SPLINE ||
                      (forDrawing && ControlKind(t0) == PT_SPLINE && ControlKind(t1) != PT_BEZIER);
  size_t j = i + 1;
  RunKind kind = RunKind::Polyline;
  if (curve) {
    // Runs on through the first point that is not of curve kind: types 0, 3, 3, 0, 0 give a curve
    // over points 0 to 3, then a polyline from 3 to 4.
    kind = RunKind::Curve;
    while (j + 1 < n && NodeKind(types_[j]) == PT_CURVE) ++j;
  } else if (ControlKind(t1) == PT_BEZIER && i + 3 >= n) {
    // A run lacking the last points of its triple is drawn as a polyline to the end.
    j = n - 1;
  } else if (ControlKind(t1) == PT_BEZIER) {
    kind = RunKind::Bezier;
    j = i + 3;
    // With 121 points, or 40 segments, drawing gets runs 0 to 84 and 84 to 120. Only whole triples
    // are added, so leftover control points start a run of their own.
    const size_t most = forDrawing ? i + 3 * kBezierSegmentsPerCall : n;
    while (j + 3 < n && j < most && ControlKind(types_[j + 1]) == PT_BEZIER) j += 3;
  } else if (spline) {
    kind = RunKind::Spline;
    while (j + 1 < n && ControlKind(types_[j]) == PT_SPLINE) ++j;
  } else {
    while (j + 1 < n && !ControlKind(types_[j + 1]) && NodeKind(types_[j + 1]) != PT_CURVE) ++j;
  }
  return {kind, i, j};
}

bool CPolyPrimitive::AppendElements(CElementList& list, bool asBezier, uint16_t flatness) const {
  // types_.back() below needs at least one point.
  if (points_.empty()) return false;
  CGraphicElement element;
  element.kind = asBezier ? GraphicElementKind::Bezier : GraphicElementKind::Polyline;
  element.segmentPoints = asBezier ? kCubicSegmentPoints : 0;
  element.closed = types_.back() & PT_CLOSE;
  PointArray& out = element.points;
  for (const PolyRun& run : Runs(false)) {
    const auto points = points_.points().subspan(run.first, run.last - run.first + 1);
    PointArray converted;
    bool made = true;
    if (asBezier) {
      switch (run.kind) {
        case RunKind::Curve: made = CurveToBezier(converted, points, false); break;
        case RunKind::Bezier: made = AppendPoints(converted, points); break;
        case RunKind::Spline: made = SplineToBezier(converted, points); break;
        case RunKind::Polyline: made = PolylineToBezier(converted, points); break;
      }
      // Each run is in Bézier form by now, so the repeated joint must go to keep the triples
      // aligned.
      if (!made || !AppendSkippingJoint(out, converted.points())) return false;
      continue;
    }
    switch (run.kind) {
      // `flatness` reaches only the Bézier and spline runs; curve runs are flattened with 0.
      case RunKind::Curve: made = FlattenCurve(converted, points, 0); break;
      case RunKind::Bezier:
        made = FlattenBezier(converted, points, kCubicSegmentPoints, false, false, flatness);
        break;
      case RunKind::Spline: {
        PointArray bezier;
        made =
            SplineToBezier(bezier, points) &&
            FlattenBezier(converted, bezier.points(), kCubicSegmentPoints, false, false, flatness);
        break;
      }
      case RunKind::Polyline: made = AppendPoints(converted, points); break;
    }
    // Flattened runs are appended whole, as there are no triples to keep aligned here.
    if (!made || !AppendPoints(out, converted.points())) return false;
  }
  // The ends can differ despite the close bit, as SetPoint moves one point without its copy.
  if (element.closed && !out.empty() && out.back() != out.front()) {
    const LongPoint first = out.front();
    if (!AppendPoints(out, {&first, 1})) return false;
  }
  return AppendElement(std::move(element), list);
}

namespace {

bool DrawRun(CRenderContext& context, RunKind kind, std::span<const LongPoint> points,
             bool closed) {
  switch (kind) {
    case RunKind::Polyline: return context.DrawPolyline(points, closed);
    case RunKind::Bezier: return context.DrawBezier(points, closed, kCubicSegmentPoints);
    case RunKind::Spline: return context.DrawSpline(points, closed, 0);
    case RunKind::Curve: return context.DrawCurve(points, closed, 1, 0);
  }
  return false;
}

}  // namespace

bool CPolyPrimitive::AddToPath(CRenderContext& context, uint32_t) const {
  // An empty outline draws nothing and succeeds, while AppendElements answers false for it.
  if (points_.empty()) return true;
  const LineEndsScope ends(context, true);
  const bool closed = types_.back() & PT_CLOSE;
  const auto all = points_.points();
  const size_t lastPoint = all.size() - 1;
  // Runs are taken one at a time: most figures are one run, drawn without a path around it.
  const PolyRun head = RunAt(0, true);
  const bool oneRun = head.last == lastPoint;
  // A closed figure of curve-through points is one smooth curve across its closing point.
  const bool smoothRing = closed && all.size() > 3 && !oneRun &&
                          std::all_of(types_.begin() + 1, types_.end() - 1,
                                      [](uint8_t t) { return NodeKind(t) == PT_CURVE; });
  // Types 1, 3, 3, 3, 0x81 arrive here: the first run ends at point 1, yet every inner point is a
  // curve point. The closing copy is left off because the curve is drawn as closed.
  if (smoothRing) return context.DrawCurve(all.first(lastPoint), true, 1, 0);
  if (oneRun) return DrawRun(context, head.kind, all.subspan(head.first, head.last + 1), closed);
  // Several runs need a path around them to form one figure. They are drawn as open pieces inside
  // it.
  if (!context.StartPath(closed ? 3 : 2, 0)) return false;
  bool drawn = true;
  for (PolyRun run = head;; run = RunAt(run.last, true)) {
    // Spline and curve runs take up to two points before them as context for their first
    // piece; the end mode then says the start is context only.
    size_t first = run.first;
    if (run.kind == RunKind::Spline || run.kind == RunKind::Curve) {
      const auto isContext = [&](uint8_t t) {
        return run.kind == RunKind::Spline ? ControlKind(t) == PT_SPLINE : t == PT_CURVE;
      };
      while (first > 0 && run.first - first < 2 && isContext(types_[first - 1])) --first;
    }
    const auto points = all.subspan(first, run.last - first + 1);
    // A spline run 5 to 8 after two spline control points is sent as points 3 to 8 with mode 2;
    // without them it is 5 to 8 with mode 0.
    const uint16_t ends = first < run.first ? 2 : 0;
    if (run.kind == RunKind::Spline)
      drawn = context.DrawSpline(points, false, ends);
    else if (run.kind == RunKind::Curve)
      drawn = context.DrawCurve(points, false, 1, ends);
    else
      drawn = DrawRun(context, run.kind, points, false);
    // Leaves the loop on failure instead of returning, so that the path is still finished.
    if (!drawn || run.last == lastPoint) break;
  }
  // FinishPath stands first so that it runs even when `drawn` is false; swapped, the && would skip
  // it and leave the path open.
  return context.FinishPath(false) && drawn;
}

void CPolyPrimitive::Offset(LongPoint delta) {
  // The closing copy moves with the rest, so equal ends stay equal.
  for (LongPoint& p : points_) p = {WrapAdd(p.x, delta.x), WrapAdd(p.y, delta.y)};
}

void CPolyPrimitive::Transform(const CObjectTransform& transform) {
  TransformPoints(points_.points(), transform.matrix);
}

bool CPolyPrimitive::ReadItem(CRiffStream& stream, ItemTag tag) {
  // Points and types come as separate items and are not compared here, so their counts may differ
  // until FinishRead.
  if (tag == kItemPointArray) return ReadAttributeItem(stream, kItemPointArray, points_);
  if (tag != kItemPointTypes) return stream.SkipItem(tag), true;
  // The byte count precedes the types, as WriteItems stores it; a failed read of either ends with
  // false.
  const auto length = stream.ReadUInt32();
  if (!length) return false;
  auto types = stream.ReadBytes(*length);
  if (!types) return false;
  types_ = std::move(*types);
  return true;
}

// RunAt and the drawing index types_ by point number without a check, so this has to come before
// them. Five points with three types get two zeros.
void CPolyPrimitive::FinishRead() {
  // Every operation expects one type to each point: missing types are plain, extra ones go.
  types_.resize(points_.size(), 0);
}

bool CPolyPrimitive::WriteItems(CRiffStream& stream) const {
  return WriteAttributeItem(stream, kItemPointArray, points_.points()) &&
         stream.WriteFields(kItemPointTypes, static_cast<uint32_t>(types_.size())) &&
         stream.WriteBytes(types_);
}

}  // namespace crv
