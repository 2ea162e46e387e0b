/*
 * Converts colours between RGB, HLS and CMYK, first as plain values and then inside a ColorRecord,
 * which carries a model, four data bytes and two auxiliary fields. The low four bits of the model
 * choose the colour model and the bits above them are flags, so the record tests check what
 * happens to those flags when a colour is converted, compared, streamed or turned into a COLORREF.
 * The HLS conversion is measured against an outside reference program, the others against fixed
 * values or a round trip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "color/color_record.h"
#include "support/test_files.h"

namespace crv {
namespace {

TEST(ColorModels, HlsToRgbFollowsTheContinuousModelEverywhere) {
  // The reference prints three channels of two bytes for each hue, lightness and saturation. The
  // loops below must nest in that same order, because the pointer only moves forward.
  const auto reference =
      RunCommand("python3 '" + SourcePath("tests/support/color/hls_reference.py") + "'");
  ASSERT_EQ(reference.status, 0);
  // Must hold before the loops start, since they read all 22,034,160 bytes without another bounds
  // check.
  ASSERT_EQ(reference.output.size(), 360u * 101 * 101 * 6);
  const auto* next = reinterpret_cast<const uint8_t*>(reference.output.data());
  double worst = 0;
  for (uint16_t h = 0; h < 360; ++h)
    for (uint8_t l = 0; l <= 100; ++l)
      for (uint8_t s = 0; s <= 100; ++s) {
        const RgbColor rgb = HlsToRgb({h, l, s});
        for (const uint8_t channel : {rgb.red, rgb.green, rgb.blue}) {
          // Low byte first, in hundredths of a level: the bytes 39 30 make 0x3039 = 12345, which
          // is 123.45.
          const double expected = (next[0] | next[1] << 8) / 100.0;
          next += 2;
          const double error = std::abs(channel - expected);
          worst = std::max(worst, error);
          // The conversion works in whole numbers, so up to 2.5 levels of difference are accepted.
          // The first larger one ends the test, and "worst" is then not recorded.
          ASSERT_LE(error, 2.5) << "hue " << h << " lightness " << int(l) << " saturation "
                                << int(s);
        }
      }
  RecordProperty("worst", std::to_string(worst));
}

TEST(ColorModels, RgbSurvivesCmykWithinOnePerChannel) {
  // Steps of 3, 5 and 7 give 86 * 52 * 37 = 165,464 colours. Red and green reach 255 exactly,
  // while blue ends at 252.
  for (int r = 0; r < 256; r += 3)
    for (int g = 0; g < 256; g += 5)
      for (int b = 0; b < 256; b += 7) {
        const RgbColor rgb{uint8_t(r), uint8_t(g), uint8_t(b)};
        const RgbColor back = CmykToRgb(RgbToCmyk(rgb));
        ASSERT_LE(std::abs(back.red - r), 1);
        ASSERT_LE(std::abs(back.green - g), 1);
        ASSERT_LE(std::abs(back.blue - b), 1);
      }
}

TEST(ColorModels, KnownConversions) {
  // HlsColor is ordered hue, lightness, saturation. Greys have no hue of their own and must report
  // hue 0 and saturation 0.
  const struct {
    RgbColor rgb;
    HlsColor hls;
  } toHls[] = {{{255, 0, 0}, {0, 50, 100}},
               {{0, 0, 255}, {240, 50, 100}},
               {{128, 128, 128}, {0, 50, 0}},
               {{0, 0, 0}, {0, 0, 0}}};
  for (const auto& [rgb, hls] : toHls) EXPECT_EQ(RgbToHls(rgb), hls) << int(rgb.red);

  // At lightness 100 the result is white whatever the hue, as 77 and 300 show.
  const struct {
    HlsColor hls;
    RgbColor rgb;
  } toRgb[] = {{{0, 50, 100}, {255, 0, 0}},
               {{120, 50, 100}, {0, 255, 0}},
               {{77, 100, 0}, {255, 255, 255}},
               {{300, 100, 0}, {255, 255, 255}}};
  for (const auto& [hls, rgb] : toRgb) EXPECT_EQ(HlsToRgb(hls), rgb) << hls.hue;

  EXPECT_EQ(CmykToRgb({0, 0, 0, 100}), (RgbColor{0, 0, 0}));
  // Half of 255 is 127.5, which rounds up.
  EXPECT_EQ(CmykToRgb({50, 0, 0, 0}).red, 128);
  EXPECT_EQ(CmykToRgb({70, 0, 0, 60}).red, 0);  // C + K above 100 clamps
  EXPECT_EQ(RgbToCmyk({255, 255, 255}), (CmykColor{0, 0, 0, 0}));
  // No black ink is split off: black becomes full cyan, magenta and yellow with K at 0.
  EXPECT_EQ(RgbToCmyk({0, 0, 0}), (CmykColor{100, 100, 100, 0}));

  RgbColor grey{255, 0, 0};
  // The grey level is returned and also written to all three channels of the argument.
  EXPECT_EQ(RgbToGrey(grey), 77);  // (7650 + 50) / 100, each term rounded apart
  EXPECT_EQ(grey, (RgbColor{77, 77, 77}));
}

TEST(ColorModels, ConvertingKeepsTheCarriedFieldsAndRefusesSpotModels) {
  ColorRecord color = RgbRecord(255, 0, 0);
  // 0x50 lies above the four model bits, so a conversion has to replace the model below it and
  // leave these bits standing.
  color.model |= 0x50;
  color.aux = 7;
  color.auxWord = 0x1234;
  ASSERT_TRUE(ConvertColorModel(CM_HLS, color));
  EXPECT_EQ(color.model, 0x50 | CM_HLS);
  EXPECT_EQ(HlsOf(color), (HlsColor{0, 50, 100}));
  EXPECT_EQ(color.aux, 7);
  EXPECT_EQ(color.auxWord, 0x1234);

  ASSERT_TRUE(ConvertColorModel(CM_CMYK, color));
  EXPECT_EQ(CmykOf(color), (CmykColor{0, 100, 100, 0}));

  // A refused target must leave the record untouched, so it is compared with this copy after each
  // attempt.
  const ColorRecord before = color;
  for (const uint16_t target : {3, 5, 6, 9, 15}) {
    EXPECT_FALSE(ConvertColorModel(target, color)) << target;
    EXPECT_EQ(color, before);
  }
}

TEST(ColorModels, ColorRefsKeepThePaletteRelativeFlagButStreamsDropIt) {
  ColorRecord color;
  // The top byte 2 marks a palette-relative COLORREF, and the bytes below it are blue, green, red
  // from high to low. 0x0200FF00 is therefore pure green with the flag set.
  SetColorFromColorRef(0x0200FF00, color);
  EXPECT_EQ(RgbOf(color), (RgbColor{0, 255, 0}));
  EXPECT_EQ(color.model, kColorPaletteRelative | CM_RGB);
  EXPECT_EQ(GetColorRef(color), 0x0200FF00u);

  ByteWriter writer;
  ASSERT_TRUE(WriteColor(writer, color));
  // The flag is still written, as the 80 in the first byte. It is the reading side that drops it,
  // so the COLORREF below comes back with a zero top byte.
  EXPECT_EQ(writer.bytes(), FromHex("80 00 00 00 00 FF 00"));
  ColorRecord read;
  ByteReader reader(writer.bytes());
  ASSERT_TRUE(ReadColor(reader, read));
  EXPECT_EQ(GetColorRef(read), 0x0000FF00u);

  // A top byte of 1 sets no flag and is lost on the way back.
  SetColorFromColorRef(0x01123456, color);
  EXPECT_EQ(color.model, CM_RGB);
  EXPECT_EQ(GetColorRef(color), 0x00123456u);
}

TEST(ColorModels, StreamFormsBySize) {
  // Each form has a four-byte header. Models 0 and 5 add three colour bytes, 1 and 2 add four, and
  // 9 adds none.
  const struct {
    const char* hex;
    uint32_t size;
  } cases[] = {{"00 01 02 03 0A 0B 0C", 7},
               {"01 00 00 00 0A 0B 0C 0D", 8},
               {"02 00 00 00 2C 01 32 64", 8},
               {"05 00 00 00 01 02 03", 7},
               {"09 04 00 00", 4}};
  for (const auto& [hex, size] : cases) {
    const Bytes bytes = FromHex(hex);
    ColorRecord color;
    ByteReader reader(bytes);
    ASSERT_TRUE(ReadColor(reader, color)) << hex;
    EXPECT_EQ(GetColorStreamSize(color), size) << hex;
    // Together with the size check this shows that the reader consumed exactly the record and
    // would leave a following one intact.
    EXPECT_TRUE(reader.rest().empty()) << hex;
    ByteWriter writer;
    ASSERT_TRUE(WriteColor(writer, color));
    EXPECT_EQ(writer.bytes(), bytes) << hex;
    // Every shorter prefix has to fail, from no bytes at all to one byte short, so a cut inside
    // the header is covered as well as one inside the colour.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      ByteReader truncated(std::span<const uint8_t>(bytes).first(cut));
      ColorRecord partial;
      EXPECT_FALSE(ReadColor(truncated, partial)) << hex << " cut at " << cut;
    }
  }
}

TEST(ColorModels, ComparisonLooksAtTheUsedBytesAndNeverMatchesNoColour) {
  // b is copied before a changes, so the two differ only in the fourth data byte, which an RGB
  // comparison must not look at.
  ColorRecord a = RgbRecord(1, 2, 3), b = a;
  a.data[3] = 9;  // unused by RGB
  EXPECT_TRUE(CompareColors(a, b));
  b.auxWord = 1;
  EXPECT_FALSE(CompareColors(a, b));
  // Model 9 holds no colour and is unequal even to itself, so a comparison cannot be used to find
  // such records.
  ColorRecord none{.model = 9};
  EXPECT_FALSE(CompareColors(none, none));
  ColorRecord flagged = RgbRecord(1, 2, 3);
  flagged.model |= kColorPaletteRelative;
  EXPECT_TRUE(CompareColors(flagged, RgbRecord(1, 2, 3)));
}

TEST(ColorModels, NoColourRendersBlackAndInvertsToWhite) {
  // The data bytes are filled to show that they are ignored. The two renderings differ: RGB gives
  // black, while CMYK gives no ink at all.
  const ColorRecord none{.model = 12, .data = {9, 9, 9, 9}};
  EXPECT_EQ(ColorToRGB(none), (RgbColor{0, 0, 0}));
  EXPECT_EQ(ColorToCMYK(none), (CmykColor{0, 0, 0, 0}));
  EXPECT_EQ(InvertColor(none), kWhiteColor);
  EXPECT_EQ(InvertColor(RgbRecord(10, 20, 30)), RgbRecord(245, 235, 225));
}

}  // namespace
}  // namespace crv
