/*
 * Works out which contours of an outline are holes and in which outer contour each lies, and
 * renders the solid from caches that depend on that result. Both the grouping and the
 * self-intersection check run on flattened copies, so the outline itself is not altered. `Render`
 * analyses on first need, in the estimate pass or when drawing, and `analysed` keeps later passes
 * from repeating it. The groups store contour indices, so a changed outline needs
 * `ReleaseOutlineCaches` before the next analysis.
 */
#include "scene3d/solids/contour_groups.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <vector>

#include "geometry/elements/element.h"
#include "scene3d/render/mesh_pipelines.h"
#include "scene3d/solids/mesh.h"

namespace crv {

namespace {

// Far below `-kOnContour`, so an outside result cannot be taken for a point on the contour.
constexpr double kOutside = -std::numeric_limits<float>::max();
constexpr double kSideMargin = 0.1;
// Grouping flattens at four times the solid's `detail`, the self-intersection check at `detail`
// itself.
constexpr int32_t kGroupFlatteningFactor = 4;

// The outline flattened for the analysis: curves by `tolerance` when no element is straight.
std::optional<CElementList> FlatOutline(const CElementList& outline, int32_t tolerance) {
  CElementList copy = outline;
  if (ElementListAllCurved(copy) && !FlattenBezierElements(tolerance, false, false, copy))
    return std::nullopt;
  return copy;
}

// A contour's points, its repeated closing point dropped.
std::span<const LongPoint> OpenPoints(const CGraphicElement& e) {
  std::span<const LongPoint> points = e.points;
  // The loops over these points wrap from last to first, so a repeated closing point would only
  // add a side of zero length.
  if (points.size() > 1 && points.front() == points.back())
    points = points.first(points.size() - 1);
  return points;
}

double CrossingAround(const LongPoint& point, const CGraphicElement& contour) {
  const std::span<const LongPoint> points = OpenPoints(contour);
  std::vector<double> xs(points.size()), ys(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    // Converted before subtracting, so that far apart coordinates cannot overflow; the tested
    // point becomes the origin.
    xs[i] = static_cast<double>(points[i].x) - point.x;
    ys[i] = static_cast<double>(points[i].y) - point.y;
  }
  return NearestCrossing(xs, ys);
}

// Whether `contour` holds `candidate`, from its first point on; a point on the contour passes the
// test to the next point.
bool Contains(const CGraphicElement& contour, const CGraphicElement& candidate) {
  for (const LongPoint& point : candidate.points) {
    const double crossing = CrossingAround(point, contour);
    if (crossing > kOnContour) return true;
    if (crossing < -kOnContour) return false;
  }
  // Reached when every point lies on the contour, or there are none: neither counts as being held.
  return false;
}

ContourGroup3D GroupOf(const CElementList& flat, size_t begin, size_t end) {
  ContourGroup3D group;
  std::vector<size_t> holes;
  for (size_t k = begin; k < end; ++k) {
    int containers = 0;
    // An odd number of containers makes a hole. For A around B around C the counts are 0, 1 and 2,
    // so A and C are outer contours and B is a hole.
    for (size_t c = begin; c < end; ++c) containers += c != k && Contains(flat[c], flat[k]);
    if (containers % 2)
      holes.push_back(k);
    else
      group.push_back({{static_cast<int16_t>(k)}});
  }
  // Holes wait until all outer contours are known, since a hole may come before its outer contour
  // in the list.
  for (const size_t hole : holes) {
    const LongPoint& first = flat[hole].points.front();
    ContourSet3D* best = nullptr;
    double nearest = 0;
    for (ContourSet3D& set : group) {
      const double crossing = CrossingAround(first, flat[static_cast<size_t>(set.contours[0])]);
      // Of the outer contours around the hole's first point, the one crossed soonest to the right
      // wins: with crossings at 5 and 20, the one at 5. An outer contour inside the hole reports
      // outside and drops out.
      if (crossing > -kOnContour && (!best || crossing < nearest)) {
        best = &set;
        nearest = crossing;
      }
    }
    if (best) best->contours.push_back(static_cast<int16_t>(hole));
  }
  return group;
}

void CheckSelfIntersection(COutlineSolid3D& solid) {
  const auto flat = FlatOutline(*solid.outline, solid.detail);
  if (!flat) return;
  const auto& elements = flat->elements;
  for (size_t j = 0; j < elements.size() && !solid.selfIntersecting; ++j) {
    // The check stops at the first crossing found; nothing here sets the flag back once it is
    // true.
    solid.selfIntersecting = ContourCrossesItself(elements[j].points);
    for (size_t k = j + 1; k < elements.size() && !solid.selfIntersecting; ++k)
      solid.selfIntersecting = ContoursCross(elements[j].points, OpenPoints(elements[k]));
  }
}

double Side(const LongPoint& a, const LongPoint& b, const LongPoint& p) {
  // The cross product, whose sign tells the side: for a = (0, 0) and b = (10, 0), the point (3, 5)
  // gives 50 and (3, -5) gives -50.
  return (static_cast<double>(b.x) - a.x) * (static_cast<double>(p.y) - a.y) -
         (static_cast<double>(b.y) - a.y) * (static_cast<double>(p.x) - a.x);
}

// Whether the line through a and b leaves both points on one side.
bool Separates(const LongPoint& a, const LongPoint& b, const LongPoint& p0, const LongPoint& p1) {
  const double s0 = Side(a, b, p0), s1 = Side(a, b, p1);
  // One of the points may lie on the line. Neighbouring segments share an end, which gives 0
  // against, say, 50 for the other end, and so they do not count as crossing.
  return (s0 > -kSideMargin && s1 > kSideMargin) || (s0 < kSideMargin && s1 < -kSideMargin);
}

}  // namespace

bool& SelfCheckOption() {
  static bool option = false;
  return option;
}

double NearestCrossing(std::span<const double> xs, std::span<const double> ys) {
  const size_t n = std::min(xs.size(), ys.size());
  bool inside = false;
  double nearest = std::numeric_limits<double>::max();
  for (size_t k = 0; k < n; ++k) {
    const size_t next = (k + 1) % n;
    const double x0 = xs[k], y0 = ys[k], x1 = xs[next], y1 = ys[next];
    // Zero counts as not below, so a corner exactly on the ray is not counted twice where the
    // contour passes through it. Level sides are skipped too, which keeps the division below from
    // meeting zero.
    if ((y0 < 0) == (y1 < 0)) continue;
    // From (4, -2) to (8, 2) this gives 4 + 2 * 4 / 4 = 6.
    const double crossing = x0 - y0 * (x1 - x0) / (y1 - y0);
    if ((x0 >= 0 && x1 >= 0) || crossing > 0) {
      inside = !inside;
      if (crossing >= 0) nearest = std::min(nearest, crossing);
    }
  }
  return inside ? nearest : kOutside;
}

bool SegmentsCross(const LongPoint& p0, const LongPoint& p1, const LongPoint& q0,
                   const LongPoint& q1) {
  // Two segments cross when neither one's line has both ends of the other on one side.
  return !Separates(p0, p1, q0, q1) && !Separates(q0, q1, p0, p1);
}

bool ContourCrossesItself(std::span<const LongPoint> points) {
  const size_t count = points.size();
  for (size_t i = 0; i + 3 <= count; ++i) {
    for (size_t j = i + 1; j + 2 <= count; ++j) {
      // The points are taken as an open run, so the closing side is tested only if the closing
      // point is repeated.
      if (SegmentsCross(points[i], points[i + 1], points[j], points[j + 1])) return true;
    }
  }
  return false;
}

bool ContoursCross(std::span<const LongPoint> a, std::span<const LongPoint> b) {
  for (size_t i = 0; i < a.size(); ++i) {
    const LongPoint& a0 = a[(i + a.size() - 1) % a.size()];
    const LongPoint& a1 = a[i];
    for (size_t j = 0; j < b.size(); ++j) {
      const LongPoint& b0 = b[(j + b.size() - 1) % b.size()];
      const LongPoint& b1 = b[j];
      const double ex = static_cast<double>(a1.x) - a0.x, ey = static_cast<double>(a1.y) - a0.y;
      const double fx = static_cast<double>(b1.x) - b0.x, fy = static_cast<double>(b1.y) - b0.y;
      const double det = ex * fy - ey * fx;
      // Parallel and nearly parallel sides, and those of zero length, have no usable meeting
      // point.
      if (!(std::fabs(det) > kSideMargin)) continue;
      const double gx = static_cast<double>(b0.x) - a0.x, gy = static_cast<double>(b0.y) - a0.y;
      // Fractions along the two sides to where their lines meet. For (0, 0) to (10, 0) and (5, -5)
      // to (5, 5), det is 100 and both come out as 0.5.
      const double s = (gx * fy - gy * fx) / det, t = (gx * ey - gy * ex) / det;
      if (s > kSideMargin && s < 1.0 && t > kSideMargin && t < 1.0) return true;
    }
  }
  return false;
}

bool BuildContourGroups(COutlineSolid3D& solid) {
  solid.contours.clear();
  if (!solid.outline) return true;
  try {
    const auto flat = FlatOutline(*solid.outline, solid.detail * kGroupFlatteningFactor);
    if (!flat) return false;
    const auto& elements = flat->elements;
    // Element 0 starts a group, and so does each element whose group-start word is set.
    for (size_t begin = 0; begin < elements.size();) {
      // With group-start words 0, 0, 1, 0 the groups are elements 0 to 1 and 2 to 3.
      size_t end = begin + 1;
      while (end < elements.size() && elements[end].spare == 0) ++end;
      solid.contours.push_back(GroupOf(*flat, begin, end));
      begin = end;
    }
  } catch (const std::bad_alloc&) {
    solid.contours.clear();
    return false;
  }
  return true;
}

void ReleaseOutlineCaches(COutlineSolid3D& solid) {
  solid.ReleaseCaches();
  solid.contours.clear();
  // Makes the next pass sort the contours afresh.
  solid.analysed = false;
}

void PrepareOutlineMeshes(RenderPass3D& pass, COutlineSolid3D& solid) {
  // A failed analysis leaves the flag false, so the next pass tries again.
  if (solid.outline && !solid.analysed) solid.analysed = BuildContourGroups(solid);
  if (solid.analysed && !solid.BuildMeshes(pass)) solid.ReleaseCaches();
}

bool COutlineSolid3D::Render(RenderPass3D& pass) {
  if (pass.renderMode == kRenderModeHook) {
    ReleaseOutlineCaches(*this);
    return true;
  }
  if (pass.renderMode == kRenderModeEstimate) {
    if (outline && !analysed) analysed = BuildContourGroups(*this);
    if (SelfCheckOption() && pass.statistics && !pass.statistics->secondFlag && outline)
      CheckSelfIntersection(*this);
    return EstimateSize(pass);
  }
  // A solid read from a file has no outline and no bounds until its drawing object gives them.
  if (!outlineBounds ||
      (outlineBounds->left == outlineBounds->right && outlineBounds->top == outlineBounds->bottom))
    return false;
  PrepareOutlineMeshes(pass, *this);
  if (sideMeshes.empty()) return false;
  bool result = true;
  for (const RefPtr<CMesh3D>& mesh : sideMeshes) {
    // Null meshes are passed over, and the first failure ends the drawing before any caps.
    if (mesh && !(result = mesh->Render(pass))) return false;
  }
  for (const RefPtr<CMesh3D>& mesh : capMeshes) {
    if (mesh && !(result = RenderMultiContourMesh(pass, *mesh))) return false;
  }
  return result;
}

}  // namespace crv
