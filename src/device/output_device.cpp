// The base device's defaults: unsupported operations answer so that the context paints in
// software, and areas are expressed through the same device's FillRect, DrawPolyline and
// SetPixel.

#include "device/output_device.h"

#include "raster/shape_filling.h"

namespace crv {
namespace {

// The flattening tolerance of paths that a device draws itself, in device pixels.
constexpr int32_t kDevicePathTolerance = 1;

// The result is a reference into the fill or to the constant, so it must not outlive the fill.
const ColorRecord& FillColor(const CFill* fill) {
  return fill ? fill->GetColor() : kDeviceDefaultColor;
}

}  // namespace

// The fill, line style, font, matrix and owner are copied as bare pointers: both devices then
// refer to the same objects, which must outlive their use by either. The reference count is not
// copied.
void COutputDevice::CopyFieldsFrom(const COutputDevice& source) {
  caps = source.caps;
  fill = source.fill;
  lineStyle = source.lineStyle;
  font = source.font;
  strokeMatrix = source.strokeMatrix;
  rop2 = source.rop2;
  fillMode = source.fillMode;
  owner = source.owner;
}

// This creates a base object whatever the source's real class, so a derived device has to override
// it to keep its own behaviour.
RefPtr<COutputDevice> COutputDevice::Clone() const {
  RefPtr<COutputDevice> clone(new COutputDevice);
  clone->CopyFieldsFrom(*this);
  return clone;
}

bool COutputDevice::IsReady() { return true; }
void COutputDevice::SetOverprint(bool) {}
// With neither bit set, the device claims no native brush and no native pen.
uint16_t COutputDevice::SelectAttributes(const CFill*, const CLineStyle*, bool) { return 0; }
int16_t COutputDevice::RealizePalette() { return 0; }

// Flattens the list into polygons and passes each piece to the closed form of DrawPolyline, which
// is virtual, so a device with its own polygon call is used here unchanged.
bool COutputDevice::DrawPolyPolygon(CElementList& list) {
  // Without a fill there is no rule to fill by, and nothing to paint.
  if (!fill) return false;
  CPolyPolygon polygons;
  const bool flattened = ElementListToPolyPolygon(polygons, list);
  // The rule comes from the fill itself, not from the device's fillMode field.
  const FillMode mode{.winding = fill->fillRule == kFillRuleWinding};
  const bool filled = flattened && FillPolyPolygonAsPolygons(
                                       [&](std::span<const LongPoint> points) {
                                         (void)DrawPolyline(points, true);
                                         // A piece that fails to draw does not stop the others, so
                                         // the final answer covers flattening and splitting, not
                                         // painting.
                                         return true;
                                       },
                                       mode, polygons);
  // Runs after a failed flattening too, since the polygons may be partly built by then.
  FreeListPolyPolygon(polygons, list);
  return filled;
}

bool COutputDevice::DrawPolyline(std::span<const LongPoint> points, bool closed) {
  if (closed) {
    if (!fill) return false;
    const FillMode mode{.winding = fill->fillRule == kFillRuleWinding};
    // Each span goes to FillRect as a rectangle, so a device that overrides only FillRect or
    // SetPixel still gets filled areas. Spans lying outside the clip do not turn the answer false.
    return FillPolygonSpans(
        [&](const LongRect& rect) {
          (void)FillRect(rect);
          return true;
        },
        mode, points);
  }
  // Stroking happens on the owner's context, so a device without an owner cannot draw open lines.
  if (!lineStyle || lineStyle->kind != LS_PEN || !owner) return false;
  InlineElementList block;
  InitInlineElementList(block);
  block.element() =
      InitPointElement(GraphicElementKind::Polyline, points, false, kCubicSegmentPoints, 0);
  // The result is kept so that the element list can be freed before returning.
  const bool stroked = lineStyle->Stroke(owner->Context(), block.list);
  FreeInlineElementList(block);
  return stroked;
}

bool COutputDevice::PlayMetafile(HMETAFILE, const LongRect&, const LongRect*) { return false; }

// Nothing is reported to the caller, and the list is freed whether or not the path could be
// converted.
void COutputDevice::DrawPath(const CPathList& path) {
  CElementList list;
  if (PathToElementList(list, false, true, kDevicePathTolerance, path)) (void)DrawPolyPolygon(list);
  FreeElementList(list);
}

bool COutputDevice::FillRect(const LongRect& rect) {
  if (!fill) return false;
  // The rectangle may come from a file: only the part inside the owner's clip is visited.
  LongRect visible = rect;
  // Without an owner the rectangle is not clipped, and every pixel in it is visited.
  if (owner && !IntersectLongRect(rect, owner->GetDeviceClipRect(), visible)) return false;
  if (visible.right < visible.left || visible.bottom < visible.top) return false;
  const ColorRecord color = FillColor(fill);
  // Both edges are included: left 2, right 4 on a single row sets three pixels. The counters are
  // 64-bit because a 32-bit one could not step past an edge at 2147483647, and the loop would not
  // end properly.
  for (int64_t y = visible.top; y <= visible.bottom; ++y)
    for (int64_t x = visible.left; x <= visible.right; ++x)
      SetPixel({int32_t(x), int32_t(y)}, color);
  return true;
}

void COutputDevice::TextOut(const LongPoint&, std::span<const uint8_t>, const int32_t*,
                            const CFill*) {}
bool COutputDevice::ClipToPath(const CPathList&) { return false; }
bool COutputDevice::ResetClip() { return false; }
HBITMAP COutputDevice::CreateCompatibleBitmap(const COutputDevice*, int32_t, int32_t) {
  return nullptr;
}
bool COutputDevice::PatBlt(const LongRect&, uint32_t) { return false; }
ColorRecord COutputDevice::GetPixel(const LongPoint&) { return kDeviceDefaultColor; }
void COutputDevice::SetPixel(const LongPoint&, const ColorRecord&) {}
bool COutputDevice::BitBlt(const LongRect&, uint32_t, const COutputDevice*, const LongPoint*) {
  return true;
}
bool COutputDevice::DrawImage(const LongRect&, uint32_t, const CImageRef&, const LongPoint&) {
  return true;
}
bool COutputDevice::StretchBlt(const LongRect&, uint32_t, const COutputDevice*, const LongRect&) {
  return true;
}
bool COutputDevice::StretchImage(const LongRect&, uint32_t, const CImageRef&, const LongRect&) {
  return true;
}
// Bounds for a device without a clip. Each can be negated without overflow, but right minus left
// is 4294967294, so a width must be computed in 64 bits.
LongRect COutputDevice::GetClipBox() { return {-2147483647, -2147483647, 2147483647, 2147483647}; }
TextExtent COutputDevice::GetTextExtent(std::span<const uint8_t>) { return {}; }
int16_t COutputDevice::GetTextFace(std::span<char>) { return 0; }
bool COutputDevice::GetTextMetrics(FontMetrics&) { return false; }
int16_t COutputDevice::EnumFonts(const char*, FontEnumCallback, uint32_t) { return 0; }
// The print job calls succeed without doing anything, so a caller can run the same start and end
// sequence on a device that has no job.
bool COutputDevice::StartDoc(const char*, const char*) { return true; }
bool COutputDevice::StartPage() { return true; }
bool COutputDevice::EndPage() { return true; }
bool COutputDevice::EndDoc() { return true; }
bool COutputDevice::AbortDoc() { return true; }

}  // namespace crv
