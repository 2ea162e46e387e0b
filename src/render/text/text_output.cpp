// The rendering context's text operations: drawing as device text or as outlines, measuring,
// metrics, outlines as elements, and font enumeration.
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "base/arithmetic.h"
#include "base/engine_settings.h"
#include "base/scope_guard.h"
#include "crvrendr/system.h"
#include "device/dc_state.h"
#include "device/font_list.h"
#include "device/screen_state.h"
#include "paint/shape_effect.h"
#include "render/context/render_context.h"
#include "render/text/font_choice.h"
#include "render/text/outline_cache.h"

namespace crv {

namespace {

std::span<const uint8_t> TextBytes(const char* text, int32_t count) {
  if (!text) return {};
  const size_t length = count < 0 ? std::strlen(text) : size_t(count);
  return {reinterpret_cast<const uint8_t*>(text), length};
}

// The screen's measure of the device font, for faces the device does not draw itself.
// The screen-compatible memory context with the font selected (its height as the em); null
// outside the engine's life.
DcState* SelectScreenFont(const FontRecord& font, LOGFONT& logical) {
  DcState* state = MemoryDcState();
  if (!state) return nullptr;
  FontRecordToLogFont(font, logical);
  logical.lfHeight = -logical.lfHeight;
  (void)SelectDcFont(logical, *state);
  return state;
}

bool ScreenExtent(const FontRecord& font, std::span<const uint8_t> text, TextExtent& extent) {
  LOGFONT logical;
  DcState* state = SelectScreenFont(font, logical);
  if (!state) return false;
  SIZEL size{};
  if (!GetTextExtentPoint32(state->dc, reinterpret_cast<const char*>(text.data()), int(text.size()),
                            &size))
    return false;
  extent = {size.cx, size.cy};
  return true;
}

// Device text is measured by the device, except on a metafile: a metafile records the fonts
// selected into it but measures none of them, so its text is measured on the screen, as is text
// drawn in outlines.
bool MeasuresOnDevice(const CRenderContext& context) {
  return context.fontValid == kChoiceDeviceText && context.device->caps.kind != DT_METAFILE;
}

bool ScreenMetrics(const FontRecord& font, FontMetrics& metrics) {
  LOGFONT logical;
  DcState* state = SelectScreenFont(font, logical);
  if (!state) return false;
  TEXTMETRIC metric{};
  if (!::GetTextMetrics(state->dc, &metric)) return false;
  TextMetricToFontMetrics(metric, logical, metrics);
  return true;
}

void ScaleMetrics(FontMetrics& m, const ScopedMeasuringSize& scale) {
  for (int32_t* value : {&m.height, &m.ascent, &m.descent, &m.internalLeading, &m.externalLeading,
                         &m.averageWidth, &m.maximumWidth, &m.overhang})
    *value = scale.ScaleBack(*value);
  for (uint32_t* value : {&m.trueTypeFlags, &m.emSize, &m.cellHeight, &m.averageCharWidth})
    *value = uint32_t(scale.ScaleBack(int32_t(*value)));
}

// The character at `i`, two bytes for a lead byte of the double-byte set.
size_t CharLength(std::span<const uint8_t> text, size_t i, bool doubleByte) {
  return doubleByte && IsDBCSLeadByte(text[i]) && i + 1 < text.size() ? 2 : 1;
}

uint16_t CharCode(std::span<const uint8_t> text, size_t i, size_t length) {
  return length == 2 ? uint16_t(text[i] | (text[i + 1] << 8)) : text[i];
}

LongPoint Along(int32_t length, int16_t escapement) {
  const double radians = escapement * std::numbers::pi / 1800;
  return {RoundCoordinate(length * std::cos(radians)),
          RoundCoordinate(-length * std::sin(radians))};
}

LongPoint Add(LongPoint a, LongPoint b) {
  return {int32_t(uint32_t(a.x) + uint32_t(b.x)), int32_t(uint32_t(a.y) + uint32_t(b.y))};
}

// Walks the characters of a line, outline by outline, with the pen position; `end` receives the
// pen after the last character.
template <class Visit>
bool ForEachCharOutline(CRenderContext& context, LongPoint pen, std::span<const uint8_t> line,
                        const int32_t* advances, OutlineForm form, Visit&& visit,
                        LongPoint* end = nullptr) {
  const bool doubleByte = context.deviceFont.charSet == SHIFTJIS_CHARSET;
  bool ok = true;
  for (size_t i = 0; i < line.size();) {
    const size_t length = CharLength(line, i, doubleByte);
    CPolyPolygon outline;
    CharExtent extent;
    if (GetCharOutline(context, &extent, false, form, CharCode(line, i, length), outline)) {
      OffsetPolyPolygon(outline, pen);
      ok &= visit(outline, pen, extent);
    }
    if (advances) {
      int64_t step = 0;
      for (size_t k = 0; k < length; ++k) step += advances[i + k];
      pen = Add(pen, Along(int32_t(step), context.deviceFont.escapement));
    } else {
      pen = Add(pen, Along(extent.width, context.deviceFont.escapement));
    }
    i += length;
  }
  if (end) *end = pen;
  return ok;
}

// Outlines carry no underline or strike-out of their own: the bars are drawn beside them, where
// the procedure set puts them for a font that does not say, the underline's middle a tenth of the
// em below the baseline and the strike-out's three tenths above it, each a twentieth of the em
// thick. Each is a closed polygon from the line's start to its end in the text's direction,
// `start` and `end` on the top of the character cells.
std::vector<SubPolygon> TextBars(const FontRecord& font, int32_t ascent, LongPoint start,
                                 LongPoint end) {
  std::vector<SubPolygon> bars;
  const int64_t em = std::llabs(int64_t(font.height));
  const int32_t thickness = int32_t(std::clamp<int64_t>(em / 20, 1, INT32_MAX / 4));
  const int16_t down = int16_t(font.escapement - 900);
  const auto bar = [&](int64_t middle) {
    const auto top =
        int32_t(std::clamp<int64_t>(ascent + middle - thickness / 2, INT32_MIN / 2, INT32_MAX / 2));
    bars.push_back({Add(start, Along(top, down)), Add(end, Along(top, down)),
                    Add(end, Along(top + thickness, down)),
                    Add(start, Along(top + thickness, down))});
  };
  if (font.style & kFontUnderline) bar(em / 10);
  if (font.style & kFontStrikeOut) bar(-em * 3 / 10);
  return bars;
}

CGraphicElement ContourElement(const SubPolygon& figure, OutlineForm form) {
  return form == OutlineForm::Bezier
             ? InitPointElement(GraphicElementKind::Bezier, figure, true, kCubicSegmentPoints, 0)
             : InitPointElement(GraphicElementKind::Polyline, figure, true, 0, 0);
}

// Between lines: the height and external leading of the requested font, in world units; the
// device font takes the requested size for the measure, as outlines take it.
int32_t LineHeight(CRenderContext& context) {
  FontRecord& measured = context.deviceFont;
  const int32_t savedWidth = measured.width, savedHeight = measured.height;
  if (!InWorldUnits(context)) {
    measured.width = context.font.width;
    measured.height = context.font.height;
  }
  FontMetrics metrics;
  const bool ok = context.GetTextMetrics(metrics, false);
  measured.width = savedWidth;
  measured.height = savedHeight;
  return ok ? int32_t(int64_t(metrics.height) + metrics.externalLeading) : 0;
}

}  // namespace

bool CRenderContext::GetTextMetrics(FontMetrics& metrics, bool choose) {
  metrics = {};
  if (!device) return false;
  if (choose) (void)ChooseFont(false, 0, *this);
  const int32_t savedWidth = deviceFont.width, savedHeight = deviceFont.height;
  if (!InWorldUnits(*this) && choose) {
    deviceFont.width = font.width;
    deviceFont.height = font.height;
  }
  bool measured = false;
  {
    const ScopedMeasuringSize scale(deviceFont);
    if (MeasuresOnDevice(*this)) {
      device->font = &deviceFont;
      measured = device->GetTextMetrics(metrics);
    } else {
      measured = ScreenMetrics(deviceFont, metrics);
    }
    ScaleMetrics(metrics, scale);
  }
  deviceFont.width = savedWidth;
  deviceFont.height = savedHeight;
  return measured;
}

int16_t CRenderContext::GetTextFace(std::span<char> buffer) {
  if (!device) return 0;
  (void)ChooseFont(false, 0, *this);
  return device->GetTextFace(buffer);
}

LongPoint CRenderContext::MeasureText(const char* text, int32_t count, const int32_t* advances) {
  const std::span<const uint8_t> bytes = TextBytes(text, count);
  if (!device || bytes.empty() || ChooseFont(false, 0, *this) == kChoiceNothing) return {0, 0};
  const bool doubleByte = deviceFont.charSet == SHIFTJIS_CHARSET;
  LongPoint largest{0, 0};
  const ScopedMeasuringSize scale(deviceFont);
  for (size_t start = 0; start < bytes.size();) {
    const TextLine line = NextTextLine(bytes.subspan(start), doubleByte);
    const auto lineBytes = bytes.subspan(start, line.length);
    TextExtent extent{};
    if (MeasuresOnDevice(*this))
      extent = device->GetTextExtent(lineBytes);
    else if (!ScreenExtent(deviceFont, lineBytes, extent) || lineBytes.empty())
      extent = {1, 1};
    LongPoint size{scale.ScaleBack(extent.width), scale.ScaleBack(extent.height)};
    if (!InWorldUnits(*this)) {
      UnmapVectorsFromDevice(std::span(&size, 1), transforms);
      size = {std::abs(size.x), std::abs(size.y)};
    }
    if (advances) {
      int64_t width = 0;
      for (size_t i = 0; i < line.length; ++i) width += advances[start + i];
      size.x = Saturate<int32_t>(width);
    }
    largest = {std::max(largest.x, size.x), std::max(largest.y, size.y)};
    if (line.next == line.length) break;
    start += line.next;
  }
  return largest;
}

bool CRenderContext::NeedsTextOutlines(int32_t& extraAngle) {
  extraAngle = 0;
  // The composite matrix carries every object transform on the stack, and its class decides
  // below; only an envelope, which no matrix expresses, leaves device text behind.
  bool outlines = path || scanConverter || transforms.stack.envelopeEntries != 0;
  EnsureFullMatrix(transforms);
  AngleTenths angle = 0;
  switch (ClassifyTransform(transforms.fullMatrix, angle)) {
    case TransformClass::Mirror:
    case TransformClass::General: outlines = true; break;
    case TransformClass::Rotation: extraAngle = angle; break;
    default: break;
  }
  if (effect.get() && effect->kind != FX_NONE) outlines = true;
  if (!outlines && device->SelectAttributes(fill.get(), lineStyle.get(), true) != 3)
    outlines = true;
  if (deviceType == kPostScriptDeviceType && font.charSet == SHIFTJIS_CHARSET &&
      font.kind != uint16_t(FontFaceKind::RasterOrDevice))
    outlines = true;
  return outlines;
}

// Raster printers of the PCL family cut device text at the page's edge: text that crosses it is
// drawn as outlines.
bool CRenderContext::TextLeavesThePage(const LongPoint& origin, std::span<const uint8_t> text,
                                       const int32_t* advances) {
  const uint16_t savedFlags = renderFlags;
  const LongRect savedBounds = bounds;
  CTransformStack savedStack = std::move(transforms.stack);
  transforms.stack = {};
  transforms.staleFlags = 0xFF;
  renderFlags = uint16_t((renderFlags & ~RF_DRAW) | RF_BOUNDS);
  (void)DrawText(origin, reinterpret_cast<const char*>(text.data()), int32_t(text.size()), advances,
                 nullptr);
  LongRect box = bounds;
  renderFlags = savedFlags;
  bounds = savedBounds;
  transforms.stack = std::move(savedStack);
  transforms.staleFlags = 0xFF;
  if (box.left > box.right || box.top > box.bottom) return false;
  MapRectToDevice(box, transforms);
  return box.left < 0 || box.top < 0 || box.right > device->caps.widthPixels ||
         box.bottom > device->caps.heightPixels;
}

bool CRenderContext::DrawTextOutlines(const LongPoint& origin, std::span<const uint8_t> line,
                                      const int32_t* advances) {
  const int32_t savedWidth = deviceFont.width, savedHeight = deviceFont.height;
  if (!InWorldUnits(*this)) {
    deviceFont.width = font.width;
    deviceFont.height = font.height;
  }
  const bool boundsOnly = !(renderFlags & RF_DRAW);
  // The characters render as one request, so that their bounds add up.
  const ScopedValue depth(renderDepth, int16_t(renderDepth + 1));
  LongPoint end = origin;
  bool ok = ForEachCharOutline(
      *this, origin, line, advances, OutlineForm::Bezier,
      [&](const CPolyPolygon& outline, LongPoint pen, const CharExtent& extent) {
        if (outline.empty()) {
          if (boundsOnly) {
            const LongRect box{pen.x, pen.y, int32_t(int64_t(pen.x) + extent.width),
                               int32_t(int64_t(pen.y) + extent.height)};
            (void)UnionLongRect(bounds, box, bounds);
          }
          return true;
        }
        CElementList list;
        for (const SubPolygon& figure : outline.subpolygons) {
          CGraphicElement element = ContourElement(figure, OutlineForm::Bezier);
          element.spare = list.empty() ? 1 : 0;
          if (!AppendElement(std::move(element), list)) return false;
        }
        return RenderElements(list);
      },
      &end);
  if (ok && (deviceFont.style & (kFontUnderline | kFontStrikeOut))) ok = DrawTextBars(origin, end);
  deviceFont.width = savedWidth;
  deviceFont.height = savedHeight;
  return ok;
}

bool CRenderContext::DrawTextBars(const LongPoint& start, const LongPoint& end) {
  FontMetrics metrics;
  if (!GetTextMetrics(metrics, false)) return true;
  // Apart from the characters, so that a bar crossing them never cuts them under an even-odd
  // rule.
  CElementList list;
  for (const SubPolygon& figure : TextBars(deviceFont, metrics.ascent, start, end))
    if (!AppendElement(ContourElement(figure, OutlineForm::Flattened), list)) return false;
  return RenderElements(list);
}

void CRenderContext::DeviceTextOut(const LongPoint& origin, std::span<const uint8_t> line,
                                   const int32_t* advances, int32_t extraAngle,
                                   const CFill* background) {
  if (renderFlags & RF_BOUNDS) {
    TextExtent extent = device->GetTextExtent(line);
    if (advances) {
      int64_t sum = 0;
      for (size_t i = 0; i < line.size(); ++i) sum += advances[i];
      extent.width = int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
    }
    LongPoint corners[] = {origin,
                           Add(origin, Along(extent.width, deviceFont.escapement)),
                           Add(origin, Along(extent.height, int16_t(deviceFont.escapement - 900))),
                           {}};
    corners[3] = Add(corners[1], {corners[2].x - origin.x, corners[2].y - origin.y});
    // Bounds are kept in world units: the device's box goes back through the view and the
    // device mapping, and stays under the object transforms on the stack.
    if (!InWorldUnits(*this)) InvTransformPoints(corners, transforms.viewDeviceMatrix);
    for (const LongPoint& p : corners) (void)UnionLongRect(bounds, {p.x, p.y, p.x, p.y}, bounds);
  }
  (void)extraAngle;
  if (renderFlags & RF_DRAW) device->TextOut(origin, line, advances, background);
}

bool CRenderContext::DrawText(const LongPoint& origin, const char* text, int32_t count,
                              const int32_t* advances, const CFill* background) {
  SetEmptyBounds(bounds);
  if (!device || !(renderFlags & (RF_DRAW | RF_BOUNDS))) return false;
  const std::span<const uint8_t> bytes = TextBytes(text, count);
  if (bytes.empty()) return true;
  // Text takes its colour from the fill: without one there is nothing to draw.
  if (!fill.get()) return true;
  int32_t extraAngle = 0;
  bool outlines = NeedsTextOutlines(extraAngle);
  if (!outlines && Settings().pclBorderTextAsCurves && deviceType == 0 &&
      device->caps.kind == DT_RASPRINTER && font.kind != uint16_t(FontFaceKind::RasterOrDevice) &&
      !(renderFlags & RF_BOUNDS))
    outlines = TextLeavesThePage(origin, bytes, advances);
  const uint16_t result = ChooseFont(outlines, outlines ? 0 : extraAngle, *this);
  if (result == kChoiceNothing) return true;
  const bool doubleByte = font.charSet == SHIFTJIS_CHARSET;
  const int32_t lineHeight = LineHeight(*this);
  LongPoint lineOrigin = origin;
  bool ok = true, first = true;
  for (size_t start = 0; start < bytes.size();) {
    const TextLine line = NextTextLine(bytes.subspan(start), doubleByte);
    const auto lineBytes = bytes.subspan(start, line.length);
    const int32_t* lineAdvances = advances ? advances + start : nullptr;
    if (outlines || result == kChoiceOutlines) {
      ok &= DrawTextOutlines(lineOrigin, lineBytes, lineAdvances);
    } else {
      const bool mapped = !InWorldUnits(*this);
      LongPoint deviceOrigin = lineOrigin;
      if (mapped) MapPointToDevice(deviceOrigin, transforms);
      std::vector<int32_t> deviceAdvances;
      if (lineAdvances && mapped) {
        // Running sums mapped to device space, then differenced, so that rounding never adds up.
        deviceAdvances.resize(lineBytes.size());
        int64_t sum = 0;
        int32_t previous = 0;
        for (size_t i = 0; i < lineBytes.size(); ++i) {
          sum += lineAdvances[i];
          const LongPoint v = FontVectorToDevice(*this, {int32_t(sum), 0}, extraAngle);
          const int32_t length = int32_t(std::lround(std::hypot(double(v.x), double(v.y))));
          deviceAdvances[i] = length - previous;
          previous = length;
        }
      }
      if (first) {
        RenderJob job;
        SelectRenderAttributes(nullptr, job);
        PrepareDevice(job, job.fill, job.lineStyle);
        first = false;
      }
      DeviceTextOut(deviceOrigin, lineBytes,
                    lineAdvances ? (mapped ? deviceAdvances.data() : lineAdvances) : nullptr,
                    extraAngle, background);
    }
    if (line.next == line.length || line.next == 0) break;
    start += line.next;
    lineOrigin = {origin.x, int32_t(int64_t(lineOrigin.y) + lineHeight)};
  }
  return ok;
}

bool CRenderContext::TextToElements(CElementList& list, const LongPoint& origin, const char* text,
                                    int32_t count, const int32_t* advances, uint16_t form) {
  const std::span<const uint8_t> bytes = TextBytes(text, count);
  if (bytes.empty()) return true;
  if (ChooseFont(true, 0, *this) == kChoiceNothing) return true;
  const auto outlineForm = form ? OutlineForm::Bezier : OutlineForm::Flattened;
  const bool doubleByte = font.charSet == SHIFTJIS_CHARSET;
  const int32_t lineHeight = LineHeight(*this);
  const int32_t savedWidth = deviceFont.width, savedHeight = deviceFont.height;
  deviceFont.width = font.width;
  deviceFont.height = font.height;
  bool ok = true;
  LongPoint lineOrigin = origin;
  for (size_t start = 0; start < bytes.size();) {
    const TextLine line = NextTextLine(bytes.subspan(start), doubleByte);
    ok &= ForEachCharOutline(*this, lineOrigin, bytes.subspan(start, line.length),
                             advances ? advances + start : nullptr, outlineForm,
                             [&](CPolyPolygon& outline, LongPoint, const CharExtent&) {
                               for (SubPolygon& figure : outline.subpolygons) {
                                 MapPointsToWorld(figure, transforms);
                                 if (!AppendElement(ContourElement(figure, outlineForm), list))
                                   return false;
                               }
                               return true;
                             });
    if (line.next == line.length || line.next == 0) break;
    start += line.next;
    // The next line starts below this one in the frame the text is turned into.
    lineOrigin = Add(lineOrigin, Along(lineHeight, int16_t(deviceFont.escapement - 900)));
  }
  deviceFont.width = savedWidth;
  deviceFont.height = savedHeight;
  return ok;
}

int16_t CRenderContext::EnumFonts(const char* face, FontEnumCallback callback, uint32_t data) {
  if (!callback) return 0;
  if (face) return device ? device->EnumFonts(face, callback, data) : 0;
  const bool display = device && device->caps.kind == DT_RASDISPLAY;
  const bool others = display || (device && (device->caps.textCaps & DCAPS_OTHERTEXT));
  int16_t result = 1;
  for (const FontFaceEntry& entry : ScreenFontList().entries) {
    const auto kind = FontFaceKind(entry.face.font.kind);
    if (kind == FontFaceKind::Other && !others) continue;
    if (kind == FontFaceKind::RasterOrDevice && !display) continue;
    result = callback(entry.face, entry.metrics, entry.fontType, data);
    if (!result) return result;
  }
  if (device && !display && (device->caps.textCaps & DCAPS_DEVICEFONTS))
    result = device->EnumFonts(nullptr, callback, data);
  return result;
}

}  // namespace crv
