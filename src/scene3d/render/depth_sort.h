// Hidden surfaces of vector output by a painter's algorithm: the faces are sorted back to front
// by their farthest point, then pairs whose depth ranges and screen extents overlap are ordered by
// plane and outline tests; where two faces cannot be ordered (cyclic or mutual overlap) one is
// cut by the plane of the other and its pieces take its place. Eye coordinates throughout: the
// eye at the origin looking along -z, a smaller z farther away.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "scene3d/math/point2f.h"
#include "scene3d/render/face_list.h"
#include "scene3d/render/face_runs.h"
#include "scene3d/render/screen_index.h"

namespace crv {

// A cut is made at most this many times per face taking part, and this many more, so that
// damaged geometry cannot keep the sort cutting.
inline constexpr size_t kMaxCutsPerFace = 8;
inline constexpr size_t kMaxExtraCuts = 1024;
// What one sort may spend on conflicts; a scene that needs more is drawn in the plain order of
// depth instead of testing on. The pairs of faces tested: 4,096 faces that all overlap on the
// screen are 8.4 million pairs.
inline constexpr size_t kMaxConflictTests = size_t{1} << 23;
// The edges of one outline compared with those (or the points) of another, summed: the caps of
// the largest extrusion (2,730 points) against each other are 7.5 million.
inline constexpr size_t kMaxOutlineComparisons = size_t{1} << 25;
// The entries of the screen index looked at in search of conflicts: at most the later faces at
// each step, so 4,096 faces that all overlap need 8.4 million for their steps forward and as many
// again for their swaps.
inline constexpr size_t kMaxCandidateVisits = size_t{1} << 24;
// Pairs whose plane and outline tests look at more vertices than this are remembered, up to
// this many, since every swap sends the search back over pairs it has decided before.
inline constexpr size_t kRememberedPairVertices = 16;
inline constexpr size_t kMaxRememberedPairs = size_t{1} << 20;
// The progress callback is asked once per this many search steps.
inline constexpr int kSortProgressSteps = 100;
// The share of the camera's depth range within which depths count as equal.
inline constexpr double kDepthToleranceFactor = 0.00001;

class CDepthSortList3D : public CFaceList3D {
 public:
  [[nodiscard]] bool SortFaces(RenderPass3D& pass, bool resolve, bool includeMultiContour) override;
  void PrepareFaces(RenderPass3D& pass) override;
  [[nodiscard]] bool OutputFaces(int16_t order, RenderPass3D& pass) override;

  // Cuts the face at `index` by the plane of `planeFace`; false when no cut was made.
  [[nodiscard]] bool SplitFaceByPlane(size_t index, Face3D& planeFace, RenderPass3D& pass);
  // The same for a line face; false when its segment does not cross the plane.
  [[nodiscard]] bool SplitLineFaceByPlane(size_t index, Face3D& planeFace, RenderPass3D& pass);

  // The sort's `DepthTolerance`, shared by every depth and plane test of one sort.
  double depthTolerance = 0;

 private:
  using Extent = ScreenExtent;
  enum class Step { Next, Swapped, Cut, Stop };

  // The first `count` faces by ascending zmin.
  void SortByDepth(size_t count);
  // False when the progress callback asked to stop.
  bool Resolve(RenderPass3D& pass, size_t count);
  Step ResolveAt(size_t i, size_t& count, RenderPass3D& pass);
  bool Conflicts(size_t i, size_t m);
  // The faces `p` and `q` at `i` and `m`, once their depths and extents overlap.
  bool PlanesAndOutlinesConflict(Face3D& p, Face3D& q, size_t i, size_t m);
  // The runs of `face`, at `position`, made when first asked for; none for a small face.
  const FaceRuns* RunsOf(const Face3D& face, size_t position) {
    return face.vertices.size() < FaceRuns::kMinVertices ? nullptr : RunsOfLarge(face, position);
  }
  const FaceRuns* RunsOfLarge(const Face3D& face, size_t position);
  bool OverBudget() const {
    return conflictTests_ > kMaxConflictTests || outlineComparisons_ > kMaxOutlineComparisons ||
           candidateVisits_ > kMaxCandidateVisits;
  }
  Step Cut(size_t faceIndex, size_t planeIndex, size_t& count, RenderPass3D& pass);

  std::vector<Extent> extents_;
  ScreenIndex index_;
  std::vector<size_t> candidates_;
  // By the ids of a face and of a later one: whether they conflict.
  std::unordered_map<uint64_t, bool> decided_;
  // By face id.
  std::vector<std::unique_ptr<FaceRuns>> runs_;
  // What the current resolution has spent.
  size_t conflictTests_ = 0;
  size_t outlineComparisons_ = 0;
  size_t candidateVisits_ = 0;
  // A face is marked moved while its stamp equals the current one.
  std::vector<uint64_t> movedStamps_;
  uint64_t stamp_ = 0;
};

// The tests take the runs of a large face where the sort has made them; the answer is the same
// without.
// True when some vertex of `q` lies on the eye's side of the plane of `p`.
bool HasVertexBeyondPlane(Face3D& p, const Face3D& q, double tolerance,
                          const FaceRuns* qRuns = nullptr);
// True when some vertex of `p` lies on the far side of the plane of `q`.
bool HasVertexBeforePlane(const Face3D& p, Face3D& q, double tolerance,
                          const FaceRuns* pRuns = nullptr);
// True when the projected outlines of the two faces cross or one holds a point of the other.
bool ProjectedFacesOverlap(const Face3D& p, const Face3D& q, std::vector<double>& xs,
                           std::vector<double>& ys, const FaceRuns* pRuns = nullptr,
                           const FaceRuns* qRuns = nullptr);
// The same for the segment of a line face against a face.
bool ProjectedLineOverlaps(const Face3D& line, const Face3D& face, std::vector<double>& xs,
                           std::vector<double>& ys, const FaceRuns* faceRuns = nullptr);
// The extent of the face's projected points.
void FaceBounds2D(const Face3D& face, Point2F& minimum, Point2F& maximum);
// By zmin: -1, 0 or 1.
int CompareFaceDepth(const Face3D& a, const Face3D& b);
// Even-odd test of the origin against the polygon.
bool OriginInsidePolygon(std::span<const double> xs, std::span<const double> ys);

}  // namespace crv
