#include "platform/raster/shape_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "crvrendr/gdi.h"

namespace crv::platform {
namespace {

struct Edge {
  double top;
  double bottom;
  double x0;  // x at `top`
  double dx;  // x at `bottom` less x0
  int direction;

  // Divides last, so that integer vertices give crossings exact to the last bit.
  double XAt(double y) const { return x0 + (y - top) * dx / (bottom - top); }
};

// The first pixel whose centre is at or right of `x`. The ceiling is taken by hand: without
// SSE4.1, std::ceil is a long sequence, and this runs twice a row of every shape.
int32_t FirstPixelFrom(double x) {
  const double from = std::min(std::max(x - 0.5, -1e9), 1e9);
  const auto pixel = static_cast<int32_t>(from);  // towards zero
  return pixel < from ? pixel + 1 : pixel;
}

// Sorted by their tops into `edges`, which is cleared first.
void EdgesOf(std::span<const Figure> figures, std::vector<Edge>& edges) {
  edges.clear();
  for (const Figure& figure : figures) {
    for (size_t i = 0; i < figure.size(); ++i) {
      const PointF a = figure[i];
      const PointF b = i + 1 < figure.size() ? figure[i + 1] : figure.front();
      if (a.y == b.y) continue;
      const bool down = a.y < b.y;
      const PointF upper = down ? a : b;
      const PointF lower = down ? b : a;
      edges.push_back({upper.y, lower.y, upper.x, lower.x - upper.x, down ? 1 : -1});
    }
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.top < b.top; });
}

// Where an edge crosses the centre line of a row.
struct Crossing {
  double x;
  int direction;
};

// In order of x. Crossings at one x bound nothing between them, so their order among themselves
// is free. A row of a plain figure has a handful of them, for which insertion is quickest.
void SortCrossings(std::span<Crossing> crossings) {
  constexpr size_t kFew = 16;
  if (crossings.size() > kFew) {
    std::sort(crossings.begin(), crossings.end(),
              [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    return;
  }
  for (size_t i = 1; i < crossings.size(); ++i) {
    const Crossing crossing = crossings[i];
    size_t j = i;
    for (; j > 0 && crossing.x < crossings[j - 1].x; --j) crossings[j] = crossings[j - 1];
    crossings[j] = crossing;
  }
}

// What filling a polygon works in, kept from call to call so that the figures of a crowded page
// allocate nothing once the largest has been filled.
struct PolygonScratch {
  std::vector<Edge> edges;
  std::vector<const Edge*> active;
  std::vector<Crossing> crossings;
};

// The thread's scratch. Out of line, so that its address is taken once a call: the compiler would
// look a thread's variable up again at every use in the row loop.
[[gnu::noinline]] PolygonScratch& ThreadScratch() {
  thread_local PolygonScratch scratch;
  return scratch;
}

void AppendRowSpans(std::span<Crossing> crossings, int fillMode, int32_t y, const PixelRect& limit,
                    std::vector<Span>& spans) {
  SortCrossings(crossings);
  int winding = 0;
  for (size_t i = 0; i + 1 < crossings.size(); ++i) {
    winding += fillMode == WINDING ? crossings[i].direction : 1;
    const bool inside = fillMode == WINDING ? winding != 0 : (winding & 1) != 0;
    if (!inside) continue;
    const int32_t left = std::max(FirstPixelFrom(crossings[i].x), limit.left);
    const int32_t right = std::min(FirstPixelFrom(crossings[i + 1].x), limit.right);
    if (left < right) spans.push_back({y, left, right});
  }
}

// One side of a figure that goes down once and up once, walked down from its top point along
// the points forwards or backwards, passing over flat edges, until it turns up at the bottom.
// Its edges are made as EdgesOf makes them.
class Side {
 public:
  Side(const Figure& figure, size_t top, bool forwards)
      : figure_(figure), at_(top), forwards_(forwards), alive_(Next()) {}

  // Moves on to the edge that reaches below the centre line `centre`; false past the bottom.
  bool ReachRow(double centre) {
    while (alive_ && edge.bottom <= centre) alive_ = Next();
    return alive_;
  }

  Edge edge{};

 private:
  bool Next() {
    const size_t count = figure_.size();
    for (size_t steps = 0; steps < count; ++steps) {
      const PointF from = figure_[at_];
      at_ = forwards_ ? (at_ + 1 == count ? 0 : at_ + 1) : (at_ == 0 ? count - 1 : at_ - 1);
      const PointF to = figure_[at_];
      if (to.y == from.y) continue;
      if (to.y < from.y) break;
      edge = {from.y, to.y, from.x, to.x - from.x, forwards_ ? 1 : -1};
      return true;
    }
    return false;
  }

  const Figure& figure_;
  size_t at_;
  bool forwards_;
  bool alive_;
};

// The interior of a figure whose edges go down along one run of its points and up along the
// others, as every convex one does, with `fillMode` either way: each row's centre crosses one
// edge of each side, and the row is inside between them. The sides are walked down together,
// with nothing to sort. The crossings are those that AppendPolygonSpans finds, edge for edge, to
// the bit. False, having done nothing, for any other figure.
bool AppendMonotoneSpans(const Figure& figure, const PixelRect& limit, std::vector<Span>& spans) {
  const size_t count = figure.size();
  if (count < 3) return false;
  // The turns between going down and going up, the point where the figure starts down, and
  // how low it reaches.
  int first = 0;
  int last = 0;
  int turns = 0;
  size_t top = 0;
  double lowest = figure.front().y;
  for (size_t i = 0; i < count; ++i) {
    const double from = figure[i].y;
    const double to = figure[i + 1 < count ? i + 1 : 0].y;
    lowest = std::max(lowest, to);
    if (from == to) continue;
    if (std::isnan(from) || std::isnan(to)) return false;
    const int sign = from < to ? 1 : -1;
    if (first == 0) first = sign;
    if (last != 0 && sign != last) {
      ++turns;
      if (sign > 0) top = i;
    }
    last = sign;
  }
  if (first == 0) return true;  // flat: no edge crosses a centre
  if (last != first) {
    ++turns;
    if (first > 0) top = 0;
  }
  if (turns != 2) return false;
  Side down(figure, top, true);
  Side up(figure, top, false);
  const int32_t firstRow = std::max(FirstPixelFrom(figure[top].y), limit.top);
  const int32_t endRow = std::min(FirstPixelFrom(lowest), limit.bottom);
  for (int32_t y = firstRow; y < endRow; ++y) {
    const double centre = y + 0.5;
    if (!down.ReachRow(centre) || !up.ReachRow(centre)) break;
    if (down.edge.top > centre || up.edge.top > centre) continue;
    const double a = down.edge.XAt(centre);
    const double b = up.edge.XAt(centre);
    const int32_t from = std::max(FirstPixelFrom(std::min(a, b)), limit.left);
    const int32_t to = std::min(FirstPixelFrom(std::max(a, b)), limit.right);
    if (from < to) spans.push_back({y, from, to});
  }
  return true;
}

// Row extents [left, right) of the interior of the ellipse in a box, with what does not change
// from row to row worked out once.
class EllipseRows {
 public:
  EllipseRows(double left, double top, double right, double bottom)
      : a_((right - left) / 2),
        b_((bottom - top) / 2),
        middle_((top + bottom) / 2),
        centre_((left + right) / 2) {}

  // False for a row that misses the ellipse; `centre` is the row's centre line.
  bool Row(double centre, int32_t& from, int32_t& to) const {
    if (a_ <= 0 || b_ <= 0) return false;
    const double dy = (centre - middle_) / b_;
    if (dy <= -1 || dy >= 1) return false;
    const double half = a_ * std::sqrt(1 - dy * dy);
    from = FirstPixelFrom(centre_ - half);
    to = FirstPixelFrom(centre_ + half);
    return from < to;
  }

 private:
  double a_;
  double b_;
  double middle_;
  double centre_;
};

double AngleOf(PointF centre, PointF point) {
  // Anticlockwise on the screen, where y grows downwards.
  return std::atan2(centre.y - point.y, point.x - centre.x);
}

PointF AtAngle(PointF centre, double angle, double radius) {
  return {centre.x + radius * std::cos(angle), centre.y - radius * std::sin(angle)};
}

double Reach(const PixelRect& limit, PointF centre) {
  return std::abs(centre.x) + std::abs(centre.y) + limit.Width() + limit.Height() +
         std::abs(static_cast<double>(limit.left)) + std::abs(static_cast<double>(limit.top)) + 16;
}

}  // namespace

PointF EllipsePoint(double left, double top, double right, double bottom, double angle) {
  const PointF centre{(left + right) / 2, (top + bottom) / 2};
  const double a = (right - left) / 2;
  const double b = (bottom - top) / 2;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double t = 1 / std::sqrt((c / a) * (c / a) + (s / b) * (s / b));
  return AtAngle(centre, angle, t);
}

PixelRegion PolygonArea(std::span<const Figure> figures, int fillMode, const PixelRect& limit) {
  std::vector<Span> spans;
  AppendPolygonSpans(figures, fillMode, limit, spans);
  return PixelRegion::FromSpans(spans);
}

void AppendPolygonSpans(std::span<const Figure> figures, int fillMode, const PixelRect& limit,
                        std::vector<Span>& spans) {
  if (limit.IsEmpty()) return;
  // Figures wholly beside the limit cover none of its pixels: their rows need not be walked.
  double lowX = std::numeric_limits<double>::infinity(), highX = -lowX;
  for (const Figure& figure : figures) {
    for (const PointF& p : figure) lowX = std::min(lowX, p.x), highX = std::max(highX, p.x);
  }
  if (highX < limit.left || lowX > limit.right) return;
  if (figures.size() == 1 && AppendMonotoneSpans(figures.front(), limit, spans)) return;
  PolygonScratch& scratch = ThreadScratch();
  std::vector<Edge>& edges = scratch.edges;
  EdgesOf(figures, edges);
  if (edges.empty()) return;
  double lowest = edges.front().bottom;
  for (const Edge& edge : edges) lowest = std::max(lowest, edge.bottom);
  const int32_t firstRow = std::max(FirstPixelFrom(edges.front().top), limit.top);
  const int32_t endRow = std::min(FirstPixelFrom(lowest), limit.bottom);

  // No more edges than there are can be active at once: room for all of them, made once.
  const size_t count = edges.size();
  if (scratch.active.size() < count) {
    scratch.active.resize(count);
    scratch.crossings.resize(count);
  }
  const Edge** active = scratch.active.data();
  Crossing* crossings = scratch.crossings.data();
  size_t live = 0;
  size_t next = 0;
  for (int32_t y = firstRow; y < endRow; ++y) {
    const double centre = y + 0.5;
    // Edges join at the first centre at or below their tops; one that ends above it, as short
    // ones between two centres do, never crosses a centre at all.
    for (; next < count && edges[next].top <= centre; ++next)
      if (edges[next].bottom > centre) active[live++] = &edges[next];
    // Edges that end above the centre leave; the others cross it.
    size_t kept = 0;
    for (size_t i = 0; i < live; ++i) {
      const Edge* edge = active[i];
      if (edge->bottom <= centre) continue;
      active[kept] = edge;
      crossings[kept++] = {edge->XAt(centre), edge->direction};
    }
    live = kept;
    AppendRowSpans({crossings, kept}, fillMode, y, limit, spans);
  }
}

void AppendRoundBoxSpans(double left, double top, double right, double bottom, double cornerWidth,
                         double cornerHeight, const PixelRect& limit, std::vector<Span>& spans) {
  if (right <= left || bottom <= top) return;
  cornerWidth = std::clamp(cornerWidth, 0.0, right - left);
  cornerHeight = std::clamp(cornerHeight, 0.0, bottom - top);
  const bool square = cornerWidth <= 0 || cornerHeight <= 0;
  const int32_t firstRow = std::max(FirstPixelFrom(top), limit.top);
  const int32_t endRow = std::min(FirstPixelFrom(bottom), limit.bottom);
  const int32_t boxFrom = FirstPixelFrom(left);
  const int32_t boxTo = FirstPixelFrom(right);
  const double upperEnd = top + cornerHeight / 2;
  const double lowerStart = bottom - cornerHeight / 2;
  // The corners of the top and of the bottom, each the left part of an ellipse.
  const double lowerTop = bottom - cornerHeight;
  const EllipseRows upperCorner(left, top, left + cornerWidth, top + cornerHeight);
  const EllipseRows lowerCorner(left, lowerTop, left + cornerWidth, lowerTop + cornerHeight);
  for (int32_t y = firstRow; y < endRow; ++y) {
    const double centre = y + 0.5;
    int32_t from = boxFrom;
    int32_t to = boxTo;
    const bool upper = centre < upperEnd;
    const bool lower = centre > lowerStart;
    if (!square && (upper || lower)) {
      int32_t cornerFrom = 0;
      int32_t cornerTo = 0;
      if (!(upper ? upperCorner : lowerCorner).Row(centre, cornerFrom, cornerTo)) continue;
      // The right corner mirrors the left one.
      to = from + to - cornerFrom;
      from = cornerFrom;
    }
    from = std::max(from, limit.left);
    to = std::min(to, limit.right);
    if (from < to) spans.push_back({y, from, to});
  }
}

PixelRegion RoundBoxArea(double left, double top, double right, double bottom, double cornerWidth,
                         double cornerHeight, const PixelRect& limit) {
  std::vector<Span> spans;
  AppendRoundBoxSpans(left, top, right, bottom, cornerWidth, cornerHeight, limit, spans);
  return PixelRegion::FromSpans(spans);
}

PixelRegion SectorArea(PointF centre, PointF start, PointF end, const PixelRect& limit) {
  const double from = AngleOf(centre, start);
  double sweep = AngleOf(centre, end) - from;
  while (sweep <= 0) sweep += 2 * std::numbers::pi;
  if (sweep >= 2 * std::numbers::pi - 1e-12) return PixelRegion(limit);
  // A fan far beyond the limit: its outer chords stay outside everything that counts.
  const double radius = 2 * Reach(limit, centre);
  Figure fan{centre};
  const int steps = static_cast<int>(std::ceil(sweep / (std::numbers::pi / 8)));
  for (int i = 0; i <= steps; ++i) fan.push_back(AtAngle(centre, from + sweep * i / steps, radius));
  const Figure figures[] = {std::move(fan)};
  return PolygonArea(figures, WINDING, limit);
}

PixelRegion ChordSideArea(double left, double top, double right, double bottom, PointF start,
                          PointF end, const PixelRect& limit) {
  const PointF centre{(left + right) / 2, (top + bottom) / 2};
  const double from = AngleOf(centre, start);
  double sweep = AngleOf(centre, end) - from;
  while (sweep <= 0) sweep += 2 * std::numbers::pi;
  if (sweep >= 2 * std::numbers::pi - 1e-12 || right <= left || bottom <= top)
    return PixelRegion(limit);
  const PointF a = EllipsePoint(left, top, right, bottom, from);
  const PointF b = EllipsePoint(left, top, right, bottom, from + sweep);
  const PointF middle = EllipsePoint(left, top, right, bottom, from + sweep / 2);
  double ux = b.x - a.x;
  double uy = b.y - a.y;
  const double length = std::hypot(ux, uy);
  if (length == 0) return PixelRegion(limit);
  ux /= length;
  uy /= length;
  double nx = -uy;
  double ny = ux;
  if (nx * (middle.x - a.x) + ny * (middle.y - a.y) < 0) {
    nx = -nx;
    ny = -ny;
  }
  const double far = 2 * Reach(limit, centre);
  const Figure side{{a.x - ux * far, a.y - uy * far},
                    {b.x + ux * far, b.y + uy * far},
                    {b.x + ux * far + nx * far, b.y + uy * far + ny * far},
                    {a.x - ux * far + nx * far, a.y - uy * far + ny * far}};
  const Figure figures[] = {side};
  return PolygonArea(figures, WINDING, limit);
}

PixelRegion InnerEdge(const PixelRegion& area, int width) {
  PixelRegion inner = area;
  for (int step = 0; step < width && !inner.IsEmpty(); ++step) {
    PixelRegion eroded = inner;
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      PixelRegion shifted = inner;
      shifted.Translate(dx, dy);
      eroded.Intersect(shifted);
    }
    inner = std::move(eroded);
  }
  PixelRegion edge = area;
  edge.Subtract(inner);
  return edge;
}

void AppendRowEdgeSpans(std::span<const Span> rows, std::vector<Span>& edge,
                        std::vector<Span>* rest) {
  for (size_t i = 0; i < rows.size(); ++i) {
    const Span& row = rows[i];
    const bool above = i > 0 && rows[i - 1].y == row.y - 1;
    const bool below = i + 1 < rows.size() && rows[i + 1].y == row.y + 1;
    // A pixel is inside when its four neighbours are: those beside it in the row, and those
    // above and below it in theirs.
    int32_t inside = row.left + 1;
    int32_t insideEnd = row.right - 1;
    if (above) {
      inside = std::max(inside, rows[i - 1].left);
      insideEnd = std::min(insideEnd, rows[i - 1].right);
    }
    if (below) {
      inside = std::max(inside, rows[i + 1].left);
      insideEnd = std::min(insideEnd, rows[i + 1].right);
    }
    if (!above || !below || inside >= insideEnd) {
      edge.push_back(row);
      continue;
    }
    edge.push_back({row.y, row.left, inside});
    edge.push_back({row.y, insideEnd, row.right});
    if (rest) rest->push_back({row.y, inside, insideEnd});
  }
}

std::span<const int> DashPattern(int penStyle) {
  static constexpr int kDash[] = {18, 6};
  static constexpr int kDot[] = {3, 3};
  static constexpr int kDashDot[] = {9, 6, 3, 6};
  static constexpr int kDashDotDot[] = {9, 3, 3, 3, 3, 3};
  switch (penStyle) {
    case PS_DASH: return kDash;
    case PS_DOT: return kDot;
    case PS_DASHDOT: return kDashDot;
    case PS_DASHDOTDOT: return kDashDotDot;
    default: return {};
  }
}

namespace {

int64_t FloorDiv(int64_t value, int64_t divisor) {
  if (divisor < 0) {
    value = -value;
    divisor = -divisor;
  }
  return value / divisor - (value % divisor < 0 ? 1 : 0);
}

// Moves the dashes on by `steps` pixels.
void SkipDashes(LineDashes& dashes, int64_t steps) {
  if (dashes.pattern.empty() || steps <= 0) return;
  int64_t period = 0;
  for (const int length : dashes.pattern) period += length;
  steps %= period;
  while (steps > 0) {
    const int64_t left = dashes.pattern[static_cast<size_t>(dashes.index)] - dashes.done;
    if (steps < left) {
      dashes.done += static_cast<int>(steps);
      return;
    }
    steps -= left;
    dashes.done = 0;
    dashes.index = (dashes.index + 1) % static_cast<int>(dashes.pattern.size());
  }
}

// One coordinate of a thin line, `origin` plus `delta` * step / `steps` rounded half up, so that
// equal calls step equal pixels; moved on a step at a time by its remainder, with no division.
class StepAxis {
 public:
  StepAxis(int64_t origin, int64_t delta, int64_t steps, int64_t first)
      : twice_(2 * delta), denominator_(2 * std::max<int64_t>(steps, 1)) {
    const int64_t numerator = 2 * first * delta + steps;
    // From the first step, the numerator is `steps`, less than the denominator.
    const int64_t quotient = first == 0 ? 0 : FloorDiv(numerator, denominator_);
    at = origin + quotient;
    remainder_ = numerator - quotient * denominator_;
  }

  // A step moves the coordinate by at most one: `delta` is no longer than `steps`.
  void Next() {
    remainder_ += twice_;
    if (remainder_ >= denominator_) {
      remainder_ -= denominator_;
      ++at;
    } else if (remainder_ < 0) {
      remainder_ += denominator_;
      --at;
    }
  }

  int64_t at;

 private:
  int64_t twice_;
  int64_t denominator_;
  int64_t remainder_;
};

// Pixels that follow on along a row join the span before them.
void AddPixel(std::vector<Span>& spans, int32_t x, int32_t y) {
  if (!spans.empty() && spans.back().y == y) {
    Span& last = spans.back();
    if (last.right == x) {
      last.right = x + 1;
      return;
    }
    if (last.left == x + 1) {
      last.left = x;
      return;
    }
  }
  spans.push_back({y, x, x + 1});
}

// The steps of a solid line from (x0, y0) as AppendLine takes them, all drawn. Along its major
// axis a line moves one pixel a step; a line along x gathers the pixels of each row into one run.
void AppendSolidLine(int32_t x0, int32_t y0, int64_t dx, int64_t dy, int64_t steps,
                     std::vector<Span>& on) {
  if (steps == 0) return;
  if (std::abs(dx) >= std::abs(dy)) {
    const int32_t sx = dx > 0 ? 1 : -1;
    StepAxis across{y0, dy, steps, 0};
    int32_t x = x0;
    Span run{y0, x0, x0 + 1};
    for (int64_t step = 1; step < steps; ++step) {
      x += sx;
      across.Next();
      const auto y = static_cast<int32_t>(across.at);
      if (y != run.y) {
        on.push_back(run);
        run = {y, x, x + 1};
      } else if (sx > 0) {
        run.right = x + 1;
      } else {
        run.left = x;
      }
    }
    on.push_back(run);
    return;
  }
  const int32_t sy = dy > 0 ? 1 : -1;
  StepAxis along{x0, dx, steps, 0};
  int32_t y = y0;
  for (int64_t step = 0; step < steps; ++step, along.Next(), y += sy) {
    const auto x = static_cast<int32_t>(along.at);
    on.push_back({y, x, x + 1});
  }
}

// std::floor to an integer, for coordinates well inside the range of one: std::floor is a call
// without SSE4.1.
int64_t Floor(double x) {
  const auto whole = static_cast<int64_t>(x);  // towards zero
  return static_cast<double>(whole) > x ? whole - 1 : whole;
}

}  // namespace

void AppendLine(PointF from, PointF to, LineDashes& dashes, std::vector<Span>& on,
                std::vector<Span>* gaps, const PixelRect& limit) {
  const int64_t x0 = Floor(from.x);
  const int64_t y0 = Floor(from.y);
  const int64_t dx = Floor(to.x) - x0;
  const int64_t dy = Floor(to.y) - y0;
  const int64_t steps = std::max(std::abs(dx), std::abs(dy));
  // A solid line wholly inside the limit, as most are, needs no test at each pixel: its pixels lie
  // between its ends.
  if (dashes.pattern.empty() && std::min(x0, x0 + dx) >= limit.left &&
      std::max(x0, x0 + dx) < limit.right && std::min(y0, y0 + dy) >= limit.top &&
      std::max(y0, y0 + dy) < limit.bottom) {
    AppendSolidLine(static_cast<int32_t>(x0), static_cast<int32_t>(y0), dx, dy, steps, on);
    return;
  }
  // Only the steps that can reach the limit are taken; the dashes move on over the others.
  int64_t first = 0;
  int64_t end = steps;
  const auto keep = [&](int64_t origin, int64_t delta, int32_t low, int32_t high) {
    if (delta == 0) {
      if (origin < low || origin >= high) end = 0;
      return;
    }
    int64_t a = FloorDiv((low - 1 - origin) * steps, delta);
    int64_t b = FloorDiv((high + 1 - origin) * steps, delta);
    if (a > b) std::swap(a, b);
    first = std::max(first, a - 1);
    end = std::min(end, b + 2);
  };
  keep(x0, dx, limit.left, limit.right);
  keep(y0, dy, limit.top, limit.bottom);
  first = std::clamp<int64_t>(first, 0, steps);
  end = std::clamp<int64_t>(end, first, steps);
  SkipDashes(dashes, first);
  StepAxis along{x0, dx, steps, first};
  StepAxis across{y0, dy, steps, first};
  for (int64_t step = first; step < end; ++step, along.Next(), across.Next()) {
    const int64_t x = along.at;
    const int64_t y = across.at;
    bool drawn = true;
    if (!dashes.pattern.empty()) {
      drawn = dashes.index % 2 == 0;
      if (++dashes.done >= dashes.pattern[static_cast<size_t>(dashes.index)]) {
        dashes.done = 0;
        dashes.index = (dashes.index + 1) % static_cast<int>(dashes.pattern.size());
      }
    }
    if (x < limit.left || x >= limit.right || y < limit.top || y >= limit.bottom) continue;
    std::vector<Span>* spans = drawn ? &on : gaps;
    if (spans) AddPixel(*spans, static_cast<int32_t>(x), static_cast<int32_t>(y));
  }
  SkipDashes(dashes, steps - end);
}

void AppendLines(std::span<const PointF> path, LineDashes& dashes, std::vector<Span>& on,
                 std::vector<Span>* gaps, const PixelRect& limit) {
  if (path.size() < 2) return;
  // A solid path wholly inside the limit, as most are, steps each line as AppendLine would, its
  // ends floored once for the two lines they end.
  if (dashes.pattern.empty()) {
    int64_t left = Floor(path.front().x), right = left;
    int64_t top = Floor(path.front().y), bottom = top;
    for (const PointF& point : path.subspan(1)) {
      const int64_t x = Floor(point.x), y = Floor(point.y);
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
    if (left >= limit.left && right < limit.right && top >= limit.top && bottom < limit.bottom) {
      auto x0 = static_cast<int32_t>(Floor(path.front().x));
      auto y0 = static_cast<int32_t>(Floor(path.front().y));
      for (const PointF& point : path.subspan(1)) {
        const auto x1 = static_cast<int32_t>(Floor(point.x));
        const auto y1 = static_cast<int32_t>(Floor(point.y));
        const int64_t dx = x1 - x0, dy = y1 - y0;
        AppendSolidLine(x0, y0, dx, dy, std::max(std::abs(dx), std::abs(dy)), on);
        x0 = x1;
        y0 = y1;
      }
      return;
    }
  }
  for (size_t i = 0; i + 1 < path.size(); ++i)
    AppendLine(path[i], path[i + 1], dashes, on, gaps, limit);
}

namespace {

Figure Disc(PointF centre, double radius) {
  Figure disc;
  constexpr int kSides = 32;
  for (int side = 0; side < kSides; ++side)
    disc.push_back(AtAngle(centre, 2 * std::numbers::pi * side / kSides, radius));
  return disc;
}

struct Direction {
  double x;
  double y;
};

Direction Towards(PointF a, PointF b) {
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  return {(b.x - a.x) / length, (b.y - a.y) / length};
}

// The piece that joins two segments at `vertex` on the outer side of the turn from `in` to `out`:
// a wedge cut straight across (bevel) or to the point where the outer edges meet (miter).
void AddJoin(PointF vertex, Direction in, Direction out, double half, LineJoin join,
             std::vector<Figure>& pieces) {
  if (join == LineJoin::Round) {
    pieces.push_back(Disc(vertex, half));
    return;
  }
  const double cross = in.x * out.y - in.y * out.x;
  const double dot = in.x * out.x + in.y * out.y;
  if (std::abs(cross) < 1e-12) return;  // straight on, or straight back
  // Normals to the left of each direction on the screen; the turn goes towards them when the
  // cross product is positive, and the join lies on the other side.
  const double side = cross > 0 ? -half : half;
  const PointF a{vertex.x - in.y * side, vertex.y + in.x * side};
  const PointF b{vertex.x - out.y * side, vertex.y + out.x * side};
  const bool miter = join == LineJoin::Miter && 1 + dot > 2 / (kMiterLimit * kMiterLimit);
  if (!miter) {
    pieces.push_back({vertex, a, b});
    return;
  }
  const double reach = side / (1 + dot);
  const PointF tip{vertex.x - (in.y + out.y) * reach, vertex.y + (in.x + out.x) * reach};
  pieces.push_back({vertex, a, tip, b});
}

}  // namespace

PixelRegion WideLineArea(std::span<const PointF> points, double width, LineEnds ends, bool closed,
                         const PixelRect& limit) {
  // Thin lines step through pixel centres; a wide one is centred on the same line. Repeated
  // points make no segment.
  const double half = width / 2;
  std::vector<PointF> centres;
  for (const PointF& point : points) {
    const PointF centre{point.x + 0.5, point.y + 0.5};
    if (centres.empty() || centre.x != centres.back().x || centre.y != centres.back().y)
      centres.push_back(centre);
  }
  if (centres.empty()) return {};
  closed = closed && centres.size() > 2 && centres.front().x == centres.back().x &&
           centres.front().y == centres.back().y;
  std::vector<Figure> pieces;
  const size_t last = centres.size() - 1;
  if (last == 0) {
    // A dot: the pen's shape where it stands, and nothing for flat ends.
    const PointF c = centres.front();
    if (ends.cap == LineCap::Round) pieces.push_back(Disc(c, half));
    if (ends.cap == LineCap::Square)
      pieces.push_back({{c.x - half, c.y - half},
                        {c.x + half, c.y - half},
                        {c.x + half, c.y + half},
                        {c.x - half, c.y + half}});
  }
  for (size_t i = 0; i < last; ++i) {
    PointF a = centres[i];
    PointF b = centres[i + 1];
    const Direction d = Towards(a, b);
    // Square ends stretch the first and last segments by half the pen.
    if (!closed && ends.cap == LineCap::Square) {
      if (i == 0) a = {a.x - d.x * half, a.y - d.y * half};
      if (i + 1 == last) b = {b.x + d.x * half, b.y + d.y * half};
    }
    const double nx = -d.y * half;
    const double ny = d.x * half;
    pieces.push_back(
        {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
  }
  for (size_t i = 1; i < last; ++i)
    AddJoin(centres[i], Towards(centres[i - 1], centres[i]), Towards(centres[i], centres[i + 1]),
            half, ends.join, pieces);
  if (closed) {
    AddJoin(centres.front(), Towards(centres[last - 1], centres[last]),
            Towards(centres[0], centres[1]), half, ends.join, pieces);
  } else if (last > 0 && ends.cap == LineCap::Round) {
    pieces.push_back(Disc(centres.front(), half));
    pieces.push_back(Disc(centres.back(), half));
  }
  PixelRegion area;
  for (const Figure& piece : pieces) area.Unite(PolygonArea({&piece, 1}, WINDING, limit));
  return area;
}

}  // namespace crv::platform
