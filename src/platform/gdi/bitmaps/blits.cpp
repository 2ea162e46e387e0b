// Blits: a rectangle of pattern, source and destination pixels combined by a ROP3 truth table,
// the source taken at the nearest pixel when the sizes differ.
#include "platform/gdi/bitmaps/bitmap_bits.h"
#include "platform/gdi/bitmaps/blit.h"
#include "platform/gdi/bitmaps/dib_format.h"
#include "platform/gdi/record_call.h"
#include "platform/raster/raster_ops.h"

namespace crv::platform {
namespace {

// The source pixel of destination pixels `first` (not negative) to `end` - 1 of
// `destinationCount` (counted from the target's edge): the nearest of `count` source pixels from
// `from` on, mirrored when asked. Pixel i takes (2i + 1) * count / (2 * destinationCount), whose
// quotient and remainder grow by the same amount from one pixel to the next.
std::vector<int32_t> SampleMap(int32_t first, int32_t end, int32_t destinationCount, int32_t from,
                               int32_t count, bool mirror) {
  std::vector<int32_t> map(static_cast<size_t>(std::max(end - first, 0)));
  const int64_t denominator = int64_t{2} * destinationCount;
  const int64_t numerator = (int64_t{2} * first + 1) * count;
  int64_t step = numerator / denominator;
  int64_t remainder = numerator % denominator;
  const int64_t wholeStride = int64_t{2} * count / denominator;
  const int64_t partStride = int64_t{2} * count % denominator;
  for (int32_t& pixel : map) {
    const auto taken = static_cast<int32_t>(step);
    pixel = from + (mirror ? count - 1 - taken : taken);
    step += wholeStride;
    remainder += partStride;
    if (remainder >= denominator) {
      remainder -= denominator;
      ++step;
    }
  }
  return map;
}

// How source pixels become destination ones between monochrome and colour: a monochrome 0 takes
// the destination's text colour and 1 its background; a colour pixel equal to the source's
// background becomes 1 on a monochrome destination.
struct SourceConversion {
  enum class Kind { None, MonoToColor, ColorToMono } kind = Kind::None;
  uint32_t zero = 0;
  uint32_t one = 0;
  uint32_t background = 0;

  uint32_t operator()(uint32_t pixel) const {
    switch (kind) {
      case Kind::MonoToColor: return pixel ? one : zero;
      case Kind::ColorToMono: return pixel == background ? 0xFFFFFF : 0;
      default: return pixel;
    }
  }
};

SourceConversion ConversionFor(const DeviceContext& destination, const BlitSource& source) {
  SourceConversion conversion;
  const bool destinationMono = destination.surface->IsMonochrome();
  if (source.monochrome && !destinationMono) {
    conversion.kind = SourceConversion::Kind::MonoToColor;
    conversion.zero = destination.DeviceColor(destination.state.textColor);
    conversion.one = destination.DeviceColor(destination.state.bkColor);
  } else if (!source.monochrome && destinationMono) {
    conversion.kind = SourceConversion::Kind::ColorToMono;
    conversion.background = source.background;
  }
  return conversion;
}

bool NeedsSnapping(int bitsPixel, uint8_t table) {
  return bitsPixel != 1 && bitsPixel < 24 && table != 0xAA;
}

}  // namespace

bool Blit(DeviceContext& dc, const PixelRect& target, bool mirrorX, bool mirrorY,
          const BlitSource* source, uint32_t rop) {
  if (!dc.surface || target.IsEmpty()) return dc.surface != nullptr;
  const uint8_t table = Rop3Table(rop);
  if (UsesSource(table) && (!source || !source->bitmap || source->rect.IsEmpty())) return false;
  // A solid brush needs no tile: its colour is all the pattern there is.
  const BrushTile& brushTile = dc.state.brush->tile;
  const bool solidBrush = brushTile.kind == BrushTile::Kind::Solid;
  const uint32_t solidColor = solidBrush ? dc.DeviceColor(brushTile.color) : 0;
  const std::optional<Ink> pattern =
      UsesPattern(table) && !solidBrush ? BrushInk(dc, *dc.state.brush, true) : std::nullopt;
  // A hollow brush has no pattern to give.
  if (UsesPattern(table) && !solidBrush && !pattern) return true;
  // Most contexts see one rectangle: then the blit covers one rectangle too, and no region is
  // made for it.
  const PixelRect* visibleRect = dc.VisibleRect();
  const bool oneBox = visibleRect != nullptr;
  const PixelRect box = oneBox ? Intersect(target, *visibleRect) : PixelRect{};
  PixelRegion area;
  if (!oneBox) {
    area = PixelRegion(target);
    area.Intersect(dc.Visible());
  }
  if (oneBox ? box.IsEmpty() : area.IsEmpty()) return true;

  std::vector<int32_t> columns;
  std::vector<int32_t> rows;
  int32_t columnBase = 0;
  int32_t rowBase = 0;
  std::shared_ptr<Bitmap> copy;
  const Bitmap* pixels = nullptr;
  SourceConversion conversion;
  // Unscaled and unmirrored, target column x reads the source column as far from its left edge.
  const bool sameColumns = source && !mirrorX && source->rect.Width() == target.Width();
  if (UsesSource(table)) {
    // Only what can be seen is sampled.
    const PixelRect shown = oneBox ? box : area.Bounds();
    if (!sameColumns)
      columns = SampleMap(shown.left - target.left, shown.right - target.left, target.Width(),
                          source->rect.left, source->rect.Width(), mirrorX);
    rows = SampleMap(shown.top - target.top, shown.bottom - target.top, target.Height(),
                     source->rect.top, source->rect.Height(), mirrorY);
    columnBase = shown.left;
    rowBase = shown.top;
    pixels = source->bitmap;
    conversion = ConversionFor(dc, *source);
    // A blit within one surface reads what the source was before the blit.
    if (pixels == dc.surface.get()) {
      copy = std::make_shared<Bitmap>(pixels->width, pixels->height, pixels->bitsPixel);
      const PixelRect read = Intersect(
          PixelRect{source->rect.left + source->origin.x, source->rect.top + source->origin.y,
                    source->rect.right + source->origin.x, source->rect.bottom + source->origin.y},
          pixels->Bounds());
      for (int32_t y = read.top; y < read.bottom; ++y)
        std::copy_n(pixels->Row(y) + read.left, read.Width(), copy->Row(y) + read.left);
      pixels = copy.get();
    }
  }
  // Unscaled copies of pixels that need no conversion read the source row where it lies.
  const bool direct = pixels && sameColumns && conversion.kind == SourceConversion::Kind::None;
  const auto sourceColumn = [&](int32_t x) {
    return (sameColumns ? x - target.left + source->rect.left
                        : columns[static_cast<size_t>(x - columnBase)]) +
           source->origin.x;
  };
  Bitmap& surface = *dc.surface;
  const bool snap = NeedsSnapping(surface.bitsPixel, table);
  std::vector<uint32_t> sourceRow;
  const auto paintSpan = [&](int32_t y, int32_t left, int32_t right) {
    uint32_t* row = surface.Row(y + dc.origin.y) + dc.origin.x + left;
    int32_t count = right - left;
    const uint32_t* sourcePixels = nullptr;
    if (pixels) {
      const int32_t sourceY = rows[static_cast<size_t>(y - rowBase)] + source->origin.y;
      if (sourceY < 0 || sourceY >= pixels->height) return;
      const uint32_t* line = pixels->Row(sourceY);
      const int32_t first = sourceColumn(left);
      if (direct && first >= 0 && first + count <= pixels->width) {
        sourcePixels = line + first;
      } else {
        sourceRow.resize(static_cast<size_t>(count));
        sourcePixels = sourceRow.data();
      }
      for (int32_t i = 0; sourcePixels == sourceRow.data() && i < count; ++i) {
        const int32_t sourceX = sourceColumn(left + i);
        // Pixels from beyond the source stay as they are: the mix sees the destination.
        sourceRow[static_cast<size_t>(i)] =
            sourceX >= 0 && sourceX < pixels->width ? conversion(line[sourceX]) : row[i];
      }
    }
    if (pattern && pattern->tiled) {
      const uint32_t* tileRow =
          &pattern->tile[static_cast<size_t>((y - pattern->tileOrigin.y) & 7) * 8];
      const int32_t phase = left - pattern->tileOrigin.x;
      MixRow(
          table, row, sourcePixels, [&](int32_t i) { return tileRow[(phase + i) & 7]; }, count);
    } else {
      const uint32_t color = pattern ? pattern->color : solidColor;
      MixRow(
          table, row, sourcePixels, [color](int32_t) { return color; }, count);
    }
    if (snap)
      for (int32_t i = 0; i < count; ++i) row[i] = SnapColor(row[i], surface.bitsPixel);
  };
  if (oneBox)
    for (int32_t y = box.top; y < box.bottom; ++y) paintSpan(y, box.left, box.right);
  else
    area.ForEachSpan(paintSpan);
  return true;
}

PixelRect OrderedRect(DevicePoint a, DevicePoint b, bool& mirroredX, bool& mirroredY) {
  mirroredX = b.x < a.x;
  mirroredY = b.y < a.y;
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace crv::platform

using namespace crv::platform;

namespace {

// The source rectangle of a context as a packed 24-bit DIB, for a metafile's bitmap record.
std::vector<uint8_t> PackedDibOf(DeviceContext& source, const PixelRect& rect) {
  const size_t rowBytes = (static_cast<size_t>(rect.Width()) * 24 + 31) / 32 * 4;
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER),
                          rect.Width(),
                          rect.Height(),
                          1,
                          24,
                          BI_RGB,
                          static_cast<uint32_t>(rowBytes * static_cast<size_t>(rect.Height())),
                          0,
                          0,
                          0,
                          0};
  std::vector<uint8_t> bytes(sizeof header + header.biSizeImage);
  std::memcpy(bytes.data(), &header, sizeof header);
  std::vector<uint32_t> row(static_cast<size_t>(rect.Width()));
  const Bitmap& pixels = *source.surface;
  for (int32_t y = 0; y < rect.Height(); ++y) {
    const int32_t sourceY = rect.bottom - 1 - y + source.origin.y;
    for (int32_t x = 0; x < rect.Width(); ++x) {
      const int32_t sourceX = rect.left + x + source.origin.x;
      const bool inside =
          sourceX >= 0 && sourceX < pixels.width && sourceY >= 0 && sourceY < pixels.height;
      row[static_cast<size_t>(x)] = inside ? pixels.Row(sourceY)[sourceX] : 0;
    }
    PackRow(row, 24, false, bytes.data() + sizeof header + static_cast<size_t>(y) * rowBytes);
  }
  return bytes;
}

// A blit from a context on a metafile context becomes a DIB record: the raster operation, the
// source rectangle within the DIB, the destination, last first, and the DIB.
bool RecordBlit(DeviceContext& dc, HDC sourceHandle, bool stretch, uint32_t rop, int x, int y,
                int width, int height, int sourceX, int sourceY, int sourceWidth,
                int sourceHeight) {
  const auto source = FindDc(sourceHandle);
  if (!source || !source->surface) return false;
  bool mirrorX = false;
  bool mirrorY = false;
  const PixelRect rect =
      OrderedRect(source->ToDevice({sourceX, sourceY}),
                  source->ToDevice({FarEdge(sourceX, sourceWidth), FarEdge(sourceY, sourceHeight)}),
                  mirrorX, mirrorY);
  if (rect.IsEmpty() || int64_t{rect.Width()} * rect.Height() > kMaxBitmapPixels) return false;
  std::vector<int> values{x, y, width, height, 0, 0};
  if (stretch) values.insert(values.end(), {rect.Width(), rect.Height()});
  std::vector<uint16_t> words{static_cast<uint16_t>(rop), static_cast<uint16_t>(rop >> 16)};
  for (auto value = values.rbegin(); value != values.rend(); ++value)
    words.push_back(static_cast<uint16_t>(*value));
  return dc.recorder->Record(stretch ? META_DIBSTRETCHBLT : META_DIBBITBLT, words,
                             PackedDibOf(*source, rect));
}

bool DrawBlit(HDC handle, int x, int y, int width, int height, HDC sourceHandle, int sourceX,
              int sourceY, int sourceWidth, int sourceHeight, uint32_t rop, bool stretch) {
  return WithDc(handle, false, [&](DeviceContext& dc) {
    const uint8_t table = Rop3Table(rop);
    if (dc.recorder) {
      if (!UsesSource(table)) return RecordCall(dc, META_PATBLT, x, y, width, height, Long{rop});
      return RecordBlit(dc, sourceHandle, stretch, rop, x, y, width, height, sourceX, sourceY,
                        sourceWidth, sourceHeight);
    }
    if (width == 0 || height == 0) return true;
    bool mirrorX = false;
    bool mirrorY = false;
    const PixelRect target =
        OrderedRect(dc.ToDevice({x, y}), dc.ToDevice({FarEdge(x, width), FarEdge(y, height)}),
                    mirrorX, mirrorY);
    if (!UsesSource(table)) return Blit(dc, target, false, false, nullptr, rop);
    const auto source = FindDc(sourceHandle);
    if (!source || !source->surface) return false;
    if (sourceWidth == 0 || sourceHeight == 0) return true;
    bool sourceMirrorX = false;
    bool sourceMirrorY = false;
    BlitSource from;
    from.bitmap = source->surface.get();
    from.origin = source->origin;
    from.monochrome = source->surface->IsMonochrome();
    from.background = source->DeviceColor(source->state.bkColor);
    from.rect = OrderedRect(
        source->ToDevice({sourceX, sourceY}),
        source->ToDevice({FarEdge(sourceX, sourceWidth), FarEdge(sourceY, sourceHeight)}),
        sourceMirrorX, sourceMirrorY);
    return Blit(dc, target, mirrorX != sourceMirrorX, mirrorY != sourceMirrorY, &from, rop);
  });
}

}  // namespace

bool PatBlt(HDC dc, int x, int y, int width, int height, uint32_t rop) {
  if (UsesSource(Rop3Table(rop))) return false;
  return DrawBlit(dc, x, y, width, height, nullptr, 0, 0, 0, 0, rop, false);
}

bool BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            uint32_t rop) {
  return DrawBlit(dc, x, y, width, height, source, sourceX, sourceY, width, height, rop, false);
}

bool StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, uint32_t rop) {
  return DrawBlit(dc, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, rop,
                  true);
}
