/*
 * Checks integer square roots, scaled division, distances and wide products against exact results.
 * Where random inputs are used, slow reference functions work in 128 bits and give the expected
 * value; tables cover ties, zero divisors and results too large for 32 bits. The random generators
 * have fixed seeds, so a failing input comes up again on the next run.
 */
#include "geometry/wide_math.h"

#include <gtest/gtest.h>

#include <random>

namespace crv {
namespace {

using UInt128 = unsigned __int128;

// floor(sqrt(n)) by bisection: slow and plainly right.
uint64_t ExactSqrt(UInt128 n) {
  // Keeps low squared at most n and high squared above it. The root of a 128-bit number is below
  // 2^64, so that is a valid upper end, and mid stays below it, so its square cannot overflow.
  UInt128 low = 0, high = UInt128{1} << 64;
  while (high - low > 1) {
    const UInt128 mid = (low + high) / 2;
    (mid * mid <= n ? low : high) = mid;
  }
  return static_cast<uint64_t>(low);
}

TEST(WideMath, SqrtLong64IsTheExactRoot) {
  std::mt19937_64 random(5);
  const uint64_t edges[] = {0, 1, 2, 3, 4, (1ull << 60) - 1, 1ull << 60, ~0ull, ~0ull - 1};
  // The argument is shifted by 64 bits before the root, so the result carries 32 fraction bits: 1
  // gives 2^32 and 4 gives 2^33.
  for (uint64_t v : edges) EXPECT_EQ(SqrtLong64(v), ExactSqrt(UInt128{v} << 64)) << v;
  for (int i = 0; i < 20000; ++i) {
    // The random shift spreads the values over all magnitudes; unshifted ones would nearly all be
    // large.
    const uint64_t v = random() >> (random() % 64);
    ASSERT_EQ(SqrtLong64(v), ExactSqrt(UInt128{v} << 64)) << v;
  }
  // This form has 16 fraction bits and cuts off the rest: the root of 2 times 65536 is 92681.9.
  EXPECT_EQ(SqrtLong(2), 92681u);
  EXPECT_EQ(SqrtLong(0), 0u);
  EXPECT_EQ(SqrtLong(65536), 256u << 16);
}

// Adds half the divisor to the magnitude before dividing, so halves round away from zero: 7 / 2
// becomes (7 + 1) / 2 = 4. The sign goes back on before the result is limited to 32 bits. The
// divisor must not be zero.
int64_t ExactMulDivRound(int64_t a, int64_t b, int64_t c) {
  const __int128 product = __int128{a} * b;
  const bool negative = ((a < 0) != (b < 0)) != (c < 0);
  const __int128 magnitude =
      ((product < 0 ? -product : product) + (c < 0 ? -c : c) / 2) / (c < 0 ? -c : c);
  const __int128 q = negative ? -magnitude : magnitude;
  return static_cast<int64_t>(std::max<__int128>(INT32_MIN, std::min<__int128>(INT32_MAX, q)));
}

TEST(WideMath, MulDivRoundMatchesExactArithmetic) {
  // A zero divisor gives the limit with the sign of the product, or 0 when the product is 0.
  const struct {
    int32_t a, b, c, q;
  } cases[] = {{7, 1, 2, 4},
               {-7, 1, 2, -4},
               {5, 1, 3, 2},
               {7, -1, -2, 4},
               {0, -5, 3, 0},
               {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
               {INT32_MAX, INT32_MAX, 1, INT32_MAX},
               {INT32_MIN, 1, -1, INT32_MAX},
               {5, 5, 0, INT32_MAX},
               {-5, 5, 0, INT32_MIN},
               {0, 5, 0, 0}};
  for (const auto& [a, b, c, q] : cases)
    EXPECT_EQ(MulDivRound(a, b, c), q) << a << " " << b << " " << c;
  std::mt19937 random(9);
  for (int i = 0; i < 100000; ++i) {
    const auto a = static_cast<int32_t>(random()) >> (random() % 32);
    const auto b = static_cast<int32_t>(random()) >> (random() % 32);
    auto c = static_cast<int32_t>(random()) >> (random() % 32);
    // The reference divides by c, so zero is left to the table above.
    if (c == 0) c = 1;
    ASSERT_EQ(MulDivRound(a, b, c), ExactMulDivRound(a, b, c)) << a << " " << b << " " << c;
  }
}

TEST(WideMath, DistancesRoundHalvesUp) {
  // The root of 2 rounds down to 1, while that of 8, about 2.83, rounds up to 3. The widest row
  // passes 32 bits and stops at INT32_MAX.
  const struct {
    LongPoint p, q;
    int32_t distance;
  } cases[] = {{{0, 0}, {3, 4}, 5},
               {{0, 0}, {1, 1}, 1},
               {{0, 0}, {1, 2}, 2},
               {{0, 0}, {2, 2}, 3},
               {{-5, 7}, {-5, 7}, 0},
               {{INT32_MIN, 0}, {INT32_MAX, 0}, INT32_MAX},
               {{0, 0}, {1000000, 1000000}, 1414214}};
  for (const auto& [p, q, distance] : cases) {
    EXPECT_EQ(PointDistance(p, q), distance);
    // Swapping the points must not change the distance.
    EXPECT_EQ(DistanceBetween(q, p), distance);
  }
  // Without the saturation: corner to corner of the plane is (2^32 - 1) * sqrt 2.
  EXPECT_EQ(WidePointDistance({INT32_MIN, 0}, {INT32_MAX, 0}), 4294967295u);
  EXPECT_EQ(WidePointDistance({INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}), 6074000999u);
  EXPECT_EQ(WidePointDistance({0, 0}, {1000000, 1000000}), 1414214u);
}

TEST(WideMath, WideProductsAreExact) {
  EXPECT_EQ(MulWide48(INT32_MIN, INT16_MIN), int64_t{1} << 46);
  EXPECT_EQ(MulWide48(-3, 7), -21);
  // The result, 2^63, is one more than a signed 64-bit value holds, so the negation is done in 128
  // bits.
  EXPECT_TRUE(MulWide96(INT64_MIN, -1) == -(__int128{INT64_MIN}));
}

}  // namespace
}  // namespace crv
