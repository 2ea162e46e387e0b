/*
 * Checks how raster images travel through the 3D stream, how a clone keeps its own pixels, and how
 * the shared work buffers are acquired and released. The images are filled with a pattern computed
 * from row and byte position, so one byte is enough to tell which row arrived where.
 */
#include "scene3d/records/image3d.h"

#include <gtest/gtest.h>

#include "scene3d/records/image_work_buffers.h"
#include "support/platform/canvas.h"
#include "support/scene3d/test_object3d.h"

namespace crv {
namespace {

// Byte k of a row holds row * 16 + k, cut to eight bits, so byte 5 of row 2 is 37.
RefPtr<CImage3D> Image(int16_t type, int32_t width, int32_t height) {
  auto object = MakeRef<CImage3D>();
  object->image = CreateRasterImage(type, width, height, 0);
  for (int32_t row = 0; row < height; ++row) {
    uint8_t* bytes = GetRasterRow(object->image.get(), 0, row, true);
    for (int32_t k = 0; k < GetRasterRowBytes(object->image.get()); ++k)
      bytes[k] = static_cast<uint8_t>(row * 16 + k);
  }
  return object;
}

TEST(Image3D, RowsTravelFromTheBottomUp) {
  const auto object = Image(RIT_RGB, 10, 3);
  const Bytes body =
      Written3D([&](CObjectStream3D& stream) { EXPECT_TRUE(object->Write(stream)); });
  // The parts are the eight-byte header, a two-byte and three four-byte fields, and three rows of
  // 30 bytes. The stated size 0x68 is 104, all but the header, and the pixels start at 8 + 14 =
  // 22.
  ASSERT_EQ(body.size(), 8u + 2 + 12 + 90);
  EXPECT_EQ(Bytes(body.begin(), body.begin() + 8), FromHex("10130000 68000000"));
  // Row 2 comes first.
  EXPECT_EQ(body[22], 32);
  EXPECT_EQ(body[22 + 60], 0);

  CImage3D read;
  ASSERT_TRUE(Read3D(body, [&](CObjectStream3D& stream) { EXPECT_TRUE(read.Read(stream)); }));
  ASSERT_TRUE(read.image);
  for (int32_t row = 0; row < 3; ++row)
    EXPECT_EQ(GetRasterRow(read.image.get(), 0, row, false)[5], row * 16 + 5);
}

TEST(Image3D, StatedSizeWrapsAtSixteenBits) {
  const auto object = Image(RIT_GRAY, 300, 300);
  // 14 + 300 x 300 is 90014, and 90014 - 65536 leaves 24478. The read below still succeeds, so it
  // cannot take the stated size as the length of the pixels.
  EXPECT_EQ(object->StatedSize(), 24478u);
  const Bytes body =
      Written3D([&](CObjectStream3D& stream) { EXPECT_TRUE(object->Write(stream)); });
  CImage3D read;
  ASSERT_TRUE(Read3D(body, [&](CObjectStream3D& stream) { EXPECT_TRUE(read.Read(stream)); }));
  EXPECT_EQ(GetRasterRow(read.image.get(), 0, 299, false)[1], static_cast<uint8_t>(299 * 16 + 1));
}

TEST(Image3D, WithoutAnImageWritesWhatCannotBeReadBack) {
  const CImage3D empty;
  const Bytes body = Written3D([&](CObjectStream3D& stream) { EXPECT_TRUE(empty.Write(stream)); });
  // Writing succeeds, but the two-byte field and the first two four-byte fields are all -1, and
  // reading refuses them.
  EXPECT_EQ(body, FromHex("10130000 0e000000 ffff ffffffff ffffffff 00000000"));
  CImage3D read;
  ASSERT_TRUE(Read3D(body, [&](CObjectStream3D& stream) { EXPECT_FALSE(read.Read(stream)); }));
  EXPECT_FALSE(read.image);
}

TEST(Image3D, CloneOwnsItsOwnRows) {
  auto object = Image(RIT_MONO, 20, 4);
  const auto clone = CloneAs(*object);
  ASSERT_TRUE(clone->image);
  EXPECT_NE(clone->image.get(), object->image.get());
  EXPECT_EQ(GetRasterRow(clone->image.get(), 0, 3, false)[1], 3 * 16 + 1);
  // With the source gone, the clone's rows must still be readable.
  object.reset();
  EXPECT_EQ(GetRasterRow(clone->image.get(), 0, 2, false)[2], 2 * 16 + 2);
  // A short body fails and keeps the rows read so far.
  const Bytes body = Written3D([&](CObjectStream3D& stream) { EXPECT_TRUE(clone->Write(stream)); });
  CImage3D cut;
  // Rows are stored bottom up, so the missing byte belongs to row 0, the last one in the stream.
  const Bytes shorter(body.begin(), body.end() - 1);
  ASSERT_TRUE(Read3D(shorter, [&](CObjectStream3D& stream) { EXPECT_FALSE(cut.Read(stream)); }));
  EXPECT_TRUE(cut.image);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

TEST(ImageWorkBuffers, AreKeptUntilReleased) {
  Canvas canvas(4, 4);
  // The buffers are shared state behind free functions, so this holds only if earlier tests in the
  // process have released them.
  EXPECT_FALSE(HasImageWorkBuffers());
  ASSERT_TRUE(AcquireImageWorkBuffers(canvas.dc(), 0));
  EXPECT_TRUE(HasImageWorkBuffers());
  // Acquiring again while the buffers are held succeeds but is not counted: the single release
  // below frees them.
  EXPECT_TRUE(AcquireImageWorkBuffers(canvas.dc(), 0));
  ReleaseImageWorkBuffers();
  EXPECT_FALSE(HasImageWorkBuffers());
  // A release with nothing held is allowed.
  ReleaseImageWorkBuffers();
}

}  // namespace
}  // namespace crv
