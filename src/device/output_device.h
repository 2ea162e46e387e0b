// The output device behind a rendering context: the abstract base of the GDI and PostScript
// devices, holding the device's capabilities and the attributes the context has handed it for the
// current primitive. The context writes the current fill, line style, stroke matrix, ROP2, fill
// mode and owner before each call. Where a device does not override an operation, the base
// answers that it is not supported, so that the context does the work in software, or expresses
// it through simpler operations of the same device: areas through `FillRect` and `DrawPolyline`,
// rectangles through `SetPixel`.
#pragma once

#include <cstdint>
#include <span>

#include "base/ref_counted.h"
#include "base/ref_ptr.h"
#include "color/color_record.h"
#include "crvrendr/types.h"
#include "device/device_caps.h"
#include "geometry/elements/element_list.h"
#include "geometry/elements/path_list.h"
#include "geometry/matrix.h"
#include "geometry/point_rect.h"
#include "paint/fill.h"
#include "paint/line_style.h"

namespace crv {

class CImageRef;
class CRenderContext;
struct FontRecord;
struct FontFaceRecord;
struct FontMetrics;

// What a device asks of the context that drives it.
class DeviceHost {
 public:
  // The context's clip rectangle in device pixels.
  virtual LongRect GetDeviceClipRect() const = 0;
  // The context's abort test: false asks a long operation to stop.
  virtual bool ContinueDrawing() = 0;
  // The context itself, for line styles that stroke on it.
  virtual CRenderContext& Context() = 0;

 protected:
  ~DeviceHost() = default;
};

// GDI binary raster operations the engine uses.
inline constexpr uint16_t R2_NOT = 6;
inline constexpr uint16_t R2_XORPEN = 7;
inline constexpr uint16_t R2_COPYPEN = 13;

// The device clip that holds every 16-bit device coordinate.
inline constexpr LongRect kUnboundedDeviceClip{-32767, -32767, 32767, 32767};

// Bits of the `SelectAttributes` answer.
inline constexpr uint16_t kDeviceDrawsFill = 0x01;
inline constexpr uint16_t kDeviceDrawsLine = 0x02;

struct TextExtent {
  int32_t width = 0;
  int32_t height = 0;
};

// Nonzero to go on.
using FontEnumCallback = int16_t (*)(const FontFaceRecord& face, const FontMetrics& metrics,
                                     uint16_t fontType, uint32_t data);

// The family's default colour: opaque white, where the current fill or line style is missing.
inline constexpr ColorRecord kDeviceDefaultColor = kWhiteColor;

// Counted by the contexts that use it; the last to let go destroys it.
class COutputDevice : public RefCounted {
 public:
  COutputDevice() = default;
  COutputDevice(const COutputDevice&) = delete;
  COutputDevice& operator=(const COutputDevice&) = delete;

  // Slot 0. The last reference's release destroys the device.
  ~COutputDevice() override = default;
  // A device of the same class bound to the same device context, holding one reference (its
  // receiver's); null when memory runs out. The base copies every field into a base device.
  virtual RefPtr<COutputDevice> Clone() const;
  virtual bool IsReady();
  virtual void SetOverprint(bool on);
  // Bit 0: the device paints the fill with a native brush; bit 1: it draws the line style with a
  // native pen. With `combined` the answer is 3 only when one native call draws both, else 0.
  virtual uint16_t SelectAttributes(const CFill* fill, const CLineStyle* lineStyle, bool combined);
  virtual int16_t RealizePalette();
  // The list is in device pixels and may be changed.
  virtual bool DrawPolyPolygon(CElementList& list);
  // Closed: fills the polygon through spans; open: strokes it with the current line style.
  virtual bool DrawPolyline(std::span<const LongPoint> points, bool closed);
  virtual bool PlayMetafile(HMETAFILE metafile, const LongRect& destination,
                            const LongRect* source);
  virtual void DrawPath(const CPathList& path);
  // Inclusive; false when nothing was drawn.
  virtual bool FillRect(const LongRect& rect);
  virtual void TextOut(const LongPoint& origin, std::span<const uint8_t> text,
                       const int32_t* advances, const CFill* background);
  // False when the device refuses, after which the context clips in software.
  virtual bool ClipToPath(const CPathList& path);
  virtual bool ResetClip();
  virtual HBITMAP CreateCompatibleBitmap(const COutputDevice* reference, int32_t width,
                                         int32_t height);
  virtual bool PatBlt(const LongRect& destination, uint32_t rop);
  virtual ColorRecord GetPixel(const LongPoint& point);
  virtual void SetPixel(const LongPoint& point, const ColorRecord& color);
  virtual bool BitBlt(const LongRect& destination, uint32_t rop, const COutputDevice* source,
                      const LongPoint* sourceOrigin);
  virtual bool DrawImage(const LongRect& destination, uint32_t rop, const CImageRef& image,
                         const LongPoint& sourceOrigin);
  virtual bool StretchBlt(const LongRect& destination, uint32_t rop, const COutputDevice* source,
                          const LongRect& sourceRect);
  virtual bool StretchImage(const LongRect& destination, uint32_t rop, const CImageRef& image,
                            const LongRect& sourceRect);
  virtual LongRect GetClipBox();
  virtual TextExtent GetTextExtent(std::span<const uint8_t> text);
  // The length copied into `buffer`, NUL included in the size.
  virtual int16_t GetTextFace(std::span<char> buffer);
  virtual bool GetTextMetrics(FontMetrics& metrics);
  // The last callback result.
  virtual int16_t EnumFonts(const char* face, FontEnumCallback callback, uint32_t data);
  virtual bool StartDoc(const char* documentName, const char* outputName);
  virtual bool StartPage();
  virtual bool EndPage();
  virtual bool EndDoc();
  virtual bool AbortDoc();

  DeviceCaps caps;
  // Borrowed from the context for the current primitive; the device frees none of them.
  const CFill* fill = nullptr;
  const CLineStyle* lineStyle = nullptr;
  const FontRecord* font = nullptr;
  const CMatrix* strokeMatrix = nullptr;
  uint16_t rop2 = R2_COPYPEN;
  uint16_t fillMode = kFillRuleAlternate;
  DeviceHost* owner = nullptr;

 protected:
  // What the base clone copies.
  void CopyFieldsFrom(const COutputDevice& source);
};

}  // namespace crv
