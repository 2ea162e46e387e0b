/*
 * Drives the element operations with random elements, half of them with coordinates from the whole
 * 32-bit range. A round fills one element, passes it or a fresh copy to each operation, and wraps
 * it in a list for the conversion to a polygon. Most results are ignored, because the test is
 * about reaching the end without undefined arithmetic.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "geometry/elements/element.h"
#include "geometry/elements/element_list.h"

namespace crv {
namespace {

// Every kind, with coordinates anywhere in the 32-bit range, converts, bounds, flattens,
// transforms and finds its ends without undefined arithmetic (the sanitizers watch).
TEST(ExtremeElements, EveryOperationStaysDefined) {
  std::mt19937 random(17);
  std::uniform_int_distribution<int32_t> anywhere(INT32_MIN, INT32_MAX);
  std::uniform_int_distribution<int32_t> near(-3000, 3000);
  std::uniform_int_distribution<int> count(0, 12);
  int flattened = 0;
  for (int round = 0; round < 4000; ++round) {
    const bool wide = round % 2 == 0;
    // Even rounds draw from the full range, where differences of two coordinates exceed 32 bits.
    // Odd rounds stay within 3000, where ordinary shapes occur.
    const auto coordinate = [&] { return wide ? anywhere(random) : near(random); };
    CGraphicElement e;
    // The moduli 9, 5, 7 and 11 have no common factor, so kind, pie, clockwise and segmentPoints
    // meet in every combination within 3465 rounds, fewer than the 4000 run.
    e.kind = static_cast<GraphicElementKind>(round % 9);
    e.closed = round % 3 == 0;
    e.pie = round % 5 == 0;
    e.clockwise = round % 7 < 3;
    e.subtype = static_cast<uint16_t>(round % 4);
    e.segmentPoints = static_cast<uint16_t>(round % 11);
    e.rect = {coordinate(), coordinate(), coordinate(), coordinate()};
    e.cornerWidth = coordinate();
    e.cornerHeight = coordinate();
    e.start = {coordinate(), coordinate()};
    e.end = {coordinate(), coordinate()};
    // Zero to twelve points, whatever the kind, so too few or left-over points for a segment occur
    // too.
    std::vector<LongPoint> points(count(random));
    for (auto& p : points) p = {coordinate(), coordinate()};
    ASSERT_TRUE(AppendPoints(e.points, points));
    LongRect bounds = kEmptyLongRect;
    ElementBounds(e, bounds);
    ElementEnds ends;
    GetElementEnds(e, ends);
    // Copies are taken because these operations change their element.
    CGraphicElement curves = e, flat = e, turned = e, points_only = e;
    (void)ElementToBezier(curves);
    flattened += FlattenElement(flat, round % 4 == 0, round % 8 == 0);
    (void)ElementToPointKind(points_only);
    TransformElement(turned, {0.8, 0.6, -0.6, 0.8, 12345, -54321});
    PointArray outline;
    (void)ElementOutlineToBezier(e, outline);
    CElementList list;
    ASSERT_TRUE(AppendElement(e, list));
    CPolyPolygon pp;
    (void)ElementListToPolyPolygon(pp, list);
  }
  // At least three quarters of the elements must flatten, so an early refusal can't pass for
  // success.
  EXPECT_GT(flattened, 3000);
}

}  // namespace
}  // namespace crv
