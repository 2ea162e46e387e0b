// The few printf directives that PostScript text is written with, always in the C locale:
// "%ld" (32-bit), "%d" (16-bit), "%.3f" and "%.6f", "%02X" and "%s". A PostScript number must
// read the same whatever the user's decimal separator is. Any other '%' stands as it is, so that
// the comment texts "%%Page: %ld %ld " read as they are written.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace crv {

// One argument of a PostScript format; the directive decides how it prints.
class PsArg {
 public:
  PsArg(int32_t value) : value_(static_cast<int64_t>(value)) {}
  PsArg(int16_t value) : value_(static_cast<int64_t>(value)) {}
  PsArg(uint8_t value) : value_(static_cast<int64_t>(value)) {}
  PsArg(double value) : value_(value) {}
  PsArg(std::string_view text) : value_(text) {}
  PsArg(const char* text) : value_(std::string_view(text ? text : "")) {}
  PsArg(const std::string& text) : value_(std::string_view(text)) {}

  int64_t Integer() const;
  double Real() const;
  std::string_view Text() const;

 private:
  std::variant<int64_t, double, std::string_view> value_;
};

// Appends the formatted text to `out`. A directive without its argument writes nothing.
void AppendPsFormatV(std::string& out, std::string_view format, std::span<const PsArg> args);

template <class... Args>
void AppendPsFormat(std::string& out, std::string_view format, const Args&... args) {
  const std::array<PsArg, sizeof...(Args)> list{PsArg(args)...};
  AppendPsFormatV(out, format, list);
}

// A real with `decimals` places, rounded as printf rounds; never in exponent form.
void AppendPsReal(std::string& out, double value, int decimals);

}  // namespace crv
