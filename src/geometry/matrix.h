// The engine's affine transforms in double precision. A `CMatrix` maps (x, y) to
// (a x + c y + tx, b x + d y + ty); matrices compose like row-vector products, so F * S applies F
// first. `CLinearMatrix` is the linear part alone, for vectors and sizes.
//
// Integer results are rounded half away from zero and clamped to +-2147483647 (never
// -2147483648); NaN gives 0. Every operation classifies its matrix first and takes the cheapest
// path; nothing is cached in the matrix.
#pragma once

#include <cstdint>
#include <span>

#include "base/byte_stream.h"
#include "geometry/point_rect.h"
#include "geometry/trig.h"

namespace crv {

struct CLinearMatrix {
  double a = 1;
  double b = 0;
  double c = 0;
  double d = 1;

  friend constexpr bool operator==(const CLinearMatrix&, const CLinearMatrix&) = default;
};

struct CMatrix {
  double a = 1;
  double b = 0;
  double c = 0;
  double d = 1;
  double tx = 0;
  double ty = 0;

  CLinearMatrix Linear() const { return {a, b, c, d}; }
  friend constexpr bool operator==(const CMatrix&, const CMatrix&) = default;
};

inline constexpr CMatrix kIdentityMatrix{};
inline constexpr CLinearMatrix kLinearIdentity{};

// The comparison tolerance of `ClassifyMatrix`, and the shape tolerance of `ClassifyTransform`.
inline constexpr double kMatrixEpsilon = 2.220446049250313e-16;
inline constexpr double kShapeTolerance = 5e-7;

// The path that point and rectangle transforms take.
enum class MatrixClass : uint8_t {
  Identity = 0,        // linear part within epsilon of the identity, no translation
  Translation = 1,     // as Identity, with a translation
  Scale = 2,           // b and c within epsilon of 0, no translation
  ScaleTranslate = 3,  // as Scale, with a translation
  General = 4,         // rotation, skew or anything else
};

// The shape of a transform, for callers that draw differently under rotation or mirroring.
enum class TransformClass : uint8_t {
  Identity = 0,
  Translation = 1,
  Scale = 2,           // positive factors
  ScaleTranslate = 3,  // positive factors and a translation
  Rotation = 4,        // axes stay perpendicular and keep their handedness; the angle is given
  Mirror = 5,          // no rotation, a negative factor on the diagonal
  General = 6,         // skew, or a mirror combined with a rotation
};

struct TransformShape {
  TransformClass kind = TransformClass::Identity;
  // For `Rotation`, the angle of the image of the x axis, 0..3599. `ClassifyTransform` leaves the
  // value it was given when it does not run the rotation test; the strict forms set 0 first.
  AngleTenths angle = 0;
};

// Rounds half away from zero and clamps to +-2147483647; NaN gives 0. Written without branches
// on the value, so that loops over points vectorise.
inline int32_t RoundCoordinate(double v) {
  double r = v + (v >= 0 ? 0.5 : -0.5);
  r = r > 2147483647.0 ? 2147483647.0 : r;
  r = r < -2147483647.0 ? -2147483647.0 : r;
  r = r == r ? r : 0.0;
  return static_cast<int32_t>(r);
}

// Affine matrices.

inline void InitMatrix(CMatrix& m, double a, double b, double c, double d, double tx, double ty) {
  m = {a, b, c, d, tx, ty};
}
inline void SetIdentity(CMatrix& m) { m = kIdentityMatrix; }
// F * S: F first, then S.
CMatrix MultiplyMatrix(const CMatrix& f, const CMatrix& s);
inline CMatrix operator*(const CMatrix& f, const CMatrix& s) { return MultiplyMatrix(f, s); }
// target = target * m.
inline void ConcatMatrix(CMatrix& target, const CMatrix& m) { target = MultiplyMatrix(target, m); }
// A near-singular matrix (|det| below epsilon) keeps its linear part; the translation is still
// negated through it. The case is not reported.
CMatrix InvertMatrix(const CMatrix& m);
// Exact comparisons.
bool IsIdentityMatrix(const CMatrix& m);
// Equal byte for byte, as the stored comparisons of two matrices are: +0.0 and -0.0 differ, and a
// NaN equals a NaN of the same bits.
bool SameBytes(const CMatrix& a, const CMatrix& b);
bool HasTranslation(const CMatrix& m);
MatrixClass ClassifyMatrix(const CMatrix& m);
// `angle` is in and out: it keeps what it held unless the rotation test runs (the strict form
// sets it to 0 first).
TransformClass ClassifyTransform(const CMatrix& m, AngleTenths& angle);
TransformClass ClassifyTransformStrict(const CMatrix& m, AngleTenths& angle);
inline TransformShape ClassifyTransform(const CMatrix& m) {
  TransformShape shape;
  shape.kind = ClassifyTransform(m, shape.angle);
  return shape;
}

// m becomes m * T(-centre) * R * T(centre). A positive angle turns the x axis toward negative y.
void RotateAbout(DoublePoint centre, double radians, CMatrix& m);
void ScaleAbout(DoublePoint centre, double sx, double sy, CMatrix& m);
// With `alongX` set, x' = x - factor y; otherwise y' = y + factor x.
void SkewAbout(DoublePoint centre, double factor, bool alongX, CMatrix& m);

void TransformPoints(std::span<LongPoint> points, const CMatrix& m);
void InvTransformPoints(std::span<LongPoint> points, const CMatrix& m);
void TransformDoublePoints(std::span<DoublePoint> points, const CMatrix& m);
void InvTransformDoublePoints(std::span<DoublePoint> points, const CMatrix& m);
LongPoint TransformPoint(LongPoint p, const CMatrix& m);
DoublePoint TransformDoublePoint(DoublePoint p, const CMatrix& m);

// Under rotation or skew the result is anchored at the transformed top-left corner with the
// lengths of the transformed top and left edges: not the bounding box of the corners. The result
// is always normalised (right >= left, bottom >= top), even under the identity.
void TransformRect(LongRect& r, const CMatrix& m);
void InvTransformRect(LongRect& r, const CMatrix& m);
void TransformDoubleRect(DoubleRect& r, const CMatrix& m);
void InvTransformDoubleRect(DoubleRect& r, const CMatrix& m);

// The stream form: a mask byte (bit 0 a != 1, bit 1 b != 0, bit 2 c != 0, bit 3 d != 1,
// bit 4 tx != 0, bit 5 ty != 0), then each component whose bit is set as a double.
uint8_t MatrixMask(const CMatrix& m);
uint32_t MatrixStreamSize(const CMatrix& m);
// Starts from the identity; components not read before a failure keep their identity values.
[[nodiscard]] bool ReadMatrix(ByteStream& stream, CMatrix& m);
[[nodiscard]] bool WriteMatrix(ByteStream& stream, const CMatrix& m);

// Linear matrices: the same on the linear part, and three modifiers that act after the
// matrix's own mapping (l = l * R).

inline void InitLinearMatrix(CLinearMatrix& l, double a, double b, double c, double d) {
  l = {a, b, c, d};
}
inline void SetLinearIdentity(CLinearMatrix& l) { l = kLinearIdentity; }
CLinearMatrix MultiplyLinearMatrix(const CLinearMatrix& f, const CLinearMatrix& s);
inline void ConcatLinearMatrix(CLinearMatrix& target, const CLinearMatrix& m) {
  target = MultiplyLinearMatrix(target, m);
}
// A near-singular matrix comes back unchanged.
CLinearMatrix InvertLinearMatrix(const CLinearMatrix& m);
bool IsIdentityLinear(const CLinearMatrix& m);
// Identity, Scale or General.
MatrixClass ClassifyLinearMatrix(const CLinearMatrix& m);
TransformClass ClassifyLinearTransform(const CLinearMatrix& m, AngleTenths& angle);
TransformClass ClassifyLinearTransformStrict(const CLinearMatrix& m, AngleTenths& angle);

void RotateLinearMatrix(double radians, CLinearMatrix& l);
void ScaleLinearMatrix(double sx, double sy, CLinearMatrix& l);
void SkewLinearMatrix(double factor, bool alongX, CLinearMatrix& l);

void TransformVectors(std::span<LongPoint> vectors, const CLinearMatrix& m);
void InvTransformVectors(std::span<LongPoint> vectors, const CLinearMatrix& m);
void TransformDoubleVectors(std::span<DoublePoint> vectors, const CLinearMatrix& m);
void InvTransformDoubleVectors(std::span<DoublePoint> vectors, const CLinearMatrix& m);
LongPoint TransformVector(LongPoint v, const CLinearMatrix& m);
// As `TransformRect`, except that the identity leaves the rectangle as it is.
void TransformVectorRect(LongRect& r, const CLinearMatrix& m);
void InvTransformVectorRect(LongRect& r, const CLinearMatrix& m);
void TransformDoubleVectorRect(DoubleRect& r, const CLinearMatrix& m);
void InvTransformDoubleVectorRect(DoubleRect& r, const CLinearMatrix& m);

// Bits 0-3 of the mask alone.
uint8_t LinearMatrixMask(const CLinearMatrix& m);
uint32_t LinearMatrixStreamSize(const CLinearMatrix& m);
[[nodiscard]] bool ReadLinearMatrix(ByteStream& stream, CLinearMatrix& m);
[[nodiscard]] bool WriteLinearMatrix(ByteStream& stream, const CLinearMatrix& m);

// Whether the images of the axes are 2698..2702 tenths apart (2699..2701 for the tight form),
// storing the angle of the image of the x axis. Only directions are looked at, so a rotation
// with unequal scaling along the rotated axes passes.
bool IsRotation(const CLinearMatrix& m, AngleTenths& angle);
bool IsRotationTight(const CLinearMatrix& m, AngleTenths& angle);

}  // namespace crv
