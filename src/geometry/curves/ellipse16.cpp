/*
 * Computes points of a 16-bit ellipse directly from cosine and sine at fixed angle steps, so no
 * error builds up from one point to the next. Set-up reduces a rectangle to centre, half-axes and
 * odd-size offsets, and the arcs then turn two angles into a first angle, a span and a direction.
 * The backward arc and the quadrant need an ellipse set up earlier. Pass them its rotation again,
 * because emission reads the argument and not the stored field.
 */
#include "geometry/curves/ellipse16.h"

#include "base/arithmetic.h"

namespace crv {
namespace {

constexpr int32_t kStep = kEllipse16Steps[kEllipse16Level - 1];

int64_t FloorFrac14(int64_t s) { return FloorDiv(s + 8192, 16384); }

// The offset from the centre of the point at angle `t`, from the semi-axes themselves.
LongPoint OffsetAt(const Ellipse16& e, int32_t t, AngleTenths rotation) {
  const int64_t a = e.rx, b = e.ry;
  const auto angle = Wrap<AngleTenths>(t);
  if (rotation == 0)
    return {Saturate<int16_t>(FloorFrac14(a * FixCos(angle))),
            Saturate<int16_t>(FloorFrac14(b * FixNegSin(angle)))};
  const auto plus = Wrap<AngleTenths>(t + rotation), minus = Wrap<AngleTenths>(t - rotation);
  // The sums passed in hold twice the offset, since cos(t+r) + cos(t−r) = 2·cos t·cos r. Halving
  // sends halves away from zero: 5 gives 3 and −5 gives −3.
  const auto half = [](int64_t s) {
    const int64_t q = FloorFrac14(s);
    return int32_t{Saturate<int16_t>(q >= 0 ? (q + 1) / 2 : -((-q + 1) / 2))};
  };
  return {half((a + b) * FixCos(plus) + (a - b) * FixCos(minus)),
          half((a + b) * FixNegSin(plus) + (b - a) * FixNegSin(minus))};
}

bool EmitAt(PointCallback callback, const Ellipse16& e, int32_t t, AngleTenths rotation,
            bool odd_offsets) {
  const LongPoint d = OffsetAt(e, t, rotation);
  int64_t x = int64_t{e.centre.x} + d.x, y = int64_t{e.centre.y} + d.y;
  // Sides 0 and 5 give rx 2, centre 2 and oddX 1, so the rightmost point lands on 2 + 2 + 1 = 5.
  if (odd_offsets && d.x > 0) x += e.oddX;
  if (odd_offsets && d.y > 0) y += e.oddY;
  return callback(Wrap<int16_t>(x), Wrap<int16_t>(y));
}

// The first angle, the interior points `step` apart, and the last angle; `direction` is +1 or −1.
bool EmitSpan(PointCallback callback, const Ellipse16& e, int32_t first, int32_t span,
              int direction, AngleTenths rotation) {
  if (!EmitAt(callback, e, first, rotation, true)) return false;
  const int32_t n = span / kStep, r = span % kStep;
  // With a remainder of 1 a further point would repeat the last angle: span 21 gives 1 and 11,
  // then 21. Span 25 gives 3, 13 and 23, then 25, sharing the remainder between both ends.
  const int32_t interior = n == 0 ? 0 : r == 0 ? n - 1 : r == 1 ? n : n + 1;
  const int32_t offset = (r + 1) / 2;
  for (int32_t i = 0; i < interior; ++i)
    if (!EmitAt(callback, e, first + direction * (offset + i * kStep), rotation, true))
      return false;
  return EmitAt(callback, e, first + direction * span, rotation, true);
}

// Equal angles give a full turn of 3600, not an empty span; 2700 to 900 gives 1800.
int32_t SpanBetween(int32_t from, int32_t to) { return to <= from ? to + 3600 - from : to - from; }

}  // namespace

Ellipse16 EllipseSetup16(const LongRect& rect, LongPoint* semi_axes, AngleTenths rotation,
                         int32_t pivot_x, int32_t pivot_y) {
  const int32_t left = Wrap<int16_t>(rect.left), top = Wrap<int16_t>(rect.top),
                right = Wrap<int16_t>(rect.right), bottom = Wrap<int16_t>(rect.bottom);
  Ellipse16 e;
  e.rx = static_cast<int32_t>(FloorDiv(right - left, 2));
  e.ry = static_cast<int32_t>(FloorDiv(bottom - top, 2));
  e.centre = {left + e.rx, top + e.ry};
  e.oddX = (right - left) - 2 * e.rx;
  e.oddY = (bottom - top) - 2 * e.ry;
  e.rotation = rotation;
  if (rotation != 0) {
    e.centre = RotatePointAbout(e.centre, {pivot_x, pivot_y}, rotation, 1, 1);
    e.oddX = e.oddY = 0;
  }
  if (semi_axes) *semi_axes = {e.rx, e.ry};
  return e;
}

bool EllipseArc16(PointCallback callback, Ellipse16& ellipse, const LongRect& rect,
                  AngleTenths start, AngleTenths end, AngleTenths rotation, int32_t pivot_x,
                  int32_t pivot_y) {
  ellipse = EllipseSetup16(rect, nullptr, rotation, pivot_x, pivot_y);
  return EmitSpan(callback, ellipse, start, SpanBetween(start, end), 1, rotation);
}

bool EllipseArc16Back(PointCallback callback, const Ellipse16& ellipse, AngleTenths start,
                      AngleTenths end, AngleTenths rotation) {
  // Going down from `start` to `end` covers the same span as going up from `end` to `start`, hence
  // the swapped arguments.
  return EmitSpan(callback, ellipse, start, SpanBetween(end, start), -1, rotation);
}

bool EllipseQuadrant16(PointCallback callback, const Ellipse16& ellipse, AngleTenths rotation) {
  if (ellipse.rx == 0) return EmitAt(callback, ellipse, 900, rotation, false);
  if (ellipse.ry == 0) return EmitAt(callback, ellipse, 1800, rotation, false);
  const int32_t last = rotation != 0 ? 2700 : 1800;
  for (int32_t t = 900; t <= last; t += kStep)
    if (!EmitAt(callback, ellipse, t, rotation, false)) return false;
  return true;
}

}  // namespace crv
