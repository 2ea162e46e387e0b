#include "scene3d/render/depth_sort.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

#include "scene3d/graph/camera.h"
#include "scene3d/render/face_output.h"
#include "scene3d/render/render_pass.h"
#include "scene3d/render/scene_output.h"

namespace crv {

namespace {

// Crossings of two edges count only strictly inside both, by more than this.
constexpr double kCrossingMargin = 0.001;

// The normal of the plane of the face's first three eye-space vertices, cached in the face.
const Vector3F& PlaneNormal(Face3D& face) {
  if (!(face.flags & FACE_NORMAL_VALID)) {
    const std::vector<FaceVertex3D>& v = face.vertices;
    Vector3F normal;
    if (v.size() >= 3) {
      normal =
          CrossVector3F(SubtractVector3F(v[0].eye, v[1].eye), SubtractVector3F(v[0].eye, v[2].eye));
      NormalizeVector3F(normal);
    }
    face.normal = normal;
    face.flags |= FACE_NORMAL_VALID;
  }
  return face.normal;
}

// Whether a vertex of `tested` (of a line face, each end once) lies more than the tolerance on
// the positive side of the plane through the first vertex of `face` with its normal, the normal
// turned away from the eye (`awayFromEye`) or towards it; through the runs of `tested` when it
// has them.
bool AnyVertexAbove(const Face3D& tested, const FaceRuns* runs, Face3D& face, bool awayFromEye,
                    double tolerance) {
  if (face.vertices.empty()) return false;
  const Vector3F& normal = PlaneNormal(face);
  double nx = normal.x, ny = normal.y, nz = normal.z;
  double d = -DotVector3F(normal, face.vertices[0].eye);
  if (awayFromEye ? d > 0 : d < 0) {
    nx = -nx, ny = -ny, nz = -nz, d = -d;
  }
  if (runs) return runs->AnyVertexAbove(tested, {nx, ny, nz, d}, tolerance);
  const size_t step = tested.IsLine() ? 2 : 1;
  const FaceVertex3D* vertices = tested.vertices.data();
  const size_t count = tested.vertices.size();
  for (size_t k = 0; k < count; k += step) {
    // As `PlaneTest::Height`, written out for the many small faces.
    const Vector3F& v = vertices[k].eye;
    if (nx * v.x + ny * v.y + nz * v.z + d > tolerance) return true;
  }
  return false;
}

// Where the edges a..a+e and b..b+f cross, strictly inside both.
bool EdgesCross(const Point2F& a, const Point2F& aEnd, const Point2F& b, const Point2F& bEnd) {
  const double ex = double{aEnd.x} - a.x, ey = double{aEnd.y} - a.y;
  const double fx = double{bEnd.x} - b.x, fy = double{bEnd.y} - b.y;
  const double det = ex * fy - ey * fx;
  if (!(std::fabs(det) > kCrossingMargin)) return false;
  const double gx = double{b.x} - a.x, gy = double{b.y} - a.y;
  const double s = (gx * fy - gy * fx) / det;
  const double t = (gx * ey - gy * ex) / det;
  return kCrossingMargin < s && s < 1.0 && kCrossingMargin < t && t < 1.0;
}

// Whether some edge of the one closed outline crosses some edge of the other. Each edge runs
// from a point's predecessor to the point; which crossing is found first does not matter.
bool AnyEdgesCross(std::span<const Point2F> p, std::span<const Point2F> q) {
  if (p.empty() || q.empty()) return false;
  const Point2F* aStart = &p.back();
  for (const Point2F& aEnd : p) {
    const Point2F* bStart = &q.back();
    for (const Point2F& bEnd : q) {
      if (EdgesCross(*aStart, aEnd, *bStart, bEnd)) return true;
      bStart = &bEnd;
    }
    aStart = &aEnd;
  }
  return false;
}

// Whether `point` lies inside the projected outline of `face`, through the scratch arrays.
bool PointInside(const Point2F& point, std::span<const Point2F> outline, std::vector<double>& xs,
                 std::vector<double>& ys) {
  const size_t n = outline.size();
  if (xs.size() < n) xs.resize(n);
  if (ys.size() < n) ys.resize(n);
  double* x = xs.data();
  double* y = ys.data();
  for (const Point2F& corner : outline) {
    *x++ = double{corner.x} - point.x;
    *y++ = double{corner.y} - point.y;
  }
  return OriginInsidePolygon(std::span(xs).first(n), std::span(ys).first(n));
}

// Whether one of the points (every `step`-th) lies inside the projected outline of `face`,
// through the runs of `face` when it has them. Points beyond the outline's heights are passed
// over: no edge could count for them.
bool AnyPointInside(std::span<const Point2F> points, const Face3D& face, const FaceRuns* runs,
                    std::vector<double>& xs, std::vector<double>& ys, size_t step = 1) {
  const std::span<const Point2F> outline(face.points);
  HeightRange heights;
  if (!runs) {
    for (const Point2F& corner : outline) heights.Add(corner);
  }
  const Point2F* point = points.data();
  for (size_t k = 0; k < points.size(); k += step) {
    const Point2F& p = point[k];
    if (runs ? runs->MayHoldHeight(p.y) && runs->HoldsPoint(face, p)
             : heights.MayStraddle(p.y) && PointInside(p, outline, xs, ys))
      return true;
  }
  return false;
}

// The cut of the edge p..v by the plane N.x = L, when it crosses; in the parameter's limits.
std::optional<double> CrossingParameter(const Vector3F& normal, double level, const Vector3F& p,
                                        const Vector3F& v, double tolerance) {
  const double sp = DotVector3F(normal, p) - level;
  const double s = DotVector3F(normal, v) - level;
  if (!((sp > tolerance && s + tolerance < 0) || (sp + tolerance < 0 && s > tolerance)))
    return std::nullopt;
  const double t = (level - DotVector3F(normal, p)) / DotVector3F(normal, SubtractVector3F(v, p));
  if (!(t + tolerance > 0 && t < 1.0)) return std::nullopt;
  return t;
}

// A piece of a cut face: its depth range, points and, in flat mode, the colour of the face.
void FinishPiece(Face3D& piece, const Face3D& source, int16_t renderMode,
                 const RenderPass3D& pass) {
  if (renderMode == 3 && !piece.vertices.empty() && !source.vertices.empty())
    piece.vertices.front().normal = source.vertices.front().normal;
  if (source.flags & FACE_NORMAL_VALID) {
    piece.normal = source.normal;
    piece.flags |= FACE_NORMAL_VALID;
  }
  piece.points.assign(piece.vertices.size(), {});
  UpdateFaceDepthRange(piece);
  ProjectFace(pass, piece);
}

}  // namespace

bool HasVertexBeyondPlane(Face3D& p, const Face3D& q, double tolerance, const FaceRuns* qRuns) {
  return AnyVertexAbove(q, qRuns, p, true, tolerance);
}

bool HasVertexBeforePlane(const Face3D& p, Face3D& q, double tolerance, const FaceRuns* pRuns) {
  return AnyVertexAbove(p, pRuns, q, false, tolerance);
}

bool ProjectedFacesOverlap(const Face3D& p, const Face3D& q, std::vector<double>& xs,
                           std::vector<double>& ys, const FaceRuns* pRuns, const FaceRuns* qRuns) {
  // The points first: where runs pass over most edges they cost the least.
  return AnyPointInside(q.points, p, pRuns, xs, ys) || AnyPointInside(p.points, q, qRuns, xs, ys) ||
         AnyEdgesCross(p.points, q.points);
}

bool ProjectedLineOverlaps(const Face3D& line, const Face3D& face, std::vector<double>& xs,
                           std::vector<double>& ys, const FaceRuns* faceRuns) {
  if (line.points.size() < 3) return false;
  const Point2F& start = line.points[0];
  const Point2F& end = line.points[2];
  if (!face.points.empty()) {
    const Point2F* bStart = &face.points.back();
    for (const Point2F& bEnd : face.points) {
      if (EdgesCross(start, end, *bStart, bEnd)) return true;
      bStart = &bEnd;
    }
  }
  return AnyPointInside(line.points, face, faceRuns, xs, ys, 2);
}

void FaceBounds2D(const Face3D& face, Point2F& minimum, Point2F& maximum) {
  if (face.points.empty()) {
    minimum = maximum = {};
    return;
  }
  minimum = maximum = face.points.front();
  for (const Point2F& p : face.points) {
    minimum = {std::min(minimum.x, p.x), std::min(minimum.y, p.y)};
    maximum = {std::max(maximum.x, p.x), std::max(maximum.y, p.y)};
  }
}

// A depth that is no number (a damaged scene) sorts as the farthest, so that the order stays
// strict and weak: the sort relies on it to stay within the list.
int CompareFaceDepth(const Face3D& a, const Face3D& b) {
  const auto depth = [](const Face3D& face) {
    const double z = face.zmin;
    return std::isnan(z) ? std::numeric_limits<double>::infinity() : z;
  };
  const double za = depth(a), zb = depth(b);
  return za == zb ? 0 : za > zb ? 1 : -1;
}

bool OriginInsidePolygon(std::span<const double> xs, std::span<const double> ys) {
  const size_t n = std::min(xs.size(), ys.size());
  if (n == 0) return false;
  // Each edge runs from its predecessor (x0, y0) to its point (x1, y1), the last point being the
  // first's predecessor.
  const double* x = xs.data();
  const double* y = ys.data();
  double x0 = x[n - 1], y0 = y[n - 1];
  bool inside = false;
  for (size_t k = 0; k < n; ++k) {
    const double x1 = x[k], y1 = y[k];
    if (CrossesRay(x0, y0, x1, y1)) inside = !inside;
    x0 = x1;
    y0 = y1;
  }
  return inside;
}

bool CDepthSortList3D::SortFaces(RenderPass3D& pass, bool resolve, bool includeMultiContour) {
  bool result = true;
  try {
    prepared = true;
    // A copied list may hold empty places where a face could not be had.
    std::erase(faces, nullptr);
    depthTolerance =
        pass.camera ? (pass.camera->farDistance - pass.camera->nearDistance) * kDepthToleranceFactor
                    : 0.0;
    for (FacePtr& face : faces) ProjectFace(pass, *face);
    // Multi-contour faces wait behind the others, out of the sort.
    size_t count = faces.size();
    if (!includeMultiContour) {
      for (size_t k = faces.size(); k-- > 0;) {
        if (faces[k]->IsMultiContour()) std::swap(faces[k], faces[--count]);
      }
    }
    SortByDepth(count);
    extents_.resize(count);
    for (size_t k = 0; k < count; ++k)
      FaceBounds2D(*faces[k], extents_[k].minimum, extents_[k].maximum);
    if (resolve && !Resolve(pass, count)) {
      FreeFaces();
      return false;
    }
    for (FacePtr& face : faces) ColourFaceForOutput(pass.renderMode, *face);
  } catch (const std::bad_alloc&) {
    FreeFaces();
    result = false;
  }
  xs = {};
  ys = {};
  extents_ = {};
  movedStamps_ = {};
  index_ = {};
  candidates_ = {};
  decided_ = {};
  runs_ = decltype(runs_)();
  return result;
}

void CDepthSortList3D::SortByDepth(size_t count) {
  std::sort(faces.begin(), faces.begin() + static_cast<ptrdiff_t>(count),
            [](const FacePtr& a, const FacePtr& b) { return CompareFaceDepth(*a, *b) < 0; });
}

bool CDepthSortList3D::Resolve(RenderPass3D& pass, size_t count) {
  movedStamps_.assign(count, 0);
  decided_.clear();
  runs_.clear();
  conflictTests_ = outlineComparisons_ = candidateVisits_ = 0;
  index_.Build(extents_);
  const size_t cutLimit = count * kMaxCutsPerFace + kMaxExtraCuts;
  size_t cuts = 0;
  bool clearMarks = true;
  int progress = 0;
  for (size_t i = 0; i + 1 < count;) {
    // Faces before i are never looked at again, so clearing the marks from i on is clearing
    // them all.
    if (clearMarks) ++stamp_;
    if (progress == kSortProgressSteps) {
      progress = 0;
      if (!ContinueScene(pass)) return false;
    }
    ++progress;
    const Step step = ResolveAt(i, count, pass);
    if (OverBudget()) {
      // The scene is drawn in the plain order of depth, cut pieces and all, rather than not at
      // all.
      SortByDepth(count);
      return true;
    }
    switch (step) {
      case Step::Next:
        ++i;
        clearMarks = true;
        break;
      case Step::Swapped: clearMarks = false; break;
      case Step::Cut:
        clearMarks = false;
        if (++cuts >= cutLimit) return true;
        break;
      case Step::Stop: return true;
    }
  }
  return true;
}

bool CDepthSortList3D::Conflicts(size_t i, size_t m) {
  Face3D& p = *faces[i];
  Face3D& q = *faces[m];
  if (double{p.zmax} - q.zmin < depthTolerance) return false;
  if (p.IsLine() && q.IsLine()) return false;
  const Extent& pe = extents_[i];
  const Extent& qe = extents_[m];
  if (qe.minimum.x >= pe.maximum.x || qe.maximum.x <= pe.minimum.x ||
      qe.minimum.y >= pe.maximum.y || qe.maximum.y <= pe.minimum.y)
    return false;
  if (p.vertices.size() + q.vertices.size() <= kRememberedPairVertices)
    return PlanesAndOutlinesConflict(p, q, i, m);
  const uint64_t pair = uint64_t{index_.IdAt(i)} << 32 | index_.IdAt(m);
  if (const auto known = decided_.find(pair); known != decided_.end()) return known->second;
  const bool conflict = PlanesAndOutlinesConflict(p, q, i, m);
  // An answer cut short by the budget is none.
  if (!OverBudget() && decided_.size() < kMaxRememberedPairs) decided_.emplace(pair, conflict);
  return conflict;
}

bool CDepthSortList3D::PlanesAndOutlinesConflict(Face3D& p, Face3D& q, size_t i, size_t m) {
  const FaceRuns* pRuns = RunsOf(p, i);
  const FaceRuns* qRuns = RunsOf(q, m);
  if (!p.IsLine() && !HasVertexBeyondPlane(p, q, depthTolerance, qRuns)) return false;
  if (!q.IsLine() && !HasVertexBeforePlane(p, q, depthTolerance, pRuns)) return false;
  outlineComparisons_ += p.IsLine()   ? q.points.size()
                         : q.IsLine() ? p.points.size()
                                      : p.points.size() * q.points.size();
  if (OverBudget()) return false;
  if (p.IsLine()) return ProjectedLineOverlaps(p, q, xs, ys, qRuns);
  if (q.IsLine()) return ProjectedLineOverlaps(q, p, xs, ys, pRuns);
  return ProjectedFacesOverlap(p, q, xs, ys, pRuns, qRuns);
}

const FaceRuns* CDepthSortList3D::RunsOfLarge(const Face3D& face, size_t position) {
  if (face.IsLine() || face.points.size() != face.vertices.size()) return nullptr;
  const uint32_t id = index_.IdAt(position);
  if (id >= runs_.size()) runs_.resize(id + 1);
  if (!runs_[id]) runs_[id] = std::make_unique<FaceRuns>(face);
  return runs_[id].get();
}

CDepthSortList3D::Step CDepthSortList3D::ResolveAt(size_t i, size_t& count, RenderPass3D& pass) {
  // The first later face that conflicts, looked for among those that may overlap on the screen.
  candidateVisits_ += index_.Candidates(extents_[i], i, candidates_);
  if (OverBudget()) return Step::Stop;
  const auto found = std::find_if(candidates_.begin(), candidates_.end(), [&](size_t m) {
    if (m >= count) return false;
    // Over the budget the search ends here and the resolution with it.
    if (OverBudget()) return true;
    ++conflictTests_;
    return Conflicts(i, m);
  });
  if (OverBudget()) return Step::Stop;
  if (found == candidates_.end()) return Step::Next;
  const size_t m = *found;
  Face3D& p = *faces[i];
  Face3D& q = *faces[m];
  const bool qMoved = movedStamps_[m] == stamp_;
  if (!qMoved) {
    // Q may still go first when it lies wholly behind P's plane or P wholly before Q's.
    if ((!q.IsLine() && !HasVertexBeyondPlane(q, p, depthTolerance)) ||
        (!p.IsLine() && !HasVertexBeforePlane(q, p, depthTolerance))) {
      movedStamps_[i] = stamp_;
      std::swap(faces[i], faces[m]);
      std::swap(extents_[i], extents_[m]);
      index_.Swap(i, m);
      std::swap(movedStamps_[i], movedStamps_[m]);
      return Step::Swapped;
    }
  }
  // A cycle (Q already moved) cuts Q by P's plane; a mutual overlap cuts P by Q's.
  if (p.IsLine()) return Cut(i, m, count, pass);
  if (q.IsLine()) return Cut(m, i, count, pass);
  return qMoved ? Cut(m, i, count, pass) : Cut(i, m, count, pass);
}

CDepthSortList3D::Step CDepthSortList3D::Cut(size_t faceIndex, size_t planeIndex, size_t& count,
                                             RenderPass3D& pass) {
  Face3D& plane = *faces[planeIndex];
  const bool cut = faces[faceIndex]->IsLine() ? SplitLineFaceByPlane(faceIndex, plane, pass)
                                              : SplitFaceByPlane(faceIndex, plane, pass);
  if (!cut) return Step::Stop;
  FaceBounds2D(*faces[faceIndex], extents_[faceIndex].minimum, extents_[faceIndex].maximum);
  Extent added;
  FaceBounds2D(*faces[faceIndex + 1], added.minimum, added.maximum);
  extents_.insert(extents_.begin() + static_cast<ptrdiff_t>(faceIndex) + 1, added);
  index_.Split(faceIndex, extents_[faceIndex], added);
  movedStamps_[faceIndex] = 0;
  movedStamps_.insert(movedStamps_.begin() + static_cast<ptrdiff_t>(faceIndex) + 1, 0);
  ++count;
  return Step::Cut;
}

bool CDepthSortList3D::SplitFaceByPlane(size_t index, Face3D& planeFace, RenderPass3D& pass) {
  const Face3D& face = *faces[index];
  if (planeFace.vertices.empty() || face.vertices.empty()) return false;
  const Vector3F& normal = PlaneNormal(planeFace);
  const double level = DotVector3F(normal, planeFace.vertices[0].eye);
  const double tol = depthTolerance;
  auto front = std::make_unique<Face3D>();
  auto back = std::make_unique<Face3D>();
  InitFace(face.appearance, *front);
  InitFace(face.appearance, *back);
  const std::vector<FaceVertex3D>& v = face.vertices;
  for (size_t k = 0; k < v.size(); ++k) {
    const FaceVertex3D& previous = v[(k + v.size() - 1) % v.size()];
    const double s = DotVector3F(normal, v[k].eye) - level;
    if (const auto t = CrossingParameter(normal, level, previous.eye, v[k].eye, tol)) {
      FaceVertex3D cutVertex;
      LerpFaceVertex3D(previous, v[k], *t, cutVertex);
      front->vertices.push_back(cutVertex);
      back->vertices.push_back(cutVertex);
    }
    // A vertex within the tolerance of the plane goes to both pieces.
    if (s + tol >= 0) front->vertices.push_back(v[k]);
    if (s <= tol) back->vertices.push_back(v[k]);
  }
  if (front->vertices.size() < 3 || back->vertices.size() < 3) return false;
  FinishPiece(*front, face, pass.renderMode, pass);
  FinishPiece(*back, face, pass.renderMode, pass);
  ReplaceFaceByTwo(index, std::move(front), std::move(back));
  return true;
}

bool CDepthSortList3D::SplitLineFaceByPlane(size_t index, Face3D& planeFace, RenderPass3D& pass) {
  const Face3D& line = *faces[index];
  if (planeFace.vertices.empty() || line.vertices.size() < 3) return false;
  const Vector3F& normal = PlaneNormal(planeFace);
  const double level = DotVector3F(normal, planeFace.vertices[0].eye);
  const FaceVertex3D& first = line.vertices[0];
  const FaceVertex3D& second = line.vertices[2];
  const auto t = CrossingParameter(normal, level, first.eye, second.eye, depthTolerance);
  if (!t) return false;
  FaceVertex3D cutVertex;
  LerpFaceVertex3D(first, second, *t, cutVertex);
  FacePtr pieces[2];
  const FaceVertex3D* ends[2] = {&first, &second};
  for (int k = 0; k < 2; ++k) {
    pieces[k] = std::make_unique<Face3D>();
    InitFace(line.appearance, *pieces[k]);
    pieces[k]->flags |= FACE_LINE;
    pieces[k]->vertices = {*ends[k], *ends[k], cutVertex, cutVertex};
    FinishPiece(*pieces[k], line, pass.renderMode, pass);
  }
  ReplaceFaceByTwo(index, std::move(pieces[0]), std::move(pieces[1]));
  return true;
}

void CDepthSortList3D::PrepareFaces(RenderPass3D& pass) {
  if (prepared) return;
  std::erase(faces, nullptr);
  for (FacePtr& face : faces) {
    ProjectFace(pass, *face);
    ColourFaceForOutput(pass.renderMode, *face);
  }
}

bool CDepthSortList3D::OutputFaces(int16_t order, RenderPass3D& pass) {
  if (order != 0 && order != 1) return false;
  const auto emit = [&](const FacePtr& face) {
    if (!face) return true;
    return face->IsMultiContour() ? EmitMultiContourFace(*face, pass) : EmitFace(*face, pass);
  };
  if (order == 0) return std::all_of(faces.begin(), faces.end(), emit);
  return std::all_of(faces.rbegin(), faces.rend(), emit);
}

}  // namespace crv
