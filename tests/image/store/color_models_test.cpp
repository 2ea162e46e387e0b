/*
 * Checks colour conversions against a Python reference and hand-worked values, and checks tone
 * tables against the curve settings that shape them. The conversion tests call one function at a
 * time and compare bytes. The tone tests share a pattern: ResetToneCurve puts a curve back to the
 * identity, one setting is changed, and BuildToneTable fills the table that is then examined.
 * Expected values depend on the rounding in each step, so a change of rounding shows up here.
 */
#include "image/store/color_models.h"

#include <gtest/gtest.h>

#include <cmath>

#include "image/store/tone_curve.h"
#include "support/test_files.h"

namespace crv {
namespace {

TEST(RasterColorModels, RgbToHlsBytesFollowsPythonWithinOne) {
  const auto reference =
      RunCommand("python3 '" + SourcePath("tests/support/image/hls_bytes_reference.py") + "'");
  ASSERT_EQ(reference.status, 0);
  ASSERT_EQ(reference.output.size(), 52u * 52 * 52 * 6);
  const auto* next = reinterpret_cast<const uint8_t*>(reference.output.data());
  // The script's output is read in sequence, so these loops must keep its nesting, blue fastest,
  // and its step of 5. That step gives 52 levels per channel, 0 to 255.
  for (int r = 0; r < 256; r += 5)
    for (int g = 0; g < 256; g += 5)
      for (int b = 0; b < 256; b += 5) {
        HlsBytes hls{};
        RgbToHlsBytes(uint8_t(r), uint8_t(g), uint8_t(b), hls);
        double expected[3];
        for (double& value : expected) {
          // Each value is two bytes, low byte first, in hundredths: 0x74 0x40 is 16500, or 165.00.
          value = (next[0] | next[1] << 8) / 100.0;
          next += 2;
        }
        const double hueError = std::abs(hls[0] - expected[0]);
        // Hue is a circle, so the shorter way round counts: a hue just under kHueSteps is close to
        // one just above 0.
        EXPECT_LE(std::min(hueError, kHueSteps - hueError), 1.0) << r << " " << g << " " << b;
        EXPECT_LE(std::abs(hls[1] - expected[1]), 1.0) << r << " " << g << " " << b;
        EXPECT_LE(std::abs(hls[2] - expected[2]), 1.0) << r << " " << g << " " << b;
      }
}

// The bytes lie as hue, saturation, lightness. Red, green and blue are 84 hue steps apart, and
// pure red has lightness 255 / 2 = 127.
TEST(RasterColorModels, KnownHlsTriples) {
  const struct {
    RgbBytes rgb;
    HlsBytes hls;
  } cases[] = {
      {{255, 0, 0}, {0, 255, 127}}, {{0, 0, 255}, {168, 255, 127}}, {{128, 128, 128}, {0, 0, 128}}};
  for (const auto& [rgb, hls] : cases) {
    HlsBytes out{};
    RgbToHlsBytes(rgb[0], rgb[1], rgb[2], out);
    EXPECT_EQ(out, hls);
  }
  RgbBytes green{};
  HlsBytesToRgb(84, 255, 127, green);
  EXPECT_EQ(green, (RgbBytes{0, 255, 0}));
  // Partial forms leave the other places alone.
  HlsBytes partial{9, 9, 9};
  RgbHueLightness(0, 0, 255, partial);
  EXPECT_EQ(partial, (HlsBytes{168, 9, 127}));
}

TEST(RasterColorModels, HlsRoundTripsWithinAFewSteps) {
  for (int r = 0; r < 256; r += 17)
    for (int g = 0; g < 256; g += 17)
      for (int b = 0; b < 256; b += 17) {
        HlsBytes hls{};
        RgbToHlsBytes(uint8_t(r), uint8_t(g), uint8_t(b), hls);
        RgbBytes back{};
        HlsBytesToRgb(hls[0], hls[1], hls[2], back);
        // One hue step can move a channel by about 6 levels, since 42 steps cover its full 255,
        // and rounding of the other two bytes adds to that.
        EXPECT_NEAR(back[0], r, 8);
        EXPECT_NEAR(back[1], g, 8);
        EXPECT_NEAR(back[2], b, 8);
      }
}

TEST(RasterColorModels, CmykAndFifteenBitForms) {
  EXPECT_EQ(CmykLightness({0, 0, 0, 0}), 255);
  EXPECT_EQ(CmykLightness({0, 255, 255, 0}), 127);  // red
  EXPECT_EQ(CmykLightness({0, 0, 0, 255}), 0);
  // 200 - 200 x 128 / 255, 55 - 55 x 128 / 255 and 255 - 128.
  EXPECT_EQ(CmykToRgbReduced({55, 200, 0, 128}), (RgbBytes{100, 28, 127}));
  HlsBytes hls{};
  CmykToHls(0, 255, 255, 0, hls);
  EXPECT_EQ(hls, (HlsBytes{0, 255, 127}));
  RgbBytes rgb{};
  Rgb15ToRgb(0x7FFF, rgb);
  EXPECT_EQ(rgb, (RgbBytes{255, 255, 255}));
  // Red is in the low five bits, then green, then blue. Levels 1, 2 and 30 come back times 8, but
  // 31 gives 255 and not 248, so white stays full.
  Rgb15ToRgb(1 | 2 << 5 | 30 << 10, rgb);
  EXPECT_EQ(rgb, (RgbBytes{8, 16, 240}));
  for (int hue = 0; hue < 252; hue += 7)
    EXPECT_FALSE(HlsToRgb15({uint8_t(hue), 255, 200}) & 0x8000);
  EXPECT_EQ(HlsToRgb15({0, 0, 255}), 0x7FFF);
}

TEST(RasterColorModels, LookupTablesMapEachChannel) {
  LookupTable invert{}, half{}, identity{};
  for (int i = 0; i < 256; ++i) {
    invert[i] = uint8_t(255 - i);
    half[i] = uint8_t(i / 2);
    identity[i] = uint8_t(i);
  }
  uint8_t row[] = {0, 100, 255, 10};
  ApplyLutInPlace(invert, row);
  EXPECT_EQ(row[1], 155);
  const uint8_t rgb[] = {10, 20, 30};
  uint8_t out[4]{};
  ApplyLut24(invert, half, identity, rgb, out, 1);
  EXPECT_EQ(out[0], 245);
  EXPECT_EQ(out[1], 10);
  EXPECT_EQ(out[2], 30);
  // Halving in the RGB domain adds ink: 255 - (255 - 100) / 2.
  const uint8_t cmyk[] = {100, 0, 0, 0};
  ApplyLutCmyk(half, half, half, cmyk, out, 1);
  EXPECT_EQ(out[0], 178);
  // No ink is level 255, halved to 127, which leaves 255 - 127 = 128 of ink. Black is mapped too,
  // though three tables are passed.
  EXPECT_EQ(out[1], 128);
  EXPECT_EQ(out[3], 128);
}

LookupTable Identity() {
  LookupTable table{};
  for (int i = 0; i < 256; ++i) table[i] = uint8_t(i);
  return table;
}

TEST(ToneCurve, ResetAndUnitGammaGiveTheIdentity) {
  ToneCurve curve;
  ResetToneCurve(curve, 11, 0);
  EXPECT_EQ(curve.table, Identity());
  EXPECT_EQ(curve.changed, 0);
  // Eleven points lie 25.5 apart, so point 3 falls at 76.5 and rounds up.
  EXPECT_EQ(curve.points[3].input, 77);
  // Gamma is 16.16 fixed point, so 65536 is 1.0. Zero has no reciprocal to use as an exponent and
  // must give the identity.
  for (const Fixed gamma : {0, 65536}) {
    LookupTable table{};
    BuildGammaTable(gamma, table);
    EXPECT_EQ(table, Identity()) << gamma;
  }
  LookupTable bright{};
  BuildGammaTable(2 * 65536, bright);
  EXPECT_EQ(bright[0], 0);
  EXPECT_EQ(bright[255], 255);
  EXPECT_NEAR(bright[128], 255 * std::sqrt(128 / 255.0), 2);
  // One point or none would divide by zero: two is the least.
  ResetToneCurve(curve, 1, 0);
  EXPECT_EQ(curve.pointCount, 2);
  EXPECT_EQ(curve.table, Identity());
}

TEST(ToneCurve, ContrastLevelsThresholdShiftAndNegative) {
  ToneCurve curve;
  ResetToneCurve(curve, 11, 0);
  curve.contrast = 100;
  BuildToneTable(curve);
  EXPECT_EQ(curve.table[127], 0);
  EXPECT_EQ(curve.table[128], 255);
  EXPECT_EQ(curve.changed, 1);

  ResetToneCurve(curve, 11, 0);
  curve.levels = 2;
  BuildToneTable(curve);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(curve.table[i], i < 128 ? 0 : 255) << i;

  ResetToneCurve(curve, 11, 0);
  // The threshold is a percentage: half of 255 is 127.5, which parts 127 from 128.
  curve.threshold = 50;
  BuildToneTable(curve);
  EXPECT_EQ(curve.table[127], 0);
  EXPECT_EQ(curve.table[128], 255);

  ResetToneCurve(curve, 11, 0);
  curve.shift = 10;
  BuildToneTable(curve);
  EXPECT_EQ(curve.table[0], 0);
  // Ten percent of 255 is 25.5, taken as 26. Entry 0 is held at 0 instead of wrapping.
  EXPECT_EQ(curve.table[200], 200 - 26);

  ResetToneCurve(curve, 11, 0);
  curve.invertOutput = 1;
  BuildToneTable(curve);
  EXPECT_EQ(curve.table[10], 245);

  // Auto-stretch of points that all have one input stretches nothing.
  ResetToneCurve(curve, 11, 0);
  // The input range is now 100 - 100 = 0 wide, which cannot serve as a divisor.
  for (auto& point : curve.points) point.input = 100;
  curve.autoStretch = 1;
  BuildToneTable(curve);
  EXPECT_EQ(curve.table[255], 255);

  ResetToneCurve(curve, 3, 1);
  const auto before = curve.points;
  BuildToneTable(curve);
  EXPECT_EQ(curve.table, Identity());
  EXPECT_EQ(curve.points[1].input, before[1].input);
}

}  // namespace
}  // namespace crv
