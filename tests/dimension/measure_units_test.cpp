/*
 * Checks how lengths and angles become text and how a unit format survives being stored as text.
 * Formats start from a unit index, may be adjusted, and then go through the formatting and
 * conversion functions, or are written to a record and parsed back. Tests that compare formatted
 * decimals first install a win.ini with a chosen separator, which has to stay in scope during the
 * calls. Scale labels and damaged records are checked with the same length, 38100 world units or
 * 1.5 inches.
 */
#include "dimension/measure_units.h"

#include <gtest/gtest.h>

#include "dimension/format_record.h"
#include "dimension/scale_label.h"
#include "support/test_files.h"

namespace crv {
namespace {

// A negative precision keeps the default that the unit brings; 0 is a real override meaning no
// decimals.
DimensionFormat Unit(int16_t index, int precision = -1) {
  DimensionFormat format;
  InitFormatFromUnit(index, format);
  if (precision >= 0) format.precision = static_cast<uint8_t>(precision);
  return format;
}

TEST(MeasureUnits, EveryUnitFormatsAsItsDefinitionSays) {
  // One inch is 25400 world units; each expectation follows from the unit's definition.
  const struct {
    int16_t unit;
    // For units 11 and 12 this is an angle in tenths of a degree: 900 prints as 90.0, and 1800 is
    // 180 degrees, or 3.14 radians.
    int32_t length;
    const char* text;
  } cases[] = {
      {0, 25400, "1.00 in"},
      {0, 38100, "1.50 in"},
      {1, 25400, "2.54 cm"},
      {2, 25400, "25.4 mm"},
      {3, 25400, "72.00 p"},
      {4, 25400, "6.00 P"},
      {5, 38100, "9 P 0 p"},
      {6, 45110, "10.00 c"},
      {7, 3759, "10.00 d"},
      {8, 304800, "1.000 ft"},
      {9, 457200, ".500 yd"},
      {10, 254000, ".254 m"},
      {11, 900, "90.0"},
      {12, 1800, "3.14 rad"},
      {13, 457200, "1 ft 6.00 in"},
      {14, 1371600, "1 yd 1.50 ft"},
      {15, 1609344000, "1.000 mi"},
      {16, 25400, "1.00 mi"},
      {17, 1000000000, "1.00 km"},
      {18, 25400, "2.54 km"},
      {19, 25400, "25.40 sec"},
      {20, 25400, "15.24 min"},
      {21, 25400, "15 min 14.40 sec"},
      {22, 1000000, "3.60 hr"},
      {23, 1000000, "3 hr 36.00 min"},
      {24, 1000000, "86.40 dy"},
      {25, 1000000, "86 dy 9.60 hr"},
      {26, 1000000, "604.80 wk"},
      {27, 1000000, "604 wk 5.60 dy"},
      {28, 25400, "2.54 mo"},
      {29, 25400, "30.48 yr"},
      {30, 25400, "30 yr 5.76 mo"},
      {31, 25400, "304.80 dec"},
      {32, 25400, "304 dec 8.00 yr"},
      {33, 105, "12.60 cent"},
      {34, 105, "12 cent 6.00 dec"},
  };
  const ScopedSettings settings({{"win.ini", "[intl]\nsDecimal=.\n"}});
  for (const auto& [unit, length, text] : cases)
    EXPECT_EQ(FormatMeasurement(length, true, Unit(unit)), text) << "unit " << unit;
}

TEST(MeasureUnits, CompoundUnitsRoundTheirSubUnitsWithoutDecimals) {
  const ScopedSettings settings({{"win.ini", "[intl]\nsDecimal=.\n"}});
  // 457200 / 25400 is 18 inches, so 1 ft and 6 in remain; the false argument drops the decimals of
  // the sub-unit.
  EXPECT_EQ(FormatMeasurement(457200, false, Unit(13)), "1 ft 6 in");
  // Both parts carry the sign, so the inches can't be read as added back to a negative foot.
  EXPECT_EQ(FormatMeasurement(-457200, true, Unit(13)), "-1 ft -6.00 in");
  EXPECT_EQ(GetUnitLabel(Unit(13)), "ft,in");
  EXPECT_EQ(GetUnitLabel(Unit(2)), "mm");
}

TEST(MeasureUnits, DerivedDegreesShowTheirAbbreviation) {
  const ScopedSettings settings({{"win.ini", "[intl]\nsDecimal=.\n"}});
  DimensionFormat derived = Unit(11);
  // Without this flag unit 11 prints a bare 90.0. The 1 to 1 ratio leaves the value alone, so only
  // the abbreviation differs.
  derived.flags |= kFormatDerived;
  derived.numerator = 1;
  derived.denominator = 1;
  EXPECT_EQ(FormatMeasurement(900, true, derived), "90.0 deg");
}

TEST(MeasureUnits, IndicesBeyondTheTableAreInches) {
  // The table ends at 34, so 35 is the first index past it. The last expression is 259, and 259 -
  // 256 = 3 selects points.
  for (const int16_t unit : {35, 200, -1, 1024 + 3 - 1024 + 256}) {
    DimensionFormat format = Unit(unit);
    // 259 wraps to 3, as the resource numbers do.
    EXPECT_EQ(format.abbreviation, unit == 259 ? "p" : "in") << unit;
  }
}

TEST(MeasureUnits, ConversionsStayWithinTheirRange) {
  const DimensionFormat points = Unit(3);
  // 2147483647 world units are 6 087 355.22 points: beyond 32 bits once times 1000.
  EXPECT_NEAR(ToUnits(2147483647, points), 6087355.220, 0.001);
  // Overflow clamps to the limit instead of wrapping. The lower limit is -2147483647, one short of
  // the 32-bit minimum, so negating either limit stays in range.
  EXPECT_EQ(ToWorld(1e300, Unit(0)), 2147483647);
  EXPECT_EQ(ToWorld(-1e300, Unit(0)), -2147483647);
  EXPECT_EQ(ToWorld(1.5, Unit(0)), 38100);
  const ScopedSettings settings({{"win.ini", "[intl]\nsDecimal=.\n"}});
  // Number formatting clamps as well, and unit 5 shows no decimals, so the limit appears bare.
  EXPECT_EQ(FormatNumber(1e12, Unit(5)), "2147483647");
  EXPECT_EQ(FormatMeasurement(2147483647, true, points), "6087355.22 p");
}

TEST(MeasureUnits, SubdivisionsAndTolerances) {
  EXPECT_EQ(GetSubdivisions(Unit(13)), 12);
  EXPECT_EQ(GetSubdivisions(Unit(0)), 16);
  EXPECT_EQ(GetSubdivisions(Unit(8)), 12);
  EXPECT_EQ(GetSubdivisions(Unit(9)), 18);
  EXPECT_EQ(GetSubdivisions(Unit(2)), 10);
  // For a compound unit the tolerance is one whole sub-unit less one world unit, here an inch,
  // even though the inches print with two decimals.
  EXPECT_EQ(GetDisplayTolerance(Unit(13)), 25400 - 1);
  EXPECT_EQ(GetDisplayTolerance(Unit(11)), 0);
  // Two decimals make the last digit 25400 / 100 = 254 world units, and the tolerance is one less.
  EXPECT_EQ(GetDisplayTolerance(Unit(0)), 254 - 1);
}

TEST(FormatRecord, BuiltInUnitsStoreTheirIndexAndPrecision) {
  const std::string text = FormatToText(Unit(1));
  // The last character is the precision plus one: centimetres have two decimals, hence 3.
  // Precision 0 is therefore stored as 1, distinct from a missing field.
  EXPECT_EQ(text, std::string("B41~1~") + char(3));
  DimensionFormat read;
  ASSERT_TRUE(ParseFormatText(text, read));
  EXPECT_EQ(read, Unit(1));
  // A bare number is also accepted, as a unit index with that unit's own precision.
  ASSERT_TRUE(ParseFormatText("3", read));
  EXPECT_EQ(read, Unit(3));
  ASSERT_TRUE(ParseFormatText(std::string("B41~2~") + char(4), read));
  EXPECT_EQ(read.abbreviation, "mm");
  EXPECT_EQ(read.precision, 3);
  // Empty text changes nothing; missing fields read as empty ones.
  EXPECT_FALSE(ParseFormatText("", read));
  EXPECT_EQ(read.abbreviation, "mm");
  ASSERT_TRUE(ParseFormatText("B41", read));
  // An index outside the table still parses and falls back to inches.
  ASSERT_TRUE(ParseFormatText("B41~99~", read));
  EXPECT_EQ(read.abbreviation, "in");
}

TEST(FormatRecord, DerivedFormatsStorePointsWhateverTheSeparator) {
  DimensionFormat format = Unit(15);
  format.numerator = 1.25;
  format.denominator = 1760.5;
  format.precision = 1;
  std::string written;
  {
    // Writing and reading both happen under a comma here, so neither may follow the user's
    // separator; a comma in the record would make it depend on the machine.
    const ScopedSettings comma({{"win.ini", "[intl]\nsDecimal=,\n"}});
    written = FormatToText(format);
    EXPECT_EQ(written.find(','), std::string::npos) << written;
    EXPECT_NE(written.find("1.2500000000000000~1760.5000000000000000"), std::string::npos)
        << written;
    DimensionFormat read;
    ASSERT_TRUE(ParseFormatText(written, read));
    // Exact equality is possible because 1.25 and 1760.5 have exact binary values.
    EXPECT_EQ(read, format);
  }
  const ScopedSettings point({{"win.ini", "[intl]\nsDecimal=.\n"}});
  DimensionFormat read;
  ASSERT_TRUE(ParseFormatText(written, read));
  EXPECT_DOUBLE_EQ(GetUnitRatio(read), GetUnitRatio(format));
}

TEST(FormatRecord, ZeroRatioPartsReadAsOne) {
  DimensionFormat read;
  ASSERT_TRUE(
      ParseFormatText(std::string("A41~x~2.0~0~xx~0~~") + char(3) + "~" + char(0x60), read));
  EXPECT_EQ(read.numerator, 2.0);
  // The stored 0 becomes 1, so the ratio never divides by zero.
  EXPECT_EQ(read.denominator, 1.0);
  EXPECT_EQ(read.precision, 2);
  EXPECT_EQ(read.flags, 0x60);
  // The older form: name, ratio, abbreviation, sub-units, sub-unit abbreviation, flags.
  ASSERT_TRUE(ParseFormatText(std::string("furlongs~0~fur~0~~") + char(0xA0), read));
  EXPECT_EQ(read.name, "furlongs");
  EXPECT_EQ(read.numerator, 1.0);
  EXPECT_EQ(read.abbreviation, "fur");
  EXPECT_EQ(read.precision, 2);
  // The older form keeps only 0x20 of 0xA0, dropping the top bit; having no precision field, it
  // gets two decimals.
  EXPECT_EQ(read.flags, 0x20);
}

TEST(ScaleLabel, TypesPrintTheirUnits) {
  const ScopedSettings settings({{"win.ini", "[intl]\nsDecimal=.\n"}});
  const struct {
    int16_t type;
    int16_t metric;
    const char* text;
  } cases[] = {
      {1, 0, "1.50'"},        {2, 0, "1' 6.00\""}, {4, 1, "3.81 cm"},
      {6, 0, "1 ft 6.00 in"}, {14, 0, "1.50"},     {28, 0, "3"},
  };
  for (const auto& [type, metric, text] : cases) {
    std::string out;
    // Types 1 and 2 show the 1.5 as feet, type 4 gives 1.5 * 2.54 = 3.81 cm, and type 28 divides
    // the length by the 12700 passed here, giving 3.
    EXPECT_TRUE(FormatScaleLabel(out, 38100, 1, type, 0, 0, 12700.0, metric)) << type;
    EXPECT_EQ(out, text) << type;
  }
  // Starts non-empty to show that a refused type clears the output.
  std::string out = "x";
  EXPECT_FALSE(FormatScaleLabel(out, 38100, 1, 29, 0, 0, 1.0, 0));
  EXPECT_EQ(out, "");
  // Type 28 needs a non-zero divisor, so 0.0 is refused.
  EXPECT_FALSE(FormatScaleLabel(out, 38100, 1, 28, 0, 0, 0.0, 0));
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// A damaged record may lack its precision character or ask for more decimals than a number has:
// it keeps the unit's precision, or shows nine decimals at most.
TEST(FormatRecord, AMissingOrOverlargePrecisionIsClampedWhenRead) {
  const ScopedSettings point({{"win.ini", "[intl]\nsDecimal=.\n"}});
  const struct {
    std::string text;
    std::string shown;  // of 38100 world units, 1.5 in
  } cases[] = {
      {"B41~0~", "1.50 in"},
      {"B41~0", "1.50 in"},
      {std::string("B41~0~") + char(1), "2 in"},
      {std::string("B41~0~") + char(11), "1.500000000 in"},
      {std::string("B41~0~") + char(0xFF), "1.500000000 in"},
      {"A41~half~1~25400~hi~0~~~", "1.50 hi"},
      {std::string("A41~half~1~25400~hi~0~~") + char(0xC8) + "~", "1.500000000 hi"},
  };
  // Stored 1 means no decimals, so 1.5 rounds to 2. Stored 11, 0xFF and 0xC8 ask for 10, 254 and
  // 199 decimals, and each is cut to nine.
  for (const auto& [text, shown] : cases) {
    DimensionFormat read;
    ASSERT_TRUE(ParseFormatText(text, read)) << text;
    EXPECT_LE(read.precision, 9) << text;
    EXPECT_EQ(FormatMeasurement(38100, true, read), shown) << text;
  }
}

}  // namespace
}  // namespace crv
