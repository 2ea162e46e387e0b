// Pictures of 32-bit xRGB pixels to and from PNG files.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace crv {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, the top row first.

  uint32_t At(int x, int y) const { return pixels.at(static_cast<size_t>(y) * width + x); }
};

// Favours speed over size.
std::optional<std::vector<uint8_t>> EncodePng(std::span<const uint32_t> pixels, int width,
                                              int height);
[[nodiscard]] bool WritePng(const std::string& path, std::span<const uint32_t> pixels, int width,
                            int height);

// Transparent parts come out white.
std::optional<Picture> ReadPng(const std::string& path);

}  // namespace crv
