/*
 * Exercises the image classes on top of strip bitmaps: stream records, conversion to and from
 * DIBs, cached images and GDI bitmaps, drawing, transparency and contour tracing. Expected bytes
 * come from a record put together by hand and expected pixels from a computable DIB pattern, so
 * the checks do not rest on Read and Write merely agreeing with each other. CVbmImage is tested
 * directly and through CImageRef, which puts a two-byte kind before the record and passes calls on
 * to the image it holds. The bool given to CVbmImage's constructor with another image chooses
 * between copying it and moving it out of its source.
 */
#include "image/vbm_image.h"

#include <gtest/gtest.h>

#include "base/byte_order.h"
#include "image/image_ref.h"
#include "support/test_files.h"

namespace crv {
namespace {

constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

uint32_t Ref(const ColorRecord& color) { return GetColorRef(color); }
ColorRecord ColorOf(uint32_t colorRef) {
  ColorRecord color{};
  SetColorFromColorRef(colorRef, color);
  return color;
}

// A DIB of `bits` bits whose pixel (x, y) is index (x + 2y) mod the palette size, or for 24
// bits the colour x | y << 8 | 0x80 << 16.
CDibImage PatternDib(int16_t bits, int32_t width, int32_t height) {
  CDibImage dib({.width = width, .height = height, .bitsPerPixel = bits}, nullptr, {});
  (void)dib.SetBits({});
  const size_t size = static_cast<size_t>(dib.GetPaletteSize());
  std::vector<ColorRecord> palette;
  // Green runs down from 255 without repeating, so no two entries are equal even where red wraps
  // (7 x 37 = 259 gives 3). SetPixel is given a colour, and a duplicate entry would leave it open
  // which index is meant.
  for (size_t i = 0; i < size; ++i)
    palette.push_back(RgbRecord(uint8_t(i * 37), uint8_t(255 - i), uint8_t(i * 11)));
  if (size) {
    EXPECT_TRUE(dib.SetPalette(palette, 0));
  }
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const ColorRecord color =
          size ? palette[size_t(x + 2 * y) % size] : RgbRecord(uint8_t(x), uint8_t(y), 0x80);
      EXPECT_TRUE(dib.SetPixel({x, y}, color));
    }
  return dib;
}

Bytes Written(const CVbmImage& image) {
  ByteWriter writer;
  EXPECT_TRUE(image.Write(writer));
  return writer.bytes();
}

// A kind-5 record of a 3 x 2 four-bit image with two palette colours set, by hand.
Bytes HandRecord(bool withBackground) {
  // Field offsets, which the tests below use as bare numbers: data size 0, width 4, height 8,
  // planes 12, bits 13, bytes per row 14, background 18, palette 22, rows 86, for 90 bytes in all.
  // Without a background the later fields move up by 4.
  Bytes r;
  const auto put32 = [&r](uint32_t v) {
    for (int i = 0; i < 4; ++i) r.push_back(uint8_t(v >> 8 * i));
  };
  put32(4);  // data size: 2 rows of 2 bytes
  put32(3);
  put32(2);
  r.push_back(1);
  r.push_back(4);
  put32(2);
  if (withBackground) put32(0x00102030);
  // Entries 1 and 2 are the red and blue that the pixels use. The rest are greys, and entry 15 is
  // black again because 15 % 15 is 0.
  for (uint32_t i = 0; i < 16; ++i) put32(i == 1 ? kRed : i == 2 ? kBlue : 0x111111 * (i % 15));
  // Two pixels share a byte, the left one in the high half: 0x12 0x10 is red, blue, red and half a
  // byte of padding, and 0x21 0x00 is blue, red, black.
  for (const uint8_t b : {0x12, 0x10, 0x21, 0x00}) r.push_back(b);
  return r;
}

TEST(VbmImage, AHandWrittenRecordGivesItsPixelsAndWritesBackTheSame) {
  const Bytes record = HandRecord(true);
  ByteReader reader(record);
  CVbmImage image;
  ASSERT_TRUE(image.Read(reader));
  EXPECT_TRUE(reader.rest().empty());
  EXPECT_EQ(image.width(), 3);
  EXPECT_EQ(image.background(), 0x00102030u);
  EXPECT_EQ(Ref(image.GetPixel({0, 0})), kRed);
  EXPECT_EQ(Ref(image.GetPixel({1, 0})), kBlue);
  EXPECT_EQ(Ref(image.GetPixel({0, 1})), kBlue);
  EXPECT_EQ(Ref(image.GetPixel({1, 1})), kRed);
  EXPECT_EQ(Ref(image.GetPixel({3, 0})), kWhite);  // outside
  EXPECT_EQ(Written(image), record);
  EXPECT_EQ(image.GetStreamSize(), record.size() - 8);
  // A cut anywhere, from no bytes at all to one byte short, must fail and leave no bitmap behind.
  for (size_t cut = 0; cut < record.size(); ++cut) {
    ByteReader truncated({record.data(), cut});
    CVbmImage damaged;
    EXPECT_FALSE(damaged.Read(truncated)) << cut;
    EXPECT_FALSE(damaged.vbm()) << cut;
  }
}

TEST(VbmImage, TheOlderRecordHasNoBackgroundAndWritesBackAsTheNewOne) {
  const Bytes old = HandRecord(false);
  Bytes withKind{4, 0};
  withKind.insert(withKind.end(), old.begin(), old.end());
  ByteReader reader(withKind);
  CImageRef handle;
  ASSERT_TRUE(handle.Read(reader));
  EXPECT_EQ(handle.kind(), IMAGE_KIND_VBM);
  ASSERT_TRUE(handle.vbm());
  EXPECT_EQ(handle.vbm()->background(), 0u);
  EXPECT_EQ(Ref(handle.GetPixel({1, 0})), kBlue);
  ByteWriter writer;
  ASSERT_TRUE(handle.Write(writer));
  Bytes expected{5, 0};
  const Bytes current = HandRecord(true);
  expected.insert(expected.end(), current.begin(), current.end());
  // The background sits 18 bytes into the record, which follows the 2-byte kind. An older record
  // reads as background 0, so the 0x00102030 of the hand-made record has to be cleared.
  StoreLittle(expected.data() + 2 + 18, uint32_t{0});
  EXPECT_EQ(writer.bytes(), expected);
}

TEST(VbmImage, DamagedRecordsFailBeforeAllocatingWhatTheyClaim) {
  const struct {
    size_t offset;
    uint32_t value;
  } cases[] = {
      {4, 0x7FFFFFFF},  // width
      {8, 40000},       // height beyond a strip bitmap
      {4, 0xFFFFFFFF},  // negative width
      {12, 0x0503},     // planes 3, bits 5: no such format
      {14, 3},          // bytes per row unlike the format's
      {0, 0x7FFFFFF0},  // data size unlike height x bytes per row
  };
  for (const auto& [offset, value] : cases) {
    Bytes record = HandRecord(true);
    // Offset 12 holds two one-byte fields, so only 16 bits are stored: 0x0503 puts 3 in planes and
    // 5 in bits. A 32-bit store would also overwrite the bytes per row at 14.
    if (offset == 12)
      StoreLittle(record.data() + offset, uint16_t(value));
    else
      StoreLittle(record.data() + offset, value);
    ByteReader reader(record);
    CVbmImage image;
    EXPECT_FALSE(image.Read(reader)) << offset;
    EXPECT_FALSE(image.vbm());
  }
  // A consistent header that claims far more rows than the stream holds.
  Bytes huge = HandRecord(true);
  // These figures agree with one another: 32767 four-bit pixels take 16384 bytes, and 32767 such
  // rows make 536854528, which still fits a signed 32-bit number. Only 4 bytes of rows follow, so
  // the read has to fail for want of data.
  StoreLittle(huge.data(), uint32_t{32767 * 16384});
  StoreLittle(huge.data() + 4, uint32_t{32767});
  StoreLittle(huge.data() + 8, uint32_t{32767});
  StoreLittle(huge.data() + 14, uint32_t{16384});
  ByteReader reader(huge);
  CVbmImage image;
  EXPECT_FALSE(image.Read(reader));
}

TEST(VbmImage, AnEmptyImageIsFourBytesAndSixWithItsKind) {
  CImageRef handle;
  CVbmImage empty;
  handle.SetImage(empty, false);
  ByteWriter writer;
  ASSERT_TRUE(handle.Write(writer));
  EXPECT_EQ(writer.bytes(), (Bytes{5, 0, 0, 0, 0, 0}));
  EXPECT_EQ(handle.GetStreamSize(), 6u);
  ByteReader reader(writer.bytes());
  CImageRef back;
  ASSERT_TRUE(back.Read(reader));
  EXPECT_EQ(back.kind(), IMAGE_KIND_VBM);
  EXPECT_EQ(back.GetWidth(), 0);

  // A DIB too wide for a strip bitmap converts to an image without one, which keeps the size it
  // computed but still writes and reports only its zero data size.
  const CDibImage wide({.width = 40000, .height = 2, .bitsPerPixel = 1}, nullptr,
                       std::vector<uint8_t>(2 * 5000));
  // 40000 one-bit pixels take 5000 bytes, so the buffer holds both rows in full, and it is the
  // width above 32767 that denies the image a bitmap.
  CVbmImage none(wide);
  ASSERT_FALSE(none.vbm());
  EXPECT_NE(none.dataSize(), 0);
  handle.SetImage(none, false);
  ByteWriter second;
  ASSERT_TRUE(handle.Write(second));
  EXPECT_EQ(second.bytes(), (Bytes{5, 0, 0, 0, 0, 0}));
  EXPECT_EQ(handle.GetStreamSize(), 6u);
}

// DIB rows are padded to 4 bytes and strip rows to 2, and some of these widths make the two
// differ: 33 pixels at 8 bits take 36 bytes in one and 34 in the other. A conversion that used a
// single row length for both would shift the rows.
TEST(VbmImage, DibsOfEveryDepthComeBackUnchanged) {
  for (const int16_t bits : {1, 4, 8, 24})
    for (const int32_t width : {1, 7, 33}) {
      const CDibImage dib = PatternDib(bits, width, 3);
      const CVbmImage vbm(dib);
      ASSERT_TRUE(vbm.vbm()) << bits << " " << width;
      EXPECT_EQ(vbm.bitsPerPixel(), bits);
      for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < width; ++x)
          if (bits != 1) {
            EXPECT_EQ(Ref(vbm.GetPixel({x, y})), Ref(dib.GetPixel({x, y})))
                << bits << " " << width << " " << x << "," << y;
          }
      const auto back = vbm.ToDibImage();
      ASSERT_TRUE(back) << bits;
      EXPECT_EQ(back->bitsPerPixel(), bits);
      // The whole buffer is compared, so the row padding has to come back equal as well as the
      // pixels.
      EXPECT_EQ(back->bits(), dib.bits()) << bits << " " << width;
      ASSERT_EQ(back->palette().size(), dib.palette().size());
      for (size_t i = 0; i < dib.palette().size(); ++i)
        EXPECT_EQ(Ref(back->palette()[i]), Ref(dib.palette()[i])) << bits << " " << i;
    }
}

TEST(VbmImage, AOneBitDibsColoursSwapPlaces) {
  CDibImage dib({.width = 8, .height = 1, .bitsPerPixel = 1}, nullptr, {});
  (void)dib.SetBits({});
  const ColorRecord palette[2] = {kRedColor, kBlueColor};
  ASSERT_TRUE(dib.SetPalette(palette, 0));
  const CVbmImage vbm(dib);
  uint32_t entries[2] = {};
  ASSERT_EQ(vbm.GetPaletteEntries(entries, 0), 2u);
  // The DIB's colour 0, red, lands in entry 1, the entry a strip image uses for its 0 bits, so
  // equal bits mean equal colours on both sides. ToDibImage swaps the entries again, which gives
  // the first order back.
  EXPECT_EQ(entries[0], kBlue);
  EXPECT_EQ(entries[1], kRed);
  const auto back = vbm.ToDibImage();
  ASSERT_TRUE(back);
  EXPECT_EQ(Ref(back->palette()[0]), kRed);
  EXPECT_EQ(Ref(back->palette()[1]), kBlue);
}

TEST(VbmImage, AOneBitImageWritesAndReadsItsPixelsThroughItsPalette) {
  // Entry 1 colours the 0 bits and entry 0 the 1 bits, as the devices draw them.
  CVbmImage image(8, 1, 1, 1);
  const uint32_t entries[2] = {kBlue, kRed};
  ASSERT_EQ(image.SetPaletteEntries(entries, 0), 2u);
  const struct {
    int32_t x;
    uint32_t set, seen;
  } pixels[] = {{0, kRed, kRed}, {1, kBlue, kBlue}, {2, 0x1000F0, kRed}, {3, 0xF00010, kBlue}};
  // Colours missing from the palette go to the closer entry: 0x1000F0 is nearly red and stores 0,
  // 0xF00010 is nearly blue and stores 1.
  for (const auto& [x, set, seen] : pixels) EXPECT_TRUE(image.SetPixel({x, 0}, ColorOf(set)));
  image.FillRect({4, 0, 5, 0}, ColorOf(kBlue));
  // Pixels 0 to 3 store 0, 1, 0, 1. The fill adds 1 bits at 4 and 5, as its right edge is
  // included, and 6 and 7 stay clear.
  EXPECT_EQ(image.vbm()->Row(0)[0], 0b0101'1100);
  for (const auto& [x, set, seen] : pixels) EXPECT_EQ(Ref(image.GetPixel({x, 0})), seen) << x;
  EXPECT_EQ(Ref(image.GetPixel({5, 0})), kBlue);
  image.SetTransparent(true);
  // Transparency follows entry 0, and so the 1 bits, whatever colour that entry has; here it is
  // blue.
  EXPECT_TRUE(image.IsTransparentAt({1, 0}));
  EXPECT_FALSE(image.IsTransparentAt({0, 0}));

  // The default palette is black for the 1 bits and white for the 0 bits.
  CVbmImage plain(8, 1, 1, 1);
  EXPECT_TRUE(plain.SetPixel({0, 0}, ColorOf(kWhite)));
  EXPECT_TRUE(plain.SetPixel({1, 0}, ColorOf(0)));
  // The mask keeps pixels 0 and 1. White is stored as a clear bit and black as a set one, the
  // reverse of SetVbmPixel, which sets the bit for white. Code that mixes the two levels must
  // allow for that.
  EXPECT_EQ(plain.vbm()->Row(0)[0] & 0xC0, 0x40);
  EXPECT_EQ(Ref(plain.GetPixel({0, 0})), kWhite);
  EXPECT_FALSE(plain.SetPixel({8, 0}, ColorOf(kWhite)));
}

TEST(VbmImage, CompressedOrShortDibsGiveAnEmptyImage) {
  CDibImage compressed({.width = 4, .height = 4, .bitsPerPixel = 8, .compression = 1}, nullptr,
                       std::vector<uint8_t>(16));
  EXPECT_FALSE(CVbmImage(compressed).vbm());
  CDibImage shortBits({.width = 4, .height = 4, .bitsPerPixel = 8, .imageSize = 4}, nullptr,
                      std::vector<uint8_t>(4));
  // Four rows of 4 bytes need 16, and only 4 are there. The imageSize field matches the buffer, so
  // the shortage shows only when the size is worked out from width, height and depth.
  EXPECT_FALSE(CVbmImage(shortBits).vbm());
}

TEST(VbmImage, PlanarImagesBecomeDibsOfTheirDepth) {
  CVbmImage two(5, 2, 2, 1);
  ASSERT_TRUE(two.vbm());
  (void)two.SetPixel({1, 0}, RgbRecord(0xAA, 0xAA, 0xAA));  // entry 2 of the four greys
  const auto wide = two.ToDibImage();
  ASSERT_TRUE(wide);
  // The four colours of two planes become direct colours in a 24-bit DIB, not indexes.
  EXPECT_EQ(wide->bitsPerPixel(), 24);
  EXPECT_EQ(Ref(wide->GetPixel({1, 0})), 0xAAAAAAu);

  CVbmImage three(5, 2, 3, 1);
  const uint32_t colours[8] = {0x010203, 0x111111, 0x222222, 0x333333,
                               0x444444, 0x555555, 0x666666, 0x123456};
  ASSERT_EQ(three.SetPaletteEntries(colours, 0), 8u);
  (void)three.SetPixel({2, 1}, RgbRecord(0x56, 0x34, 0x12));
  const auto four = three.ToDibImage();
  ASSERT_TRUE(four);
  // Eight colours need 3 bits, and 4 is the smallest of the depths 1, 4, 8 and 24 that can hold
  // them as indexes.
  EXPECT_EQ(four->bitsPerPixel(), 4);
  EXPECT_EQ(Ref(four->GetPixel({2, 1})), 0x123456u);
  EXPECT_EQ(Ref(four->GetPixel({0, 0})), 0x010203u);
}

TEST(VbmImage, MovingEmptiesTheSourceAndCopiesCompareByRows) {
  CVbmImage image(6, 3, 1, 8);
  (void)image.SetPixel({5, 2}, RgbRecord(9, 9, 9));
  CVbmImage copy(image, false);
  EXPECT_TRUE(copy.IsEqual(image));
  copy.vbm()->Row(2)[5] = 10;
  EXPECT_FALSE(copy.IsEqual(image));
  CVbmImage moved(image, true);
  // A move resets the source's size and data size as well as taking its bitmap, so the source can
  // still be queried as an empty image.
  EXPECT_EQ(image.width(), 0);
  EXPECT_EQ(image.height(), 0);
  EXPECT_EQ(image.dataSize(), 0);
  EXPECT_FALSE(image.vbm());
  EXPECT_EQ(moved.dataSize(), 18);
  EXPECT_FALSE(moved.IsEqual(image));
}

TEST(VbmImage, OnlyFlaggedMonochromeImagesHaveTransparentPixels) {
  // The pixels in entry 0, black, are the set bits; a fresh image is all clear bits, white.
  CVbmImage mono(4, 1, 1, 1);
  (void)mono.SetPixel({2, 0}, kBlackColor);
  EXPECT_FALSE(mono.IsTransparentAt({2, 0}));
  mono.SetTransparent(true);
  EXPECT_TRUE(mono.IsTransparentAt({2, 0}));
  EXPECT_FALSE(mono.IsTransparentAt({0, 0}));
  EXPECT_FALSE(mono.IsTransparentAt({4, 0}));
  CImageRef handle(mono, false);
  EXPECT_TRUE(handle.IsTransparentAt({2, 0}));
  EXPECT_EQ(handle.GetPlanes(), 1);
  EXPECT_TRUE(handle.IsMonochrome());
}

TEST(VbmImage, FillAndInvertStayInsideTheImage) {
  CImageRef handle;
  CVbmImage image(4, 4, 1, 24);
  handle.SetImage(image, true);
  // The right and bottom edges belong to a rectangle, and this one is cut to pixels 0 to 3 in both
  // directions.
  handle.FillRect({-10, -10, 5, 5}, kRedColor);
  for (const LongPoint p : {LongPoint{0, 0}, LongPoint{3, 3}})
    EXPECT_EQ(Ref(handle.GetPixel(p)), kRed);
  handle.FillRect({4, 0, 8, 3}, kBlueColor);  // touches the far edge only
  EXPECT_EQ(Ref(handle.GetPixel({3, 0})), kRed);
  EXPECT_EQ(Ref(handle.GetPixel({4, 0})), kWhite);
  EXPECT_EQ(Ref(handle.GetPixel({-1, 0})), kWhite);
  // Covers pixels 1 and 2 of row 1. Red, 0x0000FF, inverts to 0xFFFF00, and pixel 3 shows where
  // the rectangle stops.
  handle.InvertRect({1, 1, 2, 1});
  EXPECT_EQ(Ref(handle.GetPixel({1, 1})), 0xFFFF00u);
  EXPECT_EQ(Ref(handle.GetPixel({3, 1})), kRed);
  EXPECT_EQ(Ref(handle.GetPixel({2, 1})), 0xFFFF00u);
}

TEST(VbmImage, CachedImagesGiveTheirRowsAndPalettes) {
  const CDibImage dib = PatternDib(8, 5, 4);
  CCachedImage cached;
  ASSERT_TRUE(cached.FromDibImage(dib));
  const CVbmImage vbm(cached);
  ASSERT_TRUE(vbm.vbm());
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 5; ++x)
      EXPECT_EQ(Ref(vbm.GetPixel({x, y})), Ref(dib.GetPixel({x, y}))) << x << "," << y;
  const CImageRef handle(cached, false);
  const auto converted = handle.ToVbmImage();
  ASSERT_TRUE(converted);
  EXPECT_TRUE(converted->IsEqual(vbm));
}

TEST(ImageRef, GdiBitmapsConvertThroughStripBitmaps) {
  CGdiBitmapImage bitmap(9, 3, 1, 24, nullptr);
  ASSERT_TRUE(bitmap.bitmap());
  bitmap.FillRect({0, 0, 8, 2}, kWhiteColor);
  bitmap.SetPixel({4, 1}, kRedColor);
  CImageRef handle(bitmap, false);
  EXPECT_EQ(handle.kind(), IMAGE_KIND_GDIBITMAP);
  EXPECT_EQ(handle.GetWidth(), 9);
  EXPECT_EQ(handle.GetBitsPerPixel(), 24);
  EXPECT_EQ(Ref(handle.GetPixel({4, 1})), kRed);
  EXPECT_EQ(Ref(handle.GetPixel({9, 1})), kWhite);  // the far edge reaches no pixel
  const auto dib = handle.ToDibImage();
  ASSERT_TRUE(dib);
  EXPECT_EQ(Ref(dib->GetPixel({4, 1})), kRed);
  EXPECT_EQ(Ref(dib->GetPixel({0, 0})), kWhite);
  const auto vbm = handle.ToVbmImage();
  ASSERT_TRUE(vbm);
  EXPECT_EQ(Ref(vbm->GetPixel({4, 1})), kRed);
  EXPECT_FALSE(handle.ToCachedImage());
  EXPECT_TRUE(handle.ToGdiBitmapImage());
  // Never streamed: the kind word alone, and read back without an image.
  ByteWriter writer;
  ASSERT_TRUE(handle.Write(writer));
  EXPECT_EQ(writer.bytes(), (Bytes{1, 0}));
  ByteReader reader(writer.bytes());
  CImageRef back;
  ASSERT_TRUE(back.Read(reader));
  // The kind survives but the picture does not, so code that reads such a handle back has to
  // expect a width of 0.
  EXPECT_EQ(back.kind(), IMAGE_KIND_GDIBITMAP);
  EXPECT_EQ(back.GetWidth(), 0);
}

TEST(ImageRef, OnlyMonochromeDibsBecomeGdiBitmaps) {
  const CDibImage eight = PatternDib(8, 4, 4);
  CDibImage copy = eight;
  EXPECT_FALSE(CImageRef(copy, false).ToGdiBitmapImage());
  CDibImage mono = PatternDib(1, 12, 5);
  const auto bitmap = CImageRef(mono, false).ToGdiBitmapImage();
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->width(), 12);
  EXPECT_EQ(bitmap->height(), 5);
  CVbmImage vbm(4, 4, 1, 1);
  // Depth is not the only condition: a one-bit strip image gives no GDI bitmap either.
  EXPECT_FALSE(CImageRef(vbm, false).ToGdiBitmapImage());
  EXPECT_FALSE(CImageRef(vbm, false).IsEqual(CImageRef(mono, false)));
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

TEST(VbmImage, MutatedRecordsThatReadAlsoConvertAndDraw) {
  const Bytes record = HandRecord(true);
  int read = 0;
  for (size_t at = 0; at < 22; ++at)
    for (const uint8_t value : {0x00, 0x01, 0x02, 0x03, 0x08, 0x18, 0x20, 0x7F, 0x80, 0xFF}) {
      Bytes mutated = record;
      mutated[at] = value;
      ByteReader reader(mutated);
      CVbmImage image;
      // Read can succeed without giving a bitmap: a 0 in the first byte makes the data size zero,
      // which stands for an empty image. Such a record has nothing to convert or draw.
      if (!image.Read(reader) || !image.vbm()) continue;
      ++read;
      const auto dib = image.ToDibImage();
      ASSERT_TRUE(dib) << at << " " << int(value);
      const CVbmImage back(*dib);
      EXPECT_EQ(back.width(), image.width());
      image.FillRect({-5, -5, 100, 100}, kRedColor);
      image.InvertRect({0, 0, 1, 1});
      (void)image.GetPixel({1, 1});
      ByteWriter writer;
      EXPECT_TRUE(image.Write(writer));
    }
  // Changes to the four background bytes leave the sizes and format intact, so a fair number of
  // records should get this far. Without a floor the loop could pass while refusing them all.
  EXPECT_GT(read, 20);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

TEST(ImageRef, EveryKindTracesThroughAStripBitmap) {
  // A white 5 x 5 DIB with a black 3 x 3 square in the middle.
  CDibImage dib({.width = 5, .height = 5, .bitsPerPixel = 24}, nullptr, {});
  (void)dib.SetBits({});
  dib.FillRect({0, 0, 4, 4}, kWhiteColor);
  dib.FillRect({1, 1, 3, 3}, kBlackColor);
  std::vector<std::vector<LongPoint>> outlines;
  ContourTraceOptions options;
  options.callback = [&](std::span<const LongPoint> outline, const ColorRecord&,
                         const ColorRecord&) {
    // The points are copied because a span does not own what it refers to, and outlines is read
    // after the trace has returned.
    outlines.emplace_back(outline.begin(), outline.end());
    return true;
  };
  options.areaColor = kBlackColor;
  // The outline runs through the square's own outer pixels, 1 to 3, not along their far edges at
  // 4, and ends by repeating its first point.
  const std::vector<LongPoint> border{{1, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 1}};
  for (const bool asStrip : {false, true}) {
    outlines.clear();
    CImageRef handle(dib, false);
    if (asStrip) {
      CVbmImage strip(dib);
      handle.SetImage(strip, true);
    }
    EXPECT_EQ(handle.TraceContours(options), 1) << asStrip;
    // One area is counted although the callback ran twice, so the return value is not the number
    // of outlines.
    ASSERT_EQ(outlines.size(), 2u) << asStrip;
    EXPECT_EQ(outlines[0], border) << asStrip;
    outlines.clear();
    // The start lies in the white border, left of the square's middle row, and the first outline
    // still begins at the square's corner.
    EXPECT_EQ(handle.TraceContourAt({0, 2}, options), 1) << asStrip;
    ASSERT_FALSE(outlines.empty());
    EXPECT_EQ(outlines[0].front(), (LongPoint{1, 1}));
  }
  // Only handles with no image to convert answer -1.
  EXPECT_EQ(CImageRef().TraceContours(options), -1);
  CVbmImage empty;
  // An image without a bitmap finds 0 areas, unlike the handle above, which holds no image at all.
  EXPECT_EQ(CImageRef(empty, false).TraceContours(options), 0);
}

}  // namespace
}  // namespace crv
