#include "raster/polygon_filler.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "base/arithmetic.h"
#include "geometry/point_kernels.h"

namespace crv {
namespace {

struct Range {
  int64_t low, high;
};

// The offsets of the range from the end it is measured from, in the integer type T.
template <class T>
Range Offsets(T dx, T dy, T dist, bool shallowWide) {
  if (shallowWide) {
    return {static_cast<int64_t>(dist * (dx + 1) / (dy + 1)),
            static_cast<int64_t>((dist + 1) * (dx + 1) / (dy + 1) - 1)};
  }
  const auto nearest = static_cast<int64_t>((dx * dist + dy / 2) / dy);
  return {nearest, nearest};
}

// The range on row y, in exact arithmetic: 64 bits unless the edge spans more than 2^31 units,
// when the products need up to 65.
Range EdgeRangeWide(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t y, bool wide) {
  if (y1 == y2) return {std::min(x1, x2), std::max(x1, x2)};
  const int64_t dy = std::abs(y2 - y1);
  const int64_t dx = std::abs(x2 - x1);
  // Measured from the end with the smaller x when the edge runs up, the larger x otherwise.
  const int64_t yRef = (y1 > y2 && x1 < x2) || (y1 <= y2 && x1 > x2) ? y1 : y2;
  const int64_t dist = std::abs(y - yRef);
  constexpr int64_t kNarrow = int64_t{1} << 31;
  const bool shallowWide = dy < dx && wide;
  const Range r = dx < kNarrow && dy < kNarrow && dist < kNarrow
                      ? Offsets<int64_t>(dx, dy, dist, shallowWide)
                      : Offsets<Int128>(dx, dy, dist, shallowWide);
  if (y1 > y2) return {std::min(x1, x2) + r.low, std::min(x1, x2) + r.high};
  return {std::max(x1, x2) - r.high, std::max(x1, x2) - r.low};
}

// Neighbouring indices of a closed list of n points.
size_t Previous(size_t i, size_t n) { return i == 0 ? n - 1 : i - 1; }
size_t Next(size_t i, size_t n) { return i + 1 == n ? 0 : i + 1; }

int Direction(std::span<const LongPoint> p, size_t k) {
  const size_t n = p.size();
  const int32_t from = p[k % n].y, to = p[(k + 1) % n].y;
  return from > to ? 1 : from < to ? -1 : 0;
}

// The turning vertices of one closed point list: the first once, every later one twice (it ends
// one chain and starts the next), and the first again to close the last chain.
struct MonotoneChainWork {
  std::span<const LongPoint> points;
  std::vector<size_t> indices;
};

// The chains of one closed point list: its maximal runs between local extremes of y. A
// horizontal run at a turn ends the chain that arrives at it.
std::vector<std::pair<size_t, size_t>> SplitMonotoneChains(std::span<const LongPoint> p) {
  const size_t n = p.size();
  MonotoneChainWork work{p, {}};
  size_t k = 0;
  while (k < n && Direction(p, k) == 0) ++k;
  if (k == n) return {};
  int current = Direction(p, k);
  for (size_t cursor = k + 1; cursor <= n;) {
    size_t d = cursor;
    while (Direction(p, d) == 0) ++d;
    if (Direction(p, d) != current) {
      work.indices.push_back(d % n);
      if (work.indices.size() > 1) work.indices.push_back(d % n);
      current = Direction(p, d);
    }
    cursor = d + 1;
  }
  work.indices.push_back(work.indices.front());
  std::vector<std::pair<size_t, size_t>> chains;
  for (size_t i = 0; i + 1 < work.indices.size(); i += 2) {
    chains.emplace_back(work.indices[i], work.indices[i + 1]);
  }
  return chains;
}

}  // namespace

EdgeRange EdgeRangeAtY(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t y, bool wide) {
  const Range r = EdgeRangeWide(x1, y1, x2, y2, y, wide);
  return {Saturate<int32_t>(r.low), Saturate<int32_t>(r.high)};
}

int16_t EdgeRangeAtY16(int16_t& low, int16_t& high, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                       int16_t y, bool wide) {
  const Range r = EdgeRangeWide(x1, y1, x2, y2, y, wide);
  low = Wrap<int16_t>(r.low);
  high = Wrap<int16_t>(r.high);
  return low;
}

bool CPolygonFiller::FillPolyPolygon(const CPolyPolygon& pp) {
  std::vector<std::span<const LongPoint>> views(pp.subpolygons.begin(), pp.subpolygons.end());
  return FillPolyPolygon(views);
}

bool CPolygonFiller::FillPolygon(std::span<const LongPoint> points) {
  const std::span<const LongPoint> one[] = {points};
  return FillPolyPolygon(one);
}

bool CPolygonFiller::FillPolyPolygon(std::span<const std::span<const LongPoint>> subPolygons) {
  bounds_ = kEmptyLongRect;
  for (const auto& sub : subPolygons) ExtendRectByPoints(bounds_, sub);
  int64_t first = bounds_.top;
  int64_t last = int64_t{bounds_.bottom} - (halfOpen_ ? 1 : 0);
  if (clipRows_) {
    first = std::max<int64_t>(first, clipRows_->first);
    last = std::min<int64_t>(last, clipRows_->second);
  }
  bool done = false;
  try {
    work_.reserve(subPolygons.size());
    for (const auto& sub : subPolygons) work_.push_back({sub, {}});
    // Rows times chains bound the work: a shape beyond the limit is refused, not scanned.
    const int64_t rows = std::max<int64_t>(0, last - first + 1);
    const auto chains = static_cast<int64_t>(std::max<size_t>(BuildChains(), 1));
    if (rows <= kMaxFillWork / chains) {
      SkipToRow(first);
      done = ScanRows(first, last);
    }
  } catch (const std::bad_alloc&) {
    done = false;
  }
  FreeWork();
  return done;
}

void CPolygonFiller::FreeWork() {
  work_.clear();
  active_.clear();
  schedule_.clear();
  live_.clear();
  idle_.clear();
  flat_.clear();
}

size_t CPolygonFiller::BuildChains() {
  size_t chains = 0;
  for (ChainList& sub : work_) {
    for (const auto& [start, end] : SplitMonotoneChains(sub.points)) {
      sub.chains.push_back({start, end});
    }
    // A sub-polygon without chains is still looked at on every row.
    chains += std::max<size_t>(sub.chains.size(), 1);
  }
  active_.reserve(16);
  return chains;
}

// Chains are consumed from their tops as the rows advance. Starting below the top of the shape,
// the segments that lie wholly above the first row are passed over at once.
void CPolygonFiller::SkipToRow(int64_t y) {
  for (ChainList& sub : work_) {
    const auto p = sub.points;
    const size_t n = p.size();
    for (Chain& chain : sub.chains) {
      if (p[chain.end].y < p[chain.start].y) {
        while (chain.end != chain.start && p[Previous(chain.end, n)].y < y) {
          chain.end = Previous(chain.end, n);
        }
      } else {
        while (chain.start != chain.end && p[Next(chain.start, n)].y < y) {
          chain.start = Next(chain.start, n);
        }
      }
    }
  }
}

void CPolygonFiller::ScheduleChains() {
  schedule_.clear();
  flat_.clear();
  for (size_t s = 0; s < work_.size(); ++s) {
    const ChainList& sub = work_[s];
    if (sub.chains.empty() && !sub.points.empty()) flat_.push_back(s);
    for (size_t c = 0; c < sub.chains.size(); ++c) {
      const int64_t a = sub.points[sub.chains[c].start].y, b = sub.points[sub.chains[c].end].y;
      schedule_.push_back({s, c, std::min(a, b), std::max(a, b), schedule_.size()});
    }
  }
  std::stable_sort(schedule_.begin(), schedule_.end(),
                   [](const ScheduledChain& a, const ScheduledChain& b) { return a.top < b.top; });
  std::stable_sort(flat_.begin(), flat_.end(),
                   [&](size_t a, size_t b) { return work_[a].points[0].y < work_[b].points[0].y; });
}

bool CPolygonFiller::ScanRows(int64_t first, int64_t last) {
  ScheduleChains();
  live_.clear();
  size_t nextChain = 0, nextFlat = 0;
  while (nextFlat < flat_.size() && work_[flat_[nextFlat]].points[0].y < first) ++nextFlat;
  for (int64_t y = first; y <= last; ++y) {
    // A sub-polygon on one row is a span of its own, inclusive only.
    for (; nextFlat < flat_.size() && work_[flat_[nextFlat]].points[0].y == y; ++nextFlat) {
      if (!halfOpen_ && !EmitFlatPolygon(work_[flat_[nextFlat]], y)) return false;
    }
    std::erase_if(live_, [&](size_t i) { return schedule_[i].bottom < y; });
    while (nextChain < schedule_.size() && schedule_[nextChain].top <= y)
      live_.push_back(nextChain++);
    active_.clear();
    idle_.clear();
    for (const size_t i : live_) {
      const ScheduledChain& scheduled = schedule_[i];
      const ChainList& sub = work_[scheduled.sub];
      Chain& chain = work_[scheduled.sub].chains[scheduled.chain];
      std::optional<Edge> edge = EdgeAtRow(sub, chain, y);
      if (edge && (!edge->reachedEnd || AdvanceChain(sub, chain, y, *edge))) {
        InsertActiveEdge(*edge, scheduled, i);
      } else {
        idle_.push_back(i);
      }
    }
    SortActiveEdges();
    if (!EmitRowSpans(y)) return false;
  }
  return true;
}

std::optional<CPolygonFiller::Edge> CPolygonFiller::EdgeAtRow(const ChainList& sub,
                                                              const Chain& chain, int64_t y) const {
  if (chain.start == chain.end) return std::nullopt;
  const auto p = sub.points;
  const size_t n = p.size();
  size_t from = 0, to = 0;
  Edge edge;
  if (p[chain.end].y <= y && y <= p[chain.start].y) {
    // Climbing along the indices: the topmost segment is the last one.
    from = Previous(chain.end, n);
    to = chain.end;
    edge.upward = true;
    edge.reachedEnd = y == p[from].y;
  } else if (p[chain.start].y <= y && y <= p[chain.end].y) {
    from = chain.start;
    to = Next(chain.start, n);
    edge.reachedEnd = y == p[to].y;
  } else {
    return std::nullopt;
  }
  // The range is measured from one end of the segment, which end depending on its direction, so
  // that a half on one side of a shared edge rounds up and on the other down. Half-open, where
  // shapes that share an edge must share no pixel and leave none between them, each segment is
  // taken from its upper end whichever way its polygon runs.
  if (halfOpen_ && p[from].y > p[to].y) std::swap(from, to);
  const Range r = EdgeRangeWide(p[from].x, p[from].y, p[to].x, p[to].y, y, !halfOpen_);
  edge.xMin = r.low;
  edge.xMax = r.high;
  return edge;
}

// The edge's lower end lies on this row: the chain moves past every point on the row and
// continues with the next segment down. Inclusive, the row takes the pixels of both segments
// and of every point passed; half-open, it belongs to the lower segment alone, and a chain that
// ends here (at a lowest vertex) gives no edge.
bool CPolygonFiller::AdvanceChain(const ChainList& sub, Chain& chain, int64_t y, Edge& edge) const {
  const auto p = sub.points;
  const size_t n = p.size();
  const auto widen = [&](const LongPoint& q) {
    edge.xMin = std::min<int64_t>(edge.xMin, q.x);
    edge.xMax = std::max<int64_t>(edge.xMax, q.x);
  };
  if (edge.upward) {
    while (chain.end != chain.start && p[Previous(chain.end, n)].y == y) {
      chain.end = Previous(chain.end, n);
      widen(p[chain.end]);
    }
  } else {
    while (chain.start != chain.end && p[Next(chain.start, n)].y == y) {
      chain.start = Next(chain.start, n);
      widen(p[chain.start]);
    }
  }
  const std::optional<Edge> next = EdgeAtRow(sub, chain, y);
  if (halfOpen_) {
    if (!next) return false;
    edge.xMin = next->xMin;
    edge.xMax = next->xMax;
    return true;
  }
  if (next) {
    edge.xMin = std::min(edge.xMin, next->xMin);
    edge.xMax = std::max(edge.xMax, next->xMax);
  }
  return true;
}

void CPolygonFiller::InsertActiveEdge(const Edge& edge, const ScheduledChain& chain,
                                      size_t scheduled) {
  active_.push_back({edge.upward, edge.xMin, edge.xMax, chain.order, scheduled});
}

// In x order; of equal xMin the later chain first, as inserting each edge before the first
// record whose xMin is not smaller would give. The edges come in the order of the last row, so
// an insertion sort has little to move; the live chains then take the new order.
void CPolygonFiller::SortActiveEdges() {
  const auto before = [](const ActiveEdge& a, const ActiveEdge& b) {
    return a.xMin != b.xMin ? a.xMin < b.xMin : a.order > b.order;
  };
  for (size_t i = 1; i < active_.size(); ++i) {
    const ActiveEdge edge = active_[i];
    size_t j = i;
    for (; j > 0 && before(edge, active_[j - 1]); --j) active_[j] = active_[j - 1];
    active_[j] = edge;
  }
  // Chains without an edge on this row go last.
  live_.clear();
  for (const ActiveEdge& edge : active_) live_.push_back(edge.scheduled);
  live_.insert(live_.end(), idle_.begin(), idle_.end());
}

bool CPolygonFiller::EmitRowSpans(int64_t y) {
  size_t i = 0;
  while (i < active_.size()) {
    const int64_t left = active_[i].xMin;
    int64_t right = -2147483647;
    int64_t spanRight = active_[i].xMax;
    do {
      // The opening edge's own pixels belong to the span too.
      spanRight = std::max(spanRight, active_[i].xMax);
      i = SpanEnd(i, spanRight);
      right = std::max(right, spanRight);
    } while (i < active_.size() && active_[i].xMin <= right);
    if (halfOpen_) {
      --right;
      if (right < left) continue;
    }
    if (!EmitSpan(Saturate<int32_t>(left), Saturate<int32_t>(right), static_cast<int32_t>(y))) {
      return false;
    }
  }
  return true;
}

size_t CPolygonFiller::SpanEnd(size_t i, int64_t& spanRight) const {
  size_t closing = i + 1;
  if (winding_) {
    int counter = 1;
    for (size_t k = i + 1; k < active_.size(); ++k) {
      counter += active_[k].upward == active_[i].upward ? 1 : -1;
      closing = k;
      if (counter == 0) break;
      // Inclusive, an edge inside the span that reaches past the closing edge keeps its pixels.
      if (!halfOpen_) spanRight = std::max(spanRight, active_[k].xMax);
    }
  }
  // A row always crosses an even number of edges; should one be missing, the span ends with the
  // last edge instead of past the table.
  closing = std::min(closing, active_.size() - 1);
  spanRight = std::max(spanRight, active_[closing].xMax);
  return closing + 1;
}

bool CPolygonFiller::EmitFlatPolygon(const ChainList& sub, int64_t y) {
  const LongRect r = PointsBounds(sub.points);
  return EmitSpan(r.left, r.right, static_cast<int32_t>(y));
}

}  // namespace crv
