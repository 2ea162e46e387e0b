/*
 * Maps points, vectors and rectangles through affine matrices, and composes, inverts, classifies
 * and streams those matrices. A public transform classifies its matrix, then passes matrix and
 * class to a shared helper that picks the shortest formula; the inverse forms invert the matrix
 * first and call the forward form. Vector forms use the same helpers with the translation set to
 * zero. Shape classification is separate: it has a wider tolerance and can measure the angle
 * between the mapped axes. The stream form is a mask byte followed by the components that differ
 * from the identity. Nothing is kept between calls, so a class must come from the matrix it is
 * passed with.
 */
#include "geometry/matrix.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "base/arithmetic.h"
#include "geometry/wide_math.h"

namespace crv {
namespace {

// Both bounds are included. A NaN value fails both comparisons and so is near nothing, which sends
// a matrix with NaN in b or c to the General class.
bool Near(double value, double target, double tolerance) {
  const double difference = value - target;
  return difference >= -tolerance && difference <= tolerance;
}

// Unnormalised rectangles come back with their sides swapped into order.
template <class Rect>
void Normalise(Rect& r) {
  // Runs after mapping, because a negative factor reverses the sides: left 10 and right 30 under a
  // = -1 become -10 and -30, and are swapped to -30 and -10. Equal sides and NaN sides stay where
  // they are.
  if (r.right < r.left) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
}

// x' and y' side by side, two doubles at a time: the same operations in the same order as
// `RoundPoint` of the general formula, for a matrix whose components are all finite. Their
// products can still overflow to opposite infinities, whose NaN sum rounds to 0 as well.
using Double2 = double __attribute__((vector_size(16)));
using Int2 = int32_t __attribute__((vector_size(8)));

void MapFiniteTwoLanes(std::span<LongPoint> points, const CMatrix& m) {
  const Double2 ab{m.a, m.b}, cd{m.c, m.d}, t{m.tx, m.ty};
  const Double2 half{0.5, 0.5}, zero{0, 0}, high{2147483647.0, 2147483647.0};
  for (LongPoint& p : points) {
    // Each coordinate fills both lanes, so that x times (a, b) plus y times (c, d) plus (tx, ty)
    // yields x' in the first lane and y' in the second.
    const Double2 x{double(p.x), double(p.x)}, y{double(p.y), double(p.y)};
    const Double2 v = x * ab + y * cd + t;
    // The half is added outward and the conversion below truncates: 2.5 becomes 3.0 and gives 3,
    // -2.5 becomes -3.0 and gives -3. A NaN fails the comparison and stays NaN.
    Double2 r = v >= zero ? v + half : v - half;
    // The clamp must come before the conversion, which has no defined result for a double outside
    // the int32_t range. NaN fails both comparisons and passes through to the self-comparison.
    r = r > high ? high : r;
    r = r < -high ? -high : r;
    // NOLINTNEXTLINE(misc-redundant-expression): only a NaN lane is unequal to itself
    r = r == r ? r : zero;
    const Int2 rounded = __builtin_convertvector(r, Int2);
    // Relies on `LongPoint` being exactly two int32_t with x first. A change of its size stops
    // compilation here, but a swap of its fields would not.
    p = std::bit_cast<LongPoint>(rounded);
  }
}

#if defined(__x86_64__)
// Two points at a time in four lanes. The half is added with the sign of the value, which
// differs from the two-way choice only for -0, where both truncate to 0. `min(high, r)` is
// `high < r ? high : r` and keeps a NaN, as `max(-high, r)` does; the NaN lanes are then
// cleared to +0.
__attribute__((target("avx"))) void MapFiniteFourLanes(std::span<LongPoint> points,
                                                       const CMatrix& m) {
  const __m256d ab = _mm256_setr_pd(m.a, m.b, m.a, m.b);
  const __m256d cd = _mm256_setr_pd(m.c, m.d, m.c, m.d);
  const __m256d t = _mm256_setr_pd(m.tx, m.ty, m.tx, m.ty);
  const __m256d half = _mm256_set1_pd(0.5), sign = _mm256_set1_pd(-0.0);
  const __m256d high = _mm256_set1_pd(2147483647.0), low = _mm256_set1_pd(-2147483647.0);
  // Five points make two pairs here and leave one for the two-lane loop at the end.
  const size_t pairs = points.size() / 2;
  auto* data = reinterpret_cast<__m128i*>(points.data());
  for (size_t i = 0; i < pairs; ++i) {
    // One 16-byte load covers two points. It is the unaligned form because a span of points
    // promises only the alignment of `LongPoint`; the store below is unaligned for the same
    // reason.
    const __m256d xy = _mm256_cvtepi32_pd(_mm_loadu_si128(data + i));
    // From x0, y0, x1, y1 these make x0, x0, x1, x1 and y0, y0, y1, y1, so each half of the
    // register works out one point.
    const __m256d x = _mm256_movedup_pd(xy), y = _mm256_permute_pd(xy, 0xF);
    const __m256d v = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, ab), _mm256_mul_pd(y, cd)), t);
    __m256d r = _mm256_add_pd(v, _mm256_or_pd(half, _mm256_and_pd(v, sign)));
    r = _mm256_max_pd(low, _mm256_min_pd(high, r));
    r = _mm256_and_pd(r, _mm256_cmp_pd(r, r, _CMP_ORD_Q));
    _mm_storeu_si128(data + i, _mm256_cvttpd_epi32(r));
  }
  // The point left over from an odd count; for an even count the span is empty and the loop does
  // nothing.
  MapFiniteTwoLanes(points.subspan(pairs * 2), m);
}
#endif

void MapFinite(std::span<LongPoint> points, const CMatrix& m) {
#if defined(__x86_64__)
  // The four-lane function is built for AVX whatever the rest of the program targets, so it may be
  // called only after this run-time check. A processor without AVX would stop on its first such
  // instruction.
  if (__builtin_cpu_supports("avx")) return MapFiniteFourLanes(points, m);
#endif
  MapFiniteTwoLanes(points, m);
}

LongPoint RoundPoint(double x, double y) { return {RoundCoordinate(x), RoundCoordinate(y)}; }

// The class's formulas, with (tx, ty) zero for vectors.
LongPoint MapPoint(LongPoint p, const CMatrix& m, MatrixClass kind) {
  switch (kind) {
    case MatrixClass::Identity: return p;
    case MatrixClass::Translation:
      // The offset is rounded before it is added, not the sum: x = -3 with tx = 0.5 gives -3 + 1 =
      // -2, while rounding -2.5 would give -3. `MapPoints` and `MapRect` do the same, and the
      // three have to agree.
      return {WrapAdd(p.x, RoundCoordinate(m.tx)), WrapAdd(p.y, RoundCoordinate(m.ty))};
    case MatrixClass::Scale: return RoundPoint(p.x * m.a, p.y * m.d);
    case MatrixClass::ScaleTranslate: return RoundPoint(p.x * m.a + m.tx, p.y * m.d + m.ty);
    case MatrixClass::General: break;
  }
  return RoundPoint(p.x * m.a + p.y * m.c + m.tx, p.x * m.b + p.y * m.d + m.ty);
}

DoublePoint MapDoublePoint(DoublePoint p, const CMatrix& m, MatrixClass kind) {
  switch (kind) {
    case MatrixClass::Identity: return p;
    case MatrixClass::Translation: return {p.x + m.tx, p.y + m.ty};
    case MatrixClass::Scale: return {p.x * m.a, p.y * m.d};
    case MatrixClass::ScaleTranslate: return {p.x * m.a + m.tx, p.y * m.d + m.ty};
    case MatrixClass::General: break;
  }
  return {p.x * m.a + p.y * m.c + m.tx, p.x * m.b + p.y * m.d + m.ty};
}

// The class is tested once, outside the loops. Each branch must give what `MapPoint` gives for the
// same class, or a point would land differently alone than in a list.
void MapPoints(std::span<LongPoint> points, const CMatrix& m, MatrixClass kind) {
  switch (kind) {
    case MatrixClass::Identity: return;
    case MatrixClass::Translation: {
      // One rounded offset; the sums wrap, as stored drawings expect.
      const int32_t dx = RoundCoordinate(m.tx);
      const int32_t dy = RoundCoordinate(m.ty);
      for (LongPoint& p : points) p = {WrapAdd(p.x, dx), WrapAdd(p.y, dy)};
      return;
    }
    case MatrixClass::Scale:
      for (LongPoint& p : points) p = RoundPoint(p.x * m.a, p.y * m.d);
      return;
    case MatrixClass::ScaleTranslate:
      for (LongPoint& p : points) p = RoundPoint(p.x * m.a + m.tx, p.y * m.d + m.ty);
      return;
    case MatrixClass::General:
      // The vector loops are written for six finite components. Other matrices go point by point,
      // where an infinite a times x = 0 makes a NaN that `RoundCoordinate` turns into 0.
      if (std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
          std::isfinite(m.tx) && std::isfinite(m.ty)) {
        MapFinite(points, m);
      } else {
        for (LongPoint& p : points) {
          p = RoundPoint(p.x * m.a + p.y * m.c + m.tx, p.x * m.b + p.y * m.d + m.ty);
        }
      }
      return;
  }
}

void MapDoublePoints(std::span<DoublePoint> points, const CMatrix& m, MatrixClass kind) {
  // The points keep their exact bits here, even when the matrix is only within epsilon of the
  // identity.
  if (kind == MatrixClass::Identity) return;
  for (DoublePoint& p : points) p = MapDoublePoint(p, m, kind);
}

// The zeros matter: the General formulas and the Scale branch of the rectangle helpers add tx and
// ty without a test.
CMatrix WithoutTranslation(const CLinearMatrix& l) { return {l.a, l.b, l.c, l.d, 0, 0}; }

void MapRect(LongRect& r, const CMatrix& m, MatrixClass kind) {
  switch (kind) {
    case MatrixClass::Identity: break;
    case MatrixClass::Translation: {
      const int32_t dx = RoundCoordinate(m.tx);
      const int32_t dy = RoundCoordinate(m.ty);
      r = {WrapAdd(r.left, dx), WrapAdd(r.top, dy), WrapAdd(r.right, dx), WrapAdd(r.bottom, dy)};
      break;
    }
    case MatrixClass::Scale:
    case MatrixClass::ScaleTranslate:
      // Each side is rounded by itself, so the width can depend on the position. With a = 1.5,
      // sides 0 and 1 map to 0 and 2, but sides 1 and 2 map to 2 and 3.
      r = {RoundCoordinate(r.left * m.a + m.tx), RoundCoordinate(r.top * m.d + m.ty),
           RoundCoordinate(r.right * m.a + m.tx), RoundCoordinate(r.bottom * m.d + m.ty)};
      break;
    case MatrixClass::General: {
      // Anchored at the image of the top-left corner, with the lengths of the images of the top
      // and left edges.
      const LongPoint p0 = MapPoint({r.left, r.top}, m, kind);
      const LongPoint p1 = MapPoint({r.left, r.bottom}, m, kind);
      const LongPoint p2 = MapPoint({r.right, r.top}, m, kind);
      // The size survives a turn. Under the quarter turn x' = y, y' = -x, the rectangle 0, 0, 10,
      // 20 has p0 = (0, 0), p1 = (20, 0) and p2 = (0, -10), which gives width 10 and height 20
      // again at the same corner.
      r = {p0.x, p0.y, WrapAdd(p0.x, PointDistance(p2, p0)), WrapAdd(p0.y, PointDistance(p1, p0))};
      break;
    }
  }
  Normalise(r);
}

void MapDoubleRect(DoubleRect& r, const CMatrix& m, MatrixClass kind) {
  switch (kind) {
    case MatrixClass::Identity: break;
    case MatrixClass::Translation:
      r = {r.left + m.tx, r.top + m.ty, r.right + m.tx, r.bottom + m.ty};
      break;
    case MatrixClass::Scale:
    case MatrixClass::ScaleTranslate:
      r = {r.left * m.a + m.tx, r.top * m.d + m.ty, r.right * m.a + m.tx, r.bottom * m.d + m.ty};
      break;
    case MatrixClass::General: {
      const DoublePoint p0 = MapDoublePoint({r.left, r.top}, m, kind);
      const DoublePoint p1 = MapDoublePoint({r.left, r.bottom}, m, kind);
      const DoublePoint p2 = MapDoublePoint({r.right, r.top}, m, kind);
      // The lengths are measured between corners converted to `LongPoint`, while the anchor p0
      // keeps its fraction.
      const LongPoint q0 = DoublePointToPoint(p0);
      r = {p0.x, p0.y, p0.x + PointDistance(DoublePointToPoint(p2), q0),
           p0.y + PointDistance(DoublePointToPoint(p1), q0)};
      break;
    }
  }
  Normalise(r);
}

MatrixClass LinearClass(double a, double b, double c, double d) {
  // The Scale formulas drop b and c altogether. At this tolerance that costs an integer point at
  // most about 2147483648 * 2.2e-16, or 0.0000005 of a unit, before rounding.
  if (!Near(c, 0, kMatrixEpsilon) || !Near(b, 0, kMatrixEpsilon)) return MatrixClass::General;
  return Near(a, 1, kMatrixEpsilon) && Near(d, 1, kMatrixEpsilon) ? MatrixClass::Identity
                                                                  : MatrixClass::Scale;
}

// With `strict` false, `angle` keeps the caller's value on the paths that skip `IsRotation`. Where
// that test runs, it stores the angle of the mapped x axis even if the answer is then General or
// Mirror.
TransformClass LinearShape(const CLinearMatrix& m, AngleTenths& angle, bool strict) {
  if (strict) angle = 0;
  if (!Near(m.b, 0, kShapeTolerance) || !Near(m.c, 0, kShapeTolerance)) {
    return IsRotation(m, angle) ? TransformClass::Rotation : TransformClass::General;
  }
  if (m.a < 0 || m.d < 0) {
    // A half turn has a = d = -1 and no b or c. The strict form calls it Mirror with angle 0; the
    // other form runs the rotation test on it first.
    if (strict) return TransformClass::Mirror;
    return IsRotation(m, angle) ? TransformClass::Rotation : TransformClass::Mirror;
  }
  // Neither factor is negative at this point, so a collapsed axis with a = 0 counts as Scale.
  return Near(1 - m.a, 0, kShapeTolerance) && Near(1 - m.d, 0, kShapeTolerance)
             ? TransformClass::Identity
             : TransformClass::Scale;
}

TransformClass WithTranslation(TransformClass kind, const CMatrix& m) {
  // Rotation, Mirror and General have no variant with a translation and come back unchanged; a
  // caller that needs to know must ask `HasTranslation` itself.
  if (!HasTranslation(m)) return kind;
  if (kind == TransformClass::Identity) return TransformClass::Translation;
  if (kind == TransformClass::Scale) return TransformClass::ScaleTranslate;
  return kind;
}

bool AxesApart(const CLinearMatrix& m, AngleTenths& angle, int low, int high) {
  // Long axes keep the direction accurate after rounding to integers: half a unit in 100000 turns
  // an axis by about 0.0003 degrees. A strongly shrinking matrix loses some of that, as a factor
  // of 0.001 leaves 100 units.
  LongPoint axes[2] = {{100000, 0}, {0, 100000}};
  TransformVectors(axes, m);
  const int first = AngleOfVector(axes[0].x, axes[0].y, 1, 1) % 3600;
  const int second = AngleOfVector(axes[1].x, axes[1].y, 1, 1) % 3600;
  angle = static_cast<AngleTenths>(first);
  int apart = second - first;
  // Brings the difference into 0..3599. Axes at 1800 and 900 differ by -900, which becomes 2700,
  // the value both rotation tests are centred on.
  if (apart < 0) apart += 3600;
  return apart >= low && apart <= high;
}

uint8_t MaskOf(const double* components, const double* identity, int count) {
  uint8_t mask = 0;
  for (int i = 0; i < count; ++i) {
    // Compared exactly, unlike the classes, so a component within epsilon of the identity is still
    // stored. -0.0 equals 0, leaves its bit clear and is read back as +0.0.
    if (components[i] != identity[i]) mask |= uint8_t(1u << i);
  }
  return mask;
}

// A translation in both directions has mask 0x30, two bits, and takes 1 + 8 * 2 = 17 bytes.
uint32_t SizeOfMask(uint8_t mask) { return 1 + 8 * uint32_t(std::popcount(mask)); }

// The components are written in order; a failed write ends the form.
bool WriteComponents(ByteStream& stream, const double* components, uint8_t mask, int count) {
  if (!stream.WriteFields(mask)) return false;
  for (int i = 0; i < count; ++i) {
    if ((mask & (1u << i)) && !stream.WriteFields(components[i])) return false;
  }
  return true;
}

// Reads straight into place, so that components not reached keep what they held.
bool ReadComponents(ByteStream& stream, double* components, int count) {
  const auto mask = stream.ReadUInt8();
  if (!mask) return false;
  for (int i = 0; i < count; ++i) {
    // Bits at or above `count` are ignored, and nothing is read from the stream for them.
    if ((*mask & (1u << i)) && !stream.ReadFields(components[i])) return false;
  }
  return true;
}

}  // namespace

CMatrix MultiplyMatrix(const CMatrix& f, const CMatrix& s) {
  // The order of the factors shows in the translation: moving by 5 and then scaling by 2 gives tx
  // = 2 * 5 = 10, while scaling by 2 and then moving by 5 gives tx = 5.
  return {s.a * f.a + s.c * f.b, s.b * f.a + s.d * f.b,          s.a * f.c + s.c * f.d,
          s.b * f.c + s.d * f.d, s.a * f.tx + s.c * f.ty + s.tx, s.b * f.tx + s.d * f.ty + s.ty};
}

CMatrix InvertMatrix(const CMatrix& m) {
  const CLinearMatrix l = InvertLinearMatrix(m.Linear());
  // Undoing x' = x L + t takes (x' - t) times the inverse of L, so the new translation is -t times
  // that inverse. For a = 2 and tx = 10 this gives a = 0.5 and tx = -5, which takes 10 back to 0.
  return {l.a, l.b, l.c, l.d, -(m.tx * l.a + m.ty * l.c), -(m.tx * l.b + m.ty * l.d)};
}

bool IsIdentityMatrix(const CMatrix& m) { return m == kIdentityMatrix; }

bool SameBytes(const CMatrix& a, const CMatrix& b) {
  using Bytes = std::array<uint64_t, sizeof(CMatrix) / sizeof(uint64_t)>;
  // Compared as six integers, since comparing doubles would make the two zeros equal and a NaN
  // unequal to itself.
  return std::bit_cast<Bytes>(a) == std::bit_cast<Bytes>(b);
}

// Exact, with no tolerance: 1e-300 counts as a translation, and so does NaN, but -0.0 does not.
bool HasTranslation(const CMatrix& m) { return m.tx != 0 || m.ty != 0; }

MatrixClass ClassifyMatrix(const CMatrix& m) {
  const MatrixClass kind = LinearClass(m.a, m.b, m.c, m.d);
  // General needs no variant of its own, as its formula includes the translation whether or not it
  // is zero.
  if (kind == MatrixClass::General || !HasTranslation(m)) return kind;
  return kind == MatrixClass::Identity ? MatrixClass::Translation : MatrixClass::ScaleTranslate;
}

TransformClass ClassifyTransform(const CMatrix& m, AngleTenths& angle) {
  return WithTranslation(LinearShape(m.Linear(), angle, false), m);
}

TransformClass ClassifyTransformStrict(const CMatrix& m, AngleTenths& angle) {
  return WithTranslation(LinearShape(m.Linear(), angle, true), m);
}

void RotateAbout(DoublePoint centre, double radians, CMatrix& m) {
  // A translation applied after the matrix changes tx and ty alone, so plain subtraction stands
  // for the product with T(-centre). It must come before the rotation, and the addition after it,
  // for the centre to stay fixed.
  m.tx -= centre.x;
  m.ty -= centre.y;
  const double cs = std::cos(radians);
  const double sn = std::sin(radians);
  ConcatMatrix(m, {cs, -sn, sn, cs, 0, 0});
  m.tx += centre.x;
  m.ty += centre.y;
}

void ScaleAbout(DoublePoint centre, double sx, double sy, CMatrix& m) {
  m.tx -= centre.x;
  m.ty -= centre.y;
  // With the centre at x = 10 and sx = 2, an identity matrix gets tx = -10, then -20, then -10. So
  // 10 maps to 20 - 10 = 10 and stays, while 12 maps to 14.
  ConcatMatrix(m, {sx, 0, 0, sy, 0, 0});
  m.tx += centre.x;
  m.ty += centre.y;
}

void SkewAbout(DoublePoint centre, double factor, bool alongX, CMatrix& m) {
  m.tx -= centre.x;
  m.ty -= centre.y;
  // The factor sits in c for a skew along x and in b for one along y, with opposite signs. About
  // the origin, factor 0.5 along x takes (0, 10) to (-5, 10).
  ConcatMatrix(m, alongX ? CMatrix{1, 0, -factor, 1, 0, 0} : CMatrix{1, factor, 0, 1, 0, 0});
  m.tx += centre.x;
  m.ty += centre.y;
}

void TransformPoints(std::span<LongPoint> points, const CMatrix& m) {
  MapPoints(points, m, ClassifyMatrix(m));
}
void InvTransformPoints(std::span<LongPoint> points, const CMatrix& m) {
  // The inverse is worked out once for the list. Integer results are rounded each way, so a round
  // trip need not return the start: under a scale of 0.5, 3 maps to 1.5 and so to 2, which comes
  // back as 4.
  TransformPoints(points, InvertMatrix(m));
}
void TransformDoublePoints(std::span<DoublePoint> points, const CMatrix& m) {
  MapDoublePoints(points, m, ClassifyMatrix(m));
}
void InvTransformDoublePoints(std::span<DoublePoint> points, const CMatrix& m) {
  TransformDoublePoints(points, InvertMatrix(m));
}
LongPoint TransformPoint(LongPoint p, const CMatrix& m) {
  return MapPoint(p, m, ClassifyMatrix(m));
}
DoublePoint TransformDoublePoint(DoublePoint p, const CMatrix& m) {
  return MapDoublePoint(p, m, ClassifyMatrix(m));
}

void TransformRect(LongRect& r, const CMatrix& m) { MapRect(r, m, ClassifyMatrix(m)); }
void InvTransformRect(LongRect& r, const CMatrix& m) { TransformRect(r, InvertMatrix(m)); }
void TransformDoubleRect(DoubleRect& r, const CMatrix& m) {
  MapDoubleRect(r, m, ClassifyMatrix(m));
}
void InvTransformDoubleRect(DoubleRect& r, const CMatrix& m) {
  TransformDoubleRect(r, InvertMatrix(m));
}

uint8_t MatrixMask(const CMatrix& m) {
  const double components[] = {m.a, m.b, m.c, m.d, m.tx, m.ty};
  const double identity[] = {1, 0, 0, 1, 0, 0};
  return MaskOf(components, identity, 6);
}

// Uses the same mask as `WriteMatrix`, so the size announced and the fields written follow one
// rule.
uint32_t MatrixStreamSize(const CMatrix& m) { return SizeOfMask(MatrixMask(m)); }

bool ReadMatrix(ByteStream& stream, CMatrix& m) {
  double components[] = {1, 0, 0, 1, 0, 0};
  const bool read = ReadComponents(stream, components, 6);
  // Assigned whether or not the read succeeded, so the previous value of `m` is lost even on
  // failure.
  m = {components[0], components[1], components[2], components[3], components[4], components[5]};
  return read;
}

bool WriteMatrix(ByteStream& stream, const CMatrix& m) {
  const double components[] = {m.a, m.b, m.c, m.d, m.tx, m.ty};
  return WriteComponents(stream, components, MatrixMask(m), 6);
}

CLinearMatrix MultiplyLinearMatrix(const CLinearMatrix& f, const CLinearMatrix& s) {
  return {s.a * f.a + s.c * f.b, s.b * f.a + s.d * f.b, s.a * f.c + s.c * f.d,
          s.b * f.c + s.d * f.d};
}

CLinearMatrix InvertLinearMatrix(const CLinearMatrix& m) {
  const double det = m.d * m.a - m.b * m.c;
  // The limit applies to the determinant itself, so tiny scales fall under it: 1e-8 in both
  // directions gives 1e-16, and the matrix comes back as it was. Two scales of 1e-7 give 1e-14 and
  // are inverted.
  if (det < kMatrixEpsilon && det > -kMatrixEpsilon) return m;
  const double inverse = 1 / det;
  return {m.d * inverse, -m.b * inverse, -m.c * inverse, m.a * inverse};
}

bool IsIdentityLinear(const CLinearMatrix& m) { return m == kLinearIdentity; }

MatrixClass ClassifyLinearMatrix(const CLinearMatrix& m) { return LinearClass(m.a, m.b, m.c, m.d); }

TransformClass ClassifyLinearTransform(const CLinearMatrix& m, AngleTenths& angle) {
  return LinearShape(m, angle, false);
}

TransformClass ClassifyLinearTransformStrict(const CLinearMatrix& m, AngleTenths& angle) {
  return LinearShape(m, angle, true);
}

void RotateLinearMatrix(double radians, CLinearMatrix& l) {
  const double cs = std::cos(radians);
  const double sn = std::sin(radians);
  // Appended on the right, so it acts after what `l` already does. A quarter turn makes this 0,
  // -1, 1, 0, up to rounding in the cosine, and takes (1, 0) to (0, -1).
  ConcatLinearMatrix(l, {cs, -sn, sn, cs});
}

void ScaleLinearMatrix(double sx, double sy, CLinearMatrix& l) {
  ConcatLinearMatrix(l, {sx, 0, 0, sy});
}

void SkewLinearMatrix(double factor, bool alongX, CLinearMatrix& l) {
  ConcatLinearMatrix(l, alongX ? CLinearMatrix{1, 0, -factor, 1} : CLinearMatrix{1, factor, 0, 1});
}

void TransformVectors(std::span<LongPoint> vectors, const CLinearMatrix& m) {
  // A linear matrix is never classed as Translation or ScaleTranslate, so vectors do not reach the
  // branches that wrap.
  MapPoints(vectors, WithoutTranslation(m), ClassifyLinearMatrix(m));
}
void InvTransformVectors(std::span<LongPoint> vectors, const CLinearMatrix& m) {
  TransformVectors(vectors, InvertLinearMatrix(m));
}
void TransformDoubleVectors(std::span<DoublePoint> vectors, const CLinearMatrix& m) {
  MapDoublePoints(vectors, WithoutTranslation(m), ClassifyLinearMatrix(m));
}
void InvTransformDoubleVectors(std::span<DoublePoint> vectors, const CLinearMatrix& m) {
  TransformDoubleVectors(vectors, InvertLinearMatrix(m));
}
LongPoint TransformVector(LongPoint v, const CLinearMatrix& m) {
  return MapPoint(v, WithoutTranslation(m), ClassifyLinearMatrix(m));
}

void TransformVectorRect(LongRect& r, const CLinearMatrix& m) {
  const MatrixClass kind = ClassifyLinearMatrix(m);
  // Skipping the helper also skips its final sorting of the sides, so under the identity a
  // rectangle with right < left stays that way.
  if (kind != MatrixClass::Identity) MapRect(r, WithoutTranslation(m), kind);
}
void InvTransformVectorRect(LongRect& r, const CLinearMatrix& m) {
  TransformVectorRect(r, InvertLinearMatrix(m));
}
void TransformDoubleVectorRect(DoubleRect& r, const CLinearMatrix& m) {
  const MatrixClass kind = ClassifyLinearMatrix(m);
  if (kind != MatrixClass::Identity) MapDoubleRect(r, WithoutTranslation(m), kind);
}
void InvTransformDoubleVectorRect(DoubleRect& r, const CLinearMatrix& m) {
  TransformDoubleVectorRect(r, InvertLinearMatrix(m));
}

uint8_t LinearMatrixMask(const CLinearMatrix& m) {
  const double components[] = {m.a, m.b, m.c, m.d};
  const double identity[] = {1, 0, 0, 1};
  return MaskOf(components, identity, 4);
}

uint32_t LinearMatrixStreamSize(const CLinearMatrix& m) { return SizeOfMask(LinearMatrixMask(m)); }

bool ReadLinearMatrix(ByteStream& stream, CLinearMatrix& m) {
  double components[] = {1, 0, 0, 1};
  const bool read = ReadComponents(stream, components, 4);
  m = {components[0], components[1], components[2], components[3]};
  return read;
}

bool WriteLinearMatrix(ByteStream& stream, const CLinearMatrix& m) {
  const double components[] = {m.a, m.b, m.c, m.d};
  return WriteComponents(stream, components, LinearMatrixMask(m), 4);
}

bool IsRotation(const CLinearMatrix& m, AngleTenths& angle) {
  // The window is 270 degrees give or take 0.2. A mirrored pair of axes lies near 900 instead and
  // fails, which is how handedness is tested.
  return AxesApart(m, angle, 2698, 2702);
}

bool IsRotationTight(const CLinearMatrix& m, AngleTenths& angle) {
  return AxesApart(m, angle, 2699, 2701);
}

}  // namespace crv
