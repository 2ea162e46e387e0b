#include "render/engine/stock_fonts.h"

#include <algorithm>
#include <cstring>

#include "crvrendr/fonts.h"

namespace crv {

const size_t kLogFontSize = sizeof(LOGFONT);

FontRecord FontRecordOfLogFont(std::span<const uint8_t> bytes) {
  LOGFONT font{};
  std::memcpy(&font, bytes.data(), std::min(bytes.size(), sizeof font));
  FontRecord record;
  record.width = font.lfWidth;
  record.height = font.lfHeight;
  record.weight = uint16_t(font.lfWeight);
  record.escapement = font.lfEscapement;
  record.charSet = font.lfCharSet;
  record.style = uint8_t(((font.lfItalic & 1) ? kFontItalic : 0) |
                         ((font.lfUnderline & 1) ? kFontUnderline : 0) |
                         ((font.lfStrikeOut & 1) ? kFontStrikeOut : 0));
  // A name that fills the field is cut by one character, so that the record stays terminated.
  const size_t length = strnlen(font.lfFaceName, sizeof font.lfFaceName);
  std::memcpy(record.face.data(), font.lfFaceName, std::min(length, record.face.size() - 1));
  return record;
}

}  // namespace crv
