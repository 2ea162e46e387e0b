/*
 * Gathers elements into figures and later turns each figure that has entries into a single
 * element. Begin and end calls must balance: `depth` counts all open begins, while `currentFigure`
 * and `figureNesting` describe the innermost figure, whose record remembers the values to return
 * to. Matrices are stored beside the elements and applied late, either to copies during conversion
 * or in place by ApplyPathMatrices. PathToElementList drives the conversion, building polygons or
 * Bezier chains that join the entries of a figure in order.
 */
#include "geometry/elements/path_list.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/arithmetic.h"
#include "geometry/curves/shape_to_bezier.h"
#include "geometry/point_kernels.h"

namespace crv {
namespace {

using Kind = GraphicElementKind;

// Figure indexes are kept in uint16_t fields, so with this cap the last index, 65534, still fits.
// The same cap holds for the entries of a figure.
constexpr size_t kMaxPathItems = std::numeric_limits<uint16_t>::max();

// The element an entry stands for, transformed by its pending matrix when asked.
CGraphicElement ElementOf(const PathEntry& entry, bool apply_matrices) {
  CGraphicElement copy;
  CopyElement(entry.element, copy);
  if (apply_matrices && entry.matrix) TransformElement(copy, *entry.matrix);
  return copy;
}

// Where the Bezier outline of `e` begins, for the connector that joins it onto a figure; nothing
// for the kinds whose conversions bring their own connector.
std::optional<LongPoint> OutlineStart(const CGraphicElement& e) {
  switch (e.kind) {
    case Kind::Arc: return e.start;
    case Kind::Ellipse: {
      // Normalized so that `left` is the left side even when the rectangle is stored with its
      // sides swapped.
      const LongRect r = NormalizedRect(e.rect);
      return LongPoint{r.left, Midway(r.top, r.bottom)};
    }
    case Kind::Rect:
    case Kind::RoundRect: return LongPoint{e.rect.left, e.rect.top};
    default: return std::nullopt;
  }
}

void AppendConnector(PointArray& chain, const CGraphicElement& e) {
  if (chain.empty() || e.kind == Kind::Spline || e.kind == Kind::Polyline || e.kind == Kind::Curve)
    return;
  const LongPoint last = chain.back();
  // A straight join written as a cubic: both control points sit on the chain's last point. From
  // (10,10) to a rectangle at (50,10) it adds (10,10), (10,10), (50,10). Without a known start,
  // only the two control points are added and the segment's end is left to the points that follow.
  std::vector<LongPoint> connector{last, last};
  if (const auto start = OutlineStart(e)) connector.push_back(*start);
  (void)AppendPoints(chain, connector);
}

}  // namespace

// The begin cannot be refused here, since depth and figure count are both 0. It needs one
// EndPathFigure of its own to complete the path.
CPathList InitPathList(uint16_t mode_word, uint16_t clip_word) {
  CPathList path;
  path.modeWord = mode_word;
  path.clipWord = clip_word;
  (void)BeginPathFigure(true, path);
  return path;
}

void FreePathFigure(PathFigure& figure) { figure.entries.clear(); }

// The counters are left alone, so `currentFigure` may then lie beyond the emptied vector;
// AddElementToCurrentFigure checks for that.
void FreePathList(CPathList& path) {
  while (!path.figures.empty()) {
    FreePathFigure(path.figures.back());
    path.figures.pop_back();
  }
}

bool BeginPathFigure(bool new_figure, CPathList& path) {
  // Each limit is tested before the first change, so a refused begin leaves the path as it was and
  // must not be matched by an end.
  if (path.depth == std::numeric_limits<uint16_t>::max()) return false;
  if (!new_figure && !path.figures.empty()) {
    if (path.figureNesting == std::numeric_limits<uint16_t>::max()) return false;
    ++path.figureNesting;
  } else {
    if (path.figures.size() >= kMaxPathItems) return false;
    // The parent's index and nesting have to be stored before the next lines overwrite them.
    path.figures.push_back({path.currentFigure, path.figureNesting, {}});
    path.currentFigure = static_cast<uint16_t>(path.figures.size() - 1);
    path.figureNesting = 1;
  }
  ++path.depth;
  return true;
}

uint16_t EndPathFigure(CPathList& path) {
  // An end without a begin changes nothing.
  if (path.depth == 0) return 0;
  // After InitPathList, a new figure and one nesting of it, depth is 3 and nesting 2. The first
  // end only lowers nesting to 1; the second brings it to 0 and restores figure 0 with nesting 1,
  // leaving depth 1. The ended figure stays in the vector for conversion.
  if (path.figureNesting > 0 && --path.figureNesting == 0 &&
      path.currentFigure < path.figures.size()) {
    const PathFigure& finished = path.figures[path.currentFigure];
    path.currentFigure = finished.parentFigure;
    path.figureNesting = finished.parentNesting;
  }
  return --path.depth;
}

bool AddElementToPath(const CGraphicElement& e, const CMatrix* m, PathFigure& figure) {
  if (figure.entries.size() >= kMaxPathItems) return false;
  PathEntry entry;
  CopyElement(e, entry.element);
  if (m) entry.matrix = *m;
  figure.entries.push_back(std::move(entry));
  return true;
}

bool AddElementToCurrentFigure(const CGraphicElement& e, const CMatrix* m, CPathList& path) {
  const bool apart = (path.modeWord & kPathClosedElementsApart) != 0 && e.closed;
  if (apart && !BeginPathFigure(true, path)) return false;
  const bool ok = path.currentFigure < path.figures.size() &&
                  AddElementToPath(e, m, path.figures[path.currentFigure]);
  // Runs even when adding failed, so the surrounding figure becomes current again. The figure then
  // left empty is skipped by PathToElementList.
  if (apart) EndPathFigure(path);
  return ok;
}

bool AddElementsToPath(const CElementList& list, const CMatrix* m, CPathList& path) {
  return std::all_of(list.elements.begin(), list.elements.end(), [&](const CGraphicElement& e) {
    return AddElementToCurrentFigure(e, m, path);
  });
}

// Unlike AddElementsToPath, this ignores `kPathClosedElementsApart`: closed elements land in the
// given figure with the rest.
bool AddElementListToFigure(const CElementList& list, const CMatrix* m, PathFigure& figure) {
  return std::all_of(list.elements.begin(), list.elements.end(),
                     [&](const CGraphicElement& e) { return AddElementToPath(e, m, figure); });
}

void ApplyEntryMatrix(PathEntry& entry) {
  if (!entry.matrix) return;
  TransformElement(entry.element, *entry.matrix);
  // Cleared once applied, so a second call cannot transform the element twice.
  entry.matrix.reset();
}

void ApplyFigureMatrices(PathFigure& figure) {
  for (PathEntry& entry : figure.entries) ApplyEntryMatrix(entry);
}

void ApplyPathMatrices(CPathList& path) {
  for (PathFigure& figure : path.figures) ApplyFigureMatrices(figure);
}

bool FigureToPolygonElement(CGraphicElement& out, bool close, bool apply_matrices,
                            int32_t tolerance, const PathFigure& figure) {
  PointArray polygon;
  for (const PathEntry& entry : figure.entries) {
    // An element is copied only when a matrix must be applied to it; otherwise the stored one is
    // flattened directly.
    const bool flattened = apply_matrices && entry.matrix
                               ? FlattenElementInto(ElementOf(entry, true), polygon, tolerance)
                               : FlattenElementInto(entry.element, polygon, tolerance);
    if (!flattened) return false;
  }
  if (polygon.empty()) return true;
  if (close && polygon.size() > 2 && polygon.front() != polygon.back() &&
      !AppendPointMerged(polygon, polygon.front()))
    return false;
  // Too few points for a line still counts as success, and `out` keeps what the caller put there.
  if (polygon.size() < 2) return true;
  // Only short polygons are searched for duplicates, as they could collapse: (0,0), (0,0), (5,5)
  // becomes a two-point line. A closed triangle has four points by now and takes this branch.
  if (polygon.size() >= 4) {
    // The polygon's storage becomes the element's.
    if (!SetPolylineElement(out, {}, close)) return false;
    out.points = std::move(polygon);
    return true;
  }
  polygon.Truncate(RemoveDuplicatePoints(polygon.points()));
  if (polygon.size() < 2) return true;
  // Two points make a line, which is never closed.
  return SetPolylineElement(out, polygon.points(), close && polygon.size() > 2);
}

bool FigureToBezierElement(CGraphicElement& out, bool close, bool apply_matrices,
                           const PathFigure& figure) {
  PointArray chain;
  for (const PathEntry& entry : figure.entries) {
    const CGraphicElement copy = ElementOf(entry, apply_matrices);
    AppendConnector(chain, copy);
    if (!ElementOutlineToBezier(copy, chain)) return false;
  }
  if (chain.empty()) return true;
  const LongPoint first = chain.front(), last = chain.back();
  if (close && first != last) {
    // The closing side is a cubic with its control points at the thirds of the straight line. From
    // (90,0) back to (0,30) it adds (60,10), (30,20), (0,30). The differences are taken in 64 bits
    // because they can exceed 32.
    const int64_t dx = int64_t{first.x} - last.x, dy = int64_t{first.y} - last.y;
    const LongPoint closing[] = {
        {Wrap<int32_t>(last.x + dx / 3), Wrap<int32_t>(last.y + dy / 3)},
        {Wrap<int32_t>(last.x + 2 * dx / 3), Wrap<int32_t>(last.y + 2 * dy / 3)},
        first};
    if (!AppendPoints(chain, closing)) return false;
  }
  return SetBezierElement(out, chain.points(), close, kCubicSegmentPoints);
}

bool PathToElementList(CElementList& list, bool outline, bool apply_matrices, int32_t tolerance,
                       const CPathList& path) {
  for (size_t i = 0; i < path.figures.size(); ++i) {
    const PathFigure& figure = path.figures[i];
    if (figure.entries.empty()) continue;
    // Preset as an empty open polyline, which is what gets appended when a figure yields too few
    // points for an outline.
    CGraphicElement e;
    e.kind = Kind::Polyline;
    e.segmentPoints = kCubicSegmentPoints;
    // The index counts empty figures too: if figure 0 has no entries, figure 1 is still closed
    // although it is the first to give an element.
    const bool close = i > 0 || (path.modeWord & kPathCloseFirstFigure) != 0;
    const bool ok = outline ? FigureToBezierElement(e, close, apply_matrices, figure)
                            : FigureToPolygonElement(e, close, apply_matrices, tolerance, figure);
    // A list that cannot take the element would lose the figure.
    if (!ok || !AppendElement(std::move(e), list)) return false;
  }
  return true;
}

}  // namespace crv
