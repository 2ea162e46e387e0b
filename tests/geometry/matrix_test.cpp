/*
 * Checks matrix arithmetic, the transforms of points, vectors and rectangles, the classification
 * of matrices and their stored form. Points are rows: x becomes x * a + y * c + tx and y becomes x
 * * b + y * d + ty, and the expected values follow from that. The bulk transforms work in place
 * and are compared with RoundCoordinate applied to the plain formula. Several tests deliberately
 * use signed zeros, NaN, infinities and the ends of the 32-bit range, where shortcuts and wide
 * loops could differ from the formula.
 */
#include "geometry/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace crv {
namespace {

// Sends (x, y) to (y, -x), so +x turns towards -y.
const CMatrix kRotate90{0, -1, 1, 0, 0, 0};

// Scaling first gives 1 * 2 + 10 = 12, and shifting first gives (1 + 10) * 2 = 22. ConcatMatrix
// puts its second argument after the matrix it changes.
TEST(Matrix, ProductsApplyTheFirstMatrixFirst) {
  const CMatrix scale{2, 0, 0, 2, 0, 0};
  const CMatrix shift{1, 0, 0, 1, 10, 0};
  EXPECT_EQ(TransformPoint({1, 1}, MultiplyMatrix(scale, shift)), (LongPoint{12, 2}));
  EXPECT_EQ(TransformPoint({1, 1}, MultiplyMatrix(shift, scale)), (LongPoint{22, 2}));
  CMatrix m = scale;
  ConcatMatrix(m, shift);
  EXPECT_EQ(m, MultiplyMatrix(scale, shift));
  const CMatrix general{1.5, 0.25, -0.75, 2, 30, -40};
  const CMatrix round_trip = MultiplyMatrix(general, InvertMatrix(general));
  EXPECT_NEAR(round_trip.a, 1, 1e-12);
  EXPECT_NEAR(round_trip.c, 0, 1e-12);
  EXPECT_NEAR(round_trip.tx, 0, 1e-12);
}

// The first two matrices have a determinant of 0 and no inverse, so the linear part is returned
// unchanged. The translation is still sent through that part and negated: 5 * 2 gives -10, and 7 *
// 0 gives 0. For the regular matrix the same step uses the inverted part, so 2 * 0.5 gives -1.
TEST(Matrix, NearSingularInversesKeepTheLinearPart) {
  EXPECT_EQ(InvertMatrix({2, 0, 0, 0, 5, 7}), (CMatrix{2, 0, 0, 0, -10, 0}));
  EXPECT_EQ(InvertLinearMatrix({1, 2, 2, 4}), (CLinearMatrix{1, 2, 2, 4}));
  EXPECT_EQ(InvertMatrix({2, 0, 0, 4, 2, 4}), (CMatrix{0.5, 0, 0, 0.25, -1, -1}));
}

// In the first row rounding the sum would turn -3 + 0.5 = -2.5 into -3. The translation is rounded
// by itself instead, 0.5 to 1, and the result is -2. Where a scale is involved the whole sum is
// rounded once: -1 * 0.5 + 0.25 = -0.25 gives 0. Clamping is symmetric, so the lowest result is
// -2147483647 and not INT32_MIN.
TEST(Matrix, PointsRoundHalvesAwayFromZeroAndClamp) {
  const struct {
    CMatrix m;
    LongPoint in, out;
  } cases[] = {
      {{1, 0, 0, 1, 0.5, -0.5}, {-3, 3}, {-2, 2}},
      {{1, 0, 0, 1, 0.5, -0.5}, {0, 0}, {1, -1}},
      {{2, 0, 0, 2, 0, 0}, {1073741824, -1073741824}, {2147483647, -2147483647}},
      {{0.5, 0, 0, 0.5, 0, 0}, {5, -5}, {3, -3}},
      {{0.5, 0, 0, 0.5, 0.25, 0}, {-1, 1}, {0, 1}},
      {{0, -1, 1, 0, 0, 0}, {10, 20}, {20, -10}},
      // A translation is rounded once and added with wrap-around.
      {{1, 0, 0, 1, 1, 0}, {2147483647, 0}, {-2147483647 - 1, 0}},
      // NaN from a damaged file comes out as 0.
      {{std::nan(""), 0, 0, 1, 0, 0}, {5, 5}, {0, 5}},
      // Finite components whose products overflow to opposite infinities sum to NaN too.
      {{1e308, 1e308, -1e308, -1e308, 0, 0}, {10, 10}, {0, 0}},
      {{1e308, 0, 1e308, 1, 0, 0}, {10, 10}, {2147483647, 10}},
  };
  for (const auto& [m, in, out] : cases) {
    LongPoint p[] = {in};
    TransformPoints(p, m);
    EXPECT_EQ(p[0], out) << in.x << "," << in.y;
  }
  EXPECT_EQ(RoundCoordinate(2.5), 3);
  EXPECT_EQ(RoundCoordinate(-2.5), -3);
  EXPECT_EQ(RoundCoordinate(-1e300), -2147483647);
}

// Random components make practically every matrix general, so the shortcuts for simple matrices
// don't apply. Coordinates from the full range times factors up to 3 carry many results past 32
// bits, which brings in the clamp as well.
TEST(Matrix, GeneralTransformsFollowTheFormulaForEveryPoint) {
  std::mt19937 random(6);
  std::uniform_real_distribution<double> component(-3, 3), offset(-1e9, 1e9);
  for (int trial = 0; trial < 200; ++trial) {
    const CMatrix m{component(random), component(random), component(random),
                    component(random), offset(random),    offset(random)};
    std::vector<LongPoint> points(64);
    for (LongPoint& p : points) p = {int32_t(random()), int32_t(random())};
    // The transform overwrites its points, so the formula needs the originals.
    const auto before = points;
    TransformPoints(points, m);
    for (size_t i = 0; i < points.size(); ++i) {
      const LongPoint p = before[i];
      ASSERT_EQ(points[i], (LongPoint{RoundCoordinate(p.x * m.a + p.y * m.c + m.tx),
                                      RoundCoordinate(p.x * m.b + p.y * m.d + m.ty)}));
    }
  }
}

// Runs of every length put each point in every lane of the wide loops and in their tails.
TEST(Matrix, EveryLaneRoundsClampsAndClearsNaNLikeTheFormula) {
  // The first matrix yields exact halves, such as 0.5 and -0.5 for (0, 0). The third overflows:
  // for (-3, -5) the products are minus and plus infinity, whose sum is NaN and must come out as
  // 0.
  const CMatrix matrices[] = {
      {0.5, -0.5, 0.5, 0.5, 0.5, -0.5},
      {-1, 0.25, 1e-300, -0.75, -0.5, 0.5},
      {1e308, 1e308, -1e308, -1e308, 0, 0},
      {1e308, 0, 1e308, 1, 0, 0},
      {3, -3, 2, 2, 1e9, -1e9},
      {-0.0, 0.5, -0.5, -0.0, -0.0, 0},
  };
  const LongPoint special[] = {
      {0, 0}, {1, -1}, {-1, 1}, {3, -3}, {-3, -5}, {INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}};
  for (const CMatrix& m : matrices) {
    for (size_t length = 1; length <= 9; ++length) {
      for (size_t first = 0; first < std::size(special); ++first) {
        std::vector<LongPoint> points(length);
        // Starting at each special point in turn moves every one of them through the positions of
        // the run, wrapping around after the seventh.
        for (size_t i = 0; i < length; ++i) points[i] = special[(first + i) % std::size(special)];
        const auto before = points;
        TransformPoints(points, m);
        for (size_t i = 0; i < length; ++i) {
          const LongPoint p = before[i];
          ASSERT_EQ(points[i], (LongPoint{RoundCoordinate(p.x * m.a + p.y * m.c + m.tx),
                                          RoundCoordinate(p.x * m.b + p.y * m.d + m.ty)}))
              << "length " << length << " point " << i;
        }
      }
    }
  }
}

// The identity must bypass rounding, because the clamp would change INT32_MIN to -2147483647.
TEST(Matrix, TheIdentityLeavesPointsBitForBit) {
  std::vector<LongPoint> points = {{INT32_MIN, INT32_MAX}, {-1, 1}, {0, 0}};
  const auto before = points;
  TransformPoints(points, kIdentityMatrix);
  EXPECT_EQ(points, before);
  InvTransformPoints(points, {1, 0, 0, 1, 7, 9});
  // The inverse of a shift by (7, 9) takes (-1, 1) to (-1 - 7, 1 - 9).
  EXPECT_EQ(points[1], (LongPoint{-8, -8}));
}

// Under a quarter turn the first corner is transformed and the rectangle keeps its own width and
// height from there: (0, 0) goes to (10, 20), and 100 by 50 reaches (110, 70). The result isn't
// the bounding box of the turned corners.
TEST(Matrix, RectanglesUnderRotationAreAnchoredAndNormalised) {
  LongRect r{0, 0, 100, 50};
  TransformRect(r, kRotate90);
  EXPECT_EQ(r, (LongRect{0, 0, 100, 50}));
  LongRect shifted{0, 0, 100, 50};
  TransformRect(shifted, {0, -1, 1, 0, 10, 20});
  EXPECT_EQ(shifted, (LongRect{10, 20, 110, 70}));
  LongRect empty = kEmptyLongRect;
  TransformRect(empty, kIdentityMatrix);
  // TransformRect doesn't preserve emptiness: even the identity makes the empty rectangle span the
  // whole range. Callers have to test for empty beforehand, whereas TransformVectorRect keeps it
  // below.
  EXPECT_EQ(empty, (LongRect{-2147483647, -2147483647, 2147483647, 2147483647}));
  LongRect vector_empty = kEmptyLongRect;
  TransformVectorRect(vector_empty, kLinearIdentity);
  EXPECT_EQ(vector_empty, kEmptyLongRect);
  LongRect mirrored{0, 0, 10, 20};
  TransformRect(mirrored, {-1, 0, 0, 2, 0, 0});
  EXPECT_EQ(mirrored, (LongRect{-10, 0, 0, 40}));
  DoubleRect d{0, 0, 100.9, 50};
  TransformDoubleRect(d, kRotate90);
  // The width of 100.9 is cut to 100 and not rounded to 101, although the rectangle holds doubles.
  EXPECT_EQ(d, (DoubleRect{0, 0, 100, 50}));
  LongRect back{0, 0, 100, 50};
  InvTransformRect(back, {2, 0, 0, 2, 10, 10});
  EXPECT_EQ(back, (LongRect{-5, -5, 45, 20}));
}

// Comparing with == would give the opposite answer twice: 0.0 equals -0.0 though their sign bits
// differ, and a NaN differs from itself though its bytes are the same.
TEST(Matrix, SameBytesTellsSignedZerosApartAndKeepsANaNEqualToItself) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const CMatrix withNaN{1, 0, 0, 1, nan, 0};
  const struct {
    CMatrix a, b;
    bool same;
  } cases[] = {
      {kRotate90, kRotate90, true},
      {kIdentityMatrix, {1, -0.0, 0, 1, 0, 0}, false},
      {withNaN, withNaN, true},
      {kIdentityMatrix, {1, 0, 0, 1, 0, 1e-300}, false},
  };
  for (const auto& [a, b, same] : cases) EXPECT_EQ(SameBytes(a, b), same) << a.b << " " << b.ty;
}

// The linear part is compared with a tiny tolerance, so one step above 1 and 1e-17 still count as
// identity while 1e-15 makes the matrix general. The translation has none, and 1e-300 is enough
// for Translation. IsIdentityMatrix is exact and refuses what the classifier accepts.
TEST(Matrix, ClassesPickThePath) {
  const struct {
    CMatrix m;
    MatrixClass kind;
  } cases[] = {{{1, 0, 0, 1, 0, 0}, MatrixClass::Identity},
               {{std::nextafter(1.0, 2.0), 1e-17, 0, 1, 0, 0}, MatrixClass::Identity},
               {{1, 0, 0, 1, 0, 1e-300}, MatrixClass::Translation},
               {{2, 0, 0, 1, 0, 0}, MatrixClass::Scale},
               {{2, 0, 0, 1, 3, 0}, MatrixClass::ScaleTranslate},
               {{1, 0, 1e-15, 1, 0, 0}, MatrixClass::General}};
  for (const auto& [m, kind] : cases) EXPECT_EQ(ClassifyMatrix(m), kind) << int(kind);
  EXPECT_FALSE(IsIdentityMatrix({std::nextafter(1.0, 2.0), 0, 0, 1, 0, 0}));
  EXPECT_TRUE(HasTranslation({1, 0, 0, 1, 0, -1}));
}

// The loose and strict forms part on the first row, where both axes are reversed: one calls it a
// rotation by 1800 tenths of a degree, the other a mirror. The row with 1 + 1e-7 passes as
// identity, and unequal scales don't prevent a quarter turn from being a rotation.
TEST(Matrix, ShapesNameRotationsAndMirrors) {
  const struct {
    CMatrix m;
    TransformClass loose, strict;
    AngleTenths angle;
  } cases[] = {
      {{-1, 0, 0, -1, 0, 0}, TransformClass::Rotation, TransformClass::Mirror, 1800},
      {{-1, 0, 0, 1, 0, 0}, TransformClass::Mirror, TransformClass::Mirror, 1800},
      {{-1, 0, 0, 1, 5, 0}, TransformClass::Mirror, TransformClass::Mirror, 1800},
      {{2, 0, 0, 3, 1, 1}, TransformClass::ScaleTranslate, TransformClass::ScaleTranslate, 0},
      {{1, 0, 0, 1 + 1e-7, 0, 0}, TransformClass::Identity, TransformClass::Identity, 0},
      {{0, -1, 1, 0, 0, 0}, TransformClass::Rotation, TransformClass::Rotation, 900},
      {{0, -2, 1, 0, 0, 0}, TransformClass::Rotation, TransformClass::Rotation, 900},
      {{1, 0, 0.5, 1, 0, 0}, TransformClass::General, TransformClass::General, 0},
  };
  for (const auto& [m, loose, strict, angle] : cases) {
    AngleTenths measured = 0;
    EXPECT_EQ(ClassifyTransform(m, measured), loose);
    EXPECT_EQ(measured, angle);
    AngleTenths strict_angle = 77;
    EXPECT_EQ(ClassifyTransformStrict(m, strict_angle), strict);
  }
  CMatrix turned;
  RotateAbout({0, 0}, std::numbers::pi / 6, turned);
  // A turn of pi / 6 is 30 degrees, or 300 tenths.
  EXPECT_EQ(ClassifyTransform(turned).angle, 300);
}

// Each operation is added after what the matrix already does, so the centre is given in
// transformed coordinates. With the shift of 5 in place, it is (95, 45) that lands on the centre
// (100, 50) and stays there.
TEST(Matrix, OperationsAboutACentreKeepTheCentreFixed) {
  CMatrix m{1, 0, 0, 1, 5, 5};
  RotateAbout({100, 50}, std::numbers::pi / 2, m);
  EXPECT_EQ(TransformPoint({95, 45}, m), (LongPoint{100, 50}));
  EXPECT_EQ(TransformPoint({105, 45}, m), (LongPoint{100, 40}));  // +x turns toward -y
  CMatrix s;
  ScaleAbout({10, 10}, 2, 3, s);
  EXPECT_EQ(TransformPoint({11, 11}, s), (LongPoint{12, 13}));
  CMatrix k;
  SkewAbout({0, 10}, 0.5, true, k);
  // The flag selects the axis that moves. With true, 10 below the centre moves x by -0.5 * 10;
  // with false, 10 to the right of it moves y by +0.5 * 10.
  EXPECT_EQ(TransformPoint({0, 20}, k), (LongPoint{-5, 20}));
  CMatrix k2;
  SkewAbout({10, 0}, 0.5, false, k2);
  EXPECT_EQ(TransformPoint({20, 0}, k2), (LongPoint{20, 5}));
  CLinearMatrix l;
  ScaleLinearMatrix(2, 1, l);
  RotateLinearMatrix(std::numbers::pi / 2, l);
  EXPECT_EQ(TransformVector({1, 0}, l), (LongPoint{0, -2}));
  SkewLinearMatrix(1, false, l);
  // The skew adds a share of x to y, and x is already 0 after the quarter turn, so the vector
  // stays the same.
  EXPECT_EQ(TransformVector({1, 0}, l), (LongPoint{0, -2}));
}

TEST(Matrix, VectorsIgnoreTheTranslation) {
  const CMatrix m{2, 0, 0, 2, 100, 100};
  LongPoint v[] = {{3, -4}};
  TransformVectors(v, m.Linear());
  EXPECT_EQ(v[0], (LongPoint{6, -8}));
  InvTransformVectors(v, m.Linear());
  EXPECT_EQ(v[0], (LongPoint{3, -4}));
  DoublePoint dv[] = {{1, 1}};
  TransformDoubleVectors(dv, kRotate90.Linear());
  EXPECT_EQ(dv[0], (DoublePoint{1, -1}));
  DoublePoint dp[] = {{1, 1}};
  TransformDoublePoints(dp, {1, 0, 0, 1, 0.25, 0});
  // A quarter is exact in binary, so the double results can be compared for equality.
  EXPECT_EQ(dp[0], (DoublePoint{1.25, 1}));
  InvTransformDoublePoints(dp, {1, 0, 0, 1, 0.25, 0});
  EXPECT_EQ(dp[0], (DoublePoint{1, 1}));
}

// Builds the expected bytes: one mask byte, then the given doubles in order. The mask isn't
// derived from the values, so the caller has to keep the two consistent.
std::vector<uint8_t> Doubles(uint8_t mask, std::initializer_list<double> values) {
  ByteWriter writer;
  EXPECT_TRUE(writer.WriteFields(mask));
  for (double v : values) EXPECT_TRUE(writer.WriteFields(v));
  return writer.bytes();
}

TEST(Matrix, StreamFormsHoldOnlyWhatDiffersFromTheIdentity) {
  const struct {
    CMatrix m;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {kIdentityMatrix, {0x00}},
      {{1, 0, 0, 1, 1, 2}, Doubles(0x30, {1, 2})},
      {{2, 0.5, -0.5, 3, 4, 5}, Doubles(0x3F, {2, 0.5, -0.5, 3, 4, 5})},
      {{1, 0, -0.0, 1, 0, 0}, Doubles(0x00, {})},
  };
  for (const auto& [m, bytes] : cases) {
    ByteWriter writer;
    ASSERT_TRUE(WriteMatrix(writer, m));
    EXPECT_EQ(writer.bytes(), bytes);
    EXPECT_EQ(MatrixStreamSize(m), bytes.size());
    ByteReader reader(bytes);
    // The nines show whether the read resets components that the mask leaves out.
    CMatrix read{9, 9, 9, 9, 9, 9};
    ASSERT_TRUE(ReadMatrix(reader, read));
    EXPECT_EQ(read, m);
    EXPECT_TRUE(reader.rest().empty());
    // Every shorter prefix must be refused, from no mask at all to a last double lacking one byte.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      ByteReader short_reader(std::span<const uint8_t>(bytes).first(cut));
      EXPECT_FALSE(ReadMatrix(short_reader, read)) << cut;
    }
  }
  // Components not reached keep their identity values; bits 6 and 7 are ignored.
  const std::vector<uint8_t> torn = {0x01};
  // The mask announces a, but no byte of it follows.
  ByteReader torn_reader(torn);
  CMatrix read{9, 9, 9, 9, 9, 9};
  EXPECT_FALSE(ReadMatrix(torn_reader, read));
  EXPECT_EQ(read, kIdentityMatrix);
  const auto high = Doubles(0xC1, {2});
  ByteReader high_reader(high);
  EXPECT_TRUE(ReadMatrix(high_reader, read));
  EXPECT_EQ(read, (CMatrix{2, 0, 0, 1, 0, 0}));

  const CLinearMatrix l{1, 0.5, 0, 2};
  ByteWriter writer;
  ASSERT_TRUE(WriteLinearMatrix(writer, l));
  // Bits 1 and 3 are set for b and d, the two components that differ from the identity.
  EXPECT_EQ(writer.bytes(), Doubles(0x0A, {0.5, 2}));
  EXPECT_EQ(LinearMatrixStreamSize(l), 17u);
  ByteReader reader(writer.bytes());
  CLinearMatrix back;
  ASSERT_TRUE(ReadLinearMatrix(reader, back));
  EXPECT_EQ(back, l);
  // Nine bytes hold the mask and the first double, so the read fails at the second.
  ByteReader cut(std::span<const uint8_t>(writer.bytes()).first(9));
  EXPECT_FALSE(ReadLinearMatrix(cut, back));
}

}  // namespace
}  // namespace crv
