/*
 * Does the arithmetic of the float vectors in double and narrows to float when the result is
 * stored, mostly through MakeVector3F. The minimum and maximum functions stay in float, as they
 * only pick values. Results are worked out before the output is written, so an output may also be
 * an input.
 */
#include "scene3d/math/vector3f.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace crv {

void MakeVector3F(double x, double y, double z, Vector3F& out) {
  out = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// A `t` outside 0 to 1 is not clamped and runs on past the end points.
void LerpVector3F(const Vector3F& a, const Vector3F& b, double t, Vector3F& out) {
  const auto lerp = [t](double from, double to) { return from + (to - from) * t; };
  MakeVector3F(lerp(a.x, b.x), lerp(a.y, b.y), lerp(a.z, b.z), out);
}

void LerpFaceVertex3D(const FaceVertex3D& a, const FaceVertex3D& b, double t, FaceVertex3D& out) {
  LerpVector3F(a.position, b.position, t, out.position);
  // The blended normal is not brought back to unit length: halfway between (1, 0, 0) and (0, 1, 0)
  // it is (0.5, 0.5, 0).
  LerpVector3F(a.normal, b.normal, t, out.normal);
  LerpVector3F(a.eye, b.eye, t, out.eye);
}

namespace {

void ScaleBy(Vector3F& vector, double factor) {
  MakeVector3F(vector.x * factor, vector.y * factor, vector.z * factor, vector);
}

}  // namespace

// Returns the length from before the scaling, so a result of 0 tells the caller that there was no
// direction.
double NormalizeVector3F(Vector3F& vector) {
  const double length = std::sqrt(DotVector3F(vector, vector));
  // A zero vector has no direction: it stays as it is.
  if (length > 0) ScaleBy(vector, 1.0 / length);
  return length;
}

double ScaleToUnitMax3F(Vector3F& vector) {
  const double largest = std::max(
      {std::fabs(double{vector.x}), std::fabs(double{vector.y}), std::fabs(double{vector.z})});
  // The factor is returned so that a caller can apply the same scale elsewhere: (2, -4, 1) becomes
  // (0.5, -1, 0.25) and gives 0.25. For a zero vector the factor is infinite and the vector stays
  // unchanged.
  const double factor = 1.0 / largest;
  if (largest > 0) ScaleBy(vector, factor);
  return factor;
}

void MinVector3F(const Vector3F& source, Vector3F& target) {
  MinOfVectors3F(source, target, target);
}

void MaxVector3F(const Vector3F& source, Vector3F& target) {
  MaxOfVectors3F(source, target, target);
}

void MinOfVectors3F(const Vector3F& a, const Vector3F& b, Vector3F& out) {
  out = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

void MaxOfVectors3F(const Vector3F& a, const Vector3F& b, Vector3F& out) {
  out = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

int CompareVector3F(const Vector3F& a, const Vector3F& b) {
  // The first coordinate that differs by at least the tolerance decides, in the order x, y, z.
  for (const auto& [left, right] : {std::pair{a.x, b.x}, {a.y, b.y}, {a.z, b.z}}) {
    const double difference = double{left} - double{right};
    if (difference > -kVectorCompareTolerance && difference < kVectorCompareTolerance) continue;
    return difference >= 0 ? 1 : -1;
  }
  return 0;
}

double DotVector3F(const Vector3F& a, const Vector3F& b) {
  return double{a.x} * b.x + double{a.y} * b.y + double{a.z} * b.z;
}

Vector3F CrossVector3F(const Vector3F& a, const Vector3F& b) {
  Vector3F out;
  // Right-handed: (1, 0, 0) crossed with (0, 1, 0) gives (0, 0, 1). Swapping the inputs flips the
  // sign.
  MakeVector3F(double{a.y} * b.z - double{a.z} * b.y, double{a.z} * b.x - double{a.x} * b.z,
               double{a.x} * b.y - double{a.y} * b.x, out);
  return out;
}

Vector3F SubtractVector3F(const Vector3F& a, const Vector3F& b) {
  Vector3F out;
  MakeVector3F(double{a.x} - b.x, double{a.y} - b.y, double{a.z} - b.z, out);
  return out;
}

}  // namespace crv
