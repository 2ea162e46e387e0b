// 16.16 fixed-point arithmetic as the raster code, the bitmap fills and the outline callbacks use
// it: products rounded half away from zero, quotients truncated, and a whole-degree sine table.
#pragma once

#include <cstdint>
#include <span>

namespace crv {

// Signed 16.16 fixed point: 0x10000 is 1.0.
using Fixed = int32_t;
inline constexpr Fixed kFixedOne = 0x10000;

// a·b / 65536, rounded half away from zero; a product beyond 32 bits keeps its low bits.
Fixed FixedMul(Fixed a, Fixed b);
// The same truncated toward zero.
Fixed FixedMulTrunc(Fixed a, Fixed b);
// a / b as `Fixed`, truncated toward zero; 0 when b is 0. A dividend of 65536 or more is first
// halved, with the divisor, until it is smaller, so large quotients lose their low bits:
// FixedDiv(100000, 3) is 25000.0, and stored ramps and scales depend on that.
Fixed FixedDiv(int32_t a, int32_t b);
// a / b with the dividend shifted up before dividing rather than the operands halved; 0 when b is
// 0. A quotient beyond 32 bits keeps its low bits.
Fixed FixedDivPrecise(int32_t a, int32_t b);

// Shrinks or grows `width` and `height` to the largest size of the aspect aspectWidth:aspectHeight
// that fits the box they give; answers the scale from the aspect to that size.
Fixed FitToAspect(int16_t& width, int16_t& height, int16_t aspectWidth, int16_t aspectHeight);

// Fills bytes[firstIndex..lastIndex] with a ramp from `firstValue` to `lastValue`, each entry the
// low byte of its value. The indices must lie in `bytes`.
void FillRamp(std::span<uint8_t> bytes, int16_t firstIndex, int16_t firstValue, int16_t lastIndex,
              int16_t lastValue);

struct FixedSinCos {
  Fixed sine = 0;
  Fixed cosine = 0;
};

// From a table of whole degrees in which 1.0 is exact.
FixedSinCos SinCosDegrees(int16_t degrees);

// √v rounded to the nearest integer, found in a table of squares: exact below 0xFF00, and for
// larger values from v reduced by fours and the root scaled back, so low bits are lost.
uint16_t SqrtTable(uint32_t v);

}  // namespace crv
