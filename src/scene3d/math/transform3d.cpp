/*
 * Applies, joins, inverts and builds affine transforms kept as four rows of three numbers. The
 * rotation and translation functions change a transform in place by working on its columns,
 * translation row included, so the new step acts after what is already there.
 * RotateTransformAboutAxis3D chains them, and the order of its calls is what makes it correct.
 * Inversion takes the adjugate first and then divides it by the determinant.
 */
#include "scene3d/math/transform3d.h"

#include <cmath>

namespace crv {

void TransformPoint3D(Vector3F& destination, const Vector3F& source, const Transform3D& transform) {
  const auto& m = transform.m;
  const double x = source.x;
  const double y = source.y;
  const double z = source.z;
  MakeVector3F(x * m[0] + y * m[3] + z * m[6] + m[9], x * m[1] + y * m[4] + z * m[7] + m[10],
               x * m[2] + y * m[5] + z * m[8] + m[11], destination);
}

void TransformPointInPlace3D(Vector3F& point, const Transform3D& transform) {
  const Vector3F source = point;
  TransformPoint3D(point, source, transform);
}

void ComposeTransform(const Transform3D& a, const Transform3D& b, Transform3D& out) {
  // Row r of the result is row r of `a` times the 3x3 part of `b`; the translation row also
  // takes `b`'s translation.
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 3; ++column) {
      // The result is stored entry by entry while later sums still read the inputs, so `out` can't
      // share storage with `a` or `b`.
      double sum = 0;
      for (int k = 0; k < 3; ++k) sum += a.m[3 * row + k] * b.m[3 * k + column];
      out.m[3 * row + column] = row == 3 ? sum + b.m[9 + column] : sum;
    }
  }
}

double TransformDeterminant3D(const Transform3D& transform) {
  const auto& m = transform.m;
  return (m[3] * m[7] - m[4] * m[6]) * m[2] - (m[3] * m[8] - m[6] * m[5]) * m[1] +
         (m[4] * m[8] - m[7] * m[5]) * m[0];
}

double Determinant3x3(double a, double b, double c, double d, double e, double f, double g,
                      double h, double i) {
  return a * (e * i - f * h) - d * (b * i - c * h) + g * (b * f - c * e);
}

Transform3D& AdjugateTransform3D(const Transform3D& transform, Transform3D& result) {
  const auto& m = transform.m;
  // D of three of the four rows (m0 m1 m2), (m3 m4 m5), (m6 m7 m8), (m9 m10 m11).
  const auto rows = [&m](int i, int j, int k) {
    return Determinant3x3(m[3 * i], m[3 * i + 1], m[3 * i + 2], m[3 * j], m[3 * j + 1],
                          m[3 * j + 2], m[3 * k], m[3 * k + 1], m[3 * k + 2]);
  };
  // The first nine entries are the adjugate of the 3x3 part and the last three carry the
  // translation back. For x' = 2x + 6 with y and z unchanged, m0 becomes 1 and m9 becomes -6;
  // divided by the determinant 2, they give x = x'/2 - 3.
  result.m = {m[4] * m[8] - m[5] * m[7],
              -(m[1] * m[8] - m[2] * m[7]),
              m[1] * m[5] - m[2] * m[4],
              -(m[3] * m[8] - m[5] * m[6]),
              m[0] * m[8] - m[2] * m[6],
              -(m[0] * m[5] - m[2] * m[3]),
              m[3] * m[7] - m[4] * m[6],
              -(m[0] * m[7] - m[1] * m[6]),
              m[0] * m[4] - m[1] * m[3],
              -rows(1, 2, 3),
              rows(0, 2, 3),
              -rows(0, 1, 3)};
  return result;
}

void InvertTransform(Transform3D& transform) {
  Transform3D adjugate;
  AdjugateTransform3D(transform, adjugate);
  const double determinant = TransformDeterminant3D(transform);
  // The negated test also catches a NaN determinant, which leaves the transform as it is. A tiny
  // determinant other than zero still divides.
  if (!(std::fabs(determinant) > 0.0)) return;
  for (size_t i = 0; i < transform.m.size(); ++i) transform.m[i] = adjugate.m[i] / determinant;
}

void ScaleTransform3D(double sx, double sy, double sz, bool before, Transform3D& transform) {
  const double factors[3] = {sx, sy, sz};
  auto& m = transform.m;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 3; ++column) {
      if (before) {
        // The translation row is skipped because a scale that acts first never meets the
        // translation. With a factor of 2 and a translation of 5, x = 1 goes to 7 here, and to 12
        // when the scale acts last.
        if (row < 3) m[3 * row + column] *= factors[row];
      } else {
        m[3 * row + column] *= factors[column];
      }
    }
  }
}

namespace {

// The cosine of a quarter turn comes out near 6e-17 in double; without this, that remainder would
// leak into entries that should be zero.
double SnapToZero(double value) {
  return value > -kRotationZeroTolerance && value < kRotationZeroTolerance ? 0.0 : value;
}

}  // namespace

// A positive quarter turn takes +z to +x and +x to -z. The old x and z are saved first, since both
// new values need both.
void RotateTransformY3D(double angle, Transform3D& transform) {
  const double sine = SnapToZero(std::sin(angle));
  const double cosine = SnapToZero(std::cos(angle));
  auto& m = transform.m;
  for (int row = 0; row < 4; ++row) {
    const double x = m[3 * row];
    const double z = m[3 * row + 2];
    m[3 * row] = x * cosine + z * sine;
    m[3 * row + 2] = z * cosine - x * sine;
  }
}

// A positive quarter turn takes +x to +y and +y to -x.
void RotateTransformZ3D(double angle, Transform3D& transform) {
  const double sine = SnapToZero(std::sin(angle));
  const double cosine = SnapToZero(std::cos(angle));
  auto& m = transform.m;
  for (int row = 0; row < 4; ++row) {
    const double x = m[3 * row];
    const double y = m[3 * row + 1];
    m[3 * row] = x * cosine - y * sine;
    m[3 * row + 1] = x * sine + y * cosine;
  }
}

void TranslateTransform3D(const Vector3F& offset, Transform3D& transform) {
  transform.m[9] += offset.x;
  transform.m[10] += offset.y;
  transform.m[11] += offset.z;
}

void RotateTransformAboutAxis3D(double angle, const Vector3F& direction, const Vector3F& point,
                                Transform3D& transform) {
  const double dx = direction.x;
  const double dy = direction.y;
  const double dz = direction.z;
  // The two angles that turn `direction` onto +z: first about z into the xz plane, then about y.
  // The length of `direction` doesn't matter. For (1, 0, 0) the azimuth is 0 and the polar angle a
  // quarter turn.
  const double azimuth = std::atan2(dy, dx);
  const double polar = std::atan2(std::sqrt(dx * dx + dy * dy), dz);
  // The line is moved to the origin and turned onto the z axis, the rotation is made there, and
  // the steps are then undone in reverse order. Swapping any two neighbours would in general turn
  // about another line.
  TranslateTransform3D({-point.x, -point.y, -point.z}, transform);
  RotateTransformZ3D(-azimuth, transform);
  RotateTransformY3D(-polar, transform);
  RotateTransformZ3D(angle, transform);
  RotateTransformY3D(polar, transform);
  RotateTransformZ3D(azimuth, transform);
  TranslateTransform3D(point, transform);
}

void TransformFromBasis3D(const Vector3F& u, const Vector3F& v, const Vector3F& w,
                          Transform3D& out) {
  // A point p goes to (p·u, p·v, p·w), its coordinates along the three vectors. With an
  // orthonormal basis, u itself lands on +x.
  out.m = {u.x, v.x, w.x, u.y, v.y, w.y, u.z, v.z, w.z, 0, 0, 0};
}

}  // namespace crv
