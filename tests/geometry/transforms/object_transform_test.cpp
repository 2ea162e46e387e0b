/*
 * Checks object transforms, which apply a matrix to points and then pass them through a list of
 * envelopes, and the stack that nests such transforms. Combining, concatenating and stacking are
 * compared with mapping the same points step by step, or with results worked out by hand. Helpers
 * build a transform from a matrix and randomly bent envelopes and map a copy of a point list. The
 * stream form is written, read back and cut short, and the stack's count of envelope entries is
 * followed through pushes, replacements and pops.
 */
#include "geometry/transforms/object_transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "geometry/transforms/transform_stack.h"

namespace crv {
namespace {

// Moves the grid points by up to 300 units each way on both axes. The generator comes in by
// reference, so successive calls in a test give different shapes. EXPECT_TRUE is used because
// ASSERT_TRUE cannot appear in a function that returns a value.
CEnvelope Wavy(const LongRect& r, bool curved, std::mt19937& random) {
  CEnvelope e;
  EXPECT_TRUE(InitEnvelope(r, 2, 2, curved, e));
  std::uniform_int_distribution<int> shift(-300, 300);
  for (LongPoint& p : e.grid) p = {p.x + shift(random), p.y + shift(random)};
  return e;
}

CObjectTransform With(const CMatrix& m, std::vector<CEnvelope> envelopes = {}) {
  return {m, {std::move(envelopes)}};
}

// Takes the points by value, so the caller's list stays unmapped and calls can be nested.
std::vector<LongPoint> Mapped(std::vector<LongPoint> points, const CObjectTransform& t) {
  MapPointsThroughObjectTransform(points, t);
  return points;
}

TEST(ObjectTransform, ConcatenationEqualsMappingInTurn) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> coordinate(0, 10000);
  const CMatrix matrices[] = {
      {1, 0, 0, 1, 250, -40}, {0.8, 0.3, -0.2, 1.1, 17, 5}, kIdentityMatrix};
  for (int trial = 0; trial < 12; ++trial) {
    // The remainders mix the cases: odd trials give the first transform an envelope, and trials
    // not divisible by 3 give one to the second. In trials 3 and 9 a pure matrix follows an
    // envelope, so it has to be carried into the grid.
    const CObjectTransform first =
        With(matrices[trial % 3],
             trial % 2 ? std::vector{Wavy({0, 0, 12000, 12000}, trial % 4 == 1, random)}
                       : std::vector<CEnvelope>{});
    const CObjectTransform second =
        With(matrices[(trial + 1) % 3],
             trial % 3 ? std::vector{Wavy({-2000, -2000, 15000, 15000}, true, random)}
                       : std::vector<CEnvelope>{});
    CObjectTransform combined;
    // The transform that applies later is passed before the one that applies first;
    // ConcatObjectTransform likewise adds its source after what the target already does.
    CombineObjectTransforms(combined, second, first);
    CObjectTransform concatenated;
    CopyObjectTransform(first, concatenated);
    ConcatObjectTransform(second, concatenated);
    EXPECT_EQ(combined, concatenated);
    std::vector<LongPoint> points;
    for (int i = 0; i < 200; ++i) points.push_back({coordinate(random), coordinate(random)});
    const auto inTurn = Mapped(Mapped(points, first), second);
    const auto together = Mapped(points, combined);
    for (size_t i = 0; i < points.size(); ++i) {
      // Mapping in turn rounds to whole coordinates between the two transforms, which the combined
      // one does not do, so small differences are allowed.
      ASSERT_LE(std::abs(inTurn[i].x - together[i].x), 3) << trial;
      ASSERT_LE(std::abs(inTurn[i].y - together[i].y), 3) << trial;
    }
  }
}

TEST(ObjectTransform, AMatrixAfterEnvelopesMovesTheirGrid) {
  std::mt19937 random(5);
  CObjectTransform target = With(kIdentityMatrix, {Wavy({0, 0, 100, 100}, false, random)});
  const auto grid = target.envelopes.items[0].grid;
  ConcatObjectTransform(With({1, 0, 0, 1, 10, 0}), target);
  // The target's matrix runs before its envelopes, so a later move cannot be stored there: the
  // matrix stays identity and the grid points move by 10 instead.
  EXPECT_EQ(target.matrix, kIdentityMatrix);
  for (size_t i = 0; i < grid.size(); ++i) {
    EXPECT_EQ(target.envelopes.items[0].grid[i], (LongPoint{grid[i].x + 10, grid[i].y}));
  }
  // A trailing envelope without a grid does not swallow the matrix.
  target.envelopes.items.push_back(kDefaultEnvelope);
  ConcatObjectTransform(With({1, 0, 0, 1, 0, 7}), target);
  EXPECT_EQ(target.envelopes.items[0].grid[0].y, grid[0].y + 7);
}

TEST(ObjectTransform, StreamFormIsTheMatrixThenTheEnvelopes) {
  std::mt19937 random(8);
  const CObjectTransform t = With({2, 0, 0, 2, 0, 5}, {Wavy({0, 0, 50, 50}, true, random)});
  ByteWriter writer;
  ASSERT_TRUE(WriteObjectTransform(writer, t));
  EXPECT_EQ(writer.bytes().size(), ObjectTransformStreamSize(t));
  // The literal total, 443 bytes, keeps the writer and the size function from changing together
  // unnoticed.
  EXPECT_EQ(writer.bytes().size(), 25u + 2 + 416);
  ByteReader reader(writer.bytes());
  // Starts with another matrix and an envelope, so the comparison holds only if reading replaces
  // both and appends nothing.
  CObjectTransform read = With({3, 0, 0, 3, 0, 0}, {kDefaultEnvelope});
  ASSERT_TRUE(ReadObjectTransform(reader, read));
  EXPECT_EQ(read, t);
  // The cuts run 0, 5, ... 440, all short of the 443 bytes, so reading has to fail at each.
  for (size_t cut = 0; cut < writer.bytes().size(); cut += 5) {
    ByteReader torn(std::span<const uint8_t>(writer.bytes()).first(cut));
    EXPECT_FALSE(ReadObjectTransform(torn, read)) << cut;
  }
}

TEST(TransformStack, TheTopAppliesFirst) {
  CTransformStack stack;
  EXPECT_TRUE(IsIdentityStack(stack));
  const CMatrix a{2, 0, 0, 2, 0, 0}, b{1, 0, 0, 1, 10, 0};
  ASSERT_TRUE(PushTransform(With(a), stack));
  ASSERT_TRUE(PushTransform(With(b), stack));
  // The top, b, is the left factor: (1, 1) moves to (11, 1) and then doubles to (22, 2). The
  // opposite order would give (12, 2).
  EXPECT_EQ(CombineTransformStack(stack), MultiplyMatrix(b, a));
  std::vector<LongPoint> points = {{1, 1}};
  MapPointsThroughStack(points, stack);
  EXPECT_EQ(points[0], (LongPoint{22, 2}));
  EXPECT_FALSE(IsIdentityStack(stack));
  EXPECT_EQ(stack.envelopeEntries, 0);

  std::mt19937 random(2);
  const CObjectTransform distorting =
      With(kIdentityMatrix, {Wavy({0, 0, 100, 100}, false, random)});
  ASSERT_TRUE(PushTransform(distorting, stack));
  EXPECT_EQ(stack.envelopeEntries, 1);
  // Replacing has to drop the old top from the count as well as add the new one: 1, 0, then 1
  // again.
  ASSERT_TRUE(ReplaceTopTransform(With(b), stack));
  EXPECT_EQ(stack.envelopeEntries, 0);
  ASSERT_TRUE(ReplaceTopTransform(distorting, stack));
  EXPECT_EQ(stack.envelopeEntries, 1);
  CTransformStack copy;
  CopyTransformStack(stack, copy);
  EXPECT_EQ(copy.entries, stack.entries);
  EXPECT_EQ(copy.envelopeEntries, 1);
  // Three entries are left, the distorting one on top, so the first pop clears the count and the
  // fourth finds nothing to remove.
  EXPECT_TRUE(PopTransform(stack));
  EXPECT_EQ(stack.envelopeEntries, 0);
  EXPECT_TRUE(PopTransform(stack));
  EXPECT_TRUE(PopTransform(stack));
  EXPECT_FALSE(PopTransform(stack));
  std::vector<LongPoint> same = {{5, 5}};
  MapPointsThroughStack(same, stack);
  EXPECT_EQ(same[0], (LongPoint{5, 5}));
}

TEST(ObjectTransform, ElementsTakeTheMatrixThenTheEnvelopes) {
  CEnvelope e;
  ASSERT_TRUE(InitEnvelope({0, 0, 100, 100}, 1, 1, false, e));
  e.grid[1] = {200, 0};  // stretch the top-right corner
  const CObjectTransform t = With({1, 0, 0, 1, 0, 0}, {e});
  CGraphicElement rect = InitRectElement(GraphicElementKind::Rect, {0, 0, 100, 100});
  TransformElementBy(rect, t, false);
  // A rectangle element cannot hold the stretched corner, so the element turns into a polyline.
  EXPECT_EQ(rect.kind, GraphicElementKind::Polyline);
  ASSERT_FALSE(rect.points.empty());
  const std::vector<LongPoint> corners(rect.points.begin(), rect.points.end());
  EXPECT_NE(std::find(corners.begin(), corners.end(), LongPoint{200, 0}), corners.end());
  EXPECT_EQ(std::find(corners.begin(), corners.end(), LongPoint{100, 0}), corners.end());
}

}  // namespace
}  // namespace crv
