// The float triples of 3D scenes: points, directions, normals and colours (r, g, b from 0.0 to
// 1.0). Triples are stored as floats; every operation computes in double and stores back.
#pragma once

namespace crv {

struct Vector3F {
  float x = 0;
  float y = 0;
  float z = 0;

  friend constexpr bool operator==(const Vector3F&, const Vector3F&) = default;
};

// A face vertex in its three spaces: scene position, the normal (replaced by the vertex colour
// once shaded), and the eye coordinates.
struct FaceVertex3D {
  Vector3F position;
  Vector3F normal;
  Vector3F eye;

  friend constexpr bool operator==(const FaceVertex3D&, const FaceVertex3D&) = default;
};

// Components whose difference lies strictly within this count as equal in `CompareVector3F`.
inline constexpr double kVectorCompareTolerance = 0.000001;

void MakeVector3F(double x, double y, double z, Vector3F& out);
// out = a + (b - a) t, per component.
void LerpVector3F(const Vector3F& a, const Vector3F& b, double t, Vector3F& out);
void LerpFaceVertex3D(const FaceVertex3D& a, const FaceVertex3D& b, double t, FaceVertex3D& out);
// Scales to unit length and answers the old length; a zero vector stays zero.
double NormalizeVector3F(Vector3F& vector);
// Scales so that the largest magnitude is 1 and answers the factor; a zero vector stays zero
// and answers infinity.
double ScaleToUnitMax3F(Vector3F& vector);
// The target takes the smaller (larger) of each pair of components.
void MinVector3F(const Vector3F& source, Vector3F& target);
void MaxVector3F(const Vector3F& source, Vector3F& target);
void MinOfVectors3F(const Vector3F& a, const Vector3F& b, Vector3F& out);
void MaxOfVectors3F(const Vector3F& a, const Vector3F& b, Vector3F& out);
// -1, 0 or 1, by x, then y, then z, each within `kVectorCompareTolerance`.
int CompareVector3F(const Vector3F& a, const Vector3F& b);

// Double-precision helpers for the pipelines.
double DotVector3F(const Vector3F& a, const Vector3F& b);
Vector3F CrossVector3F(const Vector3F& a, const Vector3F& b);
Vector3F SubtractVector3F(const Vector3F& a, const Vector3F& b);

}  // namespace crv
