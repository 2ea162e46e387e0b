// Logical fonts for tests, written as the fields that matter to them.
#pragma once

#include <cstring>
#include <string_view>
#include <tuple>

#include "crvrendr/fonts.h"

namespace crv::test {

struct FontAsk {
  const char* face = "Arial";
  int32_t height = -1000;
  int32_t width = 0;
  int16_t escapement = 0;
  int16_t weight = FW_NORMAL;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  uint8_t charSet = ANSI_CHARSET;
};

inline LOGFONT Logical(const FontAsk& ask) {
  LOGFONT font{};
  font.lfHeight = ask.height;
  font.lfWidth = ask.width;
  font.lfEscapement = font.lfOrientation = ask.escapement;
  font.lfWeight = ask.weight;
  font.lfItalic = ask.italic;
  font.lfUnderline = ask.underline;
  font.lfStrikeOut = ask.strikeOut;
  font.lfCharSet = ask.charSet;
  std::strncpy(font.lfFaceName, ask.face, sizeof font.lfFaceName);
  return font;
}

// Every field, for comparing two logical fonts whatever their padding holds.
inline auto FieldsOf(const LOGFONT& f) {
  return std::tuple(f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight, f.lfItalic,
                    f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
                    f.lfQuality, f.lfPitchAndFamily,
                    std::string_view(f.lfFaceName, strnlen(f.lfFaceName, sizeof f.lfFaceName)));
}

}  // namespace crv::test
