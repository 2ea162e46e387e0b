#include "dimension/format_record.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/format_text.h"
#include "base/number_text.h"

namespace crv {
namespace {

constexpr std::string_view kBuiltInTag = "B41";
constexpr std::string_view kDerivedTag = "A41";
constexpr double kZeroRatio = 2.220446049250313e-16;
// A stored text of this length is more than any format writes.
constexpr size_t kFormatTextLimit = 65535;
// The most decimals a format shows: values are rounded through 32-bit integers, and 10^9 is the
// last power of ten that fits.
constexpr uint8_t kMostDecimals = 9;

std::vector<std::string_view> SplitFields(std::string_view text) {
  std::vector<std::string_view> fields;
  for (;;) {
    const size_t tilde = text.find('~');
    fields.push_back(text.substr(0, tilde));
    if (tilde == std::string_view::npos) return fields;
    text.remove_prefix(tilde + 1);
  }
}

std::string_view Field(const std::vector<std::string_view>& fields, size_t index) {
  return index < fields.size() ? fields[index] : std::string_view{};
}

// The code of a field's first character, less 1 for a stored precision; 0 for an empty field.
uint8_t FirstCode(std::string_view field) {
  return field.empty() ? 0 : static_cast<uint8_t>(field[0]);
}

// A stored precision is its character's code less 1. A damaged record without the character
// keeps `fallback`; one that asks for more decimals than a number can show gets the most.
uint8_t PrecisionOf(std::string_view field, uint8_t fallback) {
  const uint8_t code = FirstCode(field);
  if (code == 0) return fallback;
  return std::min<uint8_t>(static_cast<uint8_t>(code - 1), kMostDecimals);
}

int16_t ShortOf(std::string_view field) {
  int16_t value = 0;
  (void)ParseShort(field, &value);
  return value;
}

// The user's separator in a number written with it becomes ".".
std::string WithPoint(std::string number) {
  const char separator = ReadDecimalSeparator();
  if (separator == '.') return number;
  if (const size_t at = number.find(separator); at != std::string::npos) number[at] = '.';
  return number;
}

std::string Formatted(std::string_view format, const auto&... args) {
  std::string buffer(kFormatTextLimit, '\0');
  const uint16_t length = FormatText(buffer, format, args...);
  return std::string(buffer.data(), length);
}

}  // namespace

std::string FormatToText(const DimensionFormat& format) {
  const auto precisionCode = static_cast<char>(format.precision + 1);
  if (!format.derived())
    return Formatted("B41~%i%c%c", int16_t{format.baseUnit()}, '~', precisionCode);
  const std::string numerator = WithPoint(Formatted("%.16d", format.numerator));
  const std::string denominator = WithPoint(Formatted("%.16d", format.denominator));
  return Formatted("A41~%s%c%s%c%s%c%s%c%i%c%s%c%c%c%c", format.name, '~', numerator, '~',
                   denominator, '~', format.abbreviation, '~', format.subUnitCount, '~',
                   format.subUnitAbbreviation, '~', precisionCode, '~',
                   static_cast<char>(format.flags));
}

double ParseDecimal(std::string_view text) {
  // Either point reads, so that a number stored by any system converts the same.
  std::string number(text);
  const char separator = ReadDecimalSeparator();
  if (const size_t at = number.find(separator); separator != '.' && at != std::string::npos)
    number[at] = '.';
  const double value = std::strtod(number.c_str(), nullptr);
  return std::fabs(value) <= kZeroRatio ? 1.0 : value;
}

bool ParseFormatText(std::string_view text, DimensionFormat& format) {
  if (text.empty()) return false;
  const std::vector<std::string_view> fields = SplitFields(text);
  if (fields.size() == 1) {
    InitFormatFromUnit(ShortOf(text), format);
    return true;
  }
  const std::string_view first = fields[0];
  if (first == kBuiltInTag) {
    InitFormatFromUnit(ShortOf(Field(fields, 1)), format);
    format.precision = PrecisionOf(Field(fields, 2), format.precision);
    return true;
  }
  if (first == kDerivedTag) {
    format.name = Field(fields, 1);
    format.numerator = ParseDecimal(Field(fields, 2));
    format.denominator = ParseDecimal(Field(fields, 3));
    format.abbreviation = Field(fields, 4);
    format.subUnitCount = ShortOf(Field(fields, 5));
    format.subUnitAbbreviation = Field(fields, 6);
    format.precision = PrecisionOf(Field(fields, 7), DimensionFormat{}.precision);
    format.flags = FirstCode(Field(fields, 8));
    return true;
  }
  // The older form: name, ratio, abbreviation, sub-units and flags.
  format.name = first;
  format.numerator = ParseDecimal(Field(fields, 1));
  format.denominator = 1.0;
  format.abbreviation = Field(fields, 2);
  format.subUnitCount = ShortOf(Field(fields, 3));
  format.subUnitAbbreviation = Field(fields, 4);
  format.precision = 2;
  format.flags = FirstCode(fields.back()) & 0x7F;
  return true;
}

}  // namespace crv
