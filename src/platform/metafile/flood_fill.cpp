// FLOODFILL and EXTFLOODFILL, which the layer has no call for: the pixels joined to a start point,
// up to a border colour or while they keep the colour, painted with the context's brush. Pixels
// join across their edges only; the fill stays within what the context can draw on.
#include <vector>

#include "platform/boundary.h"
#include "platform/gdi/device_context.h"
#include "platform/metafile/record_player.h"

namespace crv::platform {
namespace {

constexpr uint16_t kFloodFill = 0x0419;
constexpr uint16_t kExtFloodFill = 0x0548;
// EXTFLOODFILL's modes: fill up to the colour, or fill the colour.
constexpr uint16_t kFloodFillBorder = 0;
constexpr uint16_t kFloodFillSurface = 1;

// The spans of the area joined to (x, y), in device pixels, within `bounds`.
std::vector<Span> JoinedSpans(const Bitmap& surface, DevicePoint origin, const PixelRect& bounds,
                              DevicePoint start, auto inside) {
  const auto width = static_cast<size_t>(bounds.Width());
  std::vector<bool> seen(width * static_cast<size_t>(bounds.Height()));
  const auto fits = [&](int32_t x, int32_t y) {
    const size_t at =
        static_cast<size_t>(y - bounds.top) * width + static_cast<size_t>(x - bounds.left);
    return !seen[at] && inside(surface.Row(y + origin.y)[x + origin.x]);
  };
  std::vector<Span> spans;
  std::vector<DevicePoint> pending{start};
  while (!pending.empty()) {
    const DevicePoint seed = pending.back();
    pending.pop_back();
    if (!fits(seed.x, seed.y)) continue;
    int32_t left = seed.x;
    int32_t right = seed.x + 1;
    while (left > bounds.left && fits(left - 1, seed.y)) --left;
    while (right < bounds.right && fits(right, seed.y)) ++right;
    const size_t row = static_cast<size_t>(seed.y - bounds.top) * width;
    for (int32_t x = left; x < right; ++x) seen[row + static_cast<size_t>(x - bounds.left)] = true;
    spans.push_back({seed.y, left, right});
    for (const int32_t y : {seed.y - 1, seed.y + 1}) {
      if (y < bounds.top || y >= bounds.bottom) continue;
      for (int32_t x = left; x < right; ++x)
        if (fits(x, y) && (x == left || !fits(x - 1, y))) pending.push_back({x, y});
    }
  }
  return spans;
}

bool Fill(DeviceContext& dc, int x, int y, COLORREF color, bool surfaceMode) {
  if (!dc.surface || !dc.state.brush) return false;
  const PixelRegion& visible = dc.Visible();
  const DevicePoint start = dc.ToDevice({x, y});
  if (!visible.Contains(start.x, start.y)) return false;
  const uint32_t pixel = dc.DeviceColor(color);
  const auto inside = [&](uint32_t value) { return surfaceMode ? value == pixel : value != pixel; };
  const auto spans = JoinedSpans(*dc.surface, dc.origin, visible.Bounds(), start, inside);
  if (spans.empty()) return false;
  PixelRegion area = PixelRegion::FromSpans(spans);
  area.Intersect(visible);
  const auto ink = BrushInk(dc, *dc.state.brush);
  return !ink || PaintPixels(dc, area, *ink);
}

}  // namespace

bool IsFloodFillRecord(uint16_t function) {
  return function == kFloodFill || function == kExtFloodFill;
}

bool PlayFloodFill(HDC handle, const RecordView& record) {
  const bool extended = record.Function() == kExtFloodFill;
  const size_t at = extended ? 1 : 0;
  if (!record.Has(at + 4)) return false;
  const uint16_t mode = extended ? record.Word(0) : kFloodFillBorder;
  if (mode != kFloodFillBorder && mode != kFloodFillSurface) return false;
  return WithDc(handle, false, [&](DeviceContext& dc) {
    // Another metafile keeps the record as it is.
    if (dc.recorder) return dc.recorder->Record(record.Function(), {}, record.BytesFrom(0));
    return Fill(dc, record.Int(at + 3), record.Int(at + 2), record.Long(at),
                mode == kFloodFillSurface);
  });
}

}  // namespace crv::platform
