// What the engine's start-up learns of the screen and keeps for every device: the stock GDI
// objects, the stock fonts as font records, the screen's capabilities, the sweeping palette and a
// memory device context compatible with the screen. Built once by the start-up and read-only
// afterwards, except for the caches the devices keep in it.
#pragma once

#include <array>
#include <cstdint>

#include "crvrendr/types.h"
#include "device/device_caps.h"
#include "device/font_record.h"

namespace crv {

// The stock fonts measured at start-up, in this order; the first is every context's default
// text font.
inline constexpr std::array<int, 6> kStockFontObjects = {13, 16, 10, 11, 12, 14};
inline constexpr size_t kSystemFontRecord = 0;

struct ScreenState {
  std::array<FontRecord, kStockFontObjects.size()> stockFonts{};
  // A 1 x 1 bitmap compatible with the screen and a 1 x 1 monochrome one.
  HBITMAP screenBitmap = nullptr;
  HBITMAP monoBitmap = nullptr;
  // Stock objects: not deleted at shut-down.
  HBRUSH whiteBrush = nullptr;
  HPEN blackPen = nullptr;
  HFONT systemFont = nullptr;
  // (0, 0, 32767, 32767).
  HRGN wideRegion = nullptr;
  DeviceCaps screenCaps;
  bool sixteenColors = false;
  HPALETTE sweepingPalette = nullptr;
  bool atmBound = false;
  HDC memoryDc = nullptr;
};

ScreenState& Screen();
// The SYSTEM_FONT record.
inline const FontRecord& DefaultTextFont() { return Screen().stockFonts[kSystemFontRecord]; }

}  // namespace crv
