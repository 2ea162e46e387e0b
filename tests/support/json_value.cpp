/*
 * Reads a text into a tree of JsonValue by recursive descent: Value looks at the next character
 * and picks the method for that kind, and Array and Object call Value again for what they hold.
 * The methods share one position, `at_`, which only moves forward. An empty result passes up
 * through the callers, so one bad element rejects the whole text. The accessors then read the tree
 * without failing on a value of another kind.
 */
#include "support/json_value.h"

#include <cctype>
#include <charconv>

namespace crv {
namespace {

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::optional<JsonValue> Document() {
    std::optional<JsonValue> value = Value();
    Blanks();
    // Only blanks may follow the value, so "1 2" gives nothing.
    if (!value || at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  void Blanks() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  bool Take(char c) {
    Blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool Word(std::string_view word) {
    // Compares a prefix only: "truex" takes "true" and leaves the x for the caller to reject.
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  std::optional<std::string> String() {
    if (!Take('"')) return std::nullopt;
    std::string out;
    while (at_ < text_.size() && text_[at_] != '"') {
      char c = text_[at_++];
      if (c == '\\') {
        if (at_ >= text_.size()) return std::nullopt;
        c = text_[at_++];
        // Any other escaped character stands for itself, which covers the quote and the backslash.
        // An escaped quote does not end the string because it is consumed here, before the loop
        // tests for one.
        if (c == 'n') c = '\n';
        if (c == 't') c = '\t';
      }
      out += c;
    }
    if (!Take('"')) return std::nullopt;
    return out;
  }

  std::optional<JsonValue> Value() {
    Blanks();
    if (at_ >= text_.size()) return std::nullopt;
    const char c = text_[at_];
    if (c == '{') return Object();
    if (c == '[') return Array();
    if (c == '"') {
      std::optional<std::string> s = String();
      if (!s) return std::nullopt;
      return JsonValue{std::move(*s)};
    }
    if (Word("true")) return JsonValue{true};
    if (Word("false")) return JsonValue{false};
    if (Word("null")) return JsonValue{nullptr};
    double number = 0;
    const auto [end, error] =
        std::from_chars(text_.data() + at_, text_.data() + text_.size(), number);
    if (error != std::errc()) return std::nullopt;
    at_ = size_t(end - text_.data());
    return JsonValue{number};
  }

  std::optional<JsonValue> Array() {
    (void)Take('[');
    JsonValue::Array items;
    // The empty array has to be taken here, since Value must find an item each time round the
    // loop: "[1,]" fails at the bracket.
    if (Take(']')) return JsonValue{std::move(items)};
    do {
      std::optional<JsonValue> item = Value();
      if (!item) return std::nullopt;
      items.push_back(std::move(*item));
    } while (Take(','));
    if (!Take(']')) return std::nullopt;
    return JsonValue{std::move(items)};
  }

  std::optional<JsonValue> Object() {
    (void)Take('{');
    JsonValue::Object members;
    if (Take('}')) return JsonValue{std::move(members)};
    do {
      std::optional<std::string> key = String();
      if (!key || !Take(':')) return std::nullopt;
      std::optional<JsonValue> item = Value();
      if (!item) return std::nullopt;
      // Members keep the order of the text and repeated names all stay; Find returns the first.
      members.emplace_back(std::move(*key), std::move(*item));
    } while (Take(','));
    if (!Take('}')) return std::nullopt;
    return JsonValue{std::move(members)};
  }

  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace

// The pointer leads into this value, so it holds only while the value lives unchanged.
const JsonValue* JsonValue::Find(std::string_view key) const {
  if (const auto* members = std::get_if<Object>(&value))
    for (const auto& [name, member] : *members)
      if (name == key) return &member;
  return nullptr;
}

const JsonValue::Array& JsonValue::array() const {
  // Static, so that the reference returned outlives the call.
  static const Array kNone;
  const auto* items = std::get_if<Array>(&value);
  return items ? *items : kNone;
}

double JsonValue::number() const {
  const auto* n = std::get_if<double>(&value);
  return n ? *n : 0;
}

bool JsonValue::boolean() const {
  const auto* b = std::get_if<bool>(&value);
  return b && *b;
}

const std::string& JsonValue::string() const {
  static const std::string kNone;
  const auto* s = std::get_if<std::string>(&value);
  return s ? *s : kNone;
}

std::optional<JsonValue> ParseJson(std::string_view text) { return Parser(text).Document(); }

}  // namespace crv
