/*
 * Looks up a fixed record for a stock font and expands it into a logical font, leaving the
 * remaining fields zero.
 */
#include "platform/fonts/faces/stock_fonts.h"

#include <cstring>

namespace crv::platform::fonts {
namespace {

struct StockRecord {
  const char* face;
  int32_t height;  // Of the cell, in pixels of a 96 dpi screen.
  int16_t weight;
  uint8_t charSet;
  uint8_t pitchAndFamily;
};

StockRecord RecordOf(StockFont font) {
  switch (font) {
    case StockFont::OemFixed:
      return {"Terminal", 12, FW_NORMAL, OEM_CHARSET, FIXED_PITCH | FF_MODERN};
    case StockFont::AnsiFixed:
      return {"Courier", 13, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN};
    case StockFont::AnsiVariable:
      return {"MS Sans Serif", 13, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS};
    case StockFont::SystemFixed:
      return {"Fixedsys", 15, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN};
    case StockFont::System:
    // Both share the record after the switch, as would a value outside the enumeration.
    case StockFont::DeviceDefault: break;
  }
  return {"System", 16, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS};
}

}  // namespace

LOGFONT StockFontLogical(StockFont font) {
  const StockRecord record = RecordOf(font);
  LOGFONT logical{};
  // Positive, so RealizedFont takes it as the cell: 13 covers ascent and descent together, in
  // device units at any resolution.
  logical.lfHeight = record.height;
  logical.lfWeight = record.weight;
  logical.lfCharSet = record.charSet;
  logical.lfOutPrecision = OUT_DEFAULT_PRECIS;
  logical.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  logical.lfQuality = DEFAULT_QUALITY;
  logical.lfPitchAndFamily = record.pitchAndFamily;
  // Copying at most one byte less than the array keeps the last zero as terminator.
  std::strncpy(logical.lfFaceName, record.face, sizeof logical.lfFaceName - 1);
  return logical;
}

}  // namespace crv::platform::fonts
