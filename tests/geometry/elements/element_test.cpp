/*
 * Checks graphic elements from their stored bytes up to their geometry. The byte builders at the
 * top compose records by hand, so the stream tests compare the reader and writer with a layout
 * neither of them produced. The list record is built from the two element records, and the
 * truncation and mutation tests start from it. The later tests build elements with the Init and
 * Set functions and compare conversions, bounds, transforms and end directions with results worked
 * out by hand.
 */
#include "geometry/elements/element.h"

#include <gtest/gtest.h>

#include <numbers>
#include <random>
#include <vector>

#include "geometry/elements/element_list.h"

namespace crv {
namespace {

using Points = std::vector<LongPoint>;
using Kind = GraphicElementKind;

// Gives a PointArray the type of the expected lists, so that gtest can compare the two as vectors.
Points PointsOf(const PointArray& a) { return {a.begin(), a.end()}; }

// Low byte first, so 0x0102 is stored as 02 01.
void Put16(std::vector<uint8_t>& bytes, uint16_t v) {
  bytes.push_back(uint8_t(v));
  bytes.push_back(uint8_t(v >> 8));
}
// Low byte first as well. The value is made unsigned before the shift, so -2 becomes 0xFFFFFFFE
// and is stored as FE FF FF FF.
void Put32(std::vector<uint8_t>& bytes, int32_t v) {
  for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// A Bezier element written out by hand, field by field.
std::vector<uint8_t> BezierRecord() {
  std::vector<uint8_t> b;
  // Six words take bytes 0 to 11. The kind comes first, the fourth word (byte 6) is segmentPoints,
  // and the fifth is the param of 7 read back below.
  for (const uint16_t word : {1, 0, 0, 3, 7, 0}) Put16(b, word);
  // Ten 32-bit values take the next 40 bytes. The first four are the rectangle, and the seventh
  // and eighth are the start point (-1, -2).
  for (const int32_t v : {1, 2, 3, 4, 5, 6, -1, -2, 8, 9}) Put32(b, v);
  // The point count precedes the points. With 12 bytes of words, 40 of values, 2 of count and 4 *
  // 8 of points, the record has 86 bytes.
  Put16(b, 4);
  for (const int32_t v : {0, 0, 10, 20, 30, 40, 50, 0}) Put32(b, v);
  return b;
}

// With a count of 0 the record ends after its fixed part, at 12 + 40 + 2 = 54 bytes.
std::vector<uint8_t> EllipseRecord() {
  std::vector<uint8_t> b;
  for (const uint16_t word : {3, 1, 0, 0, 0, 0}) Put16(b, word);
  for (const int32_t v : {0, 0, 100, 50, 0, 0, 0, 0, 0, 0}) Put32(b, v);
  Put16(b, 0);
  return b;
}

// The element count comes first and the records follow without padding, so the list has 2 + 86 +
// 54 = 142 bytes. The truncation test relies on the Bezier record being first, at offset 2.
std::vector<uint8_t> ListRecord() {
  std::vector<uint8_t> b;
  Put16(b, 2);
  for (const auto& record : {BezierRecord(), EllipseRecord()})
    b.insert(b.end(), record.begin(), record.end());
  return b;
}

TEST(ElementStream, HandWrittenRecordsReadAndRewriteIdentically) {
  const std::vector<uint8_t> bytes = BezierRecord();
  ASSERT_EQ(bytes.size(), 86u);
  ByteReader reader(bytes);
  CGraphicElement e;
  // Both fields get recognisable values before the read, so a reader that cleared the element
  // first would be noticed.
  e.clockwise = true;
  e.spare = 5;
  ASSERT_TRUE(ReadElement(reader, e));
  EXPECT_TRUE(reader.rest().empty());
  EXPECT_EQ(e.kind, Kind::Bezier);
  EXPECT_EQ(e.param, 7);
  EXPECT_EQ(e.rect, (LongRect{1, 2, 3, 4}));
  EXPECT_EQ(e.start, (LongPoint{-1, -2}));
  EXPECT_EQ(PointsOf(e.points), (Points{{0, 0}, {10, 20}, {30, 40}, {50, 0}}));
  // Neither of these is stored.
  EXPECT_TRUE(e.clockwise);
  EXPECT_EQ(e.spare, 5);
  EXPECT_EQ(ElementStreamSize(e), 86u);
  ByteWriter writer;
  ASSERT_TRUE(WriteElement(writer, e));
  EXPECT_EQ(writer.bytes(), bytes);
  // An element without points still takes the whole fixed part.
  EXPECT_EQ(ElementStreamSize(CGraphicElement()), 54u);

  const std::vector<uint8_t> list_bytes = ListRecord();
  ByteReader list_reader(list_bytes);
  CElementList list;
  ASSERT_TRUE(ReadElementList(list_reader, list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].kind, Kind::Ellipse);
  EXPECT_TRUE(list[1].closed);
  EXPECT_EQ(ElementListStreamSize(list), list_bytes.size());
  ByteWriter list_writer;
  ASSERT_TRUE(WriteElementList(list_writer, list));
  EXPECT_EQ(list_writer.bytes(), list_bytes);
}

TEST(ElementStream, EveryTruncationFails) {
  const std::vector<uint8_t> bytes = ListRecord();
  // The full length is left out because it is the one that reads. Each shorter prefix must fail,
  // including length 0, where even the element count is missing.
  for (size_t length = 0; length < bytes.size(); ++length) {
    ByteReader reader(std::span<const uint8_t>(bytes).first(length));
    CElementList list;
    EXPECT_FALSE(ReadElementList(reader, list)) << length;
    // The first element is there once its record was whole.
    EXPECT_EQ(list.size(), length >= 2 + 86 ? 1u : 0u) << length;
    // The same cut is applied to the first element alone, whose record starts behind the two-byte
    // list count. Its length is held to 86 so that the span doesn't run into the ellipse.
    ByteReader element_reader(
        std::span<const uint8_t>(bytes).subspan(2, std::min<size_t>(length, 86)));
    CGraphicElement e;
    if (length < 86) {
      EXPECT_FALSE(ReadElement(element_reader, e)) << length;
      // A failed read must not leave part of the points behind, even if the cut falls after some
      // of them.
      EXPECT_TRUE(e.points.empty());
    }
  }
}

// Unexpected values in these two fields don't make the read fail. They are replaced as they are
// read, so 9 becomes subtype 0 and 40 becomes 3 points per segment.
TEST(ElementStream, ValuesNoConversionTakesAreReadAsTheirEquivalents) {
  std::vector<uint8_t> bytes = BezierRecord();
  bytes[2] = 9;   // subtype
  bytes[6] = 40;  // segmentPoints
  ByteReader reader(bytes);
  CGraphicElement e;
  ASSERT_TRUE(ReadElement(reader, e));
  EXPECT_EQ(e.subtype, 0);
  EXPECT_EQ(e.segmentPoints, 3);
}

// Damaged lists that still read are bounded, converted, flattened and transformed soundly.
TEST(ElementStream, MutatedRecordsThatReadStaySound) {
  const std::vector<uint8_t> valid = ListRecord();
  // The fixed seed makes a failing round repeatable with the same library. The standard leaves the
  // algorithm of the distributions open, so the mutations can differ between libraries.
  std::mt19937 random(21);
  std::uniform_int_distribution<size_t> where(0, valid.size() - 1);
  std::uniform_int_distribution<int> value(0, 255);
  int read = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> bytes = valid;
    // One to six bytes are overwritten per round. A position may be drawn twice, or a byte may
    // receive the value it had.
    for (int k = 0; k < 1 + round % 6; ++k) bytes[where(random)] = uint8_t(value(random));
    ByteReader reader(bytes);
    CElementList list;
    // Refusing a damaged list is a valid outcome. The rest of the round is about lists that were
    // accepted in spite of the damage.
    if (!ReadElementList(reader, list)) continue;
    ++read;
    LongRect bounds = kEmptyLongRect;
    ElementListBounds(bounds, list);
    ElementListControlBounds(bounds, list);
    ElementEnds ends;
    GetElementListEnds(ends, list);
    // Each operation that changes its list gets its own copy, so it starts from the list as read
    // and not from the result of the operation before.
    CElementList curves, flat, turned;
    CopyElementList(list, curves);
    CopyElementList(list, flat);
    CopyElementList(list, turned);
    (void)ElementListToBezier(curves);
    (void)FlattenElementList(round % 2 == 0, round % 3 == 0, flat);
    // The linear part is a pure rotation, as 0.6 * 0.6 + 0.8 * 0.8 = 1, and the offsets of a
    // million push the points far from the origin.
    TransformElementList({0.6, 0.8, -0.8, 0.6, 1e6, -1e6}, turned);
    CPolyPolygon pp;
    (void)ElementListToPolyPolygon(pp, list);
    ByteWriter writer;
    // Whatever was accepted must also be writable, which shows that the original list came through
    // the operations above in a storable state.
    EXPECT_TRUE(WriteElementList(writer, list));
  }
  // Without this floor the test would pass even if the reader refused every round. It is set low
  // because the number of readable rounds depends on the random sequence.
  EXPECT_GT(read, 100);
}

// A round rectangle with a corner width of 0 has no rounding and becomes a plain Rect. A spline
// asked for 9 points per segment is held to the 2 points it has, and its array is allocated
// without slack.
TEST(Elements, InitialisersAndSetters) {
  EXPECT_EQ(InitRoundRectElement(Kind::RoundRect, {0, 0, 10, 10}, 0, 4).kind, Kind::Rect);
  EXPECT_EQ(InitRoundRectElement(Kind::RoundRect, {0, 0, 10, 10}, 3, 4).kind, Kind::RoundRect);
  const CGraphicElement spline =
      InitSplineElement(Kind::Spline, Points{{1, 1}, {2, 2}}, true, 9, 1);
  EXPECT_EQ(spline.segmentPoints, 2);
  EXPECT_EQ(spline.points.capacity(), 2u);
  CGraphicElement e = InitRectElement(Kind::Rect, {0, 0, 5, 5});
  // The curve replaces the rectangle in place, and its points are merged on the way in: (1, 0)
  // lies on the run from (0, 0) to (2, 0) and is dropped.
  ASSERT_TRUE(SetCurveElement(e, Points{{0, 0}, {1, 0}, {2, 0}, {2, 5}}, false, 4, 2));
  EXPECT_EQ(e.kind, Kind::Curve);
  EXPECT_EQ(PointsOf(e.points), (Points{{0, 0}, {2, 0}, {2, 5}}));
  CGraphicElement copy;
  CopyElement(e, copy);
  EXPECT_EQ(copy, e);
  // A copy allocates the points plus 32 spare places, unlike the exact allocation of the
  // initialiser above.
  EXPECT_EQ(copy.points.capacity(), e.points.size() + 32);
  ASSERT_TRUE(SetStarElement(e, {0, 0}, {0, -100}, 5, 40));
  // Five tips, five inner corners and the repeated first point make 11.
  EXPECT_EQ(e.points.size(), 11u);
  EXPECT_TRUE(e.closed);
}

// Conversions report failure through their result and must then leave the kind alone, since a
// changed kind would give the stored points another meaning.
TEST(Elements, ConversionsChangeKindOnlyOnSuccess) {
  CGraphicElement bezier =
      InitPointElement(Kind::Bezier, Points{{0, 0}, {0, 0}, {30, 30}, {30, 30}}, false, 3, 0);
  ASSERT_TRUE(ElementToBezier(bezier));
  // Control points lying on the ends describe a straight line. The conversion spreads them to its
  // thirds, (10, 10) and (20, 20).
  EXPECT_EQ(PointsOf(bezier.points), (Points{{0, 0}, {10, 10}, {20, 20}, {30, 30}}));
  CGraphicElement polyline = InitPointElement(Kind::Polyline, Points{{0, 0}, {9, 0}}, false, 0, 0);
  EXPECT_FALSE(FlattenBezierElement(polyline, 1, false, false));
  EXPECT_EQ(polyline.kind, Kind::Polyline);
  CGraphicElement odd;
  // Nine lies beyond the kinds in use, so the conversions find no case for it and must refuse it.
  odd.kind = static_cast<Kind>(9);
  EXPECT_FALSE(ElementToBezier(odd));
  EXPECT_FALSE(FlattenElement(odd, false, false));
  EXPECT_EQ(odd.kind, static_cast<Kind>(9));
  // A quartic becomes four cubics.
  CGraphicElement quartic = InitPointElement(
      Kind::Bezier, Points{{0, 0}, {0, 400}, {300, 600}, {800, 200}, {900, 0}}, false, 4, 0);
  ASSERT_TRUE(ElementToBezier(quartic));
  // Four cubics that share their joints need 4 * 3 + 1 = 13 points.
  EXPECT_EQ(quartic.points.size(), 13u);
  EXPECT_EQ(quartic.segmentPoints, 3);
  const CGraphicElement ellipse = InitRectElement(Kind::Ellipse, {0, 0, 400, 200});
  // The optional is declared next to the pointer so that it lives as long as the flattened element
  // is examined. An ellipse needs a separate flat element, while the polyline below is already
  // flat and is returned itself.
  std::optional<CGraphicElement> copy;
  const CGraphicElement* flat = FlatElementOf(ellipse, copy);
  ASSERT_NE(flat, nullptr);
  EXPECT_NE(flat, &ellipse);
  EXPECT_EQ(flat->kind, Kind::Polyline);
  EXPECT_EQ(flat->points.front(), flat->points.back());
  EXPECT_EQ(FlatElementOf(polyline, copy), &polyline);
  // Every kind bounds to its shape.
  LongRect bounds = kEmptyLongRect;
  // The arc runs from the right of the circle to its top and covers one quadrant. Its bounds are
  // therefore a quarter of the box it was made from.
  ElementBounds(InitArcElement({-100, -100, 100, 100}, {100, 0}, {0, -100}, false, false, false),
                bounds);
  EXPECT_EQ(bounds, (LongRect{0, -100, 100, 0}));
}

// The cubic case shows that the curve is bounded and not its control points: at the middle its y
// is 3/8 * 100 + 3/8 * 100 = 75, below the control points' 100. In the quartic case the first four
// points coincide, so reading them as a cubic would miss the end at y = 1000.
TEST(Elements, BezierListsOfEveryDegreeBoundToTheirCurve) {
  // Only cubic lists are bounded segment by segment; a list of another degree reaches its end.
  struct Case {
    uint16_t segmentPoints;
    Points points;
    LongRect bounds;
  };
  const Case cases[] = {
      {4, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 1000}}, {0, 0, 0, 1000}},
      {2, {{0, 0}, {50, 0}, {100, 0}, {150, 0}, {200, 0}}, {0, 0, 200, 0}},
      {1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {-5, 20}}, {-5, 0, 10, 20}},
      {3, {{0, 0}, {0, 100}, {100, 100}, {100, 0}}, {0, 0, 100, 75}},
  };
  for (const Case& c : cases) {
    LongRect bounds = kEmptyLongRect;
    ElementBounds(InitPointElement(Kind::Bezier, c.points, false, c.segmentPoints, 0), bounds);
    EXPECT_EQ(bounds, c.bounds) << "segment points " << c.segmentPoints;
  }
}

// A quadratic's cubic control points lie two thirds of the way from each end to its own control
// point: from (0, 0) and (60, 0) towards (30, 60) that gives (20, 40) and (40, 40). In the second
// case (90, 0) doesn't fill another quadratic and is joined by a straight line, whose thirds are
// (70, 0) and (80, 0).
TEST(Elements, LinesAndQuadraticsKeepTheirShapeAsCubics) {
  // A list of one or two points per segment is raised to cubics, not read as one.
  struct Case {
    uint16_t segmentPoints;
    Points points, cubics;
  };
  const Case cases[] = {
      {2, {{0, 0}, {30, 60}, {60, 0}}, {{0, 0}, {20, 40}, {40, 40}, {60, 0}}},
      {2,
       {{0, 0}, {30, 60}, {60, 0}, {90, 0}},
       {{0, 0}, {20, 40}, {40, 40}, {60, 0}, {70, 0}, {80, 0}, {90, 0}}},
      {1,
       {{0, 0}, {30, 0}, {30, 30}},
       {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 10}, {30, 20}, {30, 30}}},
  };
  for (const Case& c : cases) {
    CGraphicElement e = InitPointElement(Kind::Bezier, c.points, false, c.segmentPoints, 0);
    PointArray outline;
    // The outline is taken before the element is converted in place. Afterwards the element would
    // already be cubic and the raising would go untested here.
    ASSERT_TRUE(ElementOutlineToBezier(e, outline));
    EXPECT_EQ(PointsOf(outline), c.cubics) << "segment points " << c.segmentPoints;
    ASSERT_TRUE(ElementToBezier(e));
    EXPECT_EQ(e.segmentPoints, kCubicSegmentPoints);
    EXPECT_EQ(PointsOf(e.points), c.cubics) << "segment points " << c.segmentPoints;
  }
}

// One mirrored axis reverses the direction of travel, so clockwise has to flip for the arc to
// cover the same part of the ellipse. Two mirrored axes amount to a half turn and leave it as it
// was.
TEST(Elements, TransformsKeepTheShapeTheyCan) {
  const CMatrix mirror_x{-1, 0, 0, 1, 0, 0}, mirror_both{-1, 0, 0, -1, 0, 0};
  const CGraphicElement arc =
      InitArcElement({-100, -100, 100, 100}, {100, 0}, {0, -100}, false, false, false);
  CGraphicElement once = arc, twice = arc;
  TransformElement(once, mirror_x);
  TransformElement(twice, mirror_both);
  EXPECT_TRUE(once.clockwise);
  EXPECT_FALSE(twice.clockwise);
  EXPECT_EQ(once.start, (LongPoint{-100, 0}));
  const double turn = std::numbers::pi / 6;
  const CMatrix rotation{std::cos(turn), -std::sin(turn), std::sin(turn), std::cos(turn), 0, 0};
  CGraphicElement rect = InitRectElement(Kind::Rect, {0, 0, 100, 50});
  // A Rect can store only upright sides, so 30 degrees turns it into a closed polyline of four
  // corners plus the repeated first one.
  TransformElement(rect, rotation);
  EXPECT_EQ(rect.kind, Kind::Polyline);
  EXPECT_TRUE(rect.closed);
  EXPECT_EQ(rect.points.size(), 5u);
  CGraphicElement scaled = InitRectElement(Kind::Rect, {0, 0, 100, 50});
  TransformElement(scaled, {-2, 0, 0, 1, 0, 0});
  EXPECT_EQ(scaled.kind, Kind::Rect);
  // A negative scale swaps left and right, and the rectangle is put back in order: 0 and 100
  // become 0 and -200, stored as -200 to 0.
  EXPECT_EQ(scaled.rect, (LongRect{-200, 0, 0, 50}));
  CGraphicElement round = InitRoundRectElement(Kind::RoundRect, {0, 0, 100, 50}, 10, 6);
  TransformElement(round, {-2, 0, 0, 1, 0, 0});
  // Corner sizes take the amount of the scale without its sign, so 10 * -2 gives 20.
  EXPECT_EQ(round.cornerWidth, 20);
  EXPECT_EQ(round.cornerHeight, 6);
  // An arc squeezed to a point becomes its end points.
  CGraphicElement squeezed =
      InitArcElement({-100, -100, 100, 100}, {100, 0}, {0, -100}, true, false, true);
  TransformElement(squeezed, {0.001, 0, 0, 0.001, 0, 0});
  EXPECT_EQ(squeezed.kind, Kind::Polyline);
  EXPECT_FALSE(squeezed.pie);
}

// Angles are in tenths of a degree with 0 towards +x and 900 towards -y, and each points away from
// the figure. A line from (0, 0) to (10, 0) thus has 1800 at its start and 0 at its end. The
// Bezier's first control point coincides with its start, so the direction comes from the next one:
// (10, 10) to (0, 0) gives 1350. The arc's given points lie off the ellipse and are moved onto it.
TEST(Elements, EndsPointOutOfOpenFigures) {
  const struct {
    CGraphicElement e;
    ElementEnds ends;
  } cases[] = {
      {InitPointElement(Kind::Polyline, Points{{0, 0}, {10, 0}}, false, 0, 0),
       {1800, 0, {0, 0}, {10, 0}}},
      {InitPointElement(Kind::Polyline, Points{{0, 0}, {0, 10}}, false, 0, 0),
       {900, 2700, {0, 0}, {0, 10}}},
      {InitPointElement(Kind::Polyline, Points{{4, 4}}, false, 0, 0), {1800, 0, {4, 4}, {4, 4}}},
      {InitPointElement(Kind::Bezier, Points{{0, 0}, {0, 0}, {10, 10}, {20, 0}}, false, 3, 0),
       {1350, 450, {0, 0}, {20, 0}}},
      {InitArcElement({0, 0, 100, 100}, {200, 50}, {50, -100}, false, false, false),
       {-1, -1, {100, 50}, {50, 0}}},
      {[] {
         // An open rectangle has ends although both lie on its first corner. The angles show the
         // path: it leaves downwards and comes back along the top.
         CGraphicElement r = InitRectElement(Kind::Rect, {0, 0, 10, 5});
         r.closed = false;
         return r;
       }(),
       {900, 1800, {0, 0}, {0, 0}}},
      {InitPointElement(Kind::Polyline, Points{}, false, 0, 0), kNoEnds},
      {InitRectElement(Kind::Ellipse, {0, 0, 5, 5}), kNoEnds},
  };
  for (const auto& [e, expected] : cases) {
    ElementEnds ends;
    GetElementEnds(e, ends);
    EXPECT_EQ(ends.startPoint, expected.startPoint);
    EXPECT_EQ(ends.endPoint, expected.endPoint);
    // The -1 in the arc row marks angles that aren't compared. The test of the kind keeps the
    // comparison for rows of other kinds, including those that expect kNoEnds.
    if (expected.startAngle != -1 || e.kind != Kind::Arc) {
      EXPECT_EQ(ends.startAngle, expected.startAngle);
      EXPECT_EQ(ends.endAngle, expected.endAngle);
    }
  }
}

}  // namespace
}  // namespace crv
