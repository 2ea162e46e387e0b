#include "geometry/wide_math.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace crv {
namespace {

using UInt128 = unsigned __int128;

// floor(sqrt(n)), from a long double estimate corrected in exact arithmetic.
uint64_t IntegerSqrt(UInt128 n) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  const long double estimate = std::sqrt(static_cast<long double>(n));
  uint64_t root = estimate >= 18446744073709551615.0L ? kMax : static_cast<uint64_t>(estimate);
  while (UInt128{root} * root > n) --root;
  while (root < kMax && UInt128{root + 1} * (root + 1) <= n) ++root;
  return root;
}

uint64_t Magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : uint64_t(v); }

}  // namespace

int32_t MulDivRound(int32_t a, int32_t b, int32_t c) {
  const bool negative = ((a < 0) != (b < 0)) != (c < 0);
  const uint64_t product = Magnitude(a) * Magnitude(b);
  if (c == 0) {
    if (product == 0) return 0;
    return negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
  }
  // Both magnitudes are at most 2^31, so neither the product nor the rounding overflows.
  const uint64_t divisor = Magnitude(c);
  const uint64_t quotient = (product + divisor / 2) / divisor;
  return negative ? Saturate<int32_t>(-static_cast<int64_t>(quotient))
                  : Saturate<int32_t>(quotient);
}

uint64_t SqrtLong64(uint64_t v) { return IntegerSqrt(UInt128{v} << 64); }

uint32_t SqrtLong(uint32_t v) { return static_cast<uint32_t>(SqrtLong64(v) >> 16); }

uint64_t WidePointDistance(LongPoint p, LongPoint q) {
  const uint64_t dx = Magnitude(int64_t{q.x} - p.x);
  const uint64_t dy = Magnitude(int64_t{q.y} - p.y);
  const UInt128 squares = UInt128{dx} * dx + UInt128{dy} * dy;
  const uint64_t root = IntegerSqrt(squares);
  // Halves round up: the fraction is at least 0.5 when 4 s >= (2 r + 1)^2.
  const UInt128 twice = UInt128{root} * 2 + 1;
  return root + (4 * squares >= twice * twice);
}

int32_t PointDistance(LongPoint p, LongPoint q) {
  return Saturate<int32_t>(WidePointDistance(p, q));
}

}  // namespace crv
