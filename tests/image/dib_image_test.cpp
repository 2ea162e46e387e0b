/*
 * Tests CDibImage from single pixels up to files exchanged with netpbm. Image fills a bitmap of a
 * given size and depth with repeatable random bytes; the tests change it, write it out or convert
 * it, and compare the result with a slower pixel-by-pixel model, with the bytes they started from
 * or with what another program decodes. Rows are stored bottom first and padded to four bytes,
 * which the byte offsets in the checks rely on. Pixels travel through the image's own record, the
 * packed DIB and CCachedImage.
 */
#include "image/dib_image.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "base/byte_order.h"
#include "image/cached_image.h"
#include "image/patterns.h"
#include "support/test_files.h"

namespace crv {
namespace {

// Spreads greys evenly from 0 to 255: with 16 entries the step is 17, so entry 5 is 85. The count
// must be at least 2, because the divisor is count - 1.
std::vector<ColorRecord> GreyPalette(size_t count) {
  std::vector<ColorRecord> palette;
  for (size_t i = 0; i < count; ++i) {
    const auto v = static_cast<uint8_t>(i * 255 / (count - 1));
    palette.push_back(RgbRecord(v, v, v));
  }
  return palette;
}

CDibImage Image(int32_t width, int32_t height, int16_t bits) {
  const DibHeader header{.width = width, .height = height, .bitsPerPixel = bits};
  const auto palette = GreyPalette(bits == 24 ? 2 : size_t{1} << std::min<int16_t>(bits, 8));
  // Each row is rounded up to whole 32-bit words: 37 pixels at one bit give (37 + 31) / 32 = 2
  // words, or 8 bytes. The division has to come before the multiplication by 4.
  std::vector<uint8_t> pixels(static_cast<size_t>((bits * width + 31) / 32 * 4 * height));
  // The fixed seed makes two calls with the same arguments return the same pixels;
  // FourBitRectanglesTouchOnlyTheirNibbles compares one such image with the bytes of another.
  std::mt19937 random(7);
  for (auto& byte : pixels) byte = static_cast<uint8_t>(random());
  return CDibImage(header, bits == 24 ? nullptr : palette.data(), pixels);
}

TEST(DibImage, PixelsAreReadInTheirStoredLayout) {
  CDibImage rgb = Image(2, 2, 24);
  // This is a copy, so the edits reach the image through SetBits. Two 24-bit pixels take 6 bytes,
  // padded to 8, which puts row 0 at offset 8.
  auto bits = rgb.bits();
  // Row 0 is stored last; its first pixel is blue 10, green 20, red 30.
  bits[8] = 0x10, bits[9] = 0x20, bits[10] = 0x30;
  ASSERT_TRUE(rgb.SetBits(bits));
  EXPECT_EQ(ColorToRGB(rgb.GetPixel({0, 0})), (RgbColor{0x30, 0x20, 0x10}));
  EXPECT_EQ(rgb.GetPixel({2, 0}), kWhiteColor);
  EXPECT_EQ(rgb.GetPixel({0, -1}), kWhiteColor);

  CDibImage compressed(
      {.width = 2, .height = 2, .bitsPerPixel = 8, .compression = 1, .imageSize = 3},
      GreyPalette(256).data(), std::vector<uint8_t>{255, 255, 255});
  // Pixels of a compressed image cannot be addressed one by one: inside the bounds they read as a
  // zero record, and SetPixel refuses them.
  EXPECT_EQ(compressed.GetPixel({0, 0}), ColorRecord{});
  EXPECT_FALSE(compressed.SetPixel({0, 0}, kWhiteColor));

  // One bit ignores the palette; writing goes by grey.
  CDibImage mono = Image(9, 1, 1);
  ASSERT_TRUE(mono.SetPalette(std::vector{kRedColor, kBlueColor}, 0));
  // Pixel 8 is the high bit of the second byte. Equal parts of 1 have a grey above zero and set
  // it; red 1 alone rounds down to grey 0 and clears it.
  ASSERT_TRUE(mono.SetPixel({8, 0}, RgbRecord(1, 1, 1)));
  EXPECT_EQ(mono.bits()[1] & 0x80, 0x80);
  EXPECT_EQ(mono.GetPixel({8, 0}), kWhiteColor);
  ASSERT_TRUE(mono.SetPixel({8, 0}, RgbRecord(1, 0, 0)));
  EXPECT_EQ(mono.bits()[1] & 0x80, 0);
  EXPECT_EQ(mono.GetPixel({8, 0}), kBlackColor);
}

TEST(DibImage, FourBitRectanglesTouchOnlyTheirNibbles) {
  const struct {
    LongRect rect;
    uint8_t changed;  // bits of byte 1 that change
  } cases[] = {{{2, 0, 2, 0}, 0xF0}, {{2, 0, 3, 0}, 0xFF}, {{3, 0, 3, 0}, 0x0F}};
  // The even pixel of a pair is in the high nibble, so pixels 2 and 3 share byte 1, and a
  // rectangle that starts or ends between them has to keep the other half.
  for (const auto& [rect, changed] : cases) {
    CDibImage filled = Image(8, 1, 4);
    const auto before = filled.bits();
    filled.FillRect(rect, kWhiteColor);
    EXPECT_EQ(filled.bits()[1] & changed, 0xFF & changed) << rect.left << rect.right;
    EXPECT_EQ(filled.bits()[1] & ~changed & 0xFF, before[1] & ~changed & 0xFF);
    for (size_t i : {0, 2, 3}) EXPECT_EQ(filled.bits()[i], before[i]);

    CDibImage inverted = Image(8, 1, 4);
    inverted.InvertRect(rect);
    // The grey ramp is symmetric, so the complement of entry k is entry 15 - k.
    EXPECT_EQ((inverted.bits()[1] ^ before[1]) & ~changed & 0xFF, 0);
    // Taking k from 15 flips the four bits of k, as 5 (0101) becomes 10 (1010), so the XOR equals
    // the mask.
    EXPECT_EQ((inverted.bits()[1] ^ before[1]) & changed, changed);
  }
}

// Each rectangle operation against the same change made pixel by pixel.
TEST(DibImage, RectanglesMatchTheirPixels) {
  std::mt19937 random(3);
  for (const int16_t bits : {1, 4, 8, 24}) {
    for (int trial = 0; trial < 40; ++trial) {
      // Horizontal values run from -3 to 41 and vertical ones from -3 to 8, so rectangles can
      // cross the edges of the 37 by 7 image, miss it or come out reversed.
      const auto at = [&](int32_t n) { return static_cast<int32_t>(random() % n) - 3; };
      const LongRect rect{at(45), at(12), at(45), at(12)};
      const ColorRecord color = RgbRecord(static_cast<uint8_t>(random()), 90, 17);
      CDibImage image = Image(37, 7, bits);
      CDibImage filled = image, inverted = image;
      filled.FillRect(rect, color);
      inverted.InvertRect(rect);
      for (int32_t y = 0; y < 7; ++y) {
        for (int32_t x = 0; x < 37; ++x) {
          const bool inside =
              x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
          // The models start from the unchanged image and alter a single pixel. Comparing colours
          // as read back lets SetPixel settle which palette entry stands for a colour.
          CDibImage expectFill = image, expectInvert = image;
          if (inside) {
            ASSERT_TRUE(expectFill.SetPixel({x, y}, color));
            ASSERT_TRUE(expectInvert.SetPixel({x, y}, InvertColor(image.GetPixel({x, y}))));
          }
          ASSERT_EQ(filled.GetPixel({x, y}), expectFill.GetPixel({x, y})) << bits << " " << x;
          ASSERT_EQ(inverted.GetPixel({x, y}), expectInvert.GetPixel({x, y})) << bits << " " << x;
        }
      }
      // A reversed rectangle must leave the stored bytes alone, padding included.
      if (rect.right < rect.left || rect.bottom < rect.top) {
        EXPECT_EQ(filled.bits(), image.bits());
        EXPECT_EQ(inverted.bits(), image.bits());
      }
    }
  }
}

TEST(DibImage, LargeRgbImagesFillAndInvertThroughout) {
  CDibImage image = Image(1000, 100, 24);
  image.FillRect({0, 0, 999, 99}, RgbRecord(1, 2, 3));
  // The rectangle is cut to the image; (499, 99) and (999, 49) lie just left of it and just above
  // it. Rows of 1000 pixels take 3000 bytes and need no padding.
  image.InvertRect({500, 50, 2000, 2000});
  EXPECT_EQ(image.bits().size(), 300'000u);
  EXPECT_EQ(ColorToRGB(image.GetPixel({499, 99})), (RgbColor{1, 2, 3}));
  EXPECT_EQ(ColorToRGB(image.GetPixel({999, 99})), (RgbColor{254, 253, 252}));
  EXPECT_EQ(ColorToRGB(image.GetPixel({999, 49})), (RgbColor{1, 2, 3}));
}

TEST(DibImage, PatternsAreEightByEightOneBitImages) {
  CDibImage pattern;
  ASSERT_TRUE(pattern.MakePattern(10, kRedColor, kBlueColor));
  EXPECT_EQ(pattern.palette(), (std::vector{kRedColor, kBlueColor}));
  EXPECT_EQ(pattern.bits(),
            (std::vector<uint8_t>{0xAA, 0, 0, 0, 0xAA, 0, 0, 0, 0xAA, 0, 0, 0, 0xAA, 0, 0, 0,
                                  0xAA, 0, 0, 0, 0xAA, 0, 0, 0, 0xAA, 0, 0, 0, 0xAA, 0, 0, 0}));
  ASSERT_TRUE(pattern.MakePattern(7, kRedColor, kBlueColor));
  EXPECT_EQ(pattern.bits()[28], 0x01);  // the top row is stored last
  EXPECT_EQ(pattern.bits()[0], 0xFF);
  EXPECT_FALSE(pattern.MakePattern(32, kRedColor, kBlueColor));
}

TEST(DibImage, PackedDibsTakeTheWholeColourTable) {
  std::vector<uint8_t> dib(40 + 256 * 4 + 4, 0);
  // Header size 40, width, height and planes 1, 8 bits a pixel and 16 colours used. The table
  // still has 256 entries, and the pixel below uses entry 200, beyond those 16.
  dib[0] = 40, dib[4] = 1, dib[8] = 1, dib[12] = 1, dib[14] = 8, dib[32] = 16;
  for (size_t i = 0; i < 256; ++i) dib[40 + 4 * i + 2] = static_cast<uint8_t>(i);  // red
  dib[40 + 1024] = 200;
  CDibImage image;
  ASSERT_TRUE(image.FromPackedDib(dib));
  EXPECT_EQ(image.palette().size(), 256u);
  EXPECT_EQ(image.header().colorsUsed, 16);
  EXPECT_EQ(ColorToRGB(image.GetPixel({0, 0})), (RgbColor{200, 0, 0}));
  EXPECT_EQ(image.ToPackedDib(false), dib);
  EXPECT_EQ(image.ToPackedDib(true)->size(), 40u + 1024);
  dib.pop_back();
  EXPECT_FALSE(image.FromPackedDib(dib));
  EXPECT_EQ(image.width(), 0);
}

TEST(DibImage, RecordsRoundTripAndTruncationsFail) {
  for (const int16_t bits : {1, 4, 8, 24}) {
    const CDibImage image = Image(7, 3, bits);
    ByteWriter writer;
    ASSERT_TRUE(image.Write(writer));
    EXPECT_EQ(writer.bytes().size(), image.GetStreamSize());
    CDibImage read;
    ByteReader reader(writer.bytes());
    ASSERT_TRUE(read.Read(reader));
    EXPECT_TRUE(read.IsEqual(image));
    ByteWriter rewritten;
    ASSERT_TRUE(read.Write(rewritten));
    EXPECT_EQ(rewritten.bytes(), writer.bytes());
    for (size_t n = 0; n < writer.bytes().size(); ++n) {
      ByteReader cut(std::span(writer.bytes()).first(n));
      ASSERT_FALSE(read.Read(cut)) << bits << " " << n;
      // On the first pass read still holds the good image, so width 0 shows that a failed Read
      // clears it.
      ASSERT_EQ(read.width(), 0);
    }
  }
  const CDibImage empty;
  ByteWriter writer;
  ASSERT_TRUE(empty.Write(writer));
  EXPECT_EQ(writer.bytes(), std::vector<uint8_t>(28, 0));
  CDibImage read = Image(2, 2, 8);
  ByteReader reader(writer.bytes());
  ASSERT_TRUE(read.Read(reader));
  EXPECT_TRUE(read.IsEqual(empty));
}

TEST(DibImage, AHandWrittenRecordGivesItsPixels) {
  // The header takes 28 bytes, each colour 7 and each row 4, which makes 50. The bottom row 0x40
  // lights (1, 1) and the top row 0x80 lights (0, 0).
  const std::vector<uint8_t> record = {
      2,    0,    0, 0, 2,    0,    0,   0, 1, 0, 0, 0, 0, 0, 0, 0,  // 2 x 2, one bit, uncompressed
      0x13, 0x0B, 0, 0, 0x13, 0x0B, 0,   0, 0, 0, 0, 0,              // 2835 pixels per metre
      0,    0,    0, 0, 0,    0,    0,                               // black
      0,    0,    0, 0, 255,  255,  255,                             // white
      0x40, 0,    0, 0, 0x80, 0,    0,   0};                         // rows bottom first
  CDibImage image;
  ByteReader reader(record);
  ASSERT_TRUE(image.Read(reader));
  EXPECT_TRUE(reader.rest().empty());
  EXPECT_EQ(image.header().xResolution, 2835);
  EXPECT_EQ(image.GetPixel({0, 0}), kWhiteColor);
  EXPECT_EQ(image.GetPixel({1, 0}), kBlackColor);
  EXPECT_EQ(image.GetPixel({0, 1}), kBlackColor);
  EXPECT_EQ(image.GetPixel({1, 1}), kWhiteColor);
  ByteWriter writer;
  ASSERT_TRUE(image.Write(writer));
  EXPECT_EQ(writer.bytes(), record);
  EXPECT_EQ(image.GetStreamSize(), record.size());
}

// Whatever a damaged record reads as must draw and convert safely.
TEST(DibImage, MutatedRecordsThatReadStaySafe) {
  SetRasterCacheOptions(nullptr, 100, 256);
  std::mt19937 random(11);
  for (const int16_t bits : {1, 4, 8, 24}) {
    ByteWriter writer;
    ASSERT_TRUE(Image(5, 3, bits).Write(writer));
    for (int trial = 0; trial < 200; ++trial) {
      auto bytes = writer.bytes();
      // The header fills the first 28 bytes, so the damage falls on sizes, depth and the like and
      // not on the palette or pixels.
      bytes[random() % 28] = static_cast<uint8_t>(random());
      CDibImage image;
      ByteReader reader(bytes);
      if (!image.Read(reader)) continue;
      image.FillRect({-1, -1, 40, 40}, kRedColor);
      image.InvertRect({1, 1, 3, 2});
      for (int32_t x = -1; x < 7; ++x) (void)image.SetPixel({x, 1}, image.GetPixel({x, 0}));
      const auto dib = image.ToPackedDib(false);
      // A record that Read accepted must also pack; the two conversions after it may refuse.
      ASSERT_TRUE(dib);
      CCachedImage cached;
      (void)cached.FromDibImage(image);
      CDibImage again;
      (void)again.FromPackedDib(*dib);
    }
  }
}

TEST(DibImage, RecordsWithUnsoundHeadersFail) {
  const struct {
    DibHeader header;
  } cases[] = {
      {{.width = -1, .height = 2, .bitsPerPixel = 24}},
      {{.width = 2, .height = -2, .bitsPerPixel = 24}},
      {{.width = 2, .height = 2, .bitsPerPixel = 2}},
      {{.width = 2, .height = 2, .bitsPerPixel = 24, .imageSize = 15}},  // stride 8
      {{.width = 2, .height = 2, .bitsPerPixel = 24, .imageSize = -16}},
      {{.width = 0x7FFFFFFF, .height = 0x7FFFFFFF, .bitsPerPixel = 24}},
  };
  for (const auto& [h] : cases) {
    ByteWriter writer;
    ASSERT_TRUE(writer.WriteFields(h.width, h.height, h.bitsPerPixel, h.compression, h.imageSize,
                                   h.xResolution, h.yResolution, h.colorsUsed, h.colorsImportant));
    // A 2 by 2 image at 24 bits needs 16 pixel bytes, so with 64 behind the header such a case
    // does not fail for want of pixels.
    ASSERT_TRUE(writer.WriteBytes(std::vector<uint8_t>(64, 0)));
    CDibImage read;
    ByteReader reader(writer.bytes());
    EXPECT_FALSE(read.Read(reader)) << h.width << " " << h.bitsPerPixel << " " << h.imageSize;
  }
}

TEST(DibImage, CachedImagesConvertBothWays) {
  for (const int16_t bits : {1, 4, 8, 24}) {
    // A width of 33 leaves padding at each depth: 5, 17, 33 and 99 bytes become 8, 20, 36 and 100.
    const CDibImage image = Image(33, 5, bits);
    CCachedImage cached;
    ASSERT_TRUE(cached.FromDibImage(image)) << bits;
    EXPECT_EQ(cached.width(), 33);
    const auto back = cached.ToDibImage();
    ASSERT_TRUE(back) << bits;
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 33; ++x)
        ASSERT_EQ(ColorToRGB(back->GetPixel({x, y})), ColorToRGB(image.GetPixel({x, y})))
            << bits << " " << x << "," << y;
  }
  // The table written is always whole, whatever "colours used" says.
  CDibImage fewer = Image(3, 2, 8);
  // The header claims 16 colours while the palette passed has 256, and the random pixels may use
  // entries beyond the 16.
  CDibImage header({.width = 3, .height = 2, .bitsPerPixel = 8, .colorsUsed = 16},
                   fewer.palette().data(), fewer.bits());
  CCachedImage cached;
  ASSERT_TRUE(cached.FromDibImage(header));
  EXPECT_EQ(ColorToRGB(cached.GetPixel({2, 1})), ColorToRGB(header.GetPixel({2, 1})));
}

// netpbm writes and reads the files; its table lengths match ours at 4 and 24 bits.
TEST(DibImage, NetpbmBitmapsReadAndWriteTheSamePixels) {
  constexpr size_t kFileHeaderBytes = 14;
  const TemporaryFolder folder;
  std::mt19937 random(5);
  for (const int bits : {4, 24}) {
    // Odd widths end a 4-bit row in the middle of a byte and give 24-bit rows that need padding:
    // 3, 21 and 99 bytes.
    for (const int32_t width : {1, 7, 33}) {
      std::vector<RgbColor> colors(16);
      for (auto& c : colors)
        c = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
             static_cast<uint8_t>(random())};
      std::string ppm = "P6\n" + std::to_string(width) + " 3\n255\n";
      std::vector<RgbColor> pixels;
      for (int32_t i = 0; i < width * 3; ++i) {
        const RgbColor c =
            bits == 4 ? colors[random() % 16] : RgbColor{static_cast<uint8_t>(random()), 9, 200};
        pixels.push_back(c);
        ppm += {static_cast<char>(c.red), static_cast<char>(c.green), static_cast<char>(c.blue)};
      }
      WriteWholeFile(folder / "in.ppm", ppm);
      ASSERT_EQ(RunCommand("ppmtobmp -bpp " + std::to_string(bits) + " '" + (folder / "in.ppm") +
                           "' > '" + (folder / "in.bmp") + "' 2>/dev/null")
                    .status,
                0);
      const Bytes file = ReadWholeFile(folder / "in.bmp");
      ASSERT_GT(file.size(), kFileHeaderBytes);
      CDibImage image;
      // Behind its 14-byte file header, a BMP file is a packed DIB.
      ASSERT_TRUE(image.FromPackedDib(std::span(file).subspan(kFileHeaderBytes))) << bits;
      for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < width; ++x)
          ASSERT_EQ(ColorToRGB(image.GetPixel({x, y})), pixels[size_t(y * width + x)])
              << bits << " bits, width " << width << " at " << x << ", " << y;

      const auto dib = image.ToPackedDib(false);
      ASSERT_TRUE(dib);
      Bytes written(kFileHeaderBytes, 0);
      written[0] = 'B', written[1] = 'M';
      StoreLittle(written.data() + 2, uint32_t(kFileHeaderBytes + dib->size()));
      // The offset of the pixels: 14 + 40 + 4 * 16 = 118 for a table of 16 entries.
      StoreLittle(written.data() + 10,
                  uint32_t(kFileHeaderBytes + 40 + 4 * size_t(image.GetPaletteSize())));
      written.insert(written.end(), dib->begin(), dib->end());
      WriteWholeFile(folder / "out.bmp", written);
      // Passing through ppmtoppm gives a PPM whatever kind of map bmptopnm chooses, so the bytes
      // can be compared with the source. A pipeline reports the status of its last command, so a
      // failed decode shows up in the output.
      const auto decoded =
          RunCommand("bmptopnm '" + (folder / "out.bmp") + "' 2>/dev/null | ppmtoppm");
      ASSERT_EQ(decoded.status, 0);
      EXPECT_EQ(decoded.output, ppm) << bits << " bits, width " << width;
    }
  }
}

}  // namespace
}  // namespace crv
