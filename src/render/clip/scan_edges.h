// The edges of the objects of a region scan: the pixels an edge covers on each line, and the
// objects' edges as the scan brings them in and drops them line by line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/point_rect.h"
#include "render/clip/edge_data.h"
#include "render/clip/pixel_runs.h"
#include "render/clip/region_store.h"

namespace crv {

inline int64_t LineOf(LongPoint p, ScanAxis axis) { return axis == ScanAxis::Rows ? p.y : p.x; }
inline int64_t AlongOf(LongPoint p, ScanAxis axis) { return axis == ScanAxis::Rows ? p.x : p.y; }
inline int Sign(int64_t v) { return (v > 0) - (v < 0); }

enum class EdgeRole : uint8_t { Outline, Polyline, Hatch };

// How an edge shares its pixels out among the lines, as `EdgePixelsOnLine` does, worked out once
// for the whole scan.
struct EdgeShares {
  int64_t anchorLine = 0, anchorAlong = 0;
  int64_t big = 0, small = 0;  // the larger and the smaller of the edge's extents
  int64_t sign = 0;            // from the anchor toward the other end, along the minor axis
  bool runPerLine = false;     // its major axis runs along the lines
  bool narrow = false;         // its products fit in 64 bits on lines within 2^30
};

struct ScanEdge {
  LongPoint p, q;             // p is the edge's first vertex in polygon order
  int64_t low = 0, high = 0;  // the lines it reaches
  EdgeRole role = EdgeRole::Outline;
  int direction = 0;
  uint32_t index = 0;
  // Its crossing does not count on the line of its first vertex, which the outline passes
  // through: there only the arriving edge counts.
  bool skipFirstLine = false;
  EdgeShares shares;
};

struct Crossing {
  int64_t pixel;
  int direction;
};

// One object of the request, with its edges ordered for the scan.
struct ObjectScan {
  const ScanEntry* entry = nullptr;
  bool winding = false;
  std::vector<ScanEdge> edges;
  size_t cursor = 0;
  std::vector<size_t> active;
  // Every active edge reaches the lines up to this one (toward the scan's end): until the scan
  // passes it, none need be dropped.
  int64_t activeUntil = 0;
  // An edge that starts on the current line is active.
  bool startsHere = false;

  // The object on the current line: the pixels of each active edge, in the order of `active`,
  // and the runs they make.
  std::vector<PixelRun> edgeRuns;
  PixelRuns outline, polyline, hatch, inside, selected, smaller;
  std::vector<Crossing> crossings;
};

// How the edge p-q shares out its pixels among the lines of a scan along `axis`.
EdgeShares SharesOf(LongPoint p, LongPoint q, ScanAxis axis);
// The edge's pixels on `line`: those `EdgePixelsOnLine` gives, from the shares worked out once;
// `full` works them out afresh.
PixelRun PixelsOnLine(const ScanEdge& edge, int64_t line, ScanAxis axis, bool full);

// Brings in the edges that reach `line` and drops those it has passed; the number active.
// `line` moves toward the scan's end from call to call.
size_t AdvanceLine(ObjectScan& object, int64_t line, int lineStep);

// The pixels [first, last] along the line that the edge p-q covers on `line`, for an edge that
// reaches the line: scans by rows and by columns see the same pixels.
PixelRun EdgePixelsOnLine(LongPoint p, LongPoint q, int64_t line, ScanAxis axis);
// The last line, from `line` on toward greater lines, on which the edge p-q still covers the
// pixels it covers on `line`, were it to reach that far; `line` itself for an edge that moves on
// every line.
int64_t LastLineOfSameRun(LongPoint p, LongPoint q, int64_t line, ScanAxis axis);

}  // namespace crv
