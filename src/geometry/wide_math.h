// Integer kernels whose intermediate values need more than 32 bits: the rounded multiply-divide,
// the 64-bit square root and the point distance built on it, and the wide products.
#pragma once

#include <cstdint>

#include "base/arithmetic.h"
#include "geometry/point_rect.h"

namespace crv {

// a * b / c with an exact 64-bit product, rounded half away from zero. A zero divisor, or a
// quotient beyond 32 bits, saturates to the 32-bit limit of the result's sign (0 for 0 / 0).
int32_t MulDivRound(int32_t a, int32_t b, int32_t c);

// floor(sqrt(v) * 2^32): the high half is the integer part of the root, the low half its fraction.
// Exact for v below 2^60, as the digit-by-digit method it replaces; above that it is the exact
// floor all the same.
uint64_t SqrtLong64(uint64_t v);

// sqrt(v) as unsigned 16.16 fixed point, truncated: the integer part in the high 16 bits.
uint32_t SqrtLong(uint32_t v);

// The Euclidean distance rounded to the nearest integer, halves up; saturates at 2^31 - 1.
int32_t PointDistance(LongPoint p, LongPoint q);
// The same distance without the saturation: points of the 32-bit plane lie less than 2^33 apart.
uint64_t WidePointDistance(LongPoint p, LongPoint q);
inline int32_t DistanceBetween(const LongPoint& p, const LongPoint& q) {
  return PointDistance(p, q);
}

// Exact products: 48 and 96 significant bits.
constexpr int64_t MulWide48(int32_t a, int16_t b) { return int64_t{a} * b; }
constexpr Int128 MulWide96(int64_t a, int32_t b) { return Int128{a} * b; }

}  // namespace crv
