// Affine 3D transforms in double precision. Points are row vectors: p' = p x M + T, with the
// 3x3 part m0..m8 stored by rows and the translation row m9..m11. "A followed by B" applies A
// first. Rotations and scales act after the transform unless a function says otherwise.
#pragma once

#include <array>

#include "scene3d/math/vector3f.h"

namespace crv {

struct Transform3D {
  std::array<double, 12> m{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

  friend constexpr bool operator==(const Transform3D&, const Transform3D&) = default;
};

inline constexpr Transform3D kIdentityTransform3D{};

// Sines and cosines strictly within this of zero are taken as zero, so that quarter turns are
// exact.
inline constexpr double kRotationZeroTolerance = 1e-15;

void TransformPoint3D(Vector3F& destination, const Vector3F& source, const Transform3D& transform);
void TransformPointInPlace3D(Vector3F& point, const Transform3D& transform);
// out = a followed by b; `out` must be neither input.
void ComposeTransform(const Transform3D& a, const Transform3D& b, Transform3D& out);
// The determinant of the 3x3 part.
double TransformDeterminant3D(const Transform3D& transform);
// The determinant of the rows (a b c), (d e f), (g h i), expanded along the first column.
double Determinant3x3(double a, double b, double c, double d, double e, double f, double g,
                      double h, double i);
// The adjugate of the affine transform: divided by the determinant, the inverse.
Transform3D& AdjugateTransform3D(const Transform3D& transform, Transform3D& result);
// Inverts in place; a singular transform (determinant exactly 0.0) is left as it is.
void InvertTransform(Transform3D& transform);
// With `before`, scales the rows of the 3x3 part (the scale acts first); otherwise scales the
// columns of all four rows (the scale acts last, translation included).
void ScaleTransform3D(double sx, double sy, double sz, bool before, Transform3D& transform);
void RotateTransformY3D(double angle, Transform3D& transform);
void RotateTransformZ3D(double angle, Transform3D& transform);
// Rotation by `angle` about the line through `point` along `direction`.
void RotateTransformAboutAxis3D(double angle, const Vector3F& direction, const Vector3F& point,
                                Transform3D& transform);
// The 3x3 columns are u, v and w; no translation.
void TransformFromBasis3D(const Vector3F& u, const Vector3F& v, const Vector3F& w,
                          Transform3D& out);
// Moves the translation row by `offset`.
void TranslateTransform3D(const Vector3F& offset, Transform3D& transform);

}  // namespace crv
