/*
 * Compares, searches and trims text without regard to the locale. The comparisons and the search
 * fold both sides through SameNoCase, and the blank handling shares IsBlank. SkipBlanks and
 * TrimTrailing return views into the caller's text, which must outlive them, while RemoveBlanks
 * builds a new string.
 */
#include "base/ascii_text.h"

#include <algorithm>

namespace crv {
namespace {

constexpr bool IsBlank(char c) {
  const auto code = static_cast<unsigned char>(c);
  // A zero byte is no blank: SkipBlanks stops at it and RemoveBlanks keeps it.
  return code >= 1 && code <= 32;
}

bool SameNoCase(char a, char b) { return LowerAsciiChar(a) == LowerAsciiChar(b); }

}  // namespace

void LowerAscii(std::span<char> text) {
  std::transform(text.begin(), text.end(), text.begin(), LowerAsciiChar);
}

void UpperText(std::span<char> text) {
  std::transform(text.begin(), text.end(), text.begin(), UpperAsciiChar);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameNoCase);
}

bool PrefixEqualNoCase(std::string_view a, std::string_view b, size_t count) {
  // The sizes are tested first, because begin() + count must not pass the end of either text.
  return a.size() >= count && b.size() >= count &&
         std::equal(a.begin(), a.begin() + count, b.begin(), SameNoCase);
}

std::string_view SkipBlanks(std::string_view text) {
  const auto first = std::find_if_not(text.begin(), text.end(), IsBlank);
  return text.substr(first - text.begin());
}

std::string RemoveBlanks(std::string_view text) {
  std::string kept;
  std::copy_if(text.begin(), text.end(), std::back_inserter(kept),
               [](char c) { return !IsBlank(c); });
  return kept;
}

std::string_view TrimTrailing(std::string_view text, char c) {
  if (static_cast<unsigned char>(c) >= 0x80) return text;
  while (!text.empty() && text.back() == c) text.remove_suffix(1);
  return text;
}

std::optional<size_t> FindNoCase(std::string_view text, std::string_view pattern) {
  const auto found =
      std::search(text.begin(), text.end(), pattern.begin(), pattern.end(), SameNoCase);
  // An empty pattern in an empty text also gives end(), but counts as found at 0.
  if (found == text.end() && !pattern.empty()) return std::nullopt;
  return found - text.begin();
}

std::optional<size_t> FindChar(std::string_view text, char c) {
  // A view can hold zeros that find would report, so zero is ruled out beforehand.
  const size_t at = c == '\0' ? std::string_view::npos : text.find(c);
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

}  // namespace crv
