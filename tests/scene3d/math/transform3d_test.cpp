/*
 * Pins down the conventions of the 3D transforms with small cases that can be worked by hand. A
 * transform holds twelve numbers: three rows of three for the linear part, then the translation in
 * entries 9 to 11. Points are row vectors, so x' = x*m[0] + y*m[3] + z*m[6] + m[9]. The rotate and
 * scale functions add their step to the transform they are given, which is why tests start from a
 * new one, the identity, or build on a translation.
 */
#include "scene3d/math/transform3d.h"

#include <gtest/gtest.h>

#include <numbers>

namespace crv {
namespace {

constexpr double kQuarterTurn = std::numbers::pi / 2;

Transform3D Translation(double x, double y, double z) {
  Transform3D transform;
  transform.m[9] = x;
  transform.m[10] = y;
  transform.m[11] = z;
  return transform;
}

Vector3F Apply(const Transform3D& transform, Vector3F point) {
  TransformPointInPlace3D(point, transform);
  return point;
}

TEST(Transform3D, QuarterTurnsAboutZGiveExactZeros) {
  Transform3D transform;
  RotateTransformZ3D(kQuarterTurn, transform);
  // The cosine of the double nearest to a quarter turn is about 6e-17, so these exact comparisons
  // hold only if the rotation does not store that remainder.
  EXPECT_EQ(transform.m[0], 0.0);
  EXPECT_EQ(transform.m[1], 1.0);
  EXPECT_EQ(transform.m[3], -1.0);
  EXPECT_EQ(transform.m[4], 0.0);
  EXPECT_EQ(Apply(transform, {1, 0, 0}), (Vector3F{0, 1, 0}));
}

TEST(Transform3D, RotationAboutYTurnsZTowardsX) {
  Transform3D transform;
  RotateTransformY3D(kQuarterTurn, transform);
  // (x, y, z) becomes (x cos + z sin, y, z cos - x sin).
  EXPECT_EQ(Apply(transform, {0, 0, 1}), (Vector3F{1, 0, 0}));
  EXPECT_EQ(Apply(transform, {1, 0, 0}), (Vector3F{0, 0, -1}));
}

TEST(Transform3D, RotationAboutTheZAxisEqualsRotateZ) {
  for (const double angle : {0.3, -1.2, 2.5}) {
    Transform3D about;
    Transform3D plain;
    RotateTransformAboutAxis3D(angle, {0, 0, 1}, {0, 0, 0}, about);
    RotateTransformZ3D(angle, plain);
    for (size_t i = 0; i < 12; ++i) EXPECT_NEAR(about.m[i], plain.m[i], 1e-15) << angle << i;
  }
}

TEST(Transform3D, RotationAboutAnAxisKeepsItsPointsAndTurnsOthers) {
  Transform3D transform;
  // The axis runs along +x through the point (0, 5, 5), so (7, 5, 5) lies on it and must stay.
  RotateTransformAboutAxis3D(kQuarterTurn, {1, 0, 0}, {0, 5, 5}, transform);
  const Vector3F onAxis = Apply(transform, {7, 5, 5});
  EXPECT_NEAR(onAxis.x, 7, 1e-5);
  EXPECT_NEAR(onAxis.y, 5, 1e-5);
  EXPECT_NEAR(onAxis.z, 5, 1e-5);
  // A quarter turn about +x takes +y to +z, right-handed.
  const Vector3F turned = Apply(transform, {0, 6, 5});
  EXPECT_NEAR(turned.y, 5, 1e-5);
  EXPECT_NEAR(turned.z, 6, 1e-5);
}

TEST(Transform3D, ComposeAppliesTheFirstTransformFirst) {
  Transform3D rotation;
  RotateTransformZ3D(kQuarterTurn, rotation);
  Transform3D composed;
  // The origin moves to (1, 0, 0) and is then turned to (0, 1, 0). In the other order the turn
  // leaves the origin alone and only the move shows.
  ComposeTransform(Translation(1, 0, 0), rotation, composed);
  EXPECT_EQ(Apply(composed, {0, 0, 0}), (Vector3F{0, 1, 0}));
  ComposeTransform(rotation, Translation(1, 0, 0), composed);
  EXPECT_EQ(Apply(composed, {0, 0, 0}), (Vector3F{1, 0, 0}));
}

TEST(Transform3D, ScaleActsBeforeOrAfter) {
  const Transform3D moved = Translation(10, 20, 30);
  Transform3D before = moved;
  ScaleTransform3D(2, 3, 4, true, before);
  // Scaled first, x is 1*2 + 10 = 12. Scaled after the move, as below, it is (1 + 10)*2 = 22, so
  // the translation grows too.
  EXPECT_EQ(Apply(before, {1, 1, 1}), (Vector3F{12, 23, 34}));
  Transform3D after = moved;
  ScaleTransform3D(2, 3, 4, false, after);
  EXPECT_EQ(Apply(after, {1, 1, 1}), (Vector3F{22, 63, 124}));
}

TEST(Transform3D, InverseUndoesATransformUnlessSingular) {
  Transform3D transform = Translation(3, -4, 5);
  RotateTransformAboutAxis3D(0.7, {1, 2, 3}, {1, 1, 1}, transform);
  ScaleTransform3D(2, 0.5, 3, false, transform);
  Transform3D inverse = transform;
  InvertTransform(inverse);
  Transform3D product;
  ComposeTransform(transform, inverse, product);
  for (size_t i = 0; i < 12; ++i) EXPECT_NEAR(product.m[i], kIdentityTransform3D.m[i], 1e-12);

  const struct {
    double scale;
    bool inverted;
  } cases[] = {{1e-100, true}, {0.0, false}};
  for (const auto& [scale, inverted] : cases) {
    // A determinant of scale^3: 1e-300 is still inverted, 0.0 is kept.
    Transform3D tiny;
    ScaleTransform3D(scale, scale, scale, false, tiny);
    const Transform3D original = tiny;
    InvertTransform(tiny);
    EXPECT_EQ(tiny != original, inverted) << scale;
    if (inverted) {
      EXPECT_DOUBLE_EQ(tiny.m[0], 1e100);
    }
  }
}

TEST(Transform3D, AdjugateOfTheIdentityIsTheIdentity) {
  Transform3D adjugate;
  // A new transform is already the identity and could pass with nothing written; the sevens rule
  // that out.
  adjugate.m.fill(7);
  EXPECT_EQ(AdjugateTransform3D(kIdentityTransform3D, adjugate), kIdentityTransform3D);
  // 1*(50 - 48) - 2*(40 - 42) + 3*(32 - 35) = 2 + 4 - 9 = -3.
  EXPECT_EQ(Determinant3x3(1, 2, 3, 4, 5, 6, 7, 8, 10), -3);
  EXPECT_EQ(TransformDeterminant3D({{1, 2, 3, 4, 5, 6, 7, 8, 10, 0, 0, 0}}), -3);
}

TEST(Transform3D, BasisMapsPointsToTheirDotProducts) {
  Transform3D basis;
  TransformFromBasis3D({1, 0, 0}, {0, 0, 1}, {1, 1, 0}, basis);
  // The dot products of (2, 3, 4) with the three vectors are 2, 4 and 2 + 3 = 5, so each basis
  // vector fills a column, not a row.
  EXPECT_EQ(Apply(basis, {2, 3, 4}), (Vector3F{2, 4, 5}));
}

}  // namespace
}  // namespace crv
