// Fixed-point trigonometry in the engine's angle units. Angles are tenths of a degree, 3600 a
// full turn, growing from the positive x axis toward negative y (counter-clockwise on a page
// whose y grows downward); a point at angle a and distance r from c lies at
// (c.x + r cos a, c.y - r sin a). Sines and cosines are 2.14 fractions from a table of whole
// degrees, interpolated; every result is an exact integer function of the arguments, and stored
// geometry depends on the rounding.
#pragma once

#include <cstdint>
#include <span>

#include "geometry/point_rect.h"

namespace crv {

// Tenths of a degree; any 16-bit value is accepted, and each operation says where it lands.
using AngleTenths = int16_t;
// 2.14 fixed point: 16384 is 1.0.
using Frac14 = int32_t;
inline constexpr Frac14 kFrac14One = 16384;

inline constexpr AngleTenths kFullTurn = 3600;
inline constexpr AngleTenths kHalfTurn = 1800;
inline constexpr AngleTenths kQuarterTurn = 900;

Frac14 FixCos(AngleTenths angle);
Frac14 FixNegSin(AngleTenths angle);

// value * cos(angle) and value * -sin(angle), rounded half away from zero.
int32_t MulCos(AngleTenths angle, int32_t value);
int32_t MulNegSin(AngleTenths angle, int32_t value);

// (a + b) in 16 bits, reduced into 0..3599.
AngleTenths AddAngles(AngleTenths a, AngleTenths b);

// Negative angles land in 0..3599; positive whole turns land on 3600, not 0.
AngleTenths NormalizeAngle(AngleTenths angle);

// Radians in (-pi, pi], with the engine's own factor 0.0017453292520882224 (not pi / 1800).
double AngleToRadians(AngleTenths angle);

// The parametric angle t, 0..3600, of the direction (dx, dy) on an ellipse of radii rx and ry:
// (rx cos t, -ry sin t) points along (dx, dy). Radii (1, 1) give the plain direction angle. 3600
// comes out for directions just below the positive x axis; (0, 0) gives 0.
AngleTenths AngleOfVector(int32_t dx, int32_t dy, int32_t rx, int32_t ry);

// Turns `point` by `angle` about `centre` on an ellipse whose x and y radii are in the ratio
// kx : ky (a plain rotation when kx = ky).
LongPoint RotatePointAbout(LongPoint point, LongPoint centre, AngleTenths angle, int32_t ky,
                           int32_t kx);
void RotatePointsAbout(std::span<LongPoint> points, LongPoint centre, AngleTenths angle, int32_t ky,
                       int32_t kx);

}  // namespace crv
