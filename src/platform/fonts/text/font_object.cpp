/*
 * Turns logical fonts into font objects and back: CreateFontIndirect wraps a caller's LOGFONT, a
 * maker installed at load time does the same for stock indices, and LogicalFontOf reads either
 * kind again.
 */
#include "platform/fonts/text/font_object.h"

#include "platform/boundary.h"
#include "platform/fonts/faces/stock_fonts.h"

namespace crv::platform::fonts {
namespace {

StockFont StockFontOf(int index) {
  switch (index) {
    case OEM_FIXED_FONT: return StockFont::OemFixed;
    case ANSI_FIXED_FONT: return StockFont::AnsiFixed;
    case ANSI_VAR_FONT: return StockFont::AnsiVariable;
    case DEVICE_DEFAULT_FONT: return StockFont::DeviceDefault;
    case SYSTEM_FIXED_FONT: return StockFont::SystemFixed;
    // Any index not named above gets the system font, so the maker never refuses one.
    default: return StockFont::System;
  }
}

std::shared_ptr<Font> MakeStockFont(int index) {
  return std::make_shared<LogicalFont>(StockFontLogical(StockFontOf(index)));
}

// The stock fonts are the engine's from the moment the layer is loaded.
const bool kStockFontsInstalled = [] {
  SetStockFontMaker(&MakeStockFont);
  return true;
}();

}  // namespace

// The cast gives null for a null font as well, so a context with nothing selected also gets the
// system font.
LOGFONT LogicalFontOf(const Font* font) {
  const auto* logical = dynamic_cast<const LogicalFont*>(font);
  return logical ? logical->logical : StockFontLogical(StockFont::System);
}

}  // namespace crv::platform::fonts

HFONT CreateFontIndirect(const LOGFONT* font) {
  return crv::platform::OrFailure([&]() -> HFONT {
    if (!font) return nullptr;
    return crv::platform::AddObject<HFONT>(
        std::make_shared<crv::platform::fonts::LogicalFont>(*font));
  });
}
