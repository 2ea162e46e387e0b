// Logical fonts for tests, written as the fields that matter to them.
#pragma once

#include <cstring>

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

}  // namespace crv::test
