// Fields of a KQV record body: little-endian words and longs, and texts that end at their first
// NUL or with the body. The caller checks that the body holds the field.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace crv {

inline uint16_t WordAt(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

inline uint32_t LongAt(std::span<const uint8_t> bytes, size_t offset) {
  return WordAt(bytes, offset) | uint32_t{WordAt(bytes, offset + 2)} << 16;
}

inline std::string TextOf(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return {};
  const auto* text = reinterpret_cast<const char*>(bytes.data());
  return {text, strnlen(text, bytes.size())};
}

}  // namespace crv
