// Where every pixel of a shape, a region fill or a glyph is painted: through the context's
// visible region, with an ink and a mix.
#include "platform/gdi/device_context.h"
#include "platform/raster/raster_ops.h"

namespace crv::platform {
namespace {

// Tiles of ROP results on a surface that shows fewer colours than it stores are put back onto
// the colours it shows.
bool NeedsSnapping(int bitsPixel) { return bitsPixel != 1 && bitsPixel < 24; }

void SnapRow(uint32_t* row, int32_t count, int bitsPixel) {
  for (int32_t i = 0; i < count; ++i) row[i] = SnapColor(row[i], bitsPixel);
}

}  // namespace

Ink ColorInk(const DeviceContext& dc, COLORREF color) {
  Ink ink;
  ink.color = dc.DeviceColor(color);
  ink.rop2 = dc.state.rop2;
  return ink;
}

std::optional<Ink> BrushInk(const DeviceContext& dc, const Brush& brush, bool forBlit) {
  const BrushTile& tile = brush.tile;
  Ink ink;
  ink.rop2 = dc.state.rop2;
  ink.tileOrigin = dc.state.brushOrigin;
  const auto fromMask = [&](uint32_t set, uint32_t clear) {
    ink.tiled = true;
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column)
        ink.tile[row * 8 + column] = tile.mask[row] >> (7 - column) & 1 ? set : clear;
  };
  switch (tile.kind) {
    case BrushTile::Kind::Hollow: return std::nullopt;
    case BrushTile::Kind::Solid: ink.color = dc.DeviceColor(tile.color); break;
    case BrushTile::Kind::Hatch:
      fromMask(dc.DeviceColor(tile.color), dc.DeviceColor(dc.state.bkColor));
      if (!forBlit && dc.state.bkMode == TRANSPARENT) {
        ink.tileMask = 0;
        for (int row = 0; row < 8; ++row)
          for (int column = 0; column < 8; ++column)
            if (tile.mask[row] >> (7 - column) & 1)
              ink.tileMask |= uint64_t{1} << (row * 8 + column);
      }
      break;
    case BrushTile::Kind::Mono:
      // A monochrome pattern: 0 bits take the text colour, 1 bits the background.
      fromMask(dc.DeviceColor(dc.state.bkColor), dc.DeviceColor(dc.state.textColor));
      break;
    case BrushTile::Kind::Colors: {
      const int bits = dc.surface ? dc.surface->bitsPixel : dc.caps.bitsPixel;
      ink.tiled = true;
      for (size_t i = 0; i < 64; ++i) ink.tile[i] = SnapColor(tile.colors[i], bits);
      break;
    }
  }
  return ink;
}

bool PaintPixels(DeviceContext& dc, const PixelRegion& area, const Ink& ink) {
  if (!dc.surface) return false;
  const PixelRegion& visible = dc.Visible();
  if (Intersect(area.Bounds(), visible.Bounds()).IsEmpty()) return true;
  PixelRegion pixels = area;
  // Most contexts see one rectangle, and most shapes lie inside it.
  const PixelRect bounds = area.Bounds();
  if (!(visible.Boxes().size() == 1 && Intersect(bounds, visible.Bounds()) == bounds))
    pixels.Intersect(visible);
  Bitmap& surface = *dc.surface;
  const uint8_t table = Rop2Table(ink.rop2);
  const bool snap = NeedsSnapping(surface.bitsPixel) && table != 0xF0;
  const bool masked = ink.tiled && ink.tileMask != ~uint64_t{0};
  pixels.ForEachSpan([&](int32_t y, int32_t left, int32_t right) {
    uint32_t* row = surface.Row(y + dc.origin.y) + dc.origin.x;
    const int32_t count = right - left;
    if (!ink.tiled) {
      MixRow(
          table, row + left, nullptr, [&](int32_t) { return ink.color; }, count);
    } else {
      const uint32_t* tileRow = &ink.tile[static_cast<size_t>((y - ink.tileOrigin.y) & 7) * 8];
      const int32_t phase = left - ink.tileOrigin.x;
      if (!masked) {
        MixRow(
            table, row + left, nullptr, [&](int32_t i) { return tileRow[(phase + i) & 7]; }, count);
      } else {
        const int shift = ((y - ink.tileOrigin.y) & 7) * 8;
        for (int32_t i = 0; i < count; ++i) {
          const int column = (phase + i) & 7;
          if (!(ink.tileMask >> (shift + column) & 1)) continue;
          MixRow(
              table, row + left + i, nullptr, [&](int32_t) { return tileRow[column]; }, 1);
        }
      }
    }
    if (snap) SnapRow(row + left, count, surface.bitsPixel);
  });
  return true;
}

PixelRegion RegionFromMask(std::span<const uint8_t> mask, int32_t width, int32_t height,
                           size_t stride, int32_t x, int32_t y) {
  std::vector<Span> spans;
  for (int32_t row = 0; row < height; ++row) {
    const size_t start = static_cast<size_t>(row) * stride;
    if (start + static_cast<size_t>(width) > mask.size()) break;
    for (int32_t column = 0; column < width;) {
      if (!mask[start + static_cast<size_t>(column)]) {
        ++column;
        continue;
      }
      const int32_t first = column;
      while (column < width && mask[start + static_cast<size_t>(column)]) ++column;
      spans.push_back({y + row, x + first, x + column});
    }
  }
  return PixelRegion::FromSpans(spans);
}

}  // namespace crv::platform
