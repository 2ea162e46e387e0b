/*
 * Tests envelopes, which bend points by a grid laid over a rectangle. A point is located in a
 * cell, its position there becomes a fraction in 1024ths, and the result is interpolated between
 * grid points that the matrix has already transformed. Straight cells use their corners, curved
 * ones four control points per side, with neighbouring cells sharing a border. The later tests
 * cover the byte form and lists of envelopes, where an entry without a grid has no effect of its
 * own.
 */
#include "geometry/transforms/envelope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace crv {
namespace {

CEnvelope Fresh(const LongRect& r, uint16_t across, uint16_t down, bool curved) {
  CEnvelope e;
  EXPECT_TRUE(InitEnvelope(r, across, down, curved, e));
  return e;
}

// The mapping works in place on a range, so a single point travels as an array of one.
LongPoint Map(LongPoint p, const CEnvelope& e, const CMatrix& m = kIdentityMatrix) {
  LongPoint points[] = {p};
  MapPointsThroughEnvelope(points, m, e);
  return points[0];
}

TEST(Envelope, GridsFollowTheirCellCounts) {
  // Curved cells advance three points each and share their border points: 3 * 2 + 1 = 7. Straight
  // ones need 2 + 1 = 3.
  EXPECT_EQ(PointsPerSide(2, true), 7u);
  EXPECT_EQ(PointsPerSide(2, false), 3u);
  const CEnvelope e = Fresh({0, 0, 100, 60}, 2, 3, false);
  EXPECT_EQ(e.columns, 3);
  EXPECT_EQ(e.rows, 4);
  // The grid is stored row by row: row 1, column 2 of three columns. Three cells over a height of
  // 60 put row 1 at y = 20.
  EXPECT_EQ(e.grid[1 * 3 + 2], (LongPoint{100, 20}));
  // A 24-byte header plus 7 * 7 points of 8 bytes gives 416.
  EXPECT_EQ(EnvelopeStreamSize(Fresh({0, 0, 100, 100}, 2, 2, true)), 416u);
  EXPECT_TRUE(IsEnvelopeIdentity(0, e));
  CEnvelope untouched = e;
  // Zero cells across reports success and leaves the envelope as it was, even ignoring the curved
  // flag. Zero cells down, tried below, fails.
  EXPECT_TRUE(InitEnvelope({5, 5, 10, 10}, 0, 4, true, untouched));
  EXPECT_EQ(untouched.curvedGrid, 0);
  EXPECT_EQ(untouched.grid, e.grid);
  CEnvelope none;
  EXPECT_FALSE(InitEnvelope({0, 0, 10, 10}, 1, 0, false, none));
}

TEST(Envelope, CellsAndFractionsStayInsideTheGrid) {
  // Distance 100 over an extent of 100 in four cells would be cell 4, so it is held at the last
  // one, 3. The final argument is the points per cell side: with 4, each cell advances 3 grid
  // points, which makes the last cell start at 9.
  EXPECT_EQ(CellGridIndex(4, 100, 100, 2), 3);
  EXPECT_EQ(CellGridIndex(4, 100, 1000, 4), 9);
  EXPECT_EQ(CellGridIndex(4, 100, -5, 2), 0);
  // A negative extent puts this distance in the last cell.
  EXPECT_EQ(CellGridIndex(4, -100, 50, 2), 3);
  // 60000 times 2147483647 needs more than 32 bits before the division; the answer is still the
  // last cell.
  EXPECT_EQ(CellGridIndex(60000, 2147483647, 2147483647, 4), 59999 * 3);
  EXPECT_EQ(CellFraction(100, 50), 512);
  EXPECT_EQ(CellFraction(100, 200), 1024);
  // A cell without size gives fraction 0 instead of dividing by zero.
  EXPECT_EQ(CellFraction(0, 5), 0);
  // Even at the full fraction a negative difference ends one short: -3 becomes -2.
  EXPECT_EQ(LerpPoint(1024, {0, 0}, {3, -3}), (LongPoint{3, -2}));
  // The difference is 2^32 - 1, too wide for 32 bits. Half of it added to INT32_MIN is -0.5, which
  // rounds to 0.
  EXPECT_EQ(LerpPoint(512, {INT32_MIN, 0}, {INT32_MAX, 0}), (LongPoint{0, 0}));
}

TEST(Envelope, AFreshEnvelopeMovesPointsOnlyByTheRounding) {
  const CEnvelope straight = Fresh({0, 0, 100, 100}, 1, 1, false);
  EXPECT_EQ(Map({50, 50}, straight), (LongPoint{50, 50}));
  std::mt19937 random(3);
  for (const bool curved : {false, true}) {
    const CEnvelope e = Fresh({-20000, 1000, 80000, 51800}, 4, 2, curved);
    const double cellX = 100000 / 4.0, cellY = 50800 / 2.0;
    std::uniform_int_distribution<int> x(-20000, 80000), y(1000, 51800);
    for (int i = 0; i < 2000; ++i) {
      const LongPoint p{x(random), y(random)};
      const LongPoint q = Map(p, e);
      // A fraction has 1024 steps, so positions inside a cell are only known to cell / 1024. For
      // cells 25000 wide that is about 24.4, and the 2 allows for rounding in the interpolation.
      ASSERT_LE(std::abs(q.x - p.x), cellX / 1024 + 2) << p.x << "," << p.y;
      ASSERT_LE(std::abs(q.y - p.y), cellY / 1024 + 2) << p.x << "," << p.y;
    }
  }
}

TEST(Envelope, PointsOutsideLandOnTheBorder) {
  CEnvelope e = Fresh({0, 0, 100, 100}, 2, 2, false);
  // Pull the middle point of the top edge up by 40.
  e.grid[1].y = -40;
  // The bias of the interpolation rounds negative differences toward the start.
  EXPECT_EQ(Map({50, -500}, e), (LongPoint{50, -39}));
  EXPECT_EQ(Map({-9, -9}, e), (LongPoint{0, 0}));
  EXPECT_EQ(Map({500, 500}, e), (LongPoint{100, 100}));
  // Halfway from 0 to -40 is -20, which the bias turns into -19. With the doubling matrix below,
  // halfway to -80 gives -39; doubling the finished -19 would give -38 instead.
  EXPECT_EQ(Map({25, 0}, e), (LongPoint{25, -19}));
  // The matrix acts on the grid.
  EXPECT_EQ(Map({25, 0}, e, {2, 0, 0, 2, 10, 0}), (LongPoint{60, -39}));
  // The tolerance is inclusive: the grid point moved by 40 fails at 39 and passes at 40.
  EXPECT_FALSE(IsEnvelopeIdentity(39, e));
  EXPECT_TRUE(IsEnvelopeIdentity(40, e));
  MirrorEnvelope(false, true, e);
  // The flip happens inside the 0 to 100 frame, so y becomes 100 - (-40) = 140.
  EXPECT_EQ(e.grid[1], (LongPoint{50, 140}));
  TransformEnvelopeGrid({1, 0, 0, 1, 1, 2}, e);
  EXPECT_EQ(e.grid[0], (LongPoint{1, 102}));
}

// With 40 cells claimed over a 3 by 3 grid, cell indexes would run past its points. Both mappings
// then apply the matrix alone, which moves x from 50 to 53.
TEST(Envelope, GridsThatDoNotMatchTheirCountsOnlyTransform) {
  CEnvelope e = Fresh({0, 0, 100, 100}, 2, 2, false);
  e.cellsAcross = 40;  // as a caller might leave it by hand
  std::vector<LongPoint> points = {{50, 50}};
  MapPointsStraight(points, {1, 0, 0, 1, 3, 0}, e);
  MapPointsCurved(points, kIdentityMatrix, e);
  EXPECT_EQ(points[0], (LongPoint{53, 50}));
}

TEST(Envelope, CurvedCellsBendStraightPieces) {
  CEnvelope e = Fresh({0, 0, 300, 300}, 1, 1, true);
  for (int i = 0; i < 4; ++i) e.grid[i].y -= 90;  // lift the whole top row
  e.grid[1].y -= 60;                              // and the inner control points more
  e.grid[2].y -= 60;
  CGraphicElement line = InitPointElement(GraphicElementKind::Polyline,
                                          std::vector<LongPoint>{{0, 0}, {300, 0}}, false, 0, 0);
  // The same line goes through twice. Refitting adds points that follow the bend; without it only
  // the two ends move and the line stays straight.
  CGraphicElement refitted = line;
  MapElementThroughEnvelope(refitted, kIdentityMatrix, true, e);
  MapElementThroughEnvelope(line, kIdentityMatrix, false, e);
  EXPECT_EQ(line.points.size(), 2u);
  ASSERT_GT(refitted.points.size(), 2u);
  EXPECT_EQ(refitted.points.front(), (LongPoint{0, -90}));
  EXPECT_EQ(refitted.points.back(), (LongPoint{300, -90}));
  // The middle bulges by three quarters of the extra lift.
  const LongPoint middle = Map({150, 0}, e);
  // At the middle of a cubic curve the two inner control points weigh 3/8 each, so 0.75 * 60 = 45
  // is added to the lift of 90.
  EXPECT_EQ(middle, (LongPoint{150, -135}));
  // Without a grid an element is transformed by the matrix alone.
  CGraphicElement rect = InitRectElement(GraphicElementKind::Rect, {0, 0, 10, 10});
  MapElementThroughEnvelope(rect, {1, 0, 0, 1, 5, 0}, true, kDefaultEnvelope);
  EXPECT_EQ(rect.rect, (LongRect{5, 0, 15, 10}));
}

// Writes the record by hand rather than through WriteEnvelope, so reading is checked against an
// independent layout. Adding i to y makes the points of a row differ, which would expose swapped
// rows and columns.
std::vector<uint8_t> CurvedTwoByTwo() {
  ByteWriter w;
  EXPECT_TRUE(w.WriteFields(uint16_t{2}, uint16_t{2}, uint16_t{1}, uint16_t{0xBEEF}, int32_t{600},
                            int32_t{300}, int32_t{-100}, int32_t{50}));
  for (int j = 0; j < 7; ++j) {
    for (int i = 0; i < 7; ++i)
      EXPECT_TRUE(w.WriteFields(int32_t{-100 + 100 * i}, int32_t{50 + 50 * j + i}));
  }
  return w.bytes();
}

TEST(Envelope, StreamFormsReadBackByteForByte) {
  const std::vector<uint8_t> bytes = CurvedTwoByTwo();
  ASSERT_EQ(bytes.size(), 416u);
  ByteReader reader(bytes);
  CEnvelope e;
  ASSERT_TRUE(ReadEnvelope(reader, e));
  EXPECT_EQ(e.columns, 7);
  // The spare field has to survive reading, or the record could not be written back byte for byte.
  EXPECT_EQ(e.spare, 0xBEEF);
  // Index 8 is row 1, column 1 of seven columns: x = -100 + 100 and y = 50 + 50 + 1.
  EXPECT_EQ(e.grid[8], (LongPoint{0, 101}));
  EXPECT_EQ(EnvelopeStreamSize(e), 416u);
  ByteWriter writer;
  ASSERT_TRUE(WriteEnvelope(writer, e));
  EXPECT_EQ(writer.bytes(), bytes);
  for (size_t cut = 0; cut < bytes.size(); cut += 7) {
    ByteReader torn(std::span<const uint8_t>(bytes).first(cut));
    CEnvelope damaged;
    EXPECT_FALSE(ReadEnvelope(torn, damaged)) << cut;
    // A failed read must not leave a partly filled grid behind.
    EXPECT_FALSE(damaged.HasGrid());
  }
  // No cells across: no grid, and nothing more is read.
  ByteWriter empty;
  ASSERT_TRUE(empty.WriteFields(uint16_t{0}, uint16_t{5}, uint16_t{0}, uint16_t{0}, int32_t{1},
                                int32_t{1}, int32_t{0}, int32_t{0}));
  ByteReader empty_reader(empty.bytes());
  ASSERT_TRUE(ReadEnvelope(empty_reader, e));
  // The grid from the earlier read is gone, so reusing an envelope does not carry old points over.
  EXPECT_FALSE(e.HasGrid());
  // A grid beyond 8191 points is refused before anything is allocated for it.
  ByteWriter huge;
  // 100 curved cells make 301 points per side, or 90601 in all.
  ASSERT_TRUE(huge.WriteFields(uint16_t{100}, uint16_t{100}, uint16_t{1}, uint16_t{0}, int32_t{1},
                               int32_t{1}, int32_t{0}, int32_t{0}));
  ByteReader huge_reader(huge.bytes());
  EXPECT_FALSE(ReadEnvelope(huge_reader, e));
}

TEST(EnvelopeList, ListsKeepTheirEntriesInOrder) {
  EnvelopeList list;
  EXPECT_TRUE(EnvelopeListIsEmpty(list));
  // Asking for entry 0 of an empty list appends a default one and returns the stored entry itself,
  // not a copy.
  const CEnvelope* appended = &GetEnvelope(0, list);
  EXPECT_EQ(appended, &list.items[0]);
  EXPECT_EQ(list.size(), 1u);
  // Emptiness is about effect, not length: one entry without a grid still counts as empty.
  EXPECT_TRUE(EnvelopeListIsEmpty(list));
  const CEnvelope e = Fresh({0, 0, 10, 10}, 1, 1, false);
  ASSERT_TRUE(AppendEnvelope(e, list));
  EXPECT_FALSE(EnvelopeListIsEmpty(list));
  // The new envelope is at index 1, since the default entry keeps index 0.
  EXPECT_TRUE(EnvelopesEqual(GetEnvelope(1, list), e));
  CEnvelope other = e;
  other.grid[0].x = 3;
  EXPECT_FALSE(EnvelopesEqual(other, e));
  ASSERT_TRUE(ReplaceLastEnvelope(other, list));
  EXPECT_EQ(list.items.back().grid[0].x, 3);
  EnvelopeList copy;
  ASSERT_TRUE(CopyEnvelopeList(list, copy));
  EXPECT_EQ(copy, list);
  ByteWriter writer;
  ASSERT_TRUE(WriteEnvelopeList(writer, list));
  EXPECT_EQ(writer.bytes().size(), EnvelopeListStreamSize(list));
  ByteReader reader(writer.bytes());
  EnvelopeList read;
  ASSERT_TRUE(ReadEnvelopeList(reader, read));
  EXPECT_EQ(read, list);
  for (size_t cut = 0; cut < writer.bytes().size(); ++cut) {
    ByteReader torn(std::span<const uint8_t>(writer.bytes()).first(cut));
    EXPECT_FALSE(ReadEnvelopeList(torn, read)) << cut;
  }
  EXPECT_TRUE(RemoveLastEnvelope(list));
  EXPECT_TRUE(RemoveLastEnvelope(list));
  // Both entries are gone by now, and removing from a list of length zero reports false.
  EXPECT_FALSE(RemoveLastEnvelope(list));
}

}  // namespace
}  // namespace crv
