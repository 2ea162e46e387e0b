// The outline of a region or of a drawing request laid out for scanning: its points, the order of
// its vertices along the scan axis, and which vertices the outline passes through (rather than
// turning back at). Also the hatch lines of hatched occluders. Built once per region and reused by
// every request that the region takes part in.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geometry/point_rect.h"

namespace crv {

enum class EdgeKind : uint16_t { Polygon = 0, Polyline = 1, HatchSegments = 2 };

// The axis along which the scan steps: rows (by y) or columns (by x).
enum class ScanAxis : uint8_t { Rows = 0, Columns = 1 };

// The hatch lines one occluder may have; a hatch of more is refused.
inline constexpr size_t kMaxHatchLines = 4094;

// The edges of a polygon or polyline as a scan along one axis meets them: ordered by the first
// line each reaches, with the furthest line reached by any edge of each block of `kBlock`, so that
// a scan of a few lines finds its edges without visiting all the others.
struct EdgeLineIndex {
  static constexpr size_t kBlock = 64;
  struct Edge {
    uint32_t from, to;  // point indices; `from` is the edge's number
    int64_t low, high;  // the lines it reaches
  };
  std::vector<Edge> edges;
  std::vector<int64_t> blockHigh;

  bool empty() const { return edges.empty(); }
  // Calls `visit` with each edge that reaches a line from `first` to `last`, by its first line.
  template <class Visit>
  void ForEachOnLines(int64_t first, int64_t last, Visit visit) const {
    for (size_t block = 0; block * kBlock < edges.size(); ++block) {
      const size_t begin = block * kBlock, end = std::min(edges.size(), begin + kBlock);
      if (edges[begin].low > last) return;
      if (blockHigh[block] < first) continue;
      for (size_t i = begin; i < end; ++i) {
        if (edges[i].low > last) return;
        if (edges[i].high >= first) visit(edges[i]);
      }
    }
  }
};

struct EdgeData {
  EdgeKind kind = EdgeKind::Polygon;
  // Whatever the creator passed; the scan hands it back.
  uint16_t value = 0;
  // Polygons: the sub-polygons one after another; polylines: the points; hatch segments: two
  // points per line.
  std::vector<LongPoint> points;
  // Polygons of two or more sub-polygons: 0, then the running totals of the sub-polygon sizes.
  std::vector<uint32_t> subPolygonStarts;
  // The point indices sorted by y and by x; only those of the prepared axes are filled.
  std::vector<uint32_t> byY;
  std::vector<uint32_t> byX;
  // Polygons and polylines, per prepared axis.
  EdgeLineIndex rowEdges;
  EdgeLineIndex columnEdges;
  // Polygons: per prepared axis, true for a vertex the outline passes through, false for a local
  // extreme.
  std::vector<bool> passY;
  std::vector<bool> passX;

  size_t subPolygonCount() const {
    return subPolygonStarts.empty() ? (points.empty() ? 0 : 1) : subPolygonStarts.size() - 1;
  }
  // The points of sub-polygon i.
  std::span<const LongPoint> SubPolygon(size_t i) const;
  const std::vector<bool>& PassThrough(ScanAxis axis) const {
    return axis == ScanAxis::Rows ? passY : passX;
  }
  const EdgeLineIndex& EdgesAlong(ScanAxis axis) const {
    return axis == ScanAxis::Rows ? rowEdges : columnEdges;
  }
};

// The pass-through marks of a polygon along `axis`: the stored ones, or made afresh when the
// data was prepared along the other axis only.
std::vector<bool> PassThroughMarks(const EdgeData& edges, ScanAxis axis);

// The axis a whole request is scanned along: columns only when vertical scans are allowed and the
// bounds are taller than wide.
ScanAxis RequestScanAxis(const LongRect& bounds, bool allowVerticalScans);

// A request (`forRequest`) is scanned at once along one axis, so only that axis is prepared;
// a stored region is prepared along both. Nothing when there are no points.
std::optional<EdgeData> BuildPolygonEdges(bool forRequest, const LongRect& bounds,
                                          std::span<const std::span<const LongPoint>> subPolygons,
                                          uint16_t value, bool allowVerticalScans);
// Both axes always: a polyline's segments are scanned one by one, each along its own axis.
std::optional<EdgeData> BuildPolylineEdges(std::span<const LongPoint> points, uint16_t value);

// The hatch types of occluders.
enum class HatchType : uint8_t {
  None = 0,
  Rising = 1,  // diagonals at 45 degrees
  Grid = 2,    // vertical and horizontal
  DiagonalGrid = 3,
  Falling = 4,  // diagonals at 135 degrees
  Horizontal = 5,
  Vertical = 6,
};

// The device's pixel extents and physical size in millimetres, which set the 2 mm spacing.
struct DeviceMetrics {
  int32_t pixelsX = 0;
  int32_t pixelsY = 0;
  int32_t millimetresX = 0;
  int32_t millimetresY = 0;
};

struct HatchSteps {
  int32_t horizontal = 1;  // between horizontal lines, along y
  int32_t vertical = 1;    // between vertical lines, along x
  int32_t diagonal = 1;    // between diagonals, along x
};
// A device without a physical size, or so coarse that the spacing comes to 0, steps by 1 pixel.
HatchSteps HatchStepsFor(const DeviceMetrics& device);

// The hatch lines of `type` over `bounds`, one segment of two points each, centred in the bounds.
// Nothing for type 0, unknown types, or more lines than the data may hold.
std::optional<EdgeData> BuildHatchEdges(const LongRect& bounds, HatchType type,
                                        const HatchSteps& steps, uint16_t value);

}  // namespace crv
