/*
 * Checks integer trigonometry on angles in tenths of a degree, with sines and cosines as fractions
 * where 16384 stands for 1. The y axis points down, so a positive angle turns towards negative y,
 * and the sine is supplied negated to suit. Results are compared with the floating-point functions
 * over a full turn, and exact values are pinned at quarter turns, rounding halves and range
 * limits. Vector angles and rotations also take two factors that describe an ellipse.
 */
#include "geometry/trig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace crv {
namespace {

double Radians(int tenths) { return tenths * std::numbers::pi / 1800; }

TEST(Trig, SinesAndCosinesFollowTheTableAtEveryAngle) {
  for (int a = 0; a <= 3600; ++a) {
    const auto angle = static_cast<AngleTenths>(a);
    EXPECT_NEAR(FixCos(angle), 16384 * std::cos(Radians(a)), 1.3) << a;
    EXPECT_NEAR(FixNegSin(angle), -16384 * std::sin(Radians(a)), 1.3) << a;
    // Whole turns either way give the same values.
    EXPECT_EQ(FixCos(static_cast<AngleTenths>(a - 3600)), FixCos(angle)) << a;
    EXPECT_EQ(FixNegSin(static_cast<AngleTenths>(a + 3600)), FixNegSin(angle)) << a;
  }
  // The sweep above tolerates a difference of one unit; these rows fix the exact values, including
  // a negative angle.
  const struct {
    AngleTenths angle;
    Frac14 cosine, negSine;
  } cases[] = {{0, 16384, 0},    {900, 0, -16384}, {1800, -16384, 0},    {2700, 0, 16384},
               {3600, 16384, 0}, {-900, 0, 16384}, {475, 11069, -12080}, {470, 11174, -11983}};
  for (const auto& [angle, cosine, negSine] : cases) {
    EXPECT_EQ(FixCos(angle), cosine) << angle;
    EXPECT_EQ(FixNegSin(angle), negSine) << angle;
  }
}

TEST(Trig, ProductsRoundHalvesAwayFromZero) {
  EXPECT_EQ(MulCos(0, -3), -3);
  // The cosine of 60 degrees is a half, so 3 gives 1.5 and rounds to 2, while 1 and -1 give halves
  // that round to 1 and -1.
  EXPECT_EQ(MulCos(600, 3), 2);
  EXPECT_EQ(MulCos(600, 1), 1);
  EXPECT_EQ(MulCos(600, -1), -1);
  EXPECT_EQ(MulNegSin(900, 1000), -1000);
  // The product before scaling needs far more than 32 bits, yet the result must come back whole.
  EXPECT_EQ(MulNegSin(2700, -2147483647), -2147483647);
}

TEST(Trig, AnglesReduceIntoTheirRanges) {
  // Both 0 and 3600 are kept as they are. Whole turns above zero end at 3600 and those below at 0,
  // so 7200 gives 3600 but -3600 gives 0.
  const struct {
    AngleTenths in, normalised;
  } normal[] = {{-1, 3599}, {-3600, 0},   {0, 0},        {3600, 3600},
                {3601, 1},  {7200, 3600}, {-32768, 3232}};
  for (const auto& [in, out] : normal) EXPECT_EQ(NormalizeAngle(in), out) << in;
  EXPECT_EQ(AddAngles(3500, 200), 100);
  EXPECT_EQ(AddAngles(-100, 0), 3500);
  // The sum wraps as a 16-bit value: 32767 + 1 counts as -32768.
  EXPECT_EQ(AddAngles(32767, 1), AddAngles(-32768, 0));
  EXPECT_EQ(AngleToRadians(900), 900 * 0.0017453292520882224);
  // 270 degrees comes back as -90, while 180 stays positive.
  EXPECT_EQ(AngleToRadians(2700), -900 * 0.0017453292520882224);
  EXPECT_EQ(AngleToRadians(1800), 1800 * 0.0017453292520882224);
}

TEST(Trig, AngleOfVectorMeasuresEveryDirection) {
  // A vector just below the positive x axis rounds up to 3600 and not to 0, and the null vector
  // answers 0.
  const struct {
    int32_t dx, dy;
    AngleTenths angle;
  } cases[] = {{1, 0, 0},    {0, -1, 900},      {-1, 0, 1800}, {0, 1, 2700},
               {1, 1, 3150}, {100000, 2, 3600}, {0, 0, 0}};
  for (const auto& [dx, dy, angle] : cases)
    EXPECT_EQ(AngleOfVector(dx, dy, 1, 1), angle) << dx << "," << dy;
  for (int a = 0; a < 3600; ++a) {
    const double t = Radians(a);
    const auto dx = static_cast<int32_t>(std::lround(1e6 * std::cos(t)));
    const auto dy = static_cast<int32_t>(std::lround(-1e6 * std::sin(t)));
    const int measured = AngleOfVector(dx, dy, 1, 1);
    double exact = std::atan2(-double(dy), double(dx)) * 1800 / std::numbers::pi;
    if (exact < 0) exact += 3600;
    double difference = std::abs(measured - exact);
    // Measures the shorter way round the circle, so 3600 against an exact 0 counts as no
    // difference.
    difference = std::min(difference, 3600 - difference);
    EXPECT_LE(difference, 1.0) << a;
  }
  // On an ellipse twice as wide as high, (5, -5) lies at the parametric angle atan(2).
  EXPECT_NEAR(AngleOfVector(5, -5, 2, 1), 634, 1);
  EXPECT_EQ(AngleOfVector(5, 5, 0, 1), 1800);
}

TEST(Trig, RotationTurnsOnAnEllipse) {
  EXPECT_EQ(RotatePointAbout({10, 0}, {0, 0}, 900, 1, 1), (LongPoint{0, -10}));
  EXPECT_EQ(RotatePointAbout({110, 50}, {100, 50}, 1800, 1, 1), (LongPoint{90, 50}));
  // With kx : ky = 2 : 1 a quarter turn takes the x radius onto the y radius.
  EXPECT_EQ(RotatePointAbout({20, 0}, {0, 0}, 900, 1, 2), (LongPoint{0, -10}));
  EXPECT_EQ(RotatePointAbout({0, -10}, {0, 0}, 2700, 1, 2), (LongPoint{20, 0}));
  LongPoint points[] = {{10, 0}, {0, 10}};
  // Equal factors describe a circle whatever their size, so 7 and 7 act like 1 and 1.
  RotatePointsAbout(points, {0, 0}, 900, 7, 7);
  EXPECT_EQ(points[0], (LongPoint{0, -10}));
  EXPECT_EQ(points[1], (LongPoint{10, 0}));
}

}  // namespace
}  // namespace crv
