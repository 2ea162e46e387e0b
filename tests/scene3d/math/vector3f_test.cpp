/*
 * Covers vector arithmetic, bounding boxes and the two stored forms of vectors. The arithmetic and
 * box cases compare against values worked by hand, several with the same object as input and
 * output. The record cases write through an object stream, where each value has an 8-byte header,
 * or through a plain byte archive, which has none, and then read the bytes back.
 */
#include "scene3d/math/vector3f.h"

#include <gtest/gtest.h>

#include "scene3d/math/box3d.h"
#include "scene3d/math/vector_records.h"
#include "support/model/stream_fixtures.h"

namespace crv {
namespace {

TEST(Vector3F, CompareCountsTinyDifferencesAsEqual) {
  const struct {
    Vector3F a;
    Vector3F b;
    int result;
  } cases[] = {
      {{1, 2, 3}, {1.0000005f, 2, 4}, -1}, {{1, 2, 3}, {1, 2, 3}, 0},
      {{1, 2, 3}, {1, 1, 9}, 1},           {{1.0000005f, 2, 3}, {1, 2, 3}, 0},
      {{0, 0, 0}, {0.5f, -5, -5}, -1},
  };
  // Components are compared in order x, y, z, and the first real difference decides. In the first
  // row x differs by only about 5e-7 and y is equal, so 3 against 4 in z gives -1; in the third y
  // decides and the 9 is not reached.
  for (const auto& [a, b, result] : cases) EXPECT_EQ(CompareVector3F(a, b), result);
}

TEST(Vector3F, NormalizeAndUnitMaxAnswerTheirMeasure) {
  Vector3F vector{3, 0, -4};
  EXPECT_EQ(NormalizeVector3F(vector), 5);
  EXPECT_EQ(vector, (Vector3F{0.6f, 0, -0.8f}));
  Vector3F scaled{2, -8, 4};
  // The answer is the factor applied, 1 / 8, not the maximum itself. The largest magnitude counts,
  // so -8 becomes -1 and keeps its sign.
  EXPECT_EQ(ScaleToUnitMax3F(scaled), 0.125);
  EXPECT_EQ(scaled, (Vector3F{0.25f, -1, 0.5f}));
}

TEST(Vector3F, LerpAndExtremes) {
  Vector3F out;
  LerpVector3F({0, 10, -2}, {4, 20, 2}, 0.25, out);
  EXPECT_EQ(out, (Vector3F{1, 12.5f, -1}));
  FaceVertex3D vertex;
  LerpFaceVertex3D({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {{4, 4, 4}, {1, 1, 1}, {0, 0, 0}}, 0.5,
                   vertex);
  EXPECT_EQ(vertex, (FaceVertex3D{{2, 2, 2}, {1, 1, 1}, {1, 1, 1}}));
  MinOfVectors3F({1, 5, -3}, {2, 4, -4}, out);
  EXPECT_EQ(out, (Vector3F{1, 4, -4}));
  // This one merges into its output: the (1, 4, -4) left by the call before takes part, and only y
  // and z grow.
  MaxVector3F({0, 9, 0}, out);
  EXPECT_EQ(out, (Vector3F{1, 9, 0}));
}

TEST(Box3D, GrowsFromEmptyAndTransformsToItsBounds) {
  Box3D box;
  // The first point put into an empty box becomes both of its corners.
  ExtendBox3D(box, box, {1, 2, 3});
  EXPECT_EQ(box.minimum, (Vector3F{1, 2, 3}));
  EXPECT_EQ(box.maximum, (Vector3F{1, 2, 3}));
  UnionBoxCorners3D(box, box, {{-1, 5, 0}, {}, {0, 6, 1}});
  EXPECT_EQ(box.minimum, (Vector3F{-1, 2, 0}));
  EXPECT_EQ(box.maximum, (Vector3F{1, 6, 3}));

  Box3D moved{{0, 0, 0}, {5, 5, 5}, {1, 2, 3}};
  TransformBox3D(moved, {{1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30}});
  // The middle vector is not transformed but comes back as zero, whatever it held.
  EXPECT_EQ(moved, (Box3D{{10, 20, 30}, {0, 0, 0}, {11, 22, 33}}));
  // A mirror swaps the ends of an axis.
  Box3D mirrored{{0, 0, 0}, {}, {1, 2, 3}};
  TransformBox3D(mirrored, {{-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}});
  EXPECT_EQ(mirrored.minimum, (Vector3F{-1, 0, 0}));
  EXPECT_EQ(mirrored.maximum, (Vector3F{0, 2, 3}));
}

TEST(Box3D, CornersRunAroundTheFarFaceThenTheNear) {
  BoxCorners corners;
  BoxCorners3D({{0, 0, 0}, {}, {1, 1, 1}}, corners);
  // Entries i and i + 4 share x and y; the first four have the larger z.
  const BoxCorners expected{
      {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
  EXPECT_EQ(corners, expected);
  Box3D box;
  const Vector3F points[] = {{3, -1, 2}, {-2, 4, 0}, {1, 1, 7}};
  PointsBox3D(points, box);
  EXPECT_EQ(box.minimum, (Vector3F{-2, -1, 0}));
  EXPECT_EQ(box.maximum, (Vector3F{3, 4, 7}));
}

TEST(VectorRecords, WriteSubRecordsAndReadThemBack) {
  const Transform3D transform{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -12.5}};
  const Bytes items = WrittenItems([&](CRiffStream& riff) {
    CObjectStream3D stream(riff);
    EXPECT_TRUE(WriteVector3F(stream, {1.5f, -2, 3}));
    EXPECT_TRUE(WriteTransform3D(stream, transform));
  });
  // Three floats take 12 bytes and twelve doubles 96, each behind a tag and a length of 4 bytes.
  // The second header therefore starts at 8 + 12 = 20, and its length 0x60 is 96.
  ASSERT_EQ(items.size(), 8u + 12 + 8 + 96);
  EXPECT_EQ(Bytes(items.begin(), items.begin() + 8), FromHex("28100000 0c000000"));
  EXPECT_EQ(Bytes(items.begin() + 20, items.begin() + 28), FromHex("14100000 60000000"));

  MemoryStreamReader reader(ItemFile(items));
  ASSERT_TRUE(reader.EnterFirstChunk());
  CObjectStream3D stream(reader.stream());
  Vector3F vector;
  Transform3D read;
  ASSERT_TRUE(ReadVector3F(stream, vector));
  ASSERT_TRUE(ReadTransform3D(stream, read));
  EXPECT_EQ(vector, (Vector3F{1.5f, -2, 3}));
  EXPECT_EQ(read, transform);
  // Both records are used up, so a further read has to fail.
  EXPECT_FALSE(ReadVector3F(stream, vector));
}

TEST(VectorRecords, ArchivePairsFailWholeOnShortInput) {
  ByteWriter writer;
  ASSERT_TRUE(ArchiveWriteVectorPair3F(writer, {1, 2, 3}, {4, 5, 6}));
  ASSERT_EQ(writer.bytes().size(), 24u);
  Vector3F first{9, 9, 9};
  Vector3F second{9, 9, 9};
  ByteReader whole(writer.bytes());
  ASSERT_TRUE(ArchiveReadVectorPair3F(whole, first, second));
  EXPECT_EQ(second, (Vector3F{4, 5, 6}));
  ByteReader shorter(std::span(writer.bytes()).first(22));
  // 22 bytes hold the whole first vector but only 10 of the second's 12. The reset to nines shows
  // that the first is not stored unless both could be read.
  first = second = {9, 9, 9};
  EXPECT_FALSE(ArchiveReadVectorPair3F(shorter, first, second));
  EXPECT_EQ(first, (Vector3F{9, 9, 9}));
}

}  // namespace
}  // namespace crv
