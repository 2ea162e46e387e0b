// A small printf-like formatter of the engine's own, which the dimension labels and their stored
// settings are written with. Output is bounded, double-byte characters are never split, and
// doubles print with the user's decimal separator.
//
// A directive is, in this order: "%", an optional argument index "[n]", "#" for the alternate
// form, "-" to left-justify, "0" or a blank as the pad character, a width, "." and a precision,
// "," for thousands grouping, a size letter ("l" for 32 bits, "N" for a near pointer) and the
// conversion:
//   i u   signed and unsigned decimal; a precision p shows p implied decimals: 1234 as 12.34
//   x     upper-case hexadecimal; "#" writes "0x" first, outside the width
//   b     binary, always 16 or 32 digits; "#" adds a "b"
//   d     a double with p decimals, 6 when p is 0; a value below 1 has no integer digit: ".5"
//   c s   a character, a string ("(NULL)" for none), at most p characters of it
//   p     a pointer as the high and low words of its low 32 bits, "SSSS:OOOO"
//   P R r a point "(x,y)" and a rectangle "[l,t,r,b]", in hexadecimal with "#"
// "%%" writes a percent sign; any other conversion letter writes a percent sign and itself. A
// directive takes the argument its index names, else the running index, which every directive
// but "%%" raises by one.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace crv {

// One argument of a format. A directive reads what it needs of it: "i" without "l" takes the low
// 16 bits of an integer, "d" a double or any number. It borrows a string as a call's argument
// does, so make it where the format is called.
class FormatArg {
 public:
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) FormatArg(T value)
      : value_(static_cast<int64_t>(value)) {}
  FormatArg(double value) : value_(value) {}
  FormatArg(char c) : value_(Character{c, '\0'}) {}
  // Null prints as "(NULL)".
  FormatArg(const char* text) : value_(text ? Text{text, true} : Text{}) {}
  FormatArg(std::string_view text) : value_(Text{text, true}) {}
  FormatArg(const void* pointer) : value_(reinterpret_cast<uintptr_t>(pointer)) {}
  // Anything with integral x and y, or left, top, right and bottom.
  template <class P>
  requires(std::integral<decltype(P::x)>&& std::integral<decltype(P::y)>) FormatArg(const P& point)
      : value_(Components{point.x, point.y, 0, 0}) {}
  template <class R>
  requires(std::integral<decltype(R::left)>&& std::integral<decltype(R::bottom)>)
      FormatArg(const R& rect)
      : value_(Components{rect.left, rect.top, rect.right, rect.bottom}) {}

  // A character of a double-byte code page.
  static FormatArg DoubleByte(char lead, char trail) { return FormatArg(Character{lead, trail}); }

  int64_t Integer() const;
  double Real() const;
  // Empty for a null string or an argument that is no string.
  std::optional<std::string_view> String() const;
  // The character's one or two bytes.
  std::string Bytes() const;
  std::array<int32_t, 4> Coordinates() const;

 private:
  struct Character {
    char lead;
    char trail;
  };
  struct Text {
    std::string_view text;
    bool present = false;
  };
  using Components = std::array<int32_t, 4>;

  explicit FormatArg(Character c) : value_(c) {}

  std::variant<int64_t, double, Character, Text, uintptr_t, Components> value_;
};

using FormatArgs = std::span<const FormatArg>;

// Writes at most buffer.size() - 1 bytes (65534 at most) and a terminating zero, and answers the
// bytes written without it. What the format names without a matching argument writes nothing.
// An empty buffer gets nothing. Old callers' size 0 meant a buffer of 32767 bytes.
uint16_t FormatTextV(std::span<char> buffer, std::string_view format, FormatArgs args);

template <class... Args>
uint16_t FormatText(std::span<char> buffer, std::string_view format, const Args&... args) {
  const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
  return FormatTextV(buffer, format, list);
}

// The first character of WIN.INI [Intl] sDecimal, "." when empty, kept for the implied decimals
// of integers. Doubles read it afresh each time they are formatted.
char ReadDecimalSeparator();
// The first character of [Intl] sThousand, "," by default; an empty value keeps 0, which turns
// grouping off.
char ReadThousandSeparator();

// Reads blanks, an optional "-" and the digits while the value stays at most 32767; stores the
// value in `value` when that is not null. Answers the rest of the text after the last digit
// taken, or a null view for a null text, which stores nothing.
std::string_view ParseShort(std::string_view text, int16_t* value);

}  // namespace crv
