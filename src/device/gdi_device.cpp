// The GDI device's binding, its attribute selection, its shapes, blits and print-job calls.

#include "device/gdi_device.h"

#include <algorithm>
#include <optional>

#include "base/arithmetic.h"

#include "crvrendr/window.h"
#include "device/screen_state.h"
#include "device/short_points.h"
#include "device/sweeping_palette.h"
#include "geometry/curves/shape_to_bezier.h"

namespace crv {
namespace {

ImageBrushReader& ImageBrushes() {
  static ImageBrushReader reader = nullptr;
  return reader;
}

// DOCINFO's size in the form drivers expect.
constexpr int16_t kDocInfoSize = 10;
constexpr uint16_t kPolyModeBezier = 2;
// Hatch styles GDI has; the fill's others draw as diagonal crosses.
constexpr uint16_t kLastNativeHatch = HS_CROSS;

int Short(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// A metafile has no extent of its own: it shows what its 16-bit records can hold.
constexpr LongRect kMetafileRecordSpace{-32768, -32768, 32767, 32767};

// Blits are clipped into GDI's safe range; what is cut lies far outside any device.
LongRect ClampToShortRange(const LongRect& r) {
  return {std::clamp(r.left, kShortClipMin, kShortClipMax),
          std::clamp(r.top, kShortClipMin, kShortClipMax),
          std::clamp(r.right, kShortClipMin, kShortClipMax),
          std::clamp(r.bottom, kShortClipMin, kShortClipMax)};
}

// Whether the metafile moves or sizes the viewport that it is played into.
bool MovesItsViewport(HDC dc, HMETAFILE metafile) {
  bool moves = false;
  const auto find = [](HDC, HANDLETABLE*, const METARECORD* record, int, void* data) {
    switch (record->rdFunction) {
      case META_SETVIEWPORTORG:
      case META_SETVIEWPORTEXT:
      case META_OFFSETVIEWPORTORG:
      case META_SCALEVIEWPORTEXT: *static_cast<bool*>(data) = true; return false;
      default: return true;
    }
  };
  (void)EnumMetaFile(dc, metafile, find, &moves);
  return moves;
}

// Whether the raster operation reads the pattern: its truth table differs between P = 1 and 0.
bool UsesPattern(uint32_t rop) {
  const uint32_t table = (rop >> 16) & 0xFF;
  return (table >> 4) != (table & 0x0F);
}

bool IsCosmeticSolid(const LineDescription& line) { return line.kind == LS_PEN && line.dash == 0; }

// A pattern brush repeats 8 by 8 pixels of the device; an image's pixels are a 96th of an inch.
constexpr int32_t kBrushSide = 8;
constexpr int16_t kBrushPixelsPerInch = 96;

}  // namespace

void SetImageBrushReader(ImageBrushReader reader) { ImageBrushes() = reader; }

LongRect LongRectFromRect(const RECT& rect) {
  return {rect.left, rect.top, rect.right, rect.bottom};
}

CGdiDevice::CGdiDevice() { ClearState(); }

CGdiDevice::~CGdiDevice() {
  if (state_) (void)DetachDC();
  if (pixelBrush_) DeleteObject(pixelBrush_);
  FreeClip(clip_);
  for (ClipEntry& entry : savedClips_) FreeClip(entry);
}

void CGdiDevice::ClearState() {
  band_.Clear();
  state_ = nullptr;
  dc_ = nullptr;
  clip_ = {};
  pixelBrushColor_ = 0;
  pixelBrush_ = nullptr;
}

bool CGdiDevice::AttachDC(HDC dc) {
  if (state_) (void)DetachDC();
  DcState* state = dc ? AcquireDcState(dc) : nullptr;
  if (!state) return false;
  state_ = state;
  dc_ = dc;
  caps = state->caps;
  return true;
}

bool CGdiDevice::DetachDC() {
  if (!state_) return true;
  // The context may be kept by another device; it must not keep this device's region.
  if (state_->clipRegion && clip_.region && *state_->clipRegion == clip_.region)
    SelectDcClipRgn(nullptr, *state_);
  const bool found = ReleaseDcState(dc_);
  // The band's output context was made for this device context.
  band_.Free();
  state_ = nullptr;
  dc_ = nullptr;
  return found;
}

RefPtr<COutputDevice> CGdiDevice::Clone() const {
  RefPtr<CGdiDevice> clone(new CGdiDevice);
  clone->CopyFieldsFrom(*this);
  if (dc_ && !clone->AttachDC(dc_)) return nullptr;
  // Each device owns a copy of the clip: either may reset or go first.
  if (clip_.region) {
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    if (copy && CombineRgn(copy, clip_.region, nullptr, RGN_COPY) != ERROR) {
      clone->clip_ = {copy, false};
    } else if (copy) {
      DeleteObject(copy);
    }
  }
  return clone;
}

bool CGdiDevice::IsReady() { return state_ != nullptr; }

void CGdiDevice::FreeClip(ClipEntry& entry) {
  if (entry.region && state_ && state_->clipRegion == entry.region) ForgetDcClipRgn(*state_);
  if (entry.region && !entry.lent) DeleteObject(entry.region);
  entry = {};
}

void CGdiDevice::LendClipRegion(HRGN region) {
  FreeClip(clip_);
  clip_ = {region, true};
  // The lender may have reused a handle it deleted: select afresh, at once, so that the context
  // never answers for a clip the device no longer has.
  if (!state_) return;
  ForgetDcClipRgn(*state_);
  SelectDcClipRgn(clip_.region, *state_);
}

// --- attributes ---

void CGdiDevice::SelectGdiState(bool brush, bool pen, bool fillable) {
  if (!state_) return;
  SelectDcClipRgn(clip_.region, *state_);
  SetDcROP2(rop2, *state_);
  if (brush) SelectFillBrush(fillable);
  if (pen) SelectLinePen();
}

// On a display with the sweeping palette, the hatch word names the palette: the brush cache then
// makes a dithered brush.
LOGBRUSH CGdiDevice::SolidBrush(const ColorRecord& color) const {
  const bool dither = IsDisplay() && Screen().sweepingPalette;
  return {BS_SOLID, GetColorRef(color),
          dither ? reinterpret_cast<uintptr_t>(Screen().sweepingPalette) : 0};
}

void CGdiDevice::SelectFillBrush(bool fillable) {
  DcState& state = *state_;
  const FillDescription described = fill ? fill->Describe() : FillDescription{};
  if (!fillable || !fill || described.type == FT_NONE) {
    (void)SelectDcBrush(kHollowBrush, state);
    return;
  }
  BrushKey brush{kPlainBrush, nullptr};
  switch (described.type) {
    case FT_SOLID: brush.logical = SolidBrush(described.color); break;
    case FT_HATCH:
      brush.logical = {
          BS_HATCHED, GetColorRef(described.color),
          uintptr_t{described.commonHatchStyle <= kLastNativeHatch ? described.commonHatchStyle
                                                                   : uint16_t{HS_DIAGCROSS}}};
      SetDcBkColor(GetColorRef(described.backColor), state);
      SetDcBkMode(OPAQUE, state);
      break;
    case FT_BITMAP: SelectImageBrush(described, brush); break;
    default: break;
  }
  SetDcPolyFillMode(fillMode, state);
  (void)SelectDcBrush(brush, state);
}

// A pattern brush of the image's own content: the brush cache keeps a copy, so the image keeps
// its bitmap whatever the cache drops.
void CGdiDevice::SelectImageBrush(const FillDescription& described, BrushKey& brush) {
  ImageBrush image;
  const ImageBrushReader reader = ImageBrushes();
  if (!described.image || !reader || !reader(*described.image, image)) return;
  if (image.kind == ImageBrush::Kind::Bitmap) {
    BITMAP info{};
    if (!image.bitmap || GetObject(image.bitmap, sizeof info, &info) != sizeof info ||
        info.bmWidth < 1 || info.bmHeight < 1 || info.bmWidthBytes < 1)
      return;
    auto pattern = std::make_shared<BrushPattern>();
    // Brushes paint with the top left 8 by 8 pixels; only those rows are copied.
    pattern->width = std::min<int16_t>(info.bmWidth, 8);
    pattern->height = std::min<int16_t>(info.bmHeight, 8);
    pattern->planes = info.bmPlanes;
    pattern->bitsPixel = info.bmBitsPixel;
    const size_t rowBytes = (size_t(pattern->width) * size_t(info.bmBitsPixel) + 15) / 16 * 2;
    std::vector<uint8_t> rows(static_cast<size_t>(info.bmWidthBytes) *
                              static_cast<size_t>(pattern->height));
    if (rows.empty() || GetBitmapBits(image.bitmap, static_cast<int32_t>(rows.size()),
                                      rows.data()) != static_cast<int32_t>(rows.size()))
      return;
    for (size_t y = 0; y < static_cast<size_t>(pattern->height); ++y) {
      const uint8_t* row = rows.data() + y * static_cast<size_t>(info.bmWidthBytes);
      pattern->bytes.insert(pattern->bytes.end(), row, row + rowBytes);
    }
    if (info.bmPlanes == 1 && info.bmBitsPixel == 1) {
      SetDcTextColor(image.foreground, *state_);
      SetDcBkColor(image.background, *state_);
    }
    brush.logical = {BS_PATTERN, 0, 0};
    brush.pattern = std::move(pattern);
  } else if (image.kind == ImageBrush::Kind::Dib) {
    if (image.solid) {
      brush.logical = SolidBrush(image.solidColor);
    } else if (image.packedDib) {
      brush.logical = {BS_DIBPATTERN, DIB_RGB_COLORS, 0};
      brush.pattern = image.packedDib;
    }
  }
}

void CGdiDevice::SelectLinePen() {
  DcState& state = *state_;
  LOGPEN pen = kPlainPen;
  const LineDescription line = lineStyle ? lineStyle->Describe() : LineDescription{LS_NONE};
  if (!lineStyle || line.kind == LS_NONE) {
    pen = kNullPen;
  } else if (line.kind == LS_PEN) {
    const bool native = line.dash >= 0 && line.dash <= PS_DASHDOTDOT;
    const auto dash = static_cast<uint16_t>(native ? line.dash : int16_t{PS_SOLID});
    pen = {dash, {0, 0}, GetColorRef(line.color)};
  }
  if (pen.lopnStyle != PS_SOLID) SetDcBkMode(TRANSPARENT, state);
  (void)SelectDcPen(pen, state);
}

uint16_t CGdiDevice::SelectAttributes(const CFill* fillObject, const CLineStyle* lineObject,
                                      bool combined) {
  const FillDescription f = fillObject ? fillObject->Describe() : FillDescription{FT_NONE};
  const LineDescription l = lineObject ? lineObject->Describe() : LineDescription{LS_NONE};
  if (combined) {
    const bool solid = f.type == FT_SOLID;
    if (solid && IsCosmeticSolid(l) && CompareColors(l.color, f.color)) return 3;
    if ((solid || f.type == FT_NONE) && l.kind == LS_NONE) return 3;
    return 0;
  }
  uint16_t answer = 0;
  if (fillObject) {
    bool native = f.type == FT_SOLID || f.type == FT_NONE;
    if (f.type == FT_HATCH && f.commonHatchStyle != 6)
      native = (IsDisplay() && (f.flags & kHatchAllowsDisplayHatch)) || IsMetafile();
    // A bitmap fill is taken as a brush only when it is a pattern that the brush shows whole and
    // at its size: an 8 by 8 image on a device of 96 pixels an inch, or in a metafile, whose
    // brush is laid in the pixels of the device that plays it, a screen's. Anything else the fill
    // tiles itself, as on every device; a brush would show only the image's top left 8 by 8
    // pixels, at the device's pixel size. In a metafile the tiles of a small pattern would be one
    // image record for every 8 pixels square of the shape.
    if (f.type == FT_BITMAP && f.image && (f.flags & kBitmapFillNativePattern)) {
      ImageBrush image;
      const ImageBrushReader reader = ImageBrushes();
      native = reader && reader(*f.image, image) && image.kind != ImageBrush::Kind::None &&
               image.width == kBrushSide && image.height == kBrushSide &&
               (IsMetafile() || (caps.pixelsPerInchX == kBrushPixelsPerInch &&
                                 caps.pixelsPerInchY == kBrushPixelsPerInch));
    }
    if (native) answer |= kDeviceDrawsFill;
  }
  if (lineObject &&
      ((l.kind == LS_PEN && l.dash >= 0 && l.dash <= PS_DASHDOTDOT) || l.kind == LS_NONE))
    answer |= kDeviceDrawsLine;
  return answer;
}

int16_t CGdiDevice::RealizePalette() {
  if (!dc_) return 0;
  if (Screen().sweepingPalette) SelectPalette(dc_, Screen().sweepingPalette, false);
  return static_cast<int16_t>(::RealizePalette(dc_));
}

// --- shapes ---

// Polygon only for a closed figure: an open one keeps its outline open. An open line whose
// points all fall on one point is that pixel: the pieces of a clipped outline one pixel long
// arrive so. GDI leaves a line's last pixel off, so it goes out as a line to the next pixel.
bool CGdiDevice::DrawShortPoints(size_t count, bool closed) {
  const std::vector<POINT>& points = ShortPoints();
  const int n = static_cast<int>(std::min(count, points.size()));
  if (closed && n > 2) return Polygon(dc_, points.data(), n);
  if (n > 1) return Polyline(dc_, points.data(), n);
  if (n == 1 && !closed) {
    const POINT p = points[0];
    const POINT dot[] = {p, {static_cast<int16_t>(p.x < INT16_MAX ? p.x + 1 : p.x - 1), p.y}};
    return Polyline(dc_, dot, 2);
  }
  return n > 0;
}

bool CGdiDevice::DrawPolyline(std::span<const LongPoint> points, bool closed) {
  if (!state_) return false;
  SelectGdiState(true, true, closed);
  return DrawShortPoints(ClipToShortPoints(points, closed, true), closed);
}

bool CGdiDevice::DrawBezierElement(const CGraphicElement& element) {
  const uint16_t mode = kPolyModeBezier;
  const int previous = Escape(dc_, SET_POLY_MODE, sizeof mode, &mode, nullptr);
  const size_t count = StoreShortBezierPoints(element.points, element.closed);
  const bool drawn = DrawShortPoints(count, element.closed);
  const auto restore = static_cast<uint16_t>(previous);
  (void)Escape(dc_, SET_POLY_MODE, sizeof restore, &restore, nullptr);
  return drawn;
}

// Curves, and shapes GDI cannot take natively: as Bezier polylines where the device takes them
// and they fit 16 bits, else flattened and clipped.
bool CGdiDevice::DrawCurveElement(const CGraphicElement& element) {
  CGraphicElement copy;
  if (caps.shapeCaps & DCAPS_POLYBEZIER) {
    CopyElement(element, copy);
    if (ElementToBezier(copy) && FitsShortRange(copy.points)) return DrawBezierElement(copy);
  }
  if (element.kind == GraphicElementKind::Bezier) {
    // Flattened into storage kept from one curve to the next.
    flatPoints_.Truncate(0);
    if (!FlattenElementInto(element, flatPoints_, 1)) return false;
    return DrawShortPoints(ClipToShortPoints(flatPoints_, element.closed, true), element.closed);
  }
  CopyElement(element, copy);
  if (!FlattenElement(copy, false, false)) return false;
  return DrawShortPoints(ClipToShortPoints(copy.points, copy.closed, true), copy.closed);
}

// Rectangles, ellipses and rounded rectangles, whose boxes GDI takes with right and bottom
// excluded; false when GDI refuses.
bool CGdiDevice::DrawNativeShape(const CGraphicElement& e) {
  int64_t right = e.rect.right, bottom = e.rect.bottom;
  // Arcs keep a degenerate box as it is.
  if (e.kind != GraphicElementKind::Arc) {
    if (e.rect.left == e.rect.right) ++right;
    if (e.rect.top == e.rect.bottom) ++bottom;
  }
  ++right;
  ++bottom;
  const LongRect box{e.rect.left, e.rect.top, Saturate<int32_t>(right), Saturate<int32_t>(bottom)};
  if (!FitsShortRange(box) || right != box.right || bottom != box.bottom) return false;
  const int l = Short(box.left), t = Short(box.top), r = Short(box.right), b = Short(box.bottom);
  switch (e.kind) {
    case GraphicElementKind::Rect: return Rectangle(dc_, l, t, r, b);
    case GraphicElementKind::Ellipse: return Ellipse(dc_, l, t, r, b);
    case GraphicElementKind::RoundRect: {
      const LongPoint corner[] = {{e.cornerWidth, e.cornerHeight}};
      if (!FitsShortRange(corner)) return false;
      return RoundRect(dc_, l, t, r, b, Short(e.cornerWidth), Short(e.cornerHeight));
    }
    case GraphicElementKind::Arc: {
      LongPoint start = e.start, end = e.end;
      if (e.clockwise) std::swap(start, end);
      const LongPoint ends[] = {start, end};
      if (!FitsShortRange(ends)) return false;
      const auto call = e.pie ? Pie : e.closed ? Chord : Arc;
      return call(dc_, l, t, r, b, Short(start.x), Short(start.y), Short(end.x), Short(end.y));
    }
    default: return false;
  }
}

bool CGdiDevice::DrawElement(const CGraphicElement& e) {
  switch (e.kind) {
    case GraphicElementKind::Arc:
      // Displays draw pies flattened.
      if (e.pie && IsDisplay()) return DrawCurveElement(e);
      return DrawNativeShape(e) || DrawCurveElement(e);
    case GraphicElementKind::Ellipse:
    case GraphicElementKind::Rect:
    case GraphicElementKind::RoundRect: return DrawNativeShape(e) || DrawCurveElement(e);
    case GraphicElementKind::Polyline:
      return DrawShortPoints(ClipToShortPoints(e.points, e.closed, true), e.closed);
    case GraphicElementKind::Bezier:
    case GraphicElementKind::Spline:
    case GraphicElementKind::Curve: return DrawCurveElement(e);
  }
  return false;
}

bool CGdiDevice::DrawElementList(const CElementList& list) {
  if (list.size() == 1) return DrawElement(list[0]);
  std::vector<POINT>& buffer = ShortPoints();
  buffer.clear();
  std::vector<int16_t> counts;
  bool drawn = true;
  for (const CGraphicElement& element : list.elements) {
    std::optional<CGraphicElement> copy;
    const CGraphicElement* flat = FlatElementOf(element, copy);
    if (!flat) return false;
    // A closed figure's outline comes back to its start; an open one's stays open.
    const size_t start = buffer.size();
    const size_t n = ClipToShortPoints(flat->points, flat->closed, false);
    if (n == 2) drawn = Polyline(dc_, buffer.data() + start, 2) && drawn;
    if (n <= 2) {
      buffer.resize(start);
      continue;
    }
    // A figure whose clipped outline a 16-bit count cannot name would shift every figure
    // after it: that is a failed drawing, not a wrong one.
    if (n > INT16_MAX) return false;
    counts.push_back(static_cast<int16_t>(n));
  }
  if (counts.size() == 1 && buffer.front().x == buffer.back().x &&
      buffer.front().y == buffer.back().y)
    return Polygon(dc_, buffer.data(), counts[0]) && drawn;
  if (!counts.empty())
    drawn =
        PolyPolygonAsGiven(dc_, buffer.data(), counts.data(), static_cast<int>(counts.size())) &&
        drawn;
  return drawn;
}

bool CGdiDevice::DrawPolyPolygon(CElementList& list) {
  if (!state_) return false;
  const bool fillable = ElementListIsFillable(list);
  const FillDescription f = fill ? fill->Describe() : FillDescription{FT_NONE};
  const LineDescription l = lineStyle ? lineStyle->Describe() : LineDescription{LS_NONE};
  const bool twoPasses = fillable && fill && f.type == FT_HATCH && l.kind == LS_PEN && l.dash != 0;
  if (!twoPasses) {
    SelectGdiState(true, true, fillable);
    return DrawElementList(list);
  }
  // A dashed pen over an opaque hatch would paint its gaps in the hatch's background.
  bool drawn = true;
  SelectGdiState(true, false, fillable);
  (void)SelectDcPen(kNullPen, *state_);
  drawn = DrawElementList(list);
  (void)SelectDcBrush(kHollowBrush, *state_);
  SelectLinePen();
  return DrawElementList(list) && drawn;
}

bool CGdiDevice::PlayMetafile(HMETAFILE metafile, const LongRect& destination,
                              const LongRect* source) {
  if (!state_) return false;
  SelectDcClipRgn(clip_.region, *state_);
  if (!SaveDC(dc_)) return false;
  // A metafile that moves or sizes its viewport could draw anywhere: it stays in its rectangle,
  // whose far edges are its own, as a filled rectangle's are. Others keep what they draw a little
  // past their window, as they play elsewhere.
  if (MovesItsViewport(dc_, metafile)) {
    const LongRect box = ClampToShortRange(NormalizedRect(destination));
    (void)IntersectClipRect(dc_, box.left, box.top, box.right + 1, box.bottom + 1);
  }
  const LongRect& window = source ? *source : destination;
  SetMapMode(dc_, MM_ANISOTROPIC);
  SetViewportOrgEx(dc_, Short(destination.left), Short(destination.top), nullptr);
  SetViewportExtEx(dc_, Short(SaturateSub(destination.right, destination.left)),
                   Short(SaturateSub(destination.bottom, destination.top)), nullptr);
  SetWindowOrgEx(dc_, Short(window.left), Short(window.top), nullptr);
  SetWindowExtEx(dc_, Short(SaturateSub(window.right, window.left)),
                 Short(SaturateSub(window.bottom, window.top)), nullptr);
  SetBkMode(dc_, OPAQUE);
  SetPolyFillMode(dc_, ALTERNATE);
  SetROP2(dc_, R2_COPYPEN);
  SetTextCharacterExtra(dc_, 0);
  SetBkColor(dc_, RGB(255, 255, 255));
  SetTextColor(dc_, RGB(0, 0, 0));
  SetBrushOrgEx(dc_, 0, 0, nullptr);
  (void)PlayMetaFile(dc_, metafile);
  return RestoreDC(dc_, -1);
}

void CGdiDevice::DrawPath(const CPathList& path) {
  if (caps.outputCaps & DCAPS_PATHS) {
    DrawPathEscapes(path, true);
    return;
  }
  COutputDevice::DrawPath(path);
}

// --- blits and pixels ---

bool CGdiDevice::FillRect(const LongRect& rect) {
  if (!fill || !state_) return false;
  SelectGdiState(true, false, true);
  const LongRect r = ClampToShortRange(rect);
  return ::PatBlt(dc_, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, PATCOPY);
}

bool CGdiDevice::PatBlt(const LongRect& destination, uint32_t rop) {
  // Without a fill there is no pattern to paint with.
  if (!state_ || (!fill && UsesPattern(rop))) return false;
  SelectGdiState(true, false, true);
  const LongRect r = ClampToShortRange(destination);
  return ::PatBlt(dc_, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, rop);
}

HBITMAP CGdiDevice::CreateCompatibleBitmap(const COutputDevice* reference, int32_t width,
                                           int32_t height) {
  const auto* device = dynamic_cast<const CGdiDevice*>(reference);
  if (!device || !device->dc_) return nullptr;
  return ::CreateCompatibleBitmap(device->dc_, static_cast<int16_t>(width),
                                  static_cast<int16_t>(height));
}

ColorRecord CGdiDevice::GetPixel(const LongPoint& point) {
  const COLORREF pixel = ::GetPixel(dc_, Short(point.x), Short(point.y));
  return RgbRecord(GetRValue(pixel), GetGValue(pixel), GetBValue(pixel));
}

void CGdiDevice::SetPixel(const LongPoint& point, const ColorRecord& color) {
  if (!state_ || !FitsShortRange(std::span(&point, 1))) return;
  SelectGdiState(false, false, false);
  const ScreenState& screen = Screen();
  const COLORREF wanted = IsDisplay() && screen.sweepingPalette && !screen.sixteenColors
                              ? PALETTEINDEX(DitherIndexAt(GetColorRef(color), point.x, point.y))
                              : GetColorRef(color);
  if (!pixelBrush_ || pixelBrushColor_ != wanted) {
    if (pixelBrush_) DeleteObject(pixelBrush_);
    pixelBrush_ = CreateSolidBrush(wanted);
    pixelBrushColor_ = wanted;
    if (!pixelBrush_) return;
  }
  HGDIOBJ previous = SelectObject(dc_, pixelBrush_);
  ::PatBlt(dc_, point.x, point.y, 1, 1, PATCOPY);
  if (previous) SelectObject(dc_, previous);
}

bool CGdiDevice::BitBlt(const LongRect& destination, uint32_t rop, const COutputDevice* source,
                        const LongPoint* sourceOrigin) {
  if (!state_) return false;
  const auto* from = dynamic_cast<const CGdiDevice*>(source);
  SelectGdiState(false, false, false);
  const LongRect d = ClampToShortRange(destination);
  LongPoint origin = sourceOrigin ? *sourceOrigin : LongPoint{destination.left, destination.top};
  // What the clamp cut from the left and top moves the source with it.
  origin.x = SaturateAdd(origin.x, SaturateSub(d.left, destination.left));
  origin.y = SaturateAdd(origin.y, SaturateSub(d.top, destination.top));
  return ::BitBlt(dc_, d.left, d.top, d.right - d.left, d.bottom - d.top,
                  from ? from->dc_ : nullptr, Short(origin.x), Short(origin.y), rop);
}

bool CGdiDevice::StretchBlt(const LongRect& destination, uint32_t rop, const COutputDevice* source,
                            const LongRect& s) {
  if (!state_) return false;
  const auto* from = dynamic_cast<const CGdiDevice*>(source);
  SelectGdiState(false, false, false);
  const LongRect& d = destination;
  return ::StretchBlt(dc_, Short(d.left), Short(d.top), Short(SaturateSub(d.right, d.left)),
                      Short(SaturateSub(d.bottom, d.top)), from ? from->dc_ : nullptr,
                      Short(s.left), Short(s.top), Short(SaturateSub(s.right, s.left)),
                      Short(SaturateSub(s.bottom, s.top)), rop);
}

LongRect CGdiDevice::GetClipBox() {
  if (IsMetafile()) return kMetafileRecordSpace;
  RECT box{};
  if (clip_.region)
    GetRgnBox(clip_.region, &box);
  else
    ::GetClipBox(dc_, &box);
  return LongRectFromRect(box);
}

bool CGdiDevice::FillRegion(const ColorRecord& color, HRGN region) {
  HBRUSH brush = CreateSolidBrush(GetColorRef(color));
  if (!brush) return false;
  SelectGdiState(false, false, false);
  UnrealizeObject(brush);
  const bool filled = FillRgn(dc_, region, brush);
  DeleteObject(brush);
  return filled;
}

bool CGdiDevice::ScrollDC(HWND window, const LongPoint& shift, const LongRect& scroll,
                          const LongRect& clip, HRGN update, RECT& updateRect) {
  RECT pending{};
  const bool hadUpdate = GetUpdateRect(window, &pending, true);
  SelectGdiState(false, false, false);
  const auto shortRect = [](const LongRect& r) {
    return RECT{static_cast<int16_t>(r.left), static_cast<int16_t>(r.top),
                static_cast<int16_t>(r.right), static_cast<int16_t>(r.bottom)};
  };
  const RECT scrollRect = shortRect(scroll), clipRect = shortRect(clip);
  const bool scrolled =
      ::ScrollDC(dc_, static_cast<int16_t>(shift.x), static_cast<int16_t>(shift.y), &scrollRect,
                 &clipRect, update, &updateRect);
  if (hadUpdate) {
    const auto moved = [](int16_t v, int32_t by) { return static_cast<int16_t>(v + by); };
    updateRect.left = std::min(updateRect.left, moved(pending.left, shift.x));
    updateRect.top = std::min(updateRect.top, moved(pending.top, shift.y));
    updateRect.right = std::max(updateRect.right, moved(pending.right, shift.x));
    updateRect.bottom = std::max(updateRect.bottom, moved(pending.bottom, shift.y));
  }
  return scrolled;
}

// --- print jobs ---

bool CGdiDevice::StartDoc(const char* documentName, const char* outputName) {
  const DOCINFO info{kDocInfoSize, documentName, outputName};
  return ::StartDoc(dc_, &info) >= 0;
}

bool CGdiDevice::StartPage() {
  const bool started = ::StartPage(dc_) > 0;
  // Printers reset their contexts for each page.
  if (state_) ReadDcState(*state_);
  return started;
}

bool CGdiDevice::EndPage() { return ::EndPage(dc_) >= 0; }
bool CGdiDevice::EndDoc() { return ::EndDoc(dc_) >= 0; }
bool CGdiDevice::AbortDoc() { return ::AbortDoc(dc_) >= 0; }

RefPtr<COutputDevice> MakeGdiDevice(HDC dc) {
  RefPtr<CGdiDevice> device(new CGdiDevice);
  if (!device->AttachDC(dc)) return nullptr;
  return device;
}

}  // namespace crv
