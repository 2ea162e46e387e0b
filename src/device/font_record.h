// The engine's logical font, in world units and tenths of a degree, and the records that
// describe realised and listed fonts. Text output keeps three of them in every rendering context.
#pragma once

#include <array>
#include <cstdint>

namespace crv {

inline constexpr size_t kFaceNameSize = 32;

// Bits of `FontRecord::style`.
inline constexpr uint8_t kFontItalic = 0x01;
inline constexpr uint8_t kFontUnderline = 0x02;
inline constexpr uint8_t kFontStrikeOut = 0x04;

struct FontRecord {
  // World units in requests, device pixels once realised; width 0 follows the height.
  int32_t width = 0;
  int32_t height = 0;
  uint16_t weight = 0;
  int16_t escapement = 0;
  uint8_t charSet = 0;
  uint8_t style = 0;
  uint8_t spare = 0;
  // NUL-terminated within its 32 bytes; the rest zero.
  std::array<char, kFaceNameSize> face{};
  // `FontFaceKind` of a listed face, 0 when not from the list.
  uint16_t kind = 0;
  uint8_t extra = 0;

  friend bool operator==(const FontRecord&, const FontRecord&) = default;
};

struct FontFaceRecord {
  FontRecord font;
  std::array<char, 64> fullName{};
  std::array<char, 32> styleName{};
};

struct FontMetrics {
  int32_t height = 0;
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t internalLeading = 0;
  int32_t externalLeading = 0;
  int32_t averageWidth = 0;
  int32_t maximumWidth = 0;
  uint16_t weight = 0;
  uint16_t flags = 0;
  uint8_t family = 0;
  uint8_t firstChar = 0;
  uint8_t lastChar = 0;
  uint8_t defaultChar = 0;
  uint8_t breakChar = 0;
  uint8_t charSet = 0;
  int32_t overhang = 0;
  int32_t digitizedAspectX = 0;
  int32_t digitizedAspectY = 0;
  uint32_t trueTypeFlags = 0;
  uint32_t emSize = 0;
  uint32_t cellHeight = 0;
  uint32_t averageCharWidth = 0;
};

}  // namespace crv
