// A large face seen by the depth sort as runs of consecutive vertices, each with the box of its
// eye-space vertices, their heights over the face's own plane and the heights of its projected
// edges. A plane test passes over the runs that lie wholly below the plane, a point-in-outline
// test over the runs whose edges cannot reach the point's height; both answer exactly what a
// test of every vertex or edge answers, so that one face of thousands of points met by
// thousands of small ones costs a few runs a test.
#pragma once

#include <cstddef>
#include <limits>
#include <span>
#include <vector>

#include "scene3d/math/point2f.h"
#include "scene3d/math/vector3f.h"

namespace crv {

struct Face3D;

// The heights a run of points spans, for a test that leaves out the points that cannot lie
// inside an outline: the even-odd count meets only edges with one end below the point and the
// other not, and whether an end is below is exactly whether its height is smaller (a height
// that is no number is never smaller).
struct HeightRange {
  void Add(const Point2F& point);
  // False only where no edge between these points has one end below `y` and the other not.
  bool MayStraddle(float y) const { return lowest < y && (anyNoNumber || y <= highest); }

  float lowest = std::numeric_limits<float>::infinity();
  float highest = -std::numeric_limits<float>::infinity();
  bool anyNoNumber = false;
};

// A plane as the depth sort's plane tests take it: a point is above when `Height` exceeds the
// tolerance.
struct PlaneTest {
  double nx = 0, ny = 0, nz = 0, d = 0;
  double Height(const Vector3F& v) const { return nx * v.x + ny * v.y + nz * v.z + d; }
};

// Whether the edge from (x0, y0) to (x1, y1) of an outline translated by minus a point of an
// outline, both translated by minus the point, counts towards the even-odd crossings of a ray from
// the point along positive x.
inline bool CrossesRay(double x0, double y0, double x1, double y1) {
  return (y0 < 0) != (y1 < 0) && ((x0 >= 0 && x1 >= 0) || x0 - y0 * (x1 - x0) / (y1 - y0) > 0);
}

class FaceRuns {
 public:
  // Faces of fewer vertices are tested vertex by vertex; a run holds this many.
  static constexpr size_t kMinVertices = 64;
  static constexpr size_t kRunLength = 32;

  // Of a face that is no line face, once its points are projected.
  explicit FaceRuns(const Face3D& face);

  // Whether some vertex of the face lies above the plane by more than the tolerance.
  bool AnyVertexAbove(const Face3D& face, const PlaneTest& plane, double tolerance) const;
  // Whether `point` lies inside the face's projected outline, by the even-odd rule.
  bool HoldsPoint(const Face3D& face, const Point2F& point) const;
  // Whether a point may lie inside: its height lies within the outline's.
  bool MayHoldHeight(float y) const { return heights_.MayStraddle(y); }

 private:
  struct Run {
    // Vertices (and the edges that end at them) first ... end - 1.
    size_t first = 0, end = 0;
    // The box of the eye-space vertices; none when a coordinate is no number.
    Vector3F lowest, highest;
    bool bounded = true;
    // The least and the greatest `normal_` . eye, as computed; `normal_` is that of the plane
    // that best fits the face, though any would give right answers.
    double planeLowest = 0, planeHighest = 0;
    // The heights of the edges' ends, the predecessor of the first vertex too.
    HeightRange heights;
  };

  bool Below(const Run& run, const PlaneTest& plane, double tolerance) const;

  Vector3F normal_;
  std::vector<Run> runs_;
  HeightRange heights_;
};

}  // namespace crv
