#include "render/clip/region_scan.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "base/arithmetic.h"
#include "render/clip/scan_stretch.h"

namespace crv {
namespace {

// Sorted, disjoint, non-touching pixel ranges of one line.
using Runs = PixelRuns;

// Where an interior open at the end of a line's crossings ends: beyond every pixel.
constexpr int64_t kEndOfLine = INT64_MAX / 4;

void AddEdge(ObjectScan& object, LongPoint p, LongPoint q, EdgeRole role, uint32_t index,
             bool passThrough, ScanAxis axis) {
  if (p == q) return;
  const int64_t a = LineOf(p, axis), b = LineOf(q, axis);
  ScanEdge edge{
      .p = p, .q = q, .low = std::min(a, b), .high = std::max(a, b), .role = role, .index = index};
  if (role == EdgeRole::Outline) {
    edge.direction = Sign(b - a);
    edge.skipFirstLine = passThrough;
  }
  edge.shares = SharesOf(p, q, axis);
  object.edges.push_back(edge);
}

bool IsSelected(const ScanParameters& parameters, uint32_t index) {
  return !(parameters.flags & kDrawSegment) || parameters.allSegmentEdges ||
         index == parameters.selectedEdge;
}

// The edges of the polygon or polyline that reach the lines from `firstLine` to `lastLine`; the
// others play no part in the scan.
void BuildOutlineEdges(ObjectScan& object, const EdgeData& data, ScanAxis axis,
                       const ScanParameters& parameters, int64_t firstLine, int64_t lastLine) {
  const bool isRequest = object.entry->kind == ScanEntryKind::Request;
  const auto& points = data.points;
  const bool polygon = data.kind == EdgeKind::Polygon;
  // The stored marks when the data was prepared along this axis.
  const std::vector<bool>& stored = data.PassThrough(axis);
  std::vector<bool> made;
  if (polygon && stored.size() != points.size()) made = PassThroughMarks(data, axis);
  const std::vector<bool>& pass = stored.size() == points.size() ? stored : made;
  const auto add = [&](size_t from, size_t to) {
    const int64_t a = LineOf(points[from], axis), b = LineOf(points[to], axis);
    if (std::max(a, b) < firstLine || std::min(a, b) > lastLine) return;
    if (polygon) {
      AddEdge(object, points[from], points[to], EdgeRole::Outline, uint32_t(from), pass[from],
              axis);
    } else if (!isRequest || IsSelected(parameters, uint32_t(from))) {
      AddEdge(object, points[from], points[to], EdgeRole::Polyline, uint32_t(from), false, axis);
    }
  };
  if (const EdgeLineIndex& index = data.EdgesAlong(axis); !index.empty()) {
    index.ForEachOnLines(firstLine, lastLine,
                         [&](const EdgeLineIndex::Edge& edge) { add(edge.from, edge.to); });
    return;
  }
  if (!polygon) {
    for (size_t i = 0; i + 1 < points.size(); ++i) add(i, i + 1);
    return;
  }
  for (size_t s = 0, start = 0; s < data.subPolygonCount(); ++s) {
    const size_t n = data.SubPolygon(s).size();
    for (size_t i = 0; i < n; ++i) add(start + i, start + (i + 1) % n);
    start += n;
  }
}

void BuildEdges(ObjectScan& object, ScanAxis axis, const ScanParameters& parameters,
                int64_t firstLine, int64_t lastLine) {
  const ScanEntry& entry = *object.entry;
  const bool isRequest = entry.kind == ScanEntryKind::Request;
  if (const EdgeData* data = entry.edges)
    BuildOutlineEdges(object, *data, axis, parameters, firstLine, lastLine);
  // The request's hatch shows only when asked for; occluders' hatch always hides.
  const bool hatch = !isRequest || (parameters.flags & kDrawHatch);
  if (const EdgeData* lines = entry.hatchSegments; lines && hatch) {
    for (size_t k = 0; 2 * k + 1 < lines->points.size(); ++k) {
      if (isRequest && !IsSelected(parameters, uint32_t(k))) continue;
      AddEdge(object, lines->points[2 * k], lines->points[2 * k + 1], EdgeRole::Hatch, uint32_t(k),
              false, axis);
    }
  }
  // Edges come into the scan in the order it meets them.
  if (parameters.lineStep > 0) {
    std::sort(object.edges.begin(), object.edges.end(),
              [](const ScanEdge& a, const ScanEdge& b) { return a.low < b.low; });
  } else {
    std::sort(object.edges.begin(), object.edges.end(),
              [](const ScanEdge& a, const ScanEdge& b) { return a.high > b.high; });
  }
}

// `sorted`: the crossings are known to be in order of their pixels.
void InsideRuns(std::vector<Crossing>& crossings, bool sorted, bool winding, Runs& runs) {
  const auto before = [](const Crossing& a, const Crossing& b) { return a.pixel < b.pixel; };
  if (!sorted && !std::is_sorted(crossings.begin(), crossings.end(), before))
    std::sort(crossings.begin(), crossings.end(), before);
  // Each interior run starts at a crossing.
  runs.resize(crossings.size() + 1);
  PixelRun *const begin = runs.data(), *o = begin;
  int64_t sum = 0, start = 0;
  bool inside = false;
  for (const Crossing *c = crossings.data(), *const end = c + crossings.size(); c != end;) {
    const int64_t pixel = c->pixel;
    for (; c != end && c->pixel == pixel; ++c) sum = winding ? sum + c->direction : sum ^ 1;
    const bool now = sum != 0;
    if (now && !inside) start = pixel;
    if (!now && inside && pixel - 1 >= start) *o++ = {start, pixel - 1};
    inside = now;
  }
  if (inside) *o++ = {start, kEndOfLine};
  runs.resize(size_t(o - begin));
}

// Whether the edge's crossing counts on `line`: a level edge has none, and one whose first vertex
// the outline passes through does not count there.
bool Crosses(const ScanEdge& edge, int64_t line, ScanAxis axis) {
  return edge.role == EdgeRole::Outline && edge.low != edge.high &&
         !(edge.skipFirstLine && line == LineOf(edge.p, axis));
}

// The object's outline and interior on `line` when its active edges are two outline edges that
// cross the lines, as a band's or a convex shape's are: what the general way makes of them,
// without sorting. False, with nothing changed, for any other object.
bool ScanTwoEdgeLine(ObjectScan& object, int64_t line, ScanAxis axis) {
  if (object.active.size() != 2) return false;
  const ScanEdge& a = object.edges[object.active[0]];
  const ScanEdge& b = object.edges[object.active[1]];
  if (a.role != EdgeRole::Outline || b.role != EdgeRole::Outline || a.low == a.high ||
      b.low == b.high)
    return false;
  object.polyline.clear(), object.hatch.clear(), object.selected.clear(), object.smaller.clear();
  const PixelRun ra = PixelsOnLine(a, line, axis, false);
  const PixelRun rb = PixelsOnLine(b, line, axis, false);
  object.edgeRuns.assign({ra, rb});
  Runs& outline = object.outline;
  outline.clear();
  if (ra.first > rb.first) {
    outline.push_back(rb);
    if (ra.first <= rb.last + 1) {
      outline.back().last = std::max(rb.last, ra.last);
    } else {
      outline.push_back(ra);
    }
  } else {
    outline.push_back(ra);
    if (rb.first <= ra.last + 1) {
      outline.back().last = std::max(ra.last, rb.last);
    } else {
      outline.push_back(rb);
    }
  }
  // Each counted crossing lies on its edge's last pixel. One alone opens the interior to the end
  // of the line; two close it again unless they fall together (alternate rule) or, by the
  // winding rule, their directions add to anything but zero.
  const bool countsA = Crosses(a, line, axis), countsB = Crosses(b, line, axis);
  Runs& inside = object.inside;
  inside.clear();
  if (countsA && countsB) {
    const int64_t low = std::min(ra.last, rb.last), high = std::max(ra.last, rb.last);
    const bool closes = object.winding ? a.direction + b.direction == 0 : true;
    if (!closes) {
      inside.push_back({low, kEndOfLine});
    } else if (low < high) {
      inside.push_back({low, high - 1});
    }
  } else if (countsA || countsB) {
    inside.push_back({countsA ? ra.last : rb.last, kEndOfLine});
  }
  return true;
}

// The object's edge runs and interior on `line`.
void ScanObjectLine(ObjectScan& object, int64_t line, ScanAxis axis,
                    const ScanParameters& parameters) {
  const bool isRequest = object.entry->kind == ScanEntryKind::Request;
  const bool segment = isRequest && (parameters.flags & kDrawSegment);
  if (!segment && !parameters.everyLineInFull && ScanTwoEdgeLine(object, line, axis)) return;
  object.selected.clear(), object.smaller.clear();
  // Segment mode picks its edges from the polyline, the outline, or else the hatch.
  const EdgeRole segmentRole = object.entry->polyline                   ? EdgeRole::Polyline
                               : (parameters.flags & kDrawOutline) != 0 ? EdgeRole::Outline
                                                                        : EdgeRole::Hatch;
  // Walked by pointer, and written into room made beforehand: this runs for every object on
  // every line.
  const size_t n = object.active.size();
  size_t* const active = object.active.data();
  const ScanEdge* const edges = object.edges.data();
  object.edgeRuns.resize(n);
  PixelRun* const edgeRuns = object.edgeRuns.data();
  bool outlineOnly = true;
  for (size_t j = 0; j < n; ++j) {
    const ScanEdge& edge = edges[active[j]];
    edgeRuns[j] = PixelsOnLine(edge, line, axis, parameters.everyLineInFull);
    outlineOnly = outlineOnly && edge.role == EdgeRole::Outline;
  }
  // Active edges kept in the order of their pixels, which changes little from line to line,
  // give runs and crossings that need no sorting: when their runs lie apart, every list below
  // takes them in order and is already sorted, disjoint and non-touching.
  bool apart = false;
  if (!parameters.everyLineInFull) {
    apart = true;
    for (size_t j = 1; j < n; ++j) {
      for (size_t k = j; k > 0 && edgeRuns[k].first < edgeRuns[k - 1].first; --k) {
        std::swap(edgeRuns[k], edgeRuns[k - 1]);
        std::swap(active[k], active[k - 1]);
      }
    }
    for (size_t j = 1; j < n && apart; ++j) apart = edgeRuns[j].first > edgeRuns[j - 1].last + 1;
  }
  // Room for every role's runs; most objects have only outline edges.
  object.outline.resize(n);
  object.polyline.resize(outlineOnly ? 0 : n), object.hatch.resize(outlineOnly ? 0 : n);
  object.crossings.resize(n);
  PixelRun* ends[] = {object.outline.data(), object.polyline.data(), object.hatch.data()};
  Crossing *const crossings = object.crossings.data(), *crossing = crossings;
  for (size_t j = 0; j < n; ++j) {
    const ScanEdge& edge = edges[active[j]];
    const PixelRun& run = edgeRuns[j];
    *ends[size_t(edge.role)]++ = run;
    if (segment && edge.role == segmentRole) {
      if (edge.index == parameters.selectedEdge) object.selected.push_back(run);
      if (edge.index < parameters.selectedEdge) object.smaller.push_back(run);
    }
    if (Crosses(edge, line, axis)) *crossing++ = {run.last, edge.direction};
  }
  object.outline.resize(size_t(ends[0] - object.outline.data()));
  object.polyline.resize(size_t(ends[1] - object.polyline.data()));
  object.hatch.resize(size_t(ends[2] - object.hatch.data()));
  object.crossings.resize(size_t(crossing - crossings));
  if (!apart) {
    for (Runs* runs :
         {&object.outline, &object.polyline, &object.hatch, &object.selected, &object.smaller}) {
      NormaliseRuns(*runs);
    }
  }
  InsideRuns(object.crossings, apart, object.winding, object.inside);
}

// Where the request shows on the line, before occluders and the clip; `t1` and `t2` are scratch.
void RequestVisible(const ObjectScan& request, const ScanParameters& parameters, Runs& visible,
                    Runs& t1, Runs& t2) {
  const uint16_t flags = parameters.flags;
  // A fill with its boundary pixels and no hatch shows its outline and its interior.
  if ((flags & (kDrawSegment | kDrawOutline | kDrawInterior)) == (kDrawOutline | kDrawInterior) &&
      !request.entry->polyline && request.hatch.empty() && !parameters.everyLineInFull) {
    UniteRuns(request.outline, request.inside, visible);
    return;
  }
  visible.clear();
  if (flags & kDrawSegment) {
    SubtractRuns(request.selected, request.smaller, t1);
    if (request.entry->polyline || (flags & kDrawOutline)) {
      AddRuns(visible, t1);
    } else if (flags & kDrawHatch) {
      IntersectRuns(t1, request.inside, t2);
      AddRuns(visible, t2);
    }
  } else {
    if (request.entry->polyline) AddRuns(visible, request.polyline);
    if (flags & kDrawOutline) AddRuns(visible, request.outline);
    if (flags & kDrawHatch) {
      IntersectRuns(request.hatch, request.inside, t1);
      SubtractRuns(t1, request.outline, t2);
      AddRuns(visible, t2);
    }
  }
  if (flags & kDrawInterior) {
    SubtractRuns(request.inside, request.outline, t1);
    SubtractRuns(t1, request.hatch, t2);
    AddRuns(visible, t2);
  }
}

// What an occluder hides: its edges, its hatch inside it and, when filled, its interior.
void Hidden(const ObjectScan& occluder, Runs& hidden, Runs& scratch) {
  if (occluder.entry->polyline) {
    hidden.assign(occluder.polyline.begin(), occluder.polyline.end());
    return;
  }
  IntersectRuns(occluder.hatch, occluder.inside, scratch);
  UniteRuns(occluder.outline, scratch, hidden);
  if (occluder.entry->filled) AddRuns(hidden, occluder.inside);
}

class ClipTree {
 public:
  ClipTree(std::span<const ClipNode> nodes, int16_t root) : nodes_(nodes), root_(root) {
    if (root < 0 || size_t(root) >= nodes.size()) return;
    // The nodes below the root; operands are always made before the nodes that use them.
    reachable_.assign(nodes.size(), false);
    std::vector<uint16_t> pending{uint16_t(root)};
    while (!pending.empty()) {
      const uint16_t i = pending.back();
      pending.pop_back();
      if (i >= nodes.size() || reachable_[i]) continue;
      reachable_[i] = true;
      if (nodes[i].operation == ClipOperation::Leaf) continue;
      if (nodes[i].leftIsNode) pending.push_back(nodes[i].left);
      if (nodes[i].rightIsNode) pending.push_back(nodes[i].right);
    }
    values_.resize(size_t(root) + 1);
  }

  bool exists() const { return !reachable_.empty(); }

  // When every node below the root is a leaf or an intersection, the tree holds where each
  // region it names holds: their numbers, into `regions`. False for a tree of other operations,
  // or with an operand that covers nothing.
  bool IntersectedRegions(std::vector<uint16_t>& regions) const {
    regions.clear();
    for (size_t i = 0; i <= size_t(root_); ++i) {
      if (!reachable_[i]) continue;
      const ClipNode& node = nodes_[i];
      const bool leaf = node.operation == ClipOperation::Leaf;
      if (!leaf && node.operation != ClipOperation::Intersection) return false;
      const auto take = [&](bool isNode, uint16_t value) {
        if (isNode) return value < i;
        regions.push_back(value);
        return true;
      };
      if (!take(node.leftIsNode, node.left)) return false;
      if (!leaf && !take(node.rightIsNode, node.right)) return false;
    }
    return true;
  }

  // `regionRuns(objectNumber, out)` gives a region's pixels on the line. The answer lives until
  // the next line is evaluated.
  template <typename RegionRuns>
  const Runs& Evaluate(RegionRuns regionRuns) {
    for (size_t i = 0; i <= size_t(root_); ++i) {
      if (!reachable_[i]) continue;
      const ClipNode& node = nodes_[i];
      // A node's operands are reachable and come before it, so this line has made them.
      const auto operand = [&](bool isNode, uint16_t value, Runs& region) -> const Runs& {
        if (!isNode) {
          regionRuns(value, region);
          return region;
        }
        return value < i ? values_[value] : kNoRuns;
      };
      const Runs& left = operand(node.leftIsNode, node.left, leftRegion_);
      if (node.operation == ClipOperation::Leaf) {
        // A region's runs are made afresh for every leaf: they can move rather than be copied.
        if (&left == &leftRegion_) {
          values_[i].swap(leftRegion_);
        } else {
          values_[i].assign(left.begin(), left.end());
        }
        continue;
      }
      const Runs& right = operand(node.rightIsNode, node.right, rightRegion_);
      switch (node.operation) {
        case ClipOperation::Intersection: IntersectRuns(left, right, values_[i]); break;
        case ClipOperation::Difference: SubtractRuns(left, right, values_[i]); break;
        case ClipOperation::Union: UniteRuns(left, right, values_[i]); break;
        default:
          SubtractRuns(left, right, leftOnly_);
          SubtractRuns(right, left, rightOnly_);
          UniteRuns(leftOnly_, rightOnly_, values_[i]);
          break;
      }
    }
    return values_[size_t(root_)];
  }

 private:
  static inline const Runs kNoRuns;
  std::span<const ClipNode> nodes_;
  int16_t root_;
  std::vector<bool> reachable_;
  std::vector<Runs> values_;
  Runs leftRegion_, rightRegion_, leftOnly_, rightOnly_;
};

// The runs of one line, and the scratch that makes them; kept from line to line so that a line
// allocates nothing once the first lines have made room.
struct LineResult {
  Runs visible;  // where the request shows
  Runs shown;    // and of that, what no occluder hides and the clip lets through
  Runs request, hidden, occluder, t1, t2;
};

void ProcessLine(const std::vector<ObjectScan>& objects, ClipTree& tree,
                 const PreparedRequest& request, const ScanParameters& parameters,
                 const Runs& universe, LineResult& result) {
  RequestVisible(objects[0], parameters, result.request, result.t1, result.t2);
  IntersectRuns(result.request, universe, result.visible);
  result.hidden.clear();
  for (size_t i = 1; i < objects.size(); ++i) {
    if (objects[i].entry->kind == ScanEntryKind::Occluder) {
      Hidden(objects[i], result.occluder, result.t1);
      AddRuns(result.hidden, result.occluder);
    }
  }
  const Runs* clip = &universe;
  if (tree.exists()) {
    clip = &tree.Evaluate([&](uint16_t number, Runs& out) {
      // A region that does not take part in the request covers nothing of it.
      const int16_t entry = number < request.objectMap.size() ? request.objectMap[number] : -1;
      if (entry <= 0) {
        out.clear();
        return;
      }
      const ObjectScan& region = objects[size_t(entry)];
      UniteRuns(region.outline, region.inside, out);
    });
  }
  if (result.hidden.empty()) {
    IntersectRuns(result.visible, *clip, result.shown);
  } else {
    SubtractRuns(result.visible, result.hidden, result.t1);
    IntersectRuns(result.t1, *clip, result.shown);
  }
}

// A rectangle of pixels, inclusive, wide enough for a scan's bounds.
struct LongRect64 {
  int64_t left, top, right, bottom;
};

// Whether the segment p-q passes through the rectangle or touches it.
bool SegmentMeets(LongPoint p, LongPoint q, const LongRect64& r) {
  if (std::max(p.x, q.x) < r.left || std::min(p.x, q.x) > r.right || std::max(p.y, q.y) < r.top ||
      std::min(p.y, q.y) > r.bottom)
    return false;
  // Apart when every corner lies strictly on one side of the segment's line.
  const auto side = [&](int64_t x, int64_t y) {
    const Int128 cross =
        Int128{int64_t{q.x} - p.x} * (y - p.y) - Int128{int64_t{q.y} - p.y} * (x - p.x);
    return (cross > 0) - (cross < 0);
  };
  const int sides =
      side(r.left, r.top) + side(r.right, r.top) + side(r.right, r.bottom) + side(r.left, r.bottom);
  return sides != 4 && sides != -4;
}

// Whether an edge of the object, of whatever role, comes within two pixels of the rectangle:
// the pixels the scan gives an edge, and where its crossings fall, lie within one pixel of it.
bool ComesNear(const ObjectScan& object, const LongRect64& r) {
  constexpr int64_t kMargin = 2;
  const LongRect64 near{r.left - kMargin, r.top - kMargin, r.right + kMargin, r.bottom + kMargin};
  return std::any_of(object.edges.begin(), object.edges.end(),
                     [&](const ScanEdge& edge) { return SegmentMeets(edge.p, edge.q, near); });
}

// The last line from `line` up to `last` on which the edge covers the same pixels as on `line`
// (`run`) or, when it lies wholly before or after the pixels [low, high] there, still does. Its
// run moves monotonically: once it reaches [low, high], it stays there or passes beyond.
int64_t LastLineUnchangedWithin(const ScanEdge& edge, const PixelRun& run, int64_t line,
                                int64_t last, ScanAxis axis, int64_t low, int64_t high) {
  const int64_t same = LastLineOfSameRun(edge.p, edge.q, line, axis);
  if (same >= last) return last;
  const bool before = run.last < low;
  if (!before && run.first <= high) return same;
  const auto stillAside = [&](int64_t t) {
    const PixelRun moved = PixelsOnLine(edge, t, axis, false);
    return before ? moved.last < low : moved.first > high;
  };
  if (stillAside(last)) return last;
  int64_t aside = line, beyond = last;
  while (beyond - aside > 1) {
    const int64_t middle = aside + (beyond - aside) / 2;
    (stillAside(middle) ? aside : beyond) = middle;
  }
  return std::max(same, aside);
}

// The last line from `line` on, up to `lineHigh`, with the same active edges, for a scan toward
// greater lines: no edge starts or ends on the lines after `line`.
int64_t LastLineOfTheSameEdges(const std::vector<ObjectScan>& objects, int64_t line,
                               int64_t lineHigh) {
  int64_t last = lineHigh;
  for (const ObjectScan& object : objects) {
    if (object.cursor < object.edges.size())
      last = std::min(last, object.edges[object.cursor].low - 1);
    // On its ends an edge can start, end, or not count its crossing: such a line stands alone.
    // The first active edge to end ends on `activeUntil`.
    if (object.startsHere) return line;
    if (!object.active.empty()) {
      if (object.activeUntil == line) return line;
      last = std::min(last, object.activeUntil - 1);
    }
  }
  return last;
}

// Whether an active edge of the object covers other pixels on every line: no two lines show the
// same while it is active.
bool MovesOnEveryLine(const ObjectScan& object) {
  return std::any_of(object.active.begin(), object.active.end(),
                     [&](size_t i) { return object.edges[i].shares.runPerLine; });
}

// Whether every active edge of the objects after the request lies wholly before or wholly after
// the pixels from the first to the last that the request shows (`visible`, not empty); with
// `record`, on the line the objects were last made on, their sides are kept in `sides`,
// otherwise they are compared with those kept. Such edges cut nothing out of it: each object
// covers all of it or none.
bool OthersBeside(const std::vector<ObjectScan>& objects, int64_t line, ScanAxis axis,
                  const Runs& visible, bool record, std::vector<int8_t>& sides) {
  const int64_t low = visible.front().first, high = visible.back().last;
  if (record) sides.clear();
  size_t n = 0;
  for (size_t k = 1; k < objects.size(); ++k) {
    const ObjectScan& object = objects[k];
    for (size_t j = 0; j < object.active.size(); ++j) {
      const ScanEdge& edge = object.edges[object.active[j]];
      const PixelRun run = record ? object.edgeRuns[j] : PixelsOnLine(edge, line, axis, false);
      const int8_t side = run.last < low ? -1 : run.first > high ? 1 : 0;
      if (side == 0) return false;
      if (record) {
        sides.push_back(side);
      } else if (sides[n++] != side) {
        return false;
      }
    }
  }
  return true;
}

// The last line from `line` on that shows what `line` shows, for a scan toward greater lines
// that has just made `line`'s runs. No edge starts or ends on the lines between, so the same
// edges stay active. The set operations work pixel by pixel, so an edge changes nothing of a
// span while it stays wholly beside it: the span is then all on one side of its crossing. So
// every edge of the request covers the same pixels on each line or stays beside the lines'
// `universe`, and so does every edge of another object beside what the request shows there
// (`visible`). The pixels of the lines between are as they would be made one line at a time.
int64_t LastLineShowingTheSame(const std::vector<ObjectScan>& objects, int64_t line,
                               int64_t lineHigh, ScanAxis axis, const PixelRun& universe,
                               const Runs& visible) {
  // A run-per-line edge of the request within the universe makes the line stand alone, and so
  // the most common answer is the quickest found.
  const ObjectScan& request = objects[0];
  for (size_t j = 0; j < request.active.size(); ++j) {
    const ScanEdge& edge = request.edges[request.active[j]];
    const PixelRun& run = request.edgeRuns[j];
    if (edge.shares.runPerLine && run.last >= universe.first && run.first <= universe.last)
      return line;
  }
  int64_t last = LastLineOfTheSameEdges(objects, line, lineHigh);
  const auto within = [&](const ObjectScan& object, int64_t low, int64_t high) {
    for (size_t j = 0; j < object.active.size(); ++j) {
      if (last == line) return;
      last = LastLineUnchangedWithin(object.edges[object.active[j]], object.edgeRuns[j], line, last,
                                     axis, low, high);
    }
  };
  within(objects[0], universe.first, universe.last);
  // Where the request shows nothing, nothing else counts.
  if (visible.empty()) return last;
  for (size_t n = 1; n < objects.size(); ++n)
    within(objects[n], visible.front().first, visible.back().last);
  return last;
}

// The objects whose edges make what the lines after `line` show (see `ScanStretch`), when that is
// where the request and every region of the clip hold: a filled request with its outline, no
// occluder, and a clip that holds where each region it names holds.
bool StretchObjects(const std::vector<ObjectScan>& objects, const ClipTree& tree,
                    const PreparedRequest& request, const ScanParameters& parameters,
                    std::vector<uint16_t>& regions, std::vector<const ObjectScan*>& taken) {
  taken.clear();
  if ((parameters.flags & (kDrawSegment | kDrawOutline | kDrawInterior)) !=
          (kDrawOutline | kDrawInterior) ||
      objects[0].entry->polyline)
    return false;
  for (size_t i = 1; i < objects.size(); ++i) {
    if (objects[i].entry->kind == ScanEntryKind::Occluder) return false;
  }
  taken.push_back(&objects[0]);
  if (!tree.exists()) return true;
  if (!tree.IntersectedRegions(regions)) return false;
  for (const uint16_t number : regions) {
    const int16_t entry = number < request.objectMap.size() ? request.objectMap[number] : -1;
    if (entry <= 0) return false;
    taken.push_back(&objects[size_t(entry)]);
  }
  return true;
}

ScanAxis TestScanAxis(const LongRect& bounds, bool allowVerticalScans) {
  // Compared as unsigned 32-bit values, as they always were.
  const auto width = static_cast<uint32_t>(WrapSub(bounds.right, bounds.left));
  const auto height = static_cast<uint32_t>(WrapSub(bounds.bottom, bounds.top));
  return allowVerticalScans && width < height ? ScanAxis::Columns : ScanAxis::Rows;
}

void OutputRuns(const Runs& runs, int64_t line, ScanAxis axis, int along, CScanOutput& output) {
  const auto point = [&](int64_t u) {
    return axis == ScanAxis::Rows ? LongPoint{Saturate<int32_t>(u), Saturate<int32_t>(line)}
                                  : LongPoint{Saturate<int32_t>(line), Saturate<int32_t>(u)};
  };
  const LongPoint step = axis == ScanAxis::Rows ? LongPoint{along, 0} : LongPoint{0, along};
  const auto emit = [&](const PixelRun& run) {
    if (run.first == run.last) {
      output.AddRun(point(run.first), point(run.first), {});
    } else if (along > 0) {
      output.AddRun(point(run.first), point(run.last), step);
    } else {
      output.AddRun(point(run.last), point(run.first), step);
    }
  };
  if (along > 0) {
    for (const PixelRun& run : runs) emit(run);
  } else {
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) emit(*it);
  }
}

// The line's runs on `count` lines from `line` on. In a mode that sends rectangles, runs of two
// pixels or more go to the output all lines at once.
void OutputRunsOnLines(const Runs& runs, int64_t line, int64_t count, ScanAxis axis, int along,
                       bool alternate, std::vector<LineRun>& stack, CScanOutput& output) {
  const bool stacks = count > 1 && output.settings().mode != ScanOutputMode::Polylines &&
                      std::all_of(runs.begin(), runs.end(),
                                  [](const PixelRun& run) { return run.first < run.last; });
  if (!stacks) {
    for (int64_t i = 0; i < count; ++i)
      OutputRuns(runs, line + i, axis, alternate && (i & 1) ? -along : along, output);
    return;
  }
  stack.clear();
  // The runs lie within the scan's bounds, and the lines within 32 bits.
  for (const PixelRun& run : runs) stack.push_back({int32_t(run.first), int32_t(run.last)});
  output.AddRunsOnLines(stack, int32_t(line), int32_t(count), along, alternate);
}

// Lines in a row that show the same before a stretch hands them back to the general scan, which
// finds such lines further ahead.
constexpr int64_t kLinesAlike = 8;

// The lines of a stretch after `line`, up to `last`, lines that show the same together, counted
// against the work limit as the general scan counts them. The last line made; nothing when the
// work limit is passed.
std::optional<int64_t> MakeStretch(ScanStretch& stretch, int64_t line, int64_t last,
                                   const ScanParameters& parameters, int64_t firstLine,
                                   int64_t lineWork, int64_t& work, bool& drawn,
                                   std::vector<LineRun>& stack, CScanOutput& output) {
  int64_t alike = 0;
  while (line < last && alike < kLinesAlike) {
    const int64_t at = line + 1;
    int64_t until = at;
    if (!stretch.Line(at, last, until)) break;
    work += lineWork;
    if (work > kMaxScanWork) return std::nullopt;
    const int64_t more = std::min(until - at, (kMaxScanWork - work) / lineWork);
    work += more * lineWork;
    if (const PixelRuns& shown = stretch.shown(); !shown.empty()) {
      drawn = true;
      const bool flip = parameters.alternate && ((at - firstLine) & 1);
      OutputRunsOnLines(shown, at, more + 1, parameters.axis,
                        flip ? -parameters.along : parameters.along, parameters.alternate, stack,
                        output);
    }
    alike = more == 0 && stretch.sameAsBefore() ? alike + 1 : 0;
    line = at + more;
  }
  return line;
}

}  // namespace

ScanResult ScanRequest(const PreparedRequest& request, std::span<const ClipNode> clipNodes,
                       int16_t clipRoot, const ScanParameters& given, CScanOutput* output) {
  ScanParameters parameters = given;
  const bool test = parameters.mode == ScanMode::Test;
  if (test) {
    parameters.axis = TestScanAxis(parameters.bounds ? *parameters.bounds : request.shape.bounds,
                                   parameters.allowVerticalScans);
    parameters.along = 1;
    parameters.lineStep = 1;
    parameters.alternate = false;
  } else if (!output) {
    return ScanResult::Failed;
  }
  const ScanAxis axis = parameters.axis;
  const LongRect& bounds = parameters.bounds ? *parameters.bounds : request.shape.bounds;
  const bool rows = axis == ScanAxis::Rows;
  int64_t lineLow = rows ? bounds.top : bounds.left, lineHigh = rows ? bounds.bottom : bounds.right;
  int64_t alongLow = rows ? bounds.left : bounds.top,
          alongHigh = rows ? bounds.right : bounds.bottom;
  if (parameters.deviceClip) {
    const LongRect& clip = *parameters.deviceClip;
    lineLow = std::max<int64_t>(lineLow, rows ? clip.top : clip.left);
    lineHigh = std::min<int64_t>(lineHigh, rows ? clip.bottom : clip.right);
    alongLow = std::max<int64_t>(alongLow, rows ? clip.left : clip.top);
    alongHigh = std::min<int64_t>(alongHigh, rows ? clip.right : clip.bottom);
  }
  // A request wholly outside the device clip shows nowhere: no line need be visited.
  if (lineLow > lineHigh || alongLow > alongHigh)
    return test ? ScanResult::Whole : ScanResult::Nothing;
  const int step = parameters.lineStep < 0 ? -1 : 1;
  // The first line of the whole scan, from which the alternation keeps its phase.
  const int64_t firstLine =
      step > 0 ? (rows ? bounds.top : bounds.left) : (rows ? bounds.bottom : bounds.right);

  std::vector<ObjectScan> objects(request.entries.size());
  for (size_t i = 0; i < objects.size(); ++i) {
    objects[i].entry = &request.entries[i];
    objects[i].winding = request.entries[i].winding;
    // With the margin within which `ComesNear` looks.
    BuildEdges(objects[i], axis, parameters, lineLow - 2, lineHigh + 2);
  }
  ClipTree tree(clipNodes, clipRoot);
  const Runs universe{{alongLow, alongHigh}};
  // Where no edge of the request comes near the lines scanned, every line shows the same: all
  // of them or none.
  const bool sameOnEveryLine =
      parameters.deviceClip &&
      !ComesNear(objects[0], rows ? LongRect64{alongLow, lineLow, alongHigh, lineHigh}
                                  : LongRect64{lineLow, alongLow, lineHigh, alongHigh});
  bool drawn = false;
  int64_t work = 0;
  LineResult result;
  std::vector<LineRun> stack;
  std::vector<int8_t> sides;
  std::vector<uint16_t> regions;
  std::vector<const ObjectScan*> taken;
  ScanStretch stretch;
  int64_t noStretchUntil = INT64_MIN;
  for (int64_t line = step > 0 ? lineLow : lineHigh; step > 0 ? line <= lineHigh : line >= lineLow;
       line += step) {
    // Lines times active edges: the same for each line of a stretch.
    int64_t lineWork = 0;
    for (ObjectScan& object : objects) {
      lineWork += 1 + static_cast<int64_t>(AdvanceLine(object, line, step));
      ScanObjectLine(object, line, axis, parameters);
    }
    work += lineWork;
    if (work > kMaxScanWork) return ScanResult::Failed;
    ProcessLine(objects, tree, request, parameters, universe, result);
    const Runs& shown = result.shown;
    const Runs& visible = result.visible;
    if (sameOnEveryLine && visible.empty()) break;
    if (test && shown != visible) return ScanResult::Cut;
    // The lines after this one that show the same, as far as the work limit lets the scan go.
    int64_t more = 0;
    if (step > 0) {
      more = LastLineShowingTheSame(objects, line, lineHigh, axis, universe[0], visible) - line;
      more = std::min(more, (kMaxScanWork - work) / lineWork);
      work += more * lineWork;
    }
    const auto along = [&](int64_t at) {
      const bool flip = parameters.alternate && ((at - firstLine) & 1);
      return flip ? -parameters.along : parameters.along;
    };
    if (!test && !shown.empty()) {
      drawn = true;
      OutputRunsOnLines(shown, line, more + 1, axis, along(line), parameters.alternate, stack,
                        *output);
    }
    line += more;
    // Lines that differ, on which the request and the regions of a clip of intersections each
    // hold between edges that lie apart: made from those edges alone, where they move.
    if (more == 0 && !test && step > 0 && !sameOnEveryLine && !parameters.everyLineInFull &&
        line >= noStretchUntil &&
        StretchObjects(objects, tree, request, parameters, regions, taken)) {
      const int64_t last = LastLineOfTheSameEdges(objects, line, lineHigh);
      if (last > line && stretch.Begin(taken, universe[0], axis)) {
        const std::optional<int64_t> made = MakeStretch(stretch, line, last, parameters, firstLine,
                                                        lineWork, work, drawn, stack, *output);
        if (!made) return ScanResult::Failed;
        // A stretch that could not make its first line is not tried again on these edges.
        if (*made == line) noStretchUntil = last;
        line = *made;
        continue;
      }
    }
    // Lines that all differ, while an edge of the request moves on every line: when the other
    // objects' edges lie beside what the request shows, the next lines show all that the request
    // shows there, or nothing, for as long as those edges keep their sides. Only the request is
    // scanned on them.
    if (more > 0 || test || step < 0 || objects.size() < 2 || sameOnEveryLine || visible.empty() ||
        !MovesOnEveryLine(objects[0]) || !(shown.empty() || shown == visible) ||
        !OthersBeside(objects, line, axis, visible, true, sides))
      continue;
    const bool showsAll = !shown.empty();
    const int64_t last = LastLineOfTheSameEdges(objects, line, lineHigh);
    while (line < last) {
      work += lineWork;
      if (work > kMaxScanWork) return ScanResult::Failed;
      ScanObjectLine(objects[0], line + 1, axis, parameters);
      RequestVisible(objects[0], parameters, result.request, result.t1, result.t2);
      IntersectRuns(result.request, universe, result.visible);
      const Runs& next = result.visible;
      if (!next.empty() && !OthersBeside(objects, line + 1, axis, next, false, sides)) {
        // Scanned again, whole.
        work -= lineWork;
        break;
      }
      ++line;
      if (showsAll && !next.empty()) {
        drawn = true;
        OutputRuns(next, line, axis, along(line), *output);
      }
    }
  }
  if (test) return ScanResult::Whole;
  return drawn ? ScanResult::Drawn : ScanResult::Nothing;
}

}  // namespace crv
