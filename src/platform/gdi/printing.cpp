// Printers: the drivers that the layer knows by name, the raster printer that it has of its own,
// the capability answers of every kind of context, escapes and the print job.
#include <cstring>
#include <map>

#include "crvrendr/system.h"
#include "platform/boundary.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/postscript_printer.h"

namespace crv::platform {
namespace {

// Job calls answer this for a handle that is no printer context; a failure that the driver itself
// reports is passed on unchanged.
constexpr int kJobFailed = -1;   // SP_ERROR
constexpr int kJobAborted = -2;  // SP_APPABORT

// The ordering of the driver map. Names that differ only in case compare as equal both ways round,
// so "pscript" and "PSCRIPT" reach the same entry, in lookup as in registration.
struct CaseInsensitive {
  bool operator()(const std::string& a, const std::string& b) const {
    return lstrcmpi(a.c_str(), b.c_str()) < 0;
  }
};

// The raster printer of the layer, whose pixels the layer draws and then drops; a program sees
// its work through what it drew.
class RasterPrinter final : public PrinterDriver {
 public:
  // Starts from the answers common to the Letter printers and adds bits with |=, so the polygon
  // and raster abilities set there stay.
  DeviceCaps Caps() const override {
    DeviceCaps caps = LetterPrinterCaps();
    caps.polygonalCaps |= PC_SCANLINE;
    caps.rasterCaps |= RC_BANDING | RC_BITMAP64;
    return caps;
  }
  bool DrawsPixels() const override { return true; }
  // This list has to agree with the switch in Escape: the global Escape asks here first, so a case
  // that is not listed is never reached through it. QUERYESCSUPPORT is listed but has no case,
  // because the global function answers it itself.
  bool SupportsEscape(int escape) const override {
    return escape == QUERYESCSUPPORT || escape == GETCOLORTABLE || escape == GETPHYSPAGESIZE ||
           escape == GETPRINTINGOFFSET || escape == GETTECHNOLOGY;
  }
  int Escape(DeviceContext&, int escape, std::span<const uint8_t> input, void* output) override {
    // Every escape handled below writes an answer, so one test covers them all, and Answer relies
    // on it.
    if (!output) return -1;
    switch (escape) {
      case GETCOLORTABLE: {
        // The colours of its 256-entry table, as 8-bit bitmaps have them.
        int16_t index = 0;
        if (input.size() < 2) return -1;
        // The index is a 16-bit word at the start of the input, copied out because the bytes need
        // not be aligned for one. Further bytes are ignored.
        std::memcpy(&index, input.data(), 2);
        const std::vector<PALETTEENTRY>& table = EightBitPalette();
        if (index < 0 || static_cast<size_t>(index) >= table.size()) return -1;
        const PALETTEENTRY& entry = table[static_cast<size_t>(index)];
        const COLORREF color = RGB(entry.peRed, entry.peGreen, entry.peBlue);
        // Writes the full size of a COLORREF. The caller gives no output size, so its buffer must
        // have room for that.
        std::memcpy(output, &color, sizeof color);
        return 1;
      }
      case GETPHYSPAGESIZE: return Answer(POINT{kLetterPageWidth, kLetterPageHeight}, output);
      case GETPRINTINGOFFSET: return Answer(POINT{kLetterMargin, kLetterMargin}, output);
      case GETTECHNOLOGY: std::strcpy(static_cast<char*>(output), "Raster"); return 1;
      default: return 0;
    }
  }
  // The job calls have nothing to send anywhere. The positive results matter all the same: the
  // global StartPage makes a page surface only after the driver's StartPage returns more than 0.
  int StartDoc(DeviceContext&, const DOCINFO&) override { return 1; }
  int StartPage(DeviceContext&) override { return 1; }
  int EndPage(DeviceContext&, const Bitmap*) override { return 1; }
  int EndDoc(DeviceContext&) override { return 1; }
  int AbortDoc(DeviceContext&) override { return 1; }

 private:
  // The output must not be null here; Escape has refused that already.
  static int Answer(const POINT& point, void* output) {
    std::memcpy(output, &point, sizeof point);
    return 1;
  }
};

using DriverMap = std::map<std::string, PrinterMaker, CaseInsensitive>;

// The map is built on first use, so a printer can be registered during static initialisation,
// whatever the order of the source files. It is never destroyed, so it also stays usable while the
// program exits.
DriverMap& Drivers() {
  static DriverMap* const drivers =
      new DriverMap{{"CRVRAST",
                     [](const std::string&, const std::string&) -> std::unique_ptr<PrinterDriver> {
                       // Device and port are ignored, as this printer writes to neither. The
                       // lambda captures nothing, which lets it convert to the plain function
                       // pointer PrinterMaker.
                       return std::make_unique<RasterPrinter>();
                     }},
                    {kPostScriptPrinterDriver, &MakePostScriptPrinter}};
  return *drivers;
}

}  // namespace

// Fields not set here keep the defaults of DeviceCaps, such as 24 bits a pixel and no printer
// fonts.
DeviceCaps LetterPrinterCaps() {
  DeviceCaps caps;
  caps.technology = DT_RASPRINTER;
  // The printable area, without the margin on both sides: 2550 - 150 = 2400 pixels across and 3300
  // - 150 = 3150 down.
  caps.horzRes = kLetterPageWidth - 2 * kLetterMargin;
  caps.vertRes = kLetterPageHeight - 2 * kLetterMargin;
  // Millimetres in whole numbers: 25.4 mm to the inch becomes 254 over ten times the resolution.
  // Multiplying first keeps the precision: 2400 * 254 / 3000 gives 203, and 3150 * 254 / 3000
  // gives 266, both rounded down.
  caps.horzSize = caps.horzRes * 254 / (kLetterDpi * 10);
  caps.vertSize = caps.vertRes * 254 / (kLetterDpi * 10);
  caps.logPixelsX = caps.logPixelsY = kLetterDpi;
  caps.numColors = 256;
  caps.curveCaps = CC_CIRCLES | CC_PIE | CC_CHORD | CC_ELLIPSES | CC_WIDE | CC_STYLED |
                   CC_INTERIORS | CC_ROUNDRECT;
  caps.lineCaps = LC_POLYLINE | LC_WIDE | LC_STYLED | LC_INTERIORS;
  caps.polygonalCaps =
      PC_POLYGON | PC_RECTANGLE | PC_WINDPOLYGON | PC_WIDE | PC_STYLED | PC_INTERIORS;
  caps.rasterCaps = RC_BITBLT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
  return caps;
}

// Affects only contexts made afterwards, since MakePrinterDc creates the printer together with its
// context.
void RegisterPrinterDriver(const std::string& driver, PrinterMaker maker) {
  Drivers()[driver] = maker;
}

// Returns null when the driver name is null or unknown, or when its maker returns no printer. The
// kind decides what the context may do: the job calls accept only DcKind::Printer, while Escape
// needs just the printer.
std::shared_ptr<DeviceContext> MakePrinterDc(const char* driver, const char* device,
                                             const char* port, DcKind kind) {
  if (!driver) return nullptr;
  const auto found = Drivers().find(driver);
  if (found == Drivers().end()) return nullptr;
  // A std::string cannot be built from a null pointer, so a missing device or port reaches the
  // maker as an empty string.
  auto printer = found->second(device ? device : "", port ? port : "");
  if (!printer) return nullptr;
  // The capabilities are read before the printer is moved into the context. GetDeviceCaps then
  // answers from the context and does not ask the printer again.
  auto dc = std::make_shared<DeviceContext>(kind, printer->Caps());
  dc->printer = std::move(printer);
  return dc;
}

}  // namespace crv::platform

using namespace crv::platform;

namespace {

// What GetDeviceCaps answers for an index; 0 for an unknown one.
int CapsValue(const DeviceCaps& caps, int index) {
  switch (index) {
    case DRIVERVERSION: return caps.driverVersion;
    case TECHNOLOGY: return caps.technology;
    case HORZSIZE: return caps.horzSize;
    case VERTSIZE: return caps.vertSize;
    case HORZRES: return caps.horzRes;
    case VERTRES: return caps.vertRes;
    case BITSPIXEL: return caps.bitsPixel;
    case PLANES: return caps.planes;
    case NUMBRUSHES: return caps.numBrushes;
    case NUMPENS: return caps.numPens;
    case NUMFONTS: return caps.numFonts;
    case NUMCOLORS: return caps.numColors;
    case CURVECAPS: return caps.curveCaps;
    case LINECAPS: return caps.lineCaps;
    case POLYGONALCAPS: return caps.polygonalCaps;
    case TEXTCAPS: return caps.textCaps;
    case CLIPCAPS: return caps.clipCaps;
    case RASTERCAPS: return caps.rasterCaps;
    case ASPECTX: return caps.aspectX;
    case ASPECTY: return caps.aspectY;
    case ASPECTXY: return caps.aspectXY;
    case LOGPIXELSX: return caps.logPixelsX;
    case LOGPIXELSY: return caps.logPixelsY;
    case SIZEPALETTE: return caps.sizePalette;
    case NUMRESERVED: return caps.numReserved;
    case COLORRES: return caps.colorRes;
    default: return 0;
  }
}

// The page surface is made by StartPage and dropped by EndPage.
void DropPage(DeviceContext& dc) {
  // The surface goes first, so that the visible area is worked out anew without it. Calling this
  // when there is no page is harmless, as EndDoc and AbortDoc do after a finished page.
  dc.surface.reset();
  dc.VisibleChanged();
}

PrinterDriver* PrinterOf(DeviceContext* dc) {
  // Null for an unknown handle and for a context of another kind, even one that holds a printer.
  // The pointer is borrowed: the caller must keep its reference to the context while using it.
  return dc && dc->kind == DcKind::Printer ? dc->printer.get() : nullptr;
}

}  // namespace

int GetDeviceCaps(HDC handle, int index) {
  return OrFailure([&] {
    const auto dc = FindDc(handle);
    if (!dc) return 0;
    // A metafile context records; it answers nothing but what it is.
    if (dc->kind == DcKind::Metafile) return index == TECHNOLOGY ? DT_METAFILE : 0;
    return CapsValue(dc->caps, index);
  });
}

int Escape(HDC handle, int escape, int inputSize, const void* input, void* output) {
  return OrFailure([&]() -> int {
    const auto dc = FindDc(handle);
    // The size is tested before the span is made, since a negative one would become a huge size_t.
    // Null input is accepted with size 0 and gives an empty span.
    if (!dc || inputSize < 0 || (inputSize > 0 && !input)) return 0;
    const std::span<const uint8_t> bytes(static_cast<const uint8_t*>(input),
                                         static_cast<size_t>(inputSize));
    // A recording context stores the escape without asking whether anything supports it, and
    // leaves the output untouched.
    if (dc->recorder) {
      const uint16_t words[] = {static_cast<uint16_t>(escape), static_cast<uint16_t>(inputSize)};
      return dc->recorder->Record(META_ESCAPE, words, bytes) ? 1 : 0;
    }
    // Only printers, and their information contexts, have escapes.
    PrinterDriver* printer = dc->printer.get();
    if (!printer) return 0;
    if (escape == QUERYESCSUPPORT) {
      if (bytes.size() < 2) return 0;
      // The escape asked about is a 16-bit word at the start of the input.
      int16_t asked = 0;
      std::memcpy(&asked, bytes.data(), 2);
      return printer->SupportsEscape(asked) ? 1 : 0;
    }
    // An unsupported escape answers 0, which a caller can tell from the -1 that the drivers here
    // return for bad input.
    if (!printer->SupportsEscape(escape)) return 0;
    return printer->Escape(*dc, escape, bytes, output);
  });
}

int SetAbortProc(HDC handle, ABORTPROC proc) {
  return OrFailure([&] {
    const auto dc = FindDc(handle);
    if (!PrinterOf(dc.get())) return kJobFailed;
    // The procedure stays with the context until it is replaced, through later pages and jobs too.
    // Null removes it, as EndPage tests for that.
    dc->abortProc = proc;
    return 1;
  });
}

int StartDoc(HDC handle, const DOCINFO* info) {
  return OrFailure([&] {
    const auto dc = FindDc(handle);
    PrinterDriver* printer = PrinterOf(dc.get());
    if (!printer || !info) return kJobFailed;
    return printer->StartDoc(*dc, *info);
  });
}

int StartPage(HDC handle) {
  return OrFailure([&] {
    const auto dc = FindDc(handle);
    PrinterDriver* printer = PrinterOf(dc.get());
    if (!printer) return kJobFailed;
    // The driver is asked first, so a refusal leaves the context's state and surface as they were.
    // The PostScript printer refuses when no document is open, for example.
    const int result = printer->StartPage(*dc);
    if (result <= 0) return result;
    // Every page starts from the context's defaults.
    dc->state = DcState{};
    // The casts are unchecked, so each stock index must name an object of the field's own type.
    dc->state.pen = std::static_pointer_cast<Pen>(StockObject(BLACK_PEN));
    dc->state.brush = std::static_pointer_cast<Brush>(StockObject(WHITE_BRUSH));
    dc->state.font = std::static_pointer_cast<Font>(StockObject(SYSTEM_FONT));
    dc->state.palette = std::static_pointer_cast<Palette>(StockObject(DEFAULT_PALETTE));
    // States saved on an earlier page are dropped, so they cannot be restored onto this one.
    dc->saved.clear();
    if (printer->DrawsPixels()) {
      // The surface covers the printable area only, not the paper. It has to start white, because
      // the PostScript printer takes every pixel that is not white as drawn and prints it.
      dc->surface = std::make_shared<Bitmap>(dc->caps.horzRes, dc->caps.vertRes, 24);
      for (int32_t y = 0; y < dc->surface->height; ++y)
        std::fill_n(dc->surface->Row(y), dc->surface->width, 0xFFFFFFu);
    }
    dc->VisibleChanged();
    return result;
  });
}

int EndPage(HDC handle) {
  return OrFailure([&] {
    const auto dc = FindDc(handle);
    PrinterDriver* printer = PrinterOf(dc.get());
    if (!printer) return kJobFailed;
    // The procedure is asked before the driver sees the page, so a page whose job is cancelled by
    // a zero answer is not printed. The caller then gets kJobAborted, whatever the driver's
    // AbortDoc returns.
    if (dc->abortProc && !dc->abortProc(handle, 0)) {
      printer->AbortDoc(*dc);
      DropPage(*dc);
      return kJobAborted;
    }
    // The driver reads the surface during this call, so the page may be dropped only afterwards.
    // The pointer is null if there is no surface.
    const int result = printer->EndPage(*dc, dc->surface.get());
    DropPage(*dc);
    return result;
  });
}

int EndDoc(HDC handle) {
  return OrFailure([&] {
    const auto dc = FindDc(handle);
    PrinterDriver* printer = PrinterOf(dc.get());
    if (!printer) return kJobFailed;
    // A page that was started but not ended is discarded here, not printed.
    DropPage(*dc);
    return printer->EndDoc(*dc);
  });
}

int AbortDoc(HDC handle) {
  return OrFailure([&] {
    const auto dc = FindDc(handle);
    PrinterDriver* printer = PrinterOf(dc.get());
    if (!printer) return kJobFailed;
    // The page goes without being handed to the driver, and the driver then ends the job in its
    // own way.
    DropPage(*dc);
    return printer->AbortDoc(*dc);
  });
}
