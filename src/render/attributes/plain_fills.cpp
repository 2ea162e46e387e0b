/*
 * Paints shapes with a solid fill and draws the sample boxes of the solid and the empty fill.
 * `CSolidFill::Render` cuts the shape into spans and hands each to the device, which paints with
 * the fill it has selected, so the fill must be selected before the call; `color` is not passed
 * along. Swatch rectangles arrive in device pixels and go through `UnmapRect` first, since the
 * context's drawing calls take untransformed coordinates.
 */
#include "render/attributes/plain_fills.h"

#include "paint/default_attributes.h"
#include "raster/shape_filling.h"

namespace crv {
namespace {

// The rectangle's corners from device pixels into the coordinates drawing takes.
LongRect UnmapRect(CRenderContext& context, const LongRect& rect) {
  // The two corners are not put back in order, so transforms that mirror can yield a left greater
  // than the right.
  LongPoint corners[] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  UnmapPointsFromDevice(corners, context.transforms);
  return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

}  // namespace

void DrawFillSwatch(CRenderContext& context, LongRect rect, const CLineStyle* pen,
                    const CFill* fill) {
  const DefaultAttributes& defaults = Defaults();
  // Has to be a named local: the pen and fill stay selected until the function returns, after the
  // rectangle is drawn.
  const ScopedAttributes swatch(context, {.lineStyle = pen ? pen : defaults.blackPen,
                                          .fill = fill ? fill : defaults.blackFill});
  (void)context.DrawRectangle(UnmapRect(context, rect));
}

bool CSolidFill::Render(CRenderContext& context, CElementList& list) const {
  COutputDevice* device = context.device.get();
  if (!device) return true;
  // Only the rows the device shows are scanned: a damaged shape may reach far beyond them.
  LongRect visible;
  if (!IntersectLongRect(context.GetDeviceClipRect(), device->GetClipBox(), visible)) return true;
  // Any rule other than winding fills as alternate.
  const FillMode mode{.winding = fillRule == kFillRuleWinding, .halfOpen = true, .clip = visible};
  return FillElementListSpans(
      [device](const LongRect& span) {
        (void)device->FillRect(span);
        // The result of `FillRect` is dropped, so a span the device fails to paint does not fail
        // the fill.
        return true;
      },
      mode, list);
}

std::unique_ptr<CFill> CSolidFill::Clone() const { return std::make_unique<CSolidFill>(*this); }

bool CSolidFill::IsEqual(const CFill& other) const {
  return CFill::IsEqual(other) && CompareColors(color, other.GetColor());
}

void CSolidFill::DrawSwatch(CRenderContext& context, LongRect rect, const CLineStyle* pen) const {
  DrawFillSwatch(context, rect, pen, this);
}

bool CSolidFill::SetColor(const ColorRecord& record) {
  color = record;
  return true;
}

bool CSolidFill::SetBackColor(const ColorRecord& record) {
  color = record;
  return true;
}

// The 4 covers the type word and the fill rule, 16 bits each.
uint32_t CSolidFill::StreamSize() const { return GetColorStreamSize(color) + 4; }

bool CSolidFill::Read(ByteStream& stream) {
  return CFill::Read(stream) && ReadColor(stream, color);
}

bool CSolidFill::Write(ByteStream& stream) const {
  return CFill::Write(stream) && WriteColor(stream, color);
}

std::unique_ptr<CFill> CNoFill::Clone() const { return std::make_unique<CNoFill>(*this); }

// The order of selection matters: the caller's pen outlines the box, then the black pen replaces
// it for the diagonals.
void CNoFill::DrawSwatch(CRenderContext& context, LongRect rect, const CLineStyle* pen) const {
  const DefaultAttributes& defaults = Defaults();
  (void)context.SetFill(false, defaults.whiteFill);
  (void)context.SetLineStyle(true, pen);
  // Converted once and reused, so that the diagonals end exactly in the corners of the drawn box.
  const LongRect box = UnmapRect(context, rect);
  (void)context.DrawRectangle(box);
  (void)context.SetLineStyle(false, defaults.blackPen);
  const LongPoint falling[] = {{box.left, box.top}, {box.right, box.bottom}};
  const LongPoint rising[] = {{box.right, box.top}, {box.left, box.bottom}};
  (void)context.DrawPolyline(falling, false);
  (void)context.DrawPolyline(rising, false);
}

uint32_t CNoFill::StreamSize() const { return refFlag ? 6 : 4; }

// Takes two words; `ReadFill` avoids it for the older record, which has only the first of them.
bool CNoFill::Read(ByteStream& stream) { return stream.ReadFields(fillRule, refFlag); }

bool CNoFill::Write(ByteStream& stream) const {
  if (!refFlag) return stream.WriteFields(uint16_t{FT_OLD_NONE}, fillRule);
  return stream.WriteFields(type, fillRule, refFlag);
}

}  // namespace crv
