// Records damaged at random either fail to read or read into transforms that map safely.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "geometry/poly_polygon.h"
#include "geometry/transforms/object_transform.h"

namespace crv {
namespace {

// Writes a matrix and two equal envelopes of 2 by 3 cells as the undamaged starting point. The
// curved flag changes the grid size, and with it the record length.
std::vector<uint8_t> SoundRecord(bool curved) {
  CObjectTransform t{{0.5, 0.1, -0.2, 2, 100, -50}, {}};
  CEnvelope e;
  EXPECT_TRUE(InitEnvelope({-1000, -1000, 1000, 1000}, 2, 3, curved, e));
  t.envelopes.items = {e, e};
  ByteWriter writer;
  EXPECT_TRUE(WriteObjectTransform(writer, t));
  return writer.bytes();
}

// Mapped results are not compared with anything; the test passes when the calls finish for
// whatever values the damage left.
TEST(DamagedRecords, ObjectTransformsThatReadAlsoMap) {
  std::mt19937 random(21);
  int read = 0;
  for (int trial = 0; trial < 600; ++trial) {
    std::vector<uint8_t> bytes = SoundRecord(trial % 2);
    std::uniform_int_distribution<size_t> at(0, bytes.size() - 1);
    // One to four bytes are overwritten. A position may repeat or get its old value back, so some
    // trials leave the record intact.
    for (int flips = 1 + trial % 4; flips > 0; --flips) bytes[at(random)] = uint8_t(random());
    ByteReader reader(bytes);
    CObjectTransform t;
    if (!ReadObjectTransform(reader, t)) continue;
    ++read;
    // The extremes of the 32-bit range and points beyond the grid, where index and difference
    // arithmetic is most strained.
    std::vector<LongPoint> points = {{0, 0}, {INT32_MIN, INT32_MAX}, {999, -999}, {-5000, 5000}};
    MapPointsThroughObjectTransform(points, t);
    CGraphicElement e = InitRectElement(GraphicElementKind::Ellipse, {-900, -900, 900, 900});
    TransformElementBy(e, t, true);
    CObjectTransform combined;
    CombineObjectTransforms(combined, t, t);
    MapPointsThroughObjectTransform(points, combined);
  }
  // Without a lower bound, a reader that refused everything would pass without mapping a single
  // point.
  EXPECT_GT(read, 50);
}

TEST(DamagedRecords, PolyPolygonsReadOnlyWhatTheBytesHold) {
  std::mt19937 random(4);
  CPolyPolygon pp{{{{1, 2}, {3, 4}, {5, 6}}, {{7, 8}}}};
  ByteWriter writer;
  ASSERT_TRUE(WritePolyPolygon(writer, pp));
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<uint8_t> bytes = writer.bytes();
    bytes[random() % bytes.size()] = uint8_t(random());
    ByteReader reader(bytes);
    CPolyPolygon read;
    if (!ReadPolyPolygon(reader, read)) continue;
    LongRect bounds = kEmptyLongRect;
    PolyPolygonBounds(bounds, read);
    // A damaged count may still read, only shorter. If the subpolygon count drops from 2 to 1,
    // reading takes 2 + 2 + 24 = 28 of the 38 bytes and leaves 10.
    EXPECT_EQ(PolyPolygonStreamSize(read), bytes.size() - reader.rest().size());
  }
}

}  // namespace
}  // namespace crv
