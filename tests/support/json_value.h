// Enough JSON to read the expectations that come with the sample drawings: objects, arrays,
// strings without escapes beyond the simple ones, numbers, true, false and null.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace crv {

struct JsonValue {
  using Array = std::vector<JsonValue>;
  using Object = std::vector<std::pair<std::string, JsonValue>>;
  std::variant<std::nullptr_t, bool, double, std::string, Array, Object> value;

  // Null when the object has no such member or this is no object.
  const JsonValue* Find(std::string_view key) const;
  // Empty, zero, false or "" when this is of another kind.
  const Array& array() const;
  double number() const;
  bool boolean() const;
  const std::string& string() const;
};

// Nothing when the text is not one JSON value.
std::optional<JsonValue> ParseJson(std::string_view text);

}  // namespace crv
