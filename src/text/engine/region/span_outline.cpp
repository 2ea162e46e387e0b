// Scan conversion of a frame outline into a span region.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "base/arithmetic.h"
#include "text/engine/region/span_region.h"

namespace crv {

namespace {

// The cubic Bernstein weights at t = k/16, k = 1..15, times 65536.
constexpr std::array<std::array<uint16_t, 4>, 15> kCurveWeights = [] {
  std::array<std::array<uint16_t, 4>, 15> table{};
  for (int k = 1; k <= 15; ++k) {
    // Exact in integers: 65536 * C(3,i) t^i (1-t)^(3-i) with t = k/16 has denominator 4096.
    const int64_t t = k, u = 16 - k;
    // Each row adds up to 16 * (t + u)^3 = 65536, and the largest weight, 15^3 * 16 = 54000, fits
    // in 16 bits. For k = 8 the row is 8192, 24576, 24576, 8192.
    table[k - 1] = {
        static_cast<uint16_t>(u * u * u * 16), static_cast<uint16_t>(3 * t * u * u * 16),
        static_cast<uint16_t>(3 * t * t * u * 16), static_cast<uint16_t>(t * t * t * 16)};
  }
  return table;
}();

// One coordinate of the curve, evaluated on the upper 16 bits of the four values.
int32_t CurveCoordinate(const std::array<int32_t, 4>& values, size_t row) {
  std::array<int64_t, 4> upper{};
  for (size_t i = 0; i < 4; ++i) upper[i] = values[i] >> 16;
  const int64_t smallest = *std::min_element(upper.begin(), upper.end());
  // Because the weights add up to 65536, raising the four values by `shift` raises the result by
  // the same amount, which is taken off at the end. Upper halves -4, 0, 0, 4 at k = 8 become 0, 4,
  // 4, 8, give 4, and return to 0.
  const int64_t shift = smallest < 0 ? -smallest : 0;
  int64_t sum = 0;
  for (size_t i = 0; i < 4; ++i) sum += (upper[i] + shift) * kCurveWeights[row][i];
  return Saturate<int32_t>(((sum >> 16) - shift) * 65536);
}

// Replaces each pair of control points by 15 points on the curve.
std::vector<OutlinePoint> FlattenCurves(std::span<const OutlinePoint> outline) {
  std::vector<OutlinePoint> points;
  for (size_t i = 0; i < outline.size(); ++i) {
    // A pair needs a point before it and one after it as the ends of the curve. Control points
    // without these are copied as they are.
    const bool pair = outline[i].flag == OUTLINE_CONTROL && i + 2 < outline.size() &&
                      outline[i + 1].flag == OUTLINE_CONTROL && i > 0;
    if (!pair) {
      points.push_back(outline[i]);
      continue;
    }
    const OutlinePoint &p0 = outline[i - 1], &p1 = outline[i], &p2 = outline[i + 1],
                       &p3 = outline[i + 2];
    for (size_t row = 0; row < kCurveWeights.size(); ++row)
      points.push_back({CurveCoordinate({p0.x, p1.x, p2.x, p3.x}, row),
                        CurveCoordinate({p0.y, p1.y, p2.y, p3.y}, row), OUTLINE_LINE});
    // Skips the second control point; the curve's end point is then copied by the next pass.
    ++i;
  }
  return points;
}

// An outline segment turned so that top lies above bottom, both rows included. MakeEdges may pull
// one end in by 1, while dx and dy keep the whole segment; x holds the crossing with the row being
// scanned.
struct Edge {
  int32_t top = 0;
  int32_t bottom = 0;
  int32_t topX = 0;
  int32_t x = 0;
  int32_t dx = 0;
  int32_t dy = 0;
};

bool ClosesFigure(int16_t flag) { return flag == OUTLINE_CLOSE || flag == OUTLINE_LAST; }

// The first point after `far` (index) with another y; at the figure's end the search goes on
// from the figure's first point.
const OutlinePoint* NextDifferentY(std::span<const OutlinePoint> points, size_t far,
                                   size_t figureStart) {
  const int32_t y = points[far].y;
  size_t j = ClosesFigure(points[far].flag) ? figureStart + 1 : far + 1;
  // The guard ends the search in a figure whose points share one y, which would otherwise go round
  // for ever.
  for (size_t guard = 0; guard <= points.size() && j < points.size(); ++guard) {
    if (points[j].y != y) return &points[j];
    j = ClosesFigure(points[j].flag) ? figureStart + 1 : j + 1;
  }
  return nullptr;
}

std::vector<Edge> MakeEdges(std::span<const OutlinePoint> points) {
  std::vector<Edge> edges;
  size_t figureStart = 0;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    if (points[i].flag == OUTLINE_LAST) break;
    if (points[i].flag == OUTLINE_FIRST) figureStart = i;
    // No edge is made from a closing point to the first point of the next figure.
    if (points[i].flag == OUTLINE_CLOSE) {
      figureStart = i + 1;
      continue;
    }
    const OutlinePoint &from = points[i], &to = points[i + 1];
    // A level segment has no crossing of its own with a row; the edges beside it bound the fill.
    if (from.y == to.y) continue;
    const bool down = to.y > from.y;
    const OutlinePoint& top = down ? from : to;
    const OutlinePoint& bottom = down ? to : from;
    Edge edge{top.y, bottom.y, top.x, top.x, WrapSub(bottom.x, top.x), WrapSub(bottom.y, top.y)};
    if (const OutlinePoint* after = NextDifferentY(points, i + 1, figureStart)) {
      // Where the outline goes on in the same direction, two edges share the point, and a row
      // there would count two crossings for one. Points at y 0, 10 and 20 give edges 0..9 and
      // 10..20. At a peak or valley both edges keep the point and form a pair.
      if (down && after->y > to.y) edge.bottom -= 1;
      if (!down && after->y < to.y) edge.top += 1;
    }
    // Keeps the edges ordered by top, then topX. BuildSpanRegion relies on this: it takes its
    // first row from the front edge and moves through the list once.
    const auto position = std::upper_bound(
        edges.begin(), edges.end(), edge, [](const Edge& added, const Edge& other) {
          return added.top < other.top || (added.top == other.top && added.topX < other.topX);
        });
    edges.insert(position, edge);
  }
  return edges;
}

int32_t EdgeX(const Edge& edge, int32_t y) {
  if (edge.dy == 0) return edge.topX;
  // Worked out from the top for each row, so rounding does not build up. With topX 100, dx 50 and
  // dy 10, the row 4 below the top gives 120.
  const double x = edge.topX + static_cast<double>(int64_t{y} - edge.top) / edge.dy * edge.dx;
  return Saturate<int32_t>(x);
}

}  // namespace

int16_t BuildSpanRegion(SpanRegion* region, std::span<const OutlinePoint> outline) {
  if (!region) return TE_ERR_BAD_ARG;
  // The old content goes first, so an empty outline leaves a cleared region and success.
  if (const int16_t status = ClearSpanRegion(region)) return status;
  size_t length = 0;
  while (length < outline.size() && outline[length].flag != OUTLINE_LAST) ++length;
  if (length < outline.size()) ++length;  // the end record belongs to the outline
  outline = outline.first(length);
  if (outline.empty()) return TE_OK;
  const bool curves = std::any_of(outline.begin(), outline.end(),
                                  [](const OutlinePoint& p) { return p.flag == OUTLINE_CONTROL; });
  std::vector<OutlinePoint> flattened;
  if (curves) flattened = FlattenCurves(outline);
  const std::span<const OutlinePoint> points = curves ? flattened : outline;

  int64_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, lastRow = INT32_MIN;
  // An end record adds nothing to the box. An outline made of that record alone has nothing
  // bounded and returns without spans.
  const size_t bounded = points.back().flag == OUTLINE_LAST ? points.size() - 1 : points.size();
  for (size_t i = 0; i < bounded; ++i) {
    left = std::min<int64_t>(left, points[i].x);
    right = std::max<int64_t>(right, points[i].x);
    top = std::min<int64_t>(top, points[i].y);
    lastRow = std::max<int64_t>(lastRow, points[i].y);
  }
  if (bounded == 0) return TE_OK;
  region->box = {static_cast<int32_t>(left), static_cast<int32_t>(top),
                 Saturate<int32_t>(right - left), Saturate<int32_t>(lastRow - top)};

  std::vector<Edge> edges = MakeEdges(points);
  if (edges.empty()) return TE_OK;
  std::vector<Edge> active;
  size_t nextEdge = 0;
  // Rows lie on multiples of the step, whatever the outline's top: step 4 and top 10 start at 8,
  // top -10 at -12. The 64-bit y can pass the last row without overflowing.
  for (int64_t y = FloorDiv(edges.front().top, region->step) * region->step; y <= lastRow;
       y += region->step) {
    const auto row = static_cast<int32_t>(y);
    std::erase_if(active, [&](const Edge& edge) { return edge.bottom < row; });
    for (Edge& edge : active) edge.x = EdgeX(edge, row);
    // Edges may cross between two rows, so the order from the row before cannot be kept.
    std::stable_sort(active.begin(), active.end(),
                     [](const Edge& a, const Edge& b) { return a.x < b.x; });
    for (; nextEdge < edges.size() && edges[nextEdge].top <= row; ++nextEdge) {
      Edge edge = edges[nextEdge];
      // An edge that lies wholly between two rows meets neither: with step 4, one from 9 to 11 is
      // first seen at row 12 and dropped.
      if (edge.bottom < row) continue;
      edge.x = EdgeX(edge, row);
      active.insert(std::upper_bound(active.begin(), active.end(), edge,
                                     [](const Edge& a, const Edge& b) { return a.x < b.x; }),
                    edge);
    }
    // Crossings are filled in pairs, first to second, third to fourth, so the space between the
    // second and the third stays empty.
    for (size_t i = 0; i + 1 < active.size(); i += 2) {
      const int32_t x0 = active[i].x, x1 = active[i + 1].x;
      auto& spans = region->spans;
      if (!spans.empty() && spans.back().y == row && spans.back().x1 == x0 && x0 < x1) {
        // A span that starts where the last one ended extends it. AddSpan is not called here, so
        // spanBox has to be widened by hand.
        spans.back().x1 = x1;
        region->spanBox.width = Saturate<int32_t>(
            std::max<int64_t>(int64_t{region->spanBox.x} + region->spanBox.width, x1) -
            region->spanBox.x);
        continue;
      }
      if (const int16_t status = AddSpan(*region, x0, x1, row)) return status;
    }
    // An odd number of crossings means the outline is not closed at this row. The spans added so
    // far stay in the region, so a caller must look at the status.
    if (active.size() % 2 != 0) return TE_ERR_NO_POSITION;
  }
  return TE_OK;
}

}  // namespace crv
