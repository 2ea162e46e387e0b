// The gradient description's record and the band colours the engines paint with.

#include <gtest/gtest.h>

#include <vector>

#include "render/attributes/gradient/description.h"
#include "render/attributes/gradient/fill.h"

namespace crv {
namespace {

// A radial gradient, user word 7, angle -300, band 6, centre 25 % / 75 %, red to blue: the fill
// record type 5, rule 2.
const std::vector<uint8_t> kGradientRecord = {
    5, 0, 2, 0,                              // type, fill rule
    1, 0, 7, 0, 0xD4, 0xFE, 6,   0, 25, 75,  // type, user word, angle, band, stops, centre
    0, 0, 0, 0, 255,  0,    0,               // colour 1: RGB red
    0, 0, 0, 0, 0,    0,    255,             // colour 2: RGB blue
};

RgbColor Rgb(const ColorRecord& c) { return ColorToRGB(c); }

TEST(GradientRecord, AHandWrittenRecordReadsAndWritesBackIdentically) {
  // The reader starts past the two type bytes because Read begins at the fill rule. Write puts the
  // type in front again, so its output is compared with the whole record.
  ByteReader reader(std::span<const uint8_t>(kGradientRecord).subspan(2));
  CGradientFill fill;
  ASSERT_TRUE(fill.Read(reader));
  EXPECT_EQ(fill.fillRule, 2);
  EXPECT_EQ(fill.spec.type, GRAD_RADIAL);
  EXPECT_EQ(fill.spec.userWord, 7);
  // The bytes 0xD4, 0xFE are 0xFED4 with the low byte first; as a signed 16-bit number that is
  // 65236 - 65536 = -300.
  EXPECT_EQ(fill.spec.angle, -300);
  EXPECT_EQ(fill.spec.bandWidth, 6);
  EXPECT_EQ(fill.spec.centerX, 25);
  EXPECT_EQ(fill.spec.centerY, 75);
  EXPECT_EQ(fill.spec.color1, kRedColor);
  EXPECT_EQ(fill.spec.color2, kBlueColor);
  // The size includes the type that Read never sees: 4 bytes of type and rule, 10 of settings and
  // 7 for each of the two colours.
  EXPECT_EQ(fill.StreamSize(), 28u);
  ByteWriter writer;
  ASSERT_TRUE(fill.Write(writer));
  EXPECT_EQ(writer.bytes(), kGradientRecord);
}

TEST(GradientRecord, EveryTruncationFails) {
  // Lengths count from the start of the record, so 2 gives the reader nothing at all and 27 lacks
  // just the last byte of colour 2.
  for (size_t length = 2; length < kGradientRecord.size(); ++length) {
    ByteReader reader(std::span<const uint8_t>(kGradientRecord).subspan(2, length - 2));
    CGradientFill fill;
    EXPECT_FALSE(fill.Read(reader)) << length;
  }
}

TEST(GradientRecord, StopsTravelWithTheRecordAndAreCountedInItsSize) {
  GradientSpec spec;
  InitGradientSpec(kWhiteColor, kBlackColor, GRAD_TYPE2, 0, 50, 50, 0, 4, spec);
  // A position below 0 is accepted, and its sign has to survive the round trip for the comparison
  // with the fill read back to hold.
  const GradientStop stops[] = {{kRedColor, 50}, {kGreenColor, -20}};
  ASSERT_TRUE(SetGradientStops(stops, spec));
  const CGradientFill fill(spec);
  ByteWriter writer;
  ASSERT_TRUE(fill.Write(writer));
  EXPECT_EQ(writer.bytes().size(), fill.StreamSize());
  // Each stop adds 9 bytes, so this record takes 28 + 18 = 46.
  EXPECT_EQ(fill.StreamSize(), 28u + 2 * 9);
  ByteReader reader(std::span(writer.bytes()).subspan(2));
  CGradientFill back;
  ASSERT_TRUE(back.Read(reader));
  EXPECT_TRUE(back.IsEqual(fill));
  const auto clone = fill.Clone();
  EXPECT_TRUE(clone->IsEqual(fill));
  // One changed position is enough to make two fills differ, so equality looks into the stops and
  // not just at their number.
  back.spec.stops[1].position = 0;
  EXPECT_FALSE(back.IsEqual(fill));
  // Truncated in the middle of the stops.
  for (size_t cut : {size_t(25), size_t(30), size_t(40)}) {
    // The cut is counted after the type, where the complete record has 44 bytes.
    ByteReader part(std::span(writer.bytes()).subspan(2, cut));
    CGradientFill damaged;
    EXPECT_FALSE(damaged.Read(part)) << cut;
  }
}

TEST(GradientFill, ANewFillIsBlackToBlackLinear) {
  const CGradientFill a, b;
  EXPECT_TRUE(a.IsEqual(b));
  ByteWriter writer;
  ASSERT_TRUE(a.Write(writer));
  // Apart from the type, fill rule 1 is the only default that is not zero.
  const std::vector<uint8_t> expected = {5, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(writer.bytes(), expected);
}

TEST(GradientBandColors, TwoColoursRoundHalfAwayAndKeepTheEnds) {
  const struct {
    ColorRecord from, to;
    size_t count;
    std::vector<uint8_t> reds;
  } cases[] = {
      {kBlackColor, kWhiteColor, 5, {0, 64, 128, 191, 255}},
      {kWhiteColor, kBlackColor, 3, {255, 128, 0}},
      {kRedColor, kBlackColor, 1, {255}},
  };
  // Five bands step by 63.75: 63.75, 127.5 and 191.25 become 64, 128 and 191. On the way down the
  // middle is again 127.5 and gives 128, so it is the resulting value that rounds up at the half,
  // not the negative difference.
  for (const auto& c : cases) {
    const auto colors = TwoColorBandColors(c.count, c.from, c.to);
    ASSERT_EQ(colors.size(), c.count);
    for (size_t i = 0; i < c.count; ++i) EXPECT_EQ(Rgb(colors[i]).red, c.reds[i]) << i;
  }
  EXPECT_TRUE(TwoColorBandColors(0, kBlackColor, kWhiteColor).empty());
  // The ends are the records themselves, in their own models.
  ColorRecord cmyk{.model = CM_CMYK, .data = {0, 0, 0, 100}};
  // Comparing whole records shows that the first band is still CMYK and was not converted to RGB
  // on the way.
  EXPECT_EQ(TwoColorBandColors(4, cmyk, kWhiteColor).front(), cmyk);
}

TEST(GradientBandColors, StopsShapeTheBandsFromThreeOn) {
  GradientSpec spec;
  InitGradientSpec(kWhiteColor, kBlackColor, GRAD_LINEAR, 0, 0, 0, 0, 0, spec);
  const GradientStop red[] = {{kRedColor, 50}};
  ASSERT_TRUE(SetGradientStops(red, spec));
  const auto three = GetGradientBandColors(spec, 3);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(Rgb(three[0]), (RgbColor{255, 255, 255}));
  // The rounding term comes before a division that truncates toward zero.
  EXPECT_EQ(Rgb(three[1]), (RgbColor{255, 1, 1}));
  EXPECT_EQ(Rgb(three[2]), (RgbColor{1, 0, 0}));
  // Two bands leave no room for the stop: they get the two colours exactly, where three bands end
  // one level of red away from black.
  const auto two = GetGradientBandColors(spec, 2);
  EXPECT_EQ(two[0], kWhiteColor);
  EXPECT_EQ(two[1], kBlackColor);
  // Hundreds of bands (radial fills pass 656) keep running from colour 1 to colour 2.
  const auto many = GetGradientBandColors(spec, 700);
  ASSERT_EQ(many.size(), 700u);
  EXPECT_EQ(Rgb(many[349]).red, 255);
  EXPECT_LE(Rgb(many[699]).red, 1);
  // Green falls from white's 255 to red's 0 over the first half. Neighbours may be equal, as 350
  // bands share 256 levels.
  for (size_t i = 1; i < 350; ++i) EXPECT_LE(Rgb(many[i]).green, Rgb(many[i - 1]).green) << i;
}

TEST(GradientStops, SortingIsStableAndFramedByTheEnds) {
  GradientSpec spec;
  InitGradientSpec(kWhiteColor, kBlackColor, GRAD_LINEAR, 0, 0, 0, 0, 0, spec);
  // Red and blue share position 60, so only a stable sort is sure to keep red first.
  const GradientStop stops[] = {{kRedColor, 60}, {kGreenColor, 20}, {kBlueColor, 60}};
  ASSERT_TRUE(SetGradientStops(stops, spec));
  const auto sorted = SortGradientStops(spec);
  const std::vector<GradientStop> expected = {
      {kWhiteColor, 0}, {kGreenColor, 20}, {kRedColor, 60}, {kBlueColor, 60}, {kBlackColor, 100}};
  EXPECT_EQ(sorted, expected);
  std::vector<GradientStop> tooMany(kMaxGradientStops + 1);
  // Too many stops are refused as a whole, and the refusal also drops the three stops set before.
  EXPECT_FALSE(SetGradientStops(tooMany, spec));
  EXPECT_TRUE(spec.stops.empty());
}

}  // namespace
}  // namespace crv
