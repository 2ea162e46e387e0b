#include "scene3d/render/face_runs.h"

#include <algorithm>
#include <cmath>

#include "scene3d/render/face_list.h"

namespace crv {

namespace {

// Every bound below is a sum of some twenty rounded products and sums, each within u (2^-53) of
// the magnitudes summed; so is the height of a vertex as the test computes it. This share of the
// magnitudes involved stays far above those errors, so that a bound holds for the computed
// heights and not only for the exact ones.
constexpr double kBoundSlack = 1e-12;

double Largest(double n, float low, float high) { return std::max(n * low, n * high); }

double Magnitude(float low, float high) {
  return std::max(std::fabs(double{low}), std::fabs(double{high}));
}

bool Finite(const Vector3F& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The normal of the plane that best fits the outline (Newell's), so that the heights over it
// vary least.
Vector3F OutlineNormal(const std::vector<FaceVertex3D>& vertices) {
  if (vertices.empty()) return {};
  double nx = 0, ny = 0, nz = 0;
  const Vector3F* start = &vertices.back().eye;
  for (const FaceVertex3D& vertex : vertices) {
    const Vector3F& end = vertex.eye;
    nx += (double{start->y} - end.y) * (double{start->z} + end.z);
    ny += (double{start->z} - end.z) * (double{start->x} + end.x);
    nz += (double{start->x} - end.x) * (double{start->y} + end.y);
    start = &end;
  }
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (!(length > 0) || !std::isfinite(length)) return {};
  return {static_cast<float>(nx / length), static_cast<float>(ny / length),
          static_cast<float>(nz / length)};
}

}  // namespace

void HeightRange::Add(const Point2F& point) {
  if (std::isnan(point.y)) {
    anyNoNumber = true;
    return;
  }
  lowest = std::min(lowest, point.y);
  highest = std::max(highest, point.y);
}

FaceRuns::FaceRuns(const Face3D& face) : normal_(OutlineNormal(face.vertices)) {
  const size_t count = std::min(face.vertices.size(), face.points.size());
  for (size_t first = 0; first < count; first += kRunLength) {
    Run run{.first = first, .end = std::min(first + kRunLength, count)};
    run.heights.Add(face.points[first == 0 ? count - 1 : first - 1]);
    run.lowest = run.highest = face.vertices[first].eye;
    for (size_t k = first; k < run.end; ++k) {
      const Vector3F& v = face.vertices[k].eye;
      run.bounded = run.bounded && Finite(v);
      MinVector3F(v, run.lowest);
      MaxVector3F(v, run.highest);
      const double height = DotVector3F(normal_, v);
      run.planeLowest = k == first ? height : std::min(run.planeLowest, height);
      run.planeHighest = k == first ? height : std::max(run.planeHighest, height);
      run.heights.Add(face.points[k]);
      heights_.Add(face.points[k]);
    }
    runs_.push_back(run);
  }
}

// Two bounds of the heights of the run's vertices over the plane: by the corners of their box,
// and (for a plane nearly parallel to the face's, where the box spans far more than the
// tolerance) by their heights over the face's own plane, the normal taken apart as
// alpha * normal_ + w, the rest by the box.
bool FaceRuns::Below(const Run& run, const PlaneTest& plane, double tolerance) const {
  const Vector3F& lo = run.lowest;
  const Vector3F& hi = run.highest;
  const double mx = Magnitude(lo.x, hi.x), my = Magnitude(lo.y, hi.y), mz = Magnitude(lo.z, hi.z);
  const double magnitude = std::fabs(plane.nx) * mx + std::fabs(plane.ny) * my +
                           std::fabs(plane.nz) * mz + std::fabs(plane.d);
  const double boxTop = Largest(plane.nx, lo.x, hi.x) + Largest(plane.ny, lo.y, hi.y) +
                        Largest(plane.nz, lo.z, hi.z) + plane.d;
  // A normal or a level that is no number leaves the comparisons false.
  if (boxTop + kBoundSlack * magnitude <= tolerance) return true;
  const double alpha = plane.nx * normal_.x + plane.ny * normal_.y + plane.nz * normal_.z;
  const double wx = plane.nx - alpha * normal_.x, wy = plane.ny - alpha * normal_.y,
               wz = plane.nz - alpha * normal_.z;
  const double ownMagnitude =
      std::fabs(normal_.x) * mx + std::fabs(normal_.y) * my + std::fabs(normal_.z) * mz;
  const double alongNormal = std::max(alpha * run.planeLowest, alpha * run.planeHighest) +
                             std::fabs(alpha) * kBoundSlack * ownMagnitude;
  const double planeTop = alongNormal + Largest(wx, lo.x, hi.x) + Largest(wy, lo.y, hi.y) +
                          Largest(wz, lo.z, hi.z) + plane.d;
  const double planeMagnitude =
      magnitude +
      std::fabs(alpha) * (ownMagnitude + std::fabs(run.planeLowest) + std::fabs(run.planeHighest)) +
      std::fabs(wx) * mx + std::fabs(wy) * my + std::fabs(wz) * mz;
  return planeTop + kBoundSlack * planeMagnitude <= tolerance;
}

bool FaceRuns::AnyVertexAbove(const Face3D& face, const PlaneTest& plane, double tolerance) const {
  const FaceVertex3D* vertices = face.vertices.data();
  for (const Run& run : runs_) {
    if (run.bounded && Below(run, plane, tolerance)) continue;
    for (size_t k = run.first; k < run.end; ++k) {
      if (plane.Height(vertices[k].eye) > tolerance) return true;
    }
  }
  return false;
}

bool FaceRuns::HoldsPoint(const Face3D& face, const Point2F& point) const {
  const Point2F* points = face.points.data();
  const size_t count = std::min(face.vertices.size(), face.points.size());
  bool inside = false;
  for (const Run& run : runs_) {
    if (!run.heights.MayStraddle(point.y)) continue;
    const Point2F* start = &points[run.first == 0 ? count - 1 : run.first - 1];
    for (size_t k = run.first; k < run.end; ++k) {
      const Point2F& end = points[k];
      if (CrossesRay(double{start->x} - point.x, double{start->y} - point.y,
                     double{end.x} - point.x, double{end.y} - point.y))
        inside = !inside;
      start = &end;
    }
  }
  return inside;
}

}  // namespace crv
