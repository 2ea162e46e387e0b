// The 16-bit stored form of a LOGFONT, as metafiles and older drawings keep it: five words, eight
// bytes and a 32-byte face. Header-only, so that the drawing importers read it as playback does.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "crvrendr/gdi.h"

namespace crv::platform {

constexpr size_t kStoredFontBytes = 50;
constexpr size_t kStoredFontFixedBytes = 18;

// A stored font cut short keeps what is there; nothing when even its fixed fields are missing.
// The face ends at its first zero or with its 32 bytes, as LOGFONT allows.
inline std::optional<LOGFONT> ReadStoredFont(std::span<const uint8_t> bytes) {
  if (bytes.size() < kStoredFontFixedBytes) return std::nullopt;
  const auto word = [&](size_t at) { return static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8); };
  LOGFONT font{};
  font.lfHeight = word(0);
  font.lfWidth = word(2);
  font.lfEscapement = word(4);
  font.lfOrientation = word(6);
  font.lfWeight = word(8);
  font.lfItalic = bytes[10];
  font.lfUnderline = bytes[11];
  font.lfStrikeOut = bytes[12];
  font.lfCharSet = bytes[13];
  font.lfOutPrecision = bytes[14];
  font.lfClipPrecision = bytes[15];
  font.lfQuality = bytes[16];
  font.lfPitchAndFamily = bytes[17];
  const auto face = bytes.subspan(kStoredFontFixedBytes);
  const auto end = face.begin() + std::min<size_t>(face.size(), LF_FACESIZE);
  const auto length = static_cast<size_t>(std::find(face.begin(), end, 0) - face.begin());
  std::memcpy(font.lfFaceName, face.data(), length);
  return font;
}

}  // namespace crv::platform
