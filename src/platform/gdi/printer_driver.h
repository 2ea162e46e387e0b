// Printers that the layer knows by their driver's name, and the capabilities that every kind
// of context answers with.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "crvrendr/gdi.h"

namespace crv::platform {

class Bitmap;
class DeviceContext;

// The answers of GetDeviceCaps.
struct DeviceCaps {
  int driverVersion = 0x300;
  int technology = DT_RASDISPLAY;
  int horzSize = 0;  // millimetres
  int vertSize = 0;
  int horzRes = 0;  // pixels
  int vertRes = 0;
  int bitsPixel = 24;
  int planes = 1;
  int numBrushes = -1;
  int numPens = -1;
  int numFonts = 0;
  int numColors = -1;
  int curveCaps = 0;
  int lineCaps = 0;
  int polygonalCaps = 0;
  int textCaps = 0;
  int clipCaps = 1;
  int rasterCaps = 0;
  int aspectX = 36;
  int aspectY = 36;
  int aspectXY = 51;
  int logPixelsX = 96;
  int logPixelsY = 96;
  int sizePalette = 0;
  int numReserved = 0;
  int colorRes = 24;
};

// The layer's own printers: a 300 dpi Letter page whose printable area leaves a quarter inch
// all round, in the printer's pixels.
inline constexpr int kLetterDpi = 300;
inline constexpr int kLetterPageWidth = 2550;
inline constexpr int kLetterPageHeight = 3300;
inline constexpr int kLetterMargin = 75;
// What such a printer of 256 colours answers; each adds its own raster abilities.
DeviceCaps LetterPrinterCaps();

// A printer known by its driver's name.
class PrinterDriver {
 public:
  virtual ~PrinterDriver() = default;
  virtual DeviceCaps Caps() const = 0;
  // Whether the printer prints pixels that the layer draws; a page surface exists between
  // StartPage and EndPage then.
  virtual bool DrawsPixels() const = 0;
  virtual bool SupportsEscape(int escape) const = 0;
  // Escapes other than QUERYESCSUPPORT, when SupportsEscape holds.
  virtual int Escape(DeviceContext& dc, int escape, std::span<const uint8_t> input,
                     void* output) = 0;
  virtual int StartDoc(DeviceContext& dc, const DOCINFO& info) = 0;
  virtual int StartPage(DeviceContext& dc) = 0;
  // `page` is what was drawn on the page, null when the printer draws no pixels.
  virtual int EndPage(DeviceContext& dc, const Bitmap* page) = 0;
  virtual int EndDoc(DeviceContext& dc) = 0;
  virtual int AbortDoc(DeviceContext& dc) = 0;
};

using PrinterMaker = std::unique_ptr<PrinterDriver> (*)(const std::string& device,
                                                        const std::string& port);
// Driver names ignore case. A second registration of a name replaces the first. The one C++
// entry point of the layer, for printers made beside it and for test doubles.
__attribute__((visibility("default"))) void RegisterPrinterDriver(const std::string& driver,
                                                                  PrinterMaker maker);

}  // namespace crv::platform
