// Numbers to and from short texts: `Fixed` values as decimals with the user's decimal separator,
// 16-bit integers in decimal and hexadecimal, and colours as three decimals joined by commas.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/fixed_point.h"

namespace crv {

// The first character of WIN.INI [intl] sDecimal, "." when it is missing or empty; read anew at
// each call.
char ReadIntlDecimalSeparator();
// The same, read once and kept for the conversions of `Fixed` values below.
char DecimalSeparator();
// For when the international settings change: the next conversion reads them again.
void ForgetDecimalSeparator();

// `value` rounded to `decimals` places (0 to 4; a negative count means 4), written without
// trailing zeros. The kept decimal separator is used, except that a count below -1 asks for ".".
// A "," never ends the text, so 1.0 with no decimals is "1,"+"0" where "." gives "1.".
std::string FormatFixedDecimal(Fixed value, int decimals);
// Reads a whole part and up to 4 decimals after the kept decimal separator, from the first 15
// characters; a "-" anywhere before the separator makes the value negative.
Fixed ParseFixedDecimal(std::string_view text);

// Skips the control characters 1 to 31 wherever they are, takes a "-" anywhere as the sign and
// stops at any other character that is not a digit, a blank or a "+" included. A value beyond
// 32767 becomes 32767.
int16_t ParseDecimalShort(std::string_view text);
std::string FormatShort(int16_t value);
// In lower-case hexadecimal without leading zeros.
std::string FormatHexShort(uint16_t value);
// The leading hexadecimal digits, in 16 bits that wrap.
uint16_t ParseHexShort(std::string_view text);

// "red,green,blue" in decimal.
std::string FormatRgbText(uint8_t red, uint8_t green, uint8_t blue);
// Three decimals separated by commas, each kept to its low 8 bits; missing ones are 0.
std::array<uint8_t, 3> ParseRgbText(std::string_view text);

}  // namespace crv
