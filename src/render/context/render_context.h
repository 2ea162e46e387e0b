// The engine's drawing context. Every drawing object draws through one: the context binds an
// output device, the matrices that take world units to device pixels, a clip rectangle in world
// and device form, and four attribute slots (line style, line ends, fill, shape effect). It
// renders element lists with those attributes (the pipeline), accumulates their bounds instead
// in bounds mode, collects them into an open path, and clips to paths through the device or,
// when the device refuses, through the software scan converter.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/ref_ptr.h"
#include "crvrendr/types.h"
#include "device/font_record.h"
#include "device/output_device.h"
#include "geometry/elements/element_list.h"
#include "geometry/elements/path_list.h"
#include "geometry/matrix.h"
#include "geometry/point_rect.h"
#include "geometry/transforms/transform_state.h"
#include "paint/fill.h"
#include "paint/line_end.h"
#include "paint/line_style.h"
#include "paint/shape_effect.h"
#include "render/context/attribute_slot.h"
#include "render/context/software_clip.h"

namespace crv {

class CImageRef;
class CRenderContext;

enum RenderFlags : uint16_t {
  RF_DRAW = 0x0001,           // output goes to the device
  RF_BOUNDS = 0x0002,         // rendering accumulates bounds into `bounds`
  RF_FRONT_TO_BACK = 0x0008,  // the scan converter's occlusion mode
  RF_LINE_ENDS = 0x0010,      // line ends on open lists
  RF_DEVICE_COORDS = 0x0020,  // geometry is in device pixels already
};

enum ClipMode : uint16_t {
  CLIP_WORLD = 0,   // worldClip is primary
  CLIP_DEVICE = 1,  // deviceClip is primary
};

// `deviceType` of a context on the PostScript device.
inline constexpr uint16_t kPostScriptDeviceType = 3;
inline constexpr int32_t WORLD_UNITS_PER_INCH = 25400;
inline constexpr LongRect kUnboundedWorldClip{-2147483647, -2147483647, 2147483647, 2147483647};

// Bits of `StartPath`'s mode word.
inline constexpr uint16_t kPathPaintInterior = 0x0001;
inline constexpr uint16_t kPathAlwaysSet = 0x0002;
inline constexpr uint16_t kPathDeviceClipOnly = 0x0004;

// Called during long operations; false asks the operation to stop.
using AbortProc = bool (*)(CRenderContext& context);

// One rendered list or path on its way to the device.
struct RenderJob {
  CElementList* list = nullptr;  // initially `ownList`
  const CFill* fill = nullptr;
  const CLineStyle* lineStyle = nullptr;
  // The matrix handed to the device for geometric pens; null otherwise.
  const CMatrix* penMatrix = nullptr;
  CMatrix penMatrixValue;
  CElementList ownList;
  // SelectAttributes' answer: kDeviceDrawsFill, kDeviceDrawsLine.
  uint16_t selected = 0;
  // A substitute made by ResolveLineWidth, which `lineStyle` points at.
  std::unique_ptr<CLineStyle> ownedLineStyle;
};

// The devices a context makes for a device context. The device floor's classes register here at
// start-up; a null maker means binding fails.
struct DeviceMakers {
  // A GDI device bound to the DC, or null.
  RefPtr<COutputDevice> (*gdi)(HDC dc) = nullptr;
  // A PostScript device on the printer DC, or null when it cannot be made.
  RefPtr<COutputDevice> (*postScript)(HDC dc) = nullptr;
};
void SetDeviceMakers(const DeviceMakers& makers);
const DeviceMakers& GetDeviceMakers();

// A new serial number for a context's text state.
uint64_t NextTextSerial();

class CRenderContext : public DeviceHost {
 public:
  // `Init` (0): no device.
  CRenderContext();
  // On a caller's DC with a GDI device; the context does not own the DC. Without a device when
  // binding fails.
  explicit CRenderContext(HDC dc);
  // Creates a DC and owns it; the PostScript device when EnablePSAdapt holds and the driver is
  // eligible, else a GDI device. Without DC or device when none could be attached.
  static std::unique_ptr<CRenderContext> CreateForDevice(const char* driver, const char* device,
                                                         const char* port, const void* initData);
  // `CopyState` of the source, on the source's DC, not owned.
  static std::unique_ptr<CRenderContext> CreateCopy(const CRenderContext& source);
  CRenderContext(const CRenderContext&) = delete;
  CRenderContext& operator=(const CRenderContext&) = delete;
  virtual ~CRenderContext();

  // Every field to its default.
  void Init(uint16_t deviceType);
  // A fresh state from another context: clones of its attributes and device, its flags, font
  // state and clip; identity matrices, empty stack, no path.
  void CopyState(const CRenderContext& source);

  // Devices and device contexts.
  [[nodiscard]] bool AttachGdiDevice(HDC dc);
  [[nodiscard]] bool AttachPostScriptDevice(HDC dc);
  // Adds a reference; false for null.
  bool AttachDevice(RefPtr<COutputDevice> device);
  // False when there was none.
  bool DetachDevice();
  void CloseDC();

  // Matrices and clip.
  [[nodiscard]] bool SetUnitsPerInch(int32_t unitsPerInch, bool metric);
  void SetDeviceMatrix(const CMatrix& m);
  void SetViewMatrix(const CMatrix& m);
  void UpdateClip();
  void GetClipRect(LongRect& out) const { out = worldClip; }
  void GetDeviceClipRect(LongRect& out) const { out = deviceClip; }
  void SetClipRect(const LongRect& rect);
  void SetDeviceClipRect(const LongRect& rect);

  // Transform stack; each change marks the derived matrices stale.
  [[nodiscard]] bool PushTransform(const CObjectTransform& t);
  bool PopTransform();

  // Bounds.
  void SetBounds(const LongRect& rect);
  void SetBoundsToPoint(const LongPoint& point);
  void GetDeviceBounds(LongRect& out) const;
  void GetViewBounds(LongRect& out) const;
  void GetLocalBounds(LongRect& out);

  // Attribute slots: null selects the slot's default (not owned); with `copy` a clone is owned,
  // and an equal object already selected is kept. True when the slot is not empty afterwards.
  bool SetLineStyle(bool copy, const CLineStyle* style);
  bool SetLineEnds(bool copy, const CLineEnd* ends);
  bool SetFill(bool copy, const CFill* fill);
  bool SetEffect(bool copy, const CShapeEffect* effect);

  uint16_t GetRenderFlags() const { return renderFlags; }
  // The previous word.
  uint16_t SetRenderFlags(uint16_t flags);
  AbortProc GetAbortProc() const { return abortProc; }
  AbortProc SetAbortProc(AbortProc proc);

  // The pipeline.
  // Renders the list (in object coordinates; mapped to device pixels in place) with the four
  // attributes, adds it to the open path, or accumulates its bounds.
  [[nodiscard]] bool RenderElements(CElementList& list);
  // The path's nesting depth (1 for a new path); 0 when it could not be made.
  uint16_t StartPath(uint16_t mode, uint16_t clip);
  // False when no path was open or a clip could not be set.
  bool FinishPath(bool discard);
  // Removes the innermost clip path.
  bool ResetClip();
  // Appends the open path's figures; false when no path is open.
  [[nodiscard]] bool GetPathElements(CElementList& list, bool outline, bool applyMatrices,
                                     int32_t tolerance);
  // For a geometric style: a hairline becomes a cosmetic pen, a wide line with `convert` a
  // geometric style of device widths. `owned` receives a substitute; `style` then points at it.
  void ResolveLineWidth(const CLineStyle*& style, std::unique_ptr<CLineStyle>& owned, bool convert);
  void SelectRenderAttributes(CElementList* list, RenderJob& job);
  bool BeginOcclusion();
  bool EndOcclusion();

  // Drawing primitives: one element each, rendered like any list. A point list longer than an
  // element holds (kMaxPointCount) fails and draws nothing.
  [[nodiscard]] bool DrawArc(const LongRect& rect, const LongPoint& start, const LongPoint& end,
                             bool closed, bool clockwise, bool pie);
  [[nodiscard]] bool DrawArcThroughPoints(const LongPoint& a, const LongPoint& c,
                                          const LongPoint& b, bool close, bool otherArc, bool pie);
  [[nodiscard]] bool DrawBezier(std::span<const LongPoint> points, bool closed,
                                uint16_t segmentPoints);
  [[nodiscard]] bool DrawSpline(std::span<const LongPoint> points, bool closed, uint16_t subtype);
  [[nodiscard]] bool DrawCircle(const LongPoint& centre, int32_t radius);
  [[nodiscard]] bool DrawCircleOnDiameter(const LongPoint& p, const LongPoint& q);
  [[nodiscard]] bool DrawCircleThroughPoints(const LongPoint& a, const LongPoint& b,
                                             const LongPoint& c);
  [[nodiscard]] bool DrawEllipse(const LongRect& rect);
  [[nodiscard]] bool DrawPolyline(std::span<const LongPoint> points, bool closed);
  [[nodiscard]] bool DrawRegularPolygon(const LongPoint& centre, const LongPoint& firstVertex,
                                        uint16_t vertexCount, bool touching);
  [[nodiscard]] bool DrawCurve(std::span<const LongPoint> points, bool closed, uint16_t word,
                               uint16_t subtype);
  [[nodiscard]] bool DrawRectangle(const LongRect& rect);
  [[nodiscard]] bool DrawRoundRect(const LongRect& rect, int32_t cornerWidth, int32_t cornerHeight);
  [[nodiscard]] bool DrawSquare(const LongPoint& centre, const LongPoint& corner);
  [[nodiscard]] bool DrawStar(const LongPoint& centre, const LongPoint& outerVertex,
                              uint16_t pointCount, int32_t innerRadius);
  // Plays the metafile into the world rectangle; `resolution` metafile units per inch, 0 none.
  // Always true.
  bool DrawMetafile(HMETAFILE metafile, const LongRect& rect, uint16_t resolution);
  // The rectangle without outline, in `fill` or the current fill when null.
  void FillRectangle(const LongRect& rect, const CFill* fill);
  // Inverts the pixels of the rectangle, or of the polygon and its outline.
  void InvertRect(const LongRect& rect);
  void InvertPolygon(std::span<const LongPoint> points, bool closed);

  // Pixel transfers into the destination rectangle (inclusive, world units unless
  // RF_DEVICE_COORDS), through the software clip when one is in force. Each answers the device's
  // or the clip's result, and true when nothing is drawn (no RF_DRAW, no device, a plotter, or a
  // device without bitmap transfers). Source points and rectangles of images are image pixels;
  // those of another context are in its coordinates.
  bool BlitImage(const LongRect& rect, uint32_t rop, const CImageRef& image,
                 const LongPoint* source);
  bool BlitFrom(const LongRect& rect, uint32_t rop, CRenderContext* source,
                const LongPoint* sourcePoint);
  // Stretched; a null source is the whole image {0, 0, width, height}.
  bool DrawImage(const LongRect& rect, uint32_t rop, const CImageRef& image,
                 const LongRect* source);
  bool StretchBlitFrom(const LongRect& rect, uint32_t rop, CRenderContext& source,
                       const LongRect& sourceRect);
  // The raster operation with the current fill as the pattern.
  bool PatBlt(const LongRect& rect, uint32_t rop);
  // Always true.
  bool SetPixel(const LongPoint& point, const ColorRecord& color);
  // White without a device.
  ColorRecord GetPixel(const LongPoint& point);
  // Moves the device context's pixels, through the GDI device; false on any other device.
  bool ScrollDC(HWND window, const LongPoint& offset, const LongRect& scroll, const LongRect& clip,
                HRGN update, RECT& updateRect);
  // Width and height are cut to 16 bits; the context is not used.
  static HBITMAP CreateBitmap(int32_t width, int32_t height, uint16_t planes, uint16_t bitsPerPixel,
                              const void* bits);
  // Null without a device or a reference context.
  HBITMAP CreateCompatibleBitmap(const CRenderContext* reference, int32_t width, int32_t height);

  // Text, in the requested `font` (world units). A count of -1 runs to the terminator; advances
  // are world units, one per byte. Lines break at CR LF.
  bool DrawText(const LongPoint& origin, const char* text, int32_t count, const int32_t* advances,
                const CFill* background);
  // The widest line's width and the tallest line's height, in world units; (0, 0) for nothing.
  // With `advances` (as DrawText takes them) a line is as wide as the sum of its advances, the
  // width it is drawn with.
  LongPoint MeasureText(const char* text, int32_t count, const int32_t* advances = nullptr);
  // Appends one closed element per contour of each character, in world units: Bezier elements
  // for form 1, polygons for form 0.
  [[nodiscard]] bool TextToElements(CElementList& list, const LongPoint& origin, const char* text,
                                    int32_t count, const int32_t* advances, uint16_t form);
  // The metrics of the requested font, in world units; false without a device.
  bool GetTextMetrics(FontMetrics& metrics, bool choose);
  int16_t GetTextFace(std::span<char> buffer);
  // The last callback result.
  int16_t EnumFonts(const char* face, FontEnumCallback callback, uint32_t data);

  // DeviceHost.
  LongRect GetDeviceClipRect() const override { return deviceClip; }
  bool ContinueDrawing() override { return !abortProc || abortProc(*this); }
  CRenderContext& Context() override { return *this; }

  TransformState transforms;
  uint16_t deviceType = 0;
  RefPtr<COutputDevice> device;
  AttributeSlot<CLineStyle> lineStyle;
  AttributeSlot<CLineEnd> lineEnds;
  AttributeSlot<CFill> fill;
  AttributeSlot<CShapeEffect> effect;
  std::unique_ptr<CPathList> path;
  std::unique_ptr<CDeviceScanConverter> scanConverter;
  int16_t renderDepth = 0;
  uint16_t rop2 = R2_COPYPEN;
  // Text-output state kept by the devices.
  uint16_t fontState = 3;
  uint16_t fontValid = 0;
  FontRecord font;
  FontRecord deviceFont;
  FontRecord lastFont;
  // Names the context to the font metrics cache; never reused.
  uint64_t textSerial = NextTextSerial();
  // Gradient band width in device units; 0 = the fill's own.
  uint8_t gradientBandWidth = 0;
  AbortProc abortProc = nullptr;
  // How many more drawing objects the page being drawn may draw, when it is bounded: every
  // object drawn counts, however often shared objects, pattern tiles and symbols repeat it.
  std::optional<int64_t> objectsLeftToDraw;
  // How many more runs and pixels the cosmetic strokes of the page being drawn may step, when it
  // is bounded (`kMaxDashStepperWork`).
  std::optional<int64_t> dashStepsLeftToDraw;
  uint16_t renderFlags = RF_DRAW;
  // World units after the object transforms.
  LongRect bounds = kEmptyLongRect;
  LineEndGeometry lineEndGeometry;
  uint16_t clipMode = CLIP_DEVICE;
  LongRect deviceClip = kUnboundedDeviceClip;
  LongRect worldClip = kUnboundedWorldClip;
  std::vector<LongRect> boundsStack;
  // Transform stack entries when the open path was started, minus one; -1 without a path.
  int16_t pathDepth = -1;
  bool ownsDC = false;
  HDC hdc = nullptr;

 private:
  bool ComputeBounds(const CElementList& list);
  // The measure of ComputeBounds, on a list it may map in place.
  bool MeasureElements(CElementList& list);
  bool RenderInteriorAndOutline(CElementList& list, bool strokeFirst);
  bool RenderOutline(RenderJob& job);
  bool RenderInterior(RenderJob& job);
  bool DrawWithDevice(RenderJob& job);
  bool ScanConvert(RenderJob& job);
  bool RenderLineEnds();
  bool RenderEffect(const CElementList& list);
  void TrackPathBounds(const CElementList& list);
  bool AddToPath(CElementList& list);
  bool FinishPathBounds(CPathList& path);
  void FillAndStrokePath(CPathList& path);
  void DrawPathWithDevice(CPathList& path, RenderJob& job, const CFill* fill,
                          const CLineStyle* lineStyle);
  bool StrokePath(CPathList& path, RenderJob& job);
  bool FillPath(CPathList& path, RenderJob& job);
  bool SetClipPath(CPathList& path);
  bool PopSoftwareClip();
  [[nodiscard]] bool PushBounds(const LongRect& rect);
  void PopBounds();
  void PrepareDevice(const RenderJob& job, const CFill* fill, const CLineStyle* lineStyle);
  bool RenderElement(CGraphicElement element);
  // A list kept by the context for its storage, taken until `GiveBackKeptList`: the single
  // elements drawn and the lists copied for measuring reuse these, one for each level at which
  // element rendering nests.
  CElementList& TakeKeptList();
  void GiveBackKeptList();
  bool CanTransfer() const;
  LongRect MapTransferRect(LongRect rect);
  bool SoftwareTransfer(LongRect destination, LongPoint source, uint32_t rop, bool stretch,
                        ScanConverter::TransferPiece piece);
  bool NeedsTextOutlines(int32_t& extraAngle);
  // The underline and strike-out that the font asks for, under a line of outlines from `start`
  // to `end`, in the units of the outlines.
  bool DrawTextBars(const LongPoint& start, const LongPoint& end);
  bool TextLeavesThePage(const LongPoint& origin, std::span<const uint8_t> text,
                         const int32_t* advances);
  bool DrawTextOutlines(const LongPoint& origin, std::span<const uint8_t> line,
                        const int32_t* advances);
  void DeviceTextOut(const LongPoint& origin, std::span<const uint8_t> line,
                     const int32_t* advances, int32_t extraAngle, const CFill* background);

  std::vector<std::unique_ptr<CElementList>> keptLists_;
  size_t keptListsTaken_ = 0;
  // Set by RenderElement for the RenderElements it calls: the list goes when that returns, so a
  // measure that nothing draws after may map it in place of a copy.
  bool scratchList_ = false;
};

// One visible piece of a stretched transfer of `source` into `destination` (both right and
// bottom exclusive), drawn as the transfer shows it there. `piece` is inclusive. A magnified
// source is cut where its pixels change, so that every part stretches whole source pixels (a
// part of one source pixel shows that pixel); a piece of a reduced source takes its share,
// rounded. `draw` gets each part, inclusive, with its source rectangle, exclusive.
bool DrawStretchedPiece(const LongRect& destination, const LongRect& source, const LongRect& piece,
                        const std::function<bool(const LongRect&, const LongRect&)>& draw);
// One axis of that: the destination pixels [low, high) show [sourceLow, sourceHigh); the parts
// of [pieceLow, pieceHigh), right ends exclusive.
struct StretchSpan {
  int32_t low = 0, high = 0, sourceLow = 0, sourceHigh = 0;
  friend bool operator==(const StretchSpan&, const StretchSpan&) = default;
};
std::vector<StretchSpan> SplitStretchAxis(int64_t low, int64_t high, int64_t sourceLow,
                                          int64_t sourceHigh, int64_t pieceLow, int64_t pieceHigh);

// The slots' temporary override: each given slot gets the borrowed object (null empties it)
// until the scope ends, when an object owned meanwhile is destroyed and the saved one returns.
struct AttributeOverride {
  std::optional<const CLineStyle*> lineStyle;
  std::optional<const CLineEnd*> lineEnds;
  std::optional<const CFill*> fill;
  std::optional<const CShapeEffect*> effect;
};

class [[nodiscard]] ScopedAttributes {
 public:
  ScopedAttributes(CRenderContext& context, const AttributeOverride& with);
  ScopedAttributes(const ScopedAttributes&) = delete;
  ScopedAttributes& operator=(const ScopedAttributes&) = delete;
  ~ScopedAttributes();

 private:
  CRenderContext& context_;
  std::optional<AttributeSlot<CLineStyle>::Saved> lineStyle_;
  std::optional<AttributeSlot<CLineEnd>::Saved> lineEnds_;
  std::optional<AttributeSlot<CFill>::Saved> fill_;
  std::optional<AttributeSlot<CShapeEffect>::Saved> effect_;
};

}  // namespace crv
