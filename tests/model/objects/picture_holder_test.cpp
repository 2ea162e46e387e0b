// Picture holders through memory transfers: the embedded object in its own chunk, made again by
// its registered factory, kept as stored bytes when its class is missing, and shared.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/byte_order.h"
#include "base/global_block.h"
#include "crvrendr/gdi.h"
#include "crvrendr/system.h"
#include "model/memory_transfer.h"
#include "model/object_geometry.h"
#include "model/objects/group.h"
#include "model/objects/metafile_picture.h"
#include "model/objects/path_shape.h"
#include "model/objects/picture_holder.h"
#include "model/primitives/rect_primitive.h"
#include "model/riff/riff_stream.h"
#include "render/context/render_context.h"
#include "support/model/scoped_registry.h"
#include "support/test_files.h"

namespace crv {
namespace {

HMETAFILE SmallMetafile() {
  HDC dc = CreateMetaFile(nullptr);
  Rectangle(dc, 0, 0, 10, 10);
  return CloseMetaFile(dc);
}

RefPtr<CMetafilePicture> Picture(const LongRect& bounds) {
  auto picture = MakeRef<CMetafilePicture>();
  picture->SetMetafile(SmallMetafile(), MM_ANISOTROPIC, 1000, 1000);
  picture->SetBounds(bounds);
  return picture;
}

Bytes WriteTransfer(const CObjectList& list) {
  HGLOBAL block = 0;
  EXPECT_TRUE(WriteObjectsToMemory(block, kWriteRaw, 0, 0, list));
  Bytes bytes = CopyFromGlobalBlock(block);
  GlobalFree(block);
  return bytes;
}

CObjectList ReadTransfer(const Bytes& image) {
  CObjectList list;
  const HGLOBAL block = CopyToGlobalBlock(image);
  EXPECT_TRUE(ReadObjectsFromMemory(block, list));
  GlobalFree(block);
  return list;
}

// Where the four bytes `id` first stand in `bytes`, or the size.
size_t Find(const Bytes& bytes, const char* id, size_t from = 0) {
  const auto at = std::search(bytes.begin() + ptrdiff_t(from), bytes.end(), id, id + 4);
  return size_t(at - bytes.begin());
}

CPictureHolder* Holder(const CObjectList& list, size_t i) {
  return dynamic_cast<CPictureHolder*>(list[i].get());
}

class PictureHolder : public ::testing::Test {
 protected:
  void SetUp() override { RegisterService(SVC_METAFILE_PICTURE, &CreateMetafilePicture); }
  ScopedRegistry registry_;
};

TEST_F(PictureHolder, AMetafilePictureTravelsInAChunkOfItsOwn) {
  CObjectList list;
  list.AddTail(MakeRef<CPictureHolder>(Picture({0, 0, 2540, 1270})));
  const Bytes image = WriteTransfer(list);
  // The marker ends the object chunk; "drbb" opens with the picture's service id, raw data.
  const size_t drbb = Find(image, "drbb");
  ASSERT_LT(drbb, image.size());
  EXPECT_LT(Find(image, "drad", drbb), image.size());
  EXPECT_LT(Find(image, "\x52\x00\x00\x20"), drbb);
  const CObjectList read = ReadTransfer(image);
  ASSERT_EQ(read.size(), 1u);
  ASSERT_NE(Holder(read, 0), nullptr);
  const auto* picture = dynamic_cast<const CMetafilePicture*>(Holder(read, 0)->GetInner());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->bounds(), (LongRect{0, 0, 2540, 1270}));
  EXPECT_NE(picture->picture().metafile, nullptr);
  EXPECT_EQ(Holder(read, 0)->GetFlags(), 0x00001F1Cu);
  EXPECT_EQ(Holder(read, 0)->CountObjects(), 1u);
  EXPECT_EQ(WriteTransfer(read), image);
}

TEST_F(PictureHolder, AnUnregisteredClassIsKeptAsItsStoredBytes) {
  CObjectList list;
  list.AddTail(MakeRef<CPictureHolder>(Picture({0, 0, 10, 10})));
  const Bytes image = WriteTransfer(list);
  RegisterService(SVC_METAFILE_PICTURE, static_cast<EmbeddedObjectFactory*>(nullptr));
  const CObjectList read = ReadTransfer(image);
  ASSERT_EQ(read.size(), 1u);
  const CDataBlob* blob = Holder(read, 0)->GetInner();
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(dynamic_cast<const CMetafilePicture*>(blob), nullptr);
  EXPECT_EQ(blob->service(), SVC_METAFILE_PICTURE);
  ASSERT_GE(blob->data().size(), 4u);
  EXPECT_EQ(WriteTransfer(read), image);
}

// The statuses a stream recorded, from its error hook.
std::vector<uint32_t> recorded;
void Record(uint32_t status) { recorded.push_back(status); }

// The stored bytes of an unknown class are read as far as they are there, whatever size their
// chunk claims: a damaged size costs no memory it does not fill.
TEST_F(PictureHolder, KeptBytesGrowOnlyWithWhatIsRead) {
  CObjectList list;
  list.AddTail(MakeRef<CPictureHolder>(Picture({0, 0, 10, 10})));
  Bytes image = WriteTransfer(list);
  const size_t drbb = Find(image, "drbb");
  ASSERT_LT(drbb, image.size());
  StoreLittle<uint32_t>(image.data() + drbb + 4, 0xFFFFFFF0);
  RegisterService(SVC_METAFILE_PICTURE, static_cast<EmbeddedObjectFactory*>(nullptr));
  RegisterService(SVC_STREAM_ERROR, &Record);
  recorded.clear();
  CObjectList read;
  const HGLOBAL block = CopyToGlobalBlock(image);
  (void)ReadObjectsFromMemory(block, read);
  GlobalFree(block);
  EXPECT_EQ(std::count(recorded.begin(), recorded.end(), kStatusNoMemory), 0);
  EXPECT_EQ(std::count(recorded.begin(), recorded.end(), kStatusPictureHolder), 1);
  RegisterService(SVC_STREAM_ERROR, static_cast<void (*)(uint32_t)>(nullptr));
}

// Where the frame of the object whose body opens with `body` begins, or the size.
size_t FindFrame(const Bytes& bytes, uint32_t body) {
  for (size_t i = 0; i + 12 <= bytes.size(); ++i)
    if (LoadLittle<uint32_t>(bytes.data() + i) == 0xC0000050u &&
        LoadLittle<uint32_t>(bytes.data() + i + 8) == body)
      return i;
  return bytes.size();
}

// Kept bytes have no index of their own: a word of them that happens to be an enclosing group's
// index must not pass that group off as finished, for a back-reference inside it to take.
TEST_F(PictureHolder, KeptBytesFinishNoObjectOfTheirIndex) {
  const auto shape = MakeRef<CPathShape>(MakeRef<CRectPrimitive>(LongRect{0, 0, 10, 10}, 0));
  const auto group = MakeRef<CGroupObject>();
  group->AddChild(MakeRef<CPictureHolder>(Picture({0, 0, 10, 10})));
  group->AddChild(shape);
  CObjectList list;
  list.AddTail(shape);
  list.AddTail(group);
  const RefPtr<CGroupObject> extra = group;  // shared, so that it is written with an index
  Bytes image = WriteTransfer(list);
  const size_t groupFrame = FindFrame(image, 0x80000056);
  ASSERT_LT(groupFrame, image.size());
  const int32_t groupIndex = LoadLittle<int32_t>(image.data() + groupFrame + 4);
  ASSERT_GT(groupIndex, 0);
  // The group's second child, a reference back to the shape, is made to name the group.
  const size_t back =
      groupFrame + FindFrame(Bytes(image.begin() + ptrdiff_t(groupFrame), image.end()), 0x8000005C);
  ASSERT_LT(back, image.size());
  ASSERT_LT(LoadLittle<int32_t>(image.data() + back + 4), 0);
  StoreLittle<int32_t>(image.data() + back + 4, -groupIndex);
  // The picture's own index, 0, becomes the group's in the bytes kept for an unknown class.
  const size_t drbb = Find(image, "drbb");
  ASSERT_EQ(LoadLittle<uint32_t>(image.data() + drbb + 12), SVC_METAFILE_PICTURE);
  ASSERT_EQ(LoadLittle<int32_t>(image.data() + drbb + 16), 0);
  StoreLittle<int32_t>(image.data() + drbb + 16, groupIndex);
  RegisterService(SVC_METAFILE_PICTURE, static_cast<EmbeddedObjectFactory*>(nullptr));

  const CObjectList read = ReadTransfer(image);
  ASSERT_EQ(read.size(), 2u);
  const auto* readGroup = dynamic_cast<const CGroupObject*>(read[1].get());
  ASSERT_NE(readGroup, nullptr);
  ASSERT_EQ(readGroup->children().size(), 1u);
  EXPECT_NE(Holder(readGroup->children(), 0), nullptr);
}

TEST_F(PictureHolder, TwoHoldersShareOneInnerObject) {
  const auto picture = Picture({0, 0, 10, 10});
  CObjectList list;
  list.AddTail(MakeRef<CPictureHolder>(picture));
  list.AddTail(MakeRef<CPictureHolder>(picture));
  const Bytes image = WriteTransfer(list);
  const size_t second = Find(image, "drbb", Find(image, "drbb") + 4);
  ASSERT_LT(second, image.size());
  // Chunk id, size, the raw block's header, then the service id and a back-reference.
  EXPECT_EQ(LoadLittle<uint32_t>(image.data() + second + 12), SVC_METAFILE_PICTURE);
  EXPECT_LT(LoadLittle<int32_t>(image.data() + second + 16), 0);
  const CObjectList read = ReadTransfer(image);
  ASSERT_EQ(read.size(), 2u);
  ASSERT_NE(Holder(read, 0)->GetInner(), nullptr);
  EXPECT_EQ(Holder(read, 0)->GetInner(), Holder(read, 1)->GetInner());
}

TEST_F(PictureHolder, BoundsFollowTheHolderAndTheFrameFlagDrawsOnlyTheirRectangle) {
  auto holder = MakeRef<CPictureHolder>(Picture({0, 0, 100, 50}));
  holder->Offset(LongPoint{1000, 2000});
  CRenderContext context;
  EXPECT_EQ(holder->GetPathBounds(&context), (LongRect{1000, 2000, 1100, 2050}));
  const auto empty = MakeRef<CPictureHolder>();
  EXPECT_TRUE(IsEmptyLongRect(empty->GetPathBounds(&context)));
  EXPECT_EQ(empty->GetFlags(), 28u);
  EXPECT_EQ(empty->CountObjects(), 1u);
  // Measured in bounds mode, the frame is the rectangle of the bounds.
  context.SetRenderFlags(RF_BOUNDS);
  ASSERT_TRUE(holder->Draw(context, 0, kDrawPictureFrame));
  EXPECT_EQ(context.bounds, (LongRect{1000, 2000, 1100, 2050}));
}

}  // namespace
}  // namespace crv
