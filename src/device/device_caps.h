// What a device can do, recorded once per device context: size and resolution, colour depth,
// printable area, and which shapes, paths, raster operations and fonts it handles itself. The
// rendering context, the devices and the text code read it to choose between native output and
// the engine's own rendering. The probes also decide whether a printer gets the PostScript device.
#pragma once

#include <cstdint>

#include "crvrendr/types.h"

namespace crv {

// A GDI TECHNOLOGY value: DT_PLOTTER, DT_RASDISPLAY, DT_RASPRINTER or DT_METAFILE.
using DeviceKind = int16_t;

// Shape capabilities.
inline constexpr uint8_t DCAPS_CHORD = 0x01;
inline constexpr uint8_t DCAPS_POLYBEZIER = 0x02;
inline constexpr uint8_t DCAPS_ELLIPSE = 0x08;
inline constexpr uint8_t DCAPS_POLYLINE = 0x10;
inline constexpr uint8_t DCAPS_RECTANGLE = 0x40;
inline constexpr uint8_t DCAPS_ROUNDRECT = 0x80;
// Output capabilities.
inline constexpr uint8_t DCAPS_PATHS = 0x01;
inline constexpr uint8_t DCAPS_CLIPPATH = 0x02;
inline constexpr uint8_t DCAPS_VECTOR = 0x04;          // metafiles and PostScript
inline constexpr uint8_t DCAPS_PATHSIMULATION = 0x08;  // geometric pens; PostScript only
inline constexpr uint8_t DCAPS_LINEJOINS = 0x20;
inline constexpr uint8_t DCAPS_RASTER = 0x40;  // metafile playback
inline constexpr uint8_t DCAPS_BITBLT = 0x80;
// Text capabilities.
inline constexpr uint8_t DCAPS_PALETTE = 0x01;
inline constexpr uint8_t DCAPS_DEVICEMETRICS = 0x02;
inline constexpr uint8_t DCAPS_TRUETYPETEXT = 0x04;
inline constexpr uint8_t DCAPS_ATMTEXT = 0x08;
inline constexpr uint8_t DCAPS_OTHERTEXT = 0x10;
inline constexpr uint8_t DCAPS_DEVICEFONTS = 0x20;
inline constexpr uint8_t DCAPS_ROTATEDDEVICEFONTS = 0x40;

struct DeviceCaps {
  int16_t kind =
      0;  // the GDI TECHNOLOGY value: DT_PLOTTER, DT_RASDISPLAY, DT_RASPRINTER, DT_METAFILE
  int16_t widthMm = 0;
  int16_t heightMm = 0;
  int16_t widthPixels = 0;
  int16_t heightPixels = 0;
  // 0 when the device reports none.
  int16_t pixelsPerInchX = 0;
  int16_t pixelsPerInchY = 0;
  int16_t bitsPerPixel = 0;
  int16_t planes = 0;
  int16_t colors = 0;
  int16_t aspectX = 0;
  int16_t aspectY = 0;
  int16_t paletteSize = 0;
  int16_t reservedPalette = 0;
  int16_t colorResolution = 0;
  uint8_t reserved[3] = {};
  uint8_t postScript = 0;
  int32_t physicalPageWidth = 0;
  int32_t physicalPageHeight = 0;
  // Device pixels.
  int32_t printingOffsetX = 0;
  int32_t printingOffsetY = 0;
  uint8_t shapeCaps = 0;
  uint8_t outputCaps = 0;
  uint8_t textCaps = 0;
  // Zero when built; travels with the record wherever it is copied.
  uint8_t extra = 0;

  friend bool operator==(const DeviceCaps&, const DeviceCaps&) = default;
};

// Fills the record of the device context; `kind` is its TECHNOLOGY value, read by the caller.
// Metafiles describe a device of MetafileResolution pixels per inch as large as the screen,
// measured on `screenMemoryDc` (the engine's screen-compatible memory DC). The result is 1 for
// a metafile, else the TECHNOLOGY value read.
int16_t QueryDeviceCaps(HDC dc, DeviceKind kind, DeviceCaps& caps, HDC screenMemoryDc);
// QUERYESCSUPPORT for the escape.
bool QueryEscape(HDC dc, int escape);
// The EXT_DEVICE_CAPS answer for the index, 0 when the escape fails.
uint32_t QueryExtDeviceCaps(HDC dc, int16_t index);
bool IsPostScriptDriver(HDC dc);
bool IsWpsDriver(HDC dc);
// Against the PSExcludeDrivers names, taken exactly as written and compared ignoring case.
bool IsExcludedDriver(const char* driver);
// A PostScript driver with the escapes 513, 38 and 37 that PSExcludeDrivers does not name.
bool IsPostScriptEligible(HDC dc, const char* driver);

}  // namespace crv
