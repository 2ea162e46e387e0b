// A device context as the layer's own code, the font engine and the metafile recorder see it: its
// kind and capabilities, the state that SaveDC keeps, the pixels it draws on, and the one way in
// which anything reaches those pixels (PaintPixels), through the clip and the mix.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "crvrendr/gdi.h"
#include "platform/boundary.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/object_table.h"
#include "platform/gdi/pixel_region.h"

namespace crv::platform {

enum class DcKind : uint8_t { Display, Memory, Information, Printer, Metafile };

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

// A point in device pixels of the context.
struct DevicePoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const DevicePoint&) const = default;
};

// Everything that SaveDC keeps.
struct DcState {
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  COLORREF textColor = RGB(0, 0, 0);
  uint16_t textAlign = TA_LEFT | TA_TOP;
  int charExtra = 0;
  int rop2 = R2_COPYPEN;
  int fillMode = ALTERNATE;
  int stretchMode = BLACKONWHITE;
  DevicePoint brushOrigin;
  DevicePoint position;  // logical
  int mapMode = MM_TEXT;
  DevicePoint windowOrigin;
  DevicePoint windowExtent{1, 1};
  DevicePoint viewportOrigin;
  DevicePoint viewportExtent{1, 1};
  std::shared_ptr<Pen> pen;
  std::shared_ptr<Brush> brush;
  std::shared_ptr<Font> font;
  std::shared_ptr<Palette> palette;
  std::shared_ptr<Bitmap> bitmap;   // memory contexts only
  std::optional<PixelRegion> clip;  // device pixels; none clips to the surface alone
};

class DeviceContext;

// What a metafile context does with the calls made on it. Each call of the layer reaches the
// recorder from one place, before it would draw or change state.
class DcRecorder {
 public:
  virtual ~DcRecorder() = default;
  // A record of `function` (META_) whose parameter words are `words`, in the order the record
  // stores them, followed by `bytes` (the string of a text record, the bitmap of a blit).
  virtual bool Record(uint16_t function, std::span<const uint16_t> words,
                      std::span<const uint8_t> bytes = {}) = 0;
  // SelectObject and SelectPalette: the recorder writes the object's creation first when the
  // object is new to the metafile.
  virtual bool RecordSelect(const std::shared_ptr<GdiObject>& object) = 0;
  virtual bool RecordSelectClip(const PixelRegion* region) = 0;
  // A record that names objects (FillRgn names a region and a brush): the recorder writes their
  // creation when they are new, then the record with their slots first and `words` after.
  virtual bool RecordWithObjects(uint16_t function,
                                 std::span<const std::shared_ptr<GdiObject>> objects,
                                 std::span<const uint16_t> words = {}) = 0;
  // An object deleted by the program leaves the metafile's table too.
  virtual void ObjectDeleted(const GdiObject& object) = 0;
};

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
// Driver names ignore case. A second registration of a name replaces the first.
void RegisterPrinterDriver(const std::string& driver, PrinterMaker maker);

class DeviceContext final : public HandleObject {
 public:
  static constexpr HandleKind kKind = HandleKind::DeviceContext;
  DeviceContext(DcKind kind, const DeviceCaps& caps);
  ~DeviceContext() override;

  DcKind kind;
  DeviceCaps caps;
  DcState state;
  std::vector<DcState> saved;
  // Where the context draws: the screen, a caller's pixels, the selected bitmap or the printed
  // page; null for information and metafile contexts.
  std::shared_ptr<Bitmap> surface;
  // The surface pixel of the context's device (0, 0), and the part of the surface it may reach,
  // in its own device pixels (a window's area, say). Without a limit, the whole surface.
  DevicePoint origin;
  std::optional<PixelRegion> limit;
  std::unique_ptr<DcRecorder> recorder;
  std::unique_ptr<PrinterDriver> printer;
  ABORTPROC abortProc = nullptr;
  HWND window = nullptr;  // for contexts of GetDC and BeginPaint
  HGLOBAL lockedBlock = 0;

  // What can be drawn on, in device pixels: the surface, the limit and the clip.
  const PixelRegion& Visible();
  // Call whenever the clip, the limit or the surface changes.
  void VisibleChanged() { visible_.reset(); }

  DevicePoint ToDevice(DevicePoint logical) const;
  DevicePoint ToLogical(DevicePoint device) const;
  // A length along x in device pixels, for pen widths; never negative.
  int32_t WidthToDevice(int32_t logical) const;
  // The colour that a COLORREF shows as on this context's surface.
  uint32_t DeviceColor(COLORREF color) const;

 private:
  std::optional<PixelRegion> visible_;
};

// The metafile contexts alive, whose recorders hear of every object deleted. The metafile code
// enters and removes them.
std::vector<DeviceContext*>& RecordingContexts();

// The context behind a handle, or null.
std::shared_ptr<DeviceContext> FindDc(HDC dc);

// Runs `body` on the context behind `handle` at the C boundary, or answers `failure`.
template <class Result, class Body>
Result WithDc(HDC handle, Result failure, Body&& body) {
  return OrFailure([&]() -> Result {
    const auto dc = FindDc(handle);
    return dc ? static_cast<Result>(body(*dc)) : failure;
  });
}

// How pixels are painted: surface pixels (0x00RRGGBB), one colour or an 8 by 8 tile anchored at
// `tileOrigin`, mixed with the destination by `rop2`. Tile pixels outside `tileMask` (bit
// 8 * row + column) are left alone: the gaps of a transparent hatch.
struct Ink {
  bool tiled = false;
  uint32_t color = 0;
  std::array<uint32_t, 64> tile{};
  uint64_t tileMask = ~uint64_t{0};
  DevicePoint tileOrigin;
  int rop2 = R2_COPYPEN;
};

// A solid ink of a COLORREF on this context, with its mix.
Ink ColorInk(const DeviceContext& dc, COLORREF color);
// The ink of a brush on this context, with its mix; nothing when the brush is hollow. Blits take
// hatches as opaque whatever the background mode.
std::optional<Ink> BrushInk(const DeviceContext& dc, const Brush& brush, bool forBlit = false);

// Paints the pixels of `area` (device pixels of the context) that are visible, with `ink`. This
// is where every shape, region fill and glyph ends. Answers false when the context has no
// pixels.
bool PaintPixels(DeviceContext& dc, const PixelRegion& area, const Ink& ink);

// The region of the set bytes of a mask: `height` rows of `width` bytes, `stride` apart, placed
// with its top left at (x, y). For glyph masks.
PixelRegion RegionFromMask(std::span<const uint8_t> mask, int32_t width, int32_t height,
                           size_t stride, int32_t x, int32_t y);

// The screen: the pixels that display contexts and windows draw on, made when first needed.
struct ScreenFormat {
  int32_t width = 1024;
  int32_t height = 768;
  int bitsPixel = 24;
  int pixelsPerInch = 96;
};
const ScreenFormat& Screen();
std::shared_ptr<Bitmap> ScreenSurface();
DeviceCaps DisplayCaps();
// The system palette of a palette screen, 256 entries; empty otherwise.
std::vector<PALETTEENTRY>& SystemPalette();

// The colours of 8-bit bitmaps: the system palette on a palette screen, else a fixed one.
const std::vector<PALETTEENTRY>& EightBitPalette();

// The pixel that a surface of `bitsPixel` bits shows for the pixel `rgb`.
uint32_t SnapColor(uint32_t rgb, int bitsPixel);
// The sixteen colours of 4-bit bitmaps, as COLORREFs.
std::span<const uint32_t, 16> VgaColors();

// Surfaces hold 0x00RRGGBB; COLORREFs are 0x00BBGGRR.
constexpr uint32_t PixelOf(COLORREF color) {
  return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}
constexpr COLORREF ColorOf(uint32_t pixel) { return PixelOf(pixel); }

}  // namespace crv::platform
