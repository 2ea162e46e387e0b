/*
 * Checks the text formatter against snprintf on random numbers, and against literal text where its
 * syntax departs from printf. Here %i takes an integer, of 16 bits unless l precedes the letter,
 * and %d takes a double. Format and Printf turn the two sides into strings for comparison. The
 * code page and the separators outlast a single call, so the tests that change them also put them
 * back. The last test covers ParseShort, which reads numbers instead of writing them.
 */
#include "base/format_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "crvrendr/system.h"
#include "support/test_files.h"

namespace crv {
namespace {

template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
  // The filler is not zero, so the check below finds a terminator only if FormatText wrote one
  // right after the counted characters.
  std::vector<char> buffer(512, '\x7F');
  const uint16_t count = FormatText(buffer, format, args...);
  EXPECT_EQ(buffer[count], '\0');
  return std::string(buffer.data(), count);
}

template <class... Args>
std::string Printf(const char* format, const Args&... args) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

TEST(FormatText, IntegersMatchPrintf) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
  const struct {
    const char* ours;
    const char* theirs;
  } forms[] = {{"%i", "%d"},     {"%7i", "%7d"},    {"% 7i", "%7d"}, {"%07i", "%07d"},
               {"%-7i", "%-7d"}, {"%-07i", "%-7d"}, {"%2i", "%2d"},  {"%x", "%X"},
               {"%06x", "%06X"}, {"%-6x", "%-6X"},  {"%u", "%u"},    {"%012u", "%012u"}};
  for (int round = 0; round < 2000; ++round) {
    // The growing shift yields numbers of many lengths, so that some fill their fields and others
    // need padding.
    const int32_t wide = any(random) >> (round % 24);
    const int16_t narrow = static_cast<int16_t>(wide);
    for (const auto& [ours, theirs] : forms) {
      // The C library's letter tells whether the value is to be read as unsigned.
      const bool isUnsigned = std::string_view(theirs).find_first_of("Xu") != std::string::npos;
      // Puts the l before the final letter: "%-7i" becomes "%-7li".
      const std::string longOurs = std::string(ours).insert(std::string(ours).size() - 1, "l");
      if (isUnsigned) {
        // The value passes through uint16_t because a plain widening of -1 would print FFFFFFFF
        // where FFFF is expected.
        ASSERT_EQ(Format(ours, narrow), Printf(theirs, unsigned{uint16_t(narrow)})) << ours;
        ASSERT_EQ(Format(longOurs, wide), Printf(theirs, static_cast<uint32_t>(wide))) << ours;
      } else {
        ASSERT_EQ(Format(ours, narrow), Printf(theirs, int{narrow})) << ours;
        ASSERT_EQ(Format(longOurs, wide), Printf(theirs, wide)) << longOurs;
      }
    }
    // The prefix is added by hand, since printf's own "%#X" writes 0X and leaves it out for zero.
    ASSERT_EQ(Format("%#lx", wide), "0x" + Printf("%X", static_cast<uint32_t>(wide)));
  }
  EXPECT_EQ(Format("%li", INT32_MIN), "-2147483648");
  EXPECT_EQ(Format("%i", 70000), "4464") << "the low 16 bits";
}

// Printf's text without the 0 that comes before the decimal point of a value below 1.
std::string WithoutLeadingZero(std::string text) {
  const size_t zero = text.find("0.");
  // The position matters: in "10.5" the text "0." is also found at 1, but after a digit, so that
  // zero stays. "-0.04" becomes "-.04".
  if (zero == 0 || (zero == 1 && text[0] == '-')) text.erase(zero, 1);
  return text;
}

TEST(FormatText, DoublesMatchPrintfWithoutTheLeadingZero) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int64_t> mantissa(-9999999999, 9999999999);
  std::uniform_int_distribution<int> exponent(0, 14);
  for (int round = 0; round < 5000; ++round) {
    // Ten digits over a power of ten up to 14 give values from billions down to tiny fractions.
    const double value = static_cast<double>(mantissa(random)) / std::pow(10.0, exponent(random));
    const int precision = 1 + round % 8;
    const std::string ours = "%." + std::to_string(precision) + "d";
    ASSERT_EQ(Format(ours, value), WithoutLeadingZero(Printf("%.*f", precision, value)))
        << value << " to " << precision;
    // Below 1 the dropped zero makes the number a character shorter and the padding a character
    // longer, so padded fields can be compared only from 1 upwards.
    if (std::fabs(value) >= 1) {
      ASSERT_EQ(Format("%018.3d", value), Printf("%018.3f", value)) << value;
      ASSERT_EQ(Format("%-18.3d", value), Printf("%-18.3f", value)) << value;
      ASSERT_EQ(Format("%18.3d", value), Printf("%18.3f", value)) << value;
    }
  }
}

TEST(FormatText, NumberCases) {
  const struct {
    // A precision on %i sets a decimal point into the integer, so 1234 with .2 gives 12.34, and
    // there the leading zero stays. The prefix of # stands outside the field width, and %b writes
    // all 16 digits, or 32 with l.
    const char* format;
    FormatArg arg;
    const char* text;
  } cases[] = {
      {"%05i", -42, "-0042"},
      {"%5i", -42, "  -42"},
      {"%-5i", -42, "-42  "},
      {"%.2i", 5, "0.05"},
      {"%.2i", 1234, "12.34"},
      {"%.2i", -5, "-0.05"},
      {"%,li", 1234567, "1,234,567"},
      {"%12,li", -1234567, "  -1,234,567"},
      {"%.2,li", 123456789, "1,234,567.89"},
      {"%,i", 123, "123"},
      {"%#x", 255, "0xFF"},
      {"%#6x", 255, "0x    FF"},
      {"%b", 5, "0000000000000101"},
      {"%#b", 5, "0000000000000101b"},
      {"%lb", 5, "00000000000000000000000000000101"},
      {"%18b", 5, "  0000000000000101"},
      {"%-18b", 5, "0000000000000101  "},
      {"%.2d", 3.14159, "3.14"},
      {"%.3d", 0.0006, ".001"},
      {"%.3d", 0.0004, ".000"},
      {"%.3d", 0.00006, ".000"},
      {"%.2d", 9.999, "10.00"},
      {"%d", 0.5, ".500000"},
      {"%d", 0.0, ".000000"},
      {"%.1d", -0.04, "-.0"},
      {"%.1,d", 1234567.25, "1,234,567.2"},
      {"%.2d", 1e20, "100000000000000000000.00"},
      {"%.2d", 7, "7.00"},
      {"%i", 2.9, "2"},
  };
  for (const auto& [format, arg, text] : cases) {
    std::vector<char> buffer(64);
    // Passing the argument as a span of one lets values of different types share the table.
    const uint16_t count = FormatTextV(buffer, format, std::span(&arg, 1));
    EXPECT_EQ(std::string(buffer.data(), count), text) << format;
  }
}

TEST(FormatText, TextPointersPointsAndRectangles) {
  EXPECT_EQ(Format("%s|%.3s|%5s|%-5s|", static_cast<const char*>(nullptr), "abcdef", "ab", "ab"),
            "(NULL)|abc|   ab|ab   |");
  EXPECT_EQ(Format("%05s", std::string("ab")), "   ab") << "strings pad with blanks";
  EXPECT_EQ(Format("%c%c", 'x', ','), "x,");
  // %p writes the low 32 bits as two halves of 16, dropping the 1234 above them, and N leaves just
  // the lower half.
  EXPECT_EQ(Format("%p %Np", reinterpret_cast<const void*>(0x12345678ABCDull),
                   reinterpret_cast<const void*>(0xBEEFull)),
            "5678:ABCD BEEF");
  // The width and the # apply to each coordinate, not to the whole text.
  EXPECT_EQ(Format("%P %3P %#P", POINT{-3, 4}, POINT{1, 2}, POINT{255, 16}),
            "(-3,4) (  1,  2) (0xFF,0x10)");
  // A type of the test's own with four 32-bit sides is accepted for %lr; -100000 would not fit in
  // 16 bits.
  struct LongRect {
    int32_t left, top, right, bottom;
  };
  const LongRect wide{-100000, 2, 3, 4};
  EXPECT_EQ(Format("%R %lr", RECT{1, -2, 3, 4}, wide), "[1,-2,3,4] [-100000,2,3,4]");
}

TEST(FormatText, DirectivesTakeArgumentsInOrderOrByIndex) {
  // Indexes count from 0, so [2] picks 30. The directive still uses up its turn, which is why the
  // plain %i after it takes 20.
  EXPECT_EQ(Format("%[2]i %i", 10, 20, 30), "30 20") << "the running index was 1";
  EXPECT_EQ(Format("%q %i", 5, 6), "%q 6") << "an unknown letter still takes its turn";
  EXPECT_EQ(Format("%i%% %i", 1, 2), "1% 2");
  EXPECT_EQ(Format("%[1}i", 1, 2), "2") << "whatever closes the index";
  EXPECT_EQ(Format("%%.%id", 3), "%.3d");
  EXPECT_EQ(Format("A41~%s%c%.16d%c%i", "mm", '~', 0.25, '~', 7), "A41~mm~.2500000000000000~7");
  EXPECT_EQ(Format("%i %i", 1), "1 ") << "a missing argument writes nothing";
  EXPECT_EQ(Format("abc%"), "abc%");
  // A directive that ends before its letter leaves only its percent sign.
  EXPECT_EQ(Format("abc%-0"), "abc%");
}

TEST(FormatText, OutputStaysInTheBufferAndKeepsDoubleByteCharacters) {
  char one[1] = {'x'};
  // The terminator takes the single byte, so no text fits; an empty buffer is not written at all.
  EXPECT_EQ(FormatText(one, "abc"), 0);
  EXPECT_EQ(one[0], '\0');
  EXPECT_EQ(FormatText(std::span<char>(), "abc"), 0);

  std::vector<char> big(32767);
  // The field is wider than the buffer and is cut to 32766 characters plus the terminator.
  EXPECT_EQ(FormatText(big, "%40000s", "x"), 32766);
  EXPECT_EQ(big[32766], '\0');

  // In this code page 0x82 opens a two-byte character, so the format's \x82\xA0 must be written
  // whole or not at all.
  ASSERT_TRUE(SetACP(CP_JAPANESE));
  char four[4];
  // After "ab" one byte is free beside the terminator. The z would fit there, but output ends at
  // the first character that does not.
  EXPECT_EQ(FormatText(four, "ab\x82\xA0z"), 2);
  EXPECT_STREQ(four, "ab") << "the pair does not fit, and nothing follows it";
  char five[5];
  EXPECT_EQ(FormatText(five, "%c%c", FormatArg::DoubleByte('\x82', '\xA0'), 'q'), 3);
  EXPECT_STREQ(five, "\x82\xA0q");
  EXPECT_EQ(FormatText(five, "a%s", "\x82\xA0\x82\xA0"), 4) << "strings are copied byte by byte";
  // Later tests format under the Western code page, so it is set again here.
  SetACP(CP_WESTERN);
}

TEST(FormatText, SeparatorsComeFromTheInternationalSettings) {
  {
    const ScopedSettings settings({{"win.ini", "[intl]\nsDecimal=,\nsThousand=\n"}});
    // %.2d reads the decimal separator from the settings, and %.2i after it uses what was read, so
    // the order of these two checks matters.
    EXPECT_EQ(Format("%.2d", 1.5), "1,50");
    EXPECT_EQ(Format("%.2i", 150), "1,50") << "kept from the last read";
    // An empty setting gives no separator, which turns grouping off.
    EXPECT_EQ(ReadThousandSeparator(), '\0');
    EXPECT_EQ(Format("%,li", 1234567), "1234567");
  }
  // Leaving the scope does not bring the period back by itself: the comma holds until the next
  // read. The two reads that follow therefore also restore the separators for later tests.
  EXPECT_EQ(Format("%.2i", 150), "1,50");
  EXPECT_EQ(ReadDecimalSeparator(), '.');
  EXPECT_EQ(ReadThousandSeparator(), ',');
  EXPECT_EQ(Format("%.2i %,i", 150, 1000), "1.50 1,000");
}

TEST(ParseShort, StopsBeforeTheValuePasses32767) {
  int16_t value = 99;
  EXPECT_EQ(ParseShort("  -123x", &value), "x");
  EXPECT_EQ(value, -123);
  // Another digit after 4000 would make 40000, past 32767, so parsing stops there and hands back
  // the unread "0".
  EXPECT_EQ(ParseShort("40000", &value), "0");
  EXPECT_EQ(value, 4000);
  EXPECT_EQ(ParseShort("32767 ", nullptr), " ");
  value = 99;
  // Empty input leaves the value untouched, while a lone minus sign is consumed and stores 0.
  EXPECT_EQ(ParseShort({}, &value).data(), nullptr);
  EXPECT_EQ(value, 99);
  EXPECT_EQ(ParseShort("-", &value), "");
  EXPECT_EQ(value, 0);
}

}  // namespace
}  // namespace crv
