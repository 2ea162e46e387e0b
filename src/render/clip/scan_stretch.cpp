#include "render/clip/scan_stretch.h"

#include <algorithm>
#include <utility>

namespace crv {

bool ScanStretch::Begin(std::span<const ObjectScan* const> objects, const PixelRun& universe,
                        ScanAxis axis) {
  edges_.clear(), objects_.clear(), shown_.clear();
  universe_ = universe;
  axis_ = axis;
  pairsOnly_ = true;
  for (const ObjectScan* object : objects) {
    const size_t n = object->active.size();
    if (n < 2) return false;
    const Object taken{.first = edges_.size(), .count = n, .winding = object->winding};
    int directions = 0;
    for (const size_t i : object->active) {
      const ScanEdge& edge = object->edges[i];
      if (edge.role != EdgeRole::Outline || edge.low == edge.high) return false;
      directions += edge.direction;
      edges_.push_back({.edge = &edge});
    }
    // Two edges close the interior between them when they cross the lines in turn.
    if (n == 2 && object->winding && directions != 0) return false;
    pairsOnly_ = pairsOnly_ && n == 2;
    objects_.push_back(taken);
  }
  for (Edge& e : edges_) e.until = INT64_MIN;
  return true;
}

bool ScanStretch::ObjectRuns(const Object& object, const PixelRun& window, PixelRuns& runs) {
  // Edges that lie apart in the order of their pixels make no run of their own: each is within
  // one that starts at the edge whose crossing opens the interior and ends at the one that
  // closes it again.
  Edge* const edges = edges_.data() + object.first;
  for (size_t j = 1; j < object.count; ++j) {
    for (size_t k = j; k > 0 && edges[k].run.first < edges[k - 1].run.first; --k)
      std::swap(edges[k], edges[k - 1]);
  }
  runs.clear();
  int sum = 0;
  int64_t start = 0;
  for (size_t j = 0; j < object.count; ++j) {
    const Edge& e = edges[j];
    if (j > 0 && e.run.first <= edges[j - 1].run.last + 1) return false;
    const bool inside = sum != 0;
    sum = object.winding ? sum + e.edge->direction : sum ^ 1;
    if (!inside && sum != 0) start = e.run.first;
    if (inside && sum == 0) {
      const PixelRun run{std::max(start, window.first), std::min(e.run.last, window.last)};
      if (run.first <= run.last) runs.push_back(run);
    }
  }
  return sum == 0;
}

bool ScanStretch::Line(int64_t line, int64_t last, int64_t& until) {
  until = last;
  // Walked by pointer: this runs wherever an edge moves.
  Edge* const edges = edges_.data();
  for (Edge *e = edges, *const end = e + edges_.size(); e != end; ++e) {
    if (e->until < line) {
      e->run = PixelsOnLine(*e->edge, line, axis_, false);
      e->until = LastLineOfSameRun(e->edge->p, e->edge->q, line, axis_);
    }
    until = std::min(until, e->until);
  }
  // Outline and interior of an object of two edges unite into the pixels from the first of
  // either edge to the last of either, wherever the two lie: where all such objects hold within
  // the universe is one run.
  PixelRun window = universe_;
  for (const Object& object : objects_) {
    if (object.count != 2) continue;
    const PixelRun &a = edges[object.first].run, &b = edges[object.first + 1].run;
    window.first = std::max(window.first, std::min(a.first, b.first));
    window.last = std::min(window.last, std::max(a.last, b.last));
  }
  if (window.first > window.last) {
    same_ = shown_.empty();
    shown_.clear();
    return true;
  }
  if (pairsOnly_) {
    same_ = shown_.size() == 1 && shown_[0] == window;
    shown_.resize(1);
    shown_[0] = window;
    return true;
  }
  bool started = false;
  for (const Object& object : objects_) {
    if (object.count == 2) continue;
    if (!started) {
      if (!ObjectRuns(object, window, made_)) return false;
      started = true;
      continue;
    }
    if (!ObjectRuns(object, window, runs_)) return false;
    IntersectRuns(made_, runs_, scratch_);
    std::swap(made_, scratch_);
  }
  same_ = made_ == shown_;
  std::swap(made_, shown_);
  return true;
}

}  // namespace crv
