/*
 * Samples curves in integer arithmetic, in 64 or 128 bits where products outgrow 32, and narrows
 * to 32-bit coordinates at the end. The flattening functions send points in curve order and return
 * false at the first refusal, without taking back points already sent. Cubics advance by additions
 * from one set-up per axis, while the spline and the curve through points evaluate each sample
 * afresh. Nothing is kept between calls.
 */
#include "geometry/curves/kernels.h"

#include <algorithm>
#include <cstdlib>

#include "base/arithmetic.h"

namespace crv {
namespace {

// `value` / 2^shift, rounded half away from zero.
Int128 ShiftRound(Int128 value, int shift) {
  // A right shift rounds toward minus infinity, so a negative value is negated, rounded and
  // negated back: -3 with shift 1 gives -2, mirroring 3 and 2. `shift` must be at least 1.
  const Int128 half = Int128{1} << (shift - 1);
  return value >= 0 ? (value + half) >> shift : -((-value + half) >> shift);
}

// The control polygon's extent along its longer axis; a sum beyond 32 bits counts as the largest.
uint32_t ControlExtent(const LongPoint* p) {
  const auto leg = [](int32_t a, int32_t b) { return std::llabs(int64_t{b} - a); };
  const int64_t x = leg(p[0].x, p[1].x) + leg(p[1].x, p[2].x) + leg(p[2].x, p[3].x);
  const int64_t y = leg(p[0].y, p[1].y) + leg(p[1].y, p[2].y) + leg(p[2].y, p[3].y);
  // Three legs of up to 2^32 - 1 each can pass 32 bits; without the clamp the cast would wrap and
  // a huge curve could get too few steps.
  return static_cast<uint32_t>(std::min<int64_t>(std::max(x, y), 0xFFFFFFFF));
}

// Exact forward differences of one coordinate of a cubic, scaled by n^3 = 2^(3k).
struct Differences {
  int64_t f, d1, d2, d3;

  Differences(int64_t p0, int64_t p1, int64_t p2, int64_t p3, int k) {
    const int64_t n = int64_t{1} << k;
    const int64_t a = -p0 + 3 * p1 - 3 * p2 + p3;
    const int64_t b = 3 * (p0 - 2 * p1 + p2);
    const int64_t c = 3 * (p1 - p0);
    f = p0 << (3 * k);
    // At t = i / n the polynomial times n^3 is an integer, so stepping loses nothing. For 0, 0, 0,
    // 8 and k = 1, `f` runs 0, 8, 64, which over 8 is 0, 1, 8.
    d1 = a + b * n + c * n * n;
    d2 = 6 * a + 2 * b * n;
    d3 = 6 * a;
  }
  void Step() {
    // The order matters: each sum must use the next difference before that one advances.
    f += d1;
    d1 += d2;
    d2 += d3;
  }
};

// 65536 times the parabola through p0, p1, p2 at t, exact.
Int128 ParabolaValue(int64_t p0, int64_t p1, int64_t p2, int64_t t) {
  const Int128 sum = Int128{(512 - t) * (1024 - t)} * p0 + Int128{2 * t * (1024 - t)} * p1 -
                     Int128{t * (512 - t)} * p2 + 4;
  // The weights add up to 2^19, so this leaves 16 fraction bits. Through 0, 0, 8 at t = 256 the
  // result is -65536, that is -1: a parabola can leave the range of its points, hence the
  // saturation later.
  return sum >> 3;
}

int32_t RoundParabola(Int128 value) { return Saturate<int32_t>((value + 32768) >> 16); }

// The span from p[1] to p[2] of the curve through points, at t in 512..1023.
LongPoint BlendedSpanPoint(const LongPoint* p, int32_t t) {
  const auto blend = [t](int64_t a, int64_t b, int64_t c, int64_t d) {
    const Int128 u = ParabolaValue(a, b, c, t);
    const Int128 v = ParabolaValue(b, c, d, t - 512);
    // The weights add up to 512, which with 16 fraction bits makes 25. At t = 512 only `u` counts,
    // giving exactly p[1].
    return Saturate<int32_t>((u * (1024 - t) + v * (t - 512)) >> 25);
  };
  return {blend(p[0].x, p[1].x, p[2].x, p[3].x), blend(p[0].y, p[1].y, p[2].y, p[3].y)};
}

constexpr int32_t kSampleStep = kCurveParameterOne / 2 / int32_t(kCurvePointsPerPiece);

bool EmitParabola(PointCallback sink, const LongPoint* p, int32_t from, int32_t to) {
  // `to` is left out because the next piece or the closing point supplies it: 0 to 512 sends 32
  // points, the last at t = 496.
  for (int32_t t = from; t < to; t += kSampleStep) {
    const LongPoint q = CurvePointAt(p, t);
    if (!sink(q.x, q.y)) return false;
  }
  return true;
}

// The curve kernel with its two end pieces chosen separately.
bool FlattenCurve(PointCallback sink, std::span<const LongPoint> p, bool first, bool last) {
  // Below 3 points the unsigned indices would wrap. Five points with both ends make 4 pieces, so 4
  // * 32 + 1 = 129 points.
  const size_t n = p.size();
  if (first && !EmitParabola(sink, p.data(), 0, 512)) return false;
  for (size_t j = 0; j + 3 < n; ++j) {
    for (int32_t t = 512; t < 1024; t += kSampleStep) {
      const LongPoint q = BlendedSpanPoint(&p[j], t);
      if (!sink(q.x, q.y)) return false;
    }
  }
  if (last) {
    if (!EmitParabola(sink, &p[n - 3], 512, 1024)) return false;
    return sink(p[n - 1].x, p[n - 1].y);
  }
  return sink(p[n - 2].x, p[n - 2].y);
}

}  // namespace

bool FlattenCubic(PointCallback sink, const LongPoint* p) {
  const auto mid = [](int32_t a, int32_t b) { return a + ((int64_t{b} - a) >> 1); };
  const int64_t mx = mid(p[0].x, p[3].x), my = mid(p[0].y, p[3].y);
  const uint32_t extent = ControlExtent(p);
  // An extent of 10 stops at k = 4, giving 17 points; an extent of 0 still gives three equal ones.
  int k = 1;
  while (k < 5 && (uint64_t{1} << k) < extent) ++k;
  Differences x(p[0].x - mx, p[1].x - mx, p[2].x - mx, p[3].x - mx, k);
  Differences y(p[0].y - my, p[1].y - my, p[2].y - my, p[3].y - my, k);
  // |f| stays below 2^48: the rounding needs no more than 64 bits.
  const int shift = 3 * k;
  const int64_t half = int64_t{1} << (shift - 1);
  for (int step = 0; step <= (1 << k); ++step) {
    const auto out = [&](const Differences& d, int64_t origin) {
      // Half away from zero: a negative value rounds as floor((f + half - 1) / 2^shift).
      const int64_t v = (d.f + half - (d.f < 0)) >> shift;
      return Saturate<int32_t>(v + origin);
    };
    if (!sink(out(x, mx), out(y, my))) return false;
    x.Step();
    y.Step();
  }
  return true;
}

int32_t BezierCoordinateAt(int32_t t, int64_t a, int64_t b, int64_t c, int64_t d) {
  // The weights are never negative and add up to 2^30, so every partial sum fits 64 bits.
  const int64_t s = kCurveParameterOne - t, u = t;
  const int64_t w0 = s * s * s, w1 = 3 * u * s * s, w2 = 3 * u * u * s, w3 = u * u * u;
  const int64_t sum = w0 * a + w1 * b + w2 * c + w3 * d;
  const int64_t half = int64_t{1} << 29;
  return static_cast<int32_t>(sum >= 0 ? (sum + half) >> 30 : -((-sum + half) >> 30));
}

LongPoint BezierPointAt(int32_t t, const LongPoint& p0, const LongPoint& p1, const LongPoint& p2,
                        const LongPoint& p3) {
  if (t >= 0 && t <= kCurveParameterOne)
    return {BezierCoordinateAt(t, p0.x, p1.x, p2.x, p3.x),
            BezierCoordinateAt(t, p0.y, p1.y, p2.y, p3.y)};
  // Outside the segment the curve is extrapolated in wider arithmetic.
  const Int128 s = kCurveParameterOne - t;
  const Int128 w0 = s * s * s, w1 = 3 * t * s * s, w2 = 3 * Int128{t} * t * s,
               w3 = Int128{t} * t * t;
  const auto at = [&](int32_t a, int32_t b, int32_t c, int32_t d) {
    return Saturate<int32_t>(ShiftRound(w0 * a + w1 * b + w2 * c + w3 * d, 30));
  };
  return {at(p0.x, p1.x, p2.x, p3.x), at(p0.y, p1.y, p2.y, p3.y)};
}

bool FlattenQuadraticSpline(PointCallback sink, std::span<const LongPoint> p) {
  if (p.empty()) return false;
  if (!sink(p[0].x, p[0].y)) return false;
  const auto r10 = [](Int128 w) { return ShiftRound(w, 10); };
  const auto sample = [&](int64_t a, int64_t b, int64_t c, int64_t t) {
    const Int128 c2 = Int128{a - 2 * b + c} * 1024, c1 = Int128{2 * (b - a)} * 1024,
                 c0 = Int128{a + b} * 1024;
    // Horner's scheme, with `v` 2048 times the coordinate: 0, 10, 20 at t = 512 gives 20480, so
    // 10. At t = 0 it is the midpoint of `a` and `b`, where the previous triple ends.
    const Int128 u = r10(c2 * t) + c1;
    const Int128 v = r10(u * t) + c0;
    const Int128 magnitude = ((v < 0 ? -v : v) + 1) >> 11;
    return Saturate<int32_t>(v < 0 ? -magnitude : magnitude);
  };
  for (size_t i = 0; i + 2 < p.size(); ++i) {
    for (int32_t t = 0; t < 1024; t += kSampleStep) {
      if (!sink(sample(p[i].x, p[i + 1].x, p[i + 2].x, t),
                sample(p[i].y, p[i + 1].y, p[i + 2].y, t)))
        return false;
    }
  }
  return sink(p.back().x, p.back().y);
}

bool FlattenCurveKernel(PointCallback sink, std::span<const LongPoint> points, bool closed) {
  // A closed list must arrive already wrapped, with the last but one point repeated in front and
  // the second behind, or the closing spans are not drawn.
  return FlattenCurve(sink, points, !closed, !closed);
}

bool FlattenCurveKernelEnds(PointCallback sink, std::span<const LongPoint> points, uint16_t mode) {
  return FlattenCurve(sink, points, mode == 1, mode == 2);
}

LongPoint CurvePointAt(const LongPoint& p0, const LongPoint& p1, const LongPoint& p2, int32_t t) {
  return {RoundParabola(ParabolaValue(p0.x, p1.x, p2.x, t)),
          RoundParabola(ParabolaValue(p0.y, p1.y, p2.y, t))};
}

}  // namespace crv
