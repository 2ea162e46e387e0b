// Scan conversion of integer poly-polygons into horizontal spans, by the alternate (even-odd) or
// the winding (nonzero) rule, under the half-open convention of GDI polygons (the right end and
// the bottom row are not painted) or the inclusive one (every pixel an edge passes through is).
// Half-open, a row through a vertex belongs to the segment below it and a shape ends above the
// row of a lowest vertex, so that shapes that share an edge share no pixel; horizontal edges
// then paint nothing of their own.
//
// Each sub-polygon is cut into y-monotone chains; on every row each chain that spans it gives the
// piece of edge that crosses it, and the pieces, sorted by x, pair up by the fill rule. A vertex
// that is not a local extreme lies inside exactly one chain, so none is counted twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geometry/point_rect.h"
#include "geometry/poly_polygon.h"

namespace crv {

// The most rows times chains one fill visits: beyond it a fill of a shape from a damaged file
// fails instead of running for hours.
inline constexpr int64_t kMaxFillWork = int64_t{1} << 28;

class CPolygonFiller {
 public:
  CPolygonFiller(bool winding, bool halfOpen) : winding_(winding), halfOpen_(halfOpen) {}
  virtual ~CPolygonFiller() = default;

  // Spans outside these rows are not produced (the device clip of the caller); rows inside come
  // out as they would without it.
  void SetClipRows(int32_t top, int32_t bottom) { clipRows_ = {top, bottom}; }

  // Calls `EmitSpan` for every span, rows in increasing y and the spans of a row in increasing x
  // (a sub-polygon lying on one row comes out on that row ahead of the others). False when
  // `EmitSpan` stopped the fill, memory ran out or the shape is beyond `kMaxFillWork`; the
  // filler can fill again either way.
  [[nodiscard]] bool FillPolyPolygon(const CPolyPolygon& pp);
  [[nodiscard]] bool FillPolyPolygon(std::span<const std::span<const LongPoint>> subPolygons);
  // One point list, not copied.
  [[nodiscard]] bool FillPolygon(std::span<const LongPoint> points);

  const LongRect& bounds() const { return bounds_; }

 protected:
  // The pixels left..right of row y, inclusive. False stops the fill.
  virtual bool EmitSpan(int32_t left, int32_t right, int32_t y) = 0;

 private:
  struct Chain {
    size_t start = 0;
    size_t end = 0;
  };
  // The y-monotone chains of one sub-polygon, consumed from their tops as the rows advance.
  struct ChainList {
    std::span<const LongPoint> points;
    std::vector<Chain> chains;
  };
  struct ActiveEdge {
    bool upward = false;  // the polygon runs toward smaller y along the edge
    int64_t xMin = 0;
    int64_t xMax = 0;
    size_t order = 0;      // of its chain among all chains: breaks ties of xMin, later ones first
    size_t scheduled = 0;  // the chain's index in schedule_
  };
  // A chain and the rows it spans, so that each row looks only at the chains that cross it.
  struct ScheduledChain {
    size_t sub = 0;
    size_t chain = 0;
    int64_t top = 0;
    int64_t bottom = 0;
    size_t order = 0;
  };
  struct Edge {
    bool upward = false;
    bool reachedEnd = false;
    int64_t xMin = 0;
    int64_t xMax = 0;
  };

  // The number of chains, counting one for a sub-polygon without any.
  size_t BuildChains();
  void SkipToRow(int64_t y);
  bool ScanRows(int64_t first, int64_t last);
  std::optional<Edge> EdgeAtRow(const ChainList& sub, const Chain& chain, int64_t y) const;
  // False when the chain gives no edge on this row after all.
  bool AdvanceChain(const ChainList& sub, Chain& chain, int64_t y, Edge& edge) const;
  void InsertActiveEdge(const Edge& edge, const ScheduledChain& chain, size_t scheduled);
  void SortActiveEdges();
  void ScheduleChains();
  bool EmitRowSpans(int64_t y);
  size_t SpanEnd(size_t i, int64_t& spanRight) const;
  bool EmitFlatPolygon(const ChainList& sub, int64_t y);
  void FreeWork();

  bool winding_;
  bool halfOpen_;
  std::optional<std::pair<int32_t, int32_t>> clipRows_;
  LongRect bounds_ = kEmptyLongRect;
  std::vector<ChainList> work_;
  std::vector<ActiveEdge> active_;
  std::vector<ScheduledChain> schedule_;  // by top row
  // Indices into schedule_ of the chains begun and not yet passed, kept in the x order of the
  // last row so that the next row's edges arrive nearly sorted.
  std::vector<size_t> live_;
  std::vector<size_t> idle_;  // live chains without an edge on the current row
  std::vector<size_t> flat_;  // sub-polygons without chains, by row
};

// The pixel range [low, high] that the segment (x1, y1)-(x2, y2) occupies on row y. `wide` (the
// inclusive convention) gives a shallow edge every pixel it passes through on the row; otherwise
// the nearest pixel.
struct EdgeRange {
  int32_t low = 0;
  int32_t high = 0;
  friend bool operator==(const EdgeRange&, const EdgeRange&) = default;
};
EdgeRange EdgeRangeAtY(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t y, bool wide);
// The same in 16 bits, for the square gradient engine; results keep their low 16 bits.
int16_t EdgeRangeAtY16(int16_t& low, int16_t& high, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                       int16_t y, bool wide);

}  // namespace crv
