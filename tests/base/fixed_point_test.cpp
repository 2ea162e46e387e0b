/*
 * Checks 16.16 fixed-point arithmetic, byte ramps, sines, table square roots and rectangles whose
 * right and bottom edges belong to them. Products are compared with a model in 128-bit integers,
 * and sines and roots with the C math library; the remaining tests use literal results. The random
 * operands come from a fixed seed, so a failing pair turns up again on the next run.
 */
#include "base/fixed_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "base/arithmetic.h"
#include "base/short_rect.h"

namespace crv {
namespace {

// The exact product scaled down by 65536, rounded half away from zero, in 32 bits that wrap.
int32_t ExactFixedProduct(int32_t a, int32_t b, bool round) {
  const Int128 product = Int128{a} * b;
  // Shifting a negative number right would round it down, so the sign is set aside first. For -1 *
  // 0x8000 the magnitude is 32768; adding 0x8000 gives 65536 and a result of -1, while without
  // rounding it is 0.
  const Int128 magnitude = product < 0 ? -product : product;
  const Int128 scaled = (magnitude + (round ? 0x8000 : 0)) >> 16;
  // Going through unsigned types keeps the low 32 bits: INT32_MIN squared is 2^62, scaled 2^46,
  // and so ends as 0.
  return static_cast<int32_t>(
      static_cast<uint32_t>(static_cast<uint64_t>(product < 0 ? -scaled : scaled)));
}

TEST(FixedPoint, ProductsEqualExactArithmetic) {
  EXPECT_EQ(FixedMul(0x18000, 0x18000), 0x24000);
  EXPECT_EQ(FixedMul(-1, 0x8000), -1);
  EXPECT_EQ(FixedMulTrunc(-1, 0x8000), 0);

  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
  // These operands lie between -4.0 and 4.0, so their products fit, whereas those of the full
  // range mostly wrap.
  std::uniform_int_distribution<int32_t> small(-0x40000, 0x40000);
  for (int i = 0; i < 100000; ++i) {
    // The remainders by 2 and 3 bring up all four pairings of small and full-range operands within
    // every six rounds.
    const int32_t a = i % 2 ? any(random) : small(random);
    const int32_t b = i % 3 ? any(random) : small(random);
    ASSERT_EQ(FixedMul(a, b), ExactFixedProduct(a, b, true)) << a << " * " << b;
    ASSERT_EQ(FixedMulTrunc(a, b), ExactFixedProduct(a, b, false)) << a << " * " << b;
  }
  EXPECT_EQ(FixedMul(INT32_MIN, INT32_MIN), ExactFixedProduct(INT32_MIN, INT32_MIN, true));
}

TEST(FixedPoint, QuotientsTruncateAndLargeDividendsLosePrecision) {
  const struct {
    int32_t a, b;
    // Results of FixedDiv and FixedDivPrecise; dividing by 0 gives 0 in both. For 100000 / 3 the
    // precise one is 50000 * 65536 / 3 = 1092266666, doubled to 2184533332, which wraps to a
    // negative number.
    Fixed quotient, precise;
  } cases[] = {
      {1, 3, 21845, 21845},
      {5, 0, 0, 0},
      {-7, 2, -0x38000, -0x38000},
      {1000, 3, 21845333, 21845333},
      {0, 9, 0, 0},
      // Halved to 50000 / 2 first: 25000.0, not 33333.3.
      {100000, 3, 25000 << 16, WrapMul(1092266666, 2)},
      {7, -1, -(7 << 16), -(7 << 16)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FixedDiv(c.a, c.b), c.quotient) << c.a << " / " << c.b;
    EXPECT_EQ(FixedDivPrecise(c.a, c.b), c.precise) << c.a << " / " << c.b;
  }
}

TEST(FixedPoint, FitToAspectTakesTheTighterSide) {
  int16_t width = 200;
  int16_t height = 100;
  // The height allows 100 / 3 = 33.3 per unit and the width 200 / 4 = 50, so the smaller scale is
  // returned and the width shrinks in place to 4 * 33.3 = 133.
  EXPECT_EQ(FitToAspect(width, height, 4, 3), 100 * 65536 / 3);
  EXPECT_EQ(width, 133);
  EXPECT_EQ(height, 100);
}

TEST(FixedPoint, RampsRunFromFirstToLastValue) {
  std::vector<uint8_t> bytes(7, 0xEE);
  // Arguments are first index, first value, last index, last value. The 0xEE bytes at both ends
  // show that nothing outside the ramp is written.
  FillRamp(bytes, 1, 0, 5, 100);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xEE, 0, 25, 50, 75, 100, 0xEE}));
  FillRamp(bytes, 0, 255, 2, 0);
  EXPECT_EQ(bytes[0], 255);
  // Halfway between 255 and 0 is 127.5, which rounds up.
  EXPECT_EQ(bytes[1], 128);
  EXPECT_EQ(bytes[2], 0);
  FillRamp(bytes, 3, 9, 3, 200);
  EXPECT_EQ(bytes[3], 9) << "a ramp of one entry holds the first value";
}

TEST(FixedPoint, WholeDegreeSinesAreExactAtTheAxes) {
  const struct {
    int16_t degrees;
    Fixed sine, cosine;
  } axes[] = {{0, 0, 0x10000},    {90, 0x10000, 0},   {180, 0, -0x10000},
              {270, -0x10000, 0}, {360, 0, 0x10000},  {-90, -0x10000, 0},
              {720, 0, 0x10000},  {-360, 0, 0x10000}, {450, 0x10000, 0}};
  for (const auto& [degrees, sine, cosine] : axes) {
    const FixedSinCos value = SinCosDegrees(degrees);
    EXPECT_EQ(value.sine, sine) << degrees;
    EXPECT_EQ(value.cosine, cosine) << degrees;
  }
  for (int degrees = -1000; degrees <= 1000; ++degrees) {
    const FixedSinCos value = SinCosDegrees(static_cast<int16_t>(degrees));
    const double radians = degrees * M_PI / 180;
    // Away from the axes an error of one unit, 1/65536, is allowed.
    ASSERT_NEAR(value.sine, std::sin(radians) * 65536, 1.0) << degrees;
    ASSERT_NEAR(value.cosine, std::cos(radians) * 65536, 1.0) << degrees;
  }
}

TEST(FixedPoint, TableRootsRoundToNearest) {
  EXPECT_EQ(SqrtTable(2), 1);
  EXPECT_EQ(SqrtTable(3), 2);
  EXPECT_EQ(SqrtTable(0x10000), 256) << "reduced to 16384 once, then scaled back";
  for (uint32_t v = 0; v <= 0xFEFF; ++v)
    ASSERT_EQ(SqrtTable(v), std::lround(std::sqrt(double(v)))) << v;
  EXPECT_EQ(SqrtTable(1000000), 1000);
}

TEST(ShortRect, SubtractionCutsBandsAtTheEdgesOnly) {
  const ShortRect square{0, 0, 9, 9};
  const struct {
    // A cut takes effect only if what is left is a single rectangle: it must span the square's
    // full width or height and reach one of its edges. A hole or a middle band leaves the square
    // unchanged.
    ShortRect cut, left;
  } cases[] = {
      {{0, 0, 9, 4}, {0, 5, 9, 9}},
      {{-5, 7, 20, 12}, {0, 0, 9, 6}},
      {{0, 0, 3, 9}, {4, 0, 9, 9}},
      {{6, -1, 9, 10}, {0, 0, 5, 9}},
      {{0, 0, 20, 20}, kEmptyShortRect},
      {{3, 3, 4, 4}, square},
      {{0, 3, 9, 4}, square},
      {{10, 0, 12, 9}, square},
  };
  for (const auto& [cut, left] : cases) {
    ShortRect r = square;
    SubtractShortRect(r, cut);
    EXPECT_EQ(r, left) << cut.left << "," << cut.top << "," << cut.right << "," << cut.bottom;
  }
}

TEST(ShortRect, BoundsAreInclusive) {
  // Both rectangles own the pixel at 9,9, so they meet in a rectangle of one pixel; starting at 10
  // they share nothing.
  EXPECT_EQ(IntersectShortRect({0, 0, 9, 9}, {9, 9, 20, 20}), (ShortRect{9, 9, 9, 9}));
  EXPECT_FALSE(IntersectShortRect({0, 0, 9, 9}, {10, 0, 20, 9}));
  EXPECT_EQ(UnionShortRect({0, 5, 9, 9}, {-3, 6, 4, 12}), (ShortRect{-3, 5, 9, 12}));

  ShortRect r{-10, 3, 50, 200};
  ClampShortRect(r, 0, 0, 40, 100);
  EXPECT_EQ(r, (ShortRect{0, 3, 40, 100}));
  EXPECT_EQ(ClampShort(5, 6, 4), 6) << "the low bound wins when the bounds cross";

  ShortRect pixels{0, 0, 9, 9};
  // The edge after the last pixel is what gets scaled: 9 becomes (9 + 1) / 2 - 1 = 4, so ten
  // pixels shrink to five. Below, 10 becomes 11 * 2 - 1 = 21.
  ScaleShortRect(pixels, 0x8000);
  EXPECT_EQ(pixels, (ShortRect{0, 0, 4, 4}));
  ShortRect doubled{1, 1, 10, 10};
  ScaleShortRect(doubled, 0x20000);
  EXPECT_EQ(doubled, (ShortRect{2, 2, 21, 21}));
}

}  // namespace
}  // namespace crv
