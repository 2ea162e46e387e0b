// The output device for every device context GDI draws on: the display, ordinary printers and
// metafiles. It turns the engine's 32-bit device-pixel geometry into GDI calls (polygons clipped
// into GDI's safe range, native rectangles, ellipses and arcs where they fit, Bezier polylines on
// devices that take them, printer path escapes), keeps its own clip region, blits, and drives
// print jobs. Every state change goes through the device context's `DcState`.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "crvrendr/gdi.h"
#include "device/band_buffer.h"
#include "device/dc_state.h"
#include "device/output_device.h"
#include "geometry/point_array.h"

namespace crv {

// What the image side tells the device about a bitmap fill's image, so that the fill can become
// a native pattern brush.
struct ImageBrush {
  enum class Kind : uint8_t { None, Bitmap, Dib };
  Kind kind = Kind::None;
  // Bitmap: the image's GDI bitmap, which stays the image's; its two colours when monochrome.
  HBITMAP bitmap = nullptr;
  COLORREF foreground = 0;
  COLORREF background = 0x00FFFFFF;
  // Dib: the packed image (BITMAPINFO, colours, bits), and whether its first two palette colours
  // are equal, with that colour, when a solid brush does instead.
  std::shared_ptr<const BrushPattern> packedDib;
  bool solid = false;
  ColorRecord solidColor;
  // The image's size in pixels.
  int32_t width = 0;
  int32_t height = 0;
};
// Fills `brush` for an image of a GDI bitmap or device-independent kind; false for the others.
using ImageBrushReader = bool (*)(const CImageRef& image, ImageBrush& brush);
// Set by the image side at start-up; without it image fills keep the plain brush.
void SetImageBrushReader(ImageBrushReader reader);

// The brush and pens the device draws with when an attribute gives nothing of its own.
inline constexpr LOGBRUSH kHollowBrush{BS_HOLLOW, 0, 0};
inline constexpr LOGPEN kNullPen{PS_NULL, {0, 0}, 0};
inline constexpr LOGPEN kPlainPen{PS_SOLID, {0, 0}, 0};
inline constexpr LOGBRUSH kPlainBrush{BS_SOLID, 0, 0};

LongRect LongRectFromRect(const RECT& rect);

class CGdiBitmapImage;
class CVbmImage;

class CGdiDevice : public COutputDevice {
 public:
  CGdiDevice();
  ~CGdiDevice() override;

  // Forgets the binding, the clip and the pixel brush without releasing anything.
  void ClearState();
  // Binds the device to the context (dropping an earlier binding) and copies the context's
  // capabilities; false when no state record could be had.
  [[nodiscard]] bool AttachDC(HDC dc);
  // True when the device was not bound or its record was found.
  bool DetachDC();

  RefPtr<COutputDevice> Clone() const override;
  bool IsReady() override;
  uint16_t SelectAttributes(const CFill* fill, const CLineStyle* lineStyle, bool combined) override;
  int16_t RealizePalette() override;
  bool DrawPolyPolygon(CElementList& list) override;
  bool DrawPolyline(std::span<const LongPoint> points, bool closed) override;
  bool PlayMetafile(HMETAFILE metafile, const LongRect& destination,
                    const LongRect* source) override;
  void DrawPath(const CPathList& path) override;
  bool FillRect(const LongRect& rect) override;
  bool ClipToPath(const CPathList& path) override;
  bool ResetClip() override;
  HBITMAP CreateCompatibleBitmap(const COutputDevice* reference, int32_t width,
                                 int32_t height) override;
  bool PatBlt(const LongRect& destination, uint32_t rop) override;
  ColorRecord GetPixel(const LongPoint& point) override;
  void SetPixel(const LongPoint& point, const ColorRecord& color) override;
  bool BitBlt(const LongRect& destination, uint32_t rop, const COutputDevice* source,
              const LongPoint* sourceOrigin) override;
  bool StretchBlt(const LongRect& destination, uint32_t rop, const COutputDevice* source,
                  const LongRect& sourceRect) override;
  // Device-independent and cached raster images; false for the kinds not drawn here.
  bool DrawImage(const LongRect& destination, uint32_t rop, const CImageRef& image,
                 const LongPoint& sourceOrigin) override;
  bool StretchImage(const LongRect& destination, uint32_t rop, const CImageRef& image,
                    const LongRect& sourceRect) override;
  LongRect GetClipBox() override;
  void TextOut(const LongPoint& origin, std::span<const uint8_t> text, const int32_t* advances,
               const CFill* background) override;
  TextExtent GetTextExtent(std::span<const uint8_t> text) override;
  int16_t GetTextFace(std::span<char> buffer) override;
  bool GetTextMetrics(FontMetrics& metrics) override;
  int16_t EnumFonts(const char* face, FontEnumCallback callback, uint32_t data) override;
  bool StartDoc(const char* documentName, const char* outputName) override;
  bool StartPage() override;
  bool EndPage() override;
  bool EndDoc() override;
  bool AbortDoc() override;

  // Fills the region with a solid brush of the colour, under the device's clip and mix; false
  // when the brush cannot be made.
  bool FillRegion(const ColorRecord& color, HRGN region);
  // Scrolls the context's pixels; the window's earlier update rectangle, moved by the shift, is
  // united into `updateRect`. ScrollDC's result.
  bool ScrollDC(HWND window, const LongPoint& shift, const LongRect& scroll, const LongRect& clip,
                HRGN update, RECT& updateRect);

  // The device's clip region: one the device made itself (and deletes), or one a window or paint
  // context lends it and keeps owning. Lending a region replaces the current one; an own region
  // is deleted. Null removes the device's clip.
  void LendClipRegion(HRGN region);
  HRGN clipRegion() const { return clip_.region; }
  size_t savedClipCount() const { return savedClips_.size(); }
  HDC dc() const { return dc_; }
  DcState* state() const { return state_; }

 private:
  struct ClipEntry {
    HRGN region = nullptr;
    bool lent = false;
  };

  void FreeClip(ClipEntry& entry);
  void SelectGdiState(bool brush, bool pen, bool fillable);
  LOGBRUSH SolidBrush(const ColorRecord& color) const;
  void SelectFillBrush(bool fillable);
  void SelectImageBrush(const FillDescription& fill, BrushKey& brush);
  void SelectLinePen();
  bool DrawElement(const CGraphicElement& element);
  bool DrawNativeShape(const CGraphicElement& element);
  bool DrawCurveElement(const CGraphicElement& element);
  bool DrawBezierElement(const CGraphicElement& element);
  bool DrawShortPoints(size_t count, bool closed);
  bool DrawElementList(const CElementList& list);
  void DrawPathEscapes(const CPathList& path, bool render);
  bool ClipToPathEscapes(const CPathList& path);
  bool ClipToPathRegion(const CPathList& path);
  // Selects the device font (its LOGFONT with the height negated); false without one.
  bool SelectDeviceFont();
  // A strip-bitmap image from the source rectangle (ends exclusive) to the inclusive
  // destination, with its transparency and the colours of a one-bit image.
  bool TransferVbm(const LongRect& destination, uint32_t rop, const CVbmImage& image,
                   const LongRect& source);
  // A GDI bitmap from a memory context of this one: unscaled from the source rectangle's top
  // left, or stretched from the whole source rectangle; sizes are right - left and bottom - top.
  bool BlitGdiBitmap(const LongRect& destination, uint32_t rop, const CGdiBitmapImage& image,
                     const LongRect& source, bool stretch);
  bool IsDisplay() const { return caps.kind == DT_RASDISPLAY; }
  bool IsMetafile() const { return caps.kind == DT_METAFILE; }

  DcState* state_ = nullptr;
  HDC dc_ = nullptr;
  ClipEntry clip_;
  // Regions pushed by `ClipToPath`, innermost last.
  std::vector<ClipEntry> savedClips_;
  COLORREF pixelBrushColor_ = 0;
  HBRUSH pixelBrush_ = nullptr;
  // Kept from one banded image to the next; a clone starts with its own.
  CBandBuffer band_;
  // The points of the last curve flattened, kept for their storage.
  PointArray flatPoints_;
};

// A GDI device bound to the context, for the rendering context's device makers; null when
// binding fails.
RefPtr<COutputDevice> MakeGdiDevice(HDC dc);

}  // namespace crv
