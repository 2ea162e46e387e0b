/*
 * Converts between text and numbers in both directions: Fixed values with 16 fraction bits, 16-bit
 * integers, hexadecimal and RGB triples. The decimal separator comes from WIN.INI and is kept
 * after the first read, so a test that changes it must also make the code forget the kept one.
 * IntlSeparator does both for the length of a scope.
 */
#include "base/number_text.h"

#include <gtest/gtest.h>

#include "base/scope_guard.h"
#include "support/test_files.h"

namespace crv {
namespace {

// Puts a decimal separator in WIN.INI for the test's length.
class IntlSeparator {
 public:
  explicit IntlSeparator(const std::string& separator)
      : settings_({{"win.ini", "[Intl]\nsDecimal=" + separator + "\n"}}) {
    // settings_ is already in place when this body runs, so the next conversion reads the new
    // separator instead of one kept earlier.
    ForgetDecimalSeparator();
  }
  ~IntlSeparator() { ForgetDecimalSeparator(); }

 private:
  ScopedSettings settings_;
};

TEST(NumberText, FixedDecimalsDropTrailingZerosButACommaNeverEnds) {
  // 0x18000 is 1.5, so with no decimals it rounds to 2 and the comma form adds a zero: "2,0". With
  // a comma set, -2 decimals still writes a point while -1 writes the comma.
  const struct {
    const char* separator;
    Fixed value;
    int decimals;
    const char* text;
  } cases[] = {
      {".", 0x18000, 2, "1.5"},   {",", 0x10000, 0, "1,0"},   {",", 0x18000, 0, "2,0"},
      {".", 0x10000, 0, "1."},    {".", -0x4000, 4, "-0.25"}, {",", 0x1FFFF, 3, "2,0"},
      {",", 0x14000, -2, "1.25"}, {",", 0x14000, -1, "1,25"}, {".", 0x1999, 4, "0.1"},
      {".", 0x10000, 9, "1."},    {"", 0x8000, 1, "0.5"},
  };
  for (const auto& c : cases) {
    const IntlSeparator separator(c.separator);
    EXPECT_EQ(FormatFixedDecimal(c.value, c.decimals), c.text)
        << c.value << " to " << c.decimals << " with '" << c.separator << "'";
  }
}

TEST(NumberText, FixedDecimalsParseWithTheKeptSeparator) {
  {
    const IntlSeparator separator(",");
    EXPECT_EQ(ParseFixedDecimal("3,75"), 0x3C000);
    EXPECT_EQ(ParseFixedDecimal("3.75"), 3 << 16) << "a point is no separator now";
  }
  const IntlSeparator separator(".");
  // At most four fraction digits count: 1.23456 gives 2345 / 10000, cut and not rounded. In "0.5x"
  // two characters follow the point, so the 5 is divided by 100.
  const struct {
    const char* text;
    Fixed value;
  } cases[] = {{"-0.25", -0x4000},
               {"12", 0xC0000},
               {"12.", 0xC0000},
               {"-3.5", -0x38000},
               {"1.23456", 0x10000 + 2345 * 65536 / 10000},
               // The fraction's length counts what is not a digit.
               {"0.5x", 5 * 65536 / 100}};
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseFixedDecimal(text), value) << text;
  ForgetDecimalSeparator();
  {
    const IntlSeparator later(",");
    const Fixed kept = ParseFixedDecimal("1,5");
    // Set without IntlSeparator, which would forget the kept comma.
    const ScopedSettings other({{"win.ini", "[intl]\nsDecimal=.\n"}});
    EXPECT_EQ(ParseFixedDecimal("1,5"), kept) << "the separator is read once";
  }
}

TEST(NumberText, ShortIntegers) {
  // A minus anywhere negates, so "1-2" is -12. The magnitude is clamped to 32767 before the sign,
  // hence -32767 for "-32768". Tab and control characters are skipped, but a leading blank or plus
  // ends the number at 0.
  const struct {
    const char* text;
    int16_t value;
  } decimals[] = {{"40000", 32767},
                  {"  12", 0},
                  {"1-2", -12},
                  {"\t\x01"
                   "42z",
                   42},
                  {"+5", 0},
                  {"", 0},
                  {"-32768", -32767}};
  for (const auto& [text, value] : decimals) EXPECT_EQ(ParseDecimalShort(text), value) << text;
  EXPECT_EQ(ParseDecimalShort({}), 0);

  EXPECT_EQ(FormatShort(-32768), "-32768");
  EXPECT_EQ(FormatHexShort(0xBEEF), "beef");
  EXPECT_EQ(FormatHexShort(0), "0");
  EXPECT_EQ(ParseHexShort("7fFg"), 0x7FF);
  EXPECT_EQ(ParseHexShort("123456"), 0x3456) << "wraps in 16 bits";
}

TEST(NumberText, ColoursAreThreeDecimals) {
  EXPECT_EQ(FormatRgbText(255, 0, 17), "255,0,17");
  // Each part keeps its low 8 bits: 300 becomes 44 and -1 becomes 255. Missing parts are 0 and a
  // fourth is ignored.
  const struct {
    const char* text;
    std::array<uint8_t, 3> rgb;
  } cases[] = {{"255,0,17", {255, 0, 17}},
               {"1,2", {1, 2, 0}},
               {"9", {9, 0, 0}},
               {"300,-1,2,7", {44, 255, 2}},
               {"", {0, 0, 0}}};
  for (const auto& [text, rgb] : cases) EXPECT_EQ(ParseRgbText(text), rgb) << text;
}

}  // namespace
}  // namespace crv
