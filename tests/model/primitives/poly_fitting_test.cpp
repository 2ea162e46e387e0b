// The curve-fitting pass over polys: fewer points within the tolerance, closure kept, runs that
// pass through their points untouched, and shared polys fitted on a copy.
#include "model/primitives/poly_fitting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "model/objects/path_shape.h"
#include "model/primitives/compound_primitive.h"
#include "model/primitives/poly_primitive.h"

namespace crv {
namespace {

// `count` points of a half circle of radius 10000, as a polyline.
std::vector<LongPoint> Arc(size_t count) {
  // `count` must be at least 2, as the step divides by count - 1. The first point is (10000, 0)
  // and the last (-10000, 0).
  std::vector<LongPoint> points;
  for (size_t i = 0; i < count; ++i) {
    const double a = std::numbers::pi * double(i) / double(count - 1);
    points.push_back(
        {int32_t(std::lround(10000 * std::cos(a))), int32_t(std::lround(10000 * std::sin(a)))});
  }
  return points;
}

TEST(PolyFitting, AFinePolylineBecomesFewerBezierPointsOnTheSameEnds) {
  const std::vector<LongPoint> arc = Arc(60);
  CPolyPrimitive poly(0, arc, false);
  ASSERT_TRUE(FitPolyCurves(poly, 20));
  ASSERT_LT(poly.pointCount(), arc.size());
  EXPECT_EQ(poly.GetPoint(0), arc.front());
  EXPECT_EQ(poly.GetPoint(poly.pointCount() - 1), arc.back());
  EXPECT_EQ(poly.GetPointType(0), 0);
  EXPECT_EQ(poly.GetPointType(1), PT_BEZIER);
  // The fitted curve stays near the circle.
  CElementList elements;
  // The fitted curve is flattened before it is measured, because its Bézier handles lie off the
  // circle and would fail the distance check themselves.
  ASSERT_TRUE(poly.AppendElements(elements, false, 10));
  for (const LongPoint& p : elements.elements.front().points)
    EXPECT_NEAR(std::hypot(double(p.x), double(p.y)), 10000, 150);
}

TEST(PolyFitting, ClosureStaysAndCurveThroughPointsAreKept) {
  std::vector<LongPoint> ring = Arc(40);
  // The half circle gets one point at the bottom and is closed by the flag, so the constructor
  // adds the return to the start. Fitting must keep that last point equal to the first and still
  // marked with PT_CLOSE.
  ring.push_back({0, -10000});
  CPolyPrimitive closed(0, ring, true);
  ASSERT_TRUE(FitPolyCurves(closed, 20));
  const size_t last = closed.pointCount() - 1;
  EXPECT_EQ(closed.GetPoint(last), closed.GetPoint(0));
  EXPECT_TRUE(closed.GetPointType(last) & PT_CLOSE);

  // Fitting reports success here although it changes nothing: these points are already ones the
  // curve passes through.
  const std::vector<LongPoint> through{{0, 0}, {100, 50}, {200, 0}, {300, 50}};
  CPolyPrimitive curve(PT_CURVE, through, false);
  ASSERT_TRUE(FitPolyCurves(curve, 20));
  EXPECT_TRUE(std::ranges::equal(curve.points(), through));
}

TEST(PolyFitting, ASharedPolyInACompoundIsFittedOnACopy) {
  const auto poly = MakeRef<CPolyPrimitive>(0, Arc(60), false);
  const auto shape = MakeRef<CPathShape>(poly);
  const auto other = MakeRef<CPathShape>(poly);
  CCompoundPrimitive compound(0);
  // The compound holds just one of the two shapes that share the poly. Fitting in place would
  // alter `other` too, so the shape inside must get a new primitive while the old one keeps its 60
  // points.
  compound.objects().AddTail(shape);
  ASSERT_TRUE(FitCompoundCurves(compound, 20));
  EXPECT_EQ(poly->pointCount(), 60u);
  EXPECT_EQ(other->primitive(), poly.get());
  ASSERT_NE(shape->primitive(), poly.get());
  EXPECT_LT(static_cast<const CPolyPrimitive*>(shape->primitive())->pointCount(), 60u);
}

}  // namespace
}  // namespace crv
