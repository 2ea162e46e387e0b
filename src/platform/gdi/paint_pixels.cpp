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

namespace {

// What a mix that ignores the destination leaves of a surface colour `color`, one value for
// every pixel; none for a mix that reads the destination.
std::optional<uint32_t> FillOf(uint8_t table, uint32_t color, int bitsPixel) {
  if (UsesDestination(table)) return std::nullopt;
  if (table == 0xF0) return color;
  const uint32_t fill = EvaluateRop3(table, color, 0, 0);
  return NeedsSnapping(bitsPixel) ? SnapColor(fill, bitsPixel) : fill;
}

// Sets the pixels of spans of a context to one value.
void FillSpans(DeviceContext& dc, std::span<const Span> spans, uint32_t fill) {
  // Held here: the compiler cannot tell that the pixels stored do not change them. The offset of
  // the context's origin, which may lie off the surface, is found once; each span lies on it.
  uint32_t* const pixels = dc.surface->Row(0);
  const auto stride = static_cast<ptrdiff_t>(dc.surface->Stride());
  const ptrdiff_t origin = dc.origin.y * stride + dc.origin.x;
  for (const Span& span : spans)
    FillRow(pixels + (origin + span.y * stride + span.left), span.right - span.left, fill);
}

// Paints rows of device pixels of a context with one ink: what is decided once per call is
// decided here, before the first row.
class RowPainter {
 public:
  RowPainter(DeviceContext& dc, const Ink& ink)
      : surface_(*dc.surface),
        origin_(dc.origin),
        ink_(ink),
        table_(Rop2Table(ink.rop2)),
        snap_(NeedsSnapping(surface_.bitsPixel) && table_ != 0xF0),
        masked_(ink.tiled && ink.tileMask != ~uint64_t{0}) {
    if (!ink.tiled) fill_ = FillOf(table_, ink.color, surface_.bitsPixel);
  }

  // The one value that the ink leaves whatever lies beneath, if it does.
  std::optional<uint32_t> Fill() const { return fill_; }

  void operator()(int32_t y, int32_t left, int32_t right) const {
    if (fill_) {
      FillRow(surface_.Row(y + origin_.y) + origin_.x + left, right - left, *fill_);
      return;
    }
    uint32_t* row = surface_.Row(y + origin_.y) + origin_.x;
    const int32_t count = right - left;
    if (!ink_.tiled) {
      MixRow(
          table_, row + left, nullptr, [color = ink_.color](int32_t) { return color; }, count);
    } else {
      const uint32_t* tileRow = &ink_.tile[static_cast<size_t>((y - ink_.tileOrigin.y) & 7) * 8];
      const int32_t phase = left - ink_.tileOrigin.x;
      if (!masked_) {
        MixRow(
            table_, row + left, nullptr, [&](int32_t i) { return tileRow[(phase + i) & 7]; },
            count);
      } else {
        const int shift = ((y - ink_.tileOrigin.y) & 7) * 8;
        for (int32_t i = 0; i < count; ++i) {
          const int column = (phase + i) & 7;
          if (!(ink_.tileMask >> (shift + column) & 1)) continue;
          MixRow(
              table_, row + left + i, nullptr, [&](int32_t) { return tileRow[column]; }, 1);
        }
      }
    }
    if (snap_) SnapRow(row + left, count, surface_.bitsPixel);
  }

 private:
  Bitmap& surface_;
  DevicePoint origin_;
  const Ink& ink_;
  uint8_t table_;
  bool snap_;
  bool masked_;
  std::optional<uint32_t> fill_;
};

}  // namespace

bool PaintPixels(DeviceContext& dc, const PixelRegion& area, const Ink& ink) {
  if (!dc.surface) return false;
  const PixelRegion& visible = dc.Visible();
  if (Intersect(area.Bounds(), visible.Bounds()).IsEmpty()) return true;
  // Most contexts see one rectangle, and most shapes lie inside it.
  const PixelRect bounds = area.Bounds();
  const RowPainter paint(dc, ink);
  if (visible.Boxes().size() == 1 && Intersect(bounds, visible.Bounds()) == bounds) {
    area.ForEachSpan(paint);
    return true;
  }
  PixelRegion pixels = area;
  pixels.Intersect(visible);
  pixels.ForEachSpan(paint);
  return true;
}

bool PaintSpans(DeviceContext& dc, std::span<const Span> spans, const Ink& ink) {
  if (!dc.surface) return false;
  const RowPainter paint(dc, ink);
  if (const auto fill = paint.Fill()) {
    FillSpans(dc, spans, *fill);
    return true;
  }
  for (const Span& span : spans) paint(span.y, span.left, span.right);
  return true;
}

bool PaintSpansInColor(DeviceContext& dc, std::span<const Span> spans, COLORREF color) {
  if (!dc.surface) return false;
  const uint32_t pixel = dc.DeviceColor(color);
  if (const auto fill = FillOf(Rop2Table(dc.state.rop2), pixel, dc.surface->bitsPixel)) {
    FillSpans(dc, spans, *fill);
    return true;
  }
  return PaintSpans(dc, spans, ColorInk(dc, color));
}

bool PaintSpansInBrush(DeviceContext& dc, std::span<const Span> spans, const Brush& brush) {
  switch (brush.tile.kind) {
    case BrushTile::Kind::Hollow: return dc.surface != nullptr;
    // The ink of a solid brush is its colour's.
    case BrushTile::Kind::Solid: return PaintSpansInColor(dc, spans, brush.tile.color);
    default: {
      const auto ink = BrushInk(dc, brush);
      return ink ? PaintSpans(dc, spans, *ink) : dc.surface != nullptr;
    }
  }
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
