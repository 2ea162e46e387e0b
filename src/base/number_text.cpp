/*
 * Converts 16.16 fixed-point values, 16-bit integers and colour triples to text and back.
 * Fixed-point formatting and parsing share one decimal separator, read from the profile on first
 * use and kept until ForgetDecimalSeparator drops it. The number parsers report no errors: they
 * stop at the first character they cannot use and return the value so far.
 */
#include "base/number_text.h"

#include <algorithm>
#include <optional>

#include "base/arithmetic.h"
#include "base/profile.h"

namespace crv {
namespace {

// Five decimals would not fit FormatFixedDecimal, which writes fraction plus scale as an int16_t:
// 9999 + 10000 fits, 99999 + 100000 does not.
constexpr int kMostDecimals = 4;
constexpr size_t kLongestDecimalText = 15;
constexpr std::array<int16_t, kMostDecimals + 1> kPowersOfTen = {1, 10, 100, 1000, 10000};

std::optional<char>& KeptSeparator() {
  static std::optional<char> separator;
  return separator;
}

}  // namespace

char ReadIntlDecimalSeparator() {
  const std::string text = ProfileString(kSystemProfile, "intl", "sDecimal", ".");
  return text.empty() ? '.' : text[0];
}

char DecimalSeparator() {
  auto& kept = KeptSeparator();
  if (!kept) kept = ReadIntlDecimalSeparator();
  return *kept;
}

void ForgetDecimalSeparator() { KeptSeparator().reset(); }

// A negative count gives four decimals, and one below -1 also forces "." as separator. Trailing
// zeros are cut: 1.5 with two decimals goes through "150" and "1.50" to "1.5".
std::string FormatFixedDecimal(Fixed value, int decimals) {
  const char separator = decimals < -1 ? '.' : DecimalSeparator();
  const int16_t scale =
      kPowersOfTen[decimals < 0 ? kMostDecimals : std::min(decimals, kMostDecimals)];
  // The sign comes off first because the high word of a negative value is rounded down: -1.5 is
  // 0xFFFE8000, whose high word is -2.
  const bool negative = value < 0;
  const uint32_t magnitude =
      negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  int32_t whole = static_cast<int32_t>(magnitude >> 16);
  int32_t fraction = FixedMul(scale, static_cast<Fixed>(magnitude & 0xFFFF));
  // Without this carry, a fraction of 100 at scale 100 would become "200" and print as ".00", one
  // whole too low.
  if (fraction >= scale) {
    fraction = 0;
    ++whole;
  }
  // The fraction is written after a leading 1, which the separator then replaces, so that it
  // keeps its leading zeros.
  std::string fractionText = FormatShort(Wrap<int16_t>(fraction + scale));
  fractionText[0] = separator;
  std::string text = (negative ? "-" : "") + FormatShort(Wrap<int16_t>(whole));
  const size_t decimalsStart = text.size() + 1;
  text += fractionText;
  // The separator stops the cut, whatever character it is.
  text.erase(std::max(decimalsStart, text.find_last_not_of('0') + 1));
  if (separator == ',' && text.size() == decimalsStart) text += '0';
  return text;
}

Fixed ParseFixedDecimal(std::string_view text) {
  text = text.substr(0, kLongestDecimalText);
  const size_t separator = text.find(DecimalSeparator());
  const std::string_view wholeText = text.substr(0, separator);
  // "-0" parses to plain 0, so without this search "-0.5" would come out as 0.5.
  const bool minus = wholeText.find('-') != std::string_view::npos;
  const Fixed whole = FixedDiv(ParseDecimalShort(wholeText), 1);
  if (separator == std::string_view::npos || separator + 1 == text.size()) return whole;
  const std::string_view fractionText = text.substr(separator + 1, kMostDecimals);
  // The digit count picks the divisor: "5" is 5/10, "05" is 5/100.
  const Fixed fraction =
      FixedDiv(ParseDecimalShort(fractionText), kPowersOfTen[fractionText.size()]);
  return whole < 0 || minus ? WrapSub(whole, fraction) : WrapAdd(whole, fraction);
}

// Control characters are skipped, and a minus counts even between digits. Larger values saturate,
// so results lie within -32767 to 32767.
int16_t ParseDecimalShort(std::string_view text) {
  constexpr int32_t kLargest = 32767;
  int32_t value = 0;
  bool negative = false;
  for (const char c : text) {
    if (c >= 1 && c <= 31) continue;
    if (c == '-') {
      negative = true;
    } else if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      if (value > kLargest) {
        value = kLargest;
        break;
      }
    } else {
      break;
    }
  }
  return static_cast<int16_t>(negative ? -value : value);
}

std::string FormatShort(int16_t value) { return std::to_string(value); }

std::string FormatHexShort(uint16_t value) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  do text.insert(text.begin(), kDigits[value & 0xF]);
  while ((value >>= 4) != 0);
  return text;
}

uint16_t ParseHexShort(std::string_view text) {
  uint16_t value = 0;
  for (const char c : text) {
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      break;
    }
    // Only the low 16 bits survive: "12345" gives 0x2345.
    value = static_cast<uint16_t>(value * 16 + digit);
  }
  return value;
}

std::string FormatRgbText(uint8_t red, uint8_t green, uint8_t blue) {
  return std::to_string(red) + ',' + std::to_string(green) + ',' + std::to_string(blue);
}

std::array<uint8_t, 3> ParseRgbText(std::string_view text) {
  std::array<uint8_t, 3> values{};
  for (uint8_t& value : values) {
    const size_t comma = std::min(text.find(','), text.size());
    value = Wrap<uint8_t>(ParseDecimalShort(text.substr(0, comma)));
    // The clamp covers a missing comma; components not given then parse as 0.
    text.remove_prefix(std::min(comma + 1, text.size()));
  }
  return values;
}

}  // namespace crv
