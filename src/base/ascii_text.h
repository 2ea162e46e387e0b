// Case and blank handling on text that is compared byte by byte: only the ASCII letters have a
// case here, and the characters 1 to 32 count as blanks.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace crv {

constexpr char LowerAsciiChar(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
constexpr char UpperAsciiChar(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// In place: A-Z become a-z.
void LowerAscii(std::span<char> text);
// In place: a-z become A-Z; no other character has a case.
void UpperText(std::span<char> text);

// The same length and the same characters, ignoring ASCII case.
bool EqualNoCase(std::string_view a, std::string_view b);
// Both have at least `count` characters and the first `count` agree, ignoring ASCII case.
bool PrefixEqualNoCase(std::string_view a, std::string_view b, size_t count);

// The text from its first character that is not a blank.
std::string_view SkipBlanks(std::string_view text);
// The text without any blanks.
std::string RemoveBlanks(std::string_view text);
// The text without the copies of `c` at its end. Only a `c` below 128 is ever cut, as with the
// signed comparison that stored texts were trimmed with.
std::string_view TrimTrailing(std::string_view text, char c);

// Where `pattern` first occurs in `text`, ignoring ASCII case; an empty pattern occurs at 0.
std::optional<size_t> FindNoCase(std::string_view text, std::string_view pattern);
// Where `c` first occurs; the terminating zero is never found.
std::optional<size_t> FindChar(std::string_view text, char c);

}  // namespace crv
