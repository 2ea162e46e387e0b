/*
 * Builds lists of subpolygons, runs arithmetic over their points, sends them through their byte
 * form and walks their edges. The operations work in place on a CPolyPolygon, so the arithmetic
 * test is one chain in which each expected value depends on the steps before it. Reading replaces
 * what the target held, and edge walks hand control to a callback that decides whether to go on.
 */
#include "geometry/poly_polygon.h"

#include <gtest/gtest.h>

#include <vector>

namespace crv {
namespace {

CPolyPolygon Make(std::vector<std::vector<LongPoint>> subs) { return {std::move(subs)}; }

TEST(PolyPolygon, BuildingTakesOverOrCopiesPoints) {
  CPolyPolygon pp;
  PointArray array(std::vector<LongPoint>{{1, 2}, {3, 4}});
  ASSERT_TRUE(AddSubPolygon(pp, array));
  // The points were moved out, leaving the caller's array without storage.
  EXPECT_TRUE(array.empty());
  EXPECT_EQ(array.capacity(), 0u);
  // An empty list counts as success but adds no subpolygon, unlike the slot below, which is
  // appended empty.
  EXPECT_TRUE(AddSubPolygonCopy(pp, {}));
  EXPECT_EQ(pp.size(), 1u);
  ASSERT_TRUE(AddPointArrayCopy(pp, PointArray(std::vector<LongPoint>{{5, 6}})));
  EXPECT_EQ(pp, Make({{{1, 2}, {3, 4}}, {{5, 6}}}));
  SubPolygon* slot = AppendSubPolygonSlot(pp);
  ASSERT_NE(slot, nullptr);
  EXPECT_TRUE(slot->empty());
  EXPECT_EQ(pp.size(), 3u);

  const CPolyPolygon source =
      Make({{{0, 0}, {1, 1}, {2, 2}}, {}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}});
  CPolyPolygon destination = Make({{{9, 9}}});
  AppendPolyPolygonCopy(source, destination);
  // One existing subpolygon plus two from the source: appending skips the empty one, while the
  // plain copy below keeps it.
  EXPECT_EQ(destination.size(), 3u);
  CPolyPolygon copy;
  EXPECT_EQ(CopyPolyPolygon(source, copy), source);
  FreePolyPolygon(copy);
  EXPECT_TRUE(copy.empty());
}

TEST(PolyPolygon, ArithmeticCoversEveryPoint) {
  CPolyPolygon pp = Make({{{1, 2}, {-7, 3}}, {{INT32_MAX, 0}}});
  OffsetPolyPolygon(pp, {1, 1});
  EXPECT_EQ(pp, Make({{{2, 3}, {-6, 4}}, {{INT32_MIN, 1}}}));
  SubtractPolyPolygonOffset(pp, {1, 1});
  OffsetPolyPolygonBy(pp, 0, 10);
  MultiplyPolyPolygon(pp, 2);
  // Doubling wraps: INT32_MAX times 2 is -2 in 32 bits.
  EXPECT_EQ(pp, Make({{{2, 24}, {-14, 26}}, {{-2, 20}}}));
  DividePolyPolygon(pp, 4);
  // Division truncates toward zero, so -14 / 4 gives -3 and -2 / 4 gives 0.
  EXPECT_EQ(pp, Make({{{0, 6}, {-3, 6}}, {{0, 5}}}));
  SwapPolyPolygonXY(pp);
  ReversePolyPolygon(pp);
  // Reversal turns the points around inside each subpolygon; the subpolygons keep their order.
  EXPECT_EQ(pp, Make({{{6, -3}, {6, 0}}, {{5, 0}}}));
  LongRect bounds = kEmptyLongRect;
  PolyPolygonBounds(bounds, pp);
  EXPECT_EQ(bounds, (LongRect{5, -3, 6, 0}));
  CPolyPolygon line = Make({{{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 0}}});
  SimplifyPolyPolygon(line, 0);
  EXPECT_EQ(line, Make({{{0, 0}, {2, 0}, {3, 1}, {4, 0}}}));
}

TEST(PolyPolygon, StreamFormReadsBackWhole) {
  const CPolyPolygon pp = Make({{{1, -1}}, {{2, 3}, {4, 5}}});
  ByteWriter writer;
  ASSERT_TRUE(WritePolyPolygon(writer, pp));
  // Little-endian: a 16-bit subpolygon count, then for each a 16-bit point count and its 32-bit x
  // and y. That is 2 + (2 + 8) + (2 + 16) = 30 bytes.
  const std::vector<uint8_t> expected = {2, 0, 1, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 2,
                                         0, 0, 0, 3, 0, 0, 0, 4, 0,    0,    0,    5,    0, 0, 0};
  EXPECT_EQ(writer.bytes(), expected);
  EXPECT_EQ(PolyPolygonStreamSize(pp), expected.size());
  std::vector<uint8_t> more = expected;
  more.push_back(0xAB);
  ByteReader reader(more);
  CPolyPolygon read = Make({{{7, 7}}});
  ASSERT_TRUE(ReadPolyPolygon(reader, read));
  EXPECT_EQ(read, pp);
  // The reader stops right after the record, leaving the extra byte for whoever reads next.
  EXPECT_EQ(reader.rest().size(), 1u);
  for (size_t cut = 0; cut < expected.size(); ++cut) {
    ByteReader torn(std::span<const uint8_t>(expected).first(cut));
    EXPECT_FALSE(ReadPolyPolygon(torn, read)) << cut;
  }
}

TEST(PolyPolygon, EdgeWalksStopAtTheFirstRefusal) {
  const CPolyPolygon pp = Make({{{0, 0}, {2, 0}}, {{5, 5}}, {{0, 3}, {0, 4}}});
  std::vector<LongPoint> seen;
  EXPECT_TRUE(WalkPolyPolygonEdgesSimple(
      [&](int32_t x, int32_t y) {
        seen.push_back({x, y});
        return true;
      },
      pp));
  // The one-point subpolygon has no edge and reports nothing. The horizontal edge includes its end
  // {2, 0}, but the vertical one stops before {0, 4}.
  EXPECT_EQ(seen, (std::vector<LongPoint>{{0, 0}, {1, 0}, {2, 0}, {0, 3}}));
  int runs = 0;
  EXPECT_FALSE(
      WalkPolyPolygonEdges([&](int32_t, int32_t, int32_t, RunAxis) { return ++runs > 1; }, pp));
  EXPECT_EQ(runs, 1);
  // With no edges the callback is not called, so its refusal cannot turn the result false.
  EXPECT_TRUE(WalkPolyPolygonEdges([](int32_t, int32_t, int32_t, RunAxis) { return false; }, {}));
}

}  // namespace
}  // namespace crv
