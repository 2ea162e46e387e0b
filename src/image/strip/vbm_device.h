// What strip bitmaps learn from devices: their palettes, the byte order in which the display
// and printers keep red, green and blue, and the pixels of a GDI bitmap. The display's order is
// probed once, at the first creation of a strip bitmap, unless WIN.INI [crvvbm] gives it.
#pragma once

#include <cstdint>

#include "crvrendr/types.h"
#include "image/strip/vbm.h"

namespace crv {

// Fills the destination palette from the source bitmap or, without one, from the device; true
// when the destination's palette count equals the colours taken. Monochrome and direct-colour
// destinations take nothing and count as complete.
bool SetVbmPaletteFrom(VbmHeader* destination, const VbmHeader* source, HDC dc);
// A strip bitmap of the bitmap's pixels, with the screen's palette; null when none can be made.
HVBM VbmFromHBITMAP(HBITMAP bitmap, uint16_t allocFlags, VbmInfo* info = nullptr);

// SIZEPALETTE of a palette device, else NUMCOLORS; 0 without a DC.
int GetDevicePaletteSize(HDC dc);
// The colour of a device palette entry (low 24 bits); 0 for a reserved system entry.
uint32_t GetDevicePaletteEntry(int index, HDC dc);
bool IsPaletteDevice(HDC dc);

// Which device a layout code is asked for.
enum class PixelDevice { Display, Printer };
// Red 1, green 2, blue 4, each in the nibble of the device pixel byte that carries it.
uint16_t GetPixelLayoutCode(PixelDevice device);

// Fills the display's layout code and 15-bit flag from WIN.INI or by drawing three pixels on
// the screen and reading them back, and reads the printers' layout code.
void ProbeDisplayPixelFormat();
// The probe, the first time only.
void ProbeDisplayPixelFormatOnce();

// The probed display values; tests set them to stand for other displays.
struct DisplayPixelFormat {
  int32_t layoutCode = 0x421;
  int32_t is15Bit = 0;
  // PrinterPColor, which the probe reads with the display's keys.
  int32_t printerLayoutCode = 0x421;
  bool probed = false;
};
DisplayPixelFormat& DisplayPixels();

}  // namespace crv
