/*
 * Turns polygons, polylines and hatch patterns into `EdgeData`: points plus lookup tables for
 * scanning by rows or by columns. The polygon and polyline builders copy the points, then
 * `Prepare` fills one axis's tables: the sorted point order, the edge index and, for polygons, the
 * pass-through marks. Those tables refer to points by index, so the points must be complete before
 * `Prepare` runs and stay unchanged afterwards. Hatch data carry only points, two for each line,
 * and no tables.
 */
#include "render/clip/edge_data.h"

#include <algorithm>
#include <numeric>

#include "base/arithmetic.h"
#include "geometry/wide_math.h"

namespace crv {
namespace {

// The coordinate a scan advances along; all the tables of an axis are built on it.
int32_t Coordinate(LongPoint p, ScanAxis axis) { return axis == ScanAxis::Rows ? p.y : p.x; }

std::vector<uint32_t> SortedIndices(const std::vector<LongPoint>& points, ScanAxis axis) {
  std::vector<uint32_t> indices(points.size());
  std::iota(indices.begin(), indices.end(), uint32_t{0});
  // Stable, so points level with each other keep their outline order.
  std::stable_sort(indices.begin(), indices.end(), [&](uint32_t a, uint32_t b) {
    return Coordinate(points[a], axis) < Coordinate(points[b], axis);
  });
  return indices;
}

// Marks the vertices of one closed sub-polygon that the outline passes through along `axis`. Of a
// run of level vertices all but the last are marked, and the last exactly when the outline goes
// on to the other side of it.
void MarkPassThrough(std::span<const LongPoint> sub, ScanAxis axis, std::vector<bool>& marks,
                     size_t first) {
  const size_t n = sub.size();
  if (n == 1) {
    marks[first] = true;
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    const int32_t here = Coordinate(sub[i], axis);
    const int32_t next = Coordinate(sub[(i + 1) % n], axis);
    // If the whole sub-polygon is level, every vertex ends here, and the search below, which could
    // not finish, is never reached.
    if (next == here) {
      marks[first + i] = true;
      continue;
    }
    // The nearest earlier vertex not level with this one; the next one is such a vertex, so the
    // search ends.
    size_t j = (i + n - 1) % n;
    while (Coordinate(sub[j], axis) == here) j = (j + n - 1) % n;
    const int32_t before = Coordinate(sub[j], axis);
    // Along rows, y values 0, 5, 5, 9 mark the second 5, as the outline comes from below 5 and
    // goes on above it. With 0, 5, 5, 0 both neighbours are smaller, so it stays unmarked: the
    // outline turns back there.
    marks[first + i] = (before < here) != (next < here);
  }
}

// Each edge from point `from` to point `to`, in the order of the points.
template <class Visit>
void ForEachEdge(const EdgeData& edges, Visit visit) {
  const size_t n = edges.points.size();
  if (edges.kind == EdgeKind::Polyline) {
    for (size_t i = 0; i + 1 < n; ++i) visit(i, i + 1);
    return;
  }
  for (size_t s = 0, start = 0; s < edges.subPolygonCount(); ++s) {
    const size_t size = edges.SubPolygon(s).size();
    // The modulo closes the sub-polygon: three points starting at index 4 give the edges 4-5, 5-6
    // and 6-4.
    for (size_t i = 0; i < size; ++i) visit(start + i, start + (i + 1) % size);
    start += size;
  }
}

EdgeLineIndex IndexEdges(const EdgeData& edges, ScanAxis axis) {
  EdgeLineIndex index;
  index.edges.reserve(edges.points.size());
  ForEachEdge(edges, [&](size_t from, size_t to) {
    const int64_t a = Coordinate(edges.points[from], axis), b = Coordinate(edges.points[to], axis);
    index.edges.push_back({uint32_t(from), uint32_t(to), std::min(a, b), std::max(a, b)});
  });
  std::stable_sort(
      index.edges.begin(), index.edges.end(),
      [](const EdgeLineIndex::Edge& a, const EdgeLineIndex::Edge& b) { return a.low < b.low; });
  for (size_t begin = 0; begin < index.edges.size(); begin += EdgeLineIndex::kBlock) {
    const size_t end = std::min(index.edges.size(), begin + EdgeLineIndex::kBlock);
    int64_t high = INT64_MIN;
    for (size_t i = begin; i < end; ++i) high = std::max(high, index.edges[i].high);
    index.blockHigh.push_back(high);
  }
  return index;
}

// Writes only the tables of the given axis, so it can run once for each axis without disturbing
// the other.
void Prepare(EdgeData& edges, ScanAxis axis) {
  std::vector<uint32_t>& sorted = axis == ScanAxis::Rows ? edges.byY : edges.byX;
  sorted = SortedIndices(edges.points, axis);
  (axis == ScanAxis::Rows ? edges.rowEdges : edges.columnEdges) = IndexEdges(edges, axis);
  if (edges.kind != EdgeKind::Polygon) return;
  std::vector<bool>& marks = axis == ScanAxis::Rows ? edges.passY : edges.passX;
  marks.assign(edges.points.size(), false);
  for (size_t i = 0; i < edges.subPolygonCount(); ++i) {
    // No stored starts means a single sub-polygon that begins at point 0.
    const size_t first = edges.subPolygonStarts.empty() ? 0 : edges.subPolygonStarts[i];
    MarkPassThrough(edges.SubPolygon(i), axis, marks, first);
  }
}

}  // namespace

// For two or more sub-polygons the starts hold one extra entry, the point count, so `i + 1` is
// valid for the last one too. Sizes 4 and 3 give 0, 4, 7, and sub-polygon 1 is points 4 to 6. The
// span borrows `points`.
std::span<const LongPoint> EdgeData::SubPolygon(size_t i) const {
  if (subPolygonStarts.empty()) return points;
  return std::span(points).subspan(subPolygonStarts[i],
                                   subPolygonStarts[i + 1] - subPolygonStarts[i]);
}

std::vector<bool> PassThroughMarks(const EdgeData& edges, ScanAxis axis) {
  if (edges.kind != EdgeKind::Polygon) return {};
  const std::vector<bool>& stored = edges.PassThrough(axis);
  // An axis that was not prepared has an empty vector, which cannot match since a built polygon
  // has at least one point. Its marks are then computed afresh on each call and not kept.
  if (stored.size() == edges.points.size()) return stored;
  std::vector<bool> marks(edges.points.size());
  for (size_t i = 0; i < edges.subPolygonCount(); ++i) {
    const size_t first = edges.subPolygonStarts.empty() ? 0 : edges.subPolygonStarts[i];
    MarkPassThrough(edges.SubPolygon(i), axis, marks, first);
  }
  return marks;
}

ScanAxis RequestScanAxis(const LongRect& bounds, bool allowVerticalScans) {
  // Widened first, as the distance between two 32-bit coordinates may not fit in 32 bits.
  const int64_t width = int64_t{bounds.right} - bounds.left;
  const int64_t height = int64_t{bounds.bottom} - bounds.top;
  // A square goes by rows: only bounds strictly taller than wide are scanned by columns.
  return allowVerticalScans && height > width ? ScanAxis::Columns : ScanAxis::Rows;
}

std::optional<EdgeData> BuildPolygonEdges(bool forRequest, const LongRect& bounds,
                                          std::span<const std::span<const LongPoint>> subPolygons,
                                          uint16_t value, bool allowVerticalScans) {
  size_t n = 0;
  for (const auto& sub : subPolygons) n += sub.size();
  const size_t count = subPolygons.size();
  // Point indices are 32-bit.
  if (n == 0 || n > UINT32_MAX) return std::nullopt;

  EdgeData edges{.kind = EdgeKind::Polygon, .value = value};
  edges.points.reserve(n);
  if (count >= 2) edges.subPolygonStarts.push_back(0);
  for (const auto& sub : subPolygons) {
    edges.points.insert(edges.points.end(), sub.begin(), sub.end());
    if (count >= 2) edges.subPolygonStarts.push_back(static_cast<uint32_t>(edges.points.size()));
  }
  // A request is scanned along one axis, settled by its bounds, so the other axis's tables are not
  // built. Otherwise both are, and `bounds` and `allowVerticalScans` have no effect.
  if (forRequest) {
    Prepare(edges, RequestScanAxis(bounds, allowVerticalScans));
  } else {
    Prepare(edges, ScanAxis::Columns);
    Prepare(edges, ScanAxis::Rows);
  }
  return edges;
}

std::optional<EdgeData> BuildPolylineEdges(std::span<const LongPoint> points, uint16_t value) {
  if (points.empty() || points.size() > UINT32_MAX) return std::nullopt;
  EdgeData edges{.kind = EdgeKind::Polyline, .value = value};
  edges.points.assign(points.begin(), points.end());
  Prepare(edges, ScanAxis::Columns);
  Prepare(edges, ScanAxis::Rows);
  return edges;
}

HatchSteps HatchStepsFor(const DeviceMetrics& device) {
  // `AddLines` divides by the step and advances by it, so a step of 0 must not get through.
  const auto atLeastOne = [](int64_t step) {
    return static_cast<int32_t>(std::clamp<int64_t>(step, 1, INT32_MAX));
  };
  HatchSteps steps;
  if (device.millimetresY > 0) {
    steps.horizontal = atLeastOne(MulDivRound(2, device.pixelsY, device.millimetresY));
  }
  if (device.millimetresX > 0) {
    // With 960 pixels over 254 mm the vertical step is 1920 / 254 = 7.56, rounded to 8. The
    // diagonal step, measured along x, is 31457280 / 2942590 = 10.69, cut to 10 by the integer
    // division.
    steps.vertical = atLeastOne(MulDivRound(2, device.pixelsX, device.millimetresX));
    // 2 mm times the square root of 2: 32768 / 11585.
    steps.diagonal =
        atLeastOne(int64_t{device.pixelsX} * 32768 / (int64_t{device.millimetresX} * 11585));
  }
  return steps;
}

namespace {

// The positions of lines `step` apart over [start, start + extent), centred.
template <typename Line>
bool AddLines(int64_t start, int64_t extent, int32_t step, size_t& budget, Line line) {
  // Half the remainder is taken off the first gap to even out the margins. From 0 over 20 with
  // step 8 the remainder is 4, so lines fall at 6 and 14, each 6 from its end.
  for (int64_t at = start + step - (extent % step) / 2; at < start + extent; at += step) {
    // The budget is shared by both directions of a grid; running out makes the caller drop the
    // whole hatch, not just the remaining lines.
    if (budget == 0) return false;
    --budget;
    line(at);
  }
  return true;
}

}  // namespace

std::optional<EdgeData> BuildHatchEdges(const LongRect& bounds, HatchType type,
                                        const HatchSteps& steps, uint16_t value) {
  if (type == HatchType::None || static_cast<uint8_t>(type) > 6) return std::nullopt;
  EdgeData edges{.kind = EdgeKind::HatchSegments, .value = value};
  const int64_t left = bounds.left, top = bounds.top;
  // Inverted bounds count as empty, and an extent of 0 yields no lines.
  const int64_t width = std::max<int64_t>(int64_t{bounds.right} - left, 0);
  const int64_t height = std::max<int64_t>(int64_t{bounds.bottom} - top, 0);
  size_t budget = kMaxHatchLines;
  const auto segment = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    // Diagonals start left of the bounds and may pass the 32-bit range; such coordinates are held
    // at its limit instead of wrapping.
    edges.points.push_back({Saturate<int32_t>(x1), Saturate<int32_t>(y1)});
    edges.points.push_back({Saturate<int32_t>(x2), Saturate<int32_t>(y2)});
  };
  const int64_t right = bounds.right, bottom = bounds.bottom;
  const bool horizontal = type == HatchType::Grid || type == HatchType::Horizontal;
  const bool vertical = type == HatchType::Grid || type == HatchType::Vertical;
  const bool rising = type == HatchType::Rising || type == HatchType::DiagonalGrid;
  const bool falling = type == HatchType::Falling || type == HatchType::DiagonalGrid;
  bool ok = true;
  if (horizontal) {
    ok = ok && AddLines(top, height, steps.horizontal, budget,
                        [&](int64_t y) { segment(left, y, right, y); });
  }
  if (vertical) {
    ok = ok && AddLines(left, width, steps.vertical, budget,
                        [&](int64_t x) { segment(x, top, x, bottom); });
  }
  // Diagonals cross the whole height, starting a height further left so that they cover the
  // bounds; the scan clips them.
  if (rising) {
    // With left 0, width 20, height 10 and step 6, starts range over -10 to 19 and the first is
    // -4. That line reaches the left edge at bottom - 4, covering a corner that starts from 0
    // onwards would leave bare.
    ok = ok && AddLines(left - height, width + height, steps.diagonal, budget,
                        [&](int64_t x) { segment(x, bottom, x + height, top); });
  }
  if (falling) {
    ok = ok && AddLines(left - height, width + height, steps.diagonal, budget,
                        [&](int64_t x) { segment(x, top, x + height, bottom); });
  }
  if (!ok) return std::nullopt;
  return edges;
}

}  // namespace crv
