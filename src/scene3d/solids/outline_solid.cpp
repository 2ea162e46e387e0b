/*
 * Keeps a solid's 2D outline, thins point lists into profiles and cuts profiles into runs at their
 * sharp corners. The constructor converts the outline's elements once, in place. ProfileFromPoints
 * drops points that hardly bend the line, using a corridor of directions that remembers the points
 * already dropped. SplitRunsAtCorners then hands each stretch between corners to BuildRun, so that
 * a corner separates two runs. Side and cap meshes are cached for the current detail and released
 * when it changes.
 */
#include "scene3d/solids/outline_solid.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "geometry/elements/element.h"
#include "scene3d/solids/mesh.h"

namespace crv {

namespace {

bool IsPolygonal(const CGraphicElement& e) {
  return e.kind == GraphicElementKind::Polyline || e.kind == GraphicElementKind::Rect;
}

}  // namespace

COutlineSolid3D::COutlineSolid3D() : CGeometry3D(true) {}

COutlineSolid3D::COutlineSolid3D(std::unique_ptr<CElementList> list, int32_t tolerance)
    : CGeometry3D(true), detail(tolerance), outline(std::move(list)) {
  if (!outline) return;
  LongRect bounds = kEmptyLongRect;
  // Measured before the loop below rewrites the elements, so the bounds are those of the outline
  // as it was given.
  ElementListBounds(bounds, *outline);
  outlineBounds = bounds;
  for (CGraphicElement& e : outline->elements) {
    // An element that cannot be converted keeps its kind and is passed over when flattened.
    static_cast<void>(IsPolygonal(e) ? FlattenElement(e, false, false) : ElementToBezier(e));
  }
}

// The copy gets an outline of its own. If memory runs out, the outline and both mesh lists are
// emptied together, so the copy is never half filled; no exception reports this.
COutlineSolid3D::COutlineSolid3D(const COutlineSolid3D& source)
    : CGeometry3D(source),
      detail(source.detail),
      outlineBounds(source.outlineBounds),
      cacheKey(source.cacheKey),
      smoothCache(source.smoothCache),
      selfIntersecting(source.selfIntersecting) {
  try {
    if (source.outline) outline = std::make_unique<CElementList>(*source.outline);
    sideMeshes = source.sideMeshes;
    capMeshes = source.capMeshes;
  } catch (const std::bad_alloc&) {
    outline.reset();
    sideMeshes.clear();
    capMeshes.clear();
  }
}

COutlineSolid3D::~COutlineSolid3D() = default;

// Takes nothing from the stream, as Write puts nothing there, and leaves the solid without an
// outline.
bool COutlineSolid3D::Read(CObjectStream3D&) {
  outline.reset();
  outlineBounds.reset();
  return true;
}

bool COutlineSolid3D::Write(CObjectStream3D&) const { return true; }

void COutlineSolid3D::SetDetail(int32_t tolerance) {
  // An unchanged tolerance keeps the cached meshes, so setting it again costs nothing.
  if (tolerance == detail) return;
  detail = tolerance;
  ReleaseCaches();
}

void COutlineSolid3D::ReleaseCaches() {
  sideMeshes.clear();
  capMeshes.clear();
}

namespace {

// The directions from a kept point along which a line passes within one world unit of every
// point dropped since: angles about the direction to the first of them.
class DroppedPointsCorridor {
 public:
  void Restart(const LongPoint& from) {
    from_ = from;
    started_ = false;
  }
  // True when the line from the kept point through `p` passes by every point dropped so far
  // and by `dropped`, which then counts as dropped too.
  bool Drops(const LongPoint& dropped, const LongPoint& p) {
    const double dx = static_cast<double>(dropped.x) - from_.x,
                 dy = static_cast<double>(dropped.y) - from_.y;
    const double distance = std::hypot(dx, dy);
    if (!started_) {
      // A point this close to the kept one is within one unit of any line through it, so it sets
      // no limit and no reference yet.
      if (distance <= 1) return true;
      // Measuring angles from the first distant point puts the corridor around 0, far from the
      // jump between -pi and pi.
      reference_ = {dx / distance, dy / distance};
      low_ = -std::numbers::pi;
      high_ = std::numbers::pi;
      started_ = true;
    }
    double low = low_, high = high_;
    if (distance > 1) {
      // A line misses a point at distance d by at most one unit while its angle is off by no more
      // than asin(1 / d): 30 degrees at d = 2, about 5.7 at d = 10. Each dropped point can only
      // narrow the corridor.
      const double middle = Angle(dx, dy), half = std::asin(1 / distance);
      low = std::max(low, middle - half);
      high = std::min(high, middle + half);
    }
    const double towards =
        Angle(static_cast<double>(p.x) - from_.x, static_cast<double>(p.y) - from_.y);
    // The narrowed limits are stored only when the point is really dropped.
    if (towards < low || towards > high) return false;
    low_ = low;
    high_ = high;
    return true;
  }

 private:
  double Angle(double dx, double dy) const {
    // The signed angle from the reference, as atan2 of the cross and dot products: a quarter turn
    // counterclockwise gives pi / 2.
    return std::atan2(reference_.x * dy - reference_.y * dx, reference_.x * dx + reference_.y * dy);
  }

  LongPoint from_{};
  DoublePoint reference_{};
  double low_ = 0, high_ = 0;
  bool started_ = false;
};

}  // namespace

// Appends to the target without clearing it. The first and last points are always kept, and a
// single point is added once.
void ProfileFromPoints(std::span<const LongPoint> points, std::vector<Vector3F>& target) {
  if (points.empty()) return;
  const auto add = [&](const LongPoint& p) {
    target.push_back({static_cast<float>(p.x), static_cast<float>(p.y), 0.0f});
  };
  add(points.front());
  LongPoint last = points.front();
  // Each point is judged against the line to its neighbour; the points dropped before it must
  // stay by that line too, or a dense outline, each of whose points lies close to the line to
  // the next, would wander from its shape.
  DroppedPointsCorridor corridor;
  corridor.Restart(last);
  for (size_t i = 1; i + 1 < points.size(); ++i) {
    const LongPoint& c = points[i];
    const LongPoint& following = points[i + 1];
    const double dx = static_cast<double>(following.x) - last.x,
                 dy = static_cast<double>(following.y) - last.y;
    const double m = std::max(std::fabs(dx), std::fabs(dy));
    // The cross product divided by m is the offset from the line along its shorter axis, so below
    // m means less than one unit. From (0,0) to (10,0), the point (5,1) gives 10 >= 10 and stays;
    // with (10,1) next it gives 5 and goes on to the corridor, which drops it. If the outline
    // returns to the last kept point, m is 0 and the turning point stays. Drops changes the
    // corridor, so it must run second.
    if (std::fabs((static_cast<double>(c.x) - last.x) * dy -
                  dx * (static_cast<double>(c.y) - last.y)) >= m ||
        !corridor.Drops(c, following)) {
      add(c);
      last = c;
      corridor.Restart(last);
    }
  }
  if (points.size() > 1) add(points.back());
}

// Signed: counterclockwise with y up is positive. The square (0,0), (2,0), (2,2), (0,2) gives 4,
// reversed -4. No points give 0.
double OutlineArea(std::span<const Vector3F> points) {
  double twice = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const Vector3F& a = points[i];
    const Vector3F& b = points[(i + 1) % points.size()];
    twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return 0.5 * twice;
}

// The cosine is taken between the directions to both neighbours: -1 on a straight line, 0 at a
// right angle, near 1 at a fold. A neighbour at the same place gives 0 / 0, which compares false,
// so the corner is not sharp.
bool IsSharpCorner(std::span<const Vector3F> points, size_t i) {
  const size_t m = points.size();
  const Vector3F a = SubtractVector3F(points[(i + m - 1) % m], points[i]);
  const Vector3F b = SubtractVector3F(points[(i + 1) % m], points[i]);
  const double c =
      DotVector3F(a, b) / (std::sqrt(DotVector3F(a, a)) * std::sqrt(DotVector3F(b, b)));
  return c > kSharpCornerCosine;
}

bool COutlineSolid3D::SplitRunsAtCorners(MeshList3D& meshes, std::span<const Vector3F> points,
                                         bool listClosed) {
  const size_t m = points.size();
  if (m == 0) return true;
  const bool wrap = closed_ && listClosed;
  size_t k = 0;
  // When point 0 is no corner, the walk starts at the last corner, so the run across the seam
  // stays whole. With 8 points and corners 3 and 6 the runs are 6, 7, 0, 1, 2, 3 and 3 to 6.
  if (wrap && !IsSharpCorner(points, 0)) {
    size_t corner = m;
    for (size_t i = m - 1; i >= 1 && corner == m; --i) {
      if (IsSharpCorner(points, i)) corner = i;
    }
    if (corner == m) return BuildRun(meshes, points, closed_);
    k = corner;
  }
  bool result = true;
  bool endsAtCorner = false;
  // The extra test comes back to point 0, which ends the last run if it is a corner: a square
  // gives four runs.
  const size_t tests = wrap ? m + 1 : m;
  std::vector<Vector3F> run;
  for (size_t i = 1; i < tests; ++i) {
    const size_t j = i % m;
    endsAtCorner = IsSharpCorner(points, j);
    if (!endsAtCorner) continue;
    // Back at the starting corner without meeting another: the outline has a single corner and is
    // built as one closed run.
    if (k == j) return BuildRun(meshes, points, closed_);
    run.clear();
    if (k < j) {
      // The corner point ends this run and also begins the next.
      run.assign(points.begin() + static_cast<ptrdiff_t>(k),
                 points.begin() + static_cast<ptrdiff_t>(j) + 1);
    } else {
      run.assign(points.begin() + static_cast<ptrdiff_t>(k), points.end());
      run.insert(run.end(), points.begin(), points.begin() + static_cast<ptrdiff_t>(j) + 1);
    }
    result = BuildRun(meshes, run, false);
    if (!result) return false;
    k = j;
  }
  // An open outline still has the stretch after its last corner, or all of it when there was none.
  // A lone point makes no run.
  if (!wrap && !endsAtCorner && k < m - 1) result = BuildRun(meshes, points.subspan(k), false);
  return result;
}

}  // namespace crv
