/*
 * Checks the conversion between device-independent bitmaps and raster images in both directions.
 * Random pictures go through Netpbm's own converters, so the reader and writer are each judged by
 * an outside program and not merely by each other. Bitmaps built byte by byte then pin down table
 * order, bit order, padding, resolution and refusal of damaged headers. The functions under test
 * work on a block that starts at the info header, so the tests strip or add the file header
 * themselves.
 */
#include "image/store/raster_dib.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "base/byte_order.h"
#include "image/store/pixel_ops.h"
#include "support/test_files.h"

namespace crv {
namespace {

// A .bmp file puts this header before the block that DibToRasterImage reads and RasterImageToDib
// returns.
constexpr size_t kFileHeaderBytes = 14;

struct RgbPicture {
  int32_t width = 0, height = 0;
  std::vector<RgbBytes> pixels;  // top row first
};

std::string ToPpm(const RgbPicture& picture) {
  std::string ppm =
      "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
  for (const auto& p : picture.pixels) ppm.append(reinterpret_cast<const char*>(p.data()), 3);
  return ppm;
}

RgbPicture FromPpm(const std::string& bytes) {
  std::istringstream in(bytes);
  std::string magic;
  int maxValue = 0;
  RgbPicture picture;
  in >> magic >> picture.width >> picture.height >> maxValue;
  // Extraction stops right after the maximum value. The single whitespace byte that follows must
  // be dropped, or every channel would be read one byte late.
  in.get();
  EXPECT_EQ(magic, "P6");
  EXPECT_EQ(maxValue, 255);
  picture.pixels.resize(size_t(picture.width) * picture.height);
  for (auto& p : picture.pixels) in.read(reinterpret_cast<char*>(p.data()), 3);
  return picture;
}

// Draws pixels from no more colours than the depth can index, since otherwise the round trip could
// not be exact. A count of 0, used for 24 bits, means that each pixel gets its own random colour.
RgbPicture RandomPicture(int32_t width, int32_t height, int bits, std::mt19937& random) {
  std::vector<RgbBytes> colors;
  const size_t count = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 200 : 0;
  // One-bit pictures use plain black and white because a one-bit image yields just those two
  // colours.
  if (bits == 1) colors = {{0, 0, 0}, {255, 255, 255}};
  while (colors.size() < count)
    colors.push_back({uint8_t(random()), uint8_t(random()), uint8_t(random())});
  RgbPicture picture{width, height, {}};
  for (int i = 0; i < width * height; ++i)
    picture.pixels.push_back(
        count ? colors[random() % count]
              : RgbBytes{uint8_t(random()), uint8_t(random()), uint8_t(random())});
  return picture;
}

RgbBytes PixelColor(RasterImage& image, int32_t x, int32_t y) {
  const uint8_t* at = GetRasterRowExpanded(&image, x, y, false);
  if (image.type == RIT_RGB) return {at[0], at[1], at[2]};
  // An expanded one-bit pixel is a whole byte, so it is brought back to 0 or 1. For the other
  // types the byte is already the level or palette index.
  PixelValue value = image.type == RIT_MONO ? (at[0] != 0) : at[0];
  RgbBytes color{};
  EXPECT_TRUE(RasterValueToColor(&image, value, color));
  return color;
}

TEST(RasterDib, NetpbmFilesDecodeToTheSamePixelsBothWays) {
  SetRasterCacheOptions(nullptr, 100, 256);
  const TemporaryFolder folder;
  // The fixed seed gives the same pictures on each run, so a failure can be repeated.
  std::mt19937 random(111);
  // The widths leave rows that need padding to four bytes: 33 one-bit pixels take 5 bytes and are
  // stored in 8, and 7 pixels of 24 bits take 21 and are stored in 24.
  for (const int bits : {1, 4, 8, 24})
    for (const int32_t width : {1, 7, 33}) {
      const RgbPicture picture = RandomPicture(width, 5, bits, random);
      WriteWholeFile(folder / "in.ppm", ToPpm(picture));
      ASSERT_EQ(RunCommand("ppmtobmp -bpp " + std::to_string(bits) + " '" + (folder / "in.ppm") +
                           "' > '" + (folder / "in.bmp") + "' 2>/dev/null")
                    .status,
                0);
      const Bytes file = ReadWholeFile(folder / "in.bmp");
      ASSERT_GT(file.size(), kFileHeaderBytes);
      auto image = DibToRasterImage(std::span(file).subspan(kFileHeaderBytes), false);
      ASSERT_TRUE(image) << bits << " bits, width " << width;
      ASSERT_EQ(image->width, width);
      for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < width; ++x)
          ASSERT_EQ(PixelColor(*image, x, y), picture.pixels[size_t(y) * width + x])
              << bits << " bits, width " << width << " at " << x << ", " << y;

      const auto dib = RasterImageToDib(image.get(), nullptr);
      ASSERT_TRUE(dib);
      Bytes written(kFileHeaderBytes, 0);
      written[0] = 'B';
      written[1] = 'M';
      StoreLittle(written.data() + 2, uint32_t(kFileHeaderBytes + dib->size()));
      // Offset 10 says where the pixels begin: 14 + 40 bytes of headers plus four for each colour
      // counted at offset 32. With 256 colours that is 1078. The sum needs the writer to store the
      // real count, because a 0 there would point into the table.
      StoreLittle(written.data() + 10,
                  uint32_t(kFileHeaderBytes + LoadLittle<uint32_t>(dib->data() + 32) * 4 + 40));
      written.insert(written.end(), dib->begin(), dib->end());
      WriteWholeFile(folder / "out.bmp", written);
      // bmptopnm may answer with a bitmap or greymap format, and ppmtoppm turns those into the P6
      // that FromPpm expects.
      const auto decoded =
          RunCommand("bmptopnm '" + (folder / "out.bmp") + "' 2>/dev/null | ppmtoppm");
      ASSERT_EQ(decoded.status, 0);
      const RgbPicture back = FromPpm(decoded.output);
      ASSERT_EQ(back.width, width);
      EXPECT_EQ(back.pixels, picture.pixels) << bits << " bits, width " << width;
    }
}

// Builds a 40-byte info header followed by rest, which holds the colour table and the rows. Fields
// not set here stay 0, among them the compression at offset 16 and the image size at 20, so the
// reader has to work out the size from width, height and depth.
Bytes DibOf(int32_t width, int32_t height, uint16_t bits, uint32_t colorsUsed,
            std::span<const uint8_t> rest, int32_t pels = 0) {
  Bytes dib(40, 0);
  StoreLittle(dib.data(), uint32_t{40});
  StoreLittle(dib.data() + 4, width);
  StoreLittle(dib.data() + 8, height);
  StoreLittle(dib.data() + 12, uint16_t{1});
  StoreLittle(dib.data() + 14, bits);
  StoreLittle(dib.data() + 24, pels);
  StoreLittle(dib.data() + 32, colorsUsed);
  dib.insert(dib.end(), rest.begin(), rest.end());
  return dib;
}

TEST(RasterDib, HandWrittenBitmapsGiveKnownPixels) {
  SetRasterCacheOptions(nullptr, 100, 256);
  // One bit, table white then black: the bits are inverted so that set is white.
  const uint8_t mono[] = {255, 255, 255, 0, 0, 0, 0, 0, 0b10100000, 0, 0, 0};
  auto image = DibToRasterImage(DibOf(3, 1, 1, 2, mono), false);
  ASSERT_TRUE(image);
  // The stored bits 101 invert to 010. The mask keeps the three real pixels and ignores the rest
  // of the byte.
  EXPECT_EQ(GetRasterRow(image.get(), 0, 0, false)[0] & 0xE0, 0b01000000);
  // No pixels per metre were given, so the resolution falls back to 75.
  EXPECT_EQ(image->resolution, 75);
  // Four bits of odd width with a grey table give the table's levels.
  Bytes grey4;
  for (int i = 0; i < 16; ++i)
    grey4.insert(grey4.end(), {uint8_t(i * 10), uint8_t(i * 10), uint8_t(i * 10), 0});
  // The high half of a byte is the left pixel, so 0x12 0x30 gives indices 1, 2 and 3 and one
  // unused half.
  grey4.insert(grey4.end(), {0x12, 0x30, 0, 0});
  // A colour count of 0 stands for the full table of 16. 2835 pixels per metre x 0.0254 is 72 per
  // inch.
  image = DibToRasterImage(DibOf(3, 1, 4, 0, grey4, 2835), false);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->type, RIT_GRAY);
  EXPECT_EQ(image->resolution, 72);
  const uint8_t* levels = GetRasterRow(image.get(), 0, 0, false);
  EXPECT_EQ(std::vector<uint8_t>(levels, levels + 3), (std::vector<uint8_t>{10, 20, 30}));
  // Sixteen bits.
  const uint8_t words[] = {0xFF, 0x7F, 0xEF, 0x3D};
  image = DibToRasterImage(DibOf(2, 1, 16, 0, words), false);
  ASSERT_TRUE(image);
  const uint8_t* rgb = GetRasterRow(image.get(), 0, 0, false);
  EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 6),
            (std::vector<uint8_t>{255, 255, 255, 120, 120, 120}));
}

TEST(RasterDib, ImagesGiveTheirHeaderAndPaddingOfZeros) {
  SetRasterCacheOptions(nullptr, 100, 256);
  auto image = CreateRasterImage(RIT_RGB, 3, 2, 75);
  ASSERT_TRUE(image);
  GetRasterRow(image.get(), 0, 1, true)[0] = 200;
  const auto dib = RasterImageToDib(image.get(), nullptr);
  ASSERT_TRUE(dib);
  // Three pixels take 9 bytes, padded to 12 in each of the two rows. Bytes 9 to 11 of a row are
  // the padding.
  ASSERT_EQ(dib->size(), 40u + 12 * 2);
  EXPECT_EQ(LoadLittle<uint32_t>(dib->data() + 20), 24u);
  // 75 / 0.0254 is 2952.8, and the fraction is dropped.
  EXPECT_EQ(LoadLittle<int32_t>(dib->data() + 24), 2952);
  EXPECT_EQ((*dib)[40 + 2], 200);  // the bottom row first, blue green red
  EXPECT_EQ((*dib)[40 + 9], 0);
  auto cmyk = CreateRasterImage(RIT_CMYK, 2, 1, 300);
  ASSERT_TRUE(cmyk);
  // The length must be given, as the text contains zero bytes. The first pixel is red and the
  // second is full black ink.
  std::memcpy(GetRasterRow(cmyk.get(), 0, 0, true), "\x00\xFF\xFF\x00\x00\x00\x00\xFF", 8);
  // The bounds are inclusive: column 1 to column 1 is one pixel wide.
  const RasterRect second{1, 0, 1, 0};
  const auto part = RasterImageToDib(cmyk.get(), &second);
  ASSERT_TRUE(part);
  EXPECT_EQ(LoadLittle<int32_t>(part->data() + 4), 1);
  EXPECT_EQ(LoadLittle<int32_t>(part->data() + 24), 11811);
  EXPECT_EQ((*part)[40], 1);  // full black leaves 255 - 255 x 255 / 256
  const auto red = RasterImageToDib(cmyk.get(), nullptr);
  EXPECT_EQ((*red)[42], 255);
  EXPECT_EQ((*red)[40], 0);
}

TEST(RasterDib, DamagedHeadersAreRefused) {
  SetRasterCacheOptions(nullptr, 100, 256);
  const uint8_t row[4] = {};
  const Bytes table(256 * 4, 0);
  Bytes withRow = table;
  withRow.insert(withRow.end(), row, row + 4);
  // Several cases are the valid block checked last with one header field changed. The count
  // 0x40000000 is chosen for its size: times four bytes it wraps to 0 in 32 bits, so a narrow
  // multiplication would take the table for an empty one.
  const struct {
    const char* what;
    Bytes dib;
  } cases[] = {
      {"a short header", Bytes(39, 0)},
      {"no rows", DibOf(4, 1, 8, 0, table)},
      {"more colours than eight bits index", DibOf(4, 1, 8, 257, withRow)},
      {"a table past the block", DibOf(4, 1, 8, 0x40000000, withRow)},
      {"a negative width", DibOf(-4, 1, 8, 0, withRow)},
      {"a width past 32767", DibOf(40000, 1, 24, 0, row)},
      {"32 bits", DibOf(1, 1, 32, 0, row)},
      {"a compressed image",
       [&] {
         Bytes d = DibOf(4, 1, 8, 0, withRow);
         d[16] = 1;
         return d;
       }()},
  };
  for (const auto& [what, dib] : cases) EXPECT_FALSE(DibToRasterImage(dib, false)) << what;
  // The unchanged block is accepted, which shows that the refusals above come from the altered
  // fields and not from the block itself.
  EXPECT_TRUE(DibToRasterImage(DibOf(4, 1, 8, 0, withRow), false));
}

}  // namespace
}  // namespace crv
