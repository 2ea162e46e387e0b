/*
 * Takes metafile pictures through their stored items: one picture is written and read back,
 * another is read from items spelled out in hex and written again, and the copying and flags of
 * pictures and data blobs are compared. Reading goes through a helper that enters the first chunk
 * and takes the service id off the stream, because the picture's own read starts at the item after
 * it.
 */
#include <gtest/gtest.h>

#include "crvrendr/gdi.h"
#include "model/objects/metafile_picture.h"
#include "support/model/stream_fixtures.h"

namespace crv {
namespace {

HMETAFILE SmallMetafile() {
  HDC dc = CreateMetaFile(nullptr);
  Rectangle(dc, 0, 0, 10, 10);
  return CloseMetaFile(dc);
}

// Reads a picture from the items after its service id.
RefPtr<CMetafilePicture> ReadPicture(const Bytes& items) {
  MemoryStreamReader reader(ItemFile(items));
  EXPECT_TRUE(reader.opened() && reader.EnterFirstChunk());
  const auto service = reader.stream().ReadUInt32();
  EXPECT_EQ(service, SVC_METAFILE_PICTURE);
  auto picture = MakeRef<CMetafilePicture>();
  EXPECT_TRUE(picture->Read(reader.stream()));
  return picture;
}

TEST(MetafilePicture, WritesItsSizeBoundsAndBitsAndReadsThemBack) {
  auto picture = MakeRef<CMetafilePicture>();
  picture->SetMetafile(SmallMetafile(), MM_ANISOTROPIC, 1000, -500);
  picture->SetBounds({10, 20, 30000, 40000});
  const Bytes items =
      WrittenItems([&](CRiffStream& stream) { EXPECT_TRUE(picture->Write(stream)); });
  const auto read = ReadPicture(items);
  EXPECT_EQ(read->picture().xExtent, 1000);
  EXPECT_EQ(read->picture().yExtent, -500);
  EXPECT_EQ(read->bounds(), (LongRect{10, 20, 30000, 40000}));
  ASSERT_NE(read->picture().metafile, nullptr);
  // With no buffer the call returns just the size in bytes, so this compares the lengths of the
  // two metafiles, not their contents.
  EXPECT_EQ(GetMetaFileBitsEx(read->picture().metafile, 0, nullptr),
            GetMetaFileBitsEx(picture->picture().metafile, 0, nullptr));
}

TEST(MetafilePicture, WithoutBitsItHasNoMetafileAndAShortSizeItemIsPassedOver) {
  // Service id, index 0, the group with a 6-byte size item and the bounds.
  const Bytes items = FromHex(
      "01 00 01 00  00 00 00 00  A0 00 00 80  A0 00 00 00 06 00 00 00 08 00 10 00 20 00"
      "A3 00 00 00 10 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00  A1 00 00 80");
  const auto read = ReadPicture(items);
  EXPECT_EQ(read->picture().metafile, nullptr);
  // None of the short item's three words, 8, 16 and 32, ends up here.
  EXPECT_EQ(read->picture().xExtent, 0);
  EXPECT_EQ(read->bounds(), (LongRect{1, 2, 3, 4}));
  const Bytes written =
      WrittenItems([&](CRiffStream& stream) { EXPECT_TRUE(read->Write(stream)); });
  // Service id, index, opening tag, size item, bounds item and closing tag make 56 bytes. The size
  // item is written in full, 8 bytes of header and 8 of data, where the one read had 6 of data;
  // nothing is left over for a bits item.
  EXPECT_EQ(written.size(), 4u + 4 + 4 + 16 + 24 + 4);
}

TEST(DataBlob, CopiesKeepTheirBytesButAPictureCannotBeCopied) {
  EXPECT_EQ(MakeRef<CMetafilePicture>()->Clone(), nullptr);
  const auto blob = MakeRef<CDataBlob>(0, 0, 0x00420001);
  EXPECT_NE(blob->Clone(), nullptr);
  EXPECT_EQ(blob->GetFlags(), 0x00011F1Fu);
  EXPECT_EQ(MakeRef<CMetafilePicture>()->GetFlags(), 0x00001F1Cu);
  EXPECT_TRUE(MakeRef<CTokenDataBlob>(1)->NeedsTokenForm());
}

}  // namespace
}  // namespace crv
