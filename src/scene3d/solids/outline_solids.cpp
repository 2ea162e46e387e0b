/*
 * Turns a 2D outline into meshes, by revolving it about the y axis or by pulling it along a
 * vector. A pass enters through BuildMeshes, which keeps the cached meshes while they suit the
 * pass and otherwise releases them, works on a copy of the outline and walks the contour groups.
 * Each contour becomes a wound 3D profile that reaches BuildRun directly or, for the smooth render
 * modes, through SplitRunsAtCorners; BuildRun then cuts it into pieces that one mesh can hold.
 * smoothCache and cacheKey carry the choices of the current build to these steps, so BuildMeshes
 * sets them before any contour is built.
 */
#include "scene3d/solids/outline_solids.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <optional>

#include "base/arithmetic.h"
#include "geometry/elements/element.h"
#include "geometry/point_kernels.h"
#include "scene3d/render/render_pass.h"
#include "scene3d/render/render_state.h"

namespace crv {

namespace {

// Profile points whose coordinates lie below this count as being on the axis of revolution.
constexpr double kAxisMargin = 0.00001;
constexpr double kSameScale = 0.01;
constexpr double kCacheKeyMargin = 10.0;
// Render modes from this number up need meshes whose runs are split at sharp corners.
constexpr int16_t kSmoothModes = 4;
constexpr double kPi = std::numbers::pi;

bool IsPolygonal(const CGraphicElement& e) {
  return e.kind == GraphicElementKind::Polyline || e.kind == GraphicElementKind::Rect;
}

// A single polygonal element is enough for the callers that flatten a whole list to leave that
// list as it is.
bool AnyPolygonal(const CElementList& list) {
  return std::any_of(list.elements.begin(), list.elements.end(), IsPolygonal);
}

void DropRepeats(CGraphicElement& e) {
  e.points.Truncate(RemoveDuplicatePoints(e.points.points()));
}

// The length of a vector after the 3x3 part of the transform.
double TurnedLength(double x, double y, double z, const Transform3D& t) {
  Vector3F v;
  MakeVector3F(x, y, z, v);
  Vector3F out;
  // The vector multiplies the matrix from the left, as a row, so each output coordinate takes
  // every third entry.
  const auto& m = t.m;
  MakeVector3F(v.x * m[0] + v.y * m[3] + v.z * m[6], v.x * m[1] + v.y * m[4] + v.z * m[7],
               v.x * m[2] + v.y * m[5] + v.z * m[8], out);
  return std::sqrt(DotVector3F(out, out));
}

// The points of a contour with its repeated closing point dropped, and whether one was.
std::span<const LongPoint> ContourPoints(const CGraphicElement& e, bool& repeated) {
  // The result is a view into the element's own points, so the element must outlive it and must
  // not be edited meanwhile.
  std::span<const LongPoint> points = e.points;
  repeated = points.size() > 1 && points.front() == points.back();
  return repeated ? points.first(points.size() - 1) : points;
}

void SetMiddle(Box3D& box) {
  MakeVector3F((double{box.minimum.x} + box.maximum.x) * 0.5,
               (double{box.minimum.y} + box.maximum.y) * 0.5,
               (double{box.minimum.z} + box.maximum.z) * 0.5, box.middle);
}

void Grow(Box3D& box, double x, double y, double z) {
  Vector3F p;
  MakeVector3F(x, y, z, p);
  ExtendBox3D(box, box, p);
}

SizeEstimate3D* Statistics(RenderPass3D& pass) { return pass.statistics; }

double HalfWidth(const std::optional<LongRect>& r) {
  // The first edge is widened to double before the subtraction, so a rectangle wider than an
  // int32_t can hold does not overflow.
  return r ? (static_cast<double>(r->right) - r->left) * 0.5 : 0;
}
double HalfHeight(const std::optional<LongRect>& r) {
  return r ? (static_cast<double>(r->bottom) - r->top) * 0.5 : 0;
}

// The total points of the outline flattened as the builds flatten it, and the largest element.
void CountPoints(const CElementList& outline, int32_t tolerance, size_t& total, size_t& largest) {
  // Flattening rewrites the elements, so it is done on a copy and the outline keeps its curves.
  CElementList copy = outline;
  if (!AnyPolygonal(copy)) static_cast<void>(FlattenBezierElements(tolerance, false, false, copy));
  total = largest = 0;
  for (const CGraphicElement& e : copy.elements) {
    total += e.points.size();
    largest = std::max(largest, e.points.size());
  }
}

// Hands `build` the run `points` in pieces of at most `most` points (two or more), each piece
// starting on the point where the one before it ended, so that the meshes built from them meet;
// a closed run's last piece ends on its first point again. A run that fits is handed over whole.
template <class Build>
bool BuildInMeshSizedRuns(std::span<const Vector3F> points, bool closed, size_t most, Build build) {
  const size_t n = points.size();
  // With fewer than two points a piece would end where it starts and the loop below would never
  // advance.
  most = std::max<size_t>(most, 2);
  if (n <= most) return build(points, closed);
  std::vector<Vector3F> piece;
  // For ten points and a limit of five the pieces are 0-4, 4-8 and 8-9; if the run is closed, the
  // last has room for the first point again and becomes 8, 9, 0.
  for (size_t start = 0;;) {
    const size_t end = std::min(start + most - 1, n - 1);
    piece.assign(points.begin() + static_cast<ptrdiff_t>(start),
                 points.begin() + static_cast<ptrdiff_t>(end) + 1);
    const bool last = end == n - 1;
    if (last && closed && piece.size() < most) piece.push_back(points.front());
    if (!build(std::span<const Vector3F>(piece), false)) return false;
    if (last) {
      // A full last piece has no room for the first point. With ten points and a limit of four the
      // pieces 0-3, 3-6 and 6-9 are all full, so a two-point piece from 9 back to 0 closes the
      // run.
      if (!closed || piece.back() == points.front()) return true;
      const Vector3F closing[] = {points.back(), points.front()};
      return build(std::span<const Vector3F>(closing), false);
    }
    start = end;
  }
}

// The most segments, even and at least the fewest, in which `points` profile points revolve
// within the work bound.
int32_t SegmentsThatFit(size_t points) {
  // For 150000 points the work bound allows 2097152 / 150004 = 13 segments, which is rounded down
  // to 12. For kMaxRevolvedPoints, 262140, it gives exactly 8, the fewest allowed.
  const int64_t fit = kMaxContourVertices / (static_cast<int64_t>(points) + 4);
  const auto n = static_cast<int32_t>(std::min<int64_t>(fit, kMaxRevolvedSegments));
  return std::max(n - n % 2, kMinRevolvedSegments);
}

}  // namespace

int32_t RevolvedSegments(double tolerance, double size) {
  // Written as a negated comparison so that a NaN also gets the minimum. A tolerance as large as
  // the solid needs no more segments than that either.
  if (!(tolerance < size)) return kMinRevolvedSegments;
  // With size as the radius, acos(1 - tolerance / size) is half the angle of a chord that strays
  // from its arc by the tolerance. A tolerance of 1 at size 100 gives 0.1415, so 2 * pi / 0.283 =
  // 22 segments.
  int32_t n = Saturate<int32_t>(2 * kPi / (2 * std::acos(1 - tolerance / size)));
  // The count is kept even by rounding up, which never makes the result coarser than the tolerance
  // asks.
  if (n % 2) n = SaturateAdd(n, 1);
  return std::max(n, kMinRevolvedSegments);
}

// The revolved solid.

double CRevolvedSolid::SizeOnOutput(const RenderPass3D& pass) const {
  if (!outlineBounds) return 0;
  const double w = HalfWidth(outlineBounds), h = HalfHeight(outlineBounds);
  const double r0 = w + axisOffset;
  const Transform3D& t = CurrentTransform(pass.state);
  // Each half extent goes through the transform along its own axis, so a turned or unevenly scaled
  // solid is measured by whichever comes out longest.
  return 4.0 *
         std::max({TurnedLength(r0, 0, 0, t), TurnedLength(0, h, 0, t), TurnedLength(0, 0, r0, t)});
}

int32_t CRevolvedSolid::GetBounds(Box3D& box) {
  // Without an outline the box is left untouched and 0 tells the caller so.
  if (!outlineBounds) return 0;
  const LongRect& b = *outlineBounds;
  const double s = sweepAngle, r = b.right + axisOffset;
  double x1 = r, x2, z1 = r, z2;
  if (s > 3 * kPi / 2) {
    x2 = -r, z2 = -r;
  } else if (s > kPi) {
    x2 = -r, z2 = -r * std::sin(3 * kPi / 2 - s);
  } else if (s > kPi / 2) {
    x2 = r * std::cos(kPi - s), z2 = 0;
  } else {
    x2 = (b.left + axisOffset) * std::cos(kPi - s), z1 = r * std::sin(kPi - s), z2 = 0;
  }
  box = Box3D{};
  Grow(box, x1, b.bottom, z1);
  Grow(box, x1, b.bottom, z2);
  Grow(box, x2, b.top, z1);
  Grow(box, x2, b.top, z2);
  SetMiddle(box);
  return 1;
}

bool CRevolvedSolid::EstimateSize(RenderPass3D& pass) {
  SizeEstimate3D* estimate = Statistics(pass);
  if (!estimate) return false;
  *estimate = {};
  // A solid without an outline costs nothing: the cleared estimate stands and the call still
  // succeeds.
  if (!outline) return true;
  size_t total = 0, largest = 0;
  CountPoints(*outline, detail, total, largest);
  const int64_t n = RevolvedSegments(detail, SizeOnOutput(pass));
  const int64_t points = static_cast<int64_t>(total);
  // Every profile point makes one four-cornered face per segment: 22 segments and 10 points give
  // 220 faces and 880 vertices. The products are formed in 64 bits and saturate when they are
  // narrowed.
  estimate->bytes = FaceBytes(Saturate<int32_t>(n * points / 2), 4);
  estimate->faces = Saturate<int32_t>(n * points);
  estimate->vertices = Saturate<int32_t>(4 * n * points);
  // Tells the caller that some element holds more points than BuildContour accepts.
  estimate->fifth = largest > kMaxRevolvedPoints;
  estimate->thirdFlag = 1;
  return true;
}

bool CRevolvedSolid::BuildRun(MeshList3D& meshes, std::span<const Vector3F> points, bool closed) {
  try {
    // Splitting at sharp corners can leave a run that begins or ends with two points on the axis.
    // The line between them revolves into faces without area, so the outermost of the two is
    // dropped at either end.
    if (smoothCache && axisOffset < kAxisMargin) {
      const auto onAxis = [](const Vector3F& p) { return p.x < kAxisMargin && p.z < kAxisMargin; };
      if (points.size() >= 2 && onAxis(points[0]) && onAxis(points[1])) points = points.subspan(1);
      if (points.size() >= 2 && onAxis(points[points.size() - 1]) &&
          onAxis(points[points.size() - 2]))
        points = points.first(points.size() - 1);
      // A run that lay wholly on the axis has no surface; that is a success with no mesh, not a
      // failure.
      if (points.size() < 2) return true;
    }
    // Each point off the axis makes a vertex in every segment.
    const size_t most = kMaxMeshVertices / static_cast<size_t>(std::max(cacheKey, 1));
    return BuildInMeshSizedRuns(points, closed, most,
                                [&](std::span<const Vector3F> run, bool runClosed) {
                                  auto mesh = MakeRef<CMesh3D>(true);
                                  if (!RevolveToMesh(run, sweepAngle, cacheKey, !runClosed, *mesh))
                                    return false;
                                  meshes.push_back(mesh);
                                  return true;
                                });
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool CRevolvedSolid::BuildContour(const CElementList& source, size_t element, double size) {
  int32_t tolerance = detail;
  for (int tries = 0;; ++tries) {
    // Each try starts again from the outline, so that the axis offset is added once.
    CElementList copy = source;
    // Refers into this try's copy, as the point span taken below does, so neither may be kept
    // beyond the iteration.
    CGraphicElement& e = copy.elements[element];
    if (!IsPolygonal(e) && !FlattenBezierElement(e, tolerance, false, false)) return false;
    DropRepeats(e);
    // Closed either because the list is fillable or because the last point repeats the first; the
    // second is known once ContourPoints has looked.
    bool closed = ElementListIsFillable(copy);
    const auto offset = Saturate<int32_t>(axisOffset);
    for (LongPoint& p : e.points) p.x = SaturateAdd(p.x, offset);
    bool repeated = false;
    std::span<const LongPoint> points = ContourPoints(e, repeated);
    closed = closed || repeated;
    if (points.size() <= 1 || points.size() > kMaxRevolvedPoints) return false;
    std::vector<Vector3F> profile;
    ProfileFromPoints(points, profile);
    // An open profile is joined to the axis at its ends so that the solid gets a top and a bottom.
    // A line from (10, 0) to (10, 50) becomes (0, 0), (10, 0), (10, 50), (0, 50), which revolves
    // into a capped cylinder.
    if (!closed) {
      const Vector3F first = profile.front(), last = profile.back();
      if (first.x > kAxisMargin && !(first == last))
        profile.insert(profile.begin(), {0, first.y, 0});
      if (last.x > kAxisMargin) profile.push_back({0, last.y, 0});
    }
    // Gives every profile the same winding, counter-clockwise with y upwards, whichever way the
    // outline was drawn. It comes after the axis points are added because they change the area.
    if (OutlineArea(profile) < 0) std::reverse(profile.begin(), profile.end());
    // The vertices come from the profile's points, which leave out those on a line with their
    // neighbours: a dense polygon makes no more of them than its shape needs.
    const auto count = static_cast<int64_t>(profile.size());
    if (int64_t{cacheKey} * (count + 4) > kMaxContourVertices || cacheKey > kMaxRevolvedSegments) {
      // Coarser, flattening included, and when that is not enough, fewer segments.
      if (tries < kMaxToleranceGrowths) {
        // The tolerance grows by the original detail each time: from 3 it goes to 6, 9, 12 and 15.
        // A polygonal contour keeps its points, so for it the gain comes from fewer segments.
        tolerance = SaturateAdd(tolerance, detail);
        cacheKey = RevolvedSegments(tolerance, size);
        continue;
      }
      // The growths are used up, so the segment count gives way. It is lowered in cacheKey itself
      // because BuildRun reads the count from there.
      cacheKey = std::min(cacheKey, SegmentsThatFit(profile.size()));
    }
    return smoothCache ? SplitRunsAtCorners(sideMeshes, profile, closed)
                       : BuildRun(sideMeshes, profile, closed);
  }
}

bool CRevolvedSolid::BuildMeshes(RenderPass3D& pass) {
  const double size = SizeOnOutput(pass);
  const int32_t n = RevolvedSegments(detail, size);
  // Meshes split for smooth modes also serve the others, but not the reverse. The sweep angle is
  // not compared, so changing it calls for ReleaseCaches.
  if (!sideMeshes.empty() && n == cacheKey && (pass.renderMode < kSmoothModes || smoothCache))
    return true;
  closed_ = true;
  smoothCache = pass.renderMode >= kSmoothModes;
  ReleaseCaches();
  cacheKey = n;
  if (!outline) return false;
  bool result = true;
  // A revolution takes each group's outer contours; holes do not revolve.
  for (const ContourGroup3D& group : contours) {
    for (const ContourSet3D& set : group) {
      // Each set must hold at least its outer contour. A negative position becomes a huge size_t
      // and is skipped by the range test.
      const auto element = static_cast<size_t>(set.contours.front());
      if (element >= outline->size()) continue;
      result = BuildContour(*outline, element, size);
      if (!result) return false;
    }
  }
  sideMeshes.shrink_to_fit();
  return result;
}

// The extruded solid.

CExtrudedSolid::CExtrudedSolid(const CExtrudedSolid& source)
    : COutlineSolid3D(source),
      scaleX(source.scaleX),
      scaleY(source.scaleY),
      extrusion(source.extrusion) {}

// The vector is baked into the meshes and BuildMeshes does not compare it, so it has to be changed
// through here rather than by writing the field.
void CExtrudedSolid::SetExtrusion(const Vector3F& vector) {
  extrusion = vector;
  ReleaseCaches();
}

// As with the extrusion, a scale written straight to the fields would leave the old meshes in use.
void CExtrudedSolid::SetScale(double x, double y) {
  scaleX = x;
  scaleY = y;
  ReleaseCaches();
}

void CExtrudedSolid::Extents(const RenderPass3D& pass, double& lx, double& ly) const {
  lx = ly = 0;
  if (!outlineBounds) return;
  const Transform3D& t = CurrentTransform(pass.state);
  lx = TurnedLength(HalfWidth(outlineBounds), 0, 0, t);
  ly = TurnedLength(0, HalfHeight(outlineBounds), 0, t);
}

double CExtrudedSolid::FlatteningTolerance(double lx, double ly) const {
  const double w = HalfWidth(outlineBounds), h = HalfHeight(outlineBounds);
  // The ratios say how many output units one outline unit covers. A half width of 100 that
  // measures 200 on the output gives 2, so a detail of 4 becomes a tolerance of 2 outline units.
  const double rx = w != 0 ? lx / w : 0, ry = h != 0 ? ly / h : 0;
  const double f = double{static_cast<float>(detail)} / std::max(rx, ry);
  // The tolerance never falls below one outline unit. A degenerate outline or transform makes the
  // quotient infinite or NaN and also gets 1.
  return std::isfinite(f) ? std::max(f, 1.0) : 1.0;
}

int32_t CExtrudedSolid::GetBounds(Box3D& box) {
  if (!outlineBounds) return 0;
  const LongRect& b = *outlineBounds;
  box = Box3D{};
  for (const int32_t x : {b.left, b.right}) {
    for (const int32_t y : {b.top, b.bottom}) {
      Grow(box, x, y, 0);
      // The far end is scaled about the origin first and then shifted: x = 100 with a scale of 0.5
      // and an extrusion of 20 lands at 70. Both ends are added because either may be the larger.
      Grow(box, x * scaleX + extrusion.x, y * scaleY + extrusion.y, extrusion.z);
    }
  }
  SetMiddle(box);
  return 1;
}

bool CExtrudedSolid::EstimateSize(RenderPass3D& pass) {
  SizeEstimate3D* estimate = Statistics(pass);
  if (!estimate) return false;
  *estimate = {};
  if (!outline) return true;
  double lx = 0, ly = 0;
  Extents(pass, lx, ly);
  size_t total = 0, largest = 0;
  CountPoints(*outline, Saturate<int32_t>(FlatteningTolerance(lx, ly)), total, largest);
  const auto points = Saturate<int32_t>(total);
  estimate->bytes = WrapAdd(WrapAdd(WrapMul(36, points), 60), FaceBytes(points / 2, 4));
  estimate->faces = SaturateAdd(points, 2);
  // Each point makes a four-cornered side face and one corner in each of the two caps, hence six
  // vertices; the caps are the two extra faces above.
  estimate->vertices = SaturateMul(6, points);
  estimate->fifth = largest > kMaxExtrudedPoints;
  estimate->thirdFlag = 1;
  return true;
}

bool CExtrudedSolid::BuildRun(MeshList3D& meshes, std::span<const Vector3F> points, bool closed) {
  try {
    // Each point makes a vertex at either end.
    return BuildInMeshSizedRuns(
        points, closed, kMaxMeshVertices / 2, [&](std::span<const Vector3F> run, bool runClosed) {
          auto mesh = MakeRef<CMesh3D>(closed_);
          // BuildCaps makes the caps separately, so the sides are built without them. Equal scales
          // keep each far edge parallel to its near edge and the side faces flat; scales more than
          // kSameScale apart twist them, so they are split into triangles.
          const ExtrusionOptions options{.steps = 1,
                                         .caps = false,
                                         .closed = runClosed,
                                         .triangles = std::fabs(scaleX - scaleY) > kSameScale,
                                         .sx = scaleX,
                                         .sy = scaleY,
                                         .orient = true};
          if (!ExtrudeToMesh(run, extrusion, options, *mesh)) return false;
          meshes.push_back(mesh);
          return true;
        });
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// `cap` holds the outer contour followed by its holes, and `ends` the index of each one's last
// point.
bool CExtrudedSolid::BuildCaps(std::span<const Vector3F> cap, std::span<const int16_t> ends) {
  // Caps too large to share one mesh's indices take one each.
  if (2 * cap.size() <= kMaxMeshVertices) {
    auto mesh = MakeRef<CTransientMesh3D>();
    if (!AddExtrusionCaps(cap, extrusion, scaleX, scaleY, ends, true, *mesh)) return false;
    capMeshes.push_back(mesh);
    return true;
  }
  for (const ExtrusionCap which : {ExtrusionCap::Near, ExtrusionCap::Far}) {
    auto mesh = MakeRef<CTransientMesh3D>();
    if (!AddExtrusionCap(cap, extrusion, scaleX, scaleY, ends, true, which, *mesh)) return false;
    capMeshes.push_back(mesh);
  }
  return true;
}

bool CExtrudedSolid::BuildGroup(const CElementList& flat, const ContourGroup3D& group) {
  bool caps = false;
  for (const ContourSet3D& set : group) {
    std::vector<Vector3F> cap;
    std::vector<int16_t> ends;
    for (size_t k = 0; k < set.contours.size(); ++k) {
      const auto element = static_cast<size_t>(set.contours[k]);
      // An unknown position fails the whole build here, while a revolution passes over it.
      if (element >= flat.size()) return false;
      const bool outer = k == 0;
      bool repeated = false;
      std::span<const LongPoint> points = ContourPoints(flat[element], repeated);
      // An outer contour counts as closed when its last point repeats the first; a hole goes by
      // its element's flag.
      caps = outer ? repeated : flat[element].closed;
      if (points.size() < 2 || points.size() > kMaxExtrudedPoints) return false;
      // Two points enclose no area, so there is nothing to cap.
      if (points.size() == 2) caps = false;
      // Records where the contour before this hole ended, which must happen before the hole is
      // appended. An outer contour of 4 points and a hole of 3 end up with ends 3 and 6.
      if (!outer && caps && !cap.empty()) ends.push_back(static_cast<int16_t>(cap.size() - 1));
      std::vector<Vector3F> profile;
      ProfileFromPoints(points, profile);
      // Holes run the other way round.
      const double area = OutlineArea(profile);
      if (outer ? area < 0 : area > 0) std::reverse(profile.begin(), profile.end());
      if (caps) {
        if (outer) {
          // Copied after any reversal, so the cap and the sides run through the same points in the
          // same order.
          cap = profile;
          ends.clear();
        } else if (cap.size() + profile.size() <= kMaxExtrudedPoints) {
          // A hole whose points the cap's indices cannot name is left out of it.
          cap.insert(cap.end(), profile.begin(), profile.end());
        }
      }
      const bool built = smoothCache ? SplitRunsAtCorners(sideMeshes, profile, closed_)
                                     : BuildRun(sideMeshes, profile, caps);
      if (!built) return false;
    }
    if (caps && !cap.empty()) {
      ends.push_back(static_cast<int16_t>(cap.size() - 1));
      // A cap that cannot be built leaves that end open; the sides are still kept and drawn.
      static_cast<void>(BuildCaps(cap, ends));
    }
  }
  closed_ = caps;
  return true;
}

bool CExtrudedSolid::BuildMeshes(RenderPass3D& pass) {
  const double t = detail;
  double lx = 0, ly = 0;
  Extents(pass, lx, ly);
  const int16_t mode = pass.renderMode;
  // The extents may drift by up to the detail before a rebuild: at detail 4 a half width going
  // from 200 to 203 keeps the meshes and 205 does not. Mode 1 refuses smooth meshes, the smooth
  // modes insist on them, and the others take either.
  if (!sideMeshes.empty() && std::fabs(lx - cachedExtentX) <= t &&
      std::fabs(ly - cachedExtentY) <= t && std::fabs(cacheKey - t) <= kCacheKeyMargin &&
      (mode < kSmoothModes || smoothCache) && (mode != 1 || !smoothCache))
    return true;
  smoothCache = mode >= kSmoothModes;
  // Here cacheKey holds the detail, not a segment count as in the revolved solid.
  cacheKey = Saturate<int32_t>(t);
  cachedExtentX = lx;
  cachedExtentY = ly;
  const double f = FlatteningTolerance(lx, ly);
  ReleaseCaches();
  if (!outline) return false;
  try {
    // The outline keeps its curves, so a later pass at a larger size can flatten them more finely.
    CElementList flat = *outline;
    if (!AnyPolygonal(flat) && !FlattenBezierElements(Saturate<int32_t>(f), false, false, flat))
      return false;
    for (CGraphicElement& e : flat.elements) DropRepeats(e);
    for (const ContourGroup3D& group : contours) {
      // Set again for each group because BuildGroup overwrites it, and both BuildRun and the
      // corner splitting read it.
      closed_ = ElementListIsFillable(flat);
      if (!BuildGroup(flat, group)) return false;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  sideMeshes.shrink_to_fit();
  return true;
}

// The shape nodes.

bool CRevolvedShape3D::SetDetail(int32_t detail) {
  // The base class's answer is dropped, so callers always see the detail accepted.
  static_cast<void>(CShape3D::SetDetail(detail));
  return true;
}

bool CExtrudedShape3D::SetDetail(int32_t detail) {
  static_cast<void>(CShape3D::SetDetail(detail));
  return true;
}

}  // namespace crv
