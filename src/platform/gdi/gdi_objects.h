// The drawing objects behind HPEN, HBRUSH, HBITMAP, HPALETTE and HRGN, and the base that fonts
// share. A context holds what it selects by shared pointer, so deleting a handle never pulls an
// object from under a context.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "crvrendr/gdi.h"
#include "platform/gdi/object_table.h"
#include "platform/raster/pixel_region.h"

namespace crv::platform {

class GdiObject : public HandleObject {
 public:
  using HandleObject::HandleObject;
  // Copies the object's logical record into `out`, cut to its size; answers the bytes copied.
  virtual size_t Describe(std::span<uint8_t> out) const = 0;
};

// Copies the bytes of `record` into `out`, cut to its size.
template <class Record>
size_t DescribeAs(const Record& record, std::span<uint8_t> out) {
  const size_t size = std::min(out.size(), sizeof record);
  std::memcpy(out.data(), &record, size);
  return size;
}

class Pen final : public GdiObject {
 public:
  static constexpr HandleKind kKind = HandleKind::Pen;
  explicit Pen(const LOGPEN& pen) : GdiObject(kKind), logical(pen) {}
  size_t Describe(std::span<uint8_t> out) const override { return DescribeAs(logical, out); }

  LOGPEN logical;
};

// A brush as it paints: an 8 by 8 tile anchored at the brush origin.
struct BrushTile {
  enum class Kind : uint8_t {
    Hollow,
    Solid,   // `color`
    Hatch,   // `mask` bits in `color`, the rest in the background colour when opaque
    Mono,    // `mask` 0 bits in the text colour, 1 bits in the background colour
    Colors,  // `colors`
  };
  Kind kind = Kind::Hollow;
  COLORREF color = 0;
  std::array<uint8_t, 8> mask{};  // row by row, bit 7 the leftmost pixel
  std::array<uint32_t, 64> colors{};
};

class Brush final : public GdiObject {
 public:
  static constexpr HandleKind kKind = HandleKind::Brush;
  Brush(const LOGBRUSH& brush, const BrushTile& tile)
      : GdiObject(kKind), logical(brush), tile(tile) {}
  // One colour all over, its tile made in place.
  Brush(const LOGBRUSH& brush, COLORREF color) : GdiObject(kKind), logical(brush) {
    tile.kind = BrushTile::Kind::Solid;
    tile.color = color;
  }
  size_t Describe(std::span<uint8_t> out) const override { return DescribeAs(logical, out); }

  LOGBRUSH logical;
  BrushTile tile;
};

// Pixels are 0x00RRGGBB, whatever the bitmap's depth: a depth limits the colours that its pixels
// take (a monochrome pixel is 0 or 0xFFFFFF) and decides its stored layout at the edges.
class Bitmap final : public GdiObject {
 public:
  static constexpr HandleKind kKind = HandleKind::Bitmap;
  // Black pixels of its own.
  Bitmap(int32_t width, int32_t height, int bitsPixel);
  // Pixels of its own, all `blank`, whose memory is neither taken nor touched until a row is
  // first asked for: a screen that nothing is drawn on costs nothing.
  Bitmap(int32_t width, int32_t height, int bitsPixel, uint32_t blank);
  // The caller's pixels, `stride` pixels from row to row.
  Bitmap(uint32_t* pixels, int32_t width, int32_t height, size_t stride, int bitsPixel);
  size_t Describe(std::span<uint8_t> out) const override;

  uint32_t* Row(int32_t y) { return Pixels() + static_cast<size_t>(y) * stride_; }
  const uint32_t* Row(int32_t y) const { return Pixels() + static_cast<size_t>(y) * stride_; }
  // Pixels from one row to the next.
  size_t Stride() const { return stride_; }
  PixelRect Bounds() const { return {0, 0, width, height}; }
  bool IsMonochrome() const { return bitsPixel == 1; }
  // Bytes of a row in the device layout: padded to an even number.
  size_t StoredRowBytes() const;

  int32_t width;
  int32_t height;
  int bitsPixel;
  // The context that has the bitmap selected, if any: a bitmap goes into one at a time.
  const void* selectedInto = nullptr;

 private:
  uint32_t* Pixels() const {
    uint32_t* pixels = pixels_.load(std::memory_order_acquire);
    return pixels ? pixels : MakePixels();
  }
  uint32_t* MakePixels() const;

  // Made with the bitmap, or on first use under `making_` for one that waits to be drawn on.
  mutable std::vector<uint32_t> storage_;
  mutable std::atomic<uint32_t*> pixels_;
  mutable std::mutex making_;
  uint32_t blank_ = 0;
  size_t stride_;
};

class Palette final : public GdiObject {
 public:
  static constexpr HandleKind kKind = HandleKind::Palette;
  explicit Palette(std::vector<PALETTEENTRY> entries)
      : GdiObject(kKind), entries(std::move(entries)) {}
  // The logical record of a palette is its entry count.
  size_t Describe(std::span<uint8_t> out) const override {
    return DescribeAs(static_cast<uint16_t>(entries.size()), out);
  }
  // The index of the entry nearest to `rgb`, 0 for an empty palette.
  size_t Nearest(COLORREF rgb) const;

  std::vector<PALETTEENTRY> entries;
  // The system palette entry of each entry once realised on a palette screen, -1 before.
  std::vector<int> systemIndex;
};

class Region final : public GdiObject {
 public:
  static constexpr HandleKind kKind = HandleKind::Region;
  explicit Region(PixelRegion pixels = {}) : GdiObject(kKind), pixels(std::move(pixels)) {}
  size_t Describe(std::span<uint8_t>) const override { return 0; }

  PixelRegion pixels;
};

// Fonts belong to the font engine, which makes them and the stock fonts; this is what the layer
// keeps of them.
class Font : public GdiObject {
 public:
  static constexpr HandleKind kKind = HandleKind::Font;
  Font() : GdiObject(kKind) {}
  // The font engine's fonts describe themselves as a LOGFONT.
  size_t Describe(std::span<uint8_t>) const override { return 0; }
};

// Makes the stock font of a GetStockObject index. The font engine installs one; until then the
// stock fonts are fonts that describe nothing.
using StockFontMaker = std::shared_ptr<Font> (*)(int index);
void SetStockFontMaker(StockFontMaker maker);

// The stock object of a GetStockObject index, or null.
std::shared_ptr<GdiObject> StockObject(int index);
// The 1 by 1 monochrome bitmap of fresh memory contexts.
std::shared_ptr<Bitmap> StockBitmap();

// Distance between two colours, for nearest-colour searches.
int ColorDistance(COLORREF a, COLORREF b);

}  // namespace crv::platform
