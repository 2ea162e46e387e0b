// A device context as the layer's own code, the font engine and the metafile recorder see it: its
// kind and capabilities, the state that SaveDC keeps, the pixels it draws on, and the one way in
// which anything reaches those pixels (PaintPixels), through the clip and the mix.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "crvrendr/gdi.h"
#include "platform/boundary.h"
#include "platform/gdi/dc_recorder.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/object_table.h"
#include "platform/gdi/printer_driver.h"
#include "platform/raster/pixel_region.h"

namespace crv::platform {

enum class DcKind : uint8_t { Display, Memory, Information, Printer, Metafile };

// How far from the origin a mapped coordinate may lie: far beyond any surface, yet small enough
// that the difference of two never overflows.
constexpr int32_t kDeviceReach = 1 << 28;

// The far edge of a run that starts at `start` and is `extent` long, as callers give a blit or a
// DIB: any two ints, so the sum saturates instead of overflowing. Logical coordinates this far
// out still map, and ToDevice brings them within reach.
inline int32_t FarEdge(int32_t start, int32_t extent) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{start} + extent, INT32_MIN, INT32_MAX));
}

// A coordinate or size in pixels of a bitmap, which no mapping brings within reach.
inline int32_t WithinReach(int32_t value) { return std::clamp(value, -kDeviceReach, kDeviceReach); }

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
  // Selected to be realised in the background: into the free entries of the system palette only.
  bool paletteBackground = false;
  std::shared_ptr<Bitmap> bitmap;   // memory contexts only
  std::optional<PixelRegion> clip;  // device pixels; none clips to the surface alone
};

class DeviceContext;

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
  // A context over a global block keeps it locked, and keeps its storage should the block be
  // freed first.
  HGLOBAL lockedBlock = 0;
  std::shared_ptr<std::vector<uint8_t>> blockStorage;

  // What can be drawn on, in device pixels: the surface, the limit and the clip.
  const PixelRegion& Visible();
  // The visible part when it is one rectangle, which it is for most contexts; null otherwise.
  const PixelRect* VisibleRect() {
    (void)Visible();
    return visibleIsRect_ ? &visibleRect_ : nullptr;
  }
  // Call whenever the clip, the limit or the surface changes.
  void VisibleChanged() { visible_.reset(); }

  DevicePoint ToDevice(DevicePoint logical) const {
    return MapsAsIs() ? AsIs(logical) : MappedToDevice(logical);
  }
  // Whether ToDevice is AsIs, as in the identity mapping of MM_TEXT, which most contexts never
  // leave.
  bool MapsAsIs() const {
    return state.windowOrigin == DevicePoint{} && state.viewportOrigin == DevicePoint{} &&
           state.windowExtent == state.viewportExtent;
  }
  // The point itself, kept within reach.
  static DevicePoint AsIs(DevicePoint logical) {
    return {std::clamp(logical.x, -kDeviceReach, kDeviceReach),
            std::clamp(logical.y, -kDeviceReach, kDeviceReach)};
  }
  DevicePoint ToLogical(DevicePoint device) const;
  // A length along x in device pixels, for pen widths; never negative.
  int32_t WidthToDevice(int32_t logical) const;
  // The colour that a COLORREF shows as on this context's surface.
  uint32_t DeviceColor(COLORREF color) const;

 private:
  DevicePoint MappedToDevice(DevicePoint logical) const;

  std::optional<PixelRegion> visible_;
  bool visibleIsRect_ = false;
  PixelRect visibleRect_;
};

// The metafile contexts alive, whose recorders hear of every object deleted.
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
// Paints spans that lie wholly within a visible region of one rectangle, in order: a quicker
// way for shapes whose mix makes painting a pixel twice the same as painting it once.
bool PaintSpans(DeviceContext& dc, std::span<const Span> spans, const Ink& ink);
// PaintSpans with ColorInk(dc, color) and with BrushInk(dc, brush), nothing for a hollow brush,
// without making an ink where the mix leaves one value.
bool PaintSpansInColor(DeviceContext& dc, std::span<const Span> spans, COLORREF color);
bool PaintSpansInBrush(DeviceContext& dc, std::span<const Span> spans, const Brush& brush);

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
// Counts the screen formats set: each starts a new system palette with every free entry unused.
uint64_t SystemPaletteGeneration();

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
