// The GDI device's text: drawing with the device font, measuring, the realised face and its
// metrics, and the enumeration of a printer's device fonts.
#include <cstring>
#include <vector>

#include "device/dc_state.h"
#include "device/font_list.h"
#include "device/gdi_device.h"
#include "paint/fill.h"

namespace crv {

namespace {

// What GetTextMetrics leaves when the device cannot answer.
constexpr TEXTMETRIC kFallbackTextMetric = [] {
  TEXTMETRIC metric{};
  metric.tmHeight = 2;
  metric.tmAscent = 1;
  metric.tmDescent = 1;
  metric.tmAveCharWidth = 1;
  metric.tmMaxCharWidth = 1;
  metric.tmDigitizedAspectX = 1;
  metric.tmDigitizedAspectY = 1;
  return metric;
}();

}  // namespace

bool CGdiDevice::SelectDeviceFont() {
  if (!state_ || !font) return false;
  LOGFONT logical;
  FontRecordToLogFont(*font, logical);
  logical.lfHeight = -logical.lfHeight;
  (void)SelectDcFont(logical, *state_);
  return true;
}

void CGdiDevice::TextOut(const LongPoint& origin, std::span<const uint8_t> text,
                         const int32_t* advances, const CFill* background) {
  // Text takes its colour from the current fill: without one there is nothing to draw with.
  if (!state_ || !fill) return;
  const FillDescription described = fill->Describe();
  if (described.type == FT_NONE) return;
  DcState& state = *state_;
  SetDcROP2(rop2, state);
  SetDcBkMode(TRANSPARENT, state);
  SelectDcClipRgn(clip_.region, state);
  if (described.type == FT_SOLID) SetDcTextColor(GetColorRef(described.color), state);
  if (!SelectDeviceFont()) return;
  if (background) {
    const FillDescription back = background->Describe();
    if (back.type == FT_SOLID) {
      SetDcBkMode(OPAQUE, state);
      SetDcBkColor(GetColorRef(back.color), state);
    }
  }
  ExtTextOut(dc_, origin.x, origin.y, 0, nullptr, reinterpret_cast<const char*>(text.data()),
             unsigned(text.size()), advances);
}

TextExtent CGdiDevice::GetTextExtent(std::span<const uint8_t> text) {
  // An empty extent is (1, 1), as the old packed answer 0 was: callers divide by it.
  if (text.empty() || !SelectDeviceFont()) return {1, 1};
  SIZEL size{};
  if (!GetTextExtentPoint32(dc_, reinterpret_cast<const char*>(text.data()), int(text.size()),
                            &size) ||
      (size.cx == 0 && size.cy == 0))
    return {1, 1};
  return {size.cx, size.cy};
}

int16_t CGdiDevice::GetTextFace(std::span<char> buffer) {
  if (!SelectDeviceFont() || buffer.empty()) return 0;
  return int16_t(::GetTextFace(state_->dc, int(buffer.size()), buffer.data()));
}

bool CGdiDevice::GetTextMetrics(FontMetrics& metrics) {
  if (!SelectDeviceFont()) return false;
  TEXTMETRIC metric{};
  const bool measured = ::GetTextMetrics(dc_, &metric);
  if (!measured) metric = kFallbackTextMetric;
  TextMetricToFontMetrics(metric, state_->font.value_or(LOGFONT{}), metrics);
  return measured;
}

int16_t CGdiDevice::EnumFonts(const char* face, FontEnumCallback callback, uint32_t data) {
  if (!dc_ || !callback) return 0;
  return EnumDeviceFonts(dc_, face, callback, data);
}

}  // namespace crv
