/*
 * Grows, joins and transforms boxes by working on their corners or on their extents per axis.
 * BoxCorners3D supplies the corner order that the union and the array form share. Results are
 * built in a local copy or written at the end where an output may also be an input.
 */
#include "scene3d/math/box3d.h"

namespace crv {

void InitBox3D(Box3D& box) { box = Box3D{}; }

// The local copy allows `out` and `box` to be the same object, as UnionBoxCorners3D needs.
void ExtendBox3D(Box3D& out, const Box3D& box, const Vector3F& point) {
  Box3D result = box;
  MinVector3F(point, result.minimum);
  MaxVector3F(point, result.maximum);
  out = result;
}

void UnionBoxCorners3D(Box3D& out, const Box3D& box, const Box3D& other) {
  BoxCorners corners;
  BoxCorners3D(other, corners);
  Box3D result = box;
  for (const auto& corner : corners) ExtendBox3D(result, result, corner);
  out = result;
}

void BoxCorners3D(const Box3D& box, BoxCorners& corners) {
  const auto& [x0, y0, z0] = box.minimum;
  const auto& [x1, y1, z1] = box.maximum;
  corners = {{{x0, y0, z1},
              {x1, y0, z1},
              {x1, y1, z1},
              {x0, y1, z1},
              {x0, y0, z0},
              {x1, y0, z0},
              {x1, y1, z0},
              {x0, y1, z0}}};
}

void BoxCornersArray(std::vector<Vector3F>& array, const Box3D& box) {
  BoxCorners corners;
  BoxCorners3D(box, corners);
  array.assign(corners.begin(), corners.end());
}

void PointsBox3D(std::span<const Vector3F> points, Box3D& box) {
  if (points.empty()) return;
  // The old extent is replaced, not grown; a single point gives a box of zero size.
  box.minimum = box.maximum = points.front();
  for (const auto& point : points.subspan(1)) {
    MinVector3F(point, box.minimum);
    MaxVector3F(point, box.maximum);
  }
}

void TransformBox3D(Box3D& box, const Transform3D& transform) {
  const auto& m = transform.m;
  const double inMinimum[3] = {box.minimum.x, box.minimum.y, box.minimum.z};
  const double inMaximum[3] = {box.maximum.x, box.maximum.y, box.maximum.z};
  // Both ends start at the translation, and each matrix term then adds its smaller product to one
  // and its larger to the other. This gives the extent of the eight transformed corners without
  // forming them. With a factor of -2, a range of 1 to 3 adds -6 to the minimum and -2 to the
  // maximum.
  double minimum[3] = {m[9], m[10], m[11]};
  double maximum[3] = {m[9], m[10], m[11]};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const double a = m[3 * j + i] * inMinimum[j];
      const double b = m[3 * j + i] * inMaximum[j];
      minimum[i] += b > a ? a : b;
      maximum[i] += b > a ? b : a;
    }
  }
  MakeVector3F(minimum[0], minimum[1], minimum[2], box.minimum);
  box.middle = {};
  MakeVector3F(maximum[0], maximum[1], maximum[2], box.maximum);
}

}  // namespace crv
