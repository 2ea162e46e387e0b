/*
 * Formats numbers and text for PostScript through std::to_chars, which ignores the locale.
 * AppendPsFormatV walks the format, hands out arguments in order, and lets the directive choose
 * which PsArg accessor reads the value. The accessors convert between integer and real, and give 0
 * or an empty text for other mismatches.
 */
#include "device/postscript/ps_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace crv {

int64_t PsArg::Integer() const {
  if (const auto* integer = std::get_if<int64_t>(&value_)) return *integer;
  // The clamp keeps the result within 32 bits and the fraction is dropped: 2.9 gives 2, 1e12 gives
  // 2000000000.
  if (const auto* real = std::get_if<double>(&value_))
    return std::isfinite(*real) ? static_cast<int64_t>(std::clamp(*real, -2e9, 2e9)) : 0;
  return 0;
}

double PsArg::Real() const {
  if (const auto* real = std::get_if<double>(&value_)) return *real;
  if (const auto* integer = std::get_if<int64_t>(&value_)) return static_cast<double>(*integer);
  return 0;
}

// The view refers to the caller's characters, which must outlive the argument.
std::string_view PsArg::Text() const {
  const auto* text = std::get_if<std::string_view>(&value_);
  return text ? *text : std::string_view();
}

void AppendPsReal(std::string& out, double value, int decimals) {
  // A value beyond what the interpreter can hold would print hundreds of digits.
  constexpr double kLargestReal = 1e15;
  if (!std::isfinite(value)) value = 0;
  value = std::clamp(value, -kLargestReal, kLargestReal);
  // At the clamp's limit, sign, digits and point take 18 characters, which leaves room for 22
  // decimals.
  std::array<char, 40> digits{};
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                    std::chars_format::fixed, decimals);
  out.append(digits.data(), result.ptr);
}

namespace {

void AppendInteger(std::string& out, int64_t value) {
  std::array<char, 24> digits{};
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  out.append(digits.data(), result.ptr);
}

void AppendHexByte(std::string& out, int64_t value) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  // Keeps the low eight bits: 300 is 0x12C and prints as 2C.
  const auto byte = static_cast<uint8_t>(value);
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 15];
}

}  // namespace

void AppendPsFormatV(std::string& out, std::string_view format, std::span<const PsArg> args) {
  size_t next = 0;
  auto take = [&]() -> const PsArg* { return next < args.size() ? &args[next++] : nullptr; };
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 == format.size()) {
      out += format[i];
      continue;
    }
    const std::string_view rest = format.substr(i + 1);
    auto directive = [&](std::string_view form) { return rest.starts_with(form); };
    if (directive("ld") || directive("d")) {
      const size_t length = directive("ld") ? 2 : 1;
      const PsArg* arg = take();
      if (arg) {
        // "%d" is a 16-bit word, "%ld" a 32-bit one.
        const int64_t value = arg->Integer();
        // 40000 prints as -25536 under "%d" and unchanged under "%ld".
        AppendInteger(out, length == 1 ? static_cast<int16_t>(value) : static_cast<int32_t>(value));
      }
      i += length;
    } else if (directive(".3f") || directive(".6f")) {
      if (const PsArg* arg = take()) AppendPsReal(out, arg->Real(), rest[1] - '0');
      i += 3;
    } else if (directive("02X")) {
      if (const PsArg* arg = take()) AppendHexByte(out, arg->Integer());
      i += 3;
    } else if (directive("s")) {
      if (const PsArg* arg = take()) out += arg->Text();
      i += 1;
    } else {
      // The next character is examined afresh, so "%%d" gives a '%' followed by a formatted
      // integer.
      out += '%';
    }
  }
}

}  // namespace crv
