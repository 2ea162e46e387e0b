// Text on the layer's own device contexts: their font, mapping, alignment and current position,
// glyphs painted in the text colour over opaque cells, and metafile contexts that record the call.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/fonts/device_units.h"
#include "platform/fonts/text/font_object.h"
#include "platform/fonts/text/text_device.h"
#include "platform/gdi/device_context.h"
#include "platform/raster/shape_geometry.h"

namespace crv::platform::fonts {
namespace {

// The longest text one metafile record holds: its count is a 16-bit word.
constexpr size_t kMaxRecordedText = 0x7FFF;

// Text ignores the context's mix: it paints its colours as they are.
Ink TextInk(const DeviceContext& dc, COLORREF color) {
  Ink ink = ColorInk(dc, color);
  ink.rop2 = R2_COPYPEN;
  return ink;
}

double AxisScale(int32_t window, int32_t viewport) {
  if (window == 0 || viewport == 0) return 1;
  return std::abs(static_cast<double>(viewport) / window);
}

// The glyph's runs on the device, rows outside `limit` left out, for each row from the top.
template <class Visit>
void ForEachRun(const PlacedGlyph& glyph, const PixelRect& limit, Visit&& visit) {
  const GlyphMask& mask = *glyph.mask;
  const int64_t top = int64_t{glyph.y} - mask.top, left = int64_t{glyph.x} + mask.left;
  for (const GlyphMask::Run& run : mask.runs) {
    const int64_t y = top + run.row;
    if (y < limit.top || y >= limit.bottom) continue;
    visit(static_cast<int32_t>(y), RoundToInt32(static_cast<double>(left + run.left)),
          RoundToInt32(static_cast<double>(left + run.right)));
  }
}

// The pixels of the glyph masks. The runs go out row by row, in the order of the glyphs, which is
// nearly the order the region wants.
PixelRegion GlyphArea(const TextLayout& layout, const PixelRect& visible) {
  if (layout.glyphs.empty()) return {};
  // Only the rows that the glyphs reach are counted.
  int64_t top = INT64_MAX, bottom = INT64_MIN;
  for (const PlacedGlyph& glyph : layout.glyphs) {
    top = std::min(top, int64_t{glyph.y} - glyph.mask->top);
    bottom = std::max(bottom, int64_t{glyph.y} - glyph.mask->top + glyph.mask->height);
  }
  PixelRect limit = visible;
  limit.top = static_cast<int32_t>(std::max<int64_t>(limit.top, top));
  limit.bottom = static_cast<int32_t>(std::min<int64_t>(limit.bottom, bottom));
  if (limit.IsEmpty()) return {};
  const auto rows = static_cast<size_t>(limit.Height());
  std::vector<size_t> starts(rows + 1, 0);
  for (const PlacedGlyph& glyph : layout.glyphs)
    ForEachRun(glyph, limit, [&](int32_t y, int32_t, int32_t) { ++starts[y - limit.top + 1]; });
  for (size_t row = 0; row < rows; ++row) starts[row + 1] += starts[row];
  std::vector<Span> spans(starts.back());
  for (const PlacedGlyph& glyph : layout.glyphs)
    ForEachRun(glyph, limit, [&](int32_t y, int32_t left, int32_t right) {
      spans[starts[y - limit.top]++] = {y, left, right};
    });
  return PixelRegion::FromSpans(spans);
}

PixelRegion QuadArea(const DeviceQuad& quad, const PixelRect& limit) {
  const Figure figure{{quad[0].x, quad[0].y},
                      {quad[1].x, quad[1].y},
                      {quad[2].x, quad[2].y},
                      {quad[3].x, quad[3].y}};
  return PolygonArea({&figure, 1}, WINDING, limit);
}

class DcTextDevice final : public TextDevice {
 public:
  explicit DcTextDevice(std::shared_ptr<DeviceContext> dc) : dc_(std::move(dc)) {}

  LOGFONT SelectedFont() const override { return LogicalFontOf(dc_->state.font.get()); }
  DeviceResolution Resolution() const override {
    return {dc_->caps.logPixelsX, dc_->caps.logPixelsY};
  }
  double ScaleX() const override {
    return AxisScale(dc_->state.windowExtent.x, dc_->state.viewportExtent.x);
  }
  double ScaleY() const override {
    return AxisScale(dc_->state.windowExtent.y, dc_->state.viewportExtent.y);
  }
  DevicePoint ToDevice(LogicalPoint point) const override {
    const auto device = dc_->ToDevice({point.x, point.y});
    return {static_cast<double>(device.x), static_cast<double>(device.y)};
  }
  LogicalPoint ToLogical(DevicePoint point) const override {
    const auto logical = dc_->ToLogical({RoundToInt32(point.x), RoundToInt32(point.y)});
    return {logical.x, logical.y};
  }
  unsigned TextAlign() const override { return dc_->state.textAlign; }
  LogicalPoint CurrentPosition() const override {
    return {dc_->state.position.x, dc_->state.position.y};
  }
  void MoveTo(LogicalPoint point) override { dc_->state.position = {point.x, point.y}; }

  bool DrawText(const TextLayout& layout, unsigned options, const RECT* rectangle) override {
    DeviceContext& dc = *dc_;
    if (!dc.surface) return false;
    const PixelRect limit = dc.Visible().Bounds();
    const std::optional<PixelRegion> box =
        rectangle ? std::optional(PixelRegion(DeviceBox(*rectangle))) : std::nullopt;
    if (box && (options & ETO_OPAQUE) && !PaintPixels(dc, *box, TextInk(dc, dc.state.bkColor)))
      return false;
    auto clipped = [&](PixelRegion area) {
      if (box && (options & ETO_CLIPPED)) area.Intersect(*box);
      return area;
    };
    if (dc.state.bkMode == OPAQUE &&
        !PaintPixels(dc, clipped(QuadArea(layout.cells, limit)), TextInk(dc, dc.state.bkColor)))
      return false;
    PixelRegion ink = GlyphArea(layout, limit);
    for (const DeviceQuad& bar : layout.bars) ink.Unite(QuadArea(bar, limit));
    return PaintPixels(dc, clipped(std::move(ink)), TextInk(dc, dc.state.textColor));
  }

  // META_EXTTEXTOUT: y, x, count, options, the rectangle when one counts, then the text padded to
  // a whole word and the advances.
  std::optional<bool> Record(const TextCall& call) override {
    if (!dc_->recorder) return std::nullopt;
    if (call.text.size() > kMaxRecordedText) return false;
    auto word = [](int64_t value) { return static_cast<uint16_t>(SaturateToInt16(value)); };
    const bool withBox = call.rectangle && (call.options & (ETO_OPAQUE | ETO_CLIPPED));
    const unsigned options =
        withBox ? call.options : call.options & ~unsigned{ETO_OPAQUE | ETO_CLIPPED};
    std::vector<uint16_t> words = {word(call.at.y), word(call.at.x),
                                   static_cast<uint16_t>(call.text.size()),
                                   static_cast<uint16_t>(options)};
    if (withBox) {
      const RECT& r = *call.rectangle;
      words.insert(words.end(), {word(r.left), word(r.top), word(r.right), word(r.bottom)});
    }
    std::vector<uint8_t> bytes(call.text.begin(), call.text.end());
    if (bytes.size() % 2) bytes.push_back(0);
    for (const int32_t advance : call.advances) {
      const uint16_t value = word(advance);
      bytes.push_back(static_cast<uint8_t>(value & 0xFF));
      bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
    return dc_->recorder->Record(META_EXTTEXTOUT, words, bytes);
  }

 private:
  PixelRect DeviceBox(const RECT& logical) const {
    const auto a = dc_->ToDevice({logical.left, logical.top});
    const auto b = dc_->ToDevice({logical.right, logical.bottom});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  }

  std::shared_ptr<DeviceContext> dc_;
};

std::shared_ptr<TextDevice> FindContext(HDC handle) {
  auto dc = FindDc(handle);
  return dc ? std::make_shared<DcTextDevice>(std::move(dc)) : nullptr;
}

// The layer's contexts answer the text calls from the moment it is loaded.
const bool kContextsFound = [] {
  SetTextDeviceFinder(&FindContext);
  return true;
}();

}  // namespace
}  // namespace crv::platform::fonts
