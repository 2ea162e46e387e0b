/*
 * Exercises an image handle that holds a DIB, a cached image or nothing, by changing pixels and
 * checking what can be read back or stored. Handles start as blank 24-bit DIBs built in memory.
 * Most checks then go through the stored bytes, so two handles can be compared even where their
 * images are gone. A record opens with a 16-bit kind, low byte first, followed by the image data
 * if there is any.
 */
#include "image/image_ref.h"

#include <gtest/gtest.h>

#include "support/test_files.h"

namespace crv {
namespace {

CImageRef DibHandle(int32_t width, int32_t height) {
  // DIB rows are padded to 32 bits: width 3 gives (72 + 31) / 32 * 4 = 12 bytes for 9 bytes of
  // pixels, so a 3 x 2 image needs 24 bytes.
  CDibImage image({.width = width, .height = height, .bitsPerPixel = 24}, nullptr,
                  std::vector<uint8_t>(size_t((24 * width + 31) / 32 * 4 * height), 0));
  return CImageRef(image, true);
}

Bytes WrittenBytes(const CImageRef& handle) {
  ByteWriter writer;
  EXPECT_TRUE(handle.Write(writer));
  return writer.bytes();
}

TEST(ImageRef, MovedFromHandlesKeepTheirKindAndNothingElse) {
  CImageRef source = DibHandle(3, 2);
  source.SetPixel({1, 1}, kRedColor);
  CImageRef moved(source, true);
  EXPECT_EQ(source.kind(), IMAGE_KIND_DIB);
  EXPECT_EQ(source.GetWidth(), 0);
  // With its image gone, the source still writes its kind word, and the two bytes are the whole
  // record.
  EXPECT_EQ(WrittenBytes(source), (Bytes{2, 0}));
  EXPECT_EQ(source.GetStreamSize(), 2u);
  EXPECT_EQ(source.GetPixel({0, 0}), kWhiteColor);
  EXPECT_TRUE(source.IsEqual(moved));

  // The copy must have pixels of its own: the blue written through moved may not show in it.
  const CImageRef copy = moved;
  moved.SetPixel({1, 1}, kBlueColor);
  EXPECT_EQ(ColorToRGB(copy.GetPixel({1, 1})), ColorToRGB(kRedColor));
  EXPECT_FALSE(copy.IsEqual(moved));
  EXPECT_EQ(moved.GetWidth(), 3);

  CCachedImage cached;
  ASSERT_TRUE(cached.FromDibImage(*copy.dib()));
  const CImageRef cachedHandle(cached, true);
  EXPECT_FALSE(cachedHandle.IsEqual(copy));
  EXPECT_EQ(cachedHandle.GetBitsPerPixel(), 24);
  EXPECT_EQ(ColorToRGB(cachedHandle.ToDibImage()->GetPixel({1, 1})), ColorToRGB(kRedColor));
  const auto back = copy.ToCachedImage();
  ASSERT_TRUE(back);
  EXPECT_EQ(ColorToRGB(back->GetPixel({1, 1})), ColorToRGB(kRedColor));
}

TEST(ImageRef, PixelsAndRectanglesAreClippedToTheImage) {
  CImageRef handle = DibHandle(4, 4);
  handle.FillRect({-10, -10, 5, 5}, kGreyColor);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x)
      EXPECT_EQ(ColorToRGB(handle.GetPixel({x, y})), ColorToRGB(kGreyColor));
  const Bytes before = WrittenBytes(handle);
  // The image's columns are 0 to 3, so a rectangle starting at 4 touches nothing.
  handle.FillRect({4, 0, 8, 3}, kRedColor);
  handle.InvertRect({4, 0, 8, 3});
  handle.InvertRect({0, 5, 3, 8});
  EXPECT_EQ(WrittenBytes(handle), before);
  EXPECT_FALSE(handle.SetPixel({4, 0}, kRedColor));
  EXPECT_EQ(handle.GetPixel({4, 0}), kWhiteColor);
  EXPECT_EQ(handle.GetPixel({-1, 0}), kWhiteColor);
  EXPECT_EQ(ColorToRGB(handle.GetPixel({3, 3})), ColorToRGB(kGreyColor));
  // Contains takes the far edge as inside, so {4, 4} passes although pixel access stops at 3.
  EXPECT_TRUE(handle.Contains({4, 4}));
  EXPECT_FALSE(handle.Contains({5, 0}));
}

TEST(ImageRef, RecordsAreTaggedWithTheirKind) {
  CImageRef handle = DibHandle(2, 2);
  handle.SetPixel({0, 1}, kGreenColor);
  const Bytes record = WrittenBytes(handle);
  EXPECT_EQ(record.size(), handle.GetStreamSize());
  CImageRef read;
  ByteReader reader(record);
  ASSERT_TRUE(read.Read(reader));
  EXPECT_TRUE(read.IsEqual(handle));
  EXPECT_EQ(WrittenBytes(read), record);

  // One byte short still leaves the kind readable, so the handle becomes an empty DIB; a single
  // byte doesn't even hold the kind.
  ByteReader truncated{std::span(record).first(record.size() - 1)};
  EXPECT_FALSE(read.Read(truncated));
  EXPECT_EQ(read.kind(), IMAGE_KIND_DIB);
  EXPECT_EQ(read.GetWidth(), 0);
  ByteReader noKind{std::span(record).first(1)};
  EXPECT_FALSE(read.Read(noKind));
  EXPECT_EQ(read.kind(), IMAGE_KIND_NONE);

  // A GDI bitmap is never stored, and kinds nobody knows carry nothing.
  for (const int16_t kind : {1, 9, -3}) {
    // The kind goes in low byte first, so -3 is FD FF; the 0xAA after it must be left unread.
    const Bytes word{static_cast<uint8_t>(kind), static_cast<uint8_t>(kind >> 8), 0xAA};
    ByteReader tagged(word);
    ASSERT_TRUE(read.Read(tagged));
    EXPECT_EQ(read.kind(), kind);
    EXPECT_EQ(tagged.rest().size(), 1u);
    EXPECT_EQ(WrittenBytes(read), Bytes(word.begin(), word.begin() + 2));
  }
}

}  // namespace
}  // namespace crv
